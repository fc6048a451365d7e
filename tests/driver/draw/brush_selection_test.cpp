// Brushes selected as pens and fills through the loaded driver: HP-GL/2 fill types and
// their cache, pattern downloads of PCL5 (their headers and rows read back) in monochrome
// and colour, coloured hatches, PCL XL raster patterns reassembled from their blocks
// however large their rows, and a pool that fails at each allocation.
#include "driver/drawing_job.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace zbtest {
namespace {

using standin::engine::CreateXlate;
using standin::engine::DeleteBrush;
using standin::engine::FailPoolAllocationAfter;
using ::testing::ElementsAre;

// A checkerboard of 2 x 2 squares of a one-bit pattern, index 1 where (x / 2 + y / 2) is odd.
ULONG Checker(LONG x, LONG y) { return (x / 2 + y / 2) & 1; }

class BrushSelectionTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    triangle_ = Polygon({{10, 10}, {90, 10}, {50, 80}});
  }
  void TearDown() override {
    EngDeletePath(triangle_);
    DrawingTest::TearDown();
  }
  void ExpectCleanJob() {
    ASSERT_TRUE(job_.errors.empty()) << job_.Describe();
    ASSERT_TRUE(graphics_.errors.empty()) << graphics_.errors.front();
  }
  bool Has(size_t call, const std::string& text) const {
    std::vector<std::string> t = TextsOf(call);
    return std::find(t.begin(), t.end(), text) != t.end();
  }
  std::vector<PclPattern> PatternsOf(size_t call) const {
    std::vector<PclPattern> out;
    size_t n = 0;
    for (const JobItem* item : ItemsOf(call))
      n += item->kind == Kind::kPcl && item->pcl.family == '*' && item->pcl.group == 'c' && item->pcl.terminator == 'W';
    // The patterns of earlier calls come first in the decoded list.
    size_t before = 0;
    for (size_t k = 0; k < call; ++k)
      for (const JobItem* item : ItemsOf(k))
        before += item->kind == Kind::kPcl && item->pcl.family == '*' && item->pcl.group == 'c' &&
                  item->pcl.terminator == 'W';
    for (size_t i = before; i < before + n && i < graphics_.pclPatterns.size(); ++i)
      out.push_back(graphics_.pclPatterns[i]);
    return out;
  }
  // The checkerboard of a one-bit 8 x 8 pattern: index 0 white, 1 black.
  std::unique_ptr<TestPatternBrush> Checkerboard() {
    return std::make_unique<TestPatternBrush>(Surface(), BMF_1BPP, 8, 8, true, Checker,
                                              CreateXlate({0xFFFFFF, 0x000000}));
  }
  PATHOBJ* triangle_ = nullptr;
};

TEST_F(BrushSelectionTest, MonochromeFillTypesAndTheirCache) {
  Begin();
  auto checkerboard = Checkerboard();
  BRUSHOBJ* gray = Solid(0x808080);
  BRUSHOBJ* white = Solid(0xFFFFFF);
  BRUSHOBJ* pattern = checkerboard->get();
  BRUSHOBJ* hatch = Hatch(HS_DIAGCROSS);
  size_t gray1 = Draw([&] { EXPECT_TRUE(Fill(triangle_, gray)); });
  size_t gray2 = Draw([&] { EXPECT_TRUE(Fill(triangle_, gray)); });
  size_t pattern1 = Draw([&] { EXPECT_TRUE(Fill(triangle_, pattern)); });
  size_t pattern2 = Draw([&] { EXPECT_TRUE(Fill(triangle_, pattern)); });
  size_t hatched = Draw([&] { EXPECT_TRUE(Fill(triangle_, hatch)); });
  size_t whiteFill = Draw([&] { EXPECT_TRUE(Fill(triangle_, white)); });
  End();
  ExpectCleanJob();
  EXPECT_TRUE(Has(gray1, "gl FT9,128"));
  EXPECT_FALSE(Has(gray2, "gl FT9,128"));
  // A pattern goes again at every fill: 8 x 8 at 600 dpi is recorded 32 x 32 in the cell
  // and sent as the cell, of format 20.
  for (size_t call : {pattern1, pattern2}) {
    SCOPED_TRACE(call);
    std::vector<std::string> t = TextsOf(call);
    auto at = std::find(t.begin(), t.end(), "*c256G");
    ASSERT_NE(at, t.end());
    EXPECT_EQ(*(at - 1), "%0A");
    EXPECT_EQ(*(at + 1), "*c140W");
    EXPECT_EQ(*(at + 2), "%1B");
    EXPECT_EQ(*(at + 3), "gl FT22,256");
    std::vector<PclPattern> patterns = PatternsOf(call);
    ASSERT_EQ(patterns.size(), 1u);
    const PclPattern& p = patterns[0];
    EXPECT_EQ(p.id, 256);
    EXPECT_EQ(p.format, 20);
    EXPECT_EQ(p.width, 32);
    EXPECT_EQ(p.height, 32);
    EXPECT_EQ(p.xResolution, 600);
    // Black (set) where the checkerboard's index 1 (black) falls, each pixel 4 x 4.
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) ASSERT_EQ(p.Pixel(x, y), int(Checker(x / 4, y / 4))) << x << "," << y;
  }
  EXPECT_TRUE(Has(hatched, "gl FT21,6"));
  EXPECT_TRUE(Has(whiteFill, "gl FT10,0"));
  for (BRUSHOBJ* b : {gray, white, hatch}) DeleteBrush(b);
}

// Below 150 dpi an 8 x 8 pattern stays 8 x 8 (every pixel a whole device pixel) and goes
// through the scaled download.
TEST_F(BrushSelectionTest, EightByEightPatternBelow150Dpi) {
  Use({.resolution = 100});
  Begin();
  auto checkerboard = Checkerboard();
  BRUSHOBJ* pattern = checkerboard->get();
  size_t call = Draw([&] { EXPECT_TRUE(Fill(triangle_, pattern)); });
  End();
  ExpectCleanJob();
  EXPECT_TRUE(Has(call, "*c16W"));
  std::vector<PclPattern> patterns = PatternsOf(call);
  ASSERT_EQ(patterns.size(), 1u);
  EXPECT_EQ(patterns[0].format, 1);
  EXPECT_EQ(patterns[0].width, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(patterns[0].Pixel(x, y), int(Checker(x, y)));
}

TEST_F(BrushSelectionTest, ColouredHatchesOpaqueAndTransparent) {
  Use({});
  Settings().pub.dmColor = DMCOLOR_COLOR;
  Begin();
  BRUSHOBJ* hatch = Hatch(HS_HORIZONTAL, 0x0000FF, 0xFFFFFF);
  size_t opaque = Draw([&] { EXPECT_TRUE(Fill(triangle_, hatch)); });
  size_t transparent = Draw([&] { EXPECT_TRUE(Fill(triangle_, hatch, nullptr, FP_ALTERNATEMODE, kTransparentPen)); });
  End();
  ExpectCleanJob();
  EXPECT_TRUE(Has(opaque, "gl FT21,1"));
  EXPECT_TRUE(PatternsOf(opaque).empty());
  EXPECT_TRUE(Has(transparent, "gl FT22,256"));
  std::vector<PclPattern> patterns = PatternsOf(transparent);
  ASSERT_EQ(patterns.size(), 1u);
  EXPECT_EQ(patterns[0].width, 16);
  for (int y = 0; y < 16; ++y) EXPECT_EQ(patterns[0].Pixel(3, y), y == 14 ? 1 : 0) << y;
  // The palette of the hatch: {white, red}.
  EXPECT_TRUE(Has(transparent, "*v255A") || Has(opaque, "*v255A"));
  DeleteBrush(hatch);
}

// Coloured patterns of PCL5: one-bit patterns as indices of one bit (8 x 8 scaled), the
// others as indices of 8 bits into the palette of their colours.
TEST_F(BrushSelectionTest, ColouredPatternDownloads) {
  Use({});
  Settings().pub.dmColor = DMCOLOR_COLOR;
  Begin();
  const struct {
    ULONG format;
    LONG size;
    int expectedWidth, encoding;
  } cases[] = {{BMF_1BPP, 8, 16, 1},
               {BMF_1BPP, 12, 12, 1},
               {BMF_4BPP, 10, 10, 8},
               {BMF_8BPP, 10, 10, 8},
               {BMF_24BPP, 10, 10, 8}};
  std::vector<std::unique_ptr<TestPatternBrush>> brushes;
  for (const auto& c : cases) {
    ULONG values = c.format == BMF_1BPP ? 2 : c.format == BMF_4BPP ? 16 : 256;
    std::vector<ULONG> colors;
    for (ULONG i = 0; i < values; ++i) colors.push_back(i * 0x000101u);
    brushes.push_back(std::make_unique<TestPatternBrush>(
        Surface(), c.format, c.size, c.size, false,
        [&](LONG x, LONG y) {
          return c.format == BMF_24BPP ? ULONG(x * 20) << 16 | ULONG(y * 20) : ULONG(x * 3 + y) % values;
        },
        c.format == BMF_24BPP ? standin::engine::CreateDirectXlate(PAL_BGR) : CreateXlate(colors)));
  }
  std::vector<size_t> calls;
  for (auto& b : brushes) calls.push_back(Draw([&] { EXPECT_TRUE(Fill(triangle_, b->get())); }));
  End();
  ExpectCleanJob();
  for (size_t k = 0; k < std::size(cases); ++k) {
    const auto& c = cases[k];
    SCOPED_TRACE(k);
    EXPECT_TRUE(Has(calls[k], "gl FT22,256"));
    std::vector<PclPattern> patterns = PatternsOf(calls[k]);
    ASSERT_EQ(patterns.size(), 1u);
    const PclPattern& p = patterns[0];
    EXPECT_EQ(p.id, 256);
    EXPECT_EQ(p.encoding, c.encoding);
    EXPECT_EQ(p.width, c.expectedWidth);
    EXPECT_EQ(p.height, c.expectedWidth);
    ULONG values = c.format == BMF_1BPP ? 2 : c.format == BMF_4BPP ? 16 : 256;
    LONG factor = c.expectedWidth / c.size;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        int expected =
            c.format == BMF_24BPP ? (y * c.size + x) % 256 : int(ULONG(x / factor * 3 + y / factor) % values);
        ASSERT_EQ(p.Pixel(x, y), expected) << x << "," << y;
      }
  }
}

// A mono PCL XL job defines a pattern pen like a fill, under pattern 257.
TEST_F(BrushSelectionTest, PclXlPatternPen) {
  Use({.language = kLanguagePclXl});
  Begin();
  auto checkerboard = Checkerboard();
  BRUSHOBJ* pattern = checkerboard->get();
  size_t call = Draw([&] { EXPECT_TRUE(Stroke(triangle_, pattern, Cosmetic())); });
  End();
  ExpectCleanJob();
  EXPECT_TRUE(Has(call, "79 08=257"));
  ASSERT_EQ(graphics_.xlPatterns.size(), 1u);
  const XlPattern& p = graphics_.xlPatterns[0];
  EXPECT_EQ(p.id, 257);
  EXPECT_EQ(p.width, 8);
  EXPECT_EQ(p.colorDepth, 0);
  EXPECT_EQ(p.colorMapping, 1);
  EXPECT_EQ(p.destinationWidth, 32);  // drawn at 150 dpi on a 600 dpi page
  EXPECT_EQ(p.persistence, 1);
  for (int y = 0; y < 8; ++y) {
    BYTE row = 0;
    for (int x = 0; x < 8; ++x) row = BYTE(row | Checker(x, y) << (7 - x));
    EXPECT_EQ(p.rows[y][0], row);
  }
}

// PCL XL patterns have no size limit: their rows come back whole from blocks that each
// fit the output buffer, also when a single row is larger than the buffer.
TEST_F(BrushSelectionTest, PclXlPatternRowsAcrossBlocks) {
  const struct {
    ULONG format;
    LONG width, height;
    bool color;
    size_t minBlocks;
  } cases[] = {{BMF_8BPP, 3000, 60, false, 3}, {BMF_32BPP, 25000, 2, true, 2}, {BMF_32BPP, 9000, 9, false, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    Use({.language = kLanguagePclXl});
    if (c.color) {
      Settings().pub.dmColor = DMCOLOR_COLOR;
      ModelWord(30) |= 0x0200;
    }
    calls_.clear();
    Begin();
    auto pixel = [&](LONG x, LONG y) {
      return c.format == BMF_8BPP ? ULONG(x * 7 + y * 3) & 0xFF
                                  : ULONG(x & 0xFF) | ULONG(y * 40 & 0xFF) << 8 | 0x80u << 16;
    };
    std::vector<ULONG> grays;
    for (ULONG i = 0; i < 256; ++i) grays.push_back(i * 0x010101u);
    TestPatternBrush pattern(Surface(), c.format, c.width, c.height, false, pixel,
                             c.format == BMF_8BPP ? CreateXlate(grays) : standin::engine::CreateDirectXlate(PAL_BGR));
    Draw([&] { EXPECT_TRUE(Fill(triangle_, pattern.get())); });
    End();
    ExpectCleanJob();
    ASSERT_EQ(graphics_.xlPatterns.size(), 1u);
    const XlPattern& p = graphics_.xlPatterns[0];
    EXPECT_GE(p.blocks, c.minBlocks);
    ASSERT_EQ(p.rows.size(), size_t(c.height));
    for (LONG y = 0; y < c.height; ++y)
      for (LONG x = 0; x < c.width; ++x) {
        ULONG v = pixel(x, y);
        if (c.format == BMF_8BPP) {
          ASSERT_EQ(p.rows[y][x], v) << x << "," << y;
        } else if (c.color) {
          // Red, green, blue of the pixel (blue, green, red in the surface).
          ASSERT_EQ(p.rows[y][3 * x], BYTE(v >> 16)) << x << "," << y;
          ASSERT_EQ(p.rows[y][3 * x + 1], BYTE(v >> 8));
          ASSERT_EQ(p.rows[y][3 * x + 2], BYTE(v));
        } else {
          BYTE r = BYTE(v >> 16), g = BYTE(v >> 8), b = BYTE(v);
          ASSERT_EQ(p.rows[y][x], BYTE((5 * r + 9 * g + 2 * b) / 16)) << x << "," << y;
        }
      }
  }
}

// A pool that fails at each allocation in turn: the call answers FALSE with 8 and writes
// no half of a command; once the pool gives, the same call prints whole.
TEST_F(BrushSelectionTest, PoolFailureAtEachAllocation) {
  FLOAT_LONG styles[2];
  styles[0].e = 6;
  styles[1].e = 2;
  LINEATTRS styled = Geometric(4);
  styled.cstyle = 2;
  styled.pstyle = styles;
  struct Case {
    const char* name;
    BYTE language;
    short dpi;
    SHORT color;
    bool pattern, complexClip, stroke;
  } cases[] = {
      {"scaled mono pattern", kLanguagePcl5, 100, DMCOLOR_MONOCHROME, true, false, false},
      {"scaled colour pattern", kLanguagePcl5, 600, DMCOLOR_COLOR, true, false, false},
      {"PCL XL pattern", kLanguagePclXl, 600, DMCOLOR_MONOCHROME, true, false, false},
      {"polygon under a complex clip", kLanguagePcl5, 600, DMCOLOR_MONOCHROME, false, true, false},
      {"styled pen in PCL5", kLanguagePcl5, 600, DMCOLOR_MONOCHROME, false, false, true},
      {"styled pen in PCL XL", kLanguagePclXl, 600, DMCOLOR_MONOCHROME, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Use({.resolution = c.dpi, .language = c.language});
    Settings().pub.dmColor = c.color;
    calls_.clear();
    Begin();
    auto checkerboard = Checkerboard();
    BRUSHOBJ* solid = Solid(0);
    BRUSHOBJ* brush = c.pattern ? checkerboard->get() : solid;
    ASSERT_NE(Realized(brush), nullptr);
    CLIPOBJ* clip =
        c.complexClip ? standin::engine::CreateClip(std::vector<RECTL>{{0, 0, 40, 40}, {50, 50, 90, 90}}) : nullptr;
    int failures = 0;
    for (int64_t k = 0;; ++k) {
      ASSERT_LT(k, 50);
      FailPoolAllocationAfter(k);
      EngSetLastError(0);
      BOOL ok = c.stroke ? Stroke(triangle_, brush, styled, clip) : Fill(triangle_, brush, clip);
      ULONG error = EngGetLastError();
      FailPoolAllocationAfter(-1);
      if (ok) break;
      EXPECT_EQ(error, ULONG(ERROR_NOT_ENOUGH_MEMORY)) << k;
      ++failures;
    }
    EXPECT_GE(failures, 1);
    End();
    ExpectCleanJob();
    // The pattern went once: with the call that the pool let through.
    if (c.pattern) {
      EXPECT_EQ(c.language == kLanguagePclXl ? graphics_.xlPatterns.size() : graphics_.pclPatterns.size(), 1u);
    }
    DeleteBrush(solid);
    if (clip) standin::engine::DeleteClip(clip);
  }
}

}  // namespace
}  // namespace zbtest

namespace zbtest {
namespace {

// A colour PCL XL job: a pattern pen replaces a solid one, so the solid colour after it
// is written again.
TEST_F(BrushSelectionTest, PclXlSolidPenAfterAPatternPen) {
  Use({.language = kLanguagePclXl});
  Settings().pub.dmColor = DMCOLOR_COLOR;
  Begin();
  auto checkerboard = Checkerboard();
  BRUSHOBJ* pattern = checkerboard->get();
  BRUSHOBJ* red = Solid(0x0000FF);
  size_t first = Draw([&] { EXPECT_TRUE(Stroke(triangle_, red, Cosmetic())); });
  Draw([&] { EXPECT_TRUE(Stroke(triangle_, pattern, Cosmetic())); });
  size_t again = Draw([&] { EXPECT_TRUE(Stroke(triangle_, red, Cosmetic())); });
  End();
  ExpectCleanJob();
  for (size_t call : {first, again}) {
    std::vector<std::string> t = TextsOf(call);
    EXPECT_EQ(std::count_if(t.begin(), t.end(), [](const std::string& s) { return s.rfind("79 0B=", 0) == 0; }), 1)
        << testing::PrintToString(t);
  }
  DeleteBrush(red);
}

// A monochrome PCL XL job: after a pattern brought its palette in, a gray is a level
// again, not an index into the palette.
TEST_F(BrushSelectionTest, PclXlGrayAfterAPatternPalette) {
  Use({.language = kLanguagePclXl});
  Begin();
  auto checkerboard = Checkerboard();
  BRUSHOBJ* pattern = checkerboard->get();
  BRUSHOBJ* gray = Solid(0x808080);
  Draw([&] { EXPECT_TRUE(Fill(triangle_, pattern)); });
  size_t call = Draw([&] { EXPECT_TRUE(Fill(triangle_, gray)); });
  End();
  ExpectCleanJob();
  std::vector<std::string> t = TextsOf(call);
  auto level = std::find(t.begin(), t.end(), "63 09=128");
  ASSERT_NE(level, t.end()) << testing::PrintToString(t);
  ASSERT_NE(level, t.begin());
  EXPECT_EQ(*(level - 1), "6A 03=1");
  DeleteBrush(gray);
}

// The destination size of a PCL XL hatch: its table at 300, 600 and 1200 dpi, and drawn at
// 150 dpi at any other resolution.
TEST_F(BrushSelectionTest, PclXlHatchDestinationSize) {
  const struct {
    short dpi;
    long size;
  } cases[] = {{300, 16}, {600, 32}, {1200, 32}, {400, 21}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dpi);
    Use({.resolution = c.dpi, .language = kLanguagePclXl});
    calls_.clear();
    Begin();
    BRUSHOBJ* hatch = Hatch(HS_CROSS);
    Draw([&] { EXPECT_TRUE(Fill(triangle_, hatch)); });
    End();
    ExpectCleanJob();
    ASSERT_EQ(graphics_.xlPatterns.size(), 1u);
    EXPECT_EQ(graphics_.xlPatterns[0].destinationWidth, c.size);
    EXPECT_EQ(graphics_.xlPatterns[0].destinationHeight, c.size);
    EXPECT_EQ(graphics_.xlPatterns[0].width, 8);
    DeleteBrush(hatch);
  }
}

// A PCL XL pattern wider than its 16-bit width field is cut to 65,535 pixels; its rows
// still agree with its header.
TEST_F(BrushSelectionTest, PclXlPatternWiderThanSixteenBits) {
  Use({.language = kLanguagePclXl});
  Begin();
  TestPatternBrush pattern(Surface(), BMF_1BPP, 70000, 2, true, [](LONG x, LONG) { return ULONG(x % 3 == 0); },
                           CreateXlate({0xFFFFFF, 0x000000}));
  Draw([&] { EXPECT_TRUE(Fill(triangle_, pattern.get())); });
  End();
  ExpectCleanJob();
  ASSERT_EQ(graphics_.xlPatterns.size(), 1u);
  const XlPattern& p = graphics_.xlPatterns[0];
  EXPECT_EQ(p.width, 65535);
  ASSERT_EQ(p.rows.size(), 2u);
  EXPECT_EQ(p.rows[1][65532 / 8] >> (7 - 65532 % 8) & 1, 65532 % 3 == 0 ? 1 : 0);
}

// A brush the engine could not realize is no brush: the polygon is written, not filled.
TEST_F(BrushSelectionTest, BrushWithoutARealizationIsNoBrush) {
  Begin();
  BRUSHOBJ* hatch = Hatch(HS_CROSS);
  FailPoolAllocationAfter(0);
  size_t call = Draw([&] { EXPECT_TRUE(Fill(triangle_, hatch)); });
  FailPoolAllocationAfter(-1);
  End();
  ExpectCleanJob();
  std::vector<std::string> t = TextsOf(call);
  EXPECT_EQ(std::find(t.begin(), t.end(), "gl FP"), t.end()) << testing::PrintToString(t);
  EXPECT_EQ(PolygonsOf(call).size(), 1u);
  DeleteBrush(hatch);
}

// Colour 8 x 8 patterns at a resolution without its own factor are scaled by a whole
// one, so the download's header agrees with its rows.
TEST_F(BrushSelectionTest, ScaledPatternAtAnyResolutionIsWhole) {
  Use({.resolution = 1000});
  Settings().pub.dmColor = DMCOLOR_COLOR;
  Begin();
  auto checkerboard = Checkerboard();
  BRUSHOBJ* pattern = checkerboard->get();
  Draw([&] { EXPECT_TRUE(Fill(triangle_, pattern)); });
  End();
  ExpectCleanJob();
  ASSERT_EQ(graphics_.pclPatterns.size(), 1u);
  const PclPattern& p = graphics_.pclPatterns[0];
  EXPECT_EQ(p.width, 24);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) ASSERT_EQ(p.Pixel(x, y), int(Checker(x / 3, y / 3))) << x << "," << y;
}

}  // namespace
}  // namespace zbtest
