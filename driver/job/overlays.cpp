// Page and form overlays, and the default PCL XL graphics state around them. An overlay
// runs printer-resident content the driver cannot see, so afterwards every cache of the
// printer's state is written again (PCL XL) or forgotten (PCL).
#include "driver/job/overlays.h"

#include <cstring>

#include "driver/alloc.h"
#include "driver/pclxl/pclxl_encoder.h"
#include "driver/pcl5/print_model.h"
#include "driver/output/spool.h"
#include "driver/pclxl/xl_clip.h"

namespace {

// pdByte1081 (fifth of the copied bytes from 1077): 1 turns every overlay off.
bool OverlaysOff(const DriverPdev* p) { return p->devByte1077[4] == 1; }

// The value xlBrushCache holds once a null brush has been sent.
constexpr LONG kNoBrush = 768;
constexpr BYTE kClipEvenOdd = 1;
constexpr BYTE kMiterLength = 1;
constexpr DWORD kBlack = 0;

// A stream name from its 64-byte field, which need not be terminated.
size_t StreamNameLength(const char (&field)[64]) { return strnlen(field, sizeof field); }

// An empty name runs nothing and leaves the origin and the caches alone. The origin moves before
// PushGS, so PopGS returns to the moved origin and the second SetOverlayOrigin has to undo it. The
// reset comes last because it writes the state the page goes on with.
void RunStream(DriverPdev* p, const char (&name)[64]) {
  size_t n = StreamNameLength(name);
  if (!n) return;
  SetOverlayOrigin(p, true);
  XlOperator(p, xl::kPushGS);
  XlAttrUByteArray(p, xl::kStreamName, reinterpret_cast<const BYTE*>(name), WORD(n));
  XlOperator(p, xl::kExecStream);
  XlOperator(p, xl::kPopGS);
  SetOverlayOrigin(p, false);
  ResetStateAfterOverlay(p);
}

// Id 0 means no macro. The Y escape names the macro and must come first, because the X escape with
// 3 calls whichever macro is current.
void RunMacro(DriverPdev* p, WORD id) {
  if (!id) return;
  WriteEscape(p, '&', 'f', 'Y', SHORT(id));
  WriteEscape(p, '&', 'f', 'X', 3);
  ResetStateAfterOverlay(p);
}

// The pen colour is an RGB value, so the colour space must already be RGB when this is called.
void PenBlackRgb(DriverPdev* p) {
  XlAttrRgbPalette(p, xl::kRgbColor, &kBlack, 1);
  XlOperator(p, xl::kSetPenSource);
}

// The default graphics state of the page; `all` writes every attribute, otherwise only
// those whose cache differs. `rgb` chooses the colour space that all writes.
void WriteXlDefaults(DriverPdev* p, bool all, bool rgb) {
  XlState& x = p->xlState;
  XlPageState& g = p->xlPageState;
  // Gray is possible only when everything is written; a call without `all` ends in RGB whatever
  // `rgb` says.
  BYTE space = all && !rgb ? xl::kGray : xl::kRgb;
  // The colour space goes out before the pen, whose colour attribute must suit it. A palette left
  // in use also forces the write, even when the space is already RGB.
  if (all || p->xlColorSpace != xl::kRgb || p->xlPaletteCount) {
    XlAttrUByte(p, xl::kColorSpace, space);
    XlOperator(p, xl::kSetColorSpace);
    p->xlColorSpace = space;
    p->xlPaletteCount = 0;
  }
  if (all || x.xlPenWidth != 1) {
    XlAttrUInt16(p, xl::kPenWidth, 1);
    XlOperator(p, xl::kSetPenWidth);
    x.xlPenWidth = 1;
  }
  if (all || x.xlDashType != 0) {
    XlAttrUByte(p, xl::kSolidLine, 0);
    XlOperator(p, xl::kSetLineDash);
    x.xlDashType = 0;
  }
  if (all || x.xlPenCache != 0) {
    if (space == xl::kRgb) {
      PenBlackRgb(p);
    } else {
      XlAttrUByte(p, xl::kGrayLevel, 0);
      XlOperator(p, xl::kSetPenSource);
    }
    x.xlPenCache = 0;
  }
  if (all || x.xlBrushCache != kNoBrush) {
    XlAttrUByte(p, xl::kNullBrush, 0);
    XlOperator(p, xl::kSetBrushSource);
    x.xlBrushCache = kNoBrush;
  }
  // WriteXlFrame records the same 0xFC for a newly begun page, so on a fresh page this writes
  // nothing unless `all` is set.
  if (all || g.xlRopCache != 0xFC) {
    XlAttrUByte(p, xl::kRop3, 0xFC);
    XlOperator(p, xl::kSetRop);
    g.xlRopCache = 0xFC;
  }
  if (all || x.xlSourceTxCache != 0) {
    XlAttrUByte(p, xl::kTxMode, 0);
    XlOperator(p, xl::kSetSourceTxMode);
    x.xlSourceTxCache = 0;
  }
  if (all || x.xlPatternTxCache != 0) {
    XlAttrUByte(p, xl::kTxMode, 0);
    XlOperator(p, xl::kSetPatternTxMode);
    x.xlPatternTxCache = 0;
  }
  if (all || x.xlFillModeCache != 0) {
    XlAttrUByte(p, xl::kFillMode, 0);
    XlOperator(p, xl::kSetFillMode);
    x.xlFillModeCache = 0;
  }
  // Clip mode, cap, miter limit, join and character angle are written on every call, with or
  // without `all`; no cache is tested for them.
  XlAttrUByte(p, xl::kClipMode, kClipEvenOdd);
  XlOperator(p, xl::kSetClipMode);
  // The list must be freed before its pointer is dropped. The caches then get the marks
  // WriteXlFrame gives a new page, 2 for join and cap and 0.0 for the limit, not the values sent
  // below.
  if (g.xlStyles) AllocationListFree(p->allocList, g.xlStyles);
  g.xlStyles = nullptr;
  g.xlStyleCount = 0;
  g.xlJoin = g.xlCap = 2;
  g.xlMiterLimit = 0.0f;
  XlAttrUByte(p, xl::kLineCapStyle, 0);
  XlOperator(p, xl::kSetLineCap);
  // The miter limit 1.0, as the integer the attribute takes.
  XlAttrUByte(p, xl::kMiterLength, kMiterLength);
  XlOperator(p, xl::kSetMiterLimit);
  XlAttrUByte(p, xl::kLineJoinStyle, 0);
  XlOperator(p, xl::kSetLineJoin);
  XlAttrUInt16(p, xl::kCharAngle, 0);
  XlOperator(p, xl::kSetCharAngle);
  if (all || x.xlBoldState) {
    XlAttrReal32(p, xl::kCharBoldValue, 0.0f);
    XlOperator(p, xl::kSetCharBoldValue);
    x.xlBoldState = 0;
  }
  if (all || x.xlShearState) {
    XlAttrUInt16XY(p, xl::kCharShear, 0, 0);
    XlOperator(p, xl::kSetCharShear);
    x.xlShearState = 0;
  }
}

}  // namespace

// Goes further than the text part of SetXlDefaultState: the selected and defined font ids are
// dropped too, since the overlay may have chosen fonts of its own. The cursor caches and
// deferredFontId are left as they are.
void ForgetTextState(DriverPdev* p) {
  // -1: no font is selected (0 is a font like any other).
  p->selectedDeviceFont = -1;
  p->selectedFontHeight = 0;
  p->deferredFontHeight = 0;
  p->selectedFontId = -1;
  p->definedFontId = -1;
  p->currentSymbolSet = 0;
}

// Relies on pageCount already counting the current page, from 1. There is one timing for the page
// overlay, so a page plays it at its start or at its end, not at both.
void PlayPageOverlay(DriverPdev* p, int timing) {
  if (OverlaysOff(p) || p->overlayTiming != timing) return;
  bool first = p->pageCount == 1, even = p->pageCount % 2 == 0;
  if (p->outputLanguage == kLanguagePclXl) {
    // Page 1 takes stream 1 and even pages stream 2; page 3 takes stream 1 only when
    // overlayOddUsesFirst is set.
    bool useFirst = first || (!even && p->overlayOddUsesFirst);
    RunStream(p, useFirst ? p->overlayStream1 : p->overlayStream2);
  } else {
    // PCL has three macros: page 1 uses index 0, page 2 index 2 and page 3 index 1.
    RunMacro(p, first ? p->overlayMacroIds[0] : even ? p->overlayMacroIds[2] : p->overlayMacroIds[1]);
  }
}

// Does not test the paper itself, so callers check IsCustomForm first. In simplex the side bit is
// ignored and the front overlay plays on every page. Each side has its own timing byte, so front
// and back may play at different ends of the page.
void PlayFormOverlay(DriverPdev* p, int timing) {
  if (OverlaysOff(p)) return;
  bool front = p->duplex == 1 || !(p->pageFlags & 0x0004);
  if (p->devBytes808[front ? 0 : 1] != timing) return;
  if (p->outputLanguage == kLanguagePclXl)
    RunStream(p, front ? p->formStreamFront : p->formStreamBack);
  else
    RunMacro(p, p->formMacroIds[front ? 0 : 1]);
}

// SetPageOrigin is relative to the current origin, so the calls must come in pairs. With margins
// 100 and 50, on sends (-100, -50) and off sends (100, 50), which cancel out.
void SetOverlayOrigin(DriverPdev* p, bool on) {
  SHORT left = SHORT(p->pageFormat.leftMargin), top = SHORT(p->pageFormat.topMargin);
  if (on) {
    // Written before the caller's PushGS, so the overlay starts from these defaults and PopGS
    // comes back to them.
    SetXlDefaultState(p);
    XlAttrSInt16XY(p, xl::kPageOrigin, SHORT(-left), SHORT(-top));
  } else {
    XlAttrSInt16XY(p, xl::kPageOrigin, left, top);
  }
  XlOperator(p, xl::kSetPageOrigin);
}

void SetXlDefaultState(DriverPdev* p) {
  WriteXlDefaults(p, false, true);
  // Only the device font, the heights and the symbol set are forgotten here; selectedFontId and
  // definedFontId stay.
  p->selectedDeviceFont = -1;
  p->selectedFontHeight = 0;
  p->deferredFontHeight = 0;
  p->currentSymbolSet = 0;
  ResetXlClip(p, nullptr);
}

void ResetStateAfterOverlay(DriverPdev* p) {
  if (p->outputLanguage == kLanguagePclXl) {
    // RGB needs a colour job and the model bit 0x0010 clear; otherwise the defaults are written in
    // gray.
    bool rgb = !(p->modelW26[1] & 0x0010) && p->colorJob;
    WriteXlDefaults(p, true, rgb);
    ForgetTextState(p);
    ResetXlClip(p, nullptr);
    return;
  }
  if (p->colorJob) ClearPaletteSlots(p);
  ClearHpglState(p);
  p->pclPatternState.patternCache = 0;
  p->pclPatternState.patternOpaque = 0;
  // An unknown ROP matches no real one, so the next ROP needed is sent instead of being taken as
  // already set.
  p->hpglState.ropCache = kRopUnknown;
  ForgetTextState(p);
}
