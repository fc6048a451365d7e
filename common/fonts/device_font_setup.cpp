// The device-font set-up of both driver libraries. One build walks the five sources in
// order, each font through a parser into the work record, then scaling, then insertion
// into the table block; the pools are copied behind the entries at the end.
//
// Every metrics record is outside input (files the user installed, the summary of another
// build, resources): each offset, count and string is checked against its record before
// it is read, and a record that fails is refused as the failure rules say. Widths of a
// font with a glyph map are indexed by glyph; all other width tables are stored indexed by
// character code from 0 (a packed record's layout), which both libraries read alike.
#include <common/fonts/device_font_setup.h>

#include <common/fonts/font_files.h>
#include <common/glyph_memory.h>
#include <common/printer_data.h>

#include <algorithm>
#include <initializer_list>
#include <cstring>

namespace {

constexpr DWORD kHeaderSize = sizeof(DeviceFontTableHeader);
constexpr DWORD kEntrySize = sizeof(DeviceFontEntry);
constexpr DWORD kTableGrowth = 2048;
constexpr DWORD kStringPoolStart = 2048;
constexpr DWORD kDataPoolStart = 4096;
constexpr DWORD kKerningPoolStart = 4096;
constexpr DWORD kStringPoolGrowth = 2048;
constexpr DWORD kKerningPoolGrowth = 2048;
constexpr DWORD kStringPoolLimit = 20480;
constexpr DWORD kDataPoolLimit = 262144;
constexpr WORD kMaxPooledStrings = 1000;
constexpr size_t kFaceTextMaximum = 255;
constexpr size_t kPrinterNameSize = 65;
constexpr WORD kDbcsFontsBit = 0x0008;  // model word 26
constexpr WORD kMaxWidthWords = 0xFFFF;

// The state the build keeps in the caller's work block.
struct WorkState {
  DWORD tableUsed;
  DWORD tableSize;
  DWORD spare;
  WORD attempts;
  WORD listPosition;
  BYTE softFontsStarted;
  BYTE cartridgesStarted;
};
static_assert(sizeof(WorkState) <= kFontSetupWorkBlockSize);

// One pool of the work record: a block kept locked, grown as the adds need.
struct Pool {
  FontBlock block;
  BYTE* bytes;
  DWORD size;
  DWORD used;
};

// The font being parsed: what goes into its entry.
struct FontInProgress {
  SHORT resourceId;
  SHORT recordId;
  DWORD strings[7];  // face, printer font name, selection, metrics folder, download folder, metrics and download file
  DWORD panose;
  DWORD signature;
  DWORD widths;
  DWORD kerning;
  DWORD glyphMap;
  DWORD scalable;
  SHORT masterUnits;
  SHORT sourceResolution;
  DWORD printerMemory;
  SHORT fontKind;
  SHORT maxAscent;
  SHORT maxDescent;
  SHORT symbolSet;
  bool fromDbcsFile;
  EXTTEXTMETRIC etm;
  FontHeaderPart header;  // the scratch header
};
enum StringKind { kFace, kPrinterFontName, kSelect, kMetricsFolder, kDownloadFolder, kMetricsFile, kDownloadFile };

// The work record of one build.
struct FontWork {
  Pool strings;
  Pool data;
  Pool kerning;
  WORD stringCount;
  DWORD stringOffsets[kMaxPooledStrings];
  FontInProgress font;
};

WORD ReadWord(const BYTE* p) { return WORD(p[0] | p[1] << 8); }

bool Inside(DWORD offset, DWORD length, DWORD size) { return offset <= size && length <= size - offset; }

// The NUL-terminated text at `offset` of a record, or null when it does not end inside.
const char* RecordText(const BYTE* record, DWORD size, DWORD offset) {
  if (!offset || offset >= size || !memchr(record + offset, 0, size - offset)) return nullptr;
  return reinterpret_cast<const char*>(record + offset);
}

// value * to / from, rounded to nearest, in 32 bits and clamped to 16.
SHORT ScaleMetric(SHORT value, LONG to, LONG from) {
  LONG scaled = (LONG(value) * to + (value >= 0 ? from / 2 : -from / 2)) / from;
  return SHORT(std::clamp<LONG>(scaled, -32768, 32767));
}
WORD ScaleWidth(WORD value, LONG to, LONG from) {
  LONG scaled = (LONG(value) * to + from / 2) / from;
  return WORD(std::clamp<LONG>(scaled, 0, 0xFFFF));
}

// The face text at `offset`, leading blanks skipped, at most 255 characters; false when
// it does not end inside the record.
bool ReadFaceText(const BYTE* record, DWORD size, DWORD offset, char (&face)[kFaceTextMaximum + 1]) {
  DWORD at = offset;
  while (at < size && record[at] == ' ') ++at;
  size_t length = 0;
  while (length < kFaceTextMaximum && at + length < size && record[at + length]) ++length;
  if (at + length >= size && length < kFaceTextMaximum) return false;
  memcpy(face, record + at, length);
  face[length] = 0;
  return true;
}

// The items of the driver information at `offset` (inside the record) that are there and
// long enough.
struct DriverInfoItems {
  const DriverInfoMemory* memory = nullptr;
  const DriverInfoExtent* extent = nullptr;
  const DriverInfoName* name = nullptr;
};
DriverInfoItems FindDriverInfoItems(const BYTE* record, DWORD size, DWORD offset) {
  const auto* info = reinterpret_cast<const FontDriverInfo*>(record + offset);
  auto item = [&](WORD type, WORD length) {
    const FontDriverInfoItem* found = FindDriverInfoItem(info, size - offset, type);
    return found && found->length >= length ? found : nullptr;
  };
  DriverInfoItems items;
  items.memory = reinterpret_cast<const DriverInfoMemory*>(item(kDriverInfoMemory, sizeof(DriverInfoMemory)));
  items.extent = reinterpret_cast<const DriverInfoExtent*>(item(kDriverInfoExtent, sizeof(DriverInfoExtent)));
  items.name = reinterpret_cast<const DriverInfoName*>(item(kDriverInfoName, sizeof(DriverInfoName)));
  return items;
}

bool SameAsciiText(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = (*a >= 'A' && *a <= 'Z') ? char(*a + 32) : *a;
    char y = (*b >= 'A' && *b <= 'Z') ? char(*b + 32) : *b;
    if (x != y) return false;
    if (!x) return true;
  }
}

class FontSetup {
 public:
  FontSetup(FontBlock* table, WorkState* state, FontWork* work, const DriverDevmode* devmode,
            const FontSetupContext& context)
      : table_(table), state_(state), work_(work), devmode_(devmode), context_(context) {}

  SHORT status = kFontSetupOk;

  void Build();
  // Whether `bytes` parse as one font's metrics (or, for a cartridge, as a cartridge file
  // with at least one font that parses), as a build would read them.
  bool CheckMetrics(const BYTE* bytes, DWORD size, bool cartridge);

 private:
  bool AllocatePools();
  void FreePools();
  enum class Parse { kParsed, kSkipped, kFailed };

  bool Attempt() { return state_->attempts++ <= kFontSetupAttemptLimit; }
  void Fail(SHORT s) {
    if (status == kFontSetupOk) status = s;
  }

  // The sources.
  void AddResidentFonts();
  Parse AddResourceFonts();
  void AddAdditionalFonts();
  bool AddFontFromFile(const char* path);
  bool AddSoftFontsFromPfm();
  bool AddCartridgeFontsFromPcm();
  void AddDbcsFonts();

  void BeginFont(SHORT resourceId, SHORT recordId, SHORT kind);
  Parse ParseAligned(const BYTE* record, DWORD size, bool resident);
  Parse ParsePacked(const BYTE* record, DWORD size);
  Parse ParseMetrics(const BYTE* record, DWORD size);
  void FinishFontData(const BYTE* panose, const BYTE* signature);
  void AddWidthsByCode(const BYTE* table, DWORD count, WORD first, WORD last, bool scale);
  void ScaleFontMetricsToDevice();
  void InsertDeviceFont();

  // The pools.
  bool Grow(Pool& pool, DWORD newSize);
  DWORD Append(Pool& pool, const void* bytes, DWORD length, DWORD growth, DWORD limit);
  DWORD AddFontString(StringKind kind, const char* text);
  bool AddFontPath(const char* path, StringKind folder, StringKind file);
  DWORD AddFontData(const void* bytes, DWORD length);
  DWORD AddKerningPairs(const BYTE* pairs, DWORD count);
  const char* PooledString(DWORD offset) const {
    return offset < work_->strings.used ? reinterpret_cast<const char*>(work_->strings.bytes + offset) : "";
  }

  bool Finish();

  FontBlock* table_;
  WorkState* state_;
  FontWork* work_;
  const DriverDevmode* devmode_;
  const FontSetupContext& context_;
  PrinterDataTable* softFonts_ = nullptr;
  PrinterDataTable* cartridges_ = nullptr;
  FontBlock list_ = nullptr;
  DWORD listCount_ = 0;
};

void FontSetup::BeginFont(SHORT resourceId, SHORT recordId, SHORT kind) {
  FontInProgress& f = work_->font;
  memset(&f, 0, sizeof f);
  for (DWORD& s : f.strings) s = kAbsentOffset;
  f.panose = f.signature = f.widths = f.kerning = f.glyphMap = kAbsentOffset;
  f.resourceId = resourceId;
  f.recordId = recordId;
  f.fontKind = kind;
}

// The pools.

bool FontSetup::Grow(Pool& pool, DWORD newSize) {
  FontBlockUnlock(pool.block);
  FontBlock grown = FontBlockResize(pool.block, pool.used, newSize);
  if (grown) {
    pool.block = grown;
    pool.size = newSize;
  }
  pool.bytes = FontBlockLock(pool.block);
  if (!pool.bytes) {
    Fail(kFontSetupNoLock);
    return false;
  }
  if (!grown) Fail(kFontSetupNoMemory);
  return grown != nullptr;
}

DWORD FontSetup::Append(Pool& pool, const void* bytes, DWORD length, DWORD growth, DWORD limit) {
  DWORD free = pool.size - pool.used;
  if (length > free) {
    // A pool grows by its step, or by exactly what is added when it has none.
    bool tooLong = growth ? length > free + growth : length > limit;
    if (tooLong || pool.size > limit) return kAbsentOffset;
    if (!Grow(pool, pool.size + (growth ? growth : length))) return kAbsentOffset;
  }
  DWORD offset = pool.used;
  if (bytes)
    memcpy(pool.bytes + offset, bytes, length);
  else
    memset(pool.bytes + offset, 0, length);
  pool.used += length;
  return offset;
}

DWORD FontSetup::AddFontString(StringKind kind, const char* text) {
  FontWork& w = *work_;
  for (WORD i = 0; i < w.stringCount; ++i)
    if (CompareFontNames(PooledString(w.stringOffsets[i]), text) == 0) return work_->font.strings[kind] = w.stringOffsets[i];
  if (w.stringCount >= kMaxPooledStrings) return kAbsentOffset;
  DWORD offset = Append(w.strings, text, DWORD(strlen(text)) + 1, kStringPoolGrowth, kStringPoolLimit);
  if (offset == kAbsentOffset) return kAbsentOffset;
  w.stringOffsets[w.stringCount++] = offset;
  return work_->font.strings[kind] = offset;
}

bool FontSetup::AddFontPath(const char* path, StringKind folder, StringKind file) {
  const char* cut = nullptr;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == ':') cut = p;
  if (!cut) return AddFontString(file, path) != kAbsentOffset;
  char head[261];
  size_t length = size_t(cut - path);
  if (length >= sizeof head) return false;
  memcpy(head, path, length);
  head[length] = 0;
  return AddFontString(folder, head) != kAbsentOffset && AddFontString(file, cut + 1) != kAbsentOffset;
}

DWORD FontSetup::AddFontData(const void* bytes, DWORD length) {
  return Append(work_->data, bytes, length, 0, kDataPoolLimit);
}

DWORD FontSetup::AddKerningPairs(const BYTE* pairs, DWORD count) {
  return Append(work_->kerning, pairs, count * DWORD(sizeof(FontKerningRecord)), kKerningPoolGrowth, kDataPoolLimit);
}

// The metrics parsers.

// The width table of a font without a glyph map, indexed by code from 0: zeros below
// `first`, then the source's words for `first` to `last`; a non-scalable font's widths
// are scaled to the device.
void FontSetup::AddWidthsByCode(const BYTE* table, DWORD count, WORD first, WORD last, bool scale) {
  DWORD words = DWORD(last) + 1;
  if (words > kMaxWidthWords) return;
  DWORD offset = AddFontData(nullptr, 2 * words);
  if (offset == kAbsentOffset) return;
  LONG to = FontDeviceResolution(devmode_), from = SHORT(work_->font.header.dfVertRes);
  BYTE* out = work_->data.bytes + offset;
  for (DWORD i = 0; i < count && first + i < words; ++i) {
    WORD w = ReadWord(table + 2 * i);
    if (scale) w = ScaleWidth(w, to, from);
    out[2 * (first + i)] = BYTE(w);
    out[2 * (first + i) + 1] = BYTE(w >> 8);
  }
  work_->font.widths = offset;
}

void FontSetup::FinishFontData(const BYTE* panose, const BYTE* signature) {
  FontInProgress& f = work_->font;
  f.panose = AddFontData(panose, kPanoseSize);
  f.signature = AddFontData(signature, kFontSignatureSize);
}

FontSetup::Parse FontSetup::ParseAligned(const BYTE* record, DWORD size, bool resident) {
  FontInProgress& f = work_->font;
  if (size < sizeof(AlignedFontMetrics) + 2) return Parse::kFailed;
  memcpy(&f.header, record + offsetof(AlignedFontMetrics, header), sizeof f.header);
  const FontHeaderPart& h = f.header;
  if (h.charCount == 0) return Parse::kFailed;
  DWORD extensionAt = AlignedExtensionOffset(h);
  if (!Inside(extensionAt, sizeof(FontMetricsExtension), size)) return Parse::kFailed;
  FontMetricsExtension x;
  memcpy(&x, record + extensionAt, sizeof x);

  if (x.extTextMetricOffset) {
    if (!Inside(x.extTextMetricOffset, sizeof(EXTTEXTMETRIC), size)) return Parse::kFailed;
    memcpy(&f.etm, record + x.extTextMetricOffset, sizeof f.etm);
    f.scalable = resident ? 1 : (f.etm.etmMinScale != f.etm.etmMaxScale);
    f.masterUnits = f.etm.etmMasterUnits;
  }
  bool nup = devmode_->priv.pdNupCode != 0;
  if (resident && nup && !f.scalable) return Parse::kSkipped;
  if (!f.scalable && h.dfVertRes == 0) return Parse::kFailed;

  DriverInfoItems items;
  if (x.driverInfoOffset) {
    if (!Inside(x.driverInfoOffset, sizeof(FontDriverInfo), size)) return Parse::kFailed;
    items = FindDriverInfoItems(record, size, x.driverInfoOffset);
  }
  const DriverInfoMemory* memory = items.memory;
  const DriverInfoExtent* extent = items.extent;
  const DriverInfoName* name = items.name;
  if (f.fontKind == 1)
    f.printerMemory = x.driverInfoOffset ? (memory ? memory->printerMemory : 0)
                                         : DWORD(EstimateGlyphMemory(SHORT(h.charCount), h.dfAvgWidth, h.dfPixHeight));

  // Strings.
  const char* select = memory ? RecordText(record, size, memory->selectOffset) : nullptr;
  const char* printerName = name ? RecordText(record, size, name->printerNameOffset) : nullptr;
  if (resident) {
    const char* face = RecordText(record, size, h.faceNameOffset);
    if (!face || AddFontString(kFace, face) == kAbsentOffset ||
        (printerName && AddFontString(kPrinterFontName, printerName) == kAbsentOffset) ||
        (select && AddFontString(kSelect, select) == kAbsentOffset)) {
      Fail(kFontSetupNoString);
      return Parse::kFailed;
    }
  } else {
    if (!h.faceNameOffset || (nup && !f.scalable)) return Parse::kFailed;
    if (select) AddFontString(kSelect, select);
    if (printerName) AddFontString(kPrinterFontName, printerName);
    char face[kFaceTextMaximum + 1];
    if (!ReadFaceText(record, size, h.faceNameOffset, face) || AddFontString(kFace, face) == kAbsentOffset)
      return Parse::kFailed;
  }
  if (name) f.symbolSet = name->symbolSet;
  if (extent) {
    f.maxAscent = extent->maxAscent;
    f.maxDescent = extent->maxDescent;
  }

  // Data: PANOSE, signature, glyph map, widths, kerning pairs.
  const BYTE* panose = nullptr;
  const BYTE* signature = nullptr;
  if (x.panoseOffset) {
    if (!Inside(x.panoseOffset, kPanoseSize, size)) return Parse::kFailed;
    panose = record + x.panoseOffset;
  }
  if (x.signatureOffset) {
    if (!Inside(x.signatureOffset, kFontSignatureSize, size)) return Parse::kFailed;
    signature = record + x.signatureOffset;
  }
  DWORD mapSize = 0;
  if (x.glyphMapOffset) {
    mapSize = x.glyphMapOffset < size ? GlyphMapSize(record + x.glyphMapOffset, size - x.glyphMapOffset) : 0;
    if (!mapSize) return Parse::kFailed;
  }
  DWORD widthsAt = 0;
  if (f.scalable)
    widthsAt = x.scalableWidthsOffset;
  else if (h.dfPitchAndFamily & 1)
    widthsAt = kAlignedWidthsOffset;
  DWORD widthBytes = 2 * (DWORD(h.charCount) + 1);
  if (widthsAt && !Inside(widthsAt, widthBytes, size)) return Parse::kFailed;
  DWORD pairs = x.kerningPairsOffset ? f.etm.etmKernPairs : 0;
  if (pairs && !Inside(x.kerningPairsOffset, pairs * sizeof(FontKerningRecord), size)) return Parse::kFailed;

  FinishFontData(panose, signature);
  if (mapSize) f.glyphMap = AddFontData(record + x.glyphMapOffset, mapSize);
  if (widthsAt) {
    bool scale = !f.scalable && h.dfVertRes != FontDeviceResolution(devmode_);
    if (mapSize && !scale) {
      f.widths = AddFontData(record + widthsAt, widthBytes);
    } else if (mapSize) {
      AddWidthsByCode(record + widthsAt, DWORD(h.charCount) + 1, 0, h.charCount, true);
    } else if (DWORD(h.firstChar) + h.charCount < kMaxWidthWords) {
      AddWidthsByCode(record + widthsAt, DWORD(h.charCount) + 1, h.firstChar, WORD(h.firstChar + h.charCount), scale);
    }
  }
  if (pairs) f.kerning = AddKerningPairs(record + x.kerningPairsOffset, pairs);
  return status == kFontSetupOk ? Parse::kParsed : Parse::kFailed;
}

FontSetup::Parse FontSetup::ParsePacked(const BYTE* record, DWORD size) {
  FontInProgress& f = work_->font;
  PfmHeader p;
  if (size < sizeof p) return Parse::kFailed;
  memcpy(&p, record, sizeof p);
  if (p.dfLastChar < p.dfFirstChar) return Parse::kFailed;
  DWORD count = DWORD(p.dfLastChar) - p.dfFirstChar + 1;
  bool variable = p.dfPitchAndFamily & 1;
  DWORD extensionAt = sizeof(PfmHeader) + (variable ? 2 * (count + 1) : 0);
  if (!Inside(extensionAt, sizeof(PfmExtension), size)) return Parse::kFailed;
  PfmExtension x;
  memcpy(&x, record + extensionAt, sizeof x);

  FontHeaderPart& h = f.header;
  h.dfType = p.dfType;
  h.dfPoints = p.dfPoints;
  h.dfVertRes = p.dfVertRes;
  h.dfHorizRes = p.dfHorizRes;
  h.dfAscent = p.dfAscent;
  h.dfInternalLeading = p.dfInternalLeading;
  h.dfExternalLeading = p.dfExternalLeading;
  h.dfItalic = p.dfItalic;
  h.dfUnderline = p.dfUnderline;
  h.dfStrikeOut = p.dfStrikeOut;
  h.dfWeight = p.dfWeight;
  h.dfCharSet = p.dfCharSet;
  h.dfPixWidth = p.dfPixWidth;
  h.dfPixHeight = p.dfPixHeight;
  h.dfPitchAndFamily = p.dfPitchAndFamily;
  h.dfAvgWidth = p.dfAvgWidth;
  h.dfMaxWidth = p.dfMaxWidth;
  h.charCount = p.dfFirstChar;
  h.firstChar = p.dfDefaultChar;
  h.deviceNameOffset = p.dfDevice;
  h.faceNameOffset = p.dfFace;

  if (x.dfExtMetricsOffset) {
    if (!Inside(x.dfExtMetricsOffset, sizeof(EXTTEXTMETRIC), size)) return Parse::kFailed;
    memcpy(&f.etm, record + x.dfExtMetricsOffset, sizeof f.etm);
    f.scalable = f.etm.etmMinScale != f.etm.etmMaxScale;
    f.masterUnits = f.etm.etmMasterUnits;
  }
  if (!f.scalable && p.dfVertRes == 0) return Parse::kFailed;

  // Driver information, in its current form (version 2) or the older one.
  DriverInfoItems items;
  PfmDriverInfoOld old{};
  bool hasOld = false;
  if (x.dfDriverInfo) {
    if (!Inside(x.dfDriverInfo, sizeof(FontDriverInfo), size)) return Parse::kFailed;
    const auto* info = reinterpret_cast<const FontDriverInfo*>(record + x.dfDriverInfo);
    if (info->version == kDriverInfoVersion) {
      items = FindDriverInfoItems(record, size, x.dfDriverInfo);
    } else {
      if (!Inside(x.dfDriverInfo, sizeof old, size)) return Parse::kFailed;
      memcpy(&old, record + x.dfDriverInfo, sizeof old);
      hasOld = true;
    }
  }
  const DriverInfoMemory* memory = items.memory;
  const DriverInfoExtent* extent = items.extent;
  const DriverInfoName* name = items.name;
  if (f.fontKind == 1) {
    if (!x.dfDriverInfo)
      f.printerMemory = DWORD(EstimateGlyphMemory(SHORT(count), p.dfAvgWidth, p.dfPixHeight));
    else
      f.printerMemory = memory ? memory->printerMemory : old.printerMemory;
  }

  const char* select = memory ? RecordText(record, size, memory->selectOffset)
                              : hasOld ? RecordText(record, size, old.selectOffset) : nullptr;
  const char* printerName = name ? RecordText(record, size, name->printerNameOffset) : nullptr;
  bool nup = devmode_->priv.pdNupCode != 0;
  if (!p.dfFace || (nup && !f.scalable)) return Parse::kFailed;
  if (select) AddFontString(kSelect, select);
  if (printerName) AddFontString(kPrinterFontName, printerName);
  char face[kFaceTextMaximum + 1];
  if (!ReadFaceText(record, size, p.dfFace, face) || AddFontString(kFace, face) == kAbsentOffset)
    return Parse::kFailed;
  f.symbolSet = name ? name->symbolSet : SymbolSetFromSelectString(select);
  if (extent) {
    f.maxAscent = extent->maxAscent;
    f.maxDescent = extent->maxDescent;
  }

  // Widths from code 0, kerning pairs as they stand; no PANOSE, signature or glyph map.
  const BYTE* widths = nullptr;
  bool scale = false;
  if (f.scalable && x.dfExtentTable) {
    if (!Inside(x.dfExtentTable, 2 * count, size)) return Parse::kFailed;
    widths = record + x.dfExtentTable;
  } else if (!f.scalable && variable) {
    widths = record + sizeof(PfmHeader);
    scale = true;
  }
  DWORD pairs = x.dfPairKernTable ? f.etm.etmKernPairs : 0;
  if (pairs && !Inside(x.dfPairKernTable, pairs * sizeof(FontKerningRecord), size)) return Parse::kFailed;
  FinishFontData(nullptr, nullptr);
  if (widths) AddWidthsByCode(widths, count, p.dfFirstChar, p.dfLastChar, scale);
  if (pairs) f.kerning = AddKerningPairs(record + x.dfPairKernTable, pairs);
  return status == kFontSetupOk ? Parse::kParsed : Parse::kFailed;
}

FontSetup::Parse FontSetup::ParseMetrics(const BYTE* record, DWORD size) {
  if (size >= 2 && ReadWord(record) == kPackedFontVersion) return ParsePacked(record, size);
  return ParseAligned(record, size, false);
}

void FontSetup::ScaleFontMetricsToDevice() {
  FontInProgress& f = work_->font;
  FontHeaderPart& h = f.header;
  f.sourceResolution = SHORT(h.dfVertRes);
  SHORT device = FontDeviceResolution(devmode_);
  if (!f.scalable && SHORT(h.dfVertRes) != device && h.dfVertRes) {
    LONG from = SHORT(h.dfVertRes);
    auto scale = [&](WORD value) { return WORD(ScaleMetric(SHORT(value), device, from)); };
    h.dfAscent = scale(h.dfAscent);
    h.dfInternalLeading = scale(h.dfInternalLeading);
    h.dfExternalLeading = scale(h.dfExternalLeading);
    h.dfPixWidth = scale(h.dfPixWidth);
    h.dfPixHeight = scale(h.dfPixHeight);
    h.dfAvgWidth = scale(h.dfAvgWidth);
    h.dfMaxWidth = scale(h.dfMaxWidth);
  }
  h.dfVertRes = h.dfHorizRes = WORD(device);
}

void FontSetup::InsertDeviceFont() {
  if (status != kFontSetupOk) return;
  WorkState& s = *state_;
  if (s.spare < kEntrySize) {
    DWORD growth = std::max(kTableGrowth - s.spare, kEntrySize);
    FontBlock grown = FontBlockResize(*table_, s.tableUsed, s.tableSize + growth);
    if (!grown) return Fail(kFontSetupNoMemory);
    *table_ = grown;
    s.tableSize += growth;
    s.spare = growth - kEntrySize;
  } else {
    s.spare -= kEntrySize;
  }
  BYTE* bytes = FontBlockLock(*table_);
  if (!bytes) return Fail(kFontSetupNoLock);
  auto* header = reinterpret_cast<DeviceFontTableHeader*>(bytes);
  auto* entries = reinterpret_cast<DeviceFontEntry*>(bytes + kHeaderSize);
  const FontInProgress& f = work_->font;
  const char* face = PooledString(f.strings[kFace]);
  WORD count = header->entryCount, at = count;
  if (!AppendsDeviceFont(f.fromDbcsFile)) {
    for (WORD i = 0; i < count; ++i)
      if (CompareFontNames(PooledString(entries[i].faceName), face) > 0) {
        at = i;
        break;
      }
  }
  memmove(entries + at + 1, entries + at, size_t(count - at) * kEntrySize);
  DeviceFontEntry& e = entries[at];
  memset(&e, 0, sizeof e);
  const FontHeaderPart& h = f.header;
  e.resourceId = f.resourceId;
  e.recordId = f.recordId;
  e.faceName = f.strings[kFace];
  e.printerFontName = f.strings[kPrinterFontName];
  e.selectCommand = f.strings[kSelect];
  e.metricsFolder = f.strings[kMetricsFolder];
  e.downloadFolder = f.strings[kDownloadFolder];
  e.metricsFileName = f.strings[kMetricsFile];
  e.downloadFileName = f.strings[kDownloadFile];
  e.panose = f.panose;
  e.signature = f.signature;
  e.widths = f.widths;
  e.kerningPairs = f.kerning;
  e.glyphMap = f.glyphMap;
  e.scalable = f.scalable;
  e.masterUnits = f.masterUnits;
  e.sourceResolution = f.sourceResolution;
  e.useCounter = -1;
  e.printerMemory = f.printerMemory;
  e.fontKind = f.fontKind;
  e.reserved82 = e.reserved84 = -1;
  e.dfType = SHORT(h.dfType);
  e.dfPoints = SHORT(h.dfPoints);
  e.dfVertRes = SHORT(h.dfVertRes);
  e.dfHorizRes = SHORT(h.dfHorizRes);
  e.dfAscent = SHORT(h.dfAscent);
  e.dfInternalLeading = SHORT(h.dfInternalLeading);
  e.dfExternalLeading = SHORT(h.dfExternalLeading);
  e.dfItalic = h.dfItalic;
  e.dfUnderline = h.dfUnderline;
  e.dfStrikeOut = h.dfStrikeOut;
  e.dfWeight = SHORT(h.dfWeight);
  e.charSet = IsSymbolFaceName(face) ? 2 : h.dfCharSet;
  e.dfPixWidth = SHORT(h.dfPixWidth);
  e.dfPixHeight = SHORT(h.dfPixHeight);
  e.dfPitchAndFamily = h.dfPitchAndFamily;
  e.dfAvgWidth = SHORT(h.dfAvgWidth);
  e.dfMaxWidth = SHORT(h.dfMaxWidth);
  e.charCount = h.charCount;
  e.firstChar = h.firstChar;
  e.maxAscent = f.maxAscent;
  e.maxDescent = f.maxDescent;
  e.symbolSet = f.symbolSet;
  e.etm = f.etm;
  header->entryCount = WORD(count + 1);
  s.tableUsed += kEntrySize;
  FontBlockUnlock(*table_);
}

// The sources.

FontSetup::Parse FontSetup::AddResourceFonts() {
  const WORD* list = reinterpret_cast<const WORD*>(FontBlockLock(list_));
  for (;;) {
    if (state_->listPosition >= listCount_) break;
    WORD index;
    memcpy(&index, reinterpret_cast<const BYTE*>(list) + 2 * state_->listPosition++, 2);
    if (SHORT(index) < 0) break;
    BeginFont(SHORT(index + 1), -1, 2);
    DWORD size = 0;
    const BYTE* item = FindFontResource(context_, kFontMetricsResourceType, WORD(index + 1), &size);
    if (!item) {
      FontBlockUnlock(list_);
      Fail(kFontSetupNoItem);
      return Parse::kFailed;
    }
    Parse parsed = ParseAligned(item, size, true);
    if (parsed == Parse::kSkipped) continue;
    FontBlockUnlock(list_);
    if (parsed == Parse::kFailed) Fail(kFontSetupNoItem);
    return parsed;
  }
  FontBlockUnlock(list_);
  return Parse::kSkipped;
}

void FontSetup::AddResidentFonts() {
  DWORD size = 0;
  WORD listId = WORD(devmode_->priv.pdModel.w[6] + 1);
  const BYTE* found = FindFontResource(context_, kDeviceFontListType, listId, &size);
  if (!found || size < 2) return;
  list_ = FontBlockAlloc(size);
  BYTE* copy = list_ ? FontBlockLock(list_) : nullptr;
  if (!copy) return Fail(list_ ? kFontSetupNoLock : kFontSetupNoMemory);
  memcpy(copy, found, size);
  FontBlockUnlock(list_);
  listCount_ = size / 2;
  while (status == kFontSetupOk && Attempt() && AddResourceFonts() == Parse::kParsed) {
    ScaleFontMetricsToDevice();
    InsertDeviceFont();
  }
}

bool FontSetup::AddFontFromFile(const char* path) {
  FontFileBytes file;
  if (!ReadFontFile(context_, path, &file)) return false;
  BeginFont(-1, -1, 2);
  bool parsed = ParseMetrics(file.bytes, file.size) == Parse::kParsed;
  ReleaseFontFile(&file);
  return parsed;
}

void FontSetup::AddAdditionalFonts() {
  DWORD size = FontPrinterDataSize(context_, printer_data::kAdditionalFonts);
  if (!size) return;
  // One more byte: the stored value need not end with a NUL.
  FontBlock block = FontBlockAlloc(size + 2);
  char* names = block ? reinterpret_cast<char*>(FontBlockLock(block)) : nullptr;
  if (!names) {
    if (block) FontBlockFree(block);
    return;
  }
  if (ReadFontPrinterData(context_, printer_data::kAdditionalFonts, reinterpret_cast<BYTE*>(names), size)) {
    names[size] = names[size + 1] = 0;
    for (DWORD i = 0; i < size; ++i)
      if (names[i] == ';') names[i] = 0;
    for (const char* name = names; *name && status == kFontSetupOk; name += strlen(name) + 1) {
      if (!Attempt() || !AddFontFromFile(name)) break;
      ScaleFontMetricsToDevice();
      InsertDeviceFont();
    }
  }
  FontBlockUnlock(block);
  FontBlockFree(block);
}

bool FontSetup::AddSoftFontsFromPfm() {
  for (;;) {
    WORD more = state_->softFontsStarted ? TableNextRecord(softFonts_) : TableFirstRecord(softFonts_);
    state_->softFontsStarted = 1;
    if (!more) return false;
    WORD id = 0, kind = 0;
    const BYTE* bytes = nullptr;
    WORD length = 0;
    const BYTE* path = nullptr;
    WORD pathLength = 0;
    TableGetWordField(softFonts_, kSoftFontId, &id);
    TableGetWordField(softFonts_, kSoftFontKind, &kind);
    if (!TableGetFieldData(softFonts_, kSoftFontBytes, &bytes, &length) ||
        !TableGetFieldData(softFonts_, kSoftFontPath, &path, &pathLength) || !memchr(path, 0, pathLength))
      continue;
    BeginFont(-1, SHORT(id), SHORT(kind ? kind : 1));
    if (ParseMetrics(bytes, length) != Parse::kParsed) {
      if (status != kFontSetupOk) return false;
      continue;
    }
    const BYTE* download = nullptr;
    WORD downloadLength = 0;
    bool named = AddFontPath(reinterpret_cast<const char*>(path), kMetricsFolder, kMetricsFile);
    if (named && TableGetFieldData(softFonts_, kSoftFontSecondName, &download, &downloadLength) &&
        memchr(download, 0, downloadLength))
      named = AddFontPath(reinterpret_cast<const char*>(download), kDownloadFolder, kDownloadFile);
    if (!named) {
      Fail(kFontSetupNoString);
      return false;
    }
    return true;
  }
}

bool FontSetup::AddCartridgeFontsFromPcm() {
  WORD more = state_->cartridgesStarted ? TableNextRecord(cartridges_) : TableFirstRecord(cartridges_);
  state_->cartridgesStarted = 1;
  if (!more) return false;
  WORD id = 0, kind = 0;
  const BYTE* file = nullptr;
  WORD size = 0;
  TableGetWordField(cartridges_, kCartridgeId, &id);
  TableGetWordField(cartridges_, kCartridgeKind, &kind);
  // A file that is not a cartridge file adds no fonts; the walk goes on with the next.
  CartridgeFileHeader header;
  if (!TableGetFieldData(cartridges_, kCartridgeBytes, &file, &size) || size < sizeof header) return true;
  memcpy(&header, file, sizeof header);
  if (header.magic != kCartridgeMagic) return true;
  DWORD at = header.firstFont;
  // The attempt limit is read before each cartridge, not before each of its fonts.
  while (status == kFontSetupOk && Inside(at, 4, size)) {
    WORD length = ReadWord(file + at + 2);
    if (length == 0 || !Inside(at, length, size)) break;
    BeginFont(-1, SHORT(id), SHORT(kind ? kind : 1));
    if (ParseMetrics(file + at, length) == Parse::kParsed) {
      ScaleFontMetricsToDevice();
      InsertDeviceFont();
      ++state_->attempts;
    }
    at += length;
  }
  return true;
}

void FontSetup::AddDbcsFonts() {
  if (!DbcsFontsAllowed() || !(devmode_->priv.pdModel.w[26] & kDbcsFontsBit)) return;
  if (!FontPrinterDataSize(context_, printer_data::kDbcsPfm)) return;
  FontFileBytes file;
  if (!ReadDbcsMetricsFile(context_, &file)) return;
  DWORD count = 0;
  if (file.size >= 4) memcpy(&count, file.bytes, 4);
  // The count is bounded by the offsets the file can hold.
  if (count > (file.size - std::min<DWORD>(file.size, 4)) / 4) count = 0;
  for (DWORD i = 0; i < count && status == kFontSetupOk; ++i) {
    if (!Attempt()) break;
    DWORD offset = 0, length = 0;
    memcpy(&offset, file.bytes + 4 + 4 * i, 4);
    if (!Inside(offset, sizeof(AlignedFontMetrics), file.size)) break;
    memcpy(&length, file.bytes + offset + offsetof(AlignedFontMetrics, size), 4);
    if (!Inside(offset, length, file.size)) break;
    BeginFont(-1, -1, 2);
    work_->font.fromDbcsFile = true;
    if (ParseAligned(file.bytes + offset, length, false) != Parse::kParsed) break;
    ScaleFontMetricsToDevice();
    InsertDeviceFont();
  }
  ReleaseFontFile(&file);
}

bool FontSetup::Finish() {
  FontWork& w = *work_;
  DWORD pools = w.strings.used + w.data.used + w.kerning.used;
  DWORD total = state_->tableUsed + pools;
  if (total != state_->tableSize) {
    FontBlock resized = FontBlockResize(*table_, state_->tableUsed, total);
    if (!resized) {
      Fail(kFontSetupNoMemory);
      return false;
    }
    *table_ = resized;
    state_->tableSize = total;
  }
  BYTE* bytes = FontBlockLock(*table_);
  if (!bytes) {
    Fail(kFontSetupNoLock);
    return false;
  }
  auto* header = reinterpret_cast<DeviceFontTableHeader*>(bytes);
  BYTE* at = bytes + state_->tableUsed;
  for (const Pool* pool : {&w.strings, &w.data, &w.kerning}) {
    if (pool->used) memcpy(at, pool->bytes, pool->used);
    at += pool->used;
  }
  header->version = kDeviceFontTableVersion;
  header->stringPoolSize = w.strings.used;
  header->dataPoolSize = w.data.used;
  header->reserved16 = -1;
  header->reserved20 = 1;
  memcpy(&header->devmode, devmode_, sizeof header->devmode);
  FontBlockUnlock(*table_);
  return true;
}

bool FontSetup::AllocatePools() {
  FontWork& w = *work_;
  for (auto [pool, size] : {std::pair<Pool*, DWORD>{&w.strings, kStringPoolStart}, {&w.data, kDataPoolStart},
                            {&w.kerning, kKerningPoolStart}}) {
    if (status != kFontSetupOk) break;
    pool->block = FontBlockAlloc(size);
    pool->bytes = pool->block ? FontBlockLock(pool->block) : nullptr;
    pool->size = size;
    if (!pool->bytes) Fail(pool->block ? kFontSetupNoLock : kFontSetupNoMemory);
  }
  return status == kFontSetupOk;
}

void FontSetup::FreePools() {
  FontWork& w = *work_;
  for (Pool* pool : {&w.strings, &w.data, &w.kerning})
    if (pool->block) {
      FontBlockUnlock(pool->block);
      FontBlockFree(pool->block);
      pool->block = nullptr;
    }
}

bool FontSetup::CheckMetrics(const BYTE* bytes, DWORD size, bool cartridge) {
  bool parsed = false;
  if (AllocatePools()) {
    if (!cartridge) {
      BeginFont(-1, 0, 1);
      parsed = ParseMetrics(bytes, size) == Parse::kParsed;
    } else {
      CartridgeFileHeader header;
      if (size >= sizeof header) {
        memcpy(&header, bytes, sizeof header);
        for (DWORD at = header.firstFont; header.magic == kCartridgeMagic && !parsed && Inside(at, 4, size);) {
          WORD length = ReadWord(bytes + at + 2);
          if (length == 0 || !Inside(at, length, size)) break;
          BeginFont(-1, 0, 1);
          parsed = ParseMetrics(bytes + at, length) == Parse::kParsed;
          at += length;
        }
      }
    }
  }
  FreePools();
  return parsed && status == kFontSetupOk;
}

void FontSetup::Build() {
  // 1. The printer's font files.
  char printerName[kPrinterNameSize] = {};
  FontPrinterName(context_, printerName, sizeof printerName);
  softFonts_ = OpenSoftFontTable(context_, printerName);
  cartridges_ = OpenCartridgeTable(context_, printerName);
  if (!softFonts_ || !cartridges_) Fail(kFontSetupNoMemory);
  // 2. The pools.
  AllocatePools();
  // 3 to 9. The sources, within the attempt limit.
  if (status == kFontSetupOk) AddResidentFonts();
  if (status == kFontSetupOk) AddAdditionalFonts();
  while (status == kFontSetupOk && Attempt() && AddSoftFontsFromPfm()) {
    ScaleFontMetricsToDevice();
    InsertDeviceFont();
  }
  while (status == kFontSetupOk && state_->attempts <= kFontSetupAttemptLimit && AddCartridgeFontsFromPcm()) {
  }
  if (status == kFontSetupOk) AddDbcsFonts();
  // 10. The pools behind the entries, and the header.
  if (status == kFontSetupOk) Finish();
  // 11. What the build held.
  if (list_) FontBlockFree(list_);
  FreePools();
  if (softFonts_) CloseFontFileTable(context_, softFonts_);
  if (cartridges_) CloseFontFileTable(context_, cartridges_);
}

}  // namespace

namespace {
bool CheckFontMetrics(const BYTE* bytes, DWORD size, bool cartridge) {
  if (!bytes || !size) return false;
  FontBlock recordBlock = FontBlockAlloc(sizeof(FontWork));
  auto* record = recordBlock ? reinterpret_cast<FontWork*>(FontBlockLock(recordBlock)) : nullptr;
  bool parsed = false;
  if (record) {
    // What the check reads of a settings record: a resolution to scale to, no n-up.
    DriverDevmode devmode{};
    devmode.pub.dmPrintQuality = 600;
    WorkState state{};
    FontBlock table = nullptr;
    FontSetupContext context;
    FontSetup setup(&table, &state, record, &devmode, context);
    parsed = setup.CheckMetrics(bytes, size, cartridge);
    FontBlockUnlock(recordBlock);
  }
  if (recordBlock) FontBlockFree(recordBlock);
  return parsed;
}
}  // namespace

bool IsSoftFontMetricsFile(const BYTE* bytes, DWORD size) { return CheckFontMetrics(bytes, size, false); }
bool IsCartridgeMetricsFile(const BYTE* bytes, DWORD size) { return CheckFontMetrics(bytes, size, true); }

bool IsSymbolFaceName(const char* face) {
  for (const char* symbol : {"ITC Zapf Dingbats", "ITCZapfDingbats", "Zapf Dingbats", "ZapfDingbats", "Symbol"})
    if (SameAsciiText(face, symbol)) return true;
  return false;
}

SHORT BuildDeviceFontTable(FontBlock* table, DWORD* tableSize, FontBlock work, const DriverDevmode* devmode,
                           const FontSetupContext& context) {
  SHORT status = kFontSetupOk;
  auto* state = reinterpret_cast<WorkState*>(work ? FontBlockLock(work) : nullptr);
  FontBlock recordBlock = FontBlockAlloc(sizeof(FontWork));
  auto* record = recordBlock ? reinterpret_cast<FontWork*>(FontBlockLock(recordBlock)) : nullptr;
  if (!state || !record) {
    status = (work && !state) || (recordBlock && !record) ? kFontSetupNoLock : kFontSetupNoMemory;
  } else {
    if (!state->tableSize) state->tableSize = state->tableUsed = kHeaderSize;
    FontSetup setup(table, state, record, devmode, context);
    setup.Build();
    status = setup.status;
    *tableSize = state->tableSize;
  }
  if (recordBlock) {
    if (record) FontBlockUnlock(recordBlock);
    FontBlockFree(recordBlock);
  }
  if (work) {
    if (state) FontBlockUnlock(work);
    FontBlockFree(work);
  }
  return status;
}

FontBlock CreateDeviceFontTable(const DriverDevmode* devmode, FontBlock work, const FontSetupContext& context,
                                DWORD* size) {
  *size = 0;
  FontBlock table = FontBlockAlloc(kHeaderSize);
  if (!table) {
    if (work) FontBlockFree(work);
    return nullptr;
  }
  DWORD built = 0;
  if (BuildDeviceFontTable(&table, &built, work, devmode, context) != kFontSetupOk) {
    FontBlockFree(table);
    return nullptr;
  }
  *size = built;
  return table;
}
