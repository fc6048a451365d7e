// Lines and shapes in logical coordinates, and the path bracket: inside BeginPath and
// EndPath the calls add figures to the path in device 28.4 units; outside it each call
// becomes one stroke, fill or stroke-and-fill of its own path. A rectangle or ellipse
// covers its box without its right and bottom edges.
#include "platform/gdi/draw/drawing.h"

#include "platform/gdi/objects/dib.h"
#include "platform/gdi/objects/pens.h"

#include <standin/system.h>

#include <algorithm>
#include <cmath>

using namespace standin;
using namespace standin::gdi;

namespace standin::gdi {

bool BeginDrawing(Dc& dc) { return StartPendingPage(dc); }

// The foreground mix goes in the low byte and the background mix in the next: R2_COPYPEN (13) on a
// transparent background gives 13 | 11 << 8 = 0x0B0D.
MIX MixOf(const DcState& state) {
  ULONG fore = ULONG(state.rop2);
  ULONG back = state.bkMode == TRANSPARENT ? R2_NOP : fore;
  return fore | back << 8;
}

// The path is in device coordinates. A context without a surface fails even if there would be
// nothing to draw, and the pen and brush settle which of the three path operations is used.
BOOL DrawPath(Dc& dc, PathData path, bool stroke, bool fill) {
  const DcState& s = dc.state;
  // A null pen or brush drops its half of the work, so a stroke and fill with a null pen becomes a
  // plain fill.
  stroke = stroke && !s.pen->Null();
  fill = fill && !s.brush->paint->Null();
  if (!dc.Surface()) {
    SetLastErrorValue(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if ((!stroke && !fill) || path.Empty()) return TRUE;
  // Comes after the test for nothing to draw, so a call without visible effect does not start a
  // pending page.
  if (!BeginDrawing(dc)) return FALSE;
  auto call = std::make_unique<DrawCall>();
  call->op = stroke && fill ? DrawOp::StrokeAndFillPath : stroke ? DrawOp::StrokePath : DrawOp::FillPath;
  // The call keeps the clip as it is now; a banded page replays it later, when the context may
  // have another one.
  call->clip = s.clip;
  RECTL bounds = path.Bounds();
  ULONG text = EngineColor(s.textColor), back = EngineColor(s.bkColor);
  if (stroke) {
    call->line = LineSpecOf(*s.pen, s.mapping);
    call->line.miterLimit = s.miterLimit;
    call->xform = s.mapping.Xform();
    call->stroke = dc.RealizeBrush(s.pen->paint, text, back);
    if (!call->stroke) return FALSE;
    // A stroke reaches half the pen's width beyond the path, and a miter join up to the miter
    // limit times that: width 10 with limit 10 gives 50, and grow becomes 52.
    double reach = PenDeviceWidth(*s.pen, s.mapping) / 2;
    if (call->line.join == JOIN_MITER && (call->line.fl & LA_GEOMETRIC)) reach *= std::max(1.0f, call->line.miterLimit);
    // The cap keeps the conversion to LONG in range. Bounds must not come out too small, because
    // Execute skips a run whose clip they miss and may treat a clip that covers them as no clip at
    // all.
    LONG grow = LONG(std::ceil(std::min(reach, 1e6))) + 2;
    bounds = {bounds.left - grow, bounds.top - grow, bounds.right + grow, bounds.bottom + grow};
  }
  if (fill) {
    call->fill = dc.RealizeBrush(s.brush->paint, text, back);
    if (!call->fill) return FALSE;
  }
  call->bounds = bounds;
  call->mix = MixOf(s);
  call->fillMode = s.polyFillMode == WINDING ? FP_WINDINGMODE : FP_ALTERNATEMODE;
  call->brushOrigin = s.brushOrigin;
  // Moved only now, since the bounds above were still taken from it.
  call->path = std::move(path);
  return Submit(dc, std::move(call));
}

// Unlike DrawPath it starts no pending page, so BeginDrawing has to have run before it.
BOOL FillPathWithColor(Dc& dc, PathData path, ULONG color) {
  if (path.Empty()) return TRUE;
  auto call = std::make_unique<DrawCall>();
  call->op = DrawOp::FillPath;
  call->clip = dc.state.clip;
  call->bounds = path.Bounds();
  call->fill = dc.RealizeColor(color);
  if (!call->fill) return FALSE;
  // Fixed mixes keep the context's ROP2 and background mode out of the result.
  call->mix = R2_COPYPEN | R2_COPYPEN << 8;
  // With the winding rule, overlapping figures that run in the same direction fill together
  // instead of cutting holes in each other.
  call->fillMode = FP_WINDINGMODE;
  call->path = std::move(path);
  return Submit(dc, std::move(call));
}

}  // namespace standin::gdi

namespace {

bool InPath(const Dc& dc) { return dc.pathState == Dc::PathState::Open; }

// The device box of a rectangle or ellipse: its right and bottom edges left out, and an
// inside-frame pen kept inside.
bool ShapeBox(const Dc& dc, int left, int top, int right, int bottom, double box[4]) {
  const Mapping& m = dc.state.mapping;
  PointD a = m.ToDevice(left, top), b = m.ToDevice(right, bottom);
  // The corners may come in either order, and the mapping may flip an axis, so they are sorted
  // after mapping. The edge is then taken off in device pixels: 10 to 20 at one unit per pixel
  // becomes 10 to 19.
  double l = std::min(a.x, b.x), t = std::min(a.y, b.y), r = std::max(a.x, b.x) - 1, btm = std::max(a.y, b.y) - 1;
  const Pen& pen = *dc.state.pen;
  if (pen.LineStyle() == PS_INSIDEFRAME && PenIsGeometric(pen, m)) {
    // Pulling the path in by half the pen's width puts the outer edge of the stroke on the box:
    // with a width of 4, a box from 10 to 19 gives a path from 12 to 17.
    double half = PenDeviceWidth(pen, m) / 2;
    l += half;
    t += half;
    r -= half;
    btm -= half;
  }
  // Equal left and right give r = l - 1 and end here, as does a frame pen wider than the box. A
  // box one pixel wide has r equal to l and passes.
  if (r < l || btm < t) return false;
  box[0] = l, box[1] = t, box[2] = r, box[3] = btm;
  return true;
}

// Pixels to 28.4 units: 10.5 becomes 168.
POINTFIX Fix(double x, double y) { return {RoundToLong(x * 16), RoundToLong(y * 16)}; }

// Runs clockwise on screen from the top left corner; CloseFigure supplies the fourth side, so its
// corner gets a join rather than two line ends.
void AddRectangle(PathData& path, const double box[4]) {
  path.MoveTo(Fix(box[0], box[1]));
  path.LineTo(Fix(box[2], box[1]));
  path.LineTo(Fix(box[2], box[3]));
  path.LineTo(Fix(box[0], box[3]));
  path.CloseFigure();
}

// Four Bezier quarters, from the rightmost point through bottom, left and top, in the same
// direction as AddRectangle, which matters when a winding fill combines them. For a box from 0 to
// 100 the first control point is at y = 50 + 0.5523 * 50, about 77.6.
void AddEllipse(PathData& path, const double box[4]) {
  constexpr double k = 0.5522847498;  // control distance of a quarter circle
  double cx = (box[0] + box[2]) / 2, cy = (box[1] + box[3]) / 2, rx = (box[2] - box[0]) / 2, ry = (box[3] - box[1]) / 2;
  path.MoveTo(Fix(box[2], cy));
  POINTFIX arcs[4][3] = {
      {Fix(box[2], cy + k * ry), Fix(cx + k * rx, box[3]), Fix(cx, box[3])},
      {Fix(cx - k * rx, box[3]), Fix(box[0], cy + k * ry), Fix(box[0], cy)},
      {Fix(box[0], cy - k * ry), Fix(cx - k * rx, box[1]), Fix(cx, box[1])},
      {Fix(cx + k * rx, box[1]), Fix(box[2], cy - k * ry), Fix(box[2], cy)},
  };
  // The last arc ends at the start point, so closing adds no visible side.
  for (auto& arc : arcs) path.BezierTo(arc);
  path.CloseFigure();
}

// The count is 64 bits wide, so its product with the size of a point does not wrap for the counts
// passed here.
bool PointsReadable(const POINT* points, uint64_t count) { return points && Readable(points, count * sizeof(POINT)); }

// The polygons of PolyPolygon (or one of Polygon) as closed figures.
bool AddPolygons(const Dc& dc, PathData& path, const POINT* points, const INT* counts, int polygons) {
  // Summed in 64 bits, so that many large counts cannot wrap round to a small total and slip past
  // the limit.
  uint64_t total = 0;
  for (int i = 0; i < polygons; ++i) {
    // One polygon with fewer than two points, a negative count included, refuses the whole call
    // before anything is added.
    if (counts[i] < 2) return false;
    total += uint64_t(counts[i]);
  }
  // The polygons lie one after another in a single array, so one check of the total covers them
  // all before the first point is read.
  if (total > 0x1000000 || !PointsReadable(points, total)) return false;
  const POINT* p = points;
  for (int i = 0; i < polygons; ++i) {
    path.MoveTo(dc.state.mapping.DeviceFix(p[0].x, p[0].y));
    for (int j = 1; j < counts[i]; ++j) path.LineTo(dc.state.mapping.DeviceFix(p[j].x, p[j].y));
    path.CloseFigure();
    // With counts 3 and 4, the second polygon starts at points[3].
    p += counts[i];
  }
  return true;
}

// Inside the bracket the figures are added whole, so an open figure already in the path is not
// continued by them; outside it the shape is both stroked and filled.
BOOL ShapeOrFigure(const std::shared_ptr<Dc>& dc, PathData&& shape) {
  if (InPath(*dc)) {
    for (Figure& f : shape.figures) dc->path.figures.push_back(std::move(f));
    return TRUE;
  }
  return DrawPath(*dc, std::move(shape), true, true);
}

// A rectangle or an ellipse in its box.
BOOL BoxShape(HDC handle, int left, int top, int right, int bottom, void (*add)(PathData&, const double[4])) {
  auto dc = FindDc(handle);
  if (!dc) return FALSE;
  double box[4];
  // An empty box is a success that draws nothing and, inside the bracket, adds no figure.
  if (!ShapeBox(*dc, left, top, right, bottom, box)) return TRUE;
  PathData shape;
  add(shape, box);
  return ShapeOrFigure(dc, std::move(shape));
}

}  // namespace

extern "C" {

ZB_API BOOL WINAPI MoveToEx(HDC handle, int x, int y, LPPOINT previous) {
  auto dc = FindDc(handle);
  if (!dc) return FALSE;
  // Handed out before the position changes, in logical units as it is stored.
  if (previous) *previous = dc->state.position;
  dc->state.position = {x, y};
  // Several moves in a row leave one start point in the path, because PathData::MoveTo replaces a
  // figure that has only its start.
  if (InPath(*dc)) dc->path.MoveTo(dc->state.mapping.DeviceFix(x, y));
  return TRUE;
}

ZB_API BOOL WINAPI LineTo(HDC handle, int x, int y) {
  auto dc = FindDc(handle);
  if (!dc) return FALSE;
  const Mapping& m = dc->state.mapping;
  // Copied before the position is overwritten, since the line starts there. The position moves
  // even if the drawing then fails.
  POINTL from = dc->state.position;
  dc->state.position = {x, y};
  if (InPath(*dc)) {
    // Without an open figure the line has to start at the current position; PathData::LineTo alone
    // would start at its own end point or at the closed figure's first point. The test for an
    // empty path must come first, as back() needs a figure.
    if (dc->path.Empty() || dc->path.figures.back().closed) dc->path.MoveTo(m.DeviceFix(from.x, from.y));
    dc->path.LineTo(m.DeviceFix(x, y));
    return TRUE;
  }
  PathData line;
  line.MoveTo(m.DeviceFix(from.x, from.y));
  line.LineTo(m.DeviceFix(x, y));
  return DrawPath(*dc, std::move(line), true, false);
}

ZB_API BOOL WINAPI Polyline(HDC handle, const POINT* points, int count) {
  auto dc = FindDc(handle);
  if (!dc) return FALSE;
  // The current position is neither used nor changed here, so the array must hold both ends of at
  // least one line.
  if (count < 2 || !PointsReadable(points, uint64_t(count))) return Refuse();
  const Mapping& m = dc->state.mapping;
  PathData line;
  line.MoveTo(m.DeviceFix(points[0].x, points[0].y));
  for (int i = 1; i < count; ++i) line.LineTo(m.DeviceFix(points[i].x, points[i].y));
  // ShapeOrFigure serves only the bracket here; outside it that function would also fill the line.
  if (InPath(*dc)) return ShapeOrFigure(dc, std::move(line));
  return DrawPath(*dc, std::move(line), true, false);
}

ZB_API BOOL WINAPI PolyBezier(HDC handle, const POINT* points, DWORD count) {
  auto dc = FindDc(handle);
  if (!dc) return FALSE;
  // One start point and three for each curve: 4, 7, 10 and so on. With 7 points the second curve
  // starts at points[3], the end of the first.
  if (count < 4 || (count - 1) % 3 != 0 || count > 0x1000000 || !PointsReadable(points, count)) return Refuse();
  const Mapping& m = dc->state.mapping;
  PathData curve;
  curve.MoveTo(m.DeviceFix(points[0].x, points[0].y));
  for (DWORD i = 1; i < count; i += 3) {
    POINTFIX triple[3] = {m.DeviceFix(points[i].x, points[i].y), m.DeviceFix(points[i + 1].x, points[i + 1].y),
                          m.DeviceFix(points[i + 2].x, points[i + 2].y)};
    curve.BezierTo(triple);
  }
  if (InPath(*dc)) return ShapeOrFigure(dc, std::move(curve));
  return DrawPath(*dc, std::move(curve), true, false);
}

// The ...To forms continue from the current position, which moves to their last point.
ZB_API BOOL WINAPI PolylineTo(HDC handle, const POINT* points, DWORD count) {
  auto dc = FindDc(handle);
  if (!dc) return FALSE;
  if (count < 1 || count > 0x1000000 || !PointsReadable(points, count)) return Refuse();
  const Mapping& m = dc->state.mapping;
  POINTL from = dc->state.position;
  // Set only after the arguments have passed, so a refused call leaves the position alone.
  dc->state.position = {points[count - 1].x, points[count - 1].y};
  if (InPath(*dc)) {
    if (dc->path.Empty() || dc->path.figures.back().closed) dc->path.MoveTo(m.DeviceFix(from.x, from.y));
    for (DWORD i = 0; i < count; ++i) dc->path.LineTo(m.DeviceFix(points[i].x, points[i].y));
    return TRUE;
  }
  PathData line;
  line.MoveTo(m.DeviceFix(from.x, from.y));
  for (DWORD i = 0; i < count; ++i) line.LineTo(m.DeviceFix(points[i].x, points[i].y));
  return DrawPath(*dc, std::move(line), true, false);
}

ZB_API BOOL WINAPI PolyBezierTo(HDC handle, const POINT* points, DWORD count) {
  auto dc = FindDc(handle);
  if (!dc) return FALSE;
  // The current position is the start, so the array holds whole triples only.
  if (count < 3 || count % 3 != 0 || count > 0x1000000 || !PointsReadable(points, count)) return Refuse();
  const Mapping& m = dc->state.mapping;
  POINTL from = dc->state.position;
  dc->state.position = {points[count - 1].x, points[count - 1].y};
  PathData own;
  bool inPath = InPath(*dc);
  // One loop serves both cases: the reference selects the context's path inside the bracket and a
  // local one outside it.
  PathData& path = inPath ? dc->path : own;
  if (!inPath || path.Empty() || path.figures.back().closed) path.MoveTo(m.DeviceFix(from.x, from.y));
  for (DWORD i = 0; i < count; i += 3) {
    POINTFIX triple[3] = {m.DeviceFix(points[i].x, points[i].y), m.DeviceFix(points[i + 1].x, points[i + 1].y),
                          m.DeviceFix(points[i + 2].x, points[i + 2].y)};
    path.BezierTo(triple);
  }
  if (inPath) return TRUE;
  return DrawPath(*dc, std::move(own), true, false);
}

ZB_API BOOL WINAPI Polygon(HDC handle, const POINT* points, int count) {
  auto dc = FindDc(handle);
  if (!dc) return FALSE;
  // A single polygon is passed as a list of one; AddPolygons refuses a count below two.
  INT counts[1] = {count};
  PathData shape;
  if (!AddPolygons(*dc, shape, points, counts, 1)) return Refuse();
  return ShapeOrFigure(dc, std::move(shape));
}

ZB_API BOOL WINAPI PolyPolygon(HDC handle, const POINT* points, const INT* counts, int polygons) {
  auto dc = FindDc(handle);
  if (!dc) return FALSE;
  // The number of polygons is checked before it is widened and multiplied, since a negative one
  // would become huge. The points are checked in AddPolygons, once the counts give their total.
  if (polygons < 1 || polygons > 0x100000 || !counts || !Readable(counts, uint64_t(polygons) * sizeof(INT)))
    return Refuse();
  PathData shape;
  if (!AddPolygons(*dc, shape, points, counts, polygons)) return Refuse();
  return ShapeOrFigure(dc, std::move(shape));
}

ZB_API BOOL WINAPI Rectangle(HDC handle, int left, int top, int right, int bottom) {
  return BoxShape(handle, left, top, right, bottom, AddRectangle);
}

ZB_API BOOL WINAPI Ellipse(HDC handle, int left, int top, int right, int bottom) {
  return BoxShape(handle, left, top, right, bottom, AddEllipse);
}

// ---------------------------------------------------------------------------------------
// The path bracket.

ZB_API BOOL WINAPI BeginPath(HDC handle) {
  auto dc = FindDc(handle);
  if (!dc) return FALSE;
  // Whatever an earlier bracket left, open or finished, is thrown away.
  dc->path = PathData{};
  dc->pathState = Dc::PathState::Open;
  return TRUE;
}

ZB_API BOOL WINAPI EndPath(HDC handle) {
  auto dc = FindDc(handle);
  if (!dc) return FALSE;
  if (!InPath(*dc)) {
    SetLastErrorValue(ERROR_CAN_NOT_COMPLETE);
    return FALSE;
  }
  // The path stays in the context until a fill, a stroke or SelectClipPath takes it.
  dc->pathState = Dc::PathState::Closed;
  return TRUE;
}

ZB_API BOOL WINAPI AbortPath(HDC handle) {
  auto dc = FindDc(handle);
  if (!dc) return FALSE;
  // Works in any state and succeeds even when there is no path to drop.
  dc->path = PathData{};
  dc->pathState = Dc::PathState::None;
  return TRUE;
}

ZB_API BOOL WINAPI CloseFigure(HDC handle) {
  auto dc = FindDc(handle);
  if (!dc) return FALSE;
  // PathData::CloseFigure would silently leave such a figure open, so the failure has to be found
  // and reported here.
  if (!InPath(*dc) || dc->path.figures.empty() || dc->path.figures.back().points.size() < 2) {
    SetLastErrorValue(ERROR_CAN_NOT_COMPLETE);
    return FALSE;
  }
  dc->path.CloseFigure();
  return TRUE;
}

}  // extern "C"

namespace {

// Takes the closed path of a context for a call that uses it up.
bool TakePath(Dc& dc, PathData& out) {
  // Only a bracket ended by EndPath can be taken; one still open fails and stays as it is.
  if (dc.pathState != Dc::PathState::Closed) {
    SetLastErrorValue(ERROR_CAN_NOT_COMPLETE);
    return false;
  }
  out = std::move(dc.path);
  dc.path = PathData{};
  // With the state back at None, a second call on the same path fails: after FillPath, a
  // StrokePath needs a new bracket.
  dc.pathState = Dc::PathState::None;
  return true;
}

BOOL UsePath(HDC handle, bool stroke, bool fill) {
  auto dc = FindDc(handle);
  if (!dc) return FALSE;
  PathData path;
  // The path is used up before drawing starts, so it is gone even when DrawPath fails.
  if (!TakePath(*dc, path)) return FALSE;
  // Filling closes every figure.
  if (fill)
    for (Figure& f : path.figures) f.closed = f.points.size() > 1;
  // The closing shows in the outline too: StrokeAndFillPath draws the side that closes an open
  // figure, while StrokePath leaves it out.
  return DrawPath(*dc, std::move(path), stroke, fill);
}

}  // namespace

extern "C" {

ZB_API BOOL WINAPI FillPath(HDC handle) { return UsePath(handle, false, true); }
ZB_API BOOL WINAPI StrokePath(HDC handle) { return UsePath(handle, true, false); }
ZB_API BOOL WINAPI StrokeAndFillPath(HDC handle) { return UsePath(handle, true, true); }

ZB_API BOOL WINAPI SelectClipPath(HDC handle, int mode) {
  auto dc = FindDc(handle);
  if (!dc) return FALSE;
  // Checked before the path is taken, so a wrong mode does not use it up.
  if (mode < RGN_AND || mode > RGN_COPY) return Refuse();
  PathData path;
  if (!TakePath(*dc, path)) return FALSE;
  RECTL limit = dc->PageRect();
  if (dc->state.clip) limit = UnionRects(limit, dc->state.clip->Bounds());
  // Only the page (and a clip region reaching past it) can matter.
  RegionData region = RegionData::FromPolygons(path.Polygons(), dc->state.polyFillMode == WINDING, limit);
  SetClip(*dc, region, mode);
  return TRUE;
}

}  // extern "C"
