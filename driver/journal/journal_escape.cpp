// Escapes of the journal path: the standard escapes the journal needs, the interface
// library's private escapes (the watermark queries, which print nothing, the settings
// version, the font-family list, the job's settings block, the manual-duplex query) and
// the print processor's queries. The escapes shared with the printer-language path are
// answered there. Inputs are read within their sizes and checked before anything is
// kept; a reply goes only into an output that holds it, zeroed first.
#include <cstdint>
#include <cstring>
#include <utility>

#include "driver/alloc.h"
#include "driver/bodies.h"
#include "driver/job/escape.h"
#include "driver/job/page_setup.h"
#include "driver/journal/journal.h"
#include "driver/journal/page_queries.h"
#include "driver/output/spool.h"

namespace {

constexpr ULONG kFontFamilyEntry = 64;
constexpr ULONG kMaxFontFamilies = 65535;
constexpr ULONG kMaxSettingsBlock = 65535;
constexpr ULONG kSettingRecordMinimum = 8;
constexpr WORD kW28ManualDuplex = 0x1800;
constexpr WORD kCopiesSetting = 3;
constexpr WORD kOrientationSetting = 1;
constexpr int kInstructionBitmap = 2;
constexpr int kOverlayBitmap = 3;
constexpr ULONG kBitmapPiece = 65531;
constexpr DWORD kRopSourceCopy = 0xCC;

bool Holds(ULONG size, const void* buffer, ULONG need) { return HoldsBytes(size, buffer, need); }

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
  if (!IsCustomForm(p) || timing == (start ? 0 : 1)) {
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
    WORD recordSize = ReadU16(block + at);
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

// The settings records an escape writes belong to the page whose row offset they set,
// when the page has none yet.
bool SetRowOffset(DriverPdev* p, WORD page) {
  journal::PageRow* row = JournalRow(p, page);
  if (!row || row->offset) return false;
  row->offset = p->journalOffset;
  return true;
}

// The copy count changes the kept settings record and the block's setting 3, which the
// next settings record carries; no count below 1 or above 9999 is kept.
ULONG JournalSetCopyCount(DriverPdev* p, ULONG inSize, const void* in, ULONG outSize, void* out) {
  if (!Holds(inSize, in, 2)) return kEscapeFailed;
  SHORT count = CopyCountOf(in);
  DriverDevmode* kept = p->keptDevmode;
  if (kept && kept->pub.dmCopies != count) {
    kept->pub.dmCopies = count;
    if (p->settingsBlock) SetSettingValue(p->settingsBlock, p->settingsBlockSize, kCopiesSetting, WORD(count));
    if (DocumentOpen(p) && p->pageCount > 0) {
      SetRowOffset(p, p->pageCount);
      if (!JournalLanguage4(p)) JournalWriteSettingsRecord(p);
    }
  }
  if (Holds(outSize, out, 4)) ReplyU32(outSize, out, kept ? DWORD(LONG(kept->pub.dmCopies)) : 0);
  return 1;
}

// The printer data goes into the journal as record 107, which the print processor plays
// as a PASSTHROUGH; only the bytes the input holds are written.
ULONG JournalPassThrough(DriverPdev* p, ULONG inSize, const void* in, ULONG outSize) {
  bool input = Holds(inSize, in, 2);
  if (!DocumentOpen(p)) return input ? ReadU16(in) : 0;
  if (!input) return kEscapeFailed;
  WORD n = ReadU16(in);
  ULONG m = n < inSize - 2 ? n : inSize - 2;
  if (m == 0) return kEscapeFailed;
  journal::PassThroughRecord r{journal::kPassThrough, m + 20, kEscPassThrough, m + 2, outSize};
  JournalCount(p, 0);  // one record of the page, its bytes not counted
  JournalWrite(p, &r, sizeof r);
  FlushJournal(p);
  if (!DocumentOpen(p) || p->journalWriteFailed) return kEscapeFailed;
  JournalWrite(p, static_cast<const BYTE*>(in) + 2, m);
  FlushJournal(p);
  return p->journalWriteFailed ? kEscapeFailed : m;
}

ULONG JournalWriteSettingsBlock(DriverPdev* p) {
  if (!DocumentOpen(p) || p->pageCount == 0) return 1;
  if (!SetRowOffset(p, p->pageCount) && JournalReserveRow(p, WORD(p->pageCount + 1)))
    SetRowOffset(p, WORD(p->pageCount + 1));
  if (!JournalLanguage4(p)) JournalWriteSettingsRecord(p);
  return 1;
}

void FreeKeptBitmap(DriverPdev* p, int i) {
  DriverFree(p->imageBuffers[i].address);
  p->imageBuffers[i] = ImageBuffer{};
}

// Keeps a copy of the input (none when memory fails).
void KeepBitmap(DriverPdev* p, int i, ULONG inSize, const void* in) {
  FreeKeptBitmap(p, i);
  if (!in || !inSize) return;
  void* copy = DriverAlloc(inSize);
  if (!copy) return;
  memcpy(copy, in, inSize);
  p->imageBuffers[i] = ImageBuffer{static_cast<BYTE*>(copy), inSize};
}

// The colours of a packed bitmap's table: its used colours, or all its bits give.
ULONG TableColors(const journal::BITMAPINFOHEADER& h) {
  if (h.biClrUsed) return h.biClrUsed;
  return h.biBitCount <= 8 ? 1u << h.biBitCount : 0;
}

// A packed bitmap the page can place: a 40-byte header, one plane, 1, 4, 8 or 24 bits
// uncompressed, a size that divides, and header, colour table and rows inside the input.
bool CheckedPackedBitmap(ULONG inSize, const void* in) {
  journal::BITMAPINFOHEADER h;
  if (!in || inSize < sizeof h) return false;
  memcpy(&h, in, sizeof h);
  if (h.biSize != sizeof h || h.biPlanes != 1 || h.biCompression != 0) return false;
  if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 24) return false;
  if (h.biWidth <= 0 || h.biHeight <= 0) return false;
  if (h.biBitCount <= 8 ? h.biClrUsed > (1u << h.biBitCount) : h.biClrUsed > (1u << 24)) return false;
  uint64_t rowBytes = (uint64_t(h.biWidth) * h.biBitCount + 31) / 32 * 4;
  uint64_t need = sizeof h + 4ull * TableColors(h) + rowBytes * uint64_t(h.biHeight);
  return need <= inSize;
}

void EndOpenPage(DriverPdev* p) {
  if (!JournalPageOpen(p)) return;
  if (JournalLanguage4(p)) {
    DeleteGlyphSets(p);
    DeleteBrushObjects(p);
    DeletePenObjects(p, true);
  } else {
    DeletePenObjects(p, false);
  }
  JournalWritePageEnd(p);
  p->docState = SHORT(p->docState & ~0x02);
}

// The next page of the journal, without its header yet.
bool NextPage(DriverPdev* p) {
  if (!JournalReserveRow(p, WORD(p->pageCount + 1))) return false;
  JournalPageFlags(p) = 0;
  ++p->pageCount;
  p->pageImageArea = p->pageRecordCount = p->pageRecordBytes = 0;
  return true;
}

// 0x7FFFFFF6: the overlay bitmap is kept (it is not drawn) and a page begins for it.
ULONG BitmapPage(DriverPdev* p, ULONG inSize, const void* in) {
  KeepBitmap(p, kOverlayBitmap, inSize, in);
  if (!p->imageBuffers[kOverlayBitmap].address) return 1;
  if (!DocumentOpen(p)) {
    p->nextObjectHandle = 0;
    p->docState = 0;
    return 0;
  }
  EndOpenPage(p);
  if (!NextPage(p)) return 0;
  p->docState = SHORT(p->docState | 0x02);
  JournalWritePageHeader(p);
  return 1;
}

// The instruction bitmap one inch wide, or narrower when the printable area is, at the
// top of the page; the sizes are computed in 64 bits from a checked bitmap.
void PlaceInstructionBitmap(DriverPdev* p) {
  ImageBuffer& kept = p->imageBuffers[kInstructionBitmap];
  journal::BITMAPINFOHEADER h;
  memcpy(&h, kept.address, sizeof h);
  if (h.biClrUsed == 0 && h.biBitCount <= 8) {
    h.biClrUsed = 1u << h.biBitCount;
    memcpy(kept.address, &h, sizeof h);
  }
  int64_t R = p->resolution, W = h.biWidth, H = h.biHeight;
  int64_t pw = p->pageFormat.printableWidth, ph = p->pageFormat.printableHeight;
  int64_t height = H * R / W, width = R;
  if (pw < R || ph < height) {
    height = ph;
    if (H * R / W - ph < R - pw) {
      height = H * pw / W;
      width = pw;
    } else {
      width = W * ph / H;
    }
  }
  int64_t left = (pw - width) / 2, top = (pw - height) / 4;
  if (left < p->pageFormat.leftMargin) left = p->pageFormat.leftMargin;
  if (top < p->pageFormat.topMargin) top = p->pageFormat.topMargin;
  ULONG infoBytes = ULONG(sizeof h + 4 * TableColors(h));
  ULONG bitsBytes = kept.size - infoBytes;
  journal::StretchDIBitsRecord r{};
  r.type = journal::kStretchDIBits;
  r.size = 84 + infoBytes + bitsBytes;
  r.left = LONG(left);
  r.top = LONG(top);
  r.srcWidth = LONG(W);
  r.srcHeight = LONG(H);
  r.infoOffset = 84;
  r.infoBytes = infoBytes;
  r.bitsOffset = 84 + infoBytes;
  r.bitsBytes = bitsBytes;
  r.rop = kRopSourceCopy;
  r.width = LONG(width);
  r.height = LONG(height);
  JournalCount(p, r.size);
  JournalWrite(p, &r, sizeof r);
  for (ULONG at = 0; at < kept.size;) {
    ULONG piece = kept.size - at < kBitmapPiece ? kept.size - at : kBitmapPiece;
    JournalWrite(p, kept.address + at, piece);
    at += piece;
  }
  p->pageImageArea += DWORD(uint64_t(width) * uint64_t(height));
  FreeKeptBitmap(p, kInstructionBitmap);
}

// 0x7FFFFFF7: after the last page of a manual-duplex job, the page that tells how to
// turn the paper, portrait, with the instruction bitmap on it.
ULONG InstructionPage(DriverPdev* p, ULONG inSize, const void* in) {
  if (inSize && in && !CheckedPackedBitmap(inSize, in)) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  KeepBitmap(p, kInstructionBitmap, inSize, in);
  if (!DocumentOpen(p)) {
    p->nextObjectHandle = 0;
    p->docState = 0;
    return 0;
  }
  EndOpenPage(p);
  const DriverDevmode* kept = p->keptDevmode;
  if (!(ModelW28(p) & kW28ManualDuplex) || !kept || kept->pub.dmDuplex == 1 || p->pageCount < 2) return 0;
  if (kept->priv.pdByte1089 == 0) return 1;
  if (!NextPage(p)) return 0;
  PaperFormat& page = p->pageFormat;
  if (page.orientation != 1 && page.orientation != -1) {
    std::swap(page.printableWidth, page.printableHeight);
    std::swap(page.leftMargin, page.topMargin);
    std::swap(page.paperWidth, page.paperHeight);
  }
  SetRowOffset(p, p->pageCount);
  if (!JournalLanguage4(p)) {
    WORD orientation = 0, copies = 0;
    if (p->settingsBlock) {
      orientation = SetSettingValue(p->settingsBlock, p->settingsBlockSize, kOrientationSetting, 1);
      copies = SetSettingValue(p->settingsBlock, p->settingsBlockSize, kCopiesSetting, 1);
    }
    JournalWriteSettingsRecord(p);
    if (p->settingsBlock) {
      SetSettingValue(p->settingsBlock, p->settingsBlockSize, kOrientationSetting, orientation);
      SetSettingValue(p->settingsBlock, p->settingsBlockSize, kCopiesSetting, copies);
    }
  }
  page.orientation = 1;
  p->copies = 1;
  p->docState = SHORT(p->docState | 0x02);
  JournalWritePageHeader(p);
  if (p->imageBuffers[kInstructionBitmap].address) PlaceInstructionBitmap(p);
  JournalPageFlags(p) |= kPageDrawing;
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
    case kEscWriteSettingsBlock:
    case kEscBitmapPage:
    case kEscInstructionPage:
      return 1;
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
    case kEscWriteSettingsBlock: return JournalWriteSettingsBlock(p);
    case kEscSetCopyCount: return JournalSetCopyCount(p, inSize, in, outSize, out);
    case kEscPassThrough: return JournalPassThrough(p, inSize, in, outSize);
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
    case kEscBitmapPage: return BitmapPage(p, inSize, in);
    case kEscInstructionPage: return InstructionPage(p, inSize, in);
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
