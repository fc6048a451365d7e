// The main job's test page: every call reaches the recording driver with the objects it
// should carry; drawn by the engine into a memory context it shows (saved as a picture
// when ZB_PNG_DIR names a folder); and printed through the real driver in each output
// language it makes a whole job, with every pool block, engine object and graphics
// object freed after.
#include "gdi_fixture.h"

#include "platform/host/test_document.h"
#include "support/job_decoder.h"
#include "support/journal_decoder.h"

#include <common/devmode.h>
#include <standin/engine.h>
#include <standin/settings_record.h>
#include <standin/spooler_store.h>
#include <standin/system.h>

#include <cstdlib>

namespace zbtest {
namespace {

using recording::Call;

class TestPageTest : public GdiTest {};

TEST_F(TestPageTest, EveryCallOfThePageReachesTheDriverWithItsObjects) {
  HDC dc = StartPrinting();
  ASSERT_TRUE(dc);
  ClearCalls();
  ASSERT_TRUE(standin::DrawTestPage(dc));
  FinishPrinting(dc);

  auto text = CallsOf(INDEX_DrvTextOut);
  ASSERT_EQ(text.size(), 4u);
  for (const Call* c : text) EXPECT_EQ(c->fontType & FO_TYPE_TRUETYPE, FLONG(FO_TYPE_TRUETYPE));
  // Two sizes: 24 and 12 points at 100 dots an inch are ems of 33 and 16 pixels.
  EXPECT_GT(text[0]->fontXform.eM22, 1.9f * text[1]->fontXform.eM22);
  // The turned line: 45 degrees counter-clockwise.
  EXPECT_NEAR(text[2]->fontXform.eM12, -text[2]->fontXform.eM11, 1e-4);
  EXPECT_LT(text[2]->positions.back().y, text[2]->positions.front().y);
  EXPECT_EQ(text[2]->fore.solidColor, 0xA00000u);
  // The caption is underlined.
  EXPECT_EQ(text[3]->extra.size(), 1u);

  auto strokes = CallsOf(INDEX_DrvStrokePath);
  ASSERT_EQ(strokes.size(), 6u);  // five lines and the wave
  EXPECT_EQ(strokes[0]->line.fl, 0u);
  EXPECT_EQ(strokes[1]->line.fl, FLONG(LA_STYLED));
  EXPECT_EQ(strokes[2]->line.fl, FLONG(LA_STYLED));
  EXPECT_EQ(strokes[3]->line.fl, FLONG(LA_GEOMETRIC));
  EXPECT_EQ(strokes[3]->line.elWidth.e, 3.0f);
  EXPECT_EQ(strokes[3]->stroke.solidColor, 0x0000C8u);
  EXPECT_EQ(strokes[4]->line.fl, FLONG(LA_GEOMETRIC | LA_STYLED));
  EXPECT_EQ(strokes[4]->line.iEndCap, ENDCAP_BUTT);
  EXPECT_NE(strokes[5]->path[0].flags & PD_BEZIERS, 0u);

  auto shapes = CallsOf(INDEX_DrvStrokeAndFillPath);
  ASSERT_EQ(shapes.size(), 3u);  // the path, the hatched rectangle, the patterned ellipse
  bool curves = false;
  for (const auto& b : shapes[0]->path) curves |= (b.flags & PD_BEZIERS) != 0;
  EXPECT_TRUE(curves);
  EXPECT_EQ(shapes[0]->fill.solidColor, 0xC8C8C8u);
  ASSERT_TRUE(shapes[1]->fill.realized);
  EXPECT_EQ(shapes[1]->fill.hatch, ULONG(HS_DIAGCROSS));
  EXPECT_EQ(shapes[1]->mix >> 8, MIX(R2_NOP));  // on a transparent background
  ASSERT_TRUE(shapes[2]->fill.realized);
  EXPECT_EQ(shapes[2]->fill.patternFormat, ULONG(BMF_1BPP));
  EXPECT_EQ(shapes[2]->fill.patternColors, (std::vector<ULONG>{0x007800, 0xFFFFFF}));

  auto images = CallsOf(INDEX_DrvStretchBlt);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0]->sourceFormat, ULONG(BMF_8BPP));
  EXPECT_EQ(images[1]->sourceFormat, ULONG(BMF_24BPP));
  EXPECT_EQ(images[0]->target.right - images[0]->target.left, 200);
  // The colour image's top-left pixel (the bitmap is bottom-up): green, blue at its top.
  ASSERT_FALSE(images[1]->sourceColors.empty());
  EXPECT_EQ(images[1]->sourceColors[0], 0xFCFF00u);
}

TEST_F(TestPageTest, TheEngineDrawsThePageIntoAMemoryContext) {
  HDC printer = CreateDc();
  ASSERT_TRUE(printer);
  HDC memory = CreateCompatibleDC(printer);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 800, -1000, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP page = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_TRUE(page);
  SelectObject(memory, page);
  PatBlt(memory, 0, 0, 800, 1000, WHITENESS);
  ASSERT_TRUE(standin::DrawTestPage(memory));
  SURFOBJ* surface = standin::gdi::SurfaceOf(memory);
  // Ink where the page draws: the title, the red line, the gray path, the images.
  auto pixel = [&](LONG x, LONG y) { return standin::engine::ReadPixel(surface, x, y); };
  EXPECT_EQ(pixel(100, 210), 0x0000C8u);
  EXPECT_EQ(pixel(70, 360), 0xC8C8C8u);
  EXPECT_NE(pixel(150, 740), 0xFFFFFFu);
  EXPECT_EQ(pixel(5, 5), 0xFFFFFFu);
  int64_t ink = 0;
  for (LONG y = 40; y < 80; ++y)
    for (LONG x = 50; x < 400; ++x) ink += pixel(x, y) == 0;
  EXPECT_GT(ink, 500);
  if (const char* dir = std::getenv("ZB_PNG_DIR"); dir && *dir) {
    EXPECT_TRUE(standin::engine::SaveSurfaceAsPng(surface, std::string(dir) + "/test_page.png"));
  }
  DeleteDC(memory);
  DeleteObject(page);
}

// The real driver, each output language: the whole job decodes, and the driver's pool,
// the engine's objects and the graphics objects are as they were before.
class RealDriverTest : public DriverTest {};

TEST_F(RealDriverTest, TheTestPagePrintsInEachLanguageAndFreesEverything) {
  struct Language {
    unsigned char language;
    bool color;
    bool journal;
  };
  int64_t objects = standin::gdi::LiveObjects(), engine = standin::engine::LiveDrawingObjects();
  int64_t surfaces = standin::engine::LiveSurfaces();
  for (const Language& l : {Language{1, false, false}, Language{2, false, false}, Language{0, false, false},
                            Language{5, true, false}, Language{4, false, true}}) {
    SCOPED_TRACE(int(l.language));
    standin::SettingsRecordOptions options;
    options.language = l.language;
    std::vector<BYTE> record = standin::MakeSettingsRecord(options);
    auto* dm = AsDevmode(record);
    if (l.color) dm->pub.dmColor = DMCOLOR_COLOR;
    if (l.language == 0) dm->priv.pdRenderSelect = 0;
    DWORD job = PrintOnePage(printer_, dm, standin::DrawTestPage);
    ASSERT_TRUE(job);
    if (l.journal) {
      DecodedJournal journal = DecodeJournal(standin::spooler::JobData(job));
      EXPECT_TRUE(journal.ok()) << journal.Describe();
      EXPECT_EQ(journal.pages.size(), 1u);
    } else {
      DecodedJob decoded = DecodeJob(standin::spooler::JobData(job));
      EXPECT_TRUE(decoded.errors.empty()) << decoded.Describe();
      EXPECT_TRUE(decoded.PjlValue("RESOLUTION")) << decoded.Describe();
      EXPECT_EQ(decoded.Count(JobItem::Kind::kUel), 2u) << decoded.Describe();
    }
    EXPECT_EQ(LiveDriverBlocks(), baselineBlocks_);
    EXPECT_EQ(standin::engine::LiveDrawingObjects(), engine);
    EXPECT_EQ(standin::engine::LiveSurfaces(), surfaces);
    EXPECT_EQ(standin::gdi::LiveObjects(), objects);
  }
  standin::gdi::ReleaseModules();
}

}  // namespace
}  // namespace zbtest
