// The engine's block transfers: EngBitBlt with the full ROP4 (with a mask, or, when the
// halves differ and no mask is given, the source as the mask, or without a source the
// brush's foreground), EngCopyBits, and the
// stretches EngStretchBlt and EngStretchBltROP in the four stretch modes, mirrored when
// one of the rectangles is inverted. Sources of all six formats reach 1- and 24-bit
// destinations through the colour translation.
#include "raster.h"

#include <algorithm>
#include <cstring>

using namespace standin::engine;
using namespace standin::engine::internal;

namespace {

// How a source's pixels become destination values.
struct SourceMap {
  // Borrowed, not owned: the map has to be dropped before the source surface or its translation
  // goes away.
  const SURFOBJ* so = nullptr;
  ULONG bpp = 0;
  ULONG format = 0;
  XLATEOBJ* xlate = nullptr;
  std::vector<ULONG> table;  // indexed sources: value per index (device index or colour)
  int oneBit = -1;           // 1-bit source onto 1 bit: 0 copy, 1 invert, 2 all 0, 3 all 1
  bool rgbOrder = false;     // a direct source without translation, red first
  std::vector<ULONG> own;    // an indexed source's own colours when there is no translation
};

// Precomputes how source values become destination values, so the pixel loops need only MapValue.
// The result depends on the target's depth, so it is built once the target is known. The source
// must not be null.
SourceMap MapSource(const Target& t, SURFOBJ* source, XLATEOBJ* xlate) {
  SourceMap m;
  m.so = source;
  m.bpp = BitsPerPixel(source->iBitmapFormat);
  m.format = source->iBitmapFormat;
  m.xlate = xlate;
  // Without a translation a source's pixels keep the colours of its own palette, or of
  // its format when it has none.
  SurfaceColors own = ColorsOf(source);
  m.rgbOrder = !xlate && own.rgbOrder;
  if (!xlate && own.indexed) m.own = own.colors;
  // With at most 256 possible values, the translation and the nearest-colour search run once per
  // index here instead of once per pixel.
  if (m.bpp <= 8) {
    m.table.resize(size_t(1) << m.bpp);
    for (ULONG i = 0; i < m.table.size(); ++i) {
      // An index beyond the source's own palette falls back to TranslatePixel, as does any index
      // when a translation is given.
      ULONG color = !xlate && own.indexed && i < own.colors.size() ? own.colors[i] & 0xFFFFFF
                                                                   : TranslatePixel(xlate, m.format, i);
      m.table[i] = t.bpp == 1 ? NearestIndex(t, color) : color;
    }
    // Sums up the two table entries so whole bytes can be handled at once. Entries 0 and 1 give
    // copy (0), 1 and 0 give invert (1), 0 and 0 give constant zero (2), 1 and 1 give constant one
    // (3).
    if (m.bpp == 1 && t.bpp == 1) m.oneBit = m.table[0] == 0 ? (m.table[1] ? 0 : 2) : (m.table[1] ? 3 : 1);
  }
  return m;
}

inline ULONG MapValue(const Target& t, const SourceMap& m, ULONG v) {
  // Indexed sources end here. A value past the table uses entry 0 rather than reading out of
  // bounds.
  if (!m.table.empty()) return m.table[v < m.table.size() ? v : 0];
  ULONG color = m.rgbOrder ? (v & 0xFFFFFF) : TranslatePixel(m.xlate, m.format, v);
  return t.bpp == 1 ? NearestIndex(t, color) : color;
}

// The colour of a source value, whatever the destination.
inline ULONG SourceColor(const SourceMap& m, ULONG v) {
  // Unlike MapValue, this never reduces to a device index, so the stretch can combine several
  // pixels as colours before the result is fitted to the destination.
  if (m.rgbOrder) return v & 0xFFFFFF;
  // The own list is filled only for an indexed source without a translation. In other cases it is
  // empty and the value falls through to TranslatePixel.
  if (v < m.own.size()) return m.own[v] & 0xFFFFFF;
  return TranslatePixel(m.xlate, m.format, v);
}

// The leftmost pixel is the highest bit of a byte: k = 10 sets 0x20 in byte 1. It can only set
// bits, so callers count on a buffer that starts out zero.
inline void SetBit(BYTE* bits, LONG k) { bits[k >> 3] |= BYTE(0x80 >> (k & 7)); }

// Bytes that hold pixels, rounded up and without row padding: 13 pixels at 1 bit take 2 bytes. The
// product is formed in 64 bits so a wide surface doesn't overflow.
LONG RowBytesOf(const SURFOBJ* so) {
  return LONG((int64_t(so->sizlBitmap.cx) * BitsPerPixel(so->iBitmapFormat) + 7) / 8);
}

// Raw bits of a surface row (1 bit: the bits; deeper: value not 0), from pixel `from`.
void RawBits(const SURFOBJ* so, LONG sy, LONG from, LONG xb, LONG x0, LONG x1, BYTE* bits) {
  ULONG bpp = BitsPerPixel(so->iBitmapFormat);
  // A row outside the surface leaves the bits as they came, so as a mask it selects nothing.
  if (sy < 0 || sy >= so->sizlBitmap.cy) return;
  // lDelta is negative for a bottom-up surface; the signed 64-bit product makes the step go
  // backwards correctly.
  const BYTE* row = static_cast<const BYTE*>(so->pvScan0) + int64_t(sy) * so->lDelta;
  if (bpp == 1) {
    // Copies from xb on, not from x0, because bit 0 of the buffer stands for pixel xb. Bits left
    // of x0 may therefore be filled in as well.
    CopyBits(row, RowBytesOf(so), from, x1 - xb, bits);
    return;
  }
  for (LONG x = x0; x < x1; ++x) {
    LONG sx = from + (x - xb);
    if (sx >= 0 && sx < so->sizlBitmap.cx && PixelValue(so, sx, sy, bpp)) SetBit(bits, x - xb);
  }
}

// True for a surface the pixel loops can read directly: it has pixel memory and a format with a
// known depth.
bool Bitmap(const SURFOBJ* so) { return so && so->pvScan0 && BitsPerPixel(so->iBitmapFormat); }

RECTL Normalized(const RECTL& r) {
  return RECTL{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
               std::max(r.top, r.bottom)};
}

// The part of the rectangle that drawing can change. A trivial clip doesn't limit anything, so its
// bounds are not consulted.
RECTL AffectedOf(CLIPOBJ* clip, const RECTL& rect) {
  if (clip && clip->iDComplexity != DC_TRIVIAL) return Intersect(rect, clip->rclBounds);
  return rect;
}

// Shared body of EngBitBlt and EngCopyBits. It splits the ROP4, settles what serves as the mask,
// cuts the rectangle, then describes the operation through DrawOp callbacks that RunDraw calls for
// spans of the clipped rectangles.
BOOL Blit(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
          POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4) {
  if (!target || !targetRect) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The low byte applies where the mask is set, the next one where it is clear. 0xAACC thus copies
  // the source under set mask bits and keeps the destination elsewhere. Equal halves make the mask
  // irrelevant.
  BYTE fg = BYTE(rop4), bg = BYTE(rop4 >> 8);
  bool needBrush = UsesPattern(fg) || UsesPattern(bg);
  // Without a mask the source is the mask, or, for a brush-only operation, the brush's
  // foreground (a hatch or pattern on a transparent background).
  bool brushAsMask = !mask && fg != bg && !source && needBrush && !UsesSource(fg) && !UsesSource(bg);
  bool sourceAsMask = !mask && fg != bg && !brushAsMask;
  // The source is also required when neither half reads it but it stands in for the mask, since
  // its raw pixels then choose between the halves.
  bool needSource = UsesSource(fg) || UsesSource(bg) || sourceAsMask;
  // Parameters are checked only where the operation uses them: a mask of the wrong depth passes
  // when both halves are equal, and a brush may be null when no half uses a pattern.
  if ((needSource && !Bitmap(source)) || (needBrush && !brush) ||
      (mask && fg != bg && (!Bitmap(mask) || BitsPerPixel(mask->iBitmapFormat) != 1))) {
    // A needed source that exists but has no readable pixels reports a pixel format error; a
    // missing source, brush or usable mask reports a parameter error.
    EngSetLastError(needSource && source && !Bitmap(source) ? DWORD(ERROR_INVALID_PIXEL_FORMAT) : DWORD(ERROR_INVALID_PARAMETER));
    return FALSE;
  }
  RECTL rect = Normalized(*targetRect);
  POINTL sp = sourcePoint ? *sourcePoint : POINTL{0, 0};
  POINTL mp = maskPoint ? *maskPoint : POINTL{0, 0};
  // Cut the rectangle to what the source and the mask hold.
  if (needSource)
    rect = Intersect(rect, RECTL{rect.left - sp.x, rect.top - sp.y, rect.left - sp.x + source->sizlBitmap.cx,
                                 rect.top - sp.y + source->sizlBitmap.cy});
  if (mask && fg != bg)
    rect = Intersect(rect, RECTL{rect.left - mp.x, rect.top - mp.y, rect.left - mp.x + mask->sizlBitmap.cx,
                                 rect.top - mp.y + mask->sizlBitmap.cy});
  // The points belong to the corner of the uncut rectangle, so the offsets must come from it and
  // not from the cut one. With left 10 and source x 3, dx is -7, and destination column 12 reads
  // source column 5.
  RECTL original = Normalized(*targetRect);
  LONG dx = sp.x - original.left, dy = sp.y - original.top;
  LONG mdx = mp.x - original.left, mdy = mp.y - original.top;
  return WithTarget(target, AffectedOf(clip, rect), [&](Target& t) -> BOOL {
    std::vector<RECTL> rects;
    if (!ClipRects(clip, Intersect(rect, t.bounds), rects)) return FALSE;
    Paint paint;
    if (needBrush && !MakePaint(t, brush, brushOrigin, paint)) return FALSE;
    DrawOp op;
    op.fg = fg;
    op.bg = bg;
    // Points at the local paint, which stays alive until RunDraw below has returned.
    op.paint = needBrush ? &paint : nullptr;
    SourceMap map;
    if (needSource) map = MapSource(t, source, xlate);
    if (UsesSource(fg) || UsesSource(bg)) {
      // A 1-bit destination takes packed bits counted from xb, a deeper one takes a colour per
      // pixel counted from x0. The two callbacks therefore index their buffers differently.
      if (t.bpp == 1)
        op.sourceBits = [&](LONG y, LONG xb, LONG x0, LONG x1, BYTE* bits) {
          LONG sy = y + dy;
          if (map.oneBit >= 0) {
            // Both source values map to the same bit, so the source isn't read. For constant zero
            // the buffer is left as it came.
            if (map.oneBit >= 2) {
              if (map.oneBit == 3) memset(bits, 0xFF, size_t((x1 - xb + 7) / 8));
              return;
            }
            // A plain bit copy, shifted by dx. The invert case below then flips whole bytes,
            // including bits before x0 or after x1.
            RawBits(source, sy, xb + dx, xb, x0, x1, bits);
            if (map.oneBit == 1)
              for (LONG i = 0; i < (x1 - xb + 7) / 8; ++i) bits[i] = BYTE(~bits[i]);
            return;
          }
          for (LONG x = x0; x < x1; ++x)
            if (MapValue(t, map, PixelValue(source, x + dx, sy, map.bpp))) SetBit(bits, x - xb);
        };
      else
        op.sourceColors = [&](LONG y, LONG x0, LONG x1, ULONG* colors) {
          for (LONG x = x0; x < x1; ++x) *colors++ = MapValue(t, map, PixelValue(source, x + dx, y + dy, map.bpp));
        };
    }
    op.paintSelectsMask = brushAsMask;
    if (fg != bg && !brushAsMask) {
      // The source used as its own mask is tested by raw pixel value, not by translated colour: in
      // a deeper source, any value other than 0 counts as set.
      SURFOBJ* m = mask ? mask : source;
      LONG ox = mask ? mdx : dx, oy = mask ? mdy : dy;
      // Captured by value because m, ox and oy end with this block, while RunDraw calls the
      // function later. The source callbacks can capture by reference since their variables
      // outlive RunDraw.
      op.mask = [=](LONG y, LONG xb, LONG x0, LONG x1, BYTE* bits) { RawBits(m, y + oy, xb + ox, xb, x0, x1, bits); };
    }
    RunDraw(t, rects, op);
    return TRUE;
  });
}

// Bayer order of an 8 x 8 cell, for the halftone onto one bit.
const BYTE kBayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                           {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                           {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                           {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};

// Weighted brightness from 0 to 255 with red in the low byte: pure red, 0x0000FF, gives 255 * 30 /
// 100 = 76.
inline ULONG Gray(ULONG c) { return ((c & 0xFF) * 30 + (c >> 8 & 0xFF) * 59 + (c >> 16 & 0xFF) * 11) / 100; }

}  // namespace

extern "C" ZB_API BOOL WINAPI EngBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
                                        XLATEOBJ* xlate, RECTL* targetRect, POINTL* sourcePoint, POINTL* maskPoint,
                                        BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4) {
  return Blit(target, source, mask, clip, xlate, targetRect, sourcePoint, maskPoint, brush, brushOrigin, rop4);
}

extern "C" ZB_API BOOL WINAPI EngCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate,
                                          RECTL* targetRect, POINTL* sourcePoint) {
  // 0xCCCC is a plain source copy in both halves, so neither a mask nor a brush comes into play.
  return Blit(target, source, nullptr, clip, xlate, targetRect, sourcePoint, nullptr, nullptr, nullptr, 0xCCCC);
}

extern "C" ZB_API BOOL WINAPI EngStretchBltROP(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
                                               XLATEOBJ* xlate, COLORADJUSTMENT*, POINTL* halftoneOrigin,
                                               RECTL* targetRect, RECTL* sourceRect, POINTL* maskPoint, ULONG mode,
                                               BRUSHOBJ* brush, DWORD rop4) {
  // The source must be readable here whatever the ROP says, because its size also decides which
  // destination pixels are affected.
  if (!target || !targetRect || !sourceRect || !Bitmap(source) || mode < BLACKONWHITE || mode > HALFTONE) {
    EngSetLastError(source && !Bitmap(source) ? DWORD(ERROR_INVALID_PIXEL_FORMAT) : DWORD(ERROR_INVALID_PARAMETER));
    return FALSE;
  }
  BYTE fg = BYTE(rop4), bg = BYTE(rop4 >> 8);
  bool needBrush = UsesPattern(fg) || UsesPattern(bg);
  if ((needBrush && !brush) || (mask && fg != bg && (!Bitmap(mask) || BitsPerPixel(mask->iBitmapFormat) != 1))) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Inverting both rectangles cancels out, so only a difference between them mirrors. It has to be
  // read before they are normalized, which loses the direction.
  bool mirrorX = (targetRect->right < targetRect->left) != (sourceRect->right < sourceRect->left);
  bool mirrorY = (targetRect->bottom < targetRect->top) != (sourceRect->bottom < sourceRect->top);
  RECTL d = Normalized(*targetRect), s = Normalized(*sourceRect);
  int64_t dw = d.right - d.left, dh = d.bottom - d.top, sw = s.right - s.left, sh = s.bottom - s.top;
  // An empty rectangle is a successful no-op. The return also keeps the divisions by dw and dh in
  // span away from zero.
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return TRUE;
  POINTL ht = halftoneOrigin ? *halftoneOrigin : POINTL{0, 0};
  POINTL mp = maskPoint ? *maskPoint : POINTL{0, 0};
  // Source span [first, last) of destination column i (and likewise for rows), taken in
  // 64 bits; a span outside the source leaves the destination pixel alone.
  auto span = [](int64_t i, int64_t n, int64_t from, int64_t size, bool mirror, int64_t& a, int64_t& b) {
    // Mirroring swaps the destination position, not the source span: with n = 3, column 0 takes
    // the span of column 2.
    int64_t j = mirror ? n - 1 - i : i;
    // Both ends use the same formula, so neighbouring spans meet without gaps when shrinking. With
    // 8 source columns onto 3, column 1 covers 8 / 3 = 2 up to 16 / 3 = 5.
    a = from + j * size / n;
    b = from + (j + 1) * size / n;
    // When enlarging, a span can round to nothing; it then takes one pixel. With 3 columns onto 8,
    // column 1 gives 0 and 0 and becomes [0, 1).
    if (b <= a) b = a + 1;
  };
  return WithTarget(target, AffectedOf(clip, d), [&](Target& t) -> BOOL {
    std::vector<RECTL> rects;
    if (!ClipRects(clip, Intersect(d, t.bounds), rects)) return FALSE;
    Paint paint;
    if (needBrush && !MakePaint(t, brush, nullptr, paint)) return FALSE;
    SourceMap map = MapSource(t, source, xlate);
    // The colour (24 bits) or device index (1 bit) of a destination pixel, or false when
    // its span lies outside the source.
    auto sample = [&](LONG x, LONG y, ULONG& out) -> bool {
      int64_t ax, bx, ay, by;
      span(x - d.left, dw, s.left, sw, mirrorX, ax, bx);
      span(y - d.top, dh, s.top, sh, mirrorY, ay, by);
      // A span partly outside the source shrinks to the part inside, and the samples come from
      // that part alone.
      ax = std::max<int64_t>(ax, 0), ay = std::max<int64_t>(ay, 0);
      bx = std::min<int64_t>(bx, source->sizlBitmap.cx), by = std::min<int64_t>(by, source->sizlBitmap.cy);
      if (ax >= bx || ay >= by) return false;
      // COLORONCOLOR keeps the span's first pixel and drops the rest. A single pixel needs no
      // combining in the other modes either, except HALFTONE, which still has to dither it onto 1
      // bit.
      if (mode == COLORONCOLOR || (bx - ax == 1 && by - ay == 1 && mode != HALFTONE)) {
        ULONG v = PixelValue(source, LONG(ax), LONG(ay), map.bpp);
        out = MapValue(t, map, v);
        return true;
      }
      // At most 4 x 4 samples of the span.
      int64_t nx = std::min<int64_t>(bx - ax, 4), ny = std::min<int64_t>(by - ay, 4);
      // The neutral start for each mode: white for the AND of BLACKONWHITE, black for the OR of
      // WHITEONBLACK.
      ULONG acc = mode == BLACKONWHITE ? 0xFFFFFF : 0;
      ULONG r = 0, g = 0, b = 0, n = 0;
      for (int64_t iy = 0; iy < ny; ++iy)
        for (int64_t ix = 0; ix < nx; ++ix) {
          LONG sx = LONG(ax + ix * (bx - ax) / nx), sy = LONG(ay + iy * (by - ay) / ny);
          // Colours, not mapped values: for a 1-bit destination the table holds device indices,
          // which can't be averaged or combined by channel.
          ULONG c = SourceColor(map, PixelValue(source, sx, sy, map.bpp));
          if (mode == BLACKONWHITE) acc &= c;
          else if (mode == WHITEONBLACK) acc |= c;
          r += c & 0xFF, g += c >> 8 & 0xFF, b += c >> 16 & 0xFF, ++n;
        }
      // HALFTONE averages each channel separately; the other two modes use the combined colour as
      // it is.
      ULONG color = mode == HALFTONE ? ((r / n) | (g / n) << 8 | (b / n) << 16) : acc;
      if (t.bpp != 1) {
        out = color;
      } else if (mode == HALFTONE) {
        // Thresholds run from 2 to 254, so black never passes and white always does. Gray 128
        // passes the cells 0 to 31 (31 * 4 + 2 = 126), half of the 64. The halftone origin shifts
        // the pattern, and & 7 wraps negative distances too.
        ULONG threshold = kBayer[(y - ht.y) & 7][(x - ht.x) & 7] * 4 + 2;
        out = NearestIndex(t, Gray(color) > threshold ? 0xFFFFFF : 0);
      } else {
        out = NearestIndex(t, color);
      }
      return true;
    };
    DrawOp op;
    op.fg = fg;
    op.bg = bg;
    op.paint = needBrush ? &paint : nullptr;
    // Marks the pixels whose clamped span still holds source pixels. It must apply the same test
    // as sample, which has no value to offer for the others.
    op.affected = [&](LONG y, LONG xb, LONG x0, LONG x1, BYTE* bits) {
      int64_t ay, by;
      span(y - d.top, dh, s.top, sh, mirrorY, ay, by);
      // The row test comes first: if the whole row misses the source, no column needs checking.
      if (std::max<int64_t>(ay, 0) >= std::min<int64_t>(by, source->sizlBitmap.cy)) return;
      for (LONG x = x0; x < x1; ++x) {
        int64_t ax, bx;
        span(x - d.left, dw, s.left, sw, mirrorX, ax, bx);
        if (std::max<int64_t>(ax, 0) < std::min<int64_t>(bx, source->sizlBitmap.cx)) SetBit(bits, x - xb);
      }
    };
    if (t.bpp == 1)
      op.sourceBits = [&](LONG y, LONG xb, LONG x0, LONG x1, BYTE* bits) {
        ULONG v;
        for (LONG x = x0; x < x1; ++x)
          if (sample(x, y, v) && v) SetBit(bits, x - xb);
      };
    else
      op.sourceColors = [&](LONG y, LONG x0, LONG x1, ULONG* colors) {
        // Pixels without a sample still get an entry, 0, so that later colours stay at their place
        // in the buffer.
        ULONG v = 0;
        for (LONG x = x0; x < x1; ++x) *colors++ = sample(x, y, v) ? v : 0;
      };
    if (fg != bg) {
      SURFOBJ* m = mask ? mask : source;
      // m is copied because it ends with this block; everything else captured outlives RunDraw.
      op.mask = [&, m](LONG y, LONG xb, LONG x0, LONG x1, BYTE* bits) {
        int64_t ay, by;
        span(y - d.top, dh, s.top, sh, mirrorY, ay, by);
        // The mask is laid over the source rectangle, with the mask point at its top left corner,
        // and is scaled along with it. With s.top 4 and mp.y 0, source row 6 reads mask row 2. The
        // source as its own mask needs no shift.
        LONG my = LONG(ay) + (mask ? mp.y - s.top : 0);
        if (my < 0 || my >= m->sizlBitmap.cy) return;
        ULONG bpp = BitsPerPixel(m->iBitmapFormat);
        for (LONG x = x0; x < x1; ++x) {
          int64_t ax, bx;
          span(x - d.left, dw, s.left, sw, mirrorX, ax, bx);
          // One mask pixel, at the start of the span, decides for the whole destination pixel.
          // Positions outside the mask leave the bit clear and so take the background half.
          LONG mx = LONG(ax) + (mask ? mp.x - s.left : 0);
          if (mx >= 0 && mx < m->sizlBitmap.cx && PixelValue(m, mx, my, bpp)) SetBit(bits, x - xb);
        }
      };
    }
    RunDraw(t, rects, op);
    return TRUE;
  });
}

// Passing no brush is fine here, as neither 0xCC nor 0xAA uses a pattern.
extern "C" ZB_API BOOL WINAPI EngStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
                                            XLATEOBJ* xlate, COLORADJUSTMENT* adjust, POINTL* halftoneOrigin,
                                            RECTL* targetRect, RECTL* sourceRect, POINTL* maskPoint, ULONG mode) {
  // With a mask, the mask selects the source and the destination stays elsewhere.
  return EngStretchBltROP(target, source, mask, clip, xlate, adjust, halftoneOrigin, targetRect, sourceRect,
                          maskPoint, mode, nullptr, mask ? 0xAACC : 0xCCCC);
}
