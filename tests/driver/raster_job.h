// A fixture for the raster languages printed through the real driver: pages of the
// sample drawing replayed band by band as the engine does (the test plays the drawing
// calls of the driver, drawing into the band and marking it drawn), the job decoded, and
// each page rebuilt from its raster graphics to compare with the whole-page rendering.
#pragma once

#include "page_job.h"

#include <support/sample_page.h>

#include <driver/raster/banding.h>

#include <functional>

namespace zbtest {

class RasterJobTest : public PageJobTest {
 protected:
  // Settings of a raster language that render (not journal).
  void UseRaster(BYTE language, bool colour, DWORD bandMemory = 0) {
    Use({.language = language});
    Settings().pub.dmColor = colour ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
    Settings().priv.pdBandMemory = bandMemory;
  }
  void EnhancedTiles() { Settings().priv.pdImageEnhance = 4; }

  SamplePage PageOf() const {
    return SamplePage{Pdev()->pageFormat.printableWidth, Pdev()->pageFormat.printableHeight, Pdev()->colorJob != 0};
  }

  // Prints `pages` pages on a new device context (or the one made and adjusted by the
  // test), drawing `drawn(k)` on page k (1-based; the sample page by default); keeps the bands of each page and where its output ends.
  void PrintRaster(int pages, std::function<SamplePage(int)> drawn = {}, bool create = true) {
    if (create || !dc_) ASSERT_TRUE(Create());
    ASSERT_TRUE(dc_->StartDoc(u"Raster"));
    ends_.clear();
    bands_.clear();
    for (int k = 1; k <= pages; ++k) {
      SamplePage page = drawn ? drawn(k) : PageOf();
      ASSERT_TRUE(dc_->StartPage());
      ASSERT_TRUE(dc_->SendPage([&](const POINTL& origin) {
        if (DrawSamplePage(Pdev()->bandSurfObj, origin, page)) Pdev()->pageMarks |= kBandDrawn;
      }));
      bands_.push_back(dc_->BandsOfLastPage());
      ends_.push_back(JobBytes().size());
    }
    ASSERT_TRUE(dc_->EndDoc());
    job_ = Job();
    ASSERT_TRUE(job_.errors.empty()) << job_.errors.front();
  }

  // The number of raster graphics of page k (1-based).
  size_t RastersOfPage(int k) const {
    size_t n = 0;
    for (const RasterGraphic& g : job_.rasters) n += g.page == k - 1;
    return n;
  }

  // Pixels where page k of the job differs from the rendering of `page`: ink against
  // black for mono and tiles, colours for colour raster.
  long Mismatches(int k, const SamplePage& page, bool colourRaster = false, long* firstX = nullptr,
                  long* firstY = nullptr) const {
    auto reference = RenderSamplePage(page);
    // 32 columns more than the page, so that padding that printed shows.
    PageImage image = RenderRasterPage(job_, k - 1, page.width + 32, page.height, colourRaster);
    long mismatches = image.outside;
    for (long y = 0; y < image.height; ++y) {
      for (long x = 0; x < image.width; ++x) {
        ULONG want = x < page.width ? standin::engine::ReadPixel(reference->so, x, y) : (page.colour ? 0xFFFFFF : 1);
        bool ok;
        if (colourRaster) {
          uint32_t rgb = (want & 0xFF) << 16 | (want & 0xFF00) | (want >> 16 & 0xFF);
          ok = image.At(x, y) == rgb;
        } else {
          ok = (image.At(x, y) != 0) == (want == 0);
        }
        if (!ok && mismatches++ == 0 && firstX) *firstX = x, *firstY = y;
      }
    }
    return mismatches;
  }

  std::vector<int> bands_;
};

}  // namespace zbtest
