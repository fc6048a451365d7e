// The engine's own text: EngTextOut paints the opaque rectangle with the background
// brush, each glyph's bits with the foreground brush and the mix, and the extra
// rectangles (underline, strike-out) with the foreground brush, all inside the clip.
#include "fonts.h"
#include "raster.h"

#include <algorithm>
#include <cstring>

using namespace standin::engine;
using namespace standin::engine::internal;

namespace {

// Borrows the glyph bits from the font or the caller. The box is in surface pixels, with right and
// bottom exclusive.
struct PlacedGlyph {
  const GLYPHBITS* bits;
  RECTL box;
};

// Only the low byte, the foreground mix, is used. Values outside 1 to 16 draw as R2_COPYPEN.
BYTE MixRop(MIX mix) {
  ULONG r = mix & 0xFF;
  return Rop2ToRop3(r >= 1 && r <= 16 ? r : R2_COPYPEN);
}

// An empty rectangle adds nothing, so the zero rectangle that the area may start from does not
// stretch it to the origin.
RECTL Union(const RECTL& a, const RECTL& b) {
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  return RECTL{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

}  // namespace

extern "C" ZB_API BOOL WINAPI EngTextOut(SURFOBJ* surface, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra,
                                         RECTL* opaque, BRUSHOBJ* fore, BRUSHOBJ* back, POINTL* origin, MIX mix) {
  if (!surface || !text || !font || (opaque && !back) || !fore) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Collect the glyphs with their boxes.
  std::vector<PlacedGlyph> placed;
  EngineFont* f = FontOf(font);
  auto take = [&](ULONG count, GLYPHPOS* glyphs) {
    for (ULONG i = 0; i < count; ++i) {
      POINTL at = glyphs[i].ptl;
      // With a fixed increment, positions are computed from the first glyph of the array passed
      // in, and the other ptl values are ignored.
      if (text->ulCharInc && i) at = POINTL{glyphs[0].ptl.x + LONG(i * text->ulCharInc), glyphs[0].ptl.y};
      const GLYPHBITS* gb = nullptr;
      if (glyphs[i].pgdf && glyphs[i].pgdf->pgb) gb = glyphs[i].pgdf->pgb;
      // Bits carried by the GLYPHPOS come first; the engine font is asked only if there are none.
      // Without an engine font such glyphs are skipped.
      if (!gb && f) {
        GLYPHDATA* d = GlyphFor(f, glyphs[i].hg, FO_GLYPHBITS);
        if (d) gb = d->gdf.pgb;
      }
      if (!gb || gb->sizlBitmap.cx <= 0 || gb->sizlBitmap.cy <= 0) continue;
      // ptlOrigin leads from the pen position to the top left of the bits. A pen at (100, 50) with
      // origin (1, -12) and an 8 by 12 glyph gives the box 101, 38, 109, 50.
      LONG left = at.x + gb->ptlOrigin.x, top = at.y + gb->ptlOrigin.y;
      placed.push_back(PlacedGlyph{gb, RECTL{left, top, left + gb->sizlBitmap.cx, top + gb->sizlBitmap.cy}});
    }
  };
  if (text->pgp) {
    take(text->cGlyphs, text->pgp);
  } else {
    STROBJ_vEnumStart(text);
    BOOL more;
    // The last batch arrives together with FALSE, so it is taken before the loop condition is
    // tested.
    do {
      ULONG count = 0;
      GLYPHPOS* glyphs = nullptr;
      more = STROBJ_bEnum(text, &count, &glyphs);
      if (glyphs) take(count, glyphs);
    } while (more);
  }
  std::vector<RECTL> extras;
  // The list has no count; it ends at the first rectangle whose four sides are all 0.
  for (RECTL* r = extra; r && !(r->left == 0 && r->top == 0 && r->right == 0 && r->bottom == 0); ++r) extras.push_back(*r);
  RECTL area = opaque ? *opaque : RECTL{0, 0, 0, 0};
  for (const PlacedGlyph& g : placed) area = Union(area, g.box);
  for (const RECTL& r : extras) area = Union(area, r);
  if (clip && clip->iDComplexity != DC_TRIVIAL) area = Intersect(area, clip->rclBounds);
  return WithTarget(surface, area, [&](Target& t) -> BOOL {
    std::vector<RECTL> rects;
    if (!ClipRects(clip, Intersect(area, t.bounds), rects)) return FALSE;
    Paint forePaint, backPaint;
    // Both paints are made before the first draw, so a brush that fails leaves nothing half
    // painted.
    if (!MakePaint(t, fore, origin, forePaint)) return FALSE;
    if (opaque && !MakePaint(t, back, origin, backPaint)) return FALSE;
    auto fill = [&](const RECTL& box, const Paint& paint) {
      std::vector<RECTL> parts;
      for (const RECTL& r : rects) {
        RECTL c = Intersect(r, box);
        if (!IsEmpty(c)) parts.push_back(c);
      }
      DrawOp op;
      // 0xF0 is the PATCOPY operation: the brush replaces the surface, so the mix does not affect
      // the opaque and extra rectangles.
      op.fg = op.bg = 0xF0;
      op.paint = &paint;
      RunDraw(t, parts, op);
    };
    // Order matters: the background must go down before the glyphs, and the extra rectangles come
    // last, on top of both.
    if (opaque) fill(*opaque, backPaint);
    BYTE rop = MixRop(mix);
    for (const PlacedGlyph& g : placed) {
      std::vector<RECTL> parts;
      for (const RECTL& r : rects) {
        RECTL c = Intersect(r, g.box);
        if (!IsEmpty(c)) parts.push_back(c);
      }
      if (parts.empty()) continue;
      // Glyph rows are padded to whole bytes, not to 32 bits: a width of 10 takes 2 bytes.
      LONG rowBytes = (g.bits->sizlBitmap.cx + 7) / 8;
      DrawOp op;
      op.fg = op.bg = rop;
      op.paint = &forePaint;
      // Supplies the mask for one row, where bit 0 stands for pixel xb and set bits are painted.
      op.affected = [&](LONG y, LONG xb, LONG, LONG x1, BYTE* bits) {
        LONG gy = y - g.box.top;
        if (gy < 0 || gy >= g.bits->sizlBitmap.cy) return;
        CopyBits(g.bits->aj + gy * rowBytes, rowBytes, xb - g.box.left, x1 - xb, bits);
        // Bits past the glyph's width are padding.
        LONG end = g.box.right - xb;
        // With the box ending at 109, xb = 104 and x1 = 112, bits 5 to 7 are cleared. The lower
        // bound of 0 covers a span that starts to the right of the glyph.
        for (LONG k = std::max<LONG>(end, 0); k < x1 - xb; ++k) bits[k >> 3] &= BYTE(~(0x80 >> (k & 7)));
      };
      RunDraw(t, parts, op);
    }
    for (const RECTL& r : extras) fill(r, forePaint);
    return TRUE;
  });
}
