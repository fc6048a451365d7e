// The PCL XL writers against hand-written byte strings of the little-endian binding, the
// palette cache, and the brightness tables.
#include "driver/bare_pdev.h"

#include <driver/pclxl/pclxl_encoder.h>
#include <driver/output/spool.h>

#include <gmock/gmock.h>

#include <functional>

namespace zbtest {
namespace {

// Runs the PCL XL writers on a bare device and compares the bytes they leave in its spool buffer
// with literal expected strings. Encode is the common path: it empties the buffer, calls one
// writer lambda and returns what was buffered, so expectations need no offset for earlier output.
// The palette fixture adds a cache and a colour table to the same device, and there the calls
// within a test build on each other, because the device remembers the last palette between them.
// The final test reads the brightness tables directly, without a device.
class PclXlEncoderTest : public BarePdevTest {
 protected:
  // Resetting spoolCount drops what earlier calls buffered, but other device state, such as the
  // palette cache and brightness, carries over from one call to the next.
  std::vector<BYTE> Encode(const std::function<void(DriverPdev*)>& write) {
    pdev_->spoolCount = 0;
    write(pdev_.get());
    return Buffered();
  }
};

// In the attribute cases the value comes first: a type tag, the data low byte first, then 0xF8 and
// the attribute id. For example, 0x1234 for attribute 0x31 gives C1 34 12 F8 31. Operators,
// embedded data and raw points carry no attribute id.
TEST_F(PclXlEncoderTest, WritersProduceTheBinding) {
  const struct {
    const char* name;
    std::function<void(DriverPdev*)> write;
    std::vector<BYTE> bytes;
  } cases[] = {
      {"operator", [](DriverPdev* p) { XlOperator(p, 0x41); }, Bytes({0x41})},
      {"ubyte", [](DriverPdev* p) { XlAttrUByte(p, 0x86, 0); }, Bytes({0xC0, 0x00, 0xF8, 0x86})},
      {"uint16", [](DriverPdev* p) { XlAttrUInt16(p, 0x31, 0x1234); }, Bytes({0xC1, 0x34, 0x12, 0xF8, 0x31})},
      {"sint16", [](DriverPdev* p) { XlAttrSInt16(p, 0x2A, -2); }, Bytes({0xC3, 0xFE, 0xFF, 0xF8, 0x2A})},
      {"real32", [](DriverPdev* p) { XlAttrReal32(p, 0xB1, 1.0f); },
       Bytes({0xC5, 0x00, 0x00, 0x80, 0x3F, 0xF8, 0xB1})},
      {"uint16_xy", [](DriverPdev* p) { XlAttrUInt16XY(p, 0x89, 600, 1200); },
       Bytes({0xD1, 0x58, 0x02, 0xB0, 0x04, 0xF8, 0x89})},
      {"sint16_xy", [](DriverPdev* p) { XlAttrSInt16XY(p, 0x2A, -150, 300); },
       Bytes({0xD3, 0x6A, 0xFF, 0x2C, 0x01, 0xF8, 0x2A})},
      {"real32_xy", [](DriverPdev* p) { XlAttrReal32XY(p, 0x2B, 0.5f, -2.0f); },
       Bytes({0xD5, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0xF8, 0x2B})},
      {"uint16_box", [](DriverPdev* p) { XlAttrUInt16Box(p, 0x42, 1, 2, 0x300, 0xFFFF); },
       Bytes({0xE1, 0x01, 0x00, 0x02, 0x00, 0x00, 0x03, 0xFF, 0xFF, 0xF8, 0x42})},
      {"sint16_box", [](DriverPdev* p) { XlAttrSInt16Box(p, 0x42, -1, 2, -3, 4); },
       Bytes({0xE3, 0xFF, 0xFF, 0x02, 0x00, 0xFD, 0xFF, 0x04, 0x00, 0xF8, 0x42})},
      {"ubyte_array",
       [](DriverPdev* p) {
         const BYTE name[] = {'A', '6'};
         XlAttrUByteArray(p, 0x25, name, 2);
       },
       Bytes({0xC8, 0xC0, 0x02, 'A', '6', 0xF8, 0x25})},
      {"uint16_array from 32-bit values",
       [](DriverPdev* p) {
         // 0x10001 does not fit in 16 bits; the expected 01 00 shows that the low word is kept and
         // the rest dropped without an error.
         const DWORD values[] = {0x10001, 0xBEEF};
         XlAttrUInt16Array(p, 0x50, values, 2);
       },
       Bytes({0xC9, 0xC0, 0x02, 0x01, 0x00, 0xEF, 0xBE, 0xF8, 0x50})},
      {"uint16_array from words",
       [](DriverPdev* p) {
         const WORD words[] = {7, 0x1234, 0};
         XlAttrUInt16ArrayFromWords(p, 0x50, words, 3);
       },
       Bytes({0xC9, 0xC0, 0x03, 0x07, 0x00, 0x34, 0x12, 0x00, 0x00, 0xF8, 0x50})},
      {"sint16_array",
       [](DriverPdev* p) {
         const SHORT words[] = {-1, 1};
         XlAttrSInt16Array(p, 0x4A, words, 2);
       },
       Bytes({0xCB, 0xC0, 0x02, 0xFF, 0xFF, 0x01, 0x00, 0xF8, 0x4A})},
      {"rgb palette",
       [](DriverPdev* p) {
         // Red is the lowest byte of an entry, so 0x00332211 goes out as 11 22 33. The 0xFF on top
         // of the second entry must not appear, and the array length is 6, counting bytes rather
         // than entries.
         const DWORD entries[] = {0x00332211, 0xFF665544};
         XlAttrRgbPalette(p, 0x06, entries, 2);
       },
       Bytes({0xC8, 0xC0, 0x06, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0xF8, 0x06})},
      {"gray palette",
       [](DriverPdev* p) {
         // These levels hold only while the device's brightness is the identity setting, since
         // gray palettes also pass through the brightness table.
         const DWORD entries[] = {0x00FFFFFF, 0x000000FF, 0x0000FF00, 0};
         XlAttrGrayPalette(p, 0x06, entries, 4);
       },
       // (5r + 9g + 2b) >> 4: white 255, red 79, green 143, black 0.
       Bytes({0xC8, 0xC0, 0x04, 0xFF, 79, 143, 0x00, 0xF8, 0x06})},
      {"embedded data", [](DriverPdev* p) { XlEmbeddedData(p, 0x12345); }, Bytes({0xFA, 0x45, 0x23, 0x01, 0x00})},
      {"raw point", [](DriverPdev* p) { XlRawPoint(p, -1, 0x102); }, Bytes({0xFF, 0xFF, 0x02, 0x01})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Encode(c.write), c.bytes);
  }
}

// The length form changes between 255 and 256: C0 with one byte makes a 3-byte header, C1 with two
// bytes a 4-byte one. The 2 added to each size is the closing F8 and attribute id.
TEST_F(PclXlEncoderTest, ArrayLengthIsAUbyteBelow256) {
  std::vector<BYTE> data(300, 0x5A);
  std::vector<BYTE> b = Encode([&](DriverPdev* p) { XlAttrUByteArray(p, 0x81, data.data(), 255); });
  EXPECT_EQ(std::vector<BYTE>(b.begin(), b.begin() + 3), Bytes({0xC8, 0xC0, 0xFF}));
  EXPECT_EQ(b.size(), 3u + 255 + 2);
  b = Encode([&](DriverPdev* p) { XlAttrUByteArray(p, 0x81, data.data(), 256); });
  EXPECT_EQ(std::vector<BYTE>(b.begin(), b.begin() + 4), Bytes({0xC8, 0xC1, 0x00, 0x01}));
  EXPECT_EQ(b.size(), 4u + 256 + 2);
  EXPECT_EQ(std::vector<BYTE>(b.end() - 2, b.end()), Bytes({0xF8, 0x81}));

  // The form depends on the byte count, not the entry count: 86 entries make 258 bytes (0x0102,
  // two-byte length), while 85 make exactly 255 and still fit the short form.
  std::vector<DWORD> palette(86, 0x00808080);
  b = Encode([&](DriverPdev* p) { XlAttrRgbPalette(p, 0x06, palette.data(), 86); });
  EXPECT_EQ(std::vector<BYTE>(b.begin(), b.begin() + 4), Bytes({0xC8, 0xC1, 0x02, 0x01}));  // 258 bytes
  EXPECT_EQ(b.size(), 4u + 258 + 2);
  b = Encode([&](DriverPdev* p) { XlAttrRgbPalette(p, 0x06, palette.data(), 85); });
  EXPECT_EQ(std::vector<BYTE>(b.begin(), b.begin() + 3), Bytes({0xC8, 0xC0, 0xFF}));  // 255 bytes

  // For word arrays the length counts elements: 1000 is 0x03E8, sent as E8 03, although 2000 bytes
  // of data follow.
  std::vector<WORD> words(1000, 0x0102);
  b = Encode([&](DriverPdev* p) { XlAttrUInt16ArrayFromWords(p, 0x50, words.data(), 1000); });
  EXPECT_EQ(std::vector<BYTE>(b.begin(), b.begin() + 4), Bytes({0xC9, 0xC1, 0xE8, 0x03}));
  EXPECT_EQ(b.size(), 4u + 2000 + 2);
}

// A docState of 0 silences the writers themselves, so callers need no check of their own before
// calling them.
TEST_F(PclXlEncoderTest, NothingIsWrittenWithoutAnOpenDocument) {
  pdev_->docState = 0;
  EXPECT_TRUE(Encode([](DriverPdev* p) {
                XlOperator(p, 0x41);
                XlAttrUInt16XY(p, 0x89, 600, 600);
                XlEmbeddedData(p, 10);
              }).empty());
}

// The device gets raw pointers into this fixture's members, so a test can edit colors_ or xlate_
// between calls and the next XlSetPalette sees the change.
class XlPaletteTest : public PclXlEncoderTest {
 protected:
  void SetUp() override {
    PclXlEncoderTest::SetUp();
    cache_.assign(256, 0);
    pdev_->xlPaletteCache = cache_.data();
    // Multiplying by 17 spreads 0 to 15 evenly over 0 to 255, and 0x00010101 copies the level into
    // all three colour bytes: entry 3 is 51, or 0x00333333. Since the gray weights add up to 16,
    // such an entry keeps its level when converted.
    for (ULONG i = 0; i < 16; ++i) colors_[i] = 0x00010101u * (i * 17);
    xlate_.cEntries = 16;
    xlate_.pulXlate = colors_;
  }
  // Counts raw 0x6A bytes instead of parsing operators. This works because no palette level used
  // with it equals 0x6A (106), which is not a multiple of 17; a new test colour must keep clear of
  // that value.
  size_t SetColorSpaces(const std::vector<BYTE>& bytes) { return size_t(std::count(bytes.begin(), bytes.end(), 0x6A)); }

  std::vector<DWORD> cache_;
  ULONG colors_[16];
  XLATEOBJ xlate_{};
};

TEST_F(XlPaletteTest, SamePaletteOnOnePageIsSentOnce) {
  std::vector<BYTE> first = Encode([&](DriverPdev* p) { XlSetPalette(p, &xlate_, 16); });
  std::vector<BYTE> expected = Bytes({0xC0, 0x01, 0xF8, 0x03, 0xC0, 0x02, 0xF8, 0x02, 0xC8, 0xC0, 0x10});
  for (ULONG i = 0; i < 16; ++i) expected.push_back(BYTE(i * 17));  // gray levels, brightness 2 (identity)
  for (int b : {0xF8, 0x06, 0x6A}) expected.push_back(BYTE(b));
  EXPECT_EQ(first, expected);
  EXPECT_EQ(pdev_->xlColorSpace, 1);
  EXPECT_EQ(pdev_->xlPaletteCount, 16);

  EXPECT_TRUE(Encode([&](DriverPdev* p) { XlSetPalette(p, &xlate_, 16); }).empty());
  colors_[3] |= 0xFF000000;  // the unused fourth byte
  EXPECT_TRUE(Encode([&](DriverPdev* p) { XlSetPalette(p, &xlate_, 16); }).empty());
  // Flipping one bit of the red byte, 0x33 to 0x32, is enough to make the cached palette differ,
  // so the whole palette is sent again.
  colors_[3] ^= 0x00000001;
  EXPECT_EQ(SetColorSpaces(Encode([&](DriverPdev* p) { XlSetPalette(p, &xlate_, 16); })), 1u);

  // The next page starts without a colour space.
  pdev_->xlColorSpace = 0;
  // cache_ still holds the identical entries here; clearing the device's record of colour space
  // and count is what forces the resend.
  pdev_->xlPaletteCount = 0;
  EXPECT_EQ(SetColorSpaces(Encode([&](DriverPdev* p) { XlSetPalette(p, &xlate_, 16); })), 1u);
}

// A colour job sends three bytes an entry, so 16 entries announce 0x30 (48) bytes. Only two come
// from the table; the other 14 must be 42 zero bytes. colors_[2] onwards is non-zero from SetUp,
// so reading beyond cEntries would show up.
TEST_F(XlPaletteTest, ColourJobsSendRgbAndShortTablesArePadded) {
  pdev_->colorJob = 1;
  colors_[1] = 0x00332211;
  xlate_.cEntries = 2;  // fewer than the 16 the source needs
  std::vector<BYTE> b = Encode([&](DriverPdev* p) { XlSetPalette(p, &xlate_, 16); });
  ASSERT_GE(b.size(), 12u);
  EXPECT_EQ(std::vector<BYTE>(b.begin(), b.begin() + 11),
            Bytes({0xC0, 0x02, 0xF8, 0x03, 0xC0, 0x02, 0xF8, 0x02, 0xC8, 0xC0, 0x30}));
  EXPECT_EQ(std::vector<BYTE>(b.begin() + 11, b.begin() + 17), Bytes({0, 0, 0, 0x11, 0x22, 0x33}));
  EXPECT_EQ(std::vector<BYTE>(b.begin() + 17, b.begin() + 11 + 48), std::vector<BYTE>(42, 0));
  EXPECT_EQ(pdev_->xlColorSpace, 2);
  EXPECT_EQ(b.back(), 0x6A);
  // No colour translation: an all-black palette.
  pdev_->xlPaletteCount = 0;
  b = Encode([&](DriverPdev* p) { XlSetPalette(p, nullptr, 2); });
  EXPECT_EQ(b, Bytes({0xC0, 0x02, 0xF8, 0x03, 0xC0, 0x02, 0xF8, 0x02, 0xC8, 0xC0, 0x06, 0, 0, 0, 0, 0, 0, 0xF8, 0x06,
                      0x6A}));
}

// Gray 0x80 is still 128 after weighting, so the byte sent is the table's value at 128. It sits at
// index 3, behind the tag and the two length bytes. Brightness 12 is out of range and gives 154,
// the same as brightness 4.
TEST_F(PclXlEncoderTest, GrayLevelsGoThroughTheBrightnessTable) {
  const DWORD mid[] = {0x00808080};
  for (auto [brightness, level] : std::vector<std::pair<BYTE, BYTE>>{{0, 109}, {1, 118}, {2, 128}, {3, 140}, {4, 154},
                                                                       {5, 166}, {6, 179}, {7, 191}, {8, 204}, {12, 154}}) {
    SCOPED_TRACE(int(brightness));
    pdev_->brightness = brightness;
    std::vector<BYTE> b = Encode([&](DriverPdev* p) { XlAttrGrayPalette(p, 0x06, mid, 1); });
    ASSERT_EQ(b.size(), 6u);
    EXPECT_EQ(b[3], level);
  }
}

TEST(BrightnessTablesTest, CurvesThroughTheirPointsNeverFall) {
  // The first two zeros are placeholders: tables 0 and 1 are only checked to be below 16 at this
  // point. Both arrays are indexed by table number, so they must grow along with
  // kBrightnessTableCount.
  const BYTE at16[] = {0, 0, 16, 31, 47, 62, 77, 91, 107};
  const BYTE at128[] = {109, 118, 128, 140, 154, 166, 179, 191, 204};
  for (int t = 0; t < kBrightnessTableCount; ++t) {
    SCOPED_TRACE(t);
    const auto& table = BrightnessTables[size_t(t)];
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[255], 255);
    EXPECT_EQ(table[128], at128[t]);
    if (t >= 2) {
      EXPECT_EQ(table[16], at16[t]);
    }
    // Equal neighbours are allowed, so a curve may be flat in places but must never step down.
    for (int x = 1; x < 256; ++x) ASSERT_GE(table[size_t(x)], table[size_t(x - 1)]) << x;
    if (t < 2) {
      EXPECT_LT(table[16], 16);
    }
  }
  for (int x = 0; x < 256; ++x) EXPECT_EQ(BrightnessTables[2][size_t(x)], x);
  // Compares addresses, so the fallback must return table 4 itself and not a copy with equal
  // contents.
  EXPECT_EQ(BrightnessTable(12), BrightnessTables[4].data());
}

}  // namespace
}  // namespace zbtest
