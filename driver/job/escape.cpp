// Escapes of the printer-language path: the standard escapes applications send a
// printer, and the private escapes through which the interface library drives the job
// (watermark page hooks, the device state and the kept settings record, the stop switch,
// a value kept for the library, the manual-duplex mode). Any application may send any
// escape with any buffers, so every input is read within its size, a reply goes only
// into an output that holds it, and the whole output is zeroed before a reply.
#include "driver/job/escape.h"

#include <cstring>

#include "driver/bodies.h"
#include "driver/journal/page_queries.h"
#include "driver/job/page_setup.h"
#include "driver/output/spool.h"
#include "driver/raster/banding.h"

namespace {

constexpr WORD kBandSentByHook = 0x10;
constexpr SHORT kPageOpen = 0x02;
constexpr SHORT kMaxCopies = 9999;
constexpr DWORD kDuplexModeBits = 0x01 | 0x08 | 0x10;
constexpr WORD kDuplexSetUpFlags = 0x01E2;

bool Holds(ULONG size, const void* buffer, ULONG need) { return HoldsBytes(size, buffer, need); }

bool PageOpen(const DriverPdev* p) { return (p->docState & kPageOpen) != 0; }

// Opens the page as DrvStartPage would, with its set-up when `setUp`.
void OpenPage(DriverPdev* p, bool setUp) {
  ++p->pageCount;
  ++p->frameIndex;
  if (setUp) WriteJobHeader(p);
  if (p->docState > 0) p->docState = SHORT(p->docState | kPageOpen);
}

// The band the engine drew so far, on the languages that draw into a band.
void SendCurrentBand(DriverPdev* p) {
  if (p->bandSurfObj) SendBand(p);
}

ULONG PageWatermarkHook(DriverPdev* p, ULONG code, ULONG outSize, void* out) {
  if (!Holds(outSize, out, sizeof(WatermarkPageInfo))) return kEscapeFailed;
  bool start = code == kEscPageWatermarkStart;
  bool applies = start ? p->devBytes671[1] != 0 && p->convertedJob != 1
                       : p->devBytes671[1] != 1 && p->convertedJob == 0;
  // A skipped job's pages get no watermark, and no page is opened for one.
  if (!applies || p->skipPages) {
    ReplyWatermark(p, 0, false, true, outSize, out);
    return 1;
  }
  if (p->docState <= 0) return kEscapeFailed;
  if (!PageOpen(p)) OpenPage(p, start);
  if (!start) {
    SendCurrentBand(p);
    p->pageMarks |= kBandSentByHook;
  }
  WORD id = PageWatermarkId(p, p->pageCount);
  ReplyWatermark(p, id, true, true, outSize, out);
  if (id) p->watermarkPending = 1;
  return 1;
}

ULONG FormWatermarkHook(DriverPdev* p, ULONG code, ULONG outSize, void* out) {
  if (!Holds(outSize, out, sizeof(WatermarkPageInfo))) return kEscapeFailed;
  bool start = code == kEscFormWatermarkStart;
  WORD id;
  BYTE timing;
  FormWatermarkSide(p, &id, &timing);
  bool applies = IsCustomForm(p) && (start ? timing != 0 : timing != 1) && p->convertedJob == 0;
  if (!applies || p->skipPages) {
    ReplyWatermark(p, 0, false, true, outSize, out);
    return 1;
  }
  if (p->docState <= 0) return kEscapeFailed;
  if (start) {
    if (!PageOpen(p)) OpenPage(p, true);
  } else if (!(p->pageMarks & kBandSentByHook)) {
    if (!PageOpen(p)) OpenPage(p, false);
    SendCurrentBand(p);
  }
  ReplyWatermark(p, id, true, true, outSize, out);
  if (id) p->watermarkPending = 1;
  if (!start) p->pageMarks = WORD(p->pageMarks & ~kBandSentByHook);
  return 1;
}

ULONG SetCopyCount(DriverPdev* p, ULONG inSize, const void* in, ULONG outSize, void* out) {
  if (!Holds(inSize, in, 2)) return kEscapeFailed;
  SHORT count = CopyCountOf(in);
  if (WORD(count) != p->copies && p->docState > 0 && p->outputLanguage != kLanguagePclXl)
    WriteEscape(p, '&', 'l', 'X', count);
  p->copies = WORD(count);
  if (Holds(outSize, out, 4)) ReplyU32(outSize, out, inSize >= 4 ? ReadU32(in) : DWORD(ReadU16(in)));
  return 1;
}

// On a banded page the engine plays the escape with every band; the data goes out with
// the first.
ULONG PassThrough(DriverPdev* p, ULONG inSize, const void* in) {
  if (!Holds(inSize, in, 2)) return kEscapeFailed;
  WORD n = ReadU16(in);
  if (p->docState <= 0 || (p->bandCount > 1 && p->currentBand != 1)) return n;
  ULONG m = n < inSize - 2 ? n : inSize - 2;
  if (m == 0) return kEscapeFailed;
  FlushSpool(p);
  if (p->docState <= 0) return kEscapeFailed;
  WriteSpool(p, static_cast<const BYTE*>(in) + 2, m);
  FlushSpool(p);
  return p->docState > 0 ? m : kEscapeFailed;
}

// Only the fields the interface library reads leave the driver: the record holds
// addresses, handles and the held job's user name and PIN.
void CopyDeviceState(const DriverPdev* p, ULONG outSize, void* out) {
  DriverPdev state;
  memset(&state, 0, sizeof state);
  state.outputBin = p->outputBin;
  state.pageCount = p->pageCount;
  state.convertedJob = p->convertedJob;
  state.jobFlags = p->jobFlags;
  memset(out, 0, outSize);
  memcpy(out, &state, outSize < kPdevSize ? outSize : kPdevSize);
}

ULONG KeptDevmode(DriverPdev* p, ULONG inSize, const void* in, ULONG outSize, void* out) {
  DriverDevmode* kept = p->keptDevmode;
  if (outSize && out) {
    memset(out, 0, outSize);
    if (kept) {
      DriverDevmode copy;
      memcpy(&copy, kept, sizeof copy);
      memset(copy.priv.pdHoldPin, 0, sizeof copy.priv.pdHoldPin);
      memcpy(out, &copy, outSize < kDevmodeTotalSize ? outSize : kDevmodeTotalSize);
    }
    return 1;
  }
  if (!inSize || !in) return 1;
  // Only a whole settings record replaces the kept one, and the held job's PIN stays.
  if (!kept || !IsStoredDriverDevmode(in, inSize)) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  char pin[sizeof kept->priv.pdHoldPin];
  memcpy(pin, kept->priv.pdHoldPin, sizeof pin);
  memcpy(kept, in, kDevmodeTotalSize);
  memcpy(kept->priv.pdHoldPin, pin, sizeof pin);
  return 1;
}

void SetDuplexMode(DriverPdev* p, DWORD mode) {
  switch (mode) {
    case 0: p->jobFlags &= ~kDuplexModeBits; break;
    case 1: p->jobFlags = (p->jobFlags & ~0x10u) | 0x01 | 0x08; break;
    case 2: p->jobFlags = (p->jobFlags & ~0x08u) | 0x01 | 0x10; break;
    case 3: p->jobFlags = (p->jobFlags & ~(0x08u | 0x10u)) | 0x20; break;
    default: break;
  }
  // The next page runs the full set-up, which writes the duplex mode.
  p->pageFlags |= kDuplexSetUpFlags;
  p->pageSetupDirty = 1;
}

}  // namespace

WORD ReadU16(const void* in) {
  WORD v;
  memcpy(&v, in, sizeof v);
  return v;
}

DWORD ReadU32(const void* in) {
  DWORD v;
  memcpy(&v, in, sizeof v);
  return v;
}

void ReplyU32(ULONG outSize, void* out, DWORD value) {
  memset(out, 0, outSize);
  memcpy(out, &value, sizeof value);
}

// No zero or negative count reaches the printer or the settings, nor one past what the
// printer counts.
SHORT CopyCountOf(const void* in) {
  SHORT asked = SHORT(ReadU16(in));
  return asked < 1 ? SHORT(1) : asked > kMaxCopies ? kMaxCopies : asked;
}

ULONG IsEscapeSupported(const DriverPdev* p, ULONG code) {
  switch (code) {
    case kEscQueryEscSupport:
    case kEscSetCopyCount:
    case kEscPassThrough:
    case kEscGetTechnology:
      return 1;
    case kEscRotatePageTags:
    case kEscPageTagsEqual:
    case kEscMergePageTags:
      return p->outputLanguage == kLanguageJournal ? 1 : 0;
    case kEscPageRectFourth:
    case kEscReserved16378:
    case kEscCopyFirstDevmode:
    case kEscCompareDevmodes:
    case kEscPageRectFirst:
      return p->outputLanguage != kLanguageJournal ? 1 : 0;
    default:
      return (code >= kEscPageWatermarkStart && code <= kEscSkipPages) ||
                     (code >= kEscSetClientValue && code <= kEscStoreDevmode)
                 ? 1
                 : 0;
  }
}

bool QueriedEscape(ULONG inSize, const void* in, ULONG* code) {
  if (!Holds(inSize, in, 2)) return false;
  *code = inSize >= 4 ? ReadU32(in) : ReadU16(in);
  return true;
}

ULONG AnswerTechnology(const DriverPdev* p, ULONG outSize, void* out) {
  const char* text = p->outputLanguage == kLanguagePclXl ? "PCL XL" : "PCL";
  ULONG length = ULONG(strlen(text)) + 1;
  if (!Holds(outSize, out, length)) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  memset(out, 0, outSize);
  memcpy(out, text, length);
  return 1;
}

void ReplyWatermark(const DriverPdev* p, WORD id, bool withSizes, bool withScale, ULONG outSize, void* out) {
  WatermarkPageInfo info;
  memset(&info, 0, sizeof info);
  info.watermarkId = id;
  if (withSizes) {
    info.halfWidth = p->pageFormat.printableWidth / 2u;
    info.halfHeight = p->pageFormat.printableHeight / 2u;
    info.resolution = p->resolution;
    info.printableWidth = p->pageFormat.printableWidth;
    info.printableHeight = p->pageFormat.printableHeight;
  }
  if (withSizes || withScale) info.scale = kWatermarkScaleBits;
  memset(out, 0, outSize);
  memcpy(out, &info, sizeof info);
}

WORD PageWatermarkId(const DriverPdev* p, ULONG page) {
  if (p->devBytes671[0] == 1) return page % 2 == 0 ? p->devBytes671[3] : p->devBytes671[2];
  return page == 1 ? p->devBytes671[2] : p->devBytes671[3];
}

void FormWatermarkSide(const DriverPdev* p, WORD* id, BYTE* timing) {
  bool back = p->duplex != 1 && (p->pageFlags & kBackSide);
  *id = p->devBytes808[back ? 3 : 2];
  *timing = p->devBytes808[back ? 5 : 4];
}

WORD SetSettingValue(void* block, ULONG size, WORD id, WORD value) {
  auto* bytes = static_cast<BYTE*>(block);
  WORD old = 0;
  ULONG at = 0;
  while (bytes && at + 8 <= size) {
    WORD recordSize = ReadU16(bytes + at);
    if ((recordSize & 0xFF) == 0 || recordSize < 8 || recordSize > size - at) break;
    if (ReadU16(bytes + at + 2) == id) {
      old = ReadU16(bytes + at + 6);
      memcpy(bytes + at + 6, &value, sizeof value);
    }
    at += recordSize;
  }
  return old;
}

ULONG PclEscape(DriverPdev* p, SURFOBJ*, ULONG code, ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
  if (!IsValidPdev(p)) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (IsEscapeSupported(p, code) != 1) return 0;
  switch (code) {
    case kEscQueryEscSupport: {
      ULONG asked;
      return QueriedEscape(inSize, in, &asked) ? IsEscapeSupported(p, asked) : 0;
    }
    case kEscSetCopyCount: return SetCopyCount(p, inSize, in, outSize, out);
    case kEscPassThrough: return PassThrough(p, inSize, in);
    case kEscGetTechnology: return AnswerTechnology(p, outSize, out) ? 1 : 0;
    case kEscPageWatermarkStart:
    case kEscPageWatermarkEnd: return PageWatermarkHook(p, code, outSize, out);
    case kEscFormWatermarkStart:
    case kEscFormWatermarkEnd: return FormWatermarkHook(p, code, outSize, out);
    case kEscPageWatermarkDrawn:
    case kEscPageWatermarkEndDrawn:
    case kEscFormWatermarkDrawn:
    case kEscWatermarkDone: p->watermarkPending = 0; return 1;
    case kEscDevmodeVersion:
      if (!Holds(outSize, out, 4)) return kEscapeFailed;
      ReplyU32(outSize, out, kEscapeDevmodeVersion);
      return 1;
    case kEscWantsFontFamilies:
      if (Holds(outSize, out, 4)) ReplyU32(outSize, out, 0);
      return 1;
    case kEscDeviceState:
      if (outSize && out) CopyDeviceState(p, outSize, out);
      return 1;
    case kEscKeptDevmode: return KeptDevmode(p, inSize, in, outSize, out);
    case kEscSkipPages:
      if (Holds(inSize, in, 1)) p->skipPages = *static_cast<const BYTE*>(in);
      return 1;
    case kEscSetClientValue: p->clientDword = Holds(inSize, in, 4) ? ReadU32(in) : 0; return 1;
    case kEscGetClientValue:
      if (Holds(outSize, out, 4)) ReplyU32(outSize, out, p->clientDword);
      return 1;
    case kEscIsJournalLanguage:
      if (Holds(outSize, out, 4)) ReplyU32(outSize, out, p->outputLanguage == kLanguageJournal ? 1 : 0);
      return 1;
    case kEscDuplexMode:
      if (Holds(inSize, in, 4)) SetDuplexMode(p, ReadU32(in));
      return 1;
    case kEscPageRectFourth:
    case kEscRotatePageTags:
    case kEscReserved16378:
    case kEscPageTagsEqual:
    case kEscMergePageTags:
    case kEscCopyFirstDevmode:
    case kEscCompareDevmodes:
    case kEscPageRectFirst: return PageQueryEscape(p, code, inSize, in, outSize, out);
    default: return 1;  // 5009, 5011, 5021
  }
}
