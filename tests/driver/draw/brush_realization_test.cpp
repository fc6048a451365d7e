// Brushes realized by the loaded driver as the engine asks for them: dither colours,
// hatches and patterns of every format and row order in PCL5, PCL XL, monochrome and
// colour, the record's layout and size, refused formats, and the ordered dither of
// DrvDitherColor with its matrix chosen by model family, resolution and dither type.
#include "driver/drawing_job.h"

#include <gmock/gmock.h>

#include <array>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

namespace zbtest {
namespace {

using standin::engine::CreatePatternBrush;
using standin::engine::CreateXlate;
using standin::engine::DeleteBrush;
using standin::engine::DeleteXlate;
using standin::engine::MakeTag;
using standin::engine::PoolUsage;

using PFN_DrvRealizeBrush = BOOL(WINAPI*)(BRUSHOBJ*, SURFOBJ*, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG);
using Cell = std::array<BYTE, 128>;

// The first line of matrix 4 (model family 0, 600 dpi, the default dither): the
// thresholds of device column 0 for rows 0 to 15.
constexpr BYTE kMatrix4Column0[16] = {12, 44, 76, 124, 108, 52, 16, 1, 15, 47, 79, 127, 111, 55, 19, 3};

bool CellWhite(const BYTE* cell, int x, int y) { return cell[y * 4 + x / 8] >> (7 - x % 8) & 1; }

int WhiteBits(const BYTE* cell) {
  int n = 0;
  for (int i = 0; i < 128; ++i) n += __builtin_popcount(cell[i]);
  return n;
}

class BrushRealizationTest : public DrawingTest {
 protected:
  Cell Dither(ULONG rgb) {
    Cell cell{};
    ULONG answer = host_.Fn<PFN_DrvDitherColor>(INDEX_DrvDitherColor)(dc_->Pdev(), DM_DEFAULT, rgb,
                                                                      reinterpret_cast<ULONG*>(cell.data()));
    EXPECT_EQ(answer, ULONG(DCR_DRIVER));
    return cell;
  }
  // A device context of a fresh record after `tweak`.
  void Make(const std::function<void(DriverDevmode&)>& tweak) {
    Use({});
    tweak(Settings());
    ASSERT_TRUE(Create());
  }
  // Live bytes of the engine's brush realizations.
  static int64_t RealizationBytes() { return PoolUsage(MakeTag("Engb")).liveBytes; }
};

TEST_F(BrushRealizationTest, DitherColoursInMonochromeAndColour) {
  for (SHORT color : {DMCOLOR_MONOCHROME, DMCOLOR_COLOR}) {
    SCOPED_TRACE(color);
    Make([&](DriverDevmode& d) { d.pub.dmColor = color; });
    const struct {
      ULONG rgb;
      WORD code;
    } cases[] = {{0x000000, 0}, {0xFFFFFF, 255}, {0x808080, 128}, {0x0000FF, 79}};
    for (const auto& c : cases) {
      BRUSHOBJ* brush = Solid(c.rgb);
      const RealizedBrush* b = Realized(brush);
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->kind, kBrushSolid);
      EXPECT_EQ(b->brushCode, c.code);
      EXPECT_EQ(ColorOf(b->color), c.rgb);
      Cell cell;
      memcpy(cell.data(), b->cell, 128);
      // Only a monochrome job dithers, and only grays between black and white.
      bool dithered = color == DMCOLOR_MONOCHROME && c.code != 0 && c.code != 255;
      EXPECT_EQ(cell, dithered ? Dither(c.rgb) : Cell{}) << c.rgb;
      DeleteBrush(brush);
    }
  }
}

TEST_F(BrushRealizationTest, HatchesInPcl5AndPclXl) {
  for (BYTE language : {kLanguagePcl5, kLanguagePclXl}) {
    Make([&](DriverDevmode& d) { d.priv.pdLanguage = language; });
    for (ULONG style = 0; style < HS_DDI_MAX; ++style) {
      SCOPED_TRACE(testing::Message() << "language " << int(language) << " style " << style);
      BRUSHOBJ* brush = Hatch(style, 0x0000FF, 0x00FF00);
      const RealizedBrush* b = Realized(brush);
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->kind, kBrushHatch);
      if (language == kLanguagePcl5) {
        EXPECT_EQ(b->brushCode, 512 + style);
        EXPECT_EQ(ColorOf(b->color), 0x0000FFu);
        EXPECT_EQ(ColorOf(b->background), 0x00FF00u);
      } else {
        // PCL XL draws the engine's 8 x 8 hatch as a pattern of its two colours.
        EXPECT_EQ(b->brushCode, 256);
        EXPECT_EQ(b->scaleFlag, 0u);
        EXPECT_EQ(b->format, kPattern1Bit);
        EXPECT_EQ(b->width, 8);
        EXPECT_EQ(b->entryCount, 2u);
        EXPECT_EQ(BrushEntry(b, 0), 0x00FF00u);
        EXPECT_EQ(BrushEntry(b, 1), 0x0000FFu);
      }
      DeleteBrush(brush);
    }
  }
}

// An 8 x 8 pattern of a monochrome PCL5 job is enlarged to its size at 150 dpi and
// dithered into the cell, repeating across it.
TEST_F(BrushRealizationTest, EightByEightPatternsByResolution) {
  const struct {
    short dpi;
    LONG size;
  } cases[] = {{300, 16}, {600, 32}, {1200, 32}, {100, 8}};
  // A checkerboard of 2 x 2 squares: black where (x / 2 + y / 2) is odd.
  TestBitmap pattern(BMF_1BPP, 8, 8, true, [](LONG x, LONG y) { return ((x / 2 + y / 2) & 1) ? 0u : 1u; });
  XLATEOBJ* xlate = CreateXlate({0x000000, 0xFFFFFF});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dpi);
    Use({.resolution = c.dpi});
    ASSERT_TRUE(Create());
    BRUSHOBJ* brush = CreatePatternBrush(Surface(), pattern.so(), xlate);
    const RealizedBrush* b = Realized(brush);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->kind, kBrushPattern);
    EXPECT_EQ(b->brushCode, 256);
    EXPECT_EQ(b->width, c.size);
    EXPECT_EQ(b->height, c.size);
    LONG factor = c.size / 8;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        LONG px = (x % c.size) / factor, py = (y % c.size) / factor;
        bool white = !((px / 2 + py / 2) & 1);
        ASSERT_EQ(CellWhite(b->cell, x, y), white) << x << "," << y;
      }
    DeleteBrush(brush);
  }
  DeleteXlate(xlate);
}

TEST_F(BrushRealizationTest, ColourPatternOf24BitsIsCutAndConverted) {
  Make([](DriverDevmode& d) { d.pub.dmColor = DMCOLOR_COLOR; });
  auto color = [](LONG x, LONG y) { return ULONG(x * 5) | ULONG(y * 6) << 8 | 0x40u << 16; };
  // 24-bit pixels are blue, green, red in memory.
  TestBitmap pattern(BMF_24BPP, 40, 40, false, [&](LONG x, LONG y) {
    ULONG c = color(x, y);
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
  });
  XLATEOBJ* xlate = standin::engine::CreateDirectXlate(PAL_BGR);
  int64_t before = RealizationBytes();
  BRUSHOBJ* brush = CreatePatternBrush(Surface(), pattern.so(), xlate);
  const RealizedBrush* b = Realized(brush);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(RealizationBytes() - before, 176 + 16 * 64);
  EXPECT_EQ(b->width, 16);
  EXPECT_EQ(b->height, 16);
  EXPECT_EQ(b->format, kPatternRgb);
  EXPECT_EQ(b->patternFlags & kPatternTopDown, kPatternTopDown);
  EXPECT_EQ(b->entryCount, 256u);
  EXPECT_EQ(b->scaleFlag, 1u);
  EXPECT_EQ(b->bits, reinterpret_cast<const BYTE*>(b) + 176);
  for (LONG y = 0; y < 16; ++y)
    for (LONG x = 0; x < 16; ++x) {
      const BYTE* px = PatternRow(b, y) + 4 * x;
      ASSERT_EQ(ULONG(px[0] | px[1] << 8 | px[2] << 16), color(x, y)) << x << "," << y;
      ASSERT_EQ(px[3], 0);
    }
  DeleteBrush(brush);
  DeleteXlate(xlate);
}

// Bottom-up patterns larger than PCL5's 16 x 16 keep their top rows, stored in the
// pattern's own order, and the record is exactly as large as its rows and table.
TEST_F(BrushRealizationTest, BottomUpPatternsAreCutWithinTheRecord) {
  Make([](DriverDevmode& d) { d.pub.dmColor = DMCOLOR_COLOR; });
  const struct { ULONG format, bits; } cases[] = {{BMF_1BPP, 1}, {BMF_4BPP, 4}, {BMF_8BPP, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    ULONG values = 1u << c.bits;
    auto value = [&](LONG x, LONG y) { return ULONG(x + 3 * y) % values; };
    TestBitmap pattern(c.format, 37, 29, false, value);
    std::vector<ULONG> colors;
    for (ULONG i = 0; i < values; ++i) colors.push_back(i * 0x010101u);
    XLATEOBJ* xlate = CreateXlate(colors);
    int64_t before = RealizationBytes();
    BRUSHOBJ* brush = CreatePatternBrush(Surface(), pattern.so(), xlate);
    const RealizedBrush* b = Realized(brush);
    ASSERT_NE(b, nullptr);
    ULONG rowBytes = (16 * c.bits + 31) / 32 * 4;
    EXPECT_EQ(RealizationBytes() - before, int64_t(176 + 16 * rowBytes + 4 * values));
    EXPECT_EQ(b->width, 16);
    EXPECT_EQ(b->height, 16);
    EXPECT_EQ(b->format, c.format);
    EXPECT_EQ(b->patternFlags & kPatternTopDown, 0u);
    EXPECT_EQ(b->entryCount, values);
    EXPECT_EQ(b->tableOffset, 176 + 16 * rowBytes);
    EXPECT_EQ(BrushEntry(b, values - 1), (values - 1) * 0x010101u);
    // The first stored row is the bottom one of the kept rows.
    EXPECT_EQ(PatternRow(b, 15), b->bits);
    for (LONG y = 0; y < 16; ++y)
      for (LONG x = 0; x < 16; ++x) {
        const BYTE* row = PatternRow(b, y);
        ULONG v = c.bits == 1   ? row[x / 8] >> (7 - x % 8) & 1
                  : c.bits == 4 ? ((x & 1) ? row[x / 2] & 15 : row[x / 2] >> 4)
                                : row[x];
        ASSERT_EQ(v, value(x, y)) << x << "," << y;
      }
    DeleteBrush(brush);
    DeleteXlate(xlate);
  }
}

// A translation shorter than the pattern's values, or one without a table, is read
// through the engine: missing entries are black, and nothing past the table is read.
TEST_F(BrushRealizationTest, ShortAndTablelessTranslations) {
  Make([](DriverDevmode& d) { d.pub.dmColor = DMCOLOR_COLOR; });
  TestBitmap pattern(BMF_8BPP, 4, 4, true, [](LONG x, LONG) { return ULONG(x * 60); });
  XLATEOBJ* shortTable = CreateXlate({0x112233, 0x445566});
  XLATEOBJ* tableless = standin::engine::CreateDirectXlate(PAL_RGB);
  BRUSHOBJ* a = CreatePatternBrush(Surface(), pattern.so(), shortTable);
  BRUSHOBJ* b = CreatePatternBrush(Surface(), pattern.so(), tableless);
  const RealizedBrush* ra = Realized(a);
  const RealizedBrush* rb = Realized(b);
  ASSERT_TRUE(ra && rb);
  EXPECT_EQ(ra->entryCount, 2u);
  EXPECT_EQ(BrushEntry(ra, 1), 0x445566u);
  EXPECT_EQ(BrushEntry(ra, 180), 0u);
  EXPECT_EQ(rb->entryCount, 256u);
  EXPECT_EQ(BrushEntry(rb, 180), 180u);  // the engine's translation by the source type
  for (BRUSHOBJ* brush : {a, b}) DeleteBrush(brush);
  DeleteXlate(shortTable);
  DeleteXlate(tableless);
}

// In the monochrome cell too: indices past the table are black.
TEST_F(BrushRealizationTest, ShortTranslationInTheMonochromeCell) {
  Make([](DriverDevmode&) {});
  TestBitmap pattern(BMF_8BPP, 4, 4, true, [](LONG x, LONG) { return ULONG(x * 60); });
  XLATEOBJ* shortTable = CreateXlate({0xFFFFFF, 0xFFFFFF});
  BRUSHOBJ* brush = CreatePatternBrush(Surface(), pattern.so(), shortTable);
  const RealizedBrush* b = Realized(brush);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->width, 4);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(CellWhite(b->cell, x, y), x % 4 == 0) << x << "," << y;
  DeleteBrush(brush);
  DeleteXlate(shortTable);
}

// A pattern format the engine does not have is refused with 87 on every road.
TEST_F(BrushRealizationTest, UnknownPatternFormatIsRefused) {
  const struct {
    BYTE language;
    SHORT color;
  } roads[] = {
      {kLanguagePcl5, DMCOLOR_MONOCHROME}, {kLanguagePcl5, DMCOLOR_COLOR}, {kLanguagePclXl, DMCOLOR_MONOCHROME}};
  BYTE bits[64] = {};
  for (const auto& road : roads) {
    SCOPED_TRACE(int(road.language));
    Make([&](DriverDevmode& d) {
      d.priv.pdLanguage = road.language;
      d.pub.dmColor = road.color;
    });
    SURFOBJ pattern{};
    pattern.sizlBitmap = SIZEL{8, 8};
    pattern.pvBits = pattern.pvScan0 = bits;
    pattern.lDelta = 8;
    pattern.iBitmapFormat = 7;
    pattern.iType = STYPE_BITMAP;
    BRUSHOBJ* brush = standin::engine::CreateSolidBrush(nullptr, 0);
    EngSetLastError(0);
    EXPECT_FALSE(
        host_.Fn<PFN_DrvRealizeBrush>(INDEX_DrvRealizeBrush)(brush, Surface(), &pattern, nullptr, nullptr, HS_DDI_MAX));
    EXPECT_EQ(EngGetLastError(), ULONG(ERROR_INVALID_PARAMETER));
    DeleteBrush(brush);
  }
}

// The brush record comes from the engine; when it cannot be had the realization fails
// with 8 and the brush has none.
TEST_F(BrushRealizationTest, RecordTheEngineCannotGive) {
  Make([](DriverDevmode&) {});
  BRUSHOBJ* brush = Hatch(HS_CROSS);
  standin::engine::FailPoolAllocationAfter(0);
  EXPECT_EQ(Realized(brush), nullptr);
  EXPECT_EQ(EngGetLastError(), ULONG(ERROR_NOT_ENOUGH_MEMORY));
  standin::engine::FailPoolAllocationAfter(-1);
  DeleteBrush(brush);
}

TEST_F(BrushRealizationTest, DitherOfGray128OnMatrix4) {
  Make([](DriverDevmode& d) {
    d.priv.pdBrightness = 2;
    d.pub.dmDitherType = 1;
  });
  Cell cell = Dither(0x808080);
  for (int x : {0, 16})
    for (int y = 0; y < 32; ++y) EXPECT_EQ(CellWhite(cell.data(), x, y), kMatrix4Column0[y % 16] <= 128) << y;
  // Matrix 4 holds each threshold once: 129 of its 256 are at most 128, in each of the
  // four tiles of the cell.
  EXPECT_EQ(WhiteBits(cell.data()), 4 * 129);
  // Level 0 is black everywhere, even where a threshold is 0; level 255 white.
  EXPECT_EQ(Dither(0x000000), Cell{});
  Cell white;
  white.fill(0xFF);
  EXPECT_EQ(Dither(0xFFFFFF), white);
}

// The matrix follows the model family (low byte of w33; 4 and above count as family 0),
// the resolution class and the dither type.
TEST_F(BrushRealizationTest, MatrixByFamilyResolutionAndDitherType) {
  std::map<std::tuple<int, int, int>, Cell> cells;
  for (int w33 = 0; w33 < 8; ++w33)
    for (short dpi : {1200, 600, 300})
      for (DWORD ditherType : {3u, 1u, 2u}) {
        Use({.resolution = dpi});
        Settings().priv.pdModel.w[33] = WORD(0x1200 | w33);
        Settings().pub.dmDitherType = ditherType;
        ASSERT_TRUE(Create());
        cells[{w33, dpi, int(ditherType)}] = Dither(0x606060);
      }
  std::set<Cell> distinct;
  for (int w33 = 0; w33 < 8; ++w33)
    for (short dpi : {1200, 600, 300})
      for (int ditherType : {3, 1, 2}) {
        const Cell& cell = cells[{w33, dpi, ditherType}];
        if (w33 >= 4)
          EXPECT_EQ(cell, (cells[{0, dpi, ditherType}])) << w33 << " " << dpi << " " << ditherType;
        else
          distinct.insert(cell);
      }
  EXPECT_EQ(distinct.size(), 36u);
}

}  // namespace
}  // namespace zbtest
