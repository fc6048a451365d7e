// The printer-language bodies of DrvStrokePath, DrvFillPath and DrvStrokeAndFillPath: in
// PCL5 an HP-GL/2 polygon edged and filled under each clip rectangle, in PCL XL a path
// painted with pen and brush sources under the page's clip path, and in the raster
// languages the engine's own drawing into the band (after any queued text the drawing
// overlaps has gone into the band, on halftoned-tile pages).
#include "driver/draw/vector_path.h"

#include "driver/bodies.h"
#include "driver/draw/brush_selection.h"
#include "driver/draw/brushes.h"
#include "driver/draw/line_attributes.h"
#include "driver/fonts/device_fonts.h"
#include "driver/pcl5/print_model.h"
#include "driver/pclxl/pclxl_encoder.h"
#include "driver/pclxl/xl_clip.h"
#include "driver/services.h"

namespace {

constexpr ULONG kRop2Nop = 11;
// The pen of a stroke-and-fill is drawn opaque with the source-copy operation.
constexpr ROP4 kPenOverFill = 0xCCCC;
constexpr WORD kBandDrawn = 0x0004;

BOOL Fail(ULONG error) {
  EngSetLastError(error);
  return FALSE;
}

bool NoOp(MIX mix) { return (mix & 0xFF) == kRop2Nop && (mix >> 8 & 0xFF) == kRop2Nop; }
bool Selected(LONG code) { return code >= 0 && code < kCodeNoBrush; }

// The call's brush made the pen or fill; kSelectFailed (last error 8) when its pattern
// could not be downloaded.
LONG Select(DriverPdev* p, BRUSHOBJ* brush, bool isPen, ROP4 rop4) {
  RealizedBrush temporary;
  return SelectVectorBrush(p, BrushOfCall(p, brush, &temporary), isPen, rop4);
}

// --- PCL XL ---------------------------------------------------------------------------

// A pattern under a mix that leaves the background alone is transparent.
void XlPatternTransparency(DriverPdev* p, MIX mix, LONG code) {
  LONG transparent = (mix >> 8 & 0xFF) == kRop2Nop && code >= kCodePattern && code < kCodeNoBrush ? 1 : 0;
  if (p->xlState.xlPatternTxCache == transparent) return;
  XlAttrUByte(p, xl::kTxMode, BYTE(transparent));
  XlOperator(p, xl::kSetPatternTxMode);
  p->xlState.xlPatternTxCache = transparent;
}

void XlClip(DriverPdev* p, CLIPOBJ* clip) {
  ResetXlClip(p, clip);
  if (!p->xlState.xlClipSet) SetXlClip(p, clip, nullptr);
}

void XlFillMode(DriverPdev* p, FLONG options) {
  SHORT mode = (options & FP_WINDINGMODE) ? 0 : 1;
  if (p->xlState.xlFillModeCache == mode) return;
  XlAttrUByte(p, xl::kFillMode, BYTE(mode));
  XlOperator(p, xl::kSetFillMode);
  p->xlState.xlFillModeCache = mode;
}

// --- the band -------------------------------------------------------------------------

RECTL PathBounds(PATHOBJ* path) {
  RECTFX b;
  PATHOBJ_vGetBounds(path, &b);
  return RECTL{b.xLeft >> 4, b.yTop >> 4, b.xRight >> 4, b.yBottom >> 4};
}

void CutToClip(RECTL& r, CLIPOBJ* clip) {
  if (clip && (clip->iDComplexity == DC_RECT || clip->iDComplexity == DC_COMPLEX))
    IntersectRectInPlace(&r, &clip->rclBounds);
}

// Queued text under a fill's bounds goes into the band first (halftoned tiles); the band
// then holds a drawing.
void BeforeBandFill(DriverPdev* p, PATHOBJ* path, CLIPOBJ* clip) {
  if (p->outputLanguage == kLanguageTiles && path) {
    RECTL bounds = PathBounds(path);
    CutToClip(bounds, clip);
    RasterizeOverlappedText(p, &bounds, nullptr);
  }
  p->pageMarks |= kBandDrawn;
}

}  // namespace

BOOL PclStrokePath(DriverPdev* p, SURFOBJ*, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                   POINTL* brushOrigin, LINEATTRS* line, MIX mix) {
  switch (p->outputLanguage) {
    case kLanguagePcl5: {
      if (!path || !line) return Fail(ERROR_INVALID_PARAMETER);
      SetHpgl2Mode(p, true);
      SetVectorRop(p, false, SHORT(mix & 0xFF));
      LONG pen = Select(p, brush, true, MixToRop4(mix));
      if (pen == kSelectFailed || !SetHpglLineAttributes(p, line, xform)) return FALSE;
      if (!SendPathOutline(p, path, nullptr, nullptr)) return Fail(ERROR_INVALID_PARAMETER);
      if (Selected(pen) && !FillHpgl2PolygonPerClip(p, clip, 0, true, false)) return FALSE;
      return TRUE;
    }
    case kLanguagePclXl: {
      if (NoOp(mix)) return TRUE;
      if (!path || !line) return Fail(ERROR_INVALID_PARAMETER);
      SetVectorRop(p, false, SHORT(mix & 0xFF));
      XlNullBrush(p);
      LONG pen = Select(p, brush, true, MixToRop4(mix));
      if (pen == kSelectFailed) return FALSE;
      XlPatternTransparency(p, mix, pen);
      if (!SetXlLineAttributes(p, line, xform)) return FALSE;
      XlClip(p, clip);
      BOOL drawn = FALSE;
      if (!SendPathOutline(p, path, &drawn, nullptr)) return FALSE;
      if (Selected(pen) && drawn) XlOperator(p, xl::kPaintPath);
      return TRUE;
    }
    case kLanguageRaster:
    case kLanguageTiles: {
      if (!p->bandSurfObj) return Fail(ERROR_INVALID_PARAMETER);
      if (p->outputLanguage == kLanguageTiles && path) {
        // The stroke covers its bounds less the pen's width inside: text wholly within
        // that inner rectangle stays queued.
        RECTL bounds = PathBounds(path);
        LONG w = line ? LineWidthInDots(line, xform) : 0;
        RECTL inner{bounds.left + w, bounds.top + w, bounds.right - w, bounds.bottom - w};
        CutToClip(bounds, clip);
        CutToClip(inner, clip);
        RasterizeOverlappedText(p, &bounds, &inner);
      }
      p->pageMarks |= kBandDrawn;
      return EngStrokePath(p->bandSurfObj, path, clip, xform, brush, brushOrigin, line, mix);
    }
    default: return Fail(ERROR_INVALID_PARAMETER);
  }
}

BOOL PclFillPath(DriverPdev* p, SURFOBJ*, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin,
                 MIX mix, FLONG options) {
  switch (p->outputLanguage) {
    case kLanguagePcl5: {
      if (!path) return Fail(ERROR_INVALID_PARAMETER);
      SetHpgl2Mode(p, true);
      SetVectorRop(p, false, SHORT(mix & 0xFF));
      LONG fill = Select(p, brush, false, MixToRop4(mix));
      if (fill == kSelectFailed) return FALSE;
      if (!SendPathOutline(p, path, nullptr, nullptr)) return Fail(ERROR_INVALID_PARAMETER);
      if (Selected(fill) && !FillHpgl2PolygonPerClip(p, clip, options, false, true)) return FALSE;
      return TRUE;
    }
    case kLanguagePclXl: {
      if (!path) return Fail(ERROR_INVALID_PARAMETER);
      SetVectorRop(p, false, SHORT(mix & 0xFF));
      XlNullPen(p);
      LONG fill = Select(p, brush, false, MixToRop4(mix));
      if (fill == kSelectFailed) return FALSE;
      XlPatternTransparency(p, mix, fill);
      XlClip(p, clip);
      XlFillMode(p, options);
      BOOL drawn = FALSE;
      if (!SendPathOutline(p, path, &drawn, nullptr)) return FALSE;
      if (Selected(fill) && drawn) XlOperator(p, xl::kPaintPath);
      return TRUE;
    }
    case kLanguageRaster:
    case kLanguageTiles:
      if (!p->bandSurfObj) return Fail(ERROR_INVALID_PARAMETER);
      BeforeBandFill(p, path, clip);
      return EngFillPath(p->bandSurfObj, path, clip, brush, brushOrigin, mix, options);
    default: return Fail(ERROR_INVALID_PARAMETER);
  }
}

BOOL PclStrokeAndFillPath(DriverPdev* p, SURFOBJ*, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke,
                          LINEATTRS* line, BRUSHOBJ* fillBrush, POINTL* brushOrigin, MIX mix, FLONG options) {
  switch (p->outputLanguage) {
    case kLanguagePcl5: {
      if (!path || !line) return Fail(ERROR_INVALID_PARAMETER);
      SetHpgl2Mode(p, true);
      SetVectorRop(p, false, SHORT(mix & 0xFF));
      LONG fill = Select(p, fillBrush, false, MixToRop4(mix));
      if (fill == kSelectFailed) return FALSE;
      if (!SendPathOutline(p, path, nullptr, nullptr)) return Fail(ERROR_INVALID_PARAMETER);
      if (Selected(fill) && !FillHpgl2PolygonPerClip(p, clip, options, false, true)) return FALSE;
      LONG pen = Select(p, stroke, true, kPenOverFill);
      if (pen == kSelectFailed || !SetHpglLineAttributes(p, line, xform)) return FALSE;
      if (Selected(pen) && !FillHpgl2PolygonPerClip(p, clip, options, true, false)) return FALSE;
      return TRUE;
    }
    case kLanguagePclXl: {
      if (NoOp(mix)) return TRUE;
      if (!path || !line) return Fail(ERROR_INVALID_PARAMETER);
      SetVectorRop(p, false, SHORT(mix & 0xFF));
      // A side without a brush is made null, so that no earlier source paints it.
      LONG fill = Select(p, fillBrush, false, MixToRop4(mix));
      if (fill == kSelectFailed) return FALSE;
      if (!Selected(fill)) XlNullBrush(p);
      XlPatternTransparency(p, mix, fill);
      LONG pen = Select(p, stroke, true, kPenOverFill);
      if (pen == kSelectFailed) return FALSE;
      if (!Selected(pen)) XlNullPen(p);
      if (!SetXlLineAttributes(p, line, xform)) return FALSE;
      XlClip(p, clip);
      XlFillMode(p, options);
      BOOL drawn = FALSE;
      if (!SendPathOutline(p, path, &drawn, nullptr)) return FALSE;
      if ((Selected(pen) || Selected(fill)) && drawn) XlOperator(p, xl::kPaintPath);
      return TRUE;
    }
    case kLanguageRaster:
    case kLanguageTiles:
      if (!p->bandSurfObj) return Fail(ERROR_INVALID_PARAMETER);
      BeforeBandFill(p, path, clip);
      return EngStrokeAndFillPath(p->bandSurfObj, path, clip, xform, stroke, line, fillBrush, brushOrigin, mix,
                                  options);
    default: return Fail(ERROR_INVALID_PARAMETER);
  }
}
