// Path objects: figures of lines and cubic Beziers in 28.4, their enumeration in batches
// (a figure's first batch starts with its first point; Beziers always come in whole
// triples) and their bounds.
#include "drawing_objects.h"

#include <algorithm>
#include <cmath>

namespace standin::engine::internal {
namespace {

// A figure's first batch holds its start point and up to 99 more, which is 33 whole triples. Later
// batches of lines can fill all 100 places, and later batches of Beziers stop at 99.
constexpr size_t kBatchPoints = 100;  // 1 + 33 triples

std::atomic<int64_t> g_livePaths{0};

}  // namespace

// The counter lives inside the function so that it is set up on first use, whichever file's code
// asks for it first.
std::atomic<int64_t>& DrawingObjectCount() {
  static std::atomic<int64_t> count{0};
  return count;
}

void RegisterObject(void* object) {
  Track(object);
  ++DrawingObjectCount();
}

// The count drops only when Untrack reports success, so unregistering the same pointer twice
// cannot drive it below the number of live objects.
void UnregisterObject(void* object) {
  if (Untrack(object)) --DrawingObjectCount();
}

EnginePath* NewPath(bool ownedElsewhere) {
  auto* p = new EnginePath;
  p->ownedElsewhere = ownedElsewhere;
  RegisterObject(p);
  ++g_livePaths;
  return p;
}

// Frees the path whatever ownedElsewhere says, so this is the call for the owner of such a path.
// Unregistering comes before the delete, so that no lookup can find a record whose memory is gone.
void FreePath(EnginePath* path) {
  if (!path) return;
  UnregisterObject(path);
  --g_livePaths;
  delete path;
}

// Recounts the whole path after each change instead of adjusting totals. A line point counts as
// one curve and a Bezier triple as one, so 3 line points and 6 Bezier points give 5.
// PO_ALL_INTEGERS holds while the low four bits of every coordinate are zero: 16 (1.0) keeps it,
// 24 (1.5) clears it. Control points count too, and the assignment to fl drops any other flag.
void UpdatePathHeader(EnginePath* p) {
  ULONG curves = 0;
  bool beziers = false, integers = true;
  for (const Subpath& s : p->subpaths) {
    integers = integers && !(s.start.x & 15) && !(s.start.y & 15);
    for (const PathPiece& piece : s.pieces) {
      curves += ULONG(piece.bezier ? piece.points.size() / 3 : piece.points.size());
      beziers = beziers || piece.bezier;
      for (const POINTFIX& pt : piece.points) integers = integers && !(pt.x & 15) && !(pt.y & 15);
    }
  }
  p->po.cCurves = curves;
  p->po.fl = (beziers ? FLONG(PO_BEZIERS) : 0u) | (integers ? FLONG(PO_ALL_INTEGERS) : 0u);
}

}  // namespace standin::engine::internal

using namespace standin::engine::internal;

namespace standin::engine {

PATHOBJ* CreatePath() { return &NewPath()->po; }

// Starts a new figure without closing the one before it, which simply stays open.
BOOL PathMoveTo(PATHOBJ* path, POINTFIX point) {
  EnginePath* p = FindObject<EnginePath>(path, kPathMagic);
  if (!p) return FALSE;
  p->subpaths.push_back(Subpath{point, {}, false});
  UpdatePathHeader(p);
  return TRUE;
}

namespace {
// Shared by the line and Bezier calls. It needs an open figure, so after PathCloseFigure a
// PathMoveTo must come first. A count of zero succeeds and changes nothing, but only once these
// checks have passed.
BOOL AddPiece(PATHOBJ* path, const POINTFIX* points, ULONG count, bool bezier, bool wholeTriples = true) {
  EnginePath* p = FindObject<EnginePath>(path, kPathMagic);
  if (!p || p->subpaths.empty() || p->subpaths.back().closed || (count && !points) ||
      (bezier && wholeTriples && count % 3))
    return FALSE;
  if (!count) return TRUE;
  auto& pieces = p->subpaths.back().pieces;
  // Consecutive points of the same kind share one piece: two calls with 2 line points each leave
  // one piece of 4. Enumeration never mixes pieces in a batch, so this merging also keeps the
  // batches few.
  if (pieces.empty() || pieces.back().bezier != bezier) pieces.push_back(PathPiece{bezier, {}});
  pieces.back().points.insert(pieces.back().points.end(), points, points + count);
  UpdatePathHeader(p);
  return TRUE;
}
}  // namespace

BOOL PathLineTo(PATHOBJ* path, const POINTFIX* points, ULONG count) { return AddPiece(path, points, count, false); }
BOOL PathBezierTo(PATHOBJ* path, const POINTFIX* points, ULONG count) { return AddPiece(path, points, count, true); }
// Skips the whole-triples check, so a count such as 4 is accepted; the header then counts one
// curve for it, since the division by 3 rounds down.
BOOL PathFaultyBezierTo(PATHOBJ* path, const POINTFIX* points, ULONG count) {
  return AddPiece(path, points, count, true, false);
}

// Only marks the figure. The closing line is implied, so it is neither stored as a point nor added
// to cCurves.
BOOL PathCloseFigure(PATHOBJ* path) {
  EnginePath* p = FindObject<EnginePath>(path, kPathMagic);
  if (!p || p->subpaths.empty()) return FALSE;
  p->subpaths.back().closed = true;
  return TRUE;
}

BOOL PathAddPolygon(PATHOBJ* path, const std::vector<POINTFIX>& points) {
  if (points.empty() || !PathMoveTo(path, points[0])) return FALSE;
  return PathLineTo(path, points.data() + 1, ULONG(points.size() - 1)) && PathCloseFigure(path);
}

BOOL PathAddEllipse(PATHOBJ* path, const RECTFX& box) {
  // Four cubic arcs; the control distance 0.5523 of the half axes is the usual
  // approximation of a quarter circle.
  double cx = (box.xLeft + box.xRight) / 2.0, cy = (box.yTop + box.yBottom) / 2.0;
  double rx = (box.xRight - box.xLeft) / 2.0, ry = (box.yBottom - box.yTop) / 2.0;
  const double k = 0.5522847498;
  // Rounds to the nearest sixteenth of a pixel, the finest step 28.4 can hold.
  auto P = [](double x, double y) { return POINTFIX{FIX(std::lround(x)), FIX(std::lround(y))}; };
  if (!PathMoveTo(path, P(cx + rx, cy))) return FALSE;
  // The arcs run from the rightmost point through the largest y, the leftmost point and the
  // smallest y back to the start. For a box of 320 by 160 at the origin the start is (320, 80) and
  // the first control point (320, 124).
  POINTFIX arcs[12] = {P(cx + rx, cy + k * ry), P(cx + k * rx, cy + ry), P(cx, cy + ry),
                       P(cx - k * rx, cy + ry), P(cx - rx, cy + k * ry), P(cx - rx, cy),
                       P(cx - rx, cy - k * ry), P(cx - k * rx, cy - ry), P(cx, cy - ry),
                       P(cx + k * rx, cy - ry), P(cx + rx, cy - k * ry), P(cx + rx, cy)};
  return PathBezierTo(path, arcs, 12) && PathCloseFigure(path);
}

int64_t LivePaths() { return g_livePaths.load(); }

int64_t LiveDrawingObjects() { return DrawingObjectCount().load(); }

}  // namespace standin::engine

extern "C" ZB_API void WINAPI EngDeletePath(PATHOBJ* path) {
  EnginePath* p = FindObject<EnginePath>(path, kPathMagic);
  if (p && !p->ownedElsewhere) FreePath(p);
}

// The cursor is kept in the path itself, so a path supports one enumeration at a time and a second
// start rewinds the first.
extern "C" ZB_API void WINAPI PATHOBJ_vEnumStart(PATHOBJ* path) {
  if (EnginePath* p = FindObject<EnginePath>(path, kPathMagic)) {
    p->subpath = p->piece = p->point = 0;
    p->begun = false;
  }
}

// The return value says whether more batches follow, so the batch that comes with FALSE can still
// hold points and must be used. A start and 150 line points give 100 points with TRUE, then 51
// with FALSE. The points belong to the path's batch buffer and last only until the next call.
extern "C" ZB_API BOOL WINAPI PATHOBJ_bEnum(PATHOBJ* path, PATHDATA* data) {
  if (!data) return FALSE;
  *data = PATHDATA{0, 0, nullptr};
  EnginePath* p = FindObject<EnginePath>(path, kPathMagic);
  if (!p) return FALSE;
  // Skip to the next figure that has something left.
  while (p->subpath < p->subpaths.size()) {
    Subpath& s = p->subpaths[p->subpath];
    p->batch.clear();
    FLONG flags = 0;
    if (!p->begun) {
      flags |= PD_BEGINSUBPATH | PD_RESETSTYLE;
      p->batch.push_back(s.start);
      p->begun = true;
      p->piece = p->point = 0;
    }
    // A figure without pieces skips this step and yields its start point alone, flagged as both
    // beginning and end.
    if (p->piece < s.pieces.size()) {
      const PathPiece& piece = s.pieces[p->piece];
      size_t room = kBatchPoints - p->batch.size();
      if (piece.bezier) room -= room % 3;
      size_t n = std::min(room, piece.points.size() - p->point);
      p->batch.insert(p->batch.end(), piece.points.begin() + p->point, piece.points.begin() + p->point + n);
      if (piece.bezier) flags |= PD_BEZIERS;
      p->point += n;
      if (p->point >= piece.points.size()) {
        ++p->piece;
        p->point = 0;
      }
    }
    // Tested after the points are taken, so the end flags travel with the figure's last points and
    // no empty closing batch is needed.
    if (p->piece >= s.pieces.size()) {
      flags |= PD_ENDSUBPATH | (s.closed ? FLONG(PD_CLOSEFIGURE) : 0u);
      ++p->subpath;
      p->begun = false;
    }
    data->flags = flags;
    data->count = ULONG(p->batch.size());
    data->pptfx = p->batch.data();
    return p->subpath < p->subpaths.size() ? TRUE : FALSE;
  }
  return FALSE;
}

// Control points are included, so the box may be larger than a curve but never cuts it. Right and
// bottom are the largest coordinates themselves, not one past them, and a path without figures
// gives all zeros.
extern "C" ZB_API void WINAPI PATHOBJ_vGetBounds(PATHOBJ* path, RECTFX* bounds) {
  if (!bounds) return;
  *bounds = RECTFX{0, 0, 0, 0};
  EnginePath* p = FindObject<EnginePath>(path, kPathMagic);
  if (!p) return;
  bool first = true;
  auto add = [&](const POINTFIX& pt) {
    // The first point replaces the zeros; otherwise a path lying wholly at x 160 to 320 would
    // report a left edge of 0.
    if (first) *bounds = RECTFX{pt.x, pt.y, pt.x, pt.y};
    first = false;
    bounds->xLeft = std::min(bounds->xLeft, pt.x);
    bounds->yTop = std::min(bounds->yTop, pt.y);
    bounds->xRight = std::max(bounds->xRight, pt.x);
    bounds->yBottom = std::max(bounds->yBottom, pt.y);
  };
  for (const Subpath& s : p->subpaths) {
    add(s.start);
    for (const PathPiece& piece : s.pieces)
      for (const POINTFIX& pt : piece.points) add(pt);
  }
}
