// Region arithmetic: every operation sweeps the bands of its inputs from top to bottom,
// combines their spans in each band and merges a band into the one above when both have
// the same spans, so results are always in the canonical banded form.
#include "platform/gdi/objects/region.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace standin::gdi {
namespace {

using Span = std::pair<LONG, LONG>;  // [left, right)

// One horizontal strip, rows top up to but not including bottom, with its spans sorted left to
// right and apart from each other. The sweeps below turn rectangle lists into bands, work on spans
// and turn the result back with RectsOf.
struct Band {
  LONG top;
  LONG bottom;
  std::vector<Span> spans;
};

// Relies on the canonical order of its input: rectangles of one band stand together and share top
// and bottom, so a change of top alone starts a new band. An unsorted list would split a band into
// several.
std::vector<Band> BandsOf(const std::vector<RECTL>& rects) {
  std::vector<Band> bands;
  for (const RECTL& r : rects) {
    if (bands.empty() || bands.back().top != r.top) bands.push_back({r.top, r.bottom, {}});
    bands.back().spans.push_back({r.left, r.right});
  }
  return bands;
}

// Appends a band below the others, merged with the last one when they touch and agree.
void AppendBand(std::vector<Band>& bands, LONG top, LONG bottom, std::vector<Span>&& spans) {
  // Strips without spans are dropped, which leaves a gap, so the bands on either side of it do not
  // touch and stay apart.
  if (spans.empty() || bottom <= top) return;
  if (!bands.empty() && bands.back().bottom == top && bands.back().spans == spans) {
    bands.back().bottom = bottom;
    return;
  }
  bands.push_back({top, bottom, std::move(spans)});
}

std::vector<RECTL> RectsOf(const std::vector<Band>& bands) {
  std::vector<RECTL> rects;
  for (const Band& b : bands)
    for (const Span& s : b.spans) rects.push_back({s.first, b.top, s.second, b.bottom});
  return rects;
}

// Sorted, disjoint, non-touching spans from any list of spans.
std::vector<Span> MergeSpans(std::vector<Span> spans) {
  // Sorting by left edge means a span can only join the last one written. Touching counts as
  // joining: [0,5) and [5,9) become [0,9).
  std::sort(spans.begin(), spans.end());
  std::vector<Span> out;
  for (const Span& s : spans) {
    if (s.second <= s.first) continue;
    if (!out.empty() && s.first <= out.back().second)
      out.back().second = std::max(out.back().second, s.second);
    else
      out.push_back(s);
  }
  return out;
}

// Decides whether a piece stays, given whether it lies in the first and in the second input.
// RGN_DIFF is the one mode here where the order of the inputs matters.
bool Keep(int mode, bool a, bool b) {
  switch (mode) {
    case RGN_AND:
      return a && b;
    case RGN_OR:
      return a || b;
    case RGN_XOR:
      return a != b;
    case RGN_DIFF:
      return a && !b;
    default:
      return b;
  }
}

// Cuts the line at every edge of both lists; between two neighbouring cuts membership cannot
// change, so testing the left end settles the piece. With a = [0,10), b = [5,15) and RGN_XOR the
// cuts are 0, 5, 10, 15 and the result is [0,5) and [10,15).
std::vector<Span> CombineSpans(const std::vector<Span>& a, const std::vector<Span>& b, int mode) {
  std::vector<LONG> xs;
  for (const Span& s : a) xs.insert(xs.end(), {s.first, s.second});
  for (const Span& s : b) xs.insert(xs.end(), {s.first, s.second});
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  std::vector<Span> out;
  size_t ia = 0, ib = 0;
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    LONG x = xs[i];
    while (ia < a.size() && a[ia].second <= x) ++ia;
    while (ib < b.size() && b[ib].second <= x) ++ib;
    bool inA = ia < a.size() && a[ia].first <= x;
    bool inB = ib < b.size() && b[ib].first <= x;
    if (!Keep(mode, inA, inB)) continue;
    // A kept piece that starts where the last one ended extends it, so the spans never touch, as
    // the canonical form demands.
    if (!out.empty() && out.back().second == x)
      out.back().second = xs[i + 1];
    else
      out.push_back({x, xs[i + 1]});
  }
  return out;
}

// The cursor only moves forward, so calls sharing one must pass y in rising order. Null means that
// no band covers row y; otherwise the pointer refers into bands and lasts only while that vector
// is unchanged.
const std::vector<Span>* SpansAt(const std::vector<Band>& bands, size_t& cursor, LONG y) {
  while (cursor < bands.size() && bands[cursor].bottom <= y) ++cursor;
  if (cursor < bands.size() && bands[cursor].top <= y) return &bands[cursor].spans;
  return nullptr;
}

}  // namespace

RECTL IntersectRects(const RECTL& a, const RECTL& b) {
  RECTL r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  // All empty results become the same zero rectangle, whatever the inputs were.
  if (RectEmpty(r)) return RECTL{0, 0, 0, 0};
  return r;
}

// The bounding box of both, which may hold pixels of neither. An empty rectangle is skipped so
// that its coordinates do not stretch the box.
RECTL UnionRects(const RECTL& a, const RECTL& b) {
  if (RectEmpty(a)) return b;
  if (RectEmpty(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

RECTL Normalized(const RECTL& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

RegionData::RegionData(const RECTL& rect) {
  if (!RectEmpty(rect)) rects_.push_back(rect);
}

// Sweeps the strips between neighbouring top and bottom edges. A rectangle covers such a strip
// fully or not at all, so testing its first row is enough. {0,0,10,10} and {5,5,15,15} give rows
// 0-5 with [0,10), rows 5-10 with [0,15) and rows 10-15 with [5,15).
RegionData RegionData::FromRects(const std::vector<RECTL>& rects) {
  std::vector<LONG> ys;
  for (const RECTL& r : rects)
    if (!RectEmpty(r)) ys.insert(ys.end(), {r.top, r.bottom});
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::vector<Band> bands;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    std::vector<Span> spans;
    for (const RECTL& r : rects)
      if (!RectEmpty(r) && r.top <= ys[i] && ys[i] < r.bottom) spans.push_back({r.left, r.right});
    AppendBand(bands, ys[i], ys[i + 1], MergeSpans(std::move(spans)));
  }
  RegionData out;
  out.rects_ = RectsOf(bands);
  return out;
}

RegionData RegionData::FromPolygons(const std::vector<std::vector<PointD>>& polygons, bool winding,
                                    const RECTL& limit) {
  struct Edge {
    double x0, y0, x1, y1;
    int dir;
  };
  std::vector<Edge> edges;
  double top = 1e300, bottom = -1e300;
  for (const auto& poly : polygons) {
    for (size_t i = 0; i < poly.size(); ++i) {
      PointD a = poly[i], b = poly[(i + 1) % poly.size()];
      if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) continue;
      // A horizontal edge never crosses a row's centre line, and leaving it out keeps the division
      // by the edge's height below from being by zero.
      if (a.y == b.y) continue;
      int dir = b.y > a.y ? 1 : -1;
      // Edges are stored running downwards so the row test needs one form; dir keeps the original
      // direction for the winding count.
      if (dir < 0) std::swap(a, b);
      edges.push_back({a.x, a.y, b.x, b.y, dir});
      top = std::min(top, a.y);
      bottom = std::max(bottom, b.y);
    }
  }
  RegionData out;
  if (edges.empty() || RectEmpty(limit)) return out;
  // Rows whose centres lie within the polygons' extent and the limit.
  double firstRow = std::max(std::ceil(top - 0.5), double(limit.top));
  // Rounding this way selects rows by their centre: a bottom of 2.5 ends before row 2, whose
  // centre is 2.5, while a top of 2.5 includes it. Polygons that share an edge therefore never
  // both claim a row there.
  double endRow = std::min(std::ceil(bottom - 0.5), double(limit.bottom));
  std::vector<Band> bands;
  std::vector<std::pair<double, int>> crossings;
  for (double row = firstRow; row < endRow; ++row) {
    double yc = row + 0.5;
    crossings.clear();
    for (const Edge& e : edges)
      if (e.y0 <= yc && yc < e.y1) crossings.push_back({e.x0 + (yc - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir});
    std::sort(crossings.begin(), crossings.end());
    std::vector<Span> spans;
    int count = 0;
    for (size_t i = 0; i + 1 < crossings.size(); ++i) {
      // The winding rule adds up edge directions, the alternate rule flips between 0 and 1. Either
      // way a count of zero means that the stretch up to the next crossing is outside.
      count = winding ? count + crossings[i].second : count ^ 1;
      if (count == 0) continue;
      // Columns follow the same centre rule: crossings at 1.2 and 3.6 give left 1 and right 4, so
      // pixels 1, 2 and 3. Clamping to the limit comes before the conversion to LONG.
      double left = std::max(std::ceil(crossings[i].first - 0.5), double(limit.left));
      double right = std::min(std::ceil(crossings[i + 1].first - 0.5), double(limit.right));
      if (left < right) spans.push_back({LONG(left), LONG(right)});
    }
    // Each row is one band high here; AppendBand joins equal rows, so an upright rectangle ends up
    // as a single band.
    AppendBand(bands, LONG(row), LONG(row) + 1, MergeSpans(std::move(spans)));
  }
  out.rects_ = RectsOf(bands);
  return out;
}

// Counting rectangles is enough because the canonical form never splits a plain rectangle.
int RegionData::Complexity() const {
  if (rects_.empty()) return NULLREGION;
  return rects_.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

RECTL RegionData::Bounds() const {
  RECTL box{0, 0, 0, 0};
  for (const RECTL& r : rects_) box = UnionRects(box, r);
  return box;
}

bool RegionData::Contains(LONG x, LONG y) const {
  for (const RECTL& r : rects_)
    if (r.left <= x && x < r.right && r.top <= y && y < r.bottom) return true;
  return false;
}

// Takes the region away from the rectangle; nothing left over means full cover, even when several
// rectangles of the region share the work.
bool RegionData::Covers(const RECTL& rect) const {
  if (RectEmpty(rect)) return true;
  return RegionData(rect).Combine(*this, RGN_DIFF).Empty();
}

RegionData RegionData::Combine(const RegionData& other, int mode) const {
  if (mode == RGN_COPY) return other;
  std::vector<Band> a = BandsOf(rects_), b = BandsOf(other.rects_);
  std::vector<LONG> ys;
  for (const Band& band : a) ys.insert(ys.end(), {band.top, band.bottom});
  for (const Band& band : b) ys.insert(ys.end(), {band.top, band.bottom});
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  // Stands for an input with no band in a strip, so RGN_OR and RGN_XOR keep the other input's
  // spans there.
  static const std::vector<Span> kNone;
  std::vector<Band> bands;
  // One cursor for each input; ys rises, as SpansAt requires, so each band list is walked just
  // once.
  size_t ca = 0, cb = 0;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    const std::vector<Span>* sa = SpansAt(a, ca, ys[i]);
    const std::vector<Span>* sb = SpansAt(b, cb, ys[i]);
    AppendBand(bands, ys[i], ys[i + 1], CombineSpans(sa ? *sa : kNone, sb ? *sb : kNone, mode));
  }
  RegionData out;
  out.rects_ = RectsOf(bands);
  return out;
}

RegionData RegionData::Intersect(const RECTL& rect) const { return Combine(RegionData(rect), RGN_AND); }

// Moving all rectangles by the same amount keeps their order and gaps, so the bands need no
// rebuilding.
RegionData RegionData::Offset(LONG dx, LONG dy) const {
  RegionData out = *this;
  for (RECTL& r : out.rects_) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
  }
  return out;
}

bool RegionData::operator==(const RegionData& other) const {
  if (rects_.size() != other.rects_.size()) return false;
  for (size_t i = 0; i < rects_.size(); ++i) {
    const RECTL &a = rects_[i], &b = other.rects_[i];
    if (a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom) return false;
  }
  return true;
}

}  // namespace standin::gdi
