// The engine's own path drawing: EngFillPath (winding and alternate), EngStrokePath
// (cosmetic lines with their style runs in the device's style units; geometric lines
// with width, joins, caps, miter limit and styles taken through the transform),
// EngStrokeAndFillPath, EngLineTo and EngPaint. Cairo (antialiasing off) gives the
// coverage of fills and wide lines, one-pixel cosmetic lines are stepped here, and the
// mix is applied over the coverage by the raster core.
#include "raster.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace standin::engine;
using namespace standin::engine::internal;

namespace {

// Coordinates beyond this many pixels are brought into the band before they reach the
// rasterizer, whose fixed point would otherwise wrap them.
constexpr double kGuard = double(1 << 21);
// In bytes, at one bit per pixel: an area 32768 pixels wide takes 4096 bytes a row and may have at
// most 65536 rows.
constexpr uint64_t kCoverageLimit = 256u << 20;

// A mask with one bit per pixel, the leftmost pixel in the high bit of its byte. Column xb and row
// y0 are its top left corner in surface coordinates. Row does no range check, so y must lie from
// y0 to y0 + h - 1.
struct Coverage {
  LONG xb = 0, y0 = 0, w = 0, h = 0;
  size_t stride = 0;
  std::vector<BYTE> bits;
  BYTE* Row(LONG y) { return bits.data() + size_t(y - y0) * stride; }
};

// Mirrors the bits of a byte by swapping halves, then pairs, then neighbours: 0x01 becomes 0x10,
// 0x40 and finally 0x80.
BYTE Reverse(BYTE b) {
  b = BYTE((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = BYTE((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return BYTE((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

bool MakeCoverage(const Target& t, const RECTL& area, Coverage& c) {
  // The mask begins at the aligned column rather than at area.left, so that Apply can copy its
  // rows by whole bytes.
  c.xb = AlignedStart(t, area.left);
  c.y0 = area.top;
  c.w = area.right - c.xb;
  c.h = area.bottom - area.top;
  // Rows are rounded up to four bytes, as cairo does for its one-bit images, which lets Collect
  // copy row by row: 33 pixels take 8 bytes.
  c.stride = size_t((c.w + 31) / 32) * 4;
  // The product is formed in 64 bits and tested before anything is allocated, so a huge area fails
  // with an error code instead of an exhausted allocation.
  if (uint64_t(c.stride) * uint64_t(c.h) > kCoverageLimit) {
    EngSetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  c.bits.assign(c.stride * size_t(c.h), 0);
  return true;
}

// Pixel (i, j) is lit when its centre (i, j) lies inside; cairo samples at i + 0.5.
struct CairoCanvas {
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  Coverage* c = nullptr;
  // With a one-bit image and antialiasing off, a pixel is either fully covered or not at all. The
  // canvas keeps a pointer to the coverage, which must outlive it.
  explicit CairoCanvas(Coverage& cov) : c(&cov) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_A1, cov.w, cov.h);
    cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
  }
  ~CairoCanvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  // Maps surface coordinates to the canvas, with whole numbers falling on pixel centres: with xb
  // at 32, x = 40 lands on 8.5, the middle of canvas column 8. Resetting the matrix first keeps
  // repeated calls from adding up.
  void Origin() {
    cairo_identity_matrix(cr);
    cairo_translate(cr, -c->xb + 0.5, -c->y0 + 0.5);
  }
  void Clip(const std::vector<RECTL>& rects) {
    Origin();
    cairo_new_path(cr);
    // The half pixel taken off here cancels the one Origin adds, so the clip edges fall exactly
    // between pixels: with xb at 32, a left edge of 40 becomes 8.0.
    for (const RECTL& r : rects) cairo_rectangle(cr, r.left - 0.5, r.top - 0.5, r.right - r.left, r.bottom - r.top);
    // The winding rule makes overlapping rectangles a plain union; the even-odd rule would punch
    // holes where two overlap.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_clip(cr);
  }
  // Takes cairo's bits (first pixel in the low bit on this machine) into the coverage.
  void Collect() {
    // Cairo may hold back drawing, so it must be flushed before its memory is read directly.
    cairo_surface_flush(surface);
    const BYTE* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (LONG y = 0; y < c->h; ++y) {
      const BYTE* in = data + size_t(y) * stride;
      BYTE* out = c->bits.data() + size_t(y) * c->stride;
      for (size_t i = 0; i < c->stride; ++i) out[i] |= Reverse(in[i]);
    }
  }
};

// A path's figures in pixels (floating), with curves kept for cairo or flattened when
// the figure must be brought into the guard band.
struct Figure {
  std::vector<std::pair<bool, std::vector<std::pair<double, double>>>> pieces;  // bezier?, points
  std::pair<double, double> start;
  bool closed = false;
  bool resetStyle = true;
};

// Converts 28.4 to pixels and reports through outside whether any point, control points included,
// passes the guard band. A coordinate can reach 2^27 pixels while the band ends at 2^21, so this
// can really happen.
std::vector<Figure> Figures(EnginePath* p, bool& outside) {
  std::vector<Figure> figures;
  outside = false;
  auto px = [&](const POINTFIX& pt) {
    std::pair<double, double> v{pt.x / 16.0, pt.y / 16.0};
    if (std::fabs(v.first) > kGuard || std::fabs(v.second) > kGuard) outside = true;
    return v;
  };
  for (const Subpath& s : p->subpaths) {
    Figure f;
    f.start = px(s.start);
    f.closed = s.closed;
    for (const PathPiece& piece : s.pieces) {
      std::vector<std::pair<double, double>> pts;
      for (const POINTFIX& pt : piece.points) pts.push_back(px(pt));
      f.pieces.push_back({piece.bezier, std::move(pts)});
    }
    figures.push_back(std::move(f));
  }
  return figures;
}

// Flattens every curve and brings the figure into the guard band: closed figures are
// clipped to it (their area inside stays exact), open ones have their points held in it.
void IntoGuardBand(std::vector<Figure>& figures) {
  for (Figure& f : figures) {
    std::vector<std::pair<double, double>> poly{f.start};
    auto last = f.start;
    for (auto& piece : f.pieces) {
      if (!piece.first) {
        for (auto& pt : piece.second) poly.push_back(pt), last = pt;
        continue;
      }
      // The bound i + 2 leaves out points that do not complete a triple.
      for (size_t i = 0; i + 2 < piece.second.size(); i += 3) {
        auto p0 = last, p1 = piece.second[i], p2 = piece.second[i + 1], p3 = piece.second[i + 2];
        // Each curve becomes 32 chords. Counting starts at 1 because the curve's first point is
        // already in the polygon, and at k = 32 the weights leave exactly p3, so the next piece
        // joins without a gap.
        for (int k = 1; k <= 32; ++k) {
          double u = k / 32.0, v = 1 - u;
          poly.push_back({v * v * v * p0.first + 3 * v * v * u * p1.first + 3 * v * u * u * p2.first + u * u * u * p3.first,
                          v * v * v * p0.second + 3 * v * v * u * p1.second + 3 * v * u * u * p2.second +
                              u * u * u * p3.second});
        }
        last = p3;
      }
    }
    if (f.closed) {
      // Sutherland-Hodgman against the four edges of the band.
      for (int edge = 0; edge < 4; ++edge) {
        auto inside = [&](const std::pair<double, double>& p) {
          switch (edge) {
            case 0: return p.first >= -kGuard;
            case 1: return p.first <= kGuard;
            case 2: return p.second >= -kGuard;
            default: return p.second <= kGuard;
          }
        };
        // Used only for an edge with one end inside and one outside, so the two ends differ in the
        // tested coordinate and the divisor is not zero. With a at 10 pixels within the right
        // limit and b at 30 beyond it, t is 10 / 40 = 0.25.
        auto cut = [&](const std::pair<double, double>& a, const std::pair<double, double>& b) {
          double limit = (edge == 0 || edge == 2) ? -kGuard : kGuard;
          double t = (edge < 2) ? (limit - a.first) / (b.first - a.first) : (limit - a.second) / (b.second - a.second);
          return std::pair<double, double>{a.first + t * (b.first - a.first), a.second + t * (b.second - a.second)};
        };
        std::vector<std::pair<double, double>> out;
        for (size_t i = 0; i < poly.size(); ++i) {
          // The index wraps, so the closing edge from the last point to the first is clipped like
          // the others.
          auto a = poly[i], b = poly[(i + 1) % poly.size()];
          if (inside(a)) {
            out.push_back(a);
            if (!inside(b)) out.push_back(cut(a, b));
          } else if (inside(b)) {
            out.push_back(cut(a, b));
          }
        }
        poly.swap(out);
        if (poly.empty()) break;
      }
    } else {
      // Clamping keeps the number and order of the points, but a line whose end lies outside the
      // band changes its slope.
      for (auto& pt : poly)
        pt = {std::clamp(pt.first, -kGuard, kGuard), std::clamp(pt.second, -kGuard, kGuard)};
    }
    // A figure clipped away altogether keeps no pieces and a start of (0, 0). In every case only
    // line pieces remain afterwards, which the stepping of cosmetic lines relies on.
    f.start = poly.empty() ? std::pair<double, double>{0, 0} : poly[0];
    f.pieces.clear();
    if (poly.size() > 1) f.pieces.push_back({false, {poly.begin() + 1, poly.end()}});
  }
}

// Cairo turns points into canvas coordinates as they are added, so the matrix from Origin must
// already be set. Closing through cairo_close_path gives a stroke a join at the start point
// instead of two caps.
void Trace(cairo_t* cr, const std::vector<Figure>& figures) {
  cairo_new_path(cr);
  for (const Figure& f : figures) {
    cairo_move_to(cr, f.start.first, f.start.second);
    for (auto& piece : f.pieces) {
      if (!piece.first) {
        for (auto& pt : piece.second) cairo_line_to(cr, pt.first, pt.second);
      } else {
        for (size_t i = 0; i + 2 < piece.second.size(); i += 3)
          cairo_curve_to(cr, piece.second[i].first, piece.second[i].second, piece.second[i + 1].first,
                         piece.second[i + 1].second, piece.second[i + 2].first, piece.second[i + 2].second);
      }
    }
    if (f.closed) cairo_close_path(cr);
  }
}

// The pixels a path may touch, widened by grow pixels, with right and bottom exclusive. The guard
// limit is applied before the conversion to LONG, so huge values cannot overflow it. For x from 10
// to 20 pixels and a grow of 2, the left is floor(8) - 1 = 7 and the right ceil(22) + 2 = 24.
RECTL PathArea(EnginePath* p, double grow) {
  RECTFX b;
  PATHOBJ_vGetBounds(&p->po, &b);
  auto lo = [&](FIX v) { return LONG(std::floor(std::max(v / 16.0 - grow, -kGuard))) - 1; };
  auto hi = [&](FIX v) { return LONG(std::ceil(std::min(v / 16.0 + grow, kGuard))) + 2; };
  return RECTL{lo(b.xLeft), lo(b.yTop), hi(b.xRight), hi(b.yBottom)};
}

// Widths and styles are unions: LA_GEOMETRIC decides whether the float or the integer member is
// read, here and in all later steps. Infinite, undefined or negative lengths are refused before
// they reach cairo or a conversion to LONG. Zero entries pass.
bool ValidLine(const LINEATTRS* line) {
  if (!line) return false;
  if (line->cstyle && !line->pstyle) return false;
  if (line->fl & LA_GEOMETRIC) {
    if (!std::isfinite(line->elWidth.e) || line->elWidth.e < 0 || !std::isfinite(line->eMiterLimit)) return false;
    for (ULONG i = 0; i < line->cstyle; ++i)
      if (!std::isfinite(line->pstyle[i].e) || line->pstyle[i].e < 0) return false;
    return std::isfinite(line->elStyleState.e);
  }
  if (line->elWidth.l < 0) return false;
  for (ULONG i = 0; i < line->cstyle; ++i)
    if (line->pstyle[i].l < 0) return false;
  return true;
}

// Also true when there are no styles. Callers draw such a line solid, because cairo takes a dash
// list of only zeros as an error and the stepped lines would have a period of zero.
bool AllZeroStyles(const LINEATTRS* line, bool geometric) {
  for (ULONG i = 0; i < line->cstyle; ++i)
    if (geometric ? line->pstyle[i].e != 0 : line->pstyle[i].l != 0) return false;
  return true;
}

// One-pixel cosmetic lines, stepped along their major axis; the style advances by the
// device's style step per pixel and each entry lasts entry x denStyleStep units.
struct CosmeticStyle {
  std::vector<LONG> entries;  // in style units
  LONG total = 0;
  LONG position = 0;
  LONG xStep = 1, yStep = 1;
  // Turns every other pixel on by counting pixels, without regard to the style steps or entries.
  bool alternate = false;
  bool startGap = false;
  LONG alternateCount = 0;
  // Finds the entry that holds the position within the period; even entries are drawn and odd ones
  // are gaps, the reverse with startGap. With entries 6 and 2, position 15 leaves 7 after the
  // modulo, 1 after the first entry, and so lies in the gap.
  bool On() const {
    if (alternate) return (alternateCount & 1) == 0;
    if (entries.empty() || total == 0) return true;
    LONG p = position % total;
    for (size_t i = 0; i < entries.size(); ++i) {
      if (p < entries[i]) return ((i & 1) == 0) != startGap;
      p -= entries[i];
    }
    return true;
  }
  void Advance(bool xMajor) {
    ++alternateCount;
    position += xMajor ? xStep : yStep;
  }
};

// Points outside the mask are dropped, so lines may run past it freely. For a pixel 10 columns
// from xb, byte 1 gets the bit 0x20.
void SetCoverage(Coverage& c, LONG x, LONG y) {
  if (x < c.xb || x >= c.xb + c.w || y < c.y0 || y >= c.y0 + c.h) return;
  c.Row(y)[(x - c.xb) >> 3] |= BYTE(0x80 >> ((x - c.xb) & 7));
}

// Integer stepping with an error term. From (0, 0) to (4, 2) it visits (0, 0), (1, 0), (2, 1) and
// (3, 1). The style advances on gaps and on pixels outside the mask too, so clipping does not
// shift the dashes. A segment of zero length draws nothing and leaves the style as it was.
void CosmeticSegment(Coverage& c, LONG x0, LONG y0, LONG x1, LONG y1, CosmeticStyle& style) {
  LONG dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  LONG sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  bool xMajor = dx >= dy;
  LONG steps = xMajor ? dx : dy;
  LONG err = (xMajor ? dx : dy) / 2;
  LONG x = x0, y = y0;
  for (LONG i = 0; i < steps; ++i) {  // the last pixel is left to the next segment
    if (style.On()) SetCoverage(c, x, y);
    style.Advance(xMajor);
    if (xMajor) {
      x += sx;
      err -= dy;
      if (err < 0) y += sy, err += dx;
    } else {
      y += sy;
      err -= dx;
      if (err < 0) x += sx, err += dy;
    }
  }
}

// Does for stepped lines what cairo's clip does for the rest. The spans of all rectangles are
// joined into one row before masking, since masking with each in turn would keep only their
// intersection.
void ClipCoverage(Coverage& c, const std::vector<RECTL>& rects) {
  std::vector<BYTE> keep(c.stride);
  for (LONG y = c.y0; y < c.y0 + c.h; ++y) {
    std::fill(keep.begin(), keep.end(), 0);
    for (const RECTL& r : rects) {
      if (y < r.top || y >= r.bottom) continue;
      for (LONG x = std::max(r.left, c.xb); x < std::min(r.right, c.xb + c.w); ++x)
        keep[size_t(x - c.xb) >> 3] |= BYTE(0x80 >> ((x - c.xb) & 7));
    }
    BYTE* row = c.Row(y);
    for (size_t i = 0; i < c.stride; ++i) row[i] &= keep[i];
  }
}

// The operation of a mix: its foreground ROP2 where the brush paints its foreground, its
// background ROP2 where a hatch shows its background (a missing one repeats the other).
DrawOp MixOp(MIX mix, const Paint& paint) {
  DrawOp op;
  ULONG fgMix = mix & 0xFF, bgMix = (mix >> 8) & 0xFF;
  // A foreground out of range counts as a plain copy, and a background out of range repeats the
  // foreground: 0x000D gives 13 for both, 0x0B0D gives 13 and 11.
  if (fgMix < 1 || fgMix > 16) fgMix = R2_COPYPEN;
  if (bgMix < 1 || bgMix > 16) bgMix = fgMix;
  op.fg = Rop2ToRop3(fgMix);
  op.bg = Rop2ToRop3(bgMix);
  // Only the address is kept, so the paint must live until RunDraw has returned.
  op.paint = &paint;
  op.paintSelectsMask = true;
  return op;
}

BOOL Apply(Target& t, Coverage& c, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix) {
  Paint paint;
  if (!MakePaint(t, brush, brushOrigin, paint)) return FALSE;
  DrawOp op = MixOp(mix, paint);
  // Supplies the mask for one row, copying whole bytes from the column xb that the caller names.
  // For rows outside the coverage it leaves bits as it found them.
  op.affected = [&](LONG y, LONG xb, LONG x0, LONG x1, BYTE* bits) {
    if (y < c.y0 || y >= c.y0 + c.h) return;
    // Both rows start at the same destination byte.
    memcpy(bits, c.Row(y) + ((xb - c.xb) >> 3), size_t((x1 - xb + 7) / 8));
  };
  RECTL area{c.xb, c.y0, c.xb + c.w, c.y0 + c.h};
  RunDraw(t, {area}, op);
  return TRUE;
}

enum class Kind { Fill, Stroke };

// Common body of fills and strokes. It checks the arguments, estimates the area touched, builds a
// one-bit coverage limited to the clip, and only then paints through it, so a failure while the
// coverage is made leaves the pixels alone. For a fill, line may be null; each use of it depends
// on the kind.
BOOL DrawPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush, POINTL* brushOrigin,
              LINEATTRS* line, MIX mix, FLONG options, Kind kind) {
  EnginePath* p = FindObject<EnginePath>(path, kPathMagic);
  if (!so || !p || (kind == Kind::Stroke && !ValidLine(line))) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Stays the identity for fills and cosmetic lines, which never read the transform.
  XFORML m{1, 0, 0, 1, 0, 0};
  bool geometric = kind == Kind::Stroke && (line->fl & LA_GEOMETRIC);
  if (geometric && xform && (!XformMatrix(xform, m) || !FiniteMatrix(m))) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  double width = 0;
  if (kind == Kind::Stroke) {
    if (geometric) {
      // The longer of the matrix rows turns the width into pixels for the area estimate only;
      // factors of 2 and 3 make a width of 4 count as 12. The real pen shape comes from the matrix
      // given to cairo below.
      double scale = std::max(std::hypot(m.eM11, m.eM12), std::hypot(m.eM21, m.eM22));
      width = line->elWidth.e * scale;
    } else {
      width = line->elWidth.l;
    }
  }
  // Mitred corners can reach far beyond the line, so they get extra room: a 12 pixel line with a
  // miter limit of 10 grows the area by 6 + 2 + 120 = 128 pixels.
  RECTL area = PathArea(p, width / 2 + 2 + (geometric && line->iJoin == JOIN_MITER ? width * line->eMiterLimit : 0));
  RECTL affected = clip && clip->iDComplexity != DC_TRIVIAL ? Intersect(area, clip->rclBounds) : area;
  return WithTarget(so, affected, [&](Target& t) -> BOOL {
    std::vector<RECTL> rects;
    RECTL limit = Intersect(affected, t.bounds);
    if (!ClipRects(clip, limit, rects)) return FALSE;
    // A path that is wholly clipped away is a success with nothing to draw.
    if (rects.empty()) return TRUE;
    Coverage c;
    if (!MakeCoverage(t, limit, c)) return FALSE;
    bool outside;
    std::vector<Figure> figures = Figures(p, outside);
    // Curves are flattened here only when a point lies outside the band; otherwise cairo receives
    // them as curves.
    if (outside) IntoGuardBand(figures);
    // Widths 0 and 1 are both drawn as one-pixel lines. Wider cosmetic lines go to cairo with the
    // others.
    bool cosmeticThin = kind == Kind::Stroke && !geometric && line->elWidth.l <= 1;
    if (cosmeticThin) {
      Device* d = DeviceOf(t.device);
      CosmeticStyle style;
      if (d && d->haveInfo) {
        // At least 1, since a step of zero would leave the style position standing still.
        style.xStep = std::max<LONG>(d->gdi.xStyleStep, 1);
        style.yStep = std::max<LONG>(d->gdi.yStyleStep, 1);
      }
      LONG den = d && d->haveInfo ? d->gdi.denStyleStep : 1;
      if (den <= 0) den = 1;  // a step of 0 (below 25 dpi) counts as 1
      style.alternate = line->fl & LA_ALTERNATE;
      style.startGap = line->fl & LA_STARTGAP;
      if (!style.alternate && !AllZeroStyles(line, false))
        for (ULONG i = 0; i < line->cstyle; ++i) {
          // Scaling by den brings the entries to the unit of the steps. Entries 3 and 1 with den 3
          // become 9 and 3; a step of 3 per pixel then draws 3 pixels and skips 1.
          style.entries.push_back(line->pstyle[i].l * den);
          style.total += line->pstyle[i].l * den;
        }
      style.position = line->elStyleState.l;
      auto pixel = [](const std::pair<double, double>& pt) {
        // Adding a half and taking the floor rounds halves the same way on both sides of zero: 2.5
        // becomes 3 and -2.5 becomes -2.
        return std::pair<LONG, LONG>{LONG(std::floor(pt.first + 0.5)), LONG(std::floor(pt.second + 0.5))};
      };
      std::vector<Figure> flat = figures;
      // Stepping knows only straight segments, so curves are flattened here even when every point
      // is inside the band.
      IntoGuardBand(flat);
      // One style object serves all figures, so the dash pattern runs on from one figure to the
      // next.
      for (const Figure& f : flat) {
        auto cur = pixel(f.start);
        for (auto& piece : f.pieces)
          for (auto& pt : piece.second) {
            auto next = pixel(pt);
            CosmeticSegment(c, cur.first, cur.second, next.first, next.second, style);
            cur = next;
          }
        // The closing segment ends at the start pixel, which the first segment already visited. An
        // open figure has no such segment, and its very last pixel stays undrawn.
        if (f.closed) {
          auto first = pixel(f.start);
          CosmeticSegment(c, cur.first, cur.second, first.first, first.second, style);
        }
      }
      ClipCoverage(c, rects);
    } else {
      CairoCanvas canvas(c);
      // Clipping must come before Trace because cairo_clip uses up the current path. It is also
      // done before the pen's matrix is set, as the rectangles are in pixels.
      canvas.Clip(rects);
      canvas.Origin();
      Trace(canvas.cr, figures);
      if (kind == Kind::Fill) {
        // Must be set again here, since Clip left the winding rule in force.
        cairo_set_fill_rule(canvas.cr, (options & FP_WINDINGMODE) ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        cairo_fill(canvas.cr);
      } else {
        cairo_matrix_t matrix;
        double det = double(m.eM11) * m.eM22 - double(m.eM12) * m.eM21;
        // Cairo rejects a matrix that cannot be inverted, so a transform that flattens everything
        // falls back to an unscaled pen.
        if (geometric && det != 0)
          cairo_matrix_init(&matrix, m.eM11, m.eM12, m.eM21, m.eM22, -c.xb + 0.5, -c.y0 + 0.5);
        else
          cairo_matrix_init(&matrix, 1, 0, 0, 1, -c.xb + 0.5, -c.y0 + 0.5);
        // The path is already stored in canvas coordinates, so changing the matrix now shapes only
        // the pen and the dashes. With eM11 = 2, eM22 = 1 and a width of 4, vertical lines come
        // out 8 pixels wide and horizontal ones 4.
        cairo_set_matrix(canvas.cr, &matrix);
        cairo_set_line_width(canvas.cr, geometric ? line->elWidth.e : double(line->elWidth.l));
        // Wide cosmetic lines get round caps and joins whatever the line attributes ask for.
        ULONG cap = geometric ? line->iEndCap : ENDCAP_ROUND, join = geometric ? line->iJoin : JOIN_ROUND;
        cairo_set_line_cap(canvas.cr, cap == ENDCAP_BUTT     ? CAIRO_LINE_CAP_BUTT
                                      : cap == ENDCAP_SQUARE ? CAIRO_LINE_CAP_SQUARE
                                                             : CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(canvas.cr, join == JOIN_BEVEL  ? CAIRO_LINE_JOIN_BEVEL
                                       : join == JOIN_MITER ? CAIRO_LINE_JOIN_MITER
                                                            : CAIRO_LINE_JOIN_ROUND);
        cairo_set_miter_limit(canvas.cr, std::max(1.0f, line->eMiterLimit));
        if (line->cstyle && !AllZeroStyles(line, geometric)) {
          std::vector<double> dashes;
          Device* d = DeviceOf(t.device);
          double unit = 1;
          // Converts style entries to pixels for wide cosmetic lines: with denStyleStep 3 and
          // xStyleStep 1, an entry of 4 lasts 12 pixels. The x step serves lines in every
          // direction here.
          if (!geometric && d && d->haveInfo)
            unit = double(std::max<LONG>(d->gdi.denStyleStep, 1)) / std::max<LONG>(d->gdi.xStyleStep, 1);
          for (ULONG i = 0; i < line->cstyle; ++i)
            dashes.push_back(geometric ? line->pstyle[i].e : line->pstyle[i].l * unit);
          double offset = geometric ? line->elStyleState.e : line->elStyleState.l * unit;
          // Skipping the length of the first dash makes the line begin in the first gap: dashes 6
          // and 2 start at offset 6. The test of cstyle above ensures that dashes[0] exists.
          if (line->fl & LA_STARTGAP) offset += dashes[0];
          cairo_set_dash(canvas.cr, dashes.data(), int(dashes.size()), offset);
        }
        cairo_stroke(canvas.cr);
      }
      // Cairo remembers its first error and ignores later calls, so this one test covers
      // everything since the canvas was made. It must precede Collect, which reads the image
      // memory.
      if (cairo_status(canvas.cr) != CAIRO_STATUS_SUCCESS) {
        EngSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
      canvas.Collect();
    }
    return Apply(t, c, brush, brushOrigin, mix);
  });
}

}  // namespace

extern "C" ZB_API BOOL WINAPI EngFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush,
                                          POINTL* brushOrigin, MIX mix, FLONG options) {
  return DrawPath(surface, path, clip, nullptr, brush, brushOrigin, nullptr, mix, options, Kind::Fill);
}

extern "C" ZB_API BOOL WINAPI EngStrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform,
                                            BRUSHOBJ* brush, POINTL* brushOrigin, LINEATTRS* line, MIX mix) {
  return DrawPath(surface, path, clip, xform, brush, brushOrigin, line, mix, 0, Kind::Stroke);
}

extern "C" ZB_API BOOL WINAPI EngStrokeAndFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform,
                                                   BRUSHOBJ* stroke, LINEATTRS* line, BRUSHOBJ* fill,
                                                   POINTL* brushOrigin, MIX mix, FLONG options) {
  // Checked before the fill, so that bad line attributes cannot leave a filled shape without its
  // outline.
  if (!ValidLine(line)) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The fill goes first so that the stroke lies over its edge; if the fill fails, the stroke is
  // not tried.
  return DrawPath(surface, path, clip, nullptr, fill, brushOrigin, nullptr, mix, options, Kind::Fill) &&
         DrawPath(surface, path, clip, xform, stroke, brushOrigin, line, mix, 0, Kind::Stroke);
}

// Draws through a temporary path as a solid cosmetic line one pixel wide. Because of the stepping
// rule the pixel at (x2, y2) is left out, so chained calls do not touch a shared point twice. The
// bounds argument is ignored.
extern "C" ZB_API BOOL WINAPI EngLineTo(SURFOBJ* surface, CLIPOBJ* clip, BRUSHOBJ* brush, LONG x1, LONG y1, LONG x2,
                                        LONG y2, RECTL*, MIX mix) {
  PATHOBJ* path = CreatePath();
  POINTFIX end{LTOFX(x2), LTOFX(y2)};
  PathMoveTo(path, POINTFIX{LTOFX(x1), LTOFX(y1)});
  PathLineTo(path, &end, 1);
  LINEATTRS line{};
  line.elWidth.l = 1;
  BOOL ok = DrawPath(surface, path, clip, nullptr, brush, nullptr, &line, mix, 0, Kind::Stroke);
  // The path is freed whether or not the drawing succeeded, since nothing else holds it.
  EngDeletePath(path);
  return ok;
}

// Needs no coverage: without an affected callback in the operation, the clip rectangles alone
// limit what is painted.
extern "C" ZB_API BOOL WINAPI EngPaint(SURFOBJ* surface, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix) {
  if (!surface || !brush) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  RECTL whole{0, 0, surface->sizlBitmap.cx, surface->sizlBitmap.cy};
  // A trivial clip imposes no limit, so its bounds are not read.
  RECTL affected = clip && clip->iDComplexity != DC_TRIVIAL ? Intersect(whole, clip->rclBounds) : whole;
  return WithTarget(surface, affected, [&](Target& t) -> BOOL {
    std::vector<RECTL> rects;
    if (!ClipRects(clip, Intersect(affected, t.bounds), rects)) return FALSE;
    Paint paint;
    if (!MakePaint(t, brush, brushOrigin, paint)) return FALSE;
    RunDraw(t, rects, MixOp(mix, paint));
    return TRUE;
  });
}
