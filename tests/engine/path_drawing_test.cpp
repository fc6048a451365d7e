// The engine's fills and strokes at known pixels: a square, a star in both fill modes,
// a Bezier circle's area, caps and joins, a geometric width under scaling, cosmetic style
// runs, a path far past the rasterizer's range, and fills inside a complex clip.
#include "engine_fixture.h"

#include <cmath>

using namespace standin::engine;

namespace zbtest {
namespace {

// Draws paths in black on white one-bit surfaces and checks single pixels, runs or pixel counts
// against geometry worked out beforehand. Polygon and Polyline build the paths, FillWith and
// Stroke paint them with a temporary black brush, and Black reads the result. The tests delete
// their own paths, clips and transforms, while the two paint helpers delete the brush. The mix
// below holds the copy mode twice, as the low byte is for the foreground and the next one for the
// background.
constexpr MIX kCopyPen = R2_COPYPEN | R2_COPYPEN << 8;

class PathDrawingTest : public EngineTest {
 protected:
  // A set bit is white here, so the page starts blank and ink shows up as 0.
  SURFOBJ* Page(LONG w = 120, LONG h = 100) {
    SURFOBJ* so = Bitmap(BMF_1BPP, w, h);
    Fill(so, 1);
    return so;
  }
  bool Black(SURFOBJ* so, LONG x, LONG y) { return Pixel(so, x, y) == 0; }
  PATHOBJ* Polygon(std::initializer_list<std::pair<double, double>> points) {
    std::vector<POINTFIX> fx;
    for (auto& p : points) fx.push_back(Fx(p.first, p.second));
    PATHOBJ* path = CreatePath();
    PathAddPolygon(path, fx);
    return path;
  }
  // The first point starts the figure and the others add lines. The figure is never closed, so a
  // stroke has two ends that take caps. The caller deletes the path.
  PATHOBJ* Polyline(std::initializer_list<std::pair<double, double>> points) {
    PATHOBJ* path = CreatePath();
    bool first = true;
    for (auto& p : points) {
      POINTFIX pt = Fx(p.first, p.second);
      if (first) PathMoveTo(path, pt);
      else PathLineTo(path, &pt, 1);
      first = false;
    }
    return path;
  }
  // The transform matters for geometric widths only; the path itself is already in device
  // coordinates.
  BOOL Stroke(SURFOBJ* so, PATHOBJ* path, LINEATTRS& line, XFORMOBJ* xform = nullptr) {
    BRUSHOBJ* black = CreateSolidBrush(so, 0);
    BOOL ok = EngStrokePath(so, path, nullptr, xform, black, nullptr, &line, kCopyPen);
    DeleteBrush(black);
    return ok;
  }
  // Without a clip, only the surface bounds the fill.
  BOOL FillWith(SURFOBJ* so, PATHOBJ* path, FLONG mode, CLIPOBJ* clip = nullptr) {
    BRUSHOBJ* black = CreateSolidBrush(so, 0);
    BOOL ok = EngFillPath(so, path, clip, black, nullptr, kCopyPen, mode);
    DeleteBrush(black);
    return ok;
  }
  // The width is a union: geometric lines use its float member, cosmetic ones the integer. Zeroing
  // the rest leaves the line unstyled. A miter limit of 10 is far above the ratio of about 1.41 at
  // a right angle, so such a corner keeps its point.
  static LINEATTRS Geometric(float width, ULONG join, ULONG cap) {
    LINEATTRS line{};
    line.fl = LA_GEOMETRIC;
    line.iJoin = join;
    line.iEndCap = cap;
    line.elWidth.e = width;
    line.eMiterLimit = 10;
    return line;
  }
};

// The right and bottom edges are exclusive, so the square covers 8 x 6 pixels. The loops run past
// it to catch ink outside.
TEST_F(PathDrawingTest, SquareFillsExactlyItsPixels) {
  SURFOBJ* so = Page();
  PATHOBJ* path = Polygon({{2, 2}, {10, 2}, {10, 8}, {2, 8}});
  ASSERT_TRUE(FillWith(so, path, FP_WINDINGMODE));
  for (LONG y = 0; y < 12; ++y)
    for (LONG x = 0; x < 14; ++x) EXPECT_EQ(Black(so, x, y), x >= 2 && x < 10 && y >= 2 && y < 8) << x << "," << y;
  EngDeletePath(path);
}

TEST_F(PathDrawingTest, StarInBothFillModes) {
  const double cx = 50, cy = 50, r = 40;
  std::vector<POINTFIX> points;
  for (int k = 0; k < 5; ++k) {
    // Steps of 144 degrees from the top visit every second corner, which makes the edges cross.
    double a = -M_PI / 2 + k * 4 * M_PI / 5;
    points.push_back(Fx(cx + r * std::cos(a), cy + r * std::sin(a)));
  }
  for (FLONG mode : {FP_WINDINGMODE, FP_ALTERNATEMODE}) {
    SURFOBJ* so = Page();
    PATHOBJ* path = CreatePath();
    PathAddPolygon(path, points);
    ASSERT_TRUE(FillWith(so, path, mode));
    // The outline winds twice around the centre: nonzero, so winding fills it, but even, so
    // alternate leaves a hole. The tip is wound once and is filled in both modes.
    EXPECT_EQ(Black(so, 50, 50), mode == FP_WINDINGMODE);  // the centre
    EXPECT_TRUE(Black(so, 50, 15));                          // the top point
    EXPECT_FALSE(Black(so, 5, 5));
    Picture(so, mode == FP_WINDINGMODE ? "star-winding" : "star-alternate");
    EngDeletePath(path);
  }
}

TEST_F(PathDrawingTest, BezierCircleArea) {
  SURFOBJ* so = Page(200, 200);
  PATHOBJ* path = CreatePath();
  PathAddEllipse(path, RECTFX{Fx(20, 20).x, Fx(20, 20).y, Fx(180, 180).x, Fx(180, 180).y});
  ASSERT_TRUE(FillWith(so, path, FP_ALTERNATEMODE));
  // The box from 20 to 180 gives a radius of 80, about 20106 pixels. The 1% margin covers the
  // curve's approximation and the pixel steps at the edge.
  double area = double(CountSet(so, 0)), want = M_PI * 80 * 80;
  EXPECT_NEAR(area / want, 1.0, 0.01);
  EngDeletePath(path);
}

TEST_F(PathDrawingTest, CapsAndJoinsAtKnownPixels) {
  // Half the width is 3.5, so a square cap reaches from 10 back to 6.5 and covers pixel 8. The
  // corner at (7, 7) is about 4.2 from the end point, outside the round cap's radius.
  struct CapCase {
    ULONG cap;
    bool at8, atCorner, at31;
  } caps[] = {{ENDCAP_BUTT, false, false, false}, {ENDCAP_SQUARE, true, true, true}, {ENDCAP_ROUND, true, false, true}};
  for (const CapCase& c : caps) {
    SURFOBJ* so = Page();
    PATHOBJ* path = Polyline({{10, 10}, {30, 10}});
    LINEATTRS line = Geometric(7, JOIN_ROUND, c.cap);
    ASSERT_TRUE(Stroke(so, path, line));
    EXPECT_TRUE(Black(so, 20, 8));
    EXPECT_TRUE(Black(so, 20, 12));
    EXPECT_FALSE(Black(so, 20, 14));
    EXPECT_EQ(Black(so, 8, 10), c.at8) << "cap " << c.cap;
    EXPECT_EQ(Black(so, 7, 7), c.atCorner) << "cap " << c.cap;
    EXPECT_EQ(Black(so, 31, 10), c.at31) << "cap " << c.cap;
    EngDeletePath(path);
  }
  // Half the width is 4, which puts the outer corner at (34, 26). Pixel (33, 27) is more than 4
  // from the vertex, so only the miter covers it. Pixel (32, 27) is within 4, so the round join
  // has it too, but it lies beyond the bevel's diagonal.
  struct JoinCase {
    ULONG join;
    bool miterCorner, inner;
  } joins[] = {{JOIN_MITER, true, true}, {JOIN_BEVEL, false, false}, {JOIN_ROUND, false, true}};
  for (const JoinCase& j : joins) {
    SURFOBJ* so = Page();
    PATHOBJ* path = Polyline({{10, 30}, {30, 30}, {30, 50}});
    LINEATTRS line = Geometric(8, j.join, ENDCAP_BUTT);
    ASSERT_TRUE(Stroke(so, path, line));
    EXPECT_EQ(Black(so, 33, 27), j.miterCorner) << "join " << j.join;
    EXPECT_EQ(Black(so, 32, 27), j.inner) << "join " << j.join;
    EngDeletePath(path);
  }
}

TEST_F(PathDrawingTest, GeometricWidthGoesThroughTheTransform) {
  SURFOBJ* so = Page();
  PATHOBJ* path = Polyline({{10, 20}, {90, 20}});
  LINEATTRS line = Geometric(3, JOIN_ROUND, ENDCAP_BUTT);
  XFORMOBJ* twice = CreateXform(XFORML{2, 0, 0, 2, 0, 0});
  ASSERT_TRUE(Stroke(so, path, line, twice));
  LONG rows = 0;
  for (LONG y = 0; y < 40; ++y) rows += Black(so, 50, y);
  // The width of 3 doubles to 6 rows, 17 to 22. They are centred on 20 and not on 40, so the
  // path's points were not scaled.
  EXPECT_EQ(rows, 6);
  EXPECT_TRUE(Black(so, 50, 17));
  EXPECT_TRUE(Black(so, 50, 22));
  DeleteXform(twice);
  EngDeletePath(path);
}

TEST_F(PathDrawingTest, CosmeticStyleRunsInStyleUnits) {
  FLOAT_LONG styles[2];
  styles[0].l = 2;
  styles[1].l = 1;
  LINEATTRS line{};
  line.elWidth.l = 1;
  line.cstyle = 2;
  // The line keeps a pointer to the array, so the later change to its entries reaches the next
  // draw.
  line.pstyle = styles;
  line.fl = LA_STYLED;
  std::string runs;
  // Binds the device again with the given style step before making the surface, then returns row 5
  // as text, with # for black.
  auto draw = [&](LONG den) {
    GDIINFO gdi{};
    gdi.xStyleStep = gdi.yStyleStep = 1;
    gdi.denStyleStep = den;
    DEVINFO dev{};
    // The structure starts out zeroed, so the two-colour palette has to be given on each binding.
    dev.hpalDefault = monoPalette_;
    BindDeviceInfo(device_, gdi, dev);
    SURFOBJ* so = DeviceBitmap(BMF_1BPP, 40, 10);
    Fill(so, 1);
    PATHOBJ* path = Polyline({{0, 5}, {20, 5}});
    EXPECT_TRUE(Stroke(so, path, line));
    EngDeletePath(path);
    std::string s;
    for (LONG x = 0; x < 21; ++x) s += Black(so, x, 5) ? '#' : '.';
    return s;
  };
  // Entries of 2 and 1 at 3 units each: 6 pixels on, 3 off; the last point is not drawn.
  EXPECT_EQ(draw(3), "######...######...##.");
  // A style step of 0 (below 25 dpi) counts as 1.
  EXPECT_EQ(draw(0), "##.##.##.##.##.##.##.");
  line.fl = LA_ALTERNATE;
  // Every other pixel is on, whatever the style entries and the step. Pixel 20 would be on by the
  // pattern, but it is the undrawn last point.
  EXPECT_EQ(draw(3), "#.#.#.#.#.#.#.#.#.#..");
  styles[0].l = styles[1].l = 0;  // all-zero styles draw solid
  line.fl = LA_STYLED;
  EXPECT_EQ(draw(3), "####################.");
}

TEST_F(PathDrawingTest, CoordinatesPastTheRasterizerRangeAreClippedNotWrapped) {
  SURFOBJ* so = Page();
  // In 28.4 form the far corner is 1600000000, which still fits in 32 bits. The long lower edge
  // drops so slowly that it stays practically at row 30 across the page.
  PATHOBJ* path = Polygon({{10, 10}, {100000000, 10}, {10, 30}});
  ASSERT_TRUE(FillWith(so, path, FP_WINDINGMODE));
  for (LONG y = 11; y < 29; ++y)
    for (LONG x = 11; x < 110; x += 7) EXPECT_TRUE(Black(so, x, y)) << x << "," << y;
  EXPECT_FALSE(Black(so, 50, 5));
  EXPECT_FALSE(Black(so, 50, 40));
  EngDeletePath(path);
}

TEST_F(PathDrawingTest, FillStaysInsideAComplexClip) {
  SURFOBJ* so = Page();
  CLIPOBJ* clip = CreateClip(std::vector<RECTL>{{0, 0, 10, 10}, {20, 20, 30, 25}});
  PATHOBJ* path = Polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  ASSERT_TRUE(FillWith(so, path, FP_WINDINGMODE, clip));
  // The path covers both rectangles, so exactly their 10 x 10 and 10 x 5 pixels turn black.
  EXPECT_EQ(CountSet(so, 0), 100 + 50);
  EXPECT_TRUE(Black(so, 25, 22));
  // This pixel is inside the path and the clip's bounding box but in neither rectangle, so
  // clipping to the bounds alone would blacken it.
  EXPECT_FALSE(Black(so, 15, 15));
  DeleteClip(clip);
  EngDeletePath(path);
}

}  // namespace
}  // namespace zbtest
