// One drawing call in device coordinates, as the engine hands it to a driver, and its
// execution. A call owns copies of what it draws (path points, line attributes, the
// source pixels, glyphs and positions) and shares the realized brushes and fonts of its
// context, so that a banded page replays it once per band: translated by the band's
// origin, clipped to the band, with engine objects made fresh for each replay (a driver
// that changes the line attributes it was handed changes no later call).
#pragma once

#include "platform/gdi/objects/objects.h"

#include <optional>
#include <string>

namespace standin::gdi {

struct RealizedFont;

// A figure of a path: its start point, then line or Bezier points (Beziers in whole
// triples), in 28.4 device coordinates.
struct Figure {
  std::vector<POINTFIX> points;
  std::vector<BYTE> kinds;  // PT_LINETO or PT_BEZIERTO for each point after the first
  bool closed = false;
};

struct PathData {
  std::vector<Figure> figures;
  bool Empty() const;
  // The pixels the points reach (Bezier control points included).
  RECTL Bounds() const;
  void MoveTo(POINTFIX point);
  void LineTo(POINTFIX point);
  // Three points: two control points and the end.
  void BezierTo(const POINTFIX* points);
  void CloseFigure();
  // Each figure as a closed polygon in pixels, curves flattened.
  std::vector<std::vector<PointD>> Polygons() const;
  // The last point, when there is one.
  std::optional<POINTFIX> Last() const;
};

// Line attributes as the context's pen makes them; the styles live here and each call to
// the driver gets its own LINEATTRS pointing at a fresh copy.
struct LineSpec {
  FLONG fl = 0;
  ULONG join = JOIN_ROUND;
  ULONG cap = ENDCAP_ROUND;
  FLOAT_LONG width{};
  FLOATL miterLimit = 10.0f;
  std::vector<FLOAT_LONG> styles;
};

// An engine brush made for the context's surface; made once per logical brush and the
// colours it depends on, and kept across calls and bands.
struct RealizedBrush {
  RealizedBrush() = default;
  ~RealizedBrush();
  RealizedBrush(const RealizedBrush&) = delete;
  RealizedBrush& operator=(const RealizedBrush&) = delete;
  BRUSHOBJ* object = nullptr;
};

// The source of a block transfer: a surface (a memory context's bitmap, the caller's DIB
// bits, or a copy of either for a banded page) and the colours of its pixels.
struct SourceImage {
  SourceImage() = default;
  ~SourceImage();
  SourceImage(const SourceImage&) = delete;
  SourceImage& operator=(const SourceImage&) = delete;
  std::unique_ptr<EngineBitmap> own;
  SURFOBJ* so = nullptr;
  PixelColors colors;
  // A shift of the copy against the source coordinates the call names.
  LONG shiftX = 0;
  LONG shiftY = 0;
};

enum class DrawOp { StrokePath, FillPath, StrokeAndFillPath, BitBlt, CopyBits, StretchBlt, TextOut, Passthrough };

struct DrawCall {
  DrawOp op = DrawOp::FillPath;
  // The context's clip region at the time of the call (page device coordinates); none:
  // the whole surface.
  std::optional<RegionData> clip;
  // Every pixel the call may touch.
  RECTL bounds{};

  // Paths.
  PathData path;
  LineSpec line;
  XFORML xform{1, 0, 0, 1, 0, 0};
  std::shared_ptr<RealizedBrush> stroke;
  std::shared_ptr<RealizedBrush> fill;
  MIX mix = R2_COPYPEN | R2_COPYPEN << 8;
  FLONG fillMode = FP_ALTERNATEMODE;
  POINTL brushOrigin{};

  // Block transfers: the target rectangle (not ordered when a stretch mirrors) and the
  // source rectangle (for BitBlt and CopyBits only its corner counts).
  RECTL target{};
  RECTL source{};
  std::shared_ptr<SourceImage> image;
  ROP4 rop4 = 0xCCCC;
  ULONG stretchMode = COLORONCOLOR;

  // Text.
  std::shared_ptr<RealizedFont> font;
  std::vector<HGLYPH> glyphs;
  std::vector<POINTL> positions;
  std::u16string text;  // empty for glyph-index text
  FLONG accel = 0;
  ULONG charInc = 0;  // the fixed increment of a fixed-pitch face, 0 none
  RECTL background{};
  std::optional<RECTL> opaque;
  std::vector<RECTL> extra;
  std::shared_ptr<RealizedBrush> fore;
  std::shared_ptr<RealizedBrush> back;

  // PASSTHROUGH: the escape's input.
  std::vector<BYTE> data;
};

// The colour adjustment a stretch gets: no change.
COLORADJUSTMENT DefaultColorAdjustment();

class Dc;
// Hands the call to the driver (or, for a function the surface does not hook, to the
// engine's own drawing) with the context's surface; on a banded page the call is kept
// and answered TRUE.
BOOL Submit(Dc& dc, std::unique_ptr<DrawCall> call);
// Runs one call with the surface's origin at `origin` on the page.
BOOL Execute(Dc& dc, const DrawCall& call, POINTL origin);

}  // namespace standin::gdi
