/*
 * Turns font descriptions into the byte images of metrics records, record tables, cartridge files
 * and summary files. The metrics builders grow a string from front to back: they reserve a zeroed
 * header, append the variable parts, and store a part's offset, which is the string's size just
 * before the append. Total sizes are patched in last. Appending can move the buffer, so headers
 * are fetched again through At after growth. Metrics offsets count from the start of their own
 * record, so finished records can be joined into larger files unchanged.
 */
#include "font_fixtures.h"

#include <common/fonts/font_files.h>

#include <cstring>

namespace zbtest {
namespace {

template <class T>
void Append(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}
template <class T>
T& At(std::string& bytes, size_t offset) {
  // The caller must make sure that a whole T lies at the offset; nothing is checked here.
  return *reinterpret_cast<T*>(&bytes[offset]);
}
DWORD AppendText(std::string& out, const std::string& text) {
  auto offset = DWORD(out.size());
  out += text;
  out.push_back('\0');
  return offset;
}

std::vector<WORD> Widths(const TestFont& s) {
  size_t count = size_t(s.lastChar - s.firstChar + 1);
  std::vector<WORD> w = s.widths;
  // Cuts a list that is too long and pads a short one with avgWidth: characters 32 to 126 give 95
  // entries.
  w.resize(count, s.avgWidth);
  return w;
}

EXTTEXTMETRIC Etm(const TestFont& s) {
  EXTTEXTMETRIC etm{};
  etm.etmSize = sizeof etm;
  etm.etmMasterUnits = etm.etmMasterHeight = s.masterUnits;
  etm.etmMinScale = 4;
  // Equal limits describe a bitmap font, which gets this record only when it has kerning pairs.
  etm.etmMaxScale = s.scalable ? 999 : 4;
  etm.etmCapHeight = 700;
  etm.etmXHeight = 500;
  etm.etmUnderlineOffset = 100;
  etm.etmUnderlineWidth = 50;
  etm.etmStrikeOutOffset = 260;
  etm.etmStrikeOutWidth = 50;
  etm.etmKernPairs = WORD(s.kerning.size());
  return etm;
}

// The metrics both layouts name alike.
template <class Header>
void FillMetrics(Header& h, const TestFont& s) {
  h.dfType = 0x80;
  h.dfPoints = 12;
  h.dfVertRes = h.dfHorizRes = s.resolution;
  h.dfAscent = s.ascent;
  h.dfWeight = s.weight;
  h.dfItalic = s.italic;
  h.dfCharSet = s.charSet;
  h.dfPixWidth = s.variablePitch ? 0 : s.avgWidth;
  h.dfPixHeight = s.pixHeight;
  // The low bit marks variable pitch, giving 0x21 instead of 0x20, and goes together with a zero
  // dfPixWidth.
  h.dfPitchAndFamily = BYTE(0x20 | (s.variablePitch ? 1 : 0));
  h.dfAvgWidth = s.avgWidth;
  h.dfMaxWidth = s.maxWidth;
}

// Driver information in its current form: the offsets of its memory and name items.
void AppendDriverInfo(std::string& r, const TestFont& s, size_t* memory, size_t* name) {
  // The size covers the 4 bytes in front of the items and the three items. Text offsets inside the
  // items start as zero, because the strings are appended later by the callers.
  Append(r, FontDriverInfo{WORD(4 + sizeof(DriverInfoMemory) + sizeof(DriverInfoExtent) + sizeof(DriverInfoName)),
                           kDriverInfoVersion});
  *memory = r.size();
  Append(r, DriverInfoMemory{{kDriverInfoMemory, sizeof(DriverInfoMemory)}, s.printerMemory, 0});
  Append(r, DriverInfoExtent{{kDriverInfoExtent, sizeof(DriverInfoExtent)}, s.maxAscent, s.maxDescent});
  *name = r.size();
  Append(r, DriverInfoName{{kDriverInfoName, sizeof(DriverInfoName)}, 0, s.symbolSet});
}

}  // namespace

std::string PackedMetrics(const TestFont& s) {
  std::vector<WORD> widths = Widths(s);
  std::string r(sizeof(PfmHeader), '\0');
  {
    auto& h = At<PfmHeader>(r, 0);
    h.dfVersion = kPackedFontVersion;
    FillMetrics(h, s);
    h.dfFirstChar = s.firstChar;
    h.dfLastChar = s.lastChar;
    h.dfDefaultChar = s.defaultChar;
    h.dfBreakChar = 32;
  }
  if (s.variablePitch) {
    for (WORD w : widths) Append(r, w);
    // One more width follows the last character's, so 95 characters take 96 entries.
    Append(r, WORD(s.avgWidth));
  }
  // No field stores this position: in the packed layout the extension directly follows the header
  // or its width table.
  size_t extension = r.size();
  Append(r, PfmExtension{});
  At<PfmExtension>(r, extension).dfSizeFields = sizeof(PfmExtension);
  // The number of kerning pairs is stored in etmKernPairs, so a bitmap font with pairs needs this
  // record too.
  if (s.scalable || !s.kerning.empty()) {
    At<PfmExtension>(r, extension).dfExtMetricsOffset = DWORD(r.size());
    Append(r, Etm(s));
  }
  if (s.scalable) {
    At<PfmExtension>(r, extension).dfExtentTable = DWORD(r.size());
    for (WORD w : widths) Append(r, w);
  }
  if (!s.kerning.empty()) {
    At<PfmExtension>(r, extension).dfPairKernTable = DWORD(r.size());
    for (const FontKerningRecord& k : s.kerning) Append(r, k);
  }
  size_t info = r.size(), memory = 0, name = 0;
  if (s.driverInfo && s.oldDriverInfo) {
    At<PfmExtension>(r, extension).dfDriverInfo = DWORD(info);
    Append(r, PfmDriverInfoOld{sizeof(PfmDriverInfoOld), 1, s.printerMemory, 0});
  } else if (s.driverInfo) {
    At<PfmExtension>(r, extension).dfDriverInfo = DWORD(info);
    AppendDriverInfo(r, s, &memory, &name);
  }
  // The right side of an assignment runs first in C++17, so At takes its reference after
  // AppendText has grown the string.
  At<PfmHeader>(r, 0).dfFace = AppendText(r, s.face);
  At<PfmHeader>(r, 0).dfDevice = AppendText(r, "Zembrik PCL");
  DWORD select = AppendText(r, s.select);
  if (s.driverInfo && s.oldDriverInfo) At<PfmDriverInfoOld>(r, info).selectOffset = select;
  // Zero means that the item was not written, since a real item always lies beyond the header.
  if (memory) At<DriverInfoMemory>(r, memory).selectOffset = select;
  if (name && !s.printerName.empty()) At<DriverInfoName>(r, name).printerNameOffset = AppendText(r, s.printerName);
  At<PfmHeader>(r, 0).dfSize = DWORD(r.size());
  return r;
}

std::string AlignedMetrics(const TestFont& s) {
  std::vector<WORD> widths = Widths(s);
  std::string r(sizeof(AlignedFontMetrics), '\0');
  {
    auto& a = At<AlignedFontMetrics>(r, 0);
    a.version = kAlignedFontVersion;
    FontHeaderPart& h = a.header;
    FillMetrics(h, s);
    h.charCount = WORD(widths.size());
    h.firstChar = s.firstChar;
  }
  if (s.variablePitch) {
    for (WORD w : widths) Append(r, w);
    Append(r, WORD(s.avgWidth));
  }
  size_t extension = r.size();
  Append(r, FontMetricsExtension{});
  At<FontMetricsExtension>(r, extension).size = sizeof(FontMetricsExtension);
  At<AlignedFontMetrics>(r, 0).header.extensionOffset = DWORD(extension);
  if (s.scalable || !s.kerning.empty()) {
    At<FontMetricsExtension>(r, extension).extTextMetricOffset = DWORD(r.size());
    Append(r, Etm(s));
  }
  if (s.scalable) {
    At<FontMetricsExtension>(r, extension).scalableWidthsOffset = DWORD(r.size());
    for (WORD w : widths) Append(r, w);
    // The scalable widths end with an extra entry here, unlike the packed layout's extent table.
    Append(r, WORD(s.avgWidth));
  }
  if (!s.kerning.empty()) {
    At<FontMetricsExtension>(r, extension).kerningPairsOffset = DWORD(r.size());
    for (const FontKerningRecord& k : s.kerning) Append(r, k);
  }
  size_t memory = 0, name = 0;
  if (s.driverInfo) {
    At<FontMetricsExtension>(r, extension).driverInfoOffset = DWORD(r.size());
    AppendDriverInfo(r, s, &memory, &name);
  }
  At<AlignedFontMetrics>(r, 0).header.faceNameOffset = AppendText(r, s.face);
  At<AlignedFontMetrics>(r, 0).header.deviceNameOffset = AppendText(r, "Zembrik PCL");
  DWORD select = AppendText(r, s.select);
  if (memory) At<DriverInfoMemory>(r, memory).selectOffset = select;
  if (name && !s.printerName.empty()) At<DriverInfoName>(r, name).printerNameOffset = AppendText(r, s.printerName);
  At<AlignedFontMetrics>(r, 0).size = DWORD(r.size());
  return r;
}

std::string Word(WORD value) { return std::string(reinterpret_cast<const char*>(&value), 2); }
std::string Text(const std::string& text) { return text + std::string(1, '\0'); }

std::string TableRecord(const std::vector<std::pair<WORD, std::string>>& fields) {
  std::string r(2, '\0');
  for (auto& [key, bytes] : fields) {
    r += Word(key);
    // The size counts key, size word, data and closing NUL: 2 data bytes give 7. With the leading
    // size word and the 5-byte end field, such a record is 14 bytes long.
    r += Word(WORD(bytes.size() + 5));
    r += bytes;
    r.push_back('\0');
  }
  r += Word(0) + Word(5) + std::string(1, '\0');
  At<WORD>(r, 0) = WORD(r.size());
  return r;
}

std::string CartridgeFile(const std::vector<std::string>& records) {
  std::string file(sizeof(CartridgeFileHeader), '\0');
  auto& h = At<CartridgeFileHeader>(file, 0);
  h.magic = kCartridgeMagic;
  h.version = 1;
  h.titleOffset = 0;
  h.firstFont = sizeof(CartridgeFileHeader);
  for (const std::string& r : records) file += r;
  // The records lie back to back from firstFont without an index, so a reader must step by each
  // record's own size.
  At<CartridgeFileHeader>(file, 0).size = DWORD(file.size());
  return file;
}

std::string DbcsMetricsFile(const std::vector<std::string>& records) {
  std::string file(4 + 4 * records.size(), '\0');
  At<DWORD>(file, 0) = DWORD(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    // Offsets count from the start of the file: two records of 100 bytes begin at 12 and 112.
    At<DWORD>(file, 4 + 4 * i) = DWORD(file.size());
    file += records[i];
  }
  return file;
}

std::string FontSummaryFile(const std::vector<SummaryRecord>& records, int count, const std::string& lines) {
  FontSummaryFileHeader header = MakeFontSummaryHeader();
  // A count of zero or more is written as given, so a test can declare a number that differs from
  // the records present.
  header.recordCount = WORD(count < 0 ? records.size() : size_t(count));
  // The extra lines sit between the header and the first record, so their length moves
  // firstRecord.
  header.firstRecord = DWORD(sizeof header + lines.size());
  std::string file;
  Append(file, header);
  file += lines;
  for (const SummaryRecord& r : records) {
    Append(file, r.key);
    Append(file, DWORD(r.table.size()));
    file += r.table;
  }
  return file;
}

}  // namespace zbtest
