// The set-up of every page on the printer-language path. The first page of a document
// sends every setting; later pages repeat only what a reset changed (pageFlags), and the
// registration of each new sheet. PCL XL n-up frames share one page, each frame with its
// own origin and scale. Every division here is by the resolution or a printable size,
// which the enable refuses to take as zero; they are guarded all the same.
#include "driver/job/page_setup.h"


#include <cstring>

#include "driver/alloc.h"
#include "driver/fonts/device_fonts.h"
#include "driver/fonts/download.h"
#include "driver/job/overlays.h"
#include "driver/pclxl/pclxl_encoder.h"
#include "driver/job/pjl_header.h"
#include "driver/pcl5/print_model.h"
#include "driver/services.h"
#include "driver/output/spool.h"

namespace {

constexpr WORD kFirstPageFlags = kOrientationChanged | kPaperChanged | kSourceChanged | kDuplexChanged;

// Model word w28 bits.
constexpr WORD kW28NoHalfRegistration = 0x0200;
constexpr WORD kW28BlankPageDuplex = 0x1800;
constexpr WORD kW28KnowsUserPapers = 0x8000;
constexpr WORD kW28SourceSeven = 0x0008;

constexpr WORD kPaperFlagDuplex = 0x0001;
constexpr BYTE kHeldCopies = 0xFF;  // PCL XL attribute of a held job's copies
constexpr BYTE kTrayBinMediaType = 7;
constexpr int kTrays = 11;
constexpr int kPaperTypes = 22;
constexpr BYTE kPaperTypeLabels = 5;
constexpr WORD kFirstCustomForm = 640, kLastCustomForm = 671;

// --- Tables -------------------------------------------------------------------------

struct PageSize {
  WORD paperId;
  SHORT code;
  bool envelope;
};
// PCL page size code ("\e&l%dA") by paper id.
constexpr PageSize kPageSizes[] = {
    {1, 2, false},     {3, 6, false},     {5, 3, false},     {6, 15, false},    {7, 1, false},
    {8, 27, false},    {9, 26, false},    {11, 13, false},   {12, 46, false},   {13, 12, false},
    {14, 4, false},    {19, 89, true},    {20, 81, true},    {27, 90, true},    {28, 91, true},
    {34, 100, true},   {37, 80, true},    {256, 101, false}, {257, 227, false}, {258, 101, false},
    {259, 101, false}, {260, 101, false}, {261, 101, false}, {262, 24, false},  {768, 101, false},
};
constexpr SHORT kDefaultPageSize = 2;

struct SourceCode {
  WORD source;
  SHORT code;
};
// PCL paper source ("\e&l%dH") by dmDefaultSource; 7 depends on the model.
constexpr SourceCode kPclSources[] = {{1, 1},  {2, 4},   {3, 5},    {4, 2},    {5, 6},   {6, 3},
                                      {14, 8}, {256, 62}, {257, 20}, {258, 21}};
constexpr SHORT kDefaultPclSource = 1;

// PCL XL MediaSource by dmDefaultSource; 5 depends on the source mask.
constexpr SourceCode kXlSources[] = {{1, 4}, {2, 5}, {3, 253}, {4, 2}, {6, 2}, {7, 1}, {14, 3}, {257, 254}, {258, 255}};
constexpr BYTE kDefaultXlSource = 4;

struct XlMediaSize {
  WORD paperId;
  BYTE code;
  const char* name;  // sent as the name instead of a code
};
// PCL XL MediaSize by resolved paper id.
constexpr XlMediaSize kXlMediaSizes[] = {
    {1, 0, nullptr},   {5, 1, nullptr},   {9, 2, nullptr},   {262, 0, "A6"},    {7, 3, nullptr},
    {3, 4, nullptr},   {8, 5, nullptr},   {257, 254, nullptr}, {19, 255, nullptr}, {20, 6, nullptr},
    {37, 7, nullptr},  {28, 8, nullptr},  {27, 9, nullptr},  {12, 10, nullptr}, {13, 11, nullptr},
    {34, 12, nullptr}, {11, 16, nullptr}, {14, 17, nullptr}, {6, 19, nullptr},
};
static_assert(sizeof kXlMediaSizes / sizeof kXlMediaSizes[0] == 19);

// PCL XL MediaType code and PCL media type name by paper-type index.
constexpr BYTE kXlMediaTypes[kPaperTypes] = {0,    0xFF, 0xFA, 0xFE, 0xFC, 0xFD, 0xFB, 0xF9, 0xF8, 0xF7, 0xF6,
                                             0xF5, 0xF4, 0xF3, 0xF2, 0xF1, 0xF0, 0xEF, 0xED, 0xEE, 0xEC, 0xEB};
constexpr const char* kMediaTypeNames[kPaperTypes] = {
    "",           "Plain",        "Bond",          "Transparency",  "Card Stock",    "Labels",
    "Letterhead", "Preprinted",   "Color",         "Envelope",      "Custom Type 1", "Custom Type 2",
    "Custom Type 3", "Custom Type 4", "Custom Type 5", "Custom Type 6", "Glossy",      "Vinyl Label",
    "Light",      "Heavy",        "Rough",         "Recycled",
};

// Offsets of a custom paper on the paper it prints on, by the key of orientation, side
// and duplex: o + 4 on a back side + 8 for long-edge + 16 for short-edge duplex.
enum class Shift : BYTE {
  kZero,
  kHalfWidthGap,   // (R.W - P.W) / 2
  kHalfDW,         // dW / 2
  kHalfDH,         // dH / 2
  kHalfNegDW,      // -dW / 2
  kHalfNegDH,      // -dH / 2
  kPWminusRW,
  kPHminusRH,
  kRHminusPH,
  kRWminusPW,
};
struct ShiftPair {
  Shift x, y;
};
constexpr int kRegistrationKeys = 24;
using S = Shift;
// PCL registration (left offset, top offset).
constexpr ShiftPair kRegistration[kRegistrationKeys] = {
    {S::kHalfDW, S::kZero},         {S::kHalfDH, S::kPWminusRW},    {S::kHalfNegDW, S::kPHminusRH},  // 0-2
    {S::kHalfNegDH, S::kZero},      {S::kHalfDW, S::kZero},         {S::kHalfDH, S::kPWminusRW},     // 3-5
    {S::kHalfNegDW, S::kPHminusRH}, {S::kHalfNegDH, S::kZero},      {S::kHalfDW, S::kZero},          // 6-8
    {S::kHalfDH, S::kPWminusRW},    {S::kHalfNegDW, S::kPHminusRH}, {S::kHalfNegDH, S::kZero},       // 9-11
    {S::kHalfNegDW, S::kRHminusPH}, {S::kHalfNegDH, S::kZero},      {S::kHalfDW, S::kZero},          // 12-14
    {S::kHalfDH, S::kRWminusPW},    {S::kHalfDW, S::kZero},         {S::kHalfDH, S::kPWminusRW},     // 15-17
    {S::kHalfNegDW, S::kPHminusRH}, {S::kHalfNegDH, S::kZero},      {S::kHalfDW, S::kZero},          // 18-20
    {S::kHalfDH, S::kRWminusPW},    {S::kHalfNegDW, S::kRHminusPH}, {S::kHalfNegDH, S::kZero},       // 21-23
};
// PCL XL page origin (x, y): as the registration but for keys 0 and 4.
constexpr ShiftPair kCustomOrigin[kRegistrationKeys] = {
    {S::kHalfWidthGap, S::kZero},   {S::kHalfDH, S::kPWminusRW},    {S::kHalfNegDW, S::kPHminusRH},  // 0-2
    {S::kHalfNegDH, S::kZero},      {S::kHalfWidthGap, S::kZero},   {S::kHalfDH, S::kPWminusRW},     // 3-5
    {S::kHalfNegDW, S::kPHminusRH}, {S::kHalfNegDH, S::kZero},      {S::kHalfDW, S::kZero},          // 6-8
    {S::kHalfDH, S::kPWminusRW},    {S::kHalfNegDW, S::kPHminusRH}, {S::kHalfNegDH, S::kZero},       // 9-11
    {S::kHalfNegDW, S::kRHminusPH}, {S::kHalfNegDH, S::kZero},      {S::kHalfDW, S::kZero},          // 12-14
    {S::kHalfDH, S::kRWminusPW},    {S::kHalfDW, S::kZero},         {S::kHalfDH, S::kPWminusRW},     // 15-17
    {S::kHalfNegDW, S::kPHminusRH}, {S::kHalfNegDH, S::kZero},      {S::kHalfDW, S::kZero},          // 18-20
    {S::kHalfDH, S::kRWminusPW},    {S::kHalfNegDW, S::kRHminusPH}, {S::kHalfNegDH, S::kZero},       // 21-23
};

// --- Helpers ------------------------------------------------------------------------

WORD W28(const DriverPdev* p) { return p->modelW26[2]; }
LONG Dpi(const DriverPdev* p) { return p->resolution ? p->resolution : 1; }
bool Held(const DriverPdev* p) { return p->holdType != 0; }
bool FirstPage(const DriverPdev* p) { return p->pageCount == 1; }
bool BackSide(const DriverPdev* p) { return p->pageFlags & kBackSide; }

// pdBytes808's seventh byte: the media type of a custom form, 1 to 10 when it has one.
BYTE FormMediaType(const DriverPdev* p) { return p->devBytes808[6]; }
bool FormHasMediaType(const DriverPdev* p) {
  return IsCustomForm(p) && FormMediaType(p) >= 1 && FormMediaType(p) <= 10;
}

const char* MediaTypeName(BYTE type) { return type < kPaperTypes ? kMediaTypeNames[type] : ""; }

LONG FrameLeft(const DriverPdev* p) { return p->currentFrame ? LONG(p->currentFrame->left) : 0; }
LONG FrameTop(const DriverPdev* p) { return p->currentFrame ? LONG(p->currentFrame->top) : 0; }

FLOAT Ratio(LONG a, LONG b) { return b ? FLOAT(a) / FLOAT(b) : 1.0f; }

LONG ShiftValue(const DriverPdev* p, Shift s, bool halve) {
  const PaperFormat& P = p->pageFormat;
  const PaperFormat& R = p->paperFormat3;
  LONG dW = (LONG(R.resolvedPaperWidth) - R.resolvedLeftMargin) - (LONG(P.resolvedPaperWidth) - P.resolvedLeftMargin);
  LONG dH = (LONG(R.resolvedPaperHeight) - R.resolvedTopMargin) - (LONG(P.resolvedPaperHeight) - P.resolvedTopMargin);
  auto half = [&](LONG v) { return halve ? v / 2 : v; };
  switch (s) {
    case Shift::kZero: return 0;
    case Shift::kHalfWidthGap: return (LONG(R.resolvedPaperWidth) - P.resolvedPaperWidth) / 2;
    case Shift::kHalfDW: return half(dW);
    case Shift::kHalfDH: return half(dH);
    case Shift::kHalfNegDW: return half(-dW);
    case Shift::kHalfNegDH: return half(-dH);
    case Shift::kPWminusRW: return LONG(P.resolvedPaperWidth) - R.resolvedPaperWidth;
    case Shift::kPHminusRH: return LONG(P.resolvedPaperHeight) - R.resolvedPaperHeight;
    case Shift::kRHminusPH: return LONG(R.resolvedPaperHeight) - P.resolvedPaperHeight;
    case Shift::kRWminusPW: return LONG(R.resolvedPaperWidth) - P.resolvedPaperWidth;
  }
  return 0;
}

int RegistrationKey(const DriverPdev* p) {
  int k = PrinterOrientation(p) + (BackSide(p) ? 4 : 0) + (p->duplex == 2 ? 8 : 0) + (p->duplex == 3 ? 16 : 0);
  return k < kRegistrationKeys ? k : 0;
}

// The duplex of a model that prints blank pages itself: bits 1-2 of jobFlags hold what
// was last sent, bits 3-4 what is wanted. True when this model and job take that road.
bool BlankPageDuplex(const DriverPdev* p) { return (W28(p) & kW28BlankPageDuplex) && (p->jobFlags & 1); }
bool BlankPageDuplexChanged(const DriverPdev* p) { return ((p->jobFlags >> 1) & 3) != ((p->jobFlags >> 3) & 3); }
void BlankPageDuplexSent(DriverPdev* p) { p->jobFlags = (p->jobFlags & ~DWORD(0x06)) | (((p->jobFlags >> 3) & 3) << 1); }

// What one page set-up call sent.
struct SetUpCall {
  bool customSize = false;
  bool beganPage = false;
};

// --- PCL XL ---------------------------------------------------------------------------

void WriteXlMediaSize(DriverPdev* p, SetUpCall& call) {
  const PaperFormat& P = p->pageFormat;
  for (const XlMediaSize& m : kXlMediaSizes) {
    if (m.paperId != P.resolvedPaperId) continue;
    if (m.name)
      XlAttrUByteArray(p, xl::kMediaSize, reinterpret_cast<const BYTE*>(m.name), 2);
    else
      XlAttrUByte(p, xl::kMediaSize, m.code);
    return;
  }
  FLOAT w = FLOAT(P.resolvedPaperWidth) / FLOAT(Dpi(p)), h = FLOAT(P.resolvedPaperHeight) / FLOAT(Dpi(p));
  bool upright = P.resolvedOrientation == 1 || P.resolvedOrientation == -1;
  XlAttrReal32XY(p, xl::kCustomMediaSize, upright ? w : h, upright ? h : w);
  XlAttrUByte(p, xl::kCustomMediaSizeUnits, 0);  // inches
  call.customSize = true;
}

void WriteXlOrientationAndSize(DriverPdev* p, SetUpCall& call) {
  XlAttrUByte(p, xl::kOrientation, PrinterOrientation(p));
  WriteXlMediaSize(p, call);
}

// Held copies, BeginPage, and the page's colour space and clip mode.
void WriteXlBeginPage(DriverPdev* p, SetUpCall& call) {
  if (Held(p) && p->copies > 1 && FirstPage(p)) XlAttrUInt16(p, kHeldCopies, p->copies);
  XlOperator(p, xl::kBeginPage);
  p->xlPageOpen = 1;
  if (!p->colorJob) {
    XlAttrUByte(p, xl::kColorSpace, xl::kGray);
    XlOperator(p, xl::kSetColorSpace);
    p->xlColorSpace = xl::kGray;
  }
  XlAttrUByte(p, xl::kClipMode, 1);
  XlOperator(p, xl::kSetClipMode);
  call.beganPage = true;
}

void WriteXlPlainBeginPage(DriverPdev* p, SetUpCall& call) {
  WriteXlOrientationAndSize(p, call);
  WriteXlBeginPage(p, call);
}

BYTE XlMediaSource(const DriverPdev* p) {
  if (p->defaultSource == 5) return (p->sourceMask & 0x0010) ? 6 : 2;
  for (const SourceCode& s : kXlSources)
    if (s.source == p->defaultSource) return BYTE(s.code);
  return kDefaultXlSource;
}

void WriteXlFrontSide(DriverPdev* p, SetUpCall& call) {
  p->pageFlags &= WORD(~kFirstPageFlags);
  if (p->xlPageOpen) return;
  BYTE mediaType = 0;
  if (p->colorDevice) {
    for (int i = 0; i < kTrays; ++i)
      if (p->trayBins[i] == kTrayBinMediaType && p->trayPjlVar[i] < kTrays && p->trayPaperType[i] < kPaperTypes)
        mediaType = kXlMediaTypes[p->trayPaperType[i]];
  } else if (FormHasMediaType(p)) {
    mediaType = kXlMediaTypes[FormMediaType(p)];
  }
  WriteXlOrientationAndSize(p, call);
  if (p->colorDevice) {
    if (mediaType) XlAttrUByte(p, xl::kMediaType, mediaType);
  } else if (FormHasMediaType(p)) {
    XlAttrUByte(p, xl::kMediaType, mediaType);
  } else {
    XlAttrUByte(p, xl::kMediaSource, XlMediaSource(p));
  }
  if (BlankPageDuplex(p)) {
    if (BlankPageDuplexChanged(p)) {
      XlAttrUByte(p, xl::kDuplexPageMode, (p->jobFlags & 0x18) == 0x08 ? 0xFE : 0xFF);
      BlankPageDuplexSent(p);
    }
  } else if ((p->pageFormat.paperFlags & kPaperFlagDuplex) && p->duplex != 1) {
    if (FirstPage(p)) XlAttrUByte(p, xl::kDuplexPageMode, p->duplex == 2 ? 0 : 1);
  } else {
    XlAttrUByte(p, xl::kSimplexPageMode, 0);
    p->duplex = 1;
  }
  WriteXlBeginPage(p, call);
}

// The frame's origin and scale on every page, and the caches of a new page.
void WriteXlFrame(DriverPdev* p, const SetUpCall& call) {
  const PaperFormat& P = p->pageFormat;
  if (p->pagesPerSheet > 1) {
    XlAttrSInt16XY(p, xl::kPageOrigin, SHORT(P.resolvedLeftMargin + FrameLeft(p)),
                   SHORT(P.resolvedTopMargin + FrameTop(p)));
    XlOperator(p, xl::kSetPageOrigin);
    XlAttrReal32XY(p, xl::kPageScale, Ratio(p->frameWidth, P.printableWidth), Ratio(p->frameHeight, P.printableHeight));
    XlOperator(p, xl::kSetPageScale);
  } else {
    XlAttrSInt16XY(p, xl::kPageOrigin, SHORT(P.resolvedLeftMargin), SHORT(P.resolvedTopMargin));
    XlOperator(p, xl::kSetPageOrigin);
    if (p->frameWidth != P.printableWidth || p->frameHeight != P.printableHeight) {
      XlAttrReal32XY(p, xl::kPageScale, Ratio(p->frameWidth, P.printableWidth),
                     Ratio(p->frameHeight, P.printableHeight));
      XlOperator(p, xl::kSetPageScale);
    }
  }
  if (call.customSize && !(W28(p) & kW28KnowsUserPapers)) WriteCustomPaperOrigin(p);
  if (!call.beganPage) return;
  // A new page: the printer is in its default graphics state.
  XlState& x = p->xlState;
  XlPageState& g = p->xlPageState;
  x.xlBrushCache = -1;
  p->xlColorSpace = 0;
  p->xlPaletteCount = 0;
  g.xlRopCache = 0xFC;
  g.xlJoin = g.xlCap = 2;
  x.xlPenWidth = 0;
  x.xlDashType = 0;
  x.xlClipId = x.xlClipSet = 0;
  x.xlPenCache = 0;
  x.xlFillModeCache = 0;
  x.xlPatternTxCache = x.xlSourceTxCache = 0;
  x.xlBoldState = 0;
  g.xlStyleCount = 0;
  g.xlMiterLimit = 0.0f;
  for (int i = 0; i < 4; ++i) p->textXform[i] = 0.0f;
  if (g.xlStyles) AllocationListFree(p->allocList, g.xlStyles);
  g.xlStyles = nullptr;
}

// --- PCL ------------------------------------------------------------------------------

DWORD OutputRedirect(const DriverPdev* p) {
  DWORD value = 0, type = 0, needed = 0;
  DWORD rc = ReadPrinterData(p->printerHandle, const_cast<LPWSTR>(u"OutputRedirect"), &type,
                             reinterpret_cast<BYTE*>(&value), sizeof value, &needed);
  return rc == ERROR_SUCCESS && needed == sizeof value ? value : 0;
}

SHORT PclSource(const DriverPdev* p) {
  if (p->defaultSource == 7) return (W28(p) & kW28SourceSeven) ? 7 : 0;
  for (const SourceCode& s : kPclSources)
    if (s.source == p->defaultSource) return s.code;
  return kDefaultPclSource;
}

void WriteMediaTypeName(DriverPdev* p, const char* name) {
  WriteSpoolFormat(p, "\x1B&n%dWd%s", LONG(strlen(name) + 1), name);
}

void WritePclFrontSide(DriverPdev* p) {
  DWORD redirect = OutputRedirect(p);
  bool envelope = false;
  if (p->pageFlags & kPaperChanged) {
    p->pageFlags &= WORD(~kPaperChanged);
    envelope = WritePaperSize(p) != 0;
  }
  if (p->pageFlags & kOrientationChanged) {
    p->pageFlags &= WORD(~kOrientationChanged);
    WriteOrientation(p);
  }
  WriteRegistration(p);

  bool sourceChanged = p->pageFlags & kSourceChanged;
  if (p->colorDevice) {
    for (int i = 0; i < kTrays; ++i) {
      if (p->trayBins[i] != kTrayBinMediaType || p->trayPjlVar[i] >= kTrays) continue;
      const char* name = MediaTypeName(p->trayPaperType[i]);
      if (!*name) continue;
      if (sourceChanged) WriteMediaTypeName(p, name);
      if (p->trayPaperType[i] == kPaperTypeLabels) envelope = true;
    }
  } else {
    if (sourceChanged) WriteEscape(p, '&', 'l', 'H', PclSource(p));
    if (FormHasMediaType(p)) {
      if (sourceChanged) WriteMediaTypeName(p, MediaTypeName(FormMediaType(p)));
      if (FormMediaType(p) == kPaperTypeLabels) envelope = true;
    }
  }
  p->pageFlags &= WORD(~kSourceChanged);

  // Envelopes and labels leave by the straight path.
  if (redirect) {
    LONG bin = envelope ? 1 : p->outputBin + (p->outputBin >= 2 ? 1 : 0);
    WriteSpoolFormat(p, "\x1B&l%dG", bin);
  }

  if (BlankPageDuplex(p)) {
    if (BlankPageDuplexChanged(p)) {
      DWORD wanted = p->jobFlags & 0x18;
      WriteEscape(p, '&', 'l', 'S', SHORT(wanted == 0 ? 0 : wanted == 0x08 ? 100 : 101));
      BlankPageDuplexSent(p);
    }
  } else if ((p->pageFormat.paperFlags & kPaperFlagDuplex) && p->duplex != 1) {
    if (!FirstPage(p)) p->pageFlags &= WORD(~kDuplexChanged);
    if (p->pageFlags & kDuplexChanged) WriteEscape(p, '&', 'l', 'S', SHORT(p->duplex == 2 ? 1 : 2));
  } else {
    p->duplex = 1;
  }
  p->pageFlags &= WORD(~kDuplexChanged);
}

void WritePclCopies(DriverPdev* p) {
  if (FirstPage(p) || (p->pageFlags & kCopiesChanged)) {
    WriteEscape(p, '&', 'l', 'X', SHORT(Held(p) ? 1 : p->copies));
    if (Held(p) && p->copies > 1 && FirstPage(p)) WriteEscape(p, '&', 'd', 'A', SHORT(p->copies));
  }
  p->pageFlags &= WORD(~kCopiesChanged);
}

// Dots as inches with four decimals ("8.0000").
void WriteInches(DriverPdev* p, LONG dots) {
  LONG v = dots * 10000 / Dpi(p);
  char digits[8];
  for (int i = 3; i >= 0; --i) {
    digits[i] = char('0' + v % 10);
    v /= 10;
  }
  digits[4] = '\0';
  WriteSpoolFormat(p, "%d.%s", v, digits);
}

// The HP-GL/2 picture frame: the printable area, or the n-up frame with the logical
// page's plot size scaled into it.
void WritePictureFrame(DriverPdev* p) {
  const PaperFormat& P = p->pageFormat;
  if (IsUnscaledPage(p)) {
    WriteSpoolFormat(p, "\x1B*p0x0Y\x1B*c%dx%dY\x1B*c0T", LONG(P.printableWidthDecipoints),
                     LONG(P.printableHeightDecipoints));
  } else {
    WriteSpoolFormat(p, "\x1B*p%dx%dY\x1B*c%dx%dY\x1B*c0T", FrameLeft(p), FrameTop(p),
                     EngMulDiv(p->frameWidth, 720, Dpi(p)) + 1, EngMulDiv(p->frameHeight, 720, Dpi(p)) + 1);
    WriteSpoolText(p, "\x1B*c");
    WriteInches(p, P.printableWidth);
    WriteSpoolText(p, "k");
    WriteInches(p, P.printableHeight);
    WriteSpoolText(p, "L");
  }
  SetHpgl2Mode(p, true);
  SetHpgl2Mode(p, false);
}

// --- Sheets ---------------------------------------------------------------------------

// A new sheet on n-up pages, or when a reset changed the n-up: a partly filled sheet ends.
void StartNewSheet(DriverPdev* p) {
  if (p->pagesPerSheet <= 1 && !(p->pageFlags & kNupChanged)) return;
  p->pageFlags &= WORD(~kNupChanged);
  if (p->frameIndex > 1) EndSheet(p);
  p->frameIndex = 1;
  p->currentFrame = p->frameTable;
}

void FullSetUp(DriverPdev* p, SetUpCall& call) {
  StartNewSheet(p);
  bool xl = p->outputLanguage == kLanguagePclXl;
  if (p->duplex != 1 && BackSide(p) && !(p->pageFlags & kSetUpChanged)) {
    // The back of a sheet whose settings hold.
    if (xl) {
      if (!p->xlPageOpen) WriteXlPlainBeginPage(p, call);
    } else {
      p->pageSetupDirty = 0;
      WriteOrientation(p);
      WriteRegistration(p);
    }
    return;
  }
  p->pageFlags &= WORD(~(kBackSide | kSetUpChanged));
  p->pageSetupDirty = 0;
  if (xl)
    WriteXlFrontSide(p, call);
  else
    WritePclFrontSide(p);
}

}  // namespace

bool IsCustomForm(const DriverPdev* p) {
  return p->pageFormat.paperId >= kFirstCustomForm && p->pageFormat.paperId <= kLastCustomForm;
}

bool IsCustomPaper(const DriverPdev* p) {
  WORD id = p->pageFormat.paperId;
  return (id >= 512 && (p->pageFormat.paperFlags & 0x1000) && !(W28(p) & kW28KnowsUserPapers)) || id == 256;
}

BYTE PrinterOrientation(const DriverPdev* p) {
  switch (p->pageFormat.resolvedOrientation) {
    case -2: return 3;
    case -1: return 2;
    case 2: return 1;
    default: return 0;
  }
}

int WriteJobHeader(DriverPdev* p) {
  // The page's resets: nothing is known of the printer's cursor and text state.
  p->bandPending = 1;
  p->bandActive = 1;
  p->pageMarks = 0;
  p->selectedDeviceFont = p->selectedFontId = p->definedFontId = p->deferredFontId = -1;
  p->cursorX = p->cursorY = 0xFFFF;
  p->bandTop = 0;
  // No device font is in use on the new page; the soft-font download table restarts
  // when the double-byte fonts have used up their share of the printer memory.
  ClearDeviceFontUsedMarks(p->deviceFontTable);
  p->deviceFontsUsed = 0;
  RestartDownloadTable(p);

  // The frame of this page on its sheet.
  if (p->pagesPerSheet >= 2) {
    if (p->frameIndex > p->pagesPerSheet || p->frameIndex == 0) p->frameIndex = 1;
    p->currentFrame = p->frameTable ? p->frameTable + (p->frameIndex - 1) : nullptr;
  } else {
    p->currentFrame = p->frameTable;
  }

  bool xl = p->outputLanguage == kLanguagePclXl;
  if (!(p->pageFlags & kJobHeaderWritten))
    WriteJobStart(p);
  else if (p->outputLanguage == kLanguagePcl5)
    LeaveHpgl2(p, true);

  SetUpCall call;
  if (FirstPage(p)) {
    p->pageFlags |= kFirstPageFlags;
    FullSetUp(p, call);
  } else if (p->pageSetupDirty) {
    FullSetUp(p, call);
  } else if (xl) {
    if (!p->xlPageOpen) WriteXlPlainBeginPage(p, call);
  } else if (p->pagesPerSheet == 1 || p->frameIndex == 1) {
    WriteRegistration(p);
  }

  if (xl)
    WriteXlFrame(p, call);
  else
    WritePclCopies(p);
  FlushSpool(p);

  if (p->outputLanguage == kLanguagePcl5) {
    WritePictureFrame(p);
  } else if (p->outputLanguage == kLanguageRaster || p->outputLanguage == kLanguageTiles) {
    // Marks the page's HP-GL/2 as the driver's even where none is drawn.
    WriteSpoolText(p, "\x1B%1B");
    WriteSpool(p, kHpglComment, sizeof kHpglComment - 1);
    WriteSpoolText(p, "\x1B%0A");
  }
  if (p->outputLanguage == kLanguageTiles && p->colorJob)
    SelectPaletteSlot(p, kGroupDevice, nullptr, 0, false, true, 0);

  PlayPageOverlay(p, kAtPageStart);
  if (IsCustomForm(p)) PlayFormOverlay(p, kAtPageStart);
  return 0;
}

int WritePaperSize(DriverPdev* p) {
  const PaperFormat& f = p->pageFormat;
  WORD id = f.paperId;
  LONG res = Dpi(p);
  if (IsCustomPaper(p) || (p->outputLanguage == kLanguageTiles && id == 256) ||
      ((W28(p) & kW28KnowsUserPapers) && id >= 258 && id <= 261)) {
    auto decipoints = [res](LONG dots) { return (dots * 720 + res / 2) / res; };
    LONG w = decipoints(f.resolvedPaperWidth), h = decipoints(f.resolvedPaperHeight);
    bool upright = f.resolvedOrientation == 1 || f.resolvedOrientation == -1;
    WriteSpoolFormat(p, "\x1B&f%dg%dF", upright ? w : h, upright ? h : w);
  }
  SHORT code = kDefaultPageSize;
  bool envelope = false;
  for (const PageSize& s : kPageSizes) {
    if (s.paperId == id) {
      code = s.code;
      envelope = s.envelope;
      break;
    }
  }
  WriteSpoolFormat(p, "\x1B&l%dA", LONG(code));
  return envelope ? 1 : 0;
}

void WriteOrientation(DriverPdev* p) {
  const PaperFormat& P = p->pageFormat;
  LONG res = Dpi(p);
  // One line of text is one dot: the line spacing in 1/48 inch.
  LONG whole = 48 / res, fraction = 4800 / res;
  const char* format = fraction < 10 ? "\x1B&l%do%d.0%dc%de%dF" : "\x1B&l%do%d.%dc%de%dF";
  WriteSpoolFormat(p, format, LONG(PrinterOrientation(p)), whole, fraction, LONG(P.resolvedTopMargin),
                   LONG(P.resolvedPrintableHeight));
}

void WriteRegistration(DriverPdev* p) {
  if (!IsCustomPaper(p)) return;
  const ShiftPair& row = kRegistration[RegistrationKey(p)];
  bool whole = W28(p) & kW28NoHalfRegistration;
  auto value = [&](Shift s) {
    // Without halving, the offsets that would be halved towards the centre are 0.
    if (whole && (s == Shift::kHalfDW || s == Shift::kHalfDH)) return LONG(0);
    return ShiftValue(p, s, !whole) * 720 / Dpi(p);
  };
  WriteSpoolFormat(p, "\x1B&l%du%dZ", value(row.x), value(row.y));
  if (p->duplex == 2 || p->duplex == 3) WriteSpoolFormat(p, "\x1B&a%dG", LONG(BackSide(p) ? 2 : 1));
}

void WriteCustomPaperOrigin(DriverPdev* p) {
  if (W28(p) & kW28NoHalfRegistration) return;
  const ShiftPair& row = kCustomOrigin[RegistrationKey(p)];
  XlAttrSInt16XY(p, xl::kPageOrigin, SHORT(ShiftValue(p, row.x, true)), SHORT(ShiftValue(p, row.y, true)));
  XlOperator(p, xl::kSetPageOrigin);
}
