// Escapes of the journal path: the standard escapes the journal needs, the interface
// library's private escapes (the watermark queries, which print nothing, the settings
// version, the font-family list, the job's settings block, the manual-duplex query) and
// the print processor's queries. The escapes shared with the printer-language path are
// answered there. Inputs are read within their sizes and checked before anything is
// kept; a reply goes only into an output that holds it, zeroed first.
#include <cstring>

#include "driver/alloc.h"
#include "driver/bodies.h"
#include "driver/job/escape.h"
#include "driver/journal/page_queries.h"

namespace {

constexpr WORD kFirstCustomForm = 640;
constexpr WORD kLastCustomForm = 671;
constexpr ULONG kFontFamilyEntry = 64;
constexpr ULONG kMaxFontFamilies = 65535;
constexpr ULONG kMaxSettingsBlock = 65535;
constexpr ULONG kSettingRecordMinimum = 8;
constexpr WORD kW28ManualDuplex = 0x1800;

bool Holds(ULONG size, const void* buffer, ULONG need) { return buffer && size >= need; }

void ReplyU32(ULONG outSize, void* out, DWORD value) {
  memset(out, 0, outSize);
  memcpy(out, &value, sizeof value);
}

bool DocumentOpen(const DriverPdev* p) { return p->docState >= 1; }
bool PageOpen(const DriverPdev* p) { return (p->docState & 0x02) != 0; }
WORD ModelW28(const DriverPdev* p) { return p->modelW26[2]; }

// The watermark queries answer what the interface library is to draw; the drawing calls
// that follow start the page when it has not started.
ULONG PageWatermarkQuery(DriverPdev* p, ULONG code, ULONG outSize, void* out) {
  if (!Holds(outSize, out, sizeof(WatermarkPageInfo))) return kEscapeFailed;
  bool start = code == kEscPageWatermarkStart;
  if (p->devBytes671[1] == (start ? 0 : 1)) {
    ReplyWatermark(p, 0, false, false, outSize, out);
    return 1;
  }
  if (!DocumentOpen(p)) return kEscapeFailed;
  ULONG page = start && !PageOpen(p) ? p->pageCount + 1u : p->pageCount;
  WORD id = PageWatermarkId(p, page);
  ReplyWatermark(p, id, true, true, outSize, out);
  if (id) p->watermarkPending = 1;
  return 1;
}

ULONG FormWatermarkQuery(DriverPdev* p, ULONG code, ULONG outSize, void* out) {
  if (!Holds(outSize, out, sizeof(WatermarkPageInfo))) return kEscapeFailed;
  bool start = code == kEscFormWatermarkStart;
  WORD id;
  BYTE timing;
  FormWatermarkSide(p, &id, &timing);
  bool form = p->pageFormat.paperId >= kFirstCustomForm && p->pageFormat.paperId <= kLastCustomForm;
  if (!form || timing == (start ? 0 : 1)) {
    ReplyWatermark(p, 0, false, true, outSize, out);
    return 1;
  }
  if (!DocumentOpen(p)) return kEscapeFailed;
  ReplyWatermark(p, id, true, true, outSize, out);
  if (id) p->watermarkPending = 1;
  return 1;
}

// A settings block walks when its records, each of at least 8 bytes, lie inside it up to
// an ending record (a size whose low byte is 0).
bool SettingsBlockWalks(const BYTE* block, ULONG size) {
  ULONG at = 0;
  while (size - at >= 2) {
    WORD recordSize;
    memcpy(&recordSize, block + at, sizeof recordSize);
    if ((recordSize & 0xFF) == 0) return true;
    if (recordSize < kSettingRecordMinimum || recordSize > size - at) return false;
    at += recordSize;
  }
  return false;
}

// Keeps the job's settings block for the journal's settings records; a block that is too
// large for its 16-bit size or does not walk is refused and the kept one stays.
ULONG KeepSettingsBlock(DriverPdev* p, ULONG inSize, const void* in) {
  if (!inSize || !in) return 1;
  if (inSize > kMaxSettingsBlock || !SettingsBlockWalks(static_cast<const BYTE*>(in), inSize)) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  DriverFree(p->settingsBlock);
  p->settingsBlock = DriverAlloc(inSize);
  p->settingsBlockSize = p->settingsBlock ? WORD(inSize) : 0;
  if (p->settingsBlock) memcpy(p->settingsBlock, in, inSize);
  return 1;
}

// Keeps the device context's font families (64-byte entries of 32 wide characters) for
// the text decisions.
ULONG KeepFontFamilies(DriverPdev* p, ULONG inSize, const void* in) {
  ULONG count = in ? inSize / kFontFamilyEntry : 0;
  if (count > kMaxFontFamilies) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  DriverFree(p->fontFamilyList);
  p->fontFamilyList = count ? DriverAlloc(count * kFontFamilyEntry) : nullptr;
  p->fontFamilyCount = p->fontFamilyList ? WORD(count) : 0;
  if (p->fontFamilyList) memcpy(p->fontFamilyList, in, count * kFontFamilyEntry);
  return 1;
}

ULONG ManualDuplexQuery(DriverPdev* p, ULONG outSize, void* out) {
  if ((ModelW28(p) & kW28ManualDuplex) && p->duplex != 1 && p->pageCount > 1) {
    if (!Holds(outSize, out, sizeof(ManualDuplexPageInfo))) return 0;
    const PaperFormat& page = p->pageFormat;
    bool portrait = page.orientation == 1 || page.orientation == -1;
    ManualDuplexPageInfo info;
    info.resolution = p->resolution;
    info.printableWidth = portrait ? page.printableWidth : page.printableHeight;
    info.printableHeight = portrait ? page.printableHeight : page.printableWidth;
    info.instructions = p->keptDevmode ? p->keptDevmode->priv.pdByte1089 : 0;
    memset(out, 0, outSize);
    memcpy(out, &info, sizeof info);
    return p->keptDevmode ? ULONG(LONG(p->keptDevmode->pub.dmDuplex)) : 0;
  }
  return p->duplex == 1 || p->pageCount <= 1 ? 0 : p->duplex;
}

// What QUERYESCSUPPORT answers on this path.
ULONG JournalSupports(const DriverPdev* p, ULONG code) {
  switch (code) {
    case kEscManualDuplexInfo:
    case kEscSettingsBlock:
    case kEscPageRectFirst:
    case kEscCompareDevmodes:
    case kEscCopyFirstDevmode:
    case kEscReserved16378:
    case kEscPageRectFourth:
      return 1;
    // Not answered yet: they add records to the journal.
    case kEscSetCopyCount:
    case kEscPassThrough:
    case kEscWriteSettingsBlock:
    case kEscBitmapPage:
    case kEscInstructionPage:
      return 0;
    default:
      return IsEscapeSupported(p, code);
  }
}

}  // namespace

ULONG JournalEscape(DriverPdev* p, SURFOBJ* surface, ULONG code, ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
  if (!IsValidPdev(p)) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  switch (code) {
    case kEscQueryEscSupport: {
      ULONG asked;
      return QueriedEscape(inSize, in, &asked) ? JournalSupports(p, asked) : 0;
    }
    case kEscGetTechnology: return AnswerTechnology(p, outSize, out) ? 1 : 0;
    case kEscSettingsBlock: return KeepSettingsBlock(p, inSize, in);
    case kEscPageWatermarkDrawn:
    case kEscPageWatermarkEndDrawn:
    case kEscFormWatermarkDrawn:
    case kEscWatermarkDone: p->watermarkPending = 0; return 1;
    case kEscDevmodeVersion:
      if (!Holds(outSize, out, 4)) return kEscapeFailed;
      ReplyU32(outSize, out, kEscapeDevmodeVersion);
      return 1;
    case kEscNoOperation: return 1;
    case kEscWantsFontFamilies:
      if (Holds(outSize, out, 4)) ReplyU32(outSize, out, 1);
      return 1;
    case kEscFontFamilies: return KeepFontFamilies(p, inSize, in);
    case kEscSkipPages:
      if (Holds(inSize, in, 1)) p->skipPages = *static_cast<const BYTE*>(in);
      return 1;
    case kEscPageWatermarkStart:
    case kEscPageWatermarkEnd: return PageWatermarkQuery(p, code, outSize, out);
    case kEscFormWatermarkStart:
    case kEscFormWatermarkEnd: return FormWatermarkQuery(p, code, outSize, out);
    case kEscIsJournalLanguage:
      if (Holds(outSize, out, 4)) ReplyU32(outSize, out, p->outputLanguage == kLanguageJournal ? 1 : 0);
      return 1;
    case kEscManualDuplexInfo: return ManualDuplexQuery(p, outSize, out);
    case kEscDeviceState:
    case kEscKeptDevmode:
    case kEscSetClientValue:
    case kEscGetClientValue:
    case kEscDuplexMode:
    case kEscStoreDevmode: return PclEscape(p, surface, code, inSize, in, outSize, out);
    case kEscPageRectFourth:
    case kEscRotatePageTags:
    case kEscReserved16378:
    case kEscPageTagsEqual:
    case kEscMergePageTags:
    case kEscCopyFirstDevmode:
    case kEscCompareDevmodes:
    case kEscPageRectFirst: return PageQueryEscape(p, code, inSize, in, outSize, out);
    default: return 0;
  }
}
