// The PCL5 current-pattern selectors, the scaled 8 x 8 download and the HP-GL/2 number
// writers, on a device record without the engine: what each writes for hand-made brush
// records.
#include "driver/bare_pdev.h"

#include <driver/draw/brush_selection.h>
#include <driver/draw/line_attributes.h>
#include <driver/draw/pattern_download.h>
#include <driver/draw/vector_path.h>
#include <driver/output/spool.h>
#include <driver/pcl5/print_model.h>
#include <gmock/gmock.h>

#include <cstring>
#include <string>

namespace zbtest {
namespace {

using namespace std::string_literals;

// Calls the driver's selectors and number writers directly on a device record and compares the
// exact bytes they leave in the spool. SetUp puts the record into PCL5 with HP-GL/2 and hands
// store_ to the palette slots, so the fixture keeps that storage for the length of a test. A test
// fills in brush records by hand, passes them on and reads the result with Take. The record
// remembers the current pattern and opacity between calls, so the order of calls inside a test
// matters: a later expectation often holds just what changed.
class BrushSelectionUnit : public BarePdevTest {
 protected:
  void SetUp() override {
    BarePdevTest::SetUp();
    DriverPdev* p = pdev_.get();
    p->outputLanguage = kLanguagePcl5;
    p->hpglMode = kHpglInPcl;
    GivePaletteSlots(p, store_);
  }
  // Written() gives the whole output so far, so taken_ marks where the previous call stopped and
  // the result holds the bytes added since. The flush comes first because bytes still in the spool
  // would otherwise turn up in a later result.
  std::string Take() {
    FlushSpool(pdev_.get());
    std::vector<BYTE> w = Written();
    std::string fresh(w.begin() + long(taken_), w.end());
    taken_ = w.size();
    return fresh;
  }
  // The code is the gray level of a solid: the tests use 0 for black, 128 for a middle gray and
  // 255 for white.
  static RealizedBrush Solid(WORD code, DWORD rgb = 0) {
    RealizedBrush b{};
    b.kind = kBrushSolid;
    b.brushCode = code;
    SetColor(b.color, rgb);
    return b;
  }
  // Hatch codes are 512 plus the GDI style, so HS_DIAGCROSS, which is 5, becomes 517.
  static RealizedBrush HatchBrush(ULONG style, DWORD fg = 0, DWORD bg = 0xFFFFFF) {
    RealizedBrush b{};
    b.kind = kBrushHatch;
    b.brushCode = WORD(512 + style);
    SetColor(b.color, fg);
    SetColor(b.background, bg);
    return b;
  }
  std::vector<BYTE> store_;
  size_t taken_ = 0;
};

TEST_F(BrushSelectionUnit, MonochromeTextWhiteThenBlack) {
  RealizedBrush white = Solid(255, 0xFFFFFF), black = Solid(0);
  SelectPclMonoBrush(pdev_.get(), &white, true);
  EXPECT_EQ(Take(), "\x1B*v1T\x1B*v1O");
  SelectPclMonoBrush(pdev_.get(), &black, true);
  // The white brush left the opacity at 1, so the change to black writes the pattern type alone.
  // The third call finds both unchanged and writes nothing.
  EXPECT_EQ(Take(), "\x1B*v0T");
  EXPECT_EQ(pdev_->pclPatternState.patternOpaque, 1);
  SelectPclMonoBrush(pdev_.get(), &black, true);
  EXPECT_EQ(Take(), "");
}

// A downloaded pattern is the current pattern: black afterwards selects solid black again.
TEST_F(BrushSelectionUnit, MonochromePatternThenBlack) {
  RealizedBrush pattern{}, black = Solid(0);
  pattern.kind = kBrushPattern;
  pattern.brushCode = 256;
  pattern.width = pattern.height = 32;
  SelectPclMonoBrush(pdev_.get(), &pattern, false);
  std::string out = Take();
  // Brush code 256 becomes pattern id 256 + 512 = 768.
  EXPECT_EQ(out.substr(0, 7), "\x1B*c768G");
  EXPECT_EQ(out.substr(out.size() - 5), "\x1B*v4T");
  SelectPclMonoBrush(pdev_.get(), &black, false);
  EXPECT_EQ(Take(), "\x1B*v0T");
}

TEST_F(BrushSelectionUnit, MonochromeCrossHatches) {
  // PCL hatch ids start at 1: HS_HORIZONTAL, 0, is sent as 1 and HS_DIAGCROSS, 5, as 6.
  RealizedBrush horizontal = HatchBrush(HS_HORIZONTAL), diagonalCross = HatchBrush(HS_DIAGCROSS);
  SelectPclMonoBrush(pdev_.get(), &horizontal, false);
  EXPECT_EQ(Take(), "\x1B*c1G\x1B*v3T");
  SelectPclMonoBrush(pdev_.get(), &diagonalCross, false);
  EXPECT_EQ(Take(), "\x1B*c6G\x1B*v3T");
}

// A gray is its dithered cell, downloaded as pattern code + 512 once while it stays the
// current pattern; models with the printer's own shading take the level.
TEST_F(BrushSelectionUnit, MonochromeGrayPattern) {
  RealizedBrush gray = Solid(128, 0x808080);
  memset(gray.cell, 0xAA, sizeof gray.cell);
  SelectPclMonoBrush(pdev_.get(), &gray, false);
  // The cell goes out inverted, 0xAA as 0x55, because a 1 bit prints black in PCL. Its 32 rows of
  // 4 bytes make 128 bytes, and the 12-byte header brings the download to 140.
  std::string cell(128, char(0x55));
  EXPECT_EQ(Take(), "\x1B*v1O\x1B*c640G\x1B*c140W"s +
                        std::string("\x14\x00\x01\x00\x00\x20\x00\x20\x02\x58\x02\x58", 12) + cell + "\x1B*v4T");
  SelectPclMonoBrush(pdev_.get(), &gray, false);
  EXPECT_EQ(Take(), "");
  // Without the cached pattern the same brush has to be selected again. The opacity is still 1
  // from the first call, so no second *v1O is expected.
  pdev_->pclPatternState.patternCache = 0;
  pdev_->modelW26[4] = 0x0010;
  SelectPclMonoBrush(pdev_.get(), &gray, false);
  EXPECT_EQ(Take(), "\x1B*c128G\x1B*v9T");
}

// The scaled route of an 8 x 8 monochrome record: 32 x 32 at 600 dpi.
TEST_F(BrushSelectionUnit, ScaledEightByEightDownload) {
  RealizedBrush b{};
  b.kind = kBrushPattern;
  b.brushCode = 256;
  b.width = b.height = 8;
  for (int y = 0; y < 8; ++y) b.cell[4 * y] = y & 1 ? 0xF0 : 0xFF;  // row 1, 3, ...: right half black
  BYTE* row = PrepareScaledPattern8x8(pdev_.get(), &b, false);
  ASSERT_NE(row, nullptr);
  SendScaledPattern8x8(pdev_.get(), &b, false, row);
  std::string out = Take();
  std::string header = "\x1B*c136W"s + std::string("\x01\x00\x01\x00\x00\x20\x00\x20", 8);
  ASSERT_EQ(out.size(), header.size() + 128);
  EXPECT_EQ(out.substr(0, header.size()), header);
  for (int y = 0; y < 32; ++y) {
    // Row y comes from source row y / 4, and a source pixel spreads over four bits: 0xF0 widens to
    // FF FF 00 00 and is inverted to 00 00 FF FF.
    std::string expected = (y / 4) & 1 ? "\x00\x00\xFF\xFF"s : std::string(4, '\0');
    EXPECT_EQ(out.substr(header.size() + 4 * y, 4), expected) << y;
  }
}

TEST_F(BrushSelectionUnit, ColourSolidsAndTheirOpacity) {
  pdev_->colorJob = 1;
  RealizedBrush red = Solid(76, 0x0000FF), white = Solid(255, 0xFFFFFF);
  SelectPclColorBrush(pdev_.get(), &red, false, 0xCCCC);
  std::string out = Take();
  // Red is the low byte of the DWORD, so 0x0000FF is sent as components 255, 0, 0 for palette
  // index 1, which *v1S then selects.
  EXPECT_NE(out.find("\x1B*v255a0b0c1I"), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 10), "\x1B*v1S\x1B*v0T");
  EXPECT_EQ(pdev_->pclPatternState.restorePending, 1);
  SelectPclColorBrush(pdev_.get(), &white, true, 0xCCCC);
  out = Take();
  EXPECT_EQ(out.substr(out.size() - 15), "\x1B*v1S\x1B*v0T\x1B*v1O");
  // After the opaque white the opacity has to be written back to 0; the first red needed no *v0O
  // because it was still 0.
  SelectPclColorBrush(pdev_.get(), &red, false, 0xCCCC);
  out = Take();
  EXPECT_EQ(out.substr(out.size() - 15), "\x1B*v1S\x1B*v0T\x1B*v0O");
  EXPECT_EQ(pdev_->pclPatternState.patternOpaque, 0);
}

TEST_F(BrushSelectionUnit, EncodedNumbers) {
  // The sign moves into the lowest bit, 2 * |n| plus 1 for a negative, and the result is cut into
  // base-64 digits, lowest first. A digit is sent as 63 + digit, the last one as 191 + digit: 32
  // gives 64, digits 0 and 1, bytes 63 and 192. Values are taken as 16 bits, so three digits are
  // enough.
  const struct {
    LONG value;
    std::vector<BYTE> bytes;
  } cases[] = {
      {0, {191}},
      {1, {193}},
      {-1, {194}},
      {31, {253}},
      {32, {63, 192}},
      {-32, {64, 192}},
      {32767, {125, 126, 206}},  // 65534
      {40000, {64, 93, 203}},    // 40000 as -25536: 51073
  };
  for (const auto& c : cases) {
    BYTE out[3];
    int n = EncodePeNumber(c.value, out);
    EXPECT_EQ(std::vector<BYTE>(out, out + n), c.bytes) << c.value;
  }
}

TEST_F(BrushSelectionUnit, DecimalsAndUserLineTypes) {
  const struct {
    LONG integer, fraction;
    const char* text;
  } decimals[] = {
      {0, 8467, "0.08467"}, {1, 12345, "1.12345"}, {2, 500, "2.00500"}, {3, 42, "3.00042"}, {4, 7, "4.00007"}};
  // The fraction counts hundred-thousandths and is padded to five digits; without the zeros 2 and
  // 500 would read as 2.500.
  for (const auto& d : decimals) {
    WriteHpglDecimal(pdev_.get(), d.integer, d.fraction);
    EXPECT_EQ(Take(), d.text);
  }
  const DWORD pair[] = {5, 3};
  SendUserLineType(pdev_.get(), pair, 2);
  // A list of two lengths is written twice over.
  EXPECT_EQ(Take(), "UL8,5,3,5,3LT8,6,1");
  // Of 25 lengths the first 20 are written and the rest dropped.
  DWORD many[25];
  for (DWORD i = 0; i < 25; ++i) many[i] = i + 1;
  SendUserLineType(pdev_.get(), many, 25);
  std::string expected = "UL8";
  for (int i = 1; i <= 20; ++i) expected += "," + std::to_string(i);
  EXPECT_EQ(Take(), expected + "LT8,6,1");
}

}  // namespace
}  // namespace zbtest
