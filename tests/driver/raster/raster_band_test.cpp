// Raster pages of language 0 printed through the driver, band by band as the engine
// replays them, decoded and rebuilt: mono pages in one and in four bands, colour raster
// with and without the printer's scaling, empty bands, a reset record, alternate pages,
// a band whose row padding the engine never erased, and a page that ends once.
#include "driver/raster_job.h"

#include <driver/raster/banding.h>

namespace zbtest {
namespace {

class RasterBandTest : public RasterJobTest {
 protected:
  int FormFeeds() const {
    int n = 0;
    for (const JobItem& item : job_.items)
      if (item.kind == Kind::kText) n += int(std::count(item.text.begin(), item.text.end(), '\f'));
    return n;
  }
};

TEST_F(RasterBandTest, MonoPagesDecodeToTheirRendering) {
  const struct {
    DWORD bandMemory;
    int bands;
  } cases[] = {{0, 4}, {8000000, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bands);
    UseRaster(kLanguageRaster, false, c.bandMemory);
    PrintRaster(2);
    EXPECT_EQ(Pdev()->bandHeight, c.bands == 4 ? 1575 : 6300);
    for (int k = 1; k <= 2; ++k) {
      EXPECT_EQ(bands_[size_t(k - 1)], c.bands);
      EXPECT_EQ(RastersOfPage(k), size_t(c.bands));
      long x = -1, y = -1;
      EXPECT_EQ(Mismatches(k, PageOf(), false, &x, &y), 0) << "page " << k << " first at " << x << ", " << y;
    }
    // Each band is placed at its row, and no page ends twice.
    std::vector<long> tops;
    for (const RasterGraphic& g : job_.rasters)
      if (g.page == 0) tops.push_back(g.y);
    if (c.bands == 4) EXPECT_EQ(tops, (std::vector<long>{0, 1575, 3150, 4725}));
    EXPECT_EQ(Pdev()->pageCount, 2);
    EXPECT_EQ(FormFeeds(), 2);
  }
}

TEST_F(RasterBandTest, BandsWithNothingDrawnSendNothing) {
  UseRaster(kLanguageRaster, false);
  PrintRaster(1, [this](int) {
    SamplePage page = PageOf();
    page.onlyAbove = 1500;  // the frame's top and the words: the first band only
    return page;
  });
  EXPECT_EQ(bands_[0], 4);
  EXPECT_EQ(RastersOfPage(1), 1u);
  SamplePage page = PageOf();
  page.onlyAbove = 1500;
  EXPECT_EQ(Mismatches(1, page), 0);
}

TEST_F(RasterBandTest, AlternatePagesPrintOddOrEvenPagesOnly) {
  const struct {
    BYTE alternate;
    DWORD bandMemory;
    std::vector<size_t> rasters;  // per page
  } cases[] = {
      {1, 8000000, {1, 0, 1, 0}}, {2, 8000000, {0, 1, 0, 1}}, {1, 0, {4, 0, 4, 0}}, {2, 0, {0, 4, 0, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "alternate " << int(c.alternate) << " memory " << c.bandMemory);
    UseRaster(kLanguageRaster, false, c.bandMemory);
    Settings().priv.pdByte238 = c.alternate;
    PrintRaster(4);
    for (int k = 1; k <= 4; ++k) {
      EXPECT_EQ(RastersOfPage(k), c.rasters[size_t(k - 1)]) << k;
      // A page left out ends after its first band.
      if (c.bandMemory == 0) EXPECT_EQ(bands_[size_t(k - 1)], c.rasters[size_t(k - 1)] ? 4 : 1) << k;
      if (c.rasters[size_t(k - 1)]) EXPECT_EQ(Mismatches(k, PageOf()), 0) << k;
    }
  }
}

// The engine draws and erases only within the bitmap's width: the padding bits of each
// row hold what the new bitmap held (black). They must not print.
TEST_F(RasterBandTest, RowPaddingNeverPrints) {
  UseRaster(kLanguageRaster, false);
  Page().printableWidth = 4790;  // 10 padding bits a row
  ASSERT_TRUE(Create());
  SURFOBJ* band = Pdev()->bandSurfObj;
  for (LONG y = 0; y < band->sizlBitmap.cy; ++y)
    static_cast<BYTE*>(band->pvScan0)[y * band->lDelta + band->lDelta - 1] = 0x00;
  PrintRaster(1, {}, false);
  EXPECT_EQ(Mismatches(1, PageOf()), 0);
}

// A reset record whose surface was not banding gets the whole page as its one band,
// whatever its budget.
TEST_F(RasterBandTest, AResetRecordPrintsItsPageInOneBand) {
  UseRaster(kLanguageRaster, false, 8000000);
  ASSERT_TRUE(Create());
  ASSERT_TRUE(dc_->StartDoc(u"Reset"));
  Settings().priv.pdBandMemory = 0;
  ASSERT_TRUE(dc_->Reset(settings_));
  EXPECT_EQ(Pdev()->bandCount, 1);
  ASSERT_TRUE(dc_->StartPage());
  SamplePage page = PageOf();
  ASSERT_TRUE(dc_->SendPage([&](const POINTL& origin) {
    if (DrawSamplePage(Pdev()->bandSurfObj, origin, page)) Pdev()->pageMarks |= kBandDrawn;
  }));
  EXPECT_EQ(dc_->BandsOfLastPage(), 1);
  ASSERT_TRUE(dc_->EndDoc());
  job_ = Job();
  ASSERT_TRUE(job_.errors.empty()) << job_.errors.front();
  EXPECT_EQ(Mismatches(1, page), 0);
}

// A DrvSendPage after the last band ended the page counts no page and ejects no sheet.
TEST_F(RasterBandTest, APageEndsOnce) {
  UseRaster(kLanguageRaster, false);
  ASSERT_TRUE(Create());
  ASSERT_TRUE(dc_->StartDoc(u"Once"));
  ASSERT_TRUE(dc_->StartPage());
  ASSERT_TRUE(dc_->SendPage());
  auto sendPage = host_.Fn<standin::PFN_DrvSendPage>(INDEX_DrvSendPage);
  EXPECT_TRUE(sendPage(dc_->SurfaceObject()));
  EXPECT_EQ(Pdev()->pageCount, 1);
  ASSERT_TRUE(dc_->EndDoc());
  job_ = Job();
  EXPECT_EQ(FormFeeds(), 1);
}

TEST_F(RasterBandTest, ColourRasterDecodesToItsRendering) {
  Use({.resolution = 300, .language = kLanguageRaster});
  Settings().pub.dmColor = DMCOLOR_COLOR;
  Settings().priv.pdBandMemory = 8000000;
  PrintRaster(1);
  ASSERT_EQ(Pdev()->colorJob, 1);
  EXPECT_EQ(bands_[0], 3);
  long x = -1, y = -1;
  EXPECT_EQ(Mismatches(1, PageOf(), true, &x, &y), 0) << x << ", " << y;
  for (const RasterGraphic& g : job_.rasters) {
    EXPECT_EQ(g.bitsPerPixel, 24);
    EXPECT_EQ(g.width, 2400);
    EXPECT_EQ(g.declaredRows, LONG(g.rows.size()));
  }
}

// With printer scaling the colour band is declared one row longer, its destination
// size is given in decipoints, and every row is a full PackBits row; the extra row
// repeats the last.
TEST_F(RasterBandTest, ColourRasterScaledByThePrinter) {
  Use({.resolution = 300, .language = kLanguageRaster});
  Settings().pub.dmColor = DMCOLOR_COLOR;
  Settings().priv.pdBandMemory = 8000000;
  ModelWord(30) |= 0x0020;
  ASSERT_TRUE(Create());
  SamplePage page = PageOf();
  // A page scaled to two thirds of its size, as on a smaller output paper.
  Pdev()->frameWidth = WORD(page.width * 2 / 3);
  Pdev()->frameHeight = WORD(page.height * 2 / 3);
  PrintRaster(1, {}, false);
  const RasterGraphic& first = job_.rasters.front();
  LONG rows = Pdev()->bandHeight;
  EXPECT_EQ(first.declaredRows, rows + 1);
  EXPECT_EQ(first.scaledHeight, (EngMulDiv(EngMulDiv(rows, page.height * 2 / 3, page.height), 720, 300) + 2) * 300 / 720);
  EXPECT_EQ(first.scaledWidth, EngMulDiv(page.width * 2 / 3, 720, 300) * 300 / 720);
  ASSERT_EQ(LONG(first.rows.size()), rows + 1);
  EXPECT_EQ(first.rows[size_t(rows)], first.rows[size_t(rows - 1)]);
  auto reference = RenderSamplePage(page);
  long mismatches = 0;
  for (LONG y = 0; y < rows; ++y)
    for (LONG x = 0; x < page.width; ++x) {
      ULONG want = standin::engine::ReadPixel(reference->so, x, y);
      mismatches += first.Pixel(size_t(y), x) != ((want & 0xFF) << 16 | (want & 0xFF00) | (want >> 16 & 0xFF));
    }
  EXPECT_EQ(mismatches, 0);
  auto commands = job_.PclTexts();
  EXPECT_NE(std::find(commands.begin(), commands.end(), "*r3A"), commands.end());
}

}  // namespace
}  // namespace zbtest
