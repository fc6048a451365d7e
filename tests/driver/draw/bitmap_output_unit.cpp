// The shared pieces of the bitmap output: the source-row shifter (shifts 0, 7, 8 and 15,
// inverted, and bytes past the readable row counting as 0), the ROP3 classes and the
// cutting of a source rectangle to its bitmap.
#include <gtest/gtest.h>

#include <driver/draw/bitmap_output.h>
#include <standin/engine.h>

#include <vector>

namespace zbtest {
namespace {

TEST(ShiftSourceRow, ShiftsAndInvertsAsATable) {
  const std::vector<BYTE> row = {0xA5, 0x3C, 0xF0, 0x0F};
  struct Case {
    int shift;
    bool invert;
    ULONG available;
    std::vector<BYTE> out;  // of 2 bytes
  } cases[] = {
      {0, false, 4, {0xA5, 0x3C}},
      {7, false, 4, {0x9E, 0x78}},   // A5 3C << 7 | F0 >> 1
      {8, false, 4, {0x3C, 0xF0}},   // one byte on
      {15, false, 4, {0x78, 0x07}},  // 3C F0 << 7 | 0F >> 1
      {0, true, 4, {0x5A, 0xC3}},
      {15, true, 4, {0x87, 0xF8}},
      {7, false, 2, {0x9E, 0x00}},   // past the row: zeros
      {8, false, 2, {0x3C, 0x00}},
      {15, false, 3, {0x78, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "shift " << c.shift << (c.invert ? " inverted" : "") << " of " << c.available);
    std::vector<BYTE> out(2, 0xEE);
    ShiftSourceRow(out.data(), row.data(), c.shift, 2, c.invert, c.available);
    EXPECT_EQ(out, c.out);
  }
}

TEST(RopClasses, SourceAndBrushUse) {
  for (BYTE rop : {0x00, 0x55, 0xAA, 0xFF, 0xF0, 0x0F, 0x5A, 0xA0}) EXPECT_FALSE(RopUsesSource(rop)) << int(rop);
  for (BYTE rop : {0xCC, 0x33, 0x88, 0xEE, 0x66, 0xB8}) EXPECT_TRUE(RopUsesSource(rop)) << int(rop);
  for (BYTE rop : {0x00, 0x11, 0xCC, 0xFF, 0xAA}) EXPECT_FALSE(RopUsesBrush(rop)) << int(rop);
  for (BYTE rop : {0xF0, 0x5A, 0xB8, 0x0F}) EXPECT_TRUE(RopUsesBrush(rop)) << int(rop);
}

TEST(CutToSource, CopiesOneToOneAndStretchesInProportion) {
  SURFOBJ so{};
  so.sizlBitmap = SIZEL{100, 50};
  // A copy whose source starts left of and above the bitmap and runs past its end.
  RECTL s{-10, -5, 110, 45}, t{200, 300, 320, 350};
  ASSERT_TRUE(CutToSource(&so, &s, &t, false));
  EXPECT_EQ(s.left, 0);
  EXPECT_EQ(s.top, 0);
  EXPECT_EQ(s.right, 100);
  EXPECT_EQ(s.bottom, 45);
  EXPECT_EQ(t.left, 210);
  EXPECT_EQ(t.top, 305);
  EXPECT_EQ(t.right, 310);
  EXPECT_EQ(t.bottom, 350);
  // A stretch to twice the size: the target is cut by twice as much.
  s = RECTL{50, 0, 150, 50};
  t = RECTL{0, 0, 200, 100};
  ASSERT_TRUE(CutToSource(&so, &s, &t, true));
  EXPECT_EQ(s.right, 100);
  EXPECT_EQ(t.right, 100);
  EXPECT_EQ(t.bottom, 100);
  // Nothing of the source left.
  s = RECTL{100, 0, 120, 10};
  t = RECTL{0, 0, 20, 10};
  EXPECT_FALSE(CutToSource(&so, &s, &t, false));
}

}  // namespace
}  // namespace zbtest
