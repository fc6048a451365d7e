// Paths on the pages of the raster languages: the driver hands each call to the engine
// on its band bitmap, so the band holds exactly what the engine draws for the same calls
// on a bitmap of its own, in the monochrome band (grays dithered with the driver's cell)
// and the 24-bit band of halftoned tiles.
#include "drawing_job.h"

#include <cstdlib>
#include <cstring>

namespace zbtest {
namespace {

using standin::engine::CreateClip;
using standin::engine::DeleteBrush;
using standin::engine::DeleteClip;

class RasterPathTest : public DrawingTest {};

TEST_F(RasterPathTest, BandHoldsTheEnginesOwnDrawing) {
  const struct {
    BYTE language;
    SHORT color;
    ULONG format;
  } cases[] = {{kLanguageRaster, DMCOLOR_MONOCHROME, BMF_1BPP}, {kLanguageTiles, DMCOLOR_COLOR, BMF_24BPP}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.language));
    Use({.language = c.language});
    Settings().pub.dmColor = c.color;
    Settings().priv.pdBandMemory = 4u << 20;
    Begin();
    DriverPdev* p = Pdev();
    ASSERT_EQ(p->outputLanguage, c.language);
    SURFOBJ* band = p->bandSurfObj;
    ASSERT_NE(band, nullptr);
    ASSERT_EQ(band->iBitmapFormat, c.format);
    // The engine's own rendering on a bitmap of the same device, from the same start.
    HSURF handle = EngCreateBitmap(band->sizlBitmap, band->lDelta, band->iBitmapFormat, BMF_TOPDOWN, nullptr);
    ASSERT_TRUE(EngAssociateSurface(handle, dc_->EngineDevice(), 0));
    SURFOBJ* reference = EngLockSurface(handle);
    memcpy(reference->pvBits, band->pvBits, band->cjBits);

    PATHOBJ* triangle = Polygon({{100, 100}, {900, 150}, {400, 700}});
    PATHOBJ* line = Polyline({{50, 800}, {1500, 850}, {1500, 400}});
    BRUSHOBJ* gray = Solid(0x909090);
    BRUSHOBJ* red = Solid(0x0000FF);
    BRUSHOBJ* hatch = Hatch(HS_DIAGCROSS, 0x008000);
    CLIPOBJ* clip = CreateClip(std::vector<RECTL>{{0, 0, 700, 600}, {800, 0, 1600, 900}});
    LINEATTRS wide = Geometric(12, JOIN_ROUND, ENDCAP_ROUND);
    p->pageMarks = 0;
    EXPECT_TRUE(Fill(triangle, gray));
    EXPECT_EQ(p->pageMarks & 0x04, 0x04);
    EXPECT_TRUE(Stroke(line, red, wide, clip));
    EXPECT_TRUE(StrokeAndFill(triangle, red, Cosmetic(), hatch, clip));
    MIX mix = kCopyPen;
    LINEATTRS drawnWide = wide, drawnThin = Cosmetic();
    EXPECT_TRUE(EngFillPath(reference, triangle, nullptr, gray, nullptr, mix, FP_ALTERNATEMODE));
    EXPECT_TRUE(EngStrokePath(reference, line, clip, nullptr, red, nullptr, &drawnWide, mix));
    EXPECT_TRUE(EngStrokeAndFillPath(reference, triangle, clip, nullptr, red, &drawnThin, hatch, nullptr, mix,
                                     FP_ALTERNATEMODE));
    EXPECT_EQ(memcmp(reference->pvBits, band->pvBits, band->cjBits), 0);
    if (const char* folder = getenv("ZB_PNG_DIR"))
      standin::engine::SaveSurfaceAsPng(band, std::string(folder) + "/band-" + std::to_string(c.language) + ".png");
    // Something was drawn.
    EXPECT_NE(memcmp(reference->pvBits, std::vector<BYTE>(band->cjBits, 0xFF).data(), band->cjBits), 0);

    EngUnlockSurface(reference);
    EngDeleteSurface(handle);
    EngDeletePath(triangle);
    EngDeletePath(line);
    for (BRUSHOBJ* b : {gray, red, hatch}) DeleteBrush(b);
    DeleteClip(clip);
    End();
    ASSERT_TRUE(job_.errors.empty()) << job_.Describe();
  }
}

}  // namespace
}  // namespace zbtest
