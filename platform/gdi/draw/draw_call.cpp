// Running drawing calls: the engine objects of one call (clip, path, line attributes,
// transform, translation, string) are made for each run at the run's origin and deleted
// after it; the driver function runs when the surface hooks it, else the engine's own.
#include "platform/gdi/draw/draw_call.h"

#include "platform/gdi/context/dc.h"

#include <standin/engine.h>
#include <standin/system.h>

#include <algorithm>
#include <cmath>

namespace standin::gdi {
namespace {

RECTL OffsetRect(const RECTL& r, LONG dx, LONG dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// The clip of a run: none needed when the region covers everything the call touches,
// else the region (nothing at all when the call touches none of it).
CLIPOBJ* MakeClip(Dc& dc, const RegionData& region, const RECTL& bounds, bool* nothing) {
  *nothing = region.Intersect(bounds).Empty();
  // A null result with nothing set means there is nothing to draw; Execute answers TRUE for it,
  // but takes a null clip without the flag as a failure.
  if (*nothing) return nullptr;
  return dc.ClipFor(region, region.Covers(bounds));
}

// Builds an engine path from the figures, shifted by whole pixels; the caller deletes it. The
// shift is turned into 28.4 units first, so a dx of -100 moves every point by -1600.
PATHOBJ* MakePath(const PathData& data, LONG dx, LONG dy) {
  PATHOBJ* path = engine::CreatePath();
  if (!path) return nullptr;
  FIX fx = LTOFX(dx), fy = LTOFX(dy);
  std::vector<POINTFIX> run;
  for (const Figure& figure : data.figures) {
    if (figure.points.empty()) continue;
    engine::PathMoveTo(path, POINTFIX{figure.points[0].x + fx, figure.points[0].y + fy});
    size_t i = 1;
    // Neighbouring points of one kind go to the engine in a single call: kinds line, line, Bezier,
    // Bezier, Bezier make one PathLineTo with two points and one PathBezierTo with three. The
    // start point has no kind, so point i is described by kinds[i - 1].
    while (i < figure.points.size()) {
      BYTE kind = figure.kinds[i - 1];
      run.clear();
      while (i < figure.points.size() && figure.kinds[i - 1] == kind) {
        run.push_back({figure.points[i].x + fx, figure.points[i].y + fy});
        ++i;
      }
      // BezierTo stores three points at a time, so a Bezier run has a length that PathBezierTo can
      // split into whole curves.
      if (kind == PT_BEZIERTO)
        engine::PathBezierTo(path, run.data(), ULONG(run.size()));
      else
        engine::PathLineTo(path, run.data(), ULONG(run.size()));
    }
    if (figure.closed) engine::PathCloseFigure(path);
  }
  return path;
}

// The pointer is only borrowed: the shared brush held by the call must outlive the drawing
// function that receives it. A missing brush becomes null.
BRUSHOBJ* ObjectOf(const std::shared_ptr<RealizedBrush>& brush) { return brush ? brush->object : nullptr; }

}  // namespace

COLORADJUSTMENT DefaultColorAdjustment() {
  COLORADJUSTMENT a{};
  // A gamma of 10000 stands for 1.0, and the fields left at zero (contrast, brightness,
  // colourfulness, tint, reference black) are neutral.
  a.caSize = sizeof a;
  a.caRedGamma = a.caGreenGamma = a.caBlueGamma = 10000;
  a.caReferenceWhite = 10000;
  return a;
}

// ---------------------------------------------------------------------------------------
// Paths.

bool PathData::Empty() const {
  // A figure with only its start point already counts as content, so a path holding a lone MoveTo
  // is not empty.
  for (const Figure& f : figures)
    if (!f.points.empty()) return false;
  return true;
}

// Left and top round down, right and bottom round up and gain one pixel because those edges are
// exclusive. Points from x = 24 (1.5 pixels) to x = 40 (2.5) give left 1 and right (40 + 15 >> 4)
// + 1 = 4.
RECTL PathData::Bounds() const {
  bool any = false;
  FIX left = 0, top = 0, right = 0, bottom = 0;
  for (const Figure& f : figures)
    for (const POINTFIX& p : f.points) {
      // The first point seeds all four extremes; starting from the zeros would stretch every box
      // to the origin.
      if (!any) {
        left = right = p.x;
        top = bottom = p.y;
        any = true;
      }
      left = std::min(left, p.x);
      right = std::max(right, p.x);
      top = std::min(top, p.y);
      bottom = std::max(bottom, p.y);
    }
  if (!any) return {0, 0, 0, 0};
  // In 64 bits: a point may lie at the very end of the 28.4 range.
  return {LONG(left >> 4), LONG(top >> 4), LONG((int64_t(right) + 15) >> 4) + 1, LONG((int64_t(bottom) + 15) >> 4) + 1};
}

void PathData::MoveTo(POINTFIX point) {
  if (!figures.empty() && figures.back().points.size() == 1 && !figures.back().closed) {
    figures.back().points[0] = point;  // a move after a move replaces it
    return;
  }
  figures.push_back(Figure{{point}, {}, false});
}

// After a closed figure a line opens a new figure at the closed one's first point. In an empty
// path the point serves as both start and end, which leaves a line of no length.
void PathData::LineTo(POINTFIX point) {
  if (figures.empty() || figures.back().closed) {
    POINTFIX start = figures.empty() ? point : figures.back().points.front();
    figures.push_back(Figure{{start}, {}, false});
  }
  figures.back().points.push_back(point);
  figures.back().kinds.push_back(PT_LINETO);
}

// Follows the same rule as LineTo for a closed figure; in an empty path the first control point
// also becomes the start. Each of the three points gets its own kind, which keeps kinds one
// shorter than points.
void PathData::BezierTo(const POINTFIX* points) {
  if (figures.empty() || figures.back().closed) {
    POINTFIX start = figures.empty() ? points[0] : figures.back().points.front();
    figures.push_back(Figure{{start}, {}, false});
  }
  for (int i = 0; i < 3; ++i) {
    figures.back().points.push_back(points[i]);
    figures.back().kinds.push_back(PT_BEZIERTO);
  }
}

void PathData::CloseFigure() {
  // A figure with only its start point stays open, so that a following MoveTo can still replace
  // that point.
  if (!figures.empty() && figures.back().points.size() > 1) figures.back().closed = true;
}

std::optional<POINTFIX> PathData::Last() const {
  // For a closed figure this is still the last point added, not the start the figure returns to.
  if (figures.empty() || figures.back().points.empty()) return std::nullopt;
  return figures.back().points.back();
}

std::vector<std::vector<PointD>> PathData::Polygons() const {
  std::vector<std::vector<PointD>> out;
  for (const Figure& f : figures) {
    // A lone start point encloses nothing and gives no polygon, so the result can have fewer
    // entries than figures.
    if (f.points.size() < 2) continue;
    std::vector<PointD> poly;
    auto at = [&](size_t i) { return PointD{f.points[i].x / 16.0, f.points[i].y / 16.0}; };
    poly.push_back(at(0));
    for (size_t i = 1; i < f.points.size();) {
      // A curve is read only when all three of its points are there; otherwise the point is taken
      // as the end of a line, which keeps the reads inside the vector.
      if (f.kinds[i - 1] == PT_BEZIERTO && i + 2 < f.points.size()) {
        PointD p0 = poly.back(), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        double length = std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y) +
                        std::hypot(p3.x - p2.x, p3.y - p2.y);
        // One step for about two pixels of the control polygon's length, which is never shorter
        // than the curve: 100 pixels give 50 steps. The limits keep tiny curves at 4 steps and
        // huge ones at 512.
        int steps = int(std::clamp(length / 2, 4.0, 512.0));
        // Starts at 1 because p0 is already the polygon's last point; the last step has t = 1 and
        // lands on p3, where the next segment begins.
        for (int s = 1; s <= steps; ++s) {
          double t = double(s) / steps, u = 1 - t;
          poly.push_back({u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                          u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y});
        }
        i += 3;
      } else {
        poly.push_back(at(i));
        ++i;
      }
    }
    out.push_back(std::move(poly));
  }
  return out;
}

// ---------------------------------------------------------------------------------------
// Running calls.

SourceImage::~SourceImage() = default;

BOOL Submit(Dc& dc, std::unique_ptr<DrawCall> call) {
  // A kept call passes to the page, and TRUE then says only that it was queued. Any other call
  // runs at once at origin 0, 0 and is destroyed on return.
  if (dc.banding && dc.pageOpen) {
    dc.page.push_back(std::move(call));
    return TRUE;
  }
  return Execute(dc, *call, POINTL{0, 0});
}

BOOL Execute(Dc& dc, const DrawCall& call, POINTL origin) {
  SURFOBJ* surface = dc.Surface();
  if (!surface) {
    SetLastErrorValue(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // An escape has no bounds, clip or position, so it is handled before any of them is worked out.
  if (call.op == DrawOp::Passthrough) {
    auto escape = dc.Fn<PFN_DrvEscape>(INDEX_DrvEscape);
    if (escape) escape(surface, PASSTHROUGH, ULONG(call.data.size()), const_cast<BYTE*>(call.data.data()), 0, nullptr);
    return TRUE;
  }
  // Page coordinates become surface coordinates by subtracting the origin: with origin.y = 500, a
  // point at y = 620 lands on row 120 of the band.
  LONG dx = -origin.x, dy = -origin.y;
  RECTL surfaceRect{0, 0, surface->sizlBitmap.cx, surface->sizlBitmap.cy};
  // The context's clip, or its page, at the run's origin and cut to the surface.
  RegionData page = call.clip ? *call.clip : RegionData(dc.PageRect());
  // The shift must come before the cut, since surfaceRect is in surface coordinates while the clip
  // is in page coordinates.
  RegionData region = page.Offset(dx, dy).Intersect(surfaceRect);
  bool nothing = false;
  CLIPOBJ* clip = MakeClip(dc, region, OffsetRect(call.bounds, dx, dy), &nothing);
  // A call that misses this band has succeeded with nothing to do.
  if (nothing) return TRUE;
  if (!clip) return FALSE;
  FLONG hooks = dc.Hooks();
  // The brush origin moves with the drawing, so a pattern continues across band borders: an origin
  // of y = 3 becomes -497 in the band that starts at 500.
  POINTL brushOrigin{call.brushOrigin.x + dx, call.brushOrigin.y + dy};
  BOOL ok = FALSE;

  switch (call.op) {
    case DrawOp::StrokePath:
    case DrawOp::FillPath:
    case DrawOp::StrokeAndFillPath: {
      PATHOBJ* path = MakePath(call.path, dx, dy);
      // Each run hands the driver attributes of its own: a driver may change them.
      std::vector<FLOAT_LONG> styles = call.line.styles;
      // The structure points into the local styles vector, which therefore has to live until the
      // drawing function returns.
      LINEATTRS line{call.line.fl,
                     call.line.join,
                     call.line.cap,
                     call.line.width,
                     call.line.miterLimit,
                     ULONG(styles.size()),
                     styles.empty() ? nullptr : styles.data(),
                     FLOAT_LONG{}};
      // Every run strokes the whole path from the start of its dash pattern, so dashes meet at
      // band borders. Zero bits mean 0 for the integer and the float member alike.
      line.elStyleState.l = 0;
      XFORML matrix = call.xform;
      // The translation shifts by the same amount as the path, which keeps the two in step.
      matrix.eDx += FLOATL(dx);
      matrix.eDy += FLOATL(dy);
      XFORMOBJ* xform = engine::CreateXform(matrix);
      if (!path || !xform) {
        ok = FALSE;
      } else if (call.op == DrawOp::StrokePath) {
        // The driver's function is used only when the surface hooks the operation and the function
        // is found; otherwise the engine draws with the same arguments. The other operations
        // choose the same way.
        auto drv = (hooks & HOOK_STROKEPATH) ? dc.Fn<PFN_DrvStrokePath>(INDEX_DrvStrokePath) : nullptr;
        ok = drv ? drv(surface, path, clip, xform, ObjectOf(call.stroke), &brushOrigin, &line, call.mix)
                 : EngStrokePath(surface, path, clip, xform, ObjectOf(call.stroke), &brushOrigin, &line, call.mix);
      } else if (call.op == DrawOp::FillPath) {
        auto drv = (hooks & HOOK_FILLPATH) ? dc.Fn<PFN_DrvFillPath>(INDEX_DrvFillPath) : nullptr;
        ok = drv ? drv(surface, path, clip, ObjectOf(call.fill), &brushOrigin, call.mix, call.fillMode)
                 : EngFillPath(surface, path, clip, ObjectOf(call.fill), &brushOrigin, call.mix, call.fillMode);
      } else {
        auto drv =
            (hooks & HOOK_STROKEANDFILLPATH) ? dc.Fn<PFN_DrvStrokeAndFillPath>(INDEX_DrvStrokeAndFillPath) : nullptr;
        ok = drv ? drv(surface, path, clip, xform, ObjectOf(call.stroke), &line, ObjectOf(call.fill), &brushOrigin,
                       call.mix, call.fillMode)
                 : EngStrokeAndFillPath(surface, path, clip, xform, ObjectOf(call.stroke), &line, ObjectOf(call.fill),
                                        &brushOrigin, call.mix, call.fillMode);
      }
      // Reached after a failure too: when only one of the two objects could be made, it is still
      // released here.
      if (path) EngDeletePath(path);
      if (xform) engine::DeleteXform(xform);
      break;
    }
    case DrawOp::BitBlt:
    case DrawOp::CopyBits:
    case DrawOp::StretchBlt: {
      RECTL target = OffsetRect(call.target, dx, dy);
      SURFOBJ* source = call.image ? call.image->so : nullptr;
      XLATEOBJ* xlate = call.image ? MakeXlate(call.image->colors, 0, 0xFFFFFF) : nullptr;
      LONG sx = call.image ? call.image->shiftX : 0, sy = call.image ? call.image->shiftY : 0;
      // The stored pixels may be shifted against the coordinates the call names: source.left 300
      // with a shiftX of -280 reads from column 20.
      POINTL sourcePoint{call.source.left + sx, call.source.top + sy};
      if (call.op == DrawOp::CopyBits) {
        auto drv = (hooks & HOOK_COPYBITS) ? dc.Fn<PFN_DrvCopyBits>(INDEX_DrvCopyBits) : nullptr;
        ok = drv ? drv(surface, source, clip, xlate, &target, &sourcePoint)
                 : EngCopyBits(surface, source, clip, xlate, &target, &sourcePoint);
      } else if (call.op == DrawOp::BitBlt) {
        auto drv = (hooks & HOOK_BITBLT) ? dc.Fn<PFN_DrvBitBlt>(INDEX_DrvBitBlt) : nullptr;
        // A fill without a source image passes no source point either.
        POINTL* sp = source ? &sourcePoint : nullptr;
        ok = drv ? drv(surface, source, nullptr, clip, xlate, &target, sp, nullptr, ObjectOf(call.fill), &brushOrigin,
                       call.rop4)
                 : EngBitBlt(surface, source, nullptr, clip, xlate, &target, sp, nullptr, ObjectOf(call.fill),
                             &brushOrigin, call.rop4);
      } else {
        // Both corners take the same shift, so the source size and with it the scale stay
        // unchanged.
        RECTL sourceRect{call.source.left + sx, call.source.top + sy, call.source.right + sx, call.source.bottom + sy};
        COLORADJUSTMENT adjust = DefaultColorAdjustment();
        auto drv = (hooks & HOOK_STRETCHBLT) ? dc.Fn<PFN_DrvStretchBlt>(INDEX_DrvStretchBlt) : nullptr;
        ok = drv ? drv(surface, source, nullptr, clip, xlate, &adjust, &brushOrigin, &target, &sourceRect, nullptr,
                       call.stretchMode)
                 : EngStretchBlt(surface, source, nullptr, clip, xlate, &adjust, &brushOrigin, &target, &sourceRect,
                                 nullptr, call.stretchMode);
      }
      if (xlate) engine::DeleteXlate(xlate);
      break;
    }
    case DrawOp::TextOut: {
      engine::StringLayout paint;
      paint.glyphs = call.glyphs;
      paint.origins.reserve(call.positions.size());
      // Glyph positions are page coordinates and have to be moved for each run like everything
      // else.
      for (const POINTL& p : call.positions) paint.origins.push_back({p.x + dx, p.y + dy});
      paint.text = call.text;
      paint.accel = call.accel;
      paint.charInc = call.charInc;
      // Without a font or a string object nothing is drawn and ok stays FALSE.
      STROBJ* text = call.font ? engine::CreateString(call.font->object, paint) : nullptr;
      std::vector<RECTL> extra;
      for (const RECTL& r : call.extra) extra.push_back(OffsetRect(r, dx, dy));
      // The engine reads this list up to an empty rectangle, so it needs the terminator; with no
      // extra rectangles a null pointer is passed instead.
      if (!extra.empty()) extra.push_back(RECTL{0, 0, 0, 0});
      RECTL opaque = call.opaque ? OffsetRect(*call.opaque, dx, dy) : RECTL{};
      if (text) {
        auto drv = (hooks & HOOK_TEXTOUT) ? dc.Fn<PFN_DrvTextOut>(INDEX_DrvTextOut) : nullptr;
        RECTL* extraRects = extra.empty() ? nullptr : extra.data();
        RECTL* opaqueRect = call.opaque ? &opaque : nullptr;
        ok = drv ? drv(surface, text, call.font->object, clip, extraRects, opaqueRect, ObjectOf(call.fore),
                       ObjectOf(call.back), &brushOrigin, call.mix)
                 : EngTextOut(surface, text, call.font->object, clip, extraRects, opaqueRect, ObjectOf(call.fore),
                              ObjectOf(call.back), &brushOrigin, call.mix);
        engine::DeleteString(text);
      }
      break;
    }
    case DrawOp::Passthrough:
      break;
  }
  return ok;
}

}  // namespace standin::gdi
