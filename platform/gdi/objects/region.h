// Regions of the user-mode graphics: sets of pixels in device coordinates kept as
// disjoint rectangles in bands (sorted by top, then left; each band's rectangles share
// top and bottom, touch no other and are not merged with an equal band above), with the
// set operations of CombineRgn and the scan conversion of polygons (paths as clip
// regions). Two equal pixel sets have equal rectangle lists.
#pragma once

#include <win/gdi.h>

#include <vector>

namespace standin::gdi {

// A point in device pixels, fractions allowed (paths keep 28.4 points).
struct PointD {
  double x;
  double y;
};

class RegionData {
 public:
  RegionData() = default;
  explicit RegionData(const RECTL& rect);
  // The union of the rectangles (empty or inverted ones count as nothing).
  static RegionData FromRects(const std::vector<RECTL>& rects);
  // The pixels whose centres lie inside the closed polygons, by the winding or the
  // alternate (even-odd) rule, within `limit` (the rows and columns scanned).
  static RegionData FromPolygons(const std::vector<std::vector<PointD>>& polygons, bool winding, const RECTL& limit);

  const std::vector<RECTL>& Rects() const { return rects_; }
  bool Empty() const { return rects_.empty(); }
  // NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int Complexity() const;
  RECTL Bounds() const;
  bool Contains(LONG x, LONG y) const;
  // True when every pixel of the rectangle is in the region.
  bool Covers(const RECTL& rect) const;

  // RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF or RGN_COPY (which answers `other`).
  RegionData Combine(const RegionData& other, int mode) const;
  RegionData Intersect(const RECTL& rect) const;
  RegionData Offset(LONG dx, LONG dy) const;

  bool operator==(const RegionData& other) const;

 private:
  std::vector<RECTL> rects_;
};

inline bool RectEmpty(const RECTL& r) { return r.right <= r.left || r.bottom <= r.top; }
RECTL IntersectRects(const RECTL& a, const RECTL& b);
RECTL UnionRects(const RECTL& a, const RECTL& b);
// A rectangle with left <= right and top <= bottom.
RECTL Normalized(const RECTL& r);

}  // namespace standin::gdi
