// Text as graphics (see text_graphics.h).
#include "driver/text/text_graphics.h"

#include "driver/bodies.h"
#include "driver/draw/brush_selection.h"
#include "driver/draw/brushes.h"
#include "driver/draw/vector_path.h"
#include "driver/fonts/download.h"
#include "driver/pcl5/print_model.h"
#include "driver/pclxl/pclxl_encoder.h"
#include "driver/pclxl/xl_clip.h"
#include "driver/services.h"

namespace {

// Draws a string by sending each glyph's outline to the printer as a path and filling it with the
// foreground brush. Both entry points lead to TextAsGraphics, where xlOut chooses the language.
// The order matters: the opaque rectangle goes first so that glyphs lie over it, then raster
// operation, brush and clip are set, then the outlines follow, and the extra rectangles come last.
// In PCL5 the glyph part runs inside HP-GL/2 mode, which is entered after the first rectangle and
// left before the extra ones.
constexpr ROP4 kPatternCopy = 0xF0F0;
constexpr ROP4 kCopyRop4 = 0xCCCC;

// An all-zero rectangle ends the list of extra rectangles.
bool AllZero(const RECTL& r) { return !r.left && !r.top && !r.right && !r.bottom; }

// Glyph outlines are drawn with the nonzero winding rule, the rule they are made for:
// overlapping contours of one glyph stay filled.
void XlWindingFill(DriverPdev* p) {
  // The mode is sent only when the recorded one differs, so xlFillModeCache must change wherever
  // the fill mode does.
  if (p->xlState.xlFillModeCache == 0) return;
  XlAttrUByte(p, xl::kFillMode, 0);
  XlOperator(p, xl::kSetFillMode);
  p->xlState.xlFillModeCache = 0;
}

BOOL TextAsGraphics(DriverPdev* p, bool xlOut, SURFOBJ* surface, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip,
                    RECTL* extra, RECTL* opaque, BRUSHOBJ* fore, BRUSHOBJ* back, POINTL* origin, MIX mix) {
  BOOL complete = TRUE;
  if (opaque && !PclBitBlt(p, surface, nullptr, nullptr, clip, nullptr, opaque, nullptr, nullptr, back, origin,
                           kPatternCopy))
    complete = FALSE;
  // Returns before HP-GL/2 mode is entered, so there is no mode to undo.
  if (!text || !font || !FONTOBJ_pxoGetXform(font)) return complete;

  if (!xlOut) SetHpgl2Mode(p, true);
  if (p->watermarkPending)
    SetVectorRop(p, true, 0xA8);
  else
    SetVectorRop(p, false, SHORT(mix & 0xFF));

  if (xlOut) XlNullPen(p);
  LONG code = 0;
  RealizedBrush temporary;
  if (const RealizedBrush* brush = fore ? BrushOfCall(p, fore, &temporary) : nullptr) {
    code = p->colorJob ? SelectVectorColorBrush(p, brush, false, kCopyRop4)
                       : SelectVectorMonoBrush(p, brush, false, kCopyRop4);
    // A pattern that could not be downloaded fills nothing: the loss shows in the answer.
    if (code == kSelectFailed) {
      code = kCodeNoBrush;
      complete = FALSE;
    }
  }
  // Without a usable brush the outlines are still walked but not painted.
  const bool fill = code != kCodeNoBrush;

  if (xlOut) {
    ResetXlClip(p, clip);
    if (!p->xlState.xlClipSet) SetXlClip(p, clip, nullptr);
    if (fill) XlWindingFill(p);
  } else if (!clip || clip->iDComplexity == DC_TRIVIAL) {
    SetHpgl2InputWindow(p, nullptr);
  } else if (clip->iDComplexity == DC_RECT) {
    // A complex clip sets no window here; the clip object goes to FillHpgl2PolygonPerClip with
    // each glyph instead.
    SetHpgl2InputWindow(p, &clip->rclBounds);
  }

  const LONG times = IsDbcsFont(font) && (font->flFontType & FO_SIM_BOLD) ? 3 : 1;
  auto batch = [&](ULONG count, GLYPHPOS* glyphs) {
    for (ULONG i = 0; i < count; ++i) {
      HGLYPH hg = glyphs[i].hg;
      GLYPHDATA* data = nullptr;
      if (FONTOBJ_cGetGlyphs(font, FO_PATHOBJ, 1, &hg, reinterpret_cast<PVOID*>(&data)) != 1 || !data ||
          !data->gdf.ppo) {
        complete = FALSE;
        continue;
      }
      // With a fixed increment, positions are computed from the batch's first glyph: from x = 100
      // and an increment of 12, glyph 3 lands at 136.
      POINTL at = text->ulCharInc ? POINTL{glyphs[0].ptl.x + LONG(i * text->ulCharInc), glyphs[0].ptl.y}
                                  : glyphs[i].ptl;
      for (LONG dx = 0; dx < times; ++dx)
        for (LONG dy = 0; dy < times; ++dy) {
          POINTL offset{at.x + dx, at.y + dy};
          BOOL drawn = FALSE;
          if (!SendPathOutline(p, data->gdf.ppo, &drawn, &offset)) {
            complete = FALSE;
            continue;
          }
          if (!fill) continue;
          if (xlOut) {
            // Nothing is painted when SendPathOutline reports that it drew nothing.
            if (drawn) XlOperator(p, xl::kPaintPath);
          } else if (!FillHpgl2PolygonPerClip(p, clip, FP_WINDINGMODE, false, true)) {
            complete = FALSE;
          }
        }
    }
  };
  // A non-null pgp already holds every glyph position; otherwise the engine hands them out in
  // batches.
  if (text->pgp) {
    batch(text->cGlyphs, text->pgp);
  } else {
    STROBJ_vEnumStart(text);
    for (bool more = true; more;) {
      ULONG n = 0;
      GLYPHPOS* glyphs = nullptr;
      more = STROBJ_bEnum(text, &n, &glyphs);
      // An empty batch ends the loop even if the engine reports more to come, which would
      // otherwise repeat without end.
      if (!n || !glyphs) break;
      batch(n, glyphs);
    }
  }

  if (!xlOut) SetHpgl2Mode(p, false);
  for (RECTL* r = extra; r && !AllZero(*r); ++r)
    if (!PclBitBlt(p, surface, nullptr, nullptr, clip, nullptr, r, nullptr, nullptr, fore, origin, kPatternCopy))
      complete = FALSE;
  return complete;
}

}  // namespace

BOOL PclTextAsGraphics(DriverPdev* pdev, SURFOBJ* surface, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra,
                       RECTL* opaque, BRUSHOBJ* fore, BRUSHOBJ* back, POINTL* origin, MIX mix) {
  return TextAsGraphics(pdev, false, surface, text, font, clip, extra, opaque, fore, back, origin, mix);
}

BOOL XlTextAsGraphics(DriverPdev* pdev, SURFOBJ* surface, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra,
                      RECTL* opaque, BRUSHOBJ* fore, BRUSHOBJ* back, POINTL* origin, MIX mix) {
  return TextAsGraphics(pdev, true, surface, text, font, clip, extra, opaque, fore, back, origin, mix);
}
