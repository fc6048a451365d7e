// The vector page of the main job's test document printed through a printer device
// context of the real driver in PCL5 and PCL XL, the job decoded: each shape comes back
// with its brush or pen (gray, the red dithered, the cross-hatch, the 8 x 8 pattern, the
// round joins, the dashes), its points in dots, and under the page's clip; drawn by the
// engine into a memory context it shows (saved when ZB_PNG_DIR names a folder).
#include "gdi_fixture.h"

#include "platform/host/test_document.h"
#include "support/job_graphics.h"

#include <common/devmode.h>
#include <standin/engine.h>
#include <standin/settings_record.h>
#include <standin/spooler_store.h>
#include <standin/system.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>

namespace zbtest {
namespace {

// The page in dots at 600 dpi: hundredths of an inch times 6.
constexpr long kDots = 6;
// The clip, from (40, 40) to (700, 760) hundredths of an inch.
constexpr RECTL kClip{240, 240, 4200, 4560};

class VectorPageTest : public DriverTest {
 protected:
  // The vector page printed in a language; the job decoded with its graphics.
  void Print(BYTE language, bool colour = false) {
    standin::SettingsRecordOptions options;
    options.language = language;
    std::vector<BYTE> record = standin::MakeSettingsRecord(options);
    auto* dm = AsDevmode(record);
    dm->priv.pdRenderSelect = 0;
    if (colour) dm->pub.dmColor = DMCOLOR_COLOR;
    DWORD job = PrintOnePage(printer_, dm, standin::DrawVectorPage);
    ASSERT_TRUE(job);
    standin::gdi::ReleaseModules();
    job_ = DecodeJob(standin::spooler::JobData(job));
    graphics_ = DecodeGraphics(job_);
    ASSERT_TRUE(job_.errors.empty()) << job_.Describe();
    ASSERT_TRUE(graphics_.errors.empty()) << graphics_.errors.front();
  }
  std::vector<std::string> Hpgl() const {
    std::vector<std::string> out;
    for (const HpglCommand& c : job_.HpglCommands()) out.push_back(c.mnemonic + c.parameters);
    return out;
  }
  bool HasHpgl(const std::string& text) const {
    std::vector<std::string> h = Hpgl();
    return std::find(h.begin(), h.end(), text) != h.end();
  }
  const XlOperation* FindXl(BYTE op, WORD attribute, long value) const {
    for (const JobItem& item : job_.items)
      if (item.kind == JobItem::Kind::kXl && item.xl.op == op)
        if (const XlAttribute* a = item.xl.Find(attribute); a && a->value.Int() == value) return &item.xl;
    return nullptr;
  }

  // The figures the page draws, in dots, as the driver receives them: the star and the
  // zigzag exactly; the boxes of the rectangles and the ellipse, their right and bottom
  // edges excluded.
  static Figure Star() {
    const long star[][2] = {{210, 300}, {250, 420}, {370, 420}, {270, 490}, {310, 610},
                            {210, 530}, {110, 610}, {150, 490}, {50, 420},  {170, 420}};
    Figure f{{star[0][0] * kDots, star[0][1] * kDots}, {Segment{false, {}}}, true};
    for (int i = 1; i < 10; ++i) f.segments[0].points.push_back(Point{star[i][0] * kDots, star[i][1] * kDots});
    return f;
  }
  static Figure Zigzag() {
    const long zigzag[][2] = {{60, 700}, {160, 640}, {260, 720}, {360, 640}, {460, 720}, {560, 640}, {760, 700}};
    Figure f{{zigzag[0][0] * kDots, zigzag[0][1] * kDots}, {Segment{false, {}}}, false};
    for (int i = 1; i < 7; ++i) f.segments[0].points.push_back(Point{zigzag[i][0] * kDots, zigzag[i][1] * kDots});
    return f;
  }
  static RECTL Bounds(const Figure& f) {
    RECTL r{f.start.x, f.start.y, f.start.x, f.start.y};
    for (const Segment& s : f.segments)
      for (const Point& p : s.points) {
        r.left = std::min(r.left, LONG(p.x));
        r.top = std::min(r.top, LONG(p.y));
        r.right = std::max(r.right, LONG(p.x));
        r.bottom = std::max(r.bottom, LONG(p.y));
      }
    return r;
  }
  static bool Same(const RECTL& a, const RECTL& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }
  // Every shape of the page, in drawing order, checked against the document.
  static void ExpectShapes(const std::vector<std::vector<Figure>>& shapes) {
    ASSERT_EQ(shapes.size(), 6u);
    for (const auto& figures : shapes) ASSERT_EQ(figures.size(), 1u);
    EXPECT_TRUE(Same(Bounds(shapes[0][0]), RECTL{360, 360, 2159, 1559}));
    EXPECT_TRUE(Same(Bounds(shapes[1][0]), RECTL{2520, 360, 4679, 1559}));
    EXPECT_TRUE(shapes[1][0].segments[0].bezier);
    EXPECT_EQ(shapes[2][0], Star()) << shapes[2][0].Describe();
    EXPECT_TRUE(Same(Bounds(shapes[3][0]), RECTL{2520, 1920, 4079, 3599}));
    EXPECT_EQ(shapes[4][0], Zigzag()) << shapes[4][0].Describe();
    EXPECT_TRUE(Same(Bounds(shapes[5][0]), RECTL{240, 1680, 4199, 3779}));
  }

  DecodedJob job_;
  JobGraphics graphics_;
};

TEST_F(VectorPageTest, Pcl5) {
  Print(kLanguagePcl5);
  std::vector<std::vector<Figure>> shapes;
  for (const HpglPolygon& p : graphics_.polygons) shapes.push_back(p.figures);
  ExpectShapes(shapes);
  // Gray, the red as its gray level, the cross-hatch, the pattern downloaded as its cell.
  for (const char* fill : {"FT9,128", "FT9,79", "FT21,5", "FT22,256"}) EXPECT_TRUE(HasHpgl(fill)) << fill;
  ASSERT_EQ(graphics_.pclPatterns.size(), 1u);
  const PclPattern& cell = graphics_.pclPatterns[0];
  EXPECT_EQ(cell.format, 20);
  EXPECT_EQ(cell.width, 32);
  // The diamond's widest rows (3 and 4 of 8) are black across, at 4 dots a pixel.
  for (int x = 0; x < 32; ++x) EXPECT_EQ(cell.Pixel(x, 13), 1) << x;
  EXPECT_EQ(cell.Pixel(0, 0), 0);
  // The round joins and caps of the wide line, the dashes of the blue pen, the clip.
  EXPECT_TRUE(HasHpgl("LA2,4,3,10"));
  EXPECT_TRUE(HasHpgl("PW5.08000"));
  EXPECT_TRUE(HasHpgl("LA2,1,1,1"));
  EXPECT_TRUE(HasHpgl("UL8,216,72,216,72"));
  EXPECT_TRUE(HasHpgl("IW240,4560,4200,240"));
}

TEST_F(VectorPageTest, PclXl) {
  Print(kLanguagePclXl);
  std::vector<std::vector<Figure>> shapes;
  for (const XlPath& p : graphics_.xlPaths)
    if (p.usedBy == 0x86) shapes.push_back(p.figures);
  ExpectShapes(shapes);
  EXPECT_TRUE(FindXl(0x63, 0x09, 128));        // the gray fill
  EXPECT_TRUE(FindXl(0x63, 0x09, 79));         // the red one
  ASSERT_EQ(graphics_.xlPatterns.size(), 2u);  // the cross-hatch and the pattern
  EXPECT_EQ(graphics_.xlPatterns[0].destinationWidth, 32);
  EXPECT_EQ(graphics_.xlPatterns[1].destinationWidth, 32);
  EXPECT_TRUE(FindXl(0x72, 0x48, 1));  // round joins
  EXPECT_TRUE(FindXl(0x7A, 0x4B, 120));
  bool dashes = false;
  for (const XlOperation& op : job_.XlOperations()) dashes |= op.op == 0x70 && op.Find(0x4A);
  EXPECT_TRUE(dashes);
  // The clip: a rectangle path of its bounds made the clip path.
  bool clip = false;
  for (const XlPath& p : graphics_.xlPaths)
    clip |= p.usedBy == 0x62 && p.figures.size() == 1 &&
            Same(Bounds(p.figures[0]), RECTL{kClip.left, kClip.top, kClip.right, kClip.bottom});
  EXPECT_TRUE(clip);
}

// On the pages of the raster languages the engine draws the shapes into the bands, and
// the bands go out as raster.
TEST_F(VectorPageTest, RasterLanguages) {
  Print(kLanguageRaster);
  EXPECT_FALSE(job_.rasters.empty());
  Print(kLanguageTiles, true);
  EXPECT_FALSE(job_.rasters.empty());
}

TEST_F(VectorPageTest, TheEngineDrawsThePage) {
  HDC memory = CreateCompatibleDC(nullptr);
  ASSERT_TRUE(memory);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 800, -800, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP page = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_TRUE(page);
  HGDIOBJ old = SelectObject(memory, page);
  PatBlt(memory, 0, 0, 800, 800, WHITENESS);
  ASSERT_TRUE(standin::DrawVectorPage(memory));
  SURFOBJ* surface = standin::gdi::SurfaceOf(memory);
  auto pixel = [&](LONG x, LONG y) { return standin::engine::ReadPixel(surface, x, y); };
  int dpi = GetDeviceCaps(memory, LOGPIXELSX);
  auto at = [&](LONG hundredths) { return LONG(hundredths * dpi / 100); };
  EXPECT_EQ(pixel(at(200), at(150)), 0x808080u);  // the gray rectangle
  EXPECT_EQ(pixel(at(600), at(160)), 0x0000FFu);  // the ellipse, inside the clip
  EXPECT_EQ(pixel(at(740), at(160)), 0xFFFFFFu);  // and beyond it
  if (const char* dir = std::getenv("ZB_PNG_DIR"); dir && *dir)
    EXPECT_TRUE(standin::engine::SaveSurfaceAsPng(surface, std::string(dir) + "/vector_page.png"));
  SelectObject(memory, old);
  DeleteObject(page);
  DeleteDC(memory);
}

}  // namespace
}  // namespace zbtest
