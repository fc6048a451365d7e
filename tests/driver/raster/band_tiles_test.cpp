// Halftoned tile pages of language 5 printed through the driver, band by band: in the
// four print directions, with the second top margin above and below the first and the
// envelope turn, every black pixel of the rendering prints, in one tile, and nothing else
// does; a white band sends only its prologue; one black pixel one compressed tile; each
// band selects its compression method afresh; a band whose buffers cannot be had writes
// nothing and fails with the lack-of-memory error.
#include "driver/raster_job.h"

#include <standin/system.h>

namespace zbtest {
namespace {

class BandTilesTest : public RasterJobTest {
 protected:
  // 300 dpi Letter in colour, in bands of a few tile rows.
  void UseTiles(short orientation = 1) {
    Use({.resolution = 300, .language = kLanguageTiles, .orientation = orientation});
    Settings().pub.dmColor = DMCOLOR_COLOR;
    Settings().priv.pdImageEnhance = 1;
    Settings().priv.pdBandMemory = 2000000;
  }
  // Black shapes only: every pixel is black or white.
  SamplePage BlackPage() const {
    SamplePage page = PageOf();
    page.colour = false;
    return page;
  }
  std::vector<std::string> Commands() const { return job_.PclTexts(); }
};

TEST_F(BandTilesTest, EveryBlackPixelPrintsInOneTile) {
  const struct {
    const char* what;
    short orientation;    // of the settings record
    SHORT code;           // the page's orientation code, 0 to keep the record's
    int secondTopShift;   // second top margin less the top margin
    bool envelope;
    const char* direction;
  } cases[] = {
      {"portrait", 1, 0, 0, false, nullptr},
      {"portrait, second top above", 1, 0, -40, false, nullptr},
      {"portrait, second top below", 1, 0, 40, false, nullptr},
      {"landscape", 2, 0, -100, false, "&a270P"},
      {"reverse portrait", 1, -1, 30, false, "&a180P"},
      {"reverse landscape", 2, -2, -30, false, "&a90P"},
      {"envelope in portrait", 1, 0, 0, true, "&a180P"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UseTiles(c.orientation);
    if (c.code) Page().resolvedOrientation = c.code;
    Page().secondTopMargin = WORD(Page().topMargin + c.secondTopShift);
    if (c.envelope) {
      Page().resolvedPaperId = 20;
      ModelWord(29) |= 0x0008;
    }
    PrintRaster(1, [this](int) { return BlackPage(); });
    EXPECT_GT(bands_[0], 2);
    EXPECT_GT(job_.rasters.size(), 40u);
    SamplePage page = BlackPage();
    long x = -1, y = -1;
    EXPECT_EQ(Mismatches(1, page, false, &x, &y), 0) << "first at " << x << ", " << y;
    PageImage image = RenderRasterPage(job_, 0, page.width, page.height, false);
    EXPECT_LE(*std::max_element(image.writes.begin(), image.writes.end()), 1);
    auto commands = Commands();
    if (c.direction) {
      EXPECT_EQ(std::count(commands.begin(), commands.end(), c.direction),
                std::count(commands.begin(), commands.end(), "*r1A"));
    } else {
      EXPECT_EQ(std::count(commands.begin(), commands.end(), "&a0P"), 0);
    }
    for (const RasterGraphic& g : job_.rasters) {
      EXPECT_EQ(g.bitsPerPixel, 2);
      EXPECT_EQ(g.rows.size(), 128u);
    }
  }
}

TEST_F(BandTilesTest, TheEnhancedFormHasFourBitsAPixel) {
  UseTiles();
  EnhancedTiles();
  PrintRaster(1, [this](int) { return BlackPage(); });
  EXPECT_EQ(Mismatches(1, BlackPage()), 0);
  ASSERT_FALSE(job_.rasters.empty());
  for (const RasterGraphic& g : job_.rasters) EXPECT_EQ(g.bitsPerPixel, 4);
  EXPECT_EQ(job_.PjlValue("ZIMAGEENHANCETYPE"), "4");
}

// The prologue and the end of a band that prints nothing; one black pixel gives one
// compressed tile at its grid position, framed; each band selects its method afresh.
TEST_F(BandTilesTest, WhiteBandsSinglePixelsAndTheMethodOfEachBand) {
  UseTiles();
  ASSERT_TRUE(Create());
  ASSERT_TRUE(dc_->StartDoc(u"Tiles"));
  ASSERT_TRUE(dc_->StartPage());
  LONG bandHeight = Pdev()->bandHeight;
  ASSERT_GT(Pdev()->bandCount, 3);
  ASSERT_TRUE(dc_->SendPage([&](const POINTL& origin) {
    Pdev()->pageMarks |= kBandDrawn;  // drawn white on the first band
    LONG band = origin.y / bandHeight;  // 0, then 1 and 2 (the rows shift by a few)
    if (band == 1 || band == 2) {
      // One black pixel 200 rows into the band, 700 columns in: the second tile across.
      RECTL at{700, 200, 701, 201};
      EngEraseSurface(Pdev()->bandSurfObj, &at, 0);
    }
  }));
  ASSERT_TRUE(dc_->EndDoc());
  job_ = Job();
  ASSERT_TRUE(job_.errors.empty()) << job_.errors.front();
  auto commands = Commands();
  auto prologue = std::find(commands.begin(), commands.end(), "*v1N");
  ASSERT_NE(prologue, commands.end());
  EXPECT_EQ(*(prologue - 4), "*r0F");
  EXPECT_EQ(*(prologue + 2), "*v0O");  // the white first band: the logical operation, then its end
  EXPECT_EQ(*(prologue + 3), "*v0N");
  ASSERT_EQ(job_.rasters.size(), 2u);
  EXPECT_EQ(std::count(commands.begin(), commands.end(), "*b1009M"), 2);
  for (const RasterGraphic& g : job_.rasters) {
    EXPECT_EQ(g.methods, std::vector<int>{1009});
    EXPECT_EQ(g.x, 512);
    long pixel = 0;
    for (size_t j = 0; j < g.rows.size(); ++j)
      for (long i = 0; i < 512; ++i) pixel += g.Pixel(j, i) != 0;
    EXPECT_EQ(pixel, 1);
  }
  for (const JobItem& item : job_.items) {
    if (item.kind != Kind::kPcl || item.pcl.Text().back() != 'W' || item.pcl.group != 'b') continue;
    ASSERT_GE(item.pcl.data.size(), 6u);
    EXPECT_LT(item.pcl.data.size(), 16384u);
    EXPECT_EQ(item.pcl.data[0], 0x68);
    EXPECT_EQ(item.pcl.data[1], 0x05);
    EXPECT_EQ(std::vector<BYTE>(item.pcl.data.end() - 4, item.pcl.data.end()), std::vector<BYTE>(4, 0));
  }
}

// The tile buffers come from the pool before anything of the band is written: without
// them the band writes nothing and DrvNextBand fails with the lack-of-memory error; a
// deflate state that cannot be had sends the tile raw.
TEST_F(BandTilesTest, ABandWithoutItsBuffersWritesNothing) {
  for (int failing = 0; failing < 3; ++failing) {
    SCOPED_TRACE(failing);
    UseTiles();
    ASSERT_TRUE(Create());
    ASSERT_TRUE(dc_->StartDoc(u"Tiles"));
    ASSERT_TRUE(dc_->StartPage());
    auto start = host_.Fn<standin::PFN_DrvStartBanding>(INDEX_DrvStartBanding);
    auto next = host_.Fn<standin::PFN_DrvNextBand>(INDEX_DrvNextBand);
    POINTL origin{};
    ASSERT_TRUE(start(dc_->SurfaceObject(), &origin));
    DrawSamplePage(Pdev()->bandSurfObj, origin, BlackPage());
    Pdev()->pageMarks |= kBandDrawn;
    size_t written = JobBytes().size();
    DWORD buffered = Pdev()->spoolCount;
    standin::engine::FailPoolAllocationAfter(failing, true);
    standin::SetLastErrorValue(0);
    BOOL sent = next(dc_->SurfaceObject(), &origin);
    standin::engine::FailPoolAllocationAfter(-1);
    if (failing < 2) {
      EXPECT_FALSE(sent);
      EXPECT_EQ(standin::LastError(), 8u);
      EXPECT_EQ(JobBytes().size(), written);
      EXPECT_EQ(Pdev()->spoolCount, buffered);
    } else {
      EXPECT_TRUE(sent);
      ASSERT_TRUE(dc_->EndDoc());
      job_ = Job();
      auto commands = Commands();
      EXPECT_NE(std::find(commands.begin(), commands.end(), "*b0M"), commands.end());
      EXPECT_EQ(std::count(commands.begin(), commands.end(), "*b1009M"), 0);
      continue;
    }
    ASSERT_TRUE(dc_->EndDoc());
  }
}

}  // namespace
}  // namespace zbtest
