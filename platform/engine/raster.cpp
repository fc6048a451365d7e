// The engine's raster core (raster.h): destinations, brushes as paint, the raster
// operation over 1-bit rows a word at a time and over 24- and 32-bit rows a pixel at a
// time, and the temporary bitmap that stands for part of a device surface.
#include "raster.h"

#include <algorithm>
#include <cstring>

namespace standin::engine::internal {
namespace {

// The copy allows any alignment. Byte order within the word does not matter, because the
// operations are purely bitwise and Store32 puts the bytes back in the same order.
inline uint32_t Load32(const BYTE* p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}
inline void Store32(BYTE* p, uint32_t v) { memcpy(p, &v, 4); }

// Bit i of the code is the result for P, S and D equal to bits 2, 1 and 0 of i. Each set bit adds
// the term that is 1 exactly for that combination: bit 5 adds P & ~S & D.
uint32_t GenericRop(BYTE rop, uint32_t P, uint32_t S, uint32_t D) {
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i)
    if (rop >> i & 1) r |= ((i & 4) ? P : ~P) & ((i & 2) ? S : ~S) & ((i & 1) ? D : ~D);
  return r;
}

// The listed codes are shortcuts with the same result as GenericRop. A code can be checked by
// putting 0xF0, 0xCC and 0xAA for P, S and D: 0xCC | 0xAA is 0xEE. The inverting cases also set
// bits above a byte or a 24-bit colour, so callers with narrower operands must cut the result.
inline uint32_t Rop3(BYTE rop, uint32_t P, uint32_t S, uint32_t D) {
  switch (rop) {
    case 0x00: return 0;
    case 0xFF: return ~0u;
    case 0xAA: return D;
    case 0xCC: return S;
    case 0xF0: return P;
    case 0x55: return ~D;
    case 0x33: return ~S;
    case 0x0F: return ~P;
    case 0x66: return S ^ D;
    case 0x5A: return P ^ D;
    case 0x88: return S & D;
    case 0xEE: return S | D;
    case 0xC0: return P & S;
    case 0xA0: return P & D;
    case 0xFA: return P | D;
    case 0xBB: return ~S | D;
    case 0x22: return ~S & D;
    case 0x44: return S & ~D;
    case 0x99: return ~(S ^ D);
    default: return GenericRop(rop, P, S, D);
  }
}

// A pixel of a 24- or 32-bit destination; the fourth byte of a 32-bit pixel is unused
// and written as 0.
ULONG ReadColor(const Target& t, const BYTE* px) {
  return t.rgbOrder ? (ULONG(px[0]) | ULONG(px[1]) << 8 | ULONG(px[2]) << 16)
                    : (ULONG(px[2]) | ULONG(px[1]) << 8 | ULONG(px[0]) << 16);
}
void WriteColor(const Target& t, BYTE* px, ULONG c) {
  if (t.rgbOrder) {
    px[0] = BYTE(c), px[1] = BYTE(c >> 8), px[2] = BYTE(c >> 16);
  } else {
    px[0] = BYTE(c >> 16), px[1] = BYTE(c >> 8), px[2] = BYTE(c);
  }
  if (t.bpp == 32) px[3] = 0;
}

// The % operator keeps the sign of the dividend, so pixels left of or above a brush origin need
// the correction: -3 with a tile of 8 gives 5. The modulus must be positive.
inline LONG Mod(LONG a, LONG m) {
  LONG r = a % m;
  return r < 0 ? r + m : r;
}

// Squared distance is enough for comparing; its largest value, 3 * 255 * 255, fits an int.
ULONG Distance(ULONG a, ULONG b) {
  int dr = int(a & 0xFF) - int(b & 0xFF), dg = int(a >> 8 & 0xFF) - int(b >> 8 & 0xFF),
      db = int(a >> 16 & 0xFF) - int(b >> 16 & 0xFF);
  return ULONG(dr * dr + dg * dg + db * db);
}

}  // namespace

// The high nibble holds the results for P = 1 and the low nibble those for P = 0, so the pattern
// matters only if they differ: 0xF0 needs it, 0xCC does not.
bool UsesPattern(BYTE rop3) { return ((rop3 >> 4) ^ rop3) & 0x0F; }
// Shifting by 2 lines up each result for S = 1 with its partner for S = 0; 0x33 keeps the four
// positions where S is 0.
bool UsesSource(BYTE rop3) { return ((rop3 >> 2) ^ rop3) & 0x33; }

// Codes 1 to 16 become a four-entry truth table over P and D, which is repeated for both values of
// S, so the result never needs a source. For 13 the table is 1100 in binary, set where P is 1, and
// the result is 0xF0.
BYTE Rop2ToRop3(ULONG rop2) {
  ULONG table = (rop2 - 1) & 0x0F;  // bit (P << 1 | D)
  BYTE rop3 = 0;
  for (int i = 0; i < 8; ++i) {
    int p = i >> 2 & 1, d = i & 1;
    if (table >> (p << 1 | d) & 1) rop3 |= BYTE(1 << i);
  }
  return rop3;
}

RECTL Intersect(const RECTL& a, const RECTL& b) {
  RECTL r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  // Rectangles that do not meet would come out inverted; they become all zeros, so a width or
  // height taken from the result is never negative.
  if (IsEmpty(r)) r = RECTL{0, 0, 0, 0};
  return r;
}

// Success with an empty list means that nothing is visible, which differs from the false returned
// for an unusable clip. The list is also empty on failure.
bool ClipRects(CLIPOBJ* clip, const RECTL& limit, std::vector<RECTL>& out) {
  out.clear();
  std::vector<RECTL> rects;
  bool trivial;
  if (!ClipRegionOf(clip, rects, trivial)) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // A trivial clip restricts nothing, so the limit itself stands in as the one rectangle.
  if (trivial) rects.assign(1, limit);
  for (const RECTL& r : rects) {
    RECTL c = Intersect(r, limit);
    if (!IsEmpty(c)) out.push_back(c);
  }
  return true;
}

bool MakeTarget(SURFOBJ* so, LONG ox, LONG oy, Target& t) {
  t = Target{};
  if (!so || !so->pvScan0) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  ULONG bpp = BitsPerPixel(so->iBitmapFormat);
  if (bpp != 1 && bpp != 24 && bpp != 32) {
    EngSetLastError(ERROR_INVALID_PIXEL_FORMAT);
    return false;
  }
  t.so = so;
  t.scan0 = static_cast<BYTE*>(so->pvScan0);
  t.delta = so->lDelta;
  t.bpp = bpp;
  SurfaceColors colors = ColorsOf(so);
  t.rgbOrder = colors.rgbOrder;
  if (bpp == 1) {
    // Palette entries that are absent default to black for index 0 and white for index 1.
    t.colors[0] = colors.colors.size() > 0 ? colors.colors[0] & 0xFFFFFF : 0;
    t.colors[1] = colors.colors.size() > 1 ? colors.colors[1] & 0xFFFFFF : 0xFFFFFF;
  }
  Surface* s = SurfaceOf(so);
  t.device = s ? s->device : nullptr;
  t.ox = ox;
  t.oy = oy;
  // Drawing code works in device coordinates throughout; subtracting ox and oy gives the position
  // in the bitmap.
  t.bounds = RECTL{ox, oy, ox + so->sizlBitmap.cx, oy + so->sizlBitmap.cy};
  return true;
}

ULONG NearestIndex(const Target& t, ULONG color) {
  color &= 0xFFFFFF;
  // A tie goes to index 0, since index 1 must be strictly nearer.
  return Distance(color, t.colors[1]) < Distance(color, t.colors[0]) ? 1 : 0;
}

// Byte boundaries are counted from the bitmap's own left edge, not from device x 0. With ox 100
// and x0 113 the offset 13 rounds down to 8, giving 108. The mask rounds down for negative offsets
// too.
LONG AlignedStart(const Target& t, LONG x0) { return t.ox + ((x0 - t.ox) & ~7); }

// Each output byte joins the tail of one source byte to the head of the next. From -3, first is -1
// and shift is 5, so the output starts with three zero bits and then the top five bits of row[0].
// Whole bytes are written, so bits past `count` in the last one may be set and the caller must
// mask them.
void CopyBits(const BYTE* row, LONG size, LONG from, LONG count, BYTE* out) {
  auto byteAt = [&](LONG i) -> unsigned { return (i >= 0 && i < size) ? row[i] : 0u; };
  LONG bytes = (count + 7) / 8;
  LONG first = from >> 3;  // floor for negatives too
  int shift = int(from & 7);
  if (!shift) {
    for (LONG i = 0; i < bytes; ++i) out[i] = BYTE(byteAt(first + i));
    return;
  }
  for (LONG i = 0; i < bytes; ++i)
    out[i] = BYTE((byteAt(first + i) << shift) | (byteAt(first + i + 1) >> (8 - shift)));
}

// Coordinates are not checked here, so the caller must keep them inside the bitmap. The row offset
// is signed, which lets a negative lDelta step upwards through memory. In packed formats the
// leftmost pixel sits in the highest bits.
ULONG PixelValue(const SURFOBJ* so, LONG x, LONG y, ULONG bpp) {
  const BYTE* row = static_cast<const BYTE*>(so->pvScan0) + int64_t(y) * so->lDelta;
  switch (bpp) {
    case 1: return row[x >> 3] >> (7 - (x & 7)) & 1;
    case 4: return (x & 1) ? row[x >> 1] & 15 : row[x >> 1] >> 4;
    case 8: return row[x];
    case 16: return ULONG(row[2 * x]) | ULONG(row[2 * x + 1]) << 8;
    case 24: return ULONG(row[3 * x]) | ULONG(row[3 * x + 1]) << 8 | ULONG(row[3 * x + 2]) << 16;
    case 32: {
      ULONG v;
      memcpy(&v, row + 4 * x, 4);
      return v;
    }
    default: return 0;
  }
}

// The result holds finished device indices or colours, so the row painters only have to index the
// tile. A missing brush succeeds with a single 0 and `none` set.
bool MakePaint(const Target& t, BRUSHOBJ* brush, const POINTL* origin, Paint& paint) {
  paint = Paint{};
  if (origin) paint.origin = *origin;
  if (!brush) {
    paint.none = true;
    paint.colors.assign(1, 0);
    return true;
  }
  auto solid = [&](ULONG color) {
    color &= 0xFFFFFF;
    if (t.bpp != 1) {
      paint.colors.assign(1, color);
      return;
    }
    // An exact palette colour stays solid and never reaches the driver's dither hook.
    if (color == t.colors[0] || color == t.colors[1]) {
      paint.colors.assign(1, color == t.colors[1] ? 1 : 0);
      return;
    }
    // Other colours tile the driver's dither cell (bit set: white) when it makes one.
    auto dither =
        reinterpret_cast<PFN_DrvDitherColor>(reinterpret_cast<void*>(DriverFunction(t.device, INDEX_DrvDitherColor)));
    // The cell is 32 rows of 32 bits, four bytes to a row.
    ULONG cell[32];
    Device* d = DeviceOf(t.device);
    if (dither && d && dither(d->pdev, DM_DEFAULT, color, cell) == DCR_DRIVER) {
      // Set bits mean white, whichever index that is: on a palette with white at index 0 they
      // become 0 and clear bits become 1.
      ULONG white = NearestIndex(t, 0xFFFFFF);
      paint.w = paint.h = 32;
      paint.colors.resize(32 * 32);
      const BYTE* bytes = reinterpret_cast<const BYTE*>(cell);
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
          paint.colors[y * 32 + x] = (bytes[y * 4 + x / 8] >> (7 - x % 8) & 1) ? white : 1 - white;
      return;
    }
    // Without a usable dither cell the colour falls back to the nearer index over the whole area.
    paint.colors.assign(1, NearestIndex(t, color));
  };
  // Hatch and pattern pixels are matched one by one and never dithered, as they already form a
  // tile.
  auto device = [&](ULONG color) { return t.bpp != 1 ? (color & 0xFFFFFF) : NearestIndex(t, color); };
  EngineBrush* b = FindObject<EngineBrush>(brush, kBrushMagic);
  // This test comes before the check of `b`, so a solid colour works even for a brush the engine
  // has no record of.
  if (brush->iSolidColor != 0xFFFFFFFF) {
    solid(brush->iSolidColor);
    return true;
  }
  if (!b) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (b->kind == BrushKind::Hatch) {
    paint.w = paint.h = 8;
    paint.colors.resize(64);
    paint.foreground.resize(64);
    ULONG fg = device(b->foreground), bg = device(b->background);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        // Bit 7 of a hatch row is the leftmost column. The flags are kept beside the colours so
        // that RunDraw can use them as a mask.
        bool on = kHatchRows[b->style][y] >> (7 - x) & 1;
        paint.colors[y * 8 + x] = on ? fg : bg;
        paint.foreground[y * 8 + x] = on;
      }
    return true;
  }
  SURFOBJ* pattern = EngLockSurface(b->pattern);
  if (!pattern) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  ULONG bpp = BitsPerPixel(pattern->iBitmapFormat);
  paint.w = pattern->sizlBitmap.cx;
  paint.h = pattern->sizlBitmap.cy;
  paint.colors.resize(size_t(paint.w) * paint.h);
  for (LONG y = 0; y < paint.h; ++y)
    for (LONG x = 0; x < paint.w; ++x)
      paint.colors[size_t(y) * paint.w + x] =
          device(TranslatePixel(b->xlate, pattern->iBitmapFormat, PixelValue(pattern, x, y, bpp)));
  return true;
}

namespace {

// The tiled path only sets bits, so the row must arrive zeroed. Painting starts at the byte
// boundary xb, before the rectangle's own left edge; RunDraw's coverage row later discards the
// extra pixels.
void PaintBits(const Target& t, const Paint& paint, LONG y, LONG xb, LONG x1, BYTE* bits) {
  if (paint.colors.size() == 1) {
    memset(bits, paint.colors[0] ? 0xFF : 0, size_t((x1 - xb + 7) / 8));
    return;
  }
  LONG py = Mod(y - paint.origin.y, paint.h);
  const ULONG* row = paint.colors.data() + size_t(py) * paint.w;
  // The phase is computed once and then wrapped by comparison. With xb 16, origin 3 and width 8
  // the row starts at tile column 5.
  LONG px = Mod(xb - paint.origin.x, paint.w);
  for (LONG x = xb; x < x1; ++x) {
    if (row[px]) bits[(x - xb) >> 3] |= BYTE(0x80 >> ((x - xb) & 7));
    if (++px == paint.w) px = 0;
  }
}

void PaintForeground(const Paint& paint, LONG y, LONG xb, LONG x1, BYTE* bits) {
  LONG py = Mod(y - paint.origin.y, paint.h);
  const BYTE* row = paint.foreground.data() + size_t(py) * paint.w;
  LONG px = Mod(xb - paint.origin.x, paint.w);
  for (LONG x = xb; x < x1; ++x) {
    if (row[px]) bits[(x - xb) >> 3] |= BYTE(0x80 >> ((x - xb) & 7));
    if (++px == paint.w) px = 0;
  }
}

// Unlike the bit rows, out[0] is pixel x0 itself, with no rounding to a byte boundary.
void PaintColors(const Paint& paint, LONG y, LONG x0, LONG x1, ULONG* out) {
  if (paint.colors.size() == 1) {
    std::fill(out, out + (x1 - x0), paint.colors[0]);
    return;
  }
  LONG py = Mod(y - paint.origin.y, paint.h);
  const ULONG* row = paint.colors.data() + size_t(py) * paint.w;
  LONG px = Mod(x0 - paint.origin.x, paint.w);
  for (LONG x = x0; x < x1; ++x) {
    *out++ = row[px];
    if (++px == paint.w) px = 0;
  }
}

// Needs x0 < x1 and x0 less than 8 pixels past xb. For xb 8, x0 10 and x1 21 the range is bits 2
// to 12, giving the bytes 3F F8 (hex). If the range lies in one byte, both masks cut that byte.
void RangeBits(LONG xb, LONG x0, LONG x1, BYTE* bits) {
  LONG a = x0 - xb, b = x1 - xb;  // bits [a, b)
  LONG bytes = (b + 7) / 8;
  memset(bits, 0xFF, size_t(bytes));
  bits[0] &= BYTE(0xFF >> a);
  if (b & 7) bits[bytes - 1] &= BYTE(0xFF << (8 - (b & 7)));
}

}  // namespace

// For each row, A marks the pixels that may change, M chooses between the two operations, and P
// and S hold the operands. All bit rows share the origin xb, so equal byte positions mean equal
// pixels in each of them.
void RunDraw(Target& t, const std::vector<RECTL>& rects, const DrawOp& op) {
  bool needP = op.paint && (UsesPattern(op.fg) || UsesPattern(op.bg));
  bool needS = UsesSource(op.fg) || UsesSource(op.bg);
  // When both operations are the same the mask cannot alter the result, so it is not computed.
  bool twoRops = op.fg != op.bg;
  std::vector<BYTE> A, M, P, S;
  std::vector<ULONG> Pc, Sc;
  for (const RECTL& input : rects) {
    RECTL r = Intersect(input, t.bounds);
    if (IsEmpty(r)) continue;
    LONG xb = AlignedStart(t, r.left);
    size_t bytes = size_t((r.right - xb + 7) / 8) + 8;
    A.assign(bytes, 0);
    M.assign(bytes, 0);
    P.assign(bytes, 0);
    S.assign(bytes, 0);
    if (t.bpp != 1) {
      Pc.assign(size_t(r.right - r.left), 0);
      Sc.assign(size_t(r.right - r.left), 0);
    }
    for (LONG y = r.top; y < r.bottom; ++y) {
      // Coverage is rebuilt on each row because the `affected` callback narrows it below.
      std::fill(A.begin(), A.end(), 0);
      RangeBits(xb, r.left, r.right, A.data());
      // M serves as scratch space here and is cleared again before it receives the real mask, so
      // this step has to come first.
      if (op.affected) {
        std::fill(M.begin(), M.end(), 0);
        op.affected(y, xb, r.left, r.right, M.data());
        for (size_t i = 0; i < bytes; ++i) A[i] &= M[i];
      }
      bool haveMask = false;
      if (twoRops && (op.mask || (op.paintSelectsMask && op.paint && !op.paint->foreground.empty()))) {
        std::fill(M.begin(), M.end(), 0);
        if (op.mask)
          op.mask(y, xb, r.left, r.right, M.data());
        else
          PaintForeground(*op.paint, y, xb, r.right, M.data());
        haveMask = true;
      }
      BYTE* row = t.scan0 + int64_t(y - t.oy) * t.delta;
      if (t.bpp == 1) {
        if (needP) {
          std::fill(P.begin(), P.end(), 0);
          PaintBits(t, *op.paint, y, xb, r.right, P.data());
        }
        if (needS && op.sourceBits) {
          std::fill(S.begin(), S.end(), 0);
          op.sourceBits(y, xb, r.left, r.right, S.data());
        }
        // xb lies a multiple of 8 pixels from t.ox, so the shift lands exactly on a byte and no
        // bit shifting is needed.
        BYTE* d = row + ((xb - t.ox) >> 3);
        size_t n = size_t((r.right - xb + 7) / 8);
        size_t i = 0;
        // Only full groups of four bytes are handled here; with n = 11 two words are done and the
        // loop below finishes three bytes. This keeps access within the bytes that the rectangle
        // touches.
        for (; i + 4 <= n; i += 4) {
          uint32_t a = Load32(&A[i]);
          if (!a) continue;
          uint32_t D = Load32(d + i), Pw = Load32(&P[i]), Sw = Load32(&S[i]);
          uint32_t R = Rop3(op.fg, Pw, Sw, D);
          if (haveMask) {
            uint32_t m = Load32(&M[i]);
            R = (R & m) | (Rop3(op.bg, Pw, Sw, D) & ~m);
          }
          // Bits outside the coverage are written back as they were read, which preserves
          // neighbouring pixels in shared bytes.
          Store32(d + i, (D & ~a) | (R & a));
        }
        for (; i < n; ++i) {
          uint32_t a = A[i];
          if (!a) continue;
          uint32_t D = d[i], R = Rop3(op.fg, P[i], S[i], D);
          if (haveMask) R = (R & M[i]) | (Rop3(op.bg, P[i], S[i], D) & ~uint32_t(M[i]));
          d[i] = BYTE((D & ~a) | (R & a));
        }
      } else {
        if (needP) PaintColors(*op.paint, y, r.left, r.right, Pc.data());
        if (needS && op.sourceColors) op.sourceColors(y, r.left, r.left + LONG(Sc.size()), Sc.data());
        // Coverage and mask are indexed from xb, but the colour rows from r.left; mixing the two
        // origins would shift the picture by up to 7 pixels.
        for (LONG x = r.left; x < r.right; ++x) {
          LONG k = x - xb;
          if (!(A[size_t(k >> 3)] >> (7 - (k & 7)) & 1)) continue;
          bool fg = !haveMask || (M[size_t(k >> 3)] >> (7 - (k & 7)) & 1);
          BYTE* px = row + int64_t(t.bpp / 8) * int64_t(x - t.ox);
          ULONG D = ReadColor(t, px);
          ULONG R = Rop3(fg ? op.fg : op.bg, needP ? Pc[size_t(x - r.left)] : 0, needS ? Sc[size_t(x - r.left)] : 0, D);
          WriteColor(t, px, R & 0xFFFFFF);
        }
      }
    }
  }
}

BOOL WithTarget(SURFOBJ* so, const RECTL& affected, const std::function<BOOL(Target&)>& draw) {
  if (!so) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // For an engine bitmap this area only decides whether there is anything to draw; `draw` still
  // gets the whole bitmap as its target. For a device surface it also sets the temporary's size.
  RECTL area = Intersect(affected, RECTL{0, 0, so->sizlBitmap.cx, so->sizlBitmap.cy});
  Surface* s = SurfaceOf(so);
  bool device = so->iType != STYPE_BITMAP || !so->pvScan0;
  if (!device) {
    Target t;
    // The format is checked before the empty case, so an unsupported bitmap fails even if nothing
    // would be drawn.
    if (!MakeTarget(so, 0, 0, t)) return FALSE;
    if (IsEmpty(area)) return TRUE;
    return draw(t);
  }
  // A device surface: the driver keeps the pixels, so the affected rectangle travels
  // through a temporary bitmap and the driver's copy hook, both ways.
  HDEV hdev = s ? s->device : so->hdev;
  auto copy = reinterpret_cast<PFN_DrvCopyBits>(reinterpret_cast<void*>(DriverFunction(hdev, INDEX_DrvCopyBits)));
  if (!copy || !s || !(s->hooks & HOOK_COPYBITS)) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (IsEmpty(area)) return TRUE;
  ULONG bpp = BitsPerPixel(so->iBitmapFormat);
  // Rows are rounded up to 32 bits: 33 pixels at 1 bit take 8 bytes. The 64-bit arithmetic keeps
  // the product from wrapping before it is compared with the limit.
  uint64_t bytes = ((uint64_t(area.right - area.left) * bpp + 31) / 32) * 4 * uint64_t(area.bottom - area.top);
  if (!bpp || bytes > 0x10000000u) {
    EngSetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  SIZEL size{area.right - area.left, area.bottom - area.top};
  HSURF temp = EngCreateBitmap(size, 0, so->iBitmapFormat, BMF_TOPDOWN, nullptr);
  if (!temp) {
    EngSetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  // MakeTarget takes the target's device from the surface, and MakePaint needs it to find the
  // driver's dither hook, so the association must come before drawing.
  EngAssociateSurface(temp, hdev, 0);
  SURFOBJ* tso = EngLockSurface(temp);
  RECTL whole{0, 0, size.cx, size.cy};
  POINTL from{area.left, area.top};
  // The current pixels are fetched first because an operation may read the destination, and
  // because the whole rectangle is copied back, including pixels that `draw` leaves alone.
  BOOL ok = copy(tso, so, nullptr, nullptr, &whole, &from);
  Target t;
  // The area's corner becomes the target's origin, so `draw` keeps using device coordinates: with
  // a corner at (100, 50), pixel (103, 52) is (3, 2) in the temporary.
  if (ok) ok = MakeTarget(tso, area.left, area.top, t) && draw(t);
  // After a failed draw nothing is copied back, so the device surface does not receive a partial
  // result.
  if (ok) {
    POINTL zero{0, 0};
    RECTL back = area;
    ok = copy(so, tso, nullptr, nullptr, &back, &zero);
  }
  EngUnlockSurface(tso);
  EngDeleteSurface(temp);
  return ok;
}

}  // namespace standin::engine::internal
