// Paths on the pages of the raster languages: the driver hands each call to the engine
// on its band bitmap, so every band holds exactly what the engine draws for the same
// calls on a bitmap of its own, in the monochrome band (grays dithered with the driver's
// cell) and the 24-bit band of halftoned tiles.
#include "driver/drawing_job.h"

#include <cstdlib>
#include <cstring>

namespace zbtest {
namespace {

using standin::engine::CreateClip;
using standin::engine::CreatePath;
using standin::engine::DeleteBrush;
using standin::engine::DeleteClip;

class RasterPathTest : public DrawingTest {};

// A path of the page moved into a band whose top left is `origin`.
PATHOBJ* Moved(std::initializer_list<std::pair<long, long>> points, const POINTL& o, bool closed) {
  PATHOBJ* path = CreatePath();
  bool first = true;
  for (auto& p : points) {
    POINTFIX pt = Fx(p.first - o.x, p.second - o.y);
    if (first)
      standin::engine::PathMoveTo(path, pt);
    else
      standin::engine::PathLineTo(path, &pt, 1);
    first = false;
  }
  if (closed) standin::engine::PathCloseFigure(path);
  return path;
}

TEST_F(RasterPathTest, EveryBandHoldsTheEnginesOwnDrawing) {
  const struct {
    BYTE language;
    SHORT color;
    ULONG format;
  } cases[] = {{kLanguageRaster, DMCOLOR_MONOCHROME, BMF_1BPP}, {kLanguageTiles, DMCOLOR_COLOR, BMF_24BPP}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.language));
    Use({.language = c.language});
    Settings().pub.dmColor = c.color;
    Settings().priv.pdImageEnhance = c.language == kLanguageTiles ? 1 : 0;
    Begin();
    DriverPdev* p = Pdev();
    ASSERT_EQ(p->outputLanguage, c.language);
    BRUSHOBJ* gray = Solid(0x909090);
    BRUSHOBJ* red = Solid(0x0000FF);
    BRUSHOBJ* hatch = Hatch(HS_DIAGCROSS, 0x008000);
    LINEATTRS wide = Geometric(12, JOIN_ROUND, ENDCAP_ROUND);
    int bands = 0, differing = 0;
    ASSERT_TRUE(dc_->SendPage([&](const POINTL& o) {
      SURFOBJ* band = p->bandSurfObj;
      ASSERT_EQ(band->iBitmapFormat, c.format);
      // The engine's own rendering on a bitmap of the same device, from the same start.
      HSURF handle = EngCreateBitmap(band->sizlBitmap, band->lDelta, band->iBitmapFormat, BMF_TOPDOWN, nullptr);
      ASSERT_TRUE(EngAssociateSurface(handle, dc_->EngineDevice(), 0));
      SURFOBJ* reference = EngLockSurface(handle);
      memcpy(reference->pvBits, band->pvBits, band->cjBits);
      PATHOBJ* triangle = Moved({{100, 100}, {900, 150}, {400, 1700}}, o, true);
      PATHOBJ* line = Moved({{50, 1800}, {1500, 850}, {1500, 400}}, o, false);
      CLIPOBJ* clip =
          CreateClip(std::vector<RECTL>{{-o.x, -o.y, 700 - o.x, 600 - o.y}, {800 - o.x, -o.y, 1600 - o.x, 900 - o.y}});
      p->pageMarks = 0;
      EXPECT_TRUE(Fill(triangle, gray));
      EXPECT_EQ(p->pageMarks & 0x04, 0x04);
      EXPECT_TRUE(Stroke(line, red, wide, clip));
      EXPECT_TRUE(StrokeAndFill(triangle, red, Cosmetic(), hatch, clip));
      LINEATTRS drawnWide = wide, drawnThin = Cosmetic();
      EngFillPath(reference, triangle, nullptr, gray, nullptr, kCopyPen, FP_ALTERNATEMODE);
      EngStrokePath(reference, line, clip, nullptr, red, nullptr, &drawnWide, kCopyPen);
      EngStrokeAndFillPath(reference, triangle, clip, nullptr, red, &drawnThin, hatch, nullptr, kCopyPen,
                           FP_ALTERNATEMODE);
      differing += memcmp(reference->pvBits, band->pvBits, band->cjBits) != 0;
      if (const char* folder = getenv("ZB_PNG_DIR"); folder && bands == 0)
        standin::engine::SaveSurfaceAsPng(band, std::string(folder) + "/band-" + std::to_string(c.language) + ".png");
      ++bands;
      EngUnlockSurface(reference);
      EngDeleteSurface(handle);
      EngDeletePath(triangle);
      EngDeletePath(line);
      DeleteClip(clip);
    }));
    EXPECT_GT(bands, 1);
    EXPECT_EQ(differing, 0);
    for (BRUSHOBJ* b : {gray, red, hatch}) DeleteBrush(b);
    ASSERT_TRUE(dc_->EndDoc());
    job_ = Job();
    ASSERT_TRUE(job_.errors.empty()) << job_.errors.front();
    EXPECT_FALSE(job_.rasters.empty());
  }
}

}  // namespace
}  // namespace zbtest
