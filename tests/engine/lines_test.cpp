// The engine's lines and area paints: EngLineTo leaves its last pixel, EngPaint fills the
// clip region with the mix, EngStrokeAndFillPath fills and then edges.
#include "engine_fixture.h"

using namespace standin::engine;

namespace zbtest {
namespace {

class LinesTest : public EngineTest {};

TEST_F(LinesTest, LineToPaintAndStrokeAndFill) {
  SURFOBJ* so = Bitmap(BMF_1BPP, 40, 20);
  Fill(so, 1);
  BRUSHOBJ* black = CreateSolidBrush(so, 0);
  ASSERT_TRUE(EngLineTo(so, nullptr, black, 2, 3, 12, 3, nullptr, R2_COPYPEN | R2_COPYPEN << 8));
  for (LONG x = 0; x < 15; ++x) EXPECT_EQ(Pixel(so, x, 3), (x >= 2 && x < 12) ? 0u : 1u) << x;
  // EngPaint with an inverting mix over a clip of two rectangles.
  CLIPOBJ* clip = CreateClip(std::vector<RECTL>{{0, 10, 4, 12}, {30, 10, 34, 12}});
  ASSERT_TRUE(EngPaint(so, clip, black, nullptr, R2_NOT | R2_NOT << 8));
  EXPECT_EQ(CountSet(so, 0), 10 + 16);
  EXPECT_EQ(Pixel(so, 31, 11), 0u);
  // A filled and edged square: the fill white, the edge black.
  Fill(so, 1);
  BRUSHOBJ* white = CreateSolidBrush(so, 0xFFFFFF);
  PATHOBJ* path = CreatePath();
  PathAddPolygon(path, {Fx(20, 2), Fx(30, 2), Fx(30, 12), Fx(20, 12)});
  Fill(so, 0);
  LINEATTRS line{};
  line.elWidth.l = 1;
  ASSERT_TRUE(EngStrokeAndFillPath(so, path, nullptr, nullptr, black, &line, white, nullptr, 0x0D0D, FP_WINDINGMODE));
  EXPECT_EQ(Pixel(so, 25, 7), 1u);  // filled white inside
  EXPECT_EQ(Pixel(so, 25, 2), 0u);  // the edge
  EXPECT_EQ(Pixel(so, 20, 7), 0u);
  DeleteClip(clip);
  DeleteBrush(black);
  DeleteBrush(white);
  EngDeletePath(path);
}

}  // namespace
}  // namespace zbtest
