// Paths printed through the driver: HP-GL/2 polygons with their edges and fills under
// each clip rectangle, PCL XL paths with pen and brush sources and the clip path, line
// attributes, Bezier batches, and every path's points as the document gave them.
#include "drawing_job.h"

#include <gmock/gmock.h>

namespace zbtest {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using standin::engine::CreateClip;
using standin::engine::DeleteBrush;
using standin::engine::DeleteClip;

class VectorPathTest : public DrawingTest {};

TEST_F(VectorPathTest, ClosedRectangleInPcl5) {
  Begin();
  PATHOBJ* path = Polygon({{100, 200}, {300, 200}, {300, 400}, {100, 400}});
  BRUSHOBJ* black = Solid(0);
  CLIPOBJ* clip = CreateClip(RECTL{50, 60, 500, 600});
  size_t call = Draw([&] { EXPECT_TRUE(Stroke(path, black, Cosmetic(), clip)); });
  End();
  ASSERT_TRUE(job_.errors.empty()) << job_.Describe();
  ASSERT_TRUE(graphics_.errors.empty()) << graphics_.errors.front();
  EXPECT_THAT(TextsOf(call), ElementsAre("%1B", "gl PW0.08467", "gl PE", "gl PM0", "gl PE", "gl PM2",
                                         "gl IW50,600,500,60", "gl EP"));
  std::vector<HpglPolygon> polygons = PolygonsOf(call);
  ASSERT_EQ(polygons.size(), 1u);
  EXPECT_EQ(polygons[0].figures, FiguresOfPath(path)) << Describe(polygons[0].figures);
  EngDeletePath(path);
  DeleteBrush(black);
  DeleteClip(clip);
}

}  // namespace
}  // namespace zbtest
