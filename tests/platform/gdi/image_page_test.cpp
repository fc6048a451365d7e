// The image page of the main job's test document printed through printer device contexts
// of the real driver in PCL5 (mono and colour) and PCL XL, the job decoded: the logo's
// copies, the palette image, the photo twice its size and under the elliptic clip, the
// gray and hatched fills and the inverted rectangle each come back in their form.
#include "gdi_fixture.h"

#include "platform/host/test_document.h"
#include "support/job_decoder.h"

#include <common/devmode.h>
#include <standin/settings_record.h>
#include <standin/spooler_store.h>

#include <algorithm>

namespace zbtest {
namespace {

class ImagePageTest : public DriverTest {
 protected:
  DecodedJob Print(BYTE language, bool colour) {
    standin::SettingsRecordOptions options;
    options.language = language;
    std::vector<BYTE> record = standin::MakeSettingsRecord(options);
    auto* dm = AsDevmode(record);
    dm->priv.pdRenderSelect = 0;
    if (colour) dm->pub.dmColor = DMCOLOR_COLOR;
    DWORD job = PrintOnePage(printer_, dm, standin::DrawImagePage);
    standin::gdi::ReleaseModules();
    DecodedJob decoded = DecodeJob(standin::spooler::JobData(job));
    for (const std::string& e : decoded.errors) ADD_FAILURE() << e;
    EXPECT_EQ(LiveDriverBlocks(), baselineBlocks_);
    return decoded;
  }
  static size_t Count(const std::vector<std::string>& texts, const std::string& text) {
    return size_t(std::count(texts.begin(), texts.end(), text));
  }
  static const RasterGraphic* RasterAt(const DecodedJob& job, long x, long y) {
    for (const RasterGraphic& g : job.rasters)
      if (g.x == x && g.y == y) return &g;
    return nullptr;
  }
};

TEST_F(ImagePageTest, Pcl5Mono) {
  DecodedJob job = Print(kLanguagePcl5, false);
  // The logo at (0.5, 0.5) inch, 64 x 32 dots at 600 dpi, with its frame printing.
  const RasterGraphic* logo = RasterAt(job, 300, 300);
  ASSERT_TRUE(logo);
  EXPECT_EQ(logo->width, 64);
  ASSERT_EQ(logo->rows.size(), 32u);
  for (long x = 0; x < 64; ++x) EXPECT_EQ(logo->Pixel(0, x), 1u) << x;
  EXPECT_EQ(logo->Pixel(15, 4), 0u);
  std::vector<std::string> texts = job.PclTexts();
  EXPECT_GE(Count(texts, "&f0S"), 5u);  // one per image, the clipped photo's pieces in one
  EXPECT_EQ(Count(texts, "&f0S"), Count(texts, "&f1S"));
  bool grayFill = false;
  for (const HpglCommand& c : job.HpglCommands()) grayFill |= c.mnemonic + c.parameters == "FT9,128";
  EXPECT_TRUE(grayFill);
}

TEST_F(ImagePageTest, Pcl5Colour) {
  DecodedJob job = Print(kLanguagePcl5, true);
  std::vector<std::string> texts = job.PclTexts();
  EXPECT_GE(Count(texts, "*r1U") + Count(texts, "*l51O"), 1u);  // the black-on-white logo
  EXPECT_GE(Count(texts, "*c4P"), 1u);                          // the hatched transparent fill
  EXPECT_FALSE(job.rasters.empty());
}

TEST_F(ImagePageTest, PclXl) {
  DecodedJob job = Print(kLanguagePclXl, false);
  size_t images = 0, ends = 0, rectangles = 0;
  for (const XlOperation& op : job.XlOperations()) {
    images += op.op == 0xB0;
    ends += op.op == 0xB2;
    rectangles += op.op == 0xA0;
  }
  EXPECT_EQ(images, 5u);  // two logos, the palette image, the photo twice
  EXPECT_EQ(ends, images);
  EXPECT_GE(rectangles, 3u);  // the gray, the hatch, the inverted rectangle
}

}  // namespace
}  // namespace zbtest
