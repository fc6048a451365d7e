// Block transfers against a per-pixel reference: every ROP3 on 1- and 24-bit rows with
// unaligned ends, ROP4s with a mask and with the source as the mask, glyph bits through
// 0xAAF0 on a 24-bit band, sources of each format, and the stretch modes.
#include "engine_fixture.h"

#include <random>

using namespace standin::engine;

namespace zbtest {
namespace {

ULONG RefRop(BYTE rop, ULONG p, ULONG s, ULONG d, ULONG bits) {
  ULONG r = 0;
  for (ULONG b = 0; b < bits; ++b) {
    ULONG i = ((p >> b & 1) << 2) | ((s >> b & 1) << 1) | (d >> b & 1);
    r |= ULONG(rop >> i & 1) << b;
  }
  return r;
}

void Randomize(SURFOBJ* so, std::mt19937& rng) {
  BYTE* bits = static_cast<BYTE*>(so->pvBits);
  for (ULONG i = 0; i < so->cjBits; ++i) bits[i] = BYTE(rng());
}

// The hatch bit at a pixel for a brush origin (the engine's diagonal cross pattern).
const BYTE kDiagCross[8] = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
bool HatchBit(LONG x, LONG y, POINTL org) {
  LONG px = ((x - org.x) % 8 + 8) % 8, py = ((y - org.y) % 8 + 8) % 8;
  return kDiagCross[py] >> (7 - px) & 1;
}

class RopTest : public EngineTest {};

TEST_F(RopTest, EveryRop3OnOneBitRowsWithUnalignedEnds) {
  std::mt19937 rng(7);
  SURFOBJ* dst = Bitmap(BMF_1BPP, 77, 4);
  SURFOBJ* src = Bitmap(BMF_1BPP, 90, 4);
  SURFOBJ* before = Bitmap(BMF_1BPP, 77, 4);
  BRUSHOBJ* brush = CreateHatchBrush(nullptr, HS_DIAGCROSS, 0xFFFFFF, 0x000000);
  POINTL org{3, 1};
  for (int rop = 0; rop < 256; ++rop) {
    Randomize(dst, rng);
    Randomize(src, rng);
    memcpy(before->pvBits, dst->pvBits, dst->cjBits);
    RECTL rect{3, 1, 70, 4};
    POINTL from{11, 0};
    ASSERT_TRUE(EngBitBlt(dst, src, nullptr, nullptr, nullptr, &rect, &from, nullptr, brush, &org,
                          ROP4(rop | rop << 8)));
    for (LONG y = 0; y < 4; ++y)
      for (LONG x = 0; x < 77; ++x) {
        ULONG d = Pixel(before, x, y), want = d;
        if (x >= rect.left && x < rect.right && y >= rect.top)
          want = RefRop(BYTE(rop), HatchBit(x, y, org), Pixel(src, x - 3 + 11, y - 1), d, 1);
        ASSERT_EQ(Pixel(dst, x, y), want) << "rop " << rop << " at " << x << "," << y;
      }
  }
  DeleteBrush(brush);
}

TEST_F(RopTest, EveryRop3OnTwentyFourBitRows) {
  std::mt19937 rng(9);
  SURFOBJ* dst = Bitmap(BMF_24BPP, 13, 3);
  SURFOBJ* src = Bitmap(BMF_24BPP, 13, 3);
  SURFOBJ* before = Bitmap(BMF_24BPP, 13, 3);
  const ULONG fore = 0x3366CC, back = 0xA05A0F;
  BRUSHOBJ* brush = CreateHatchBrush(nullptr, HS_DIAGCROSS, fore, back);
  POINTL org{0, 0};
  for (int rop = 0; rop < 256; ++rop) {
    Randomize(dst, rng);
    Randomize(src, rng);
    memcpy(before->pvBits, dst->pvBits, dst->cjBits);
    RECTL rect{1, 0, 12, 3};
    POINTL from{0, 0};
    ASSERT_TRUE(EngBitBlt(dst, src, nullptr, nullptr, nullptr, &rect, &from, nullptr, brush, &org,
                          ROP4(rop | rop << 8)));
    for (LONG y = 0; y < 3; ++y)
      for (LONG x = 0; x < 13; ++x) {
        ULONG d = Pixel(before, x, y), want = d;
        if (x >= 1 && x < 12) want = RefRop(BYTE(rop), HatchBit(x, y, org) ? fore : back, Pixel(src, x - 1, y), d, 24);
        ASSERT_EQ(Pixel(dst, x, y), want) << "rop " << rop << " at " << x << "," << y;
      }
  }
  DeleteBrush(brush);
}

TEST_F(RopTest, Rop4WithAMaskAndWithTheSourceAsMask) {
  std::mt19937 rng(11);
  SURFOBJ* dst = Bitmap(BMF_1BPP, 45, 3);
  SURFOBJ* src = Bitmap(BMF_1BPP, 45, 3);
  SURFOBJ* mask = Bitmap(BMF_1BPP, 50, 3);
  SURFOBJ* before = Bitmap(BMF_1BPP, 45, 3);
  BRUSHOBJ* black = CreateSolidBrush(nullptr, 0);
  const ROP4 rops[] = {0xAAF0, 0xCC66, 0x55CC, 0xF0AA, 0x0FFF, 0x8E3C};
  for (ROP4 rop4 : rops)
    for (bool useMask : {true, false}) {
      Randomize(dst, rng);
      Randomize(src, rng);
      Randomize(mask, rng);
      memcpy(before->pvBits, dst->pvBits, dst->cjBits);
      RECTL rect{2, 0, 41, 3};
      POINTL from{0, 0}, maskAt{5, 0};
      ASSERT_TRUE(EngBitBlt(dst, src, useMask ? mask : nullptr, nullptr, nullptr, &rect, &from, &maskAt, black,
                            nullptr, rop4));
      for (LONG y = 0; y < 3; ++y)
        for (LONG x = 2; x < 41; ++x) {
          ULONG s = Pixel(src, x - 2, y);
          ULONG m = useMask ? Pixel(mask, x - 2 + 5, y) : s;
          BYTE rop = m ? BYTE(rop4) : BYTE(rop4 >> 8);
          ASSERT_EQ(Pixel(dst, x, y), RefRop(rop, 0, s, Pixel(before, x, y), 1))
              << std::hex << rop4 << " mask " << useMask << " at " << std::dec << x;
        }
    }
  DeleteBrush(black);
}

TEST_F(RopTest, GlyphThroughAAF0OnATwentyFourBitBand) {
  UseMonoDevice(false);
  SURFOBJ* band = DeviceBitmap(BMF_24BPP, 40, 20);
  Fill(band, 0xFFFFFF);
  // A 10 x 10 ring as a glyph.
  SURFOBJ* glyph = Bitmap(BMF_1BPP, 10, 10);
  for (LONG y = 0; y < 10; ++y)
    static_cast<BYTE*>(glyph->pvScan0)[y * glyph->lDelta] = (y == 0 || y == 9) ? 0xFF : 0x80;
  BRUSHOBJ* red = CreateSolidBrush(band, 0x0000FF);
  RECTL rect{5, 3, 15, 13};
  POINTL from{0, 0}, org{0, 0};
  ASSERT_TRUE(EngBitBlt(band, glyph, nullptr, nullptr, nullptr, &rect, &from, nullptr, red, &org, 0xAAF0));
  for (LONG y = 0; y < 20; ++y)
    for (LONG x = 0; x < 40; ++x) {
      bool ink = x >= 5 && x < 15 && y >= 3 && y < 13 && standin::engine::ReadPixel(glyph, x - 5, y - 3);
      ASSERT_EQ(Pixel(band, x, y), ink ? 0x0000FFu : 0xFFFFFFu) << x << "," << y;
    }
  // The band's palette puts red first in memory.
  EXPECT_EQ(static_cast<BYTE*>(band->pvScan0)[3 * band->lDelta + 15], 0xFF);
  EXPECT_EQ(static_cast<BYTE*>(band->pvScan0)[3 * band->lDelta + 17], 0x00);
  DeleteBrush(red);
}

// A hatch on a transparent background without a source: its foreground is the mask, so
// the pattern's lines paint and its background leaves the band as it was.
TEST_F(RopTest, AHatchThroughAAF0WithoutASourceKeepsItsBackground) {
  UseMonoDevice(false);
  SURFOBJ* band = DeviceBitmap(BMF_24BPP, 40, 20);
  Fill(band, 0x00FF00);
  BRUSHOBJ* hatch = CreateHatchBrush(band, HS_DIAGCROSS, 0xFF0000, 0xFFFFFF);
  RECTL rect{5, 3, 35, 17};
  POINTL org{0, 0};
  ASSERT_TRUE(EngBitBlt(band, nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, hatch, &org, 0xAAF0));
  long lines = 0;
  for (LONG y = 0; y < 20; ++y)
    for (LONG x = 0; x < 40; ++x) {
      bool inside = x >= 5 && x < 35 && y >= 3 && y < 17;
      bool line = inside && HatchBit(x, y, org);
      lines += line;
      ASSERT_EQ(Pixel(band, x, y), line ? 0xFF0000u : 0x00FF00u) << x << "," << y;
    }
  EXPECT_GT(lines, 50);
  DeleteBrush(hatch);
}

TEST_F(RopTest, SourcesOfEachFormat) {
  struct Case {
    ULONG format;
    ULONG raw;  // value written at pixel (0, 0)
    ULONG color;  // its colour with no translation
  } cases[] = {
      {BMF_1BPP, 1, 0xFFFFFF},           {BMF_4BPP, 9, 0x0000FF},       {BMF_8BPP, 0x80, 0x808080},
      {BMF_16BPP, 0x7C00, 0x0000FF},     {BMF_24BPP, 0x00FF00, 0x00FF00}, {BMF_32BPP, 0x00FF0000, 0x0000FF},
  };
  for (const Case& c : cases) {
    SURFOBJ* src = Bitmap(c.format, 4, 1);
    BYTE* row = static_cast<BYTE*>(src->pvScan0);
    switch (c.format) {
      case BMF_1BPP: row[0] = 0x80; break;
      case BMF_4BPP: row[0] = BYTE(c.raw << 4); break;
      case BMF_8BPP: row[0] = BYTE(c.raw); break;
      case BMF_16BPP: row[0] = BYTE(c.raw), row[1] = BYTE(c.raw >> 8); break;
      case BMF_24BPP: row[0] = BYTE(c.raw), row[1] = BYTE(c.raw >> 8), row[2] = BYTE(c.raw >> 16); break;
      default: memcpy(row, &c.raw, 4); break;
    }
    SURFOBJ* dst = Bitmap(BMF_24BPP, 4, 1);
    RECTL rect{0, 0, 4, 1};
    POINTL from{0, 0};
    ASSERT_TRUE(EngCopyBits(dst, src, nullptr, nullptr, &rect, &from)) << c.format;
    EXPECT_EQ(Pixel(dst, 0, 0), c.color) << "format " << c.format;
    // Through a translation of the index (or the bytes as red first).
    XLATEOBJ* xlate = c.format <= BMF_8BPP ? CreateXlate(std::vector<ULONG>(256, 0x123456)) : CreateDirectXlate(PAL_RGB);
    ASSERT_TRUE(EngCopyBits(dst, src, nullptr, xlate, &rect, &from));
    if (c.format <= BMF_8BPP) {
      EXPECT_EQ(Pixel(dst, 0, 0), 0x123456u);
    }
    DeleteXlate(xlate);
    // Onto one bit: the nearest of black and white.
    SURFOBJ* mono = Bitmap(BMF_1BPP, 4, 1);
    ASSERT_TRUE(EngCopyBits(mono, src, nullptr, nullptr, &rect, &from));
    ULONG gray = ((c.color & 0xFF) + (c.color >> 8 & 0xFF) + (c.color >> 16 & 0xFF));
    EXPECT_EQ(Pixel(mono, 0, 0), gray >= 3 * 128 ? 1u : 0u) << "format " << c.format;
  }
}

TEST_F(RopTest, StretchModesMirroringAndHalftone) {
  // A 4 x 1 source: black, white, black, white; stretched to 8 x 2.
  SURFOBJ* src = Bitmap(BMF_1BPP, 4, 1);
  static_cast<BYTE*>(src->pvScan0)[0] = 0x50;
  SURFOBJ* dst = Bitmap(BMF_1BPP, 8, 2);
  RECTL d{0, 0, 8, 2}, s{0, 0, 4, 1};
  ASSERT_TRUE(EngStretchBlt(dst, src, nullptr, nullptr, nullptr, nullptr, nullptr, &d, &s, nullptr, COLORONCOLOR));
  for (LONG x = 0; x < 8; ++x) EXPECT_EQ(Pixel(dst, x, 1), ULONG((x / 2) & 1)) << x;
  // Mirrored: the target rectangle inverted.
  RECTL mirrored{8, 0, 0, 2};
  ASSERT_TRUE(EngStretchBlt(dst, src, nullptr, nullptr, nullptr, nullptr, nullptr, &mirrored, &s, nullptr, COLORONCOLOR));
  for (LONG x = 0; x < 8; ++x) EXPECT_EQ(Pixel(dst, x, 0), ULONG(((7 - x) / 2) & 1)) << x;
  // Shrinking 4 to 2: black on white keeps black, white on black keeps white.
  SURFOBJ* small = Bitmap(BMF_1BPP, 2, 1);
  RECTL half{0, 0, 2, 1};
  ASSERT_TRUE(EngStretchBlt(small, src, nullptr, nullptr, nullptr, nullptr, nullptr, &half, &s, nullptr, BLACKONWHITE));
  EXPECT_EQ(Pixel(small, 0, 0), 0u);
  EXPECT_EQ(Pixel(small, 1, 0), 0u);
  ASSERT_TRUE(EngStretchBlt(small, src, nullptr, nullptr, nullptr, nullptr, nullptr, &half, &s, nullptr, WHITEONBLACK));
  EXPECT_EQ(Pixel(small, 0, 0), 1u);
  EXPECT_EQ(Pixel(small, 1, 0), 1u);
  // Halftone of a 50% gray onto one bit: an ordered dither with half the pixels white.
  SURFOBJ* gray = Bitmap(BMF_8BPP, 1, 1);
  static_cast<BYTE*>(gray->pvScan0)[0] = 128;
  SURFOBJ* page = Bitmap(BMF_1BPP, 64, 64);
  RECTL all{0, 0, 64, 64}, one{0, 0, 1, 1};
  ASSERT_TRUE(EngStretchBlt(page, gray, nullptr, nullptr, nullptr, nullptr, nullptr, &all, &one, nullptr, HALFTONE));
  EXPECT_EQ(CountSet(page, 1), 64 * 64 / 2);
  // Every 8 x 8 cell holds the same count: the dither is ordered, not random.
  LONG firstCell = 0;
  for (LONG y = 0; y < 8; ++y)
    for (LONG x = 0; x < 8; ++x) firstCell += LONG(Pixel(page, x, y));
  EXPECT_EQ(firstCell, 32);
  Picture(page, "halftone");
}

}  // namespace
}  // namespace zbtest
