// The main job's test document printed through printer device contexts of the real
// driver in the raster languages at 600 dpi: monochrome raster and halftoned tiles of
// both depths, several bands a page. Each page, decoded and rebuilt from its raster,
// equals the same page printed in one band, which is the engine's unbanded rendering of
// the same calls (the surface is not banded then): no band loses, shifts or repeats a row, and a page of several bands
// has ink in more than one of them.
#include "gdi_fixture.h"

#include "platform/host/test_document.h"
#include "support/job_decoder.h"
#include "support/soft_font_reader.h"

#include <common/devmode.h>
#include <standin/engine_host.h>
#include <standin/settings_record.h>
#include <standin/spooler_store.h>
#include <standin/system.h>

#include <win/device_caps.h>

namespace zbtest {
namespace {

struct PrintedDocument {
  DecodedJob job;
  std::vector<int> bands;  // per page
  long width = 0, height = 0;
};

class RasterDocumentTest : public DriverTest {
 protected:
  // The pages of the test document in a language at 600 dpi, with a band budget (0: the
  // driver's least, several bands; large: the page in one band).
  PrintedDocument Print(BYTE language, bool enhanced, DWORD bandMemory) {
    standin::SettingsRecordOptions options;
    options.language = language;
    options.resolution = 600;
    std::vector<BYTE> record = standin::MakeSettingsRecord(options);
    auto* dm = AsDevmode(record);
    dm->priv.pdRenderSelect = 0;
    if (language == kLanguageTiles) dm->pub.dmColor = DMCOLOR_COLOR;
    if (enhanced) dm->priv.pdImageEnhance = 4;
    dm->priv.pdBandMemory = bandMemory;
    StampDevmodeCrc(dm);
    PrintedDocument printed;
    std::u16string name = standin::Utf8ToWide(printer_);
    HDC dc = CreateDCW(u"WINSPOOL", name.c_str(), nullptr, &dm->pub);
    EXPECT_TRUE(dc);
    if (!dc) return printed;
    printed.width = GetDeviceCaps(dc, HORZRES);
    printed.height = GetDeviceCaps(dc, VERTRES);
    // A page of one band is not banded: the engine draws it whole.
    EXPECT_EQ(bool(GetDeviceCaps(dc, RASTERCAPS) & RC_BANDING), bandMemory == 0);
    DOCINFOW info{sizeof(DOCINFOW), u"Raster document", nullptr, nullptr, 0};
    EXPECT_GT(StartDocW(dc, &info), 0);
    DWORD job = standin::gdi::JobOf(dc);
    for (bool (*draw)(HDC) : {standin::DrawTestPage, standin::DrawVectorPage, standin::DrawImagePage}) {
      EXPECT_GT(StartPage(dc), 0);
      EXPECT_TRUE(draw(dc));
      EXPECT_GT(EndPage(dc), 0);
      printed.bands.push_back(standin::gdi::DeviceOf(dc)->BandsOfLastPage());
    }
    EXPECT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(DeleteDC(dc));
    standin::gdi::ReleaseModules();
    printed.job = DecodeJob(standin::spooler::JobData(job));
    EXPECT_TRUE(printed.job.errors.empty()) << printed.job.errors.front();
    return printed;
  }

  // The cells of the characters a job prints as text on a page (halftoned-tile pages
  // write their text over the raster), two dots wider on each side.
  static std::vector<bool> TextCells(const DecodedJob& job, int page, long width, long height) {
    std::vector<bool> cells(size_t(width) * size_t(height), false);
    SoftFontSet fonts = ReadSoftFonts(job);
    int feeds = 0;
    size_t at = 0;
    for (const PrintedChar& c : PrintedText(job)) {
      for (; at < job.items.size() && at <= c.item; ++at)
        if (job.items[at].kind == JobItem::Kind::kText && job.items[at].text.find('\f') != std::string::npos) ++feeds;
      if (feeds != page || c.code.size() != 1) continue;
      const SoftFont* f = fonts.Find(c.font.softFont);
      auto g = f ? f->glyphs.find(c.code[0]) : decltype(f->glyphs.end()){};
      if (!f || g == f->glyphs.end()) continue;
      for (long y = c.y - g->second.top - 2; y < c.y - g->second.top + g->second.height + 2; ++y)
        for (long x = c.x + g->second.left - 2; x < c.x + g->second.left + g->second.width + 2; ++x)
          if (x >= 0 && y >= 0 && x < width && y < height) cells[size_t(y) * size_t(width) + size_t(x)] = true;
    }
    return cells;
  }

  // The page's rows with any ink, and where the two printings differ (outside the text the
  // banded job writes as text).
  static void Compare(const PrintedDocument& banded, const PrintedDocument& whole, int page) {
    SCOPED_TRACE(page);
    PageImage a = RenderRasterPage(banded.job, page, banded.width + 32, banded.height, false);
    PageImage b = RenderRasterPage(whole.job, page, whole.width + 32, whole.height, false);
    EXPECT_EQ(a.outside, 0);
    EXPECT_EQ(b.outside, 0);
    ASSERT_EQ(a.pixels.size(), b.pixels.size());
    std::vector<bool> text = TextCells(banded.job, page, a.width, a.height);
    long differ = 0, ink = 0, firstX = -1, firstY = -1;
    for (long y = 0; y < a.height; ++y)
      for (long x = 0; x < a.width; ++x) {
        ink += a.At(x, y) != 0;
        if (text[size_t(y) * size_t(a.width) + size_t(x)]) continue;
        if (a.At(x, y) != b.At(x, y) && differ++ == 0) firstX = x, firstY = y;
      }
    EXPECT_EQ(differ, 0) << "first at (" << firstX << ", " << firstY << ")";
    EXPECT_GT(ink, 10000);
    // Ink in the upper and the lower half of the page: more than one band holds some.
    long upper = 0, lower = 0;
    for (long y = 0; y < a.height; ++y)
      for (long x = 0; x < banded.width; ++x) (y < a.height / 2 ? upper : lower) += a.At(x, y) != 0;
    EXPECT_GT(upper, 0);
    EXPECT_GT(lower, 0);
  }
};

TEST_F(RasterDocumentTest, MonochromeRasterInSeveralBandsEqualsTheWholePage) {
  PrintedDocument banded = Print(kLanguageRaster, false, 0);
  PrintedDocument whole = Print(kLanguageRaster, false, 0x7FFFFFFF);
  ASSERT_EQ(banded.bands.size(), 3u);
  for (int n : banded.bands) EXPECT_GE(n, 4);
  EXPECT_EQ(whole.bands, (std::vector<int>{1, 1, 1}));
  for (int page = 0; page < 3; ++page) Compare(banded, whole, page);
  EXPECT_EQ(LiveDriverBlocks(), baselineBlocks_);
}

TEST_F(RasterDocumentTest, HalftonedTilesOfBothDepthsInSeveralBandsEqualTheWholePage) {
  for (bool enhanced : {false, true}) {
    SCOPED_TRACE(enhanced ? "4-bit tiles" : "2-bit tiles");
    PrintedDocument banded = Print(kLanguageTiles, enhanced, 0);
    PrintedDocument whole = Print(kLanguageTiles, enhanced, 0x7FFFFFFF);
    ASSERT_EQ(banded.bands.size(), 3u);
    for (int n : banded.bands) EXPECT_GE(n, 4);
    EXPECT_EQ(whole.bands, (std::vector<int>{1, 1, 1}));
    for (int page = 0; page < 3; ++page) Compare(banded, whole, page);
    EXPECT_EQ(LiveDriverBlocks(), baselineBlocks_);
  }
}

}  // namespace
}  // namespace zbtest
