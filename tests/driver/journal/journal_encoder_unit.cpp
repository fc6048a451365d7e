// The journal's two image-bit encoders: what they produce decodes to the input, and each
// gives up at its limit (raw length minus 4 for 24-bit rows, minus 2 for bytes) or for
// inputs too short to encode.
#include <driver/journal/journal.h>
#include <support/journal_decoder.h>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace zbtest {
namespace {

std::vector<BYTE> Random(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<BYTE> out(n);
  for (BYTE& b : out) b = BYTE(random());
  return out;
}

TEST(JournalEncoderTest, ByteRunsRoundTripAndGiveUp) {
  struct Case {
    const char* what;
    std::vector<BYTE> input;
    bool encoded;
  } cases[] = {
      {"shorter than 3 bytes", {7, 7}, false},
      {"a run of 300", std::vector<BYTE>(300, 0x55), true},
      {"noise", Random(200, 1), false},
      {"runs and literals", {1, 1, 1, 1, 2, 3, 4, 9, 9, 9, 9, 9, 9, 5}, true},
      {"two equal and one other: 4 bytes, more than 3 - 2", {6, 6, 1}, false},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> out(c.input.size() + 10);
    ULONG n = EncodeByteRuns(c.input.data(), ULONG(c.input.size()), out.data());
    EXPECT_EQ(n != 0, c.encoded) << c.what;
    if (!n) continue;
    EXPECT_LE(n, c.input.size() - 2) << c.what;
    std::vector<BYTE> back;
    ASSERT_TRUE(DecodeByteRuns(out.data(), n, c.input.size(), &back)) << c.what;
    EXPECT_EQ(back, c.input) << c.what;
  }
}

TEST(JournalEncoderTest, RgbRunsRoundTripRowByRowAndGiveUp) {
  // Rows of 5 pixels padded to 16 bytes: white, a colour run, single pixels.
  const ULONG width = 5, rowBytes = 16, rows = 3;
  std::vector<BYTE> bits(rowBytes * rows, 0);
  for (ULONG x = 0; x < width; ++x) {
    BYTE* white = &bits[3 * x];
    white[0] = white[1] = white[2] = 0xFF;
    BYTE* run = &bits[rowBytes + 3 * x];
    run[0] = 1, run[1] = 2, run[2] = 3;
    BYTE* single = &bits[2 * rowBytes + 3 * x];
    single[0] = BYTE(x), single[1] = BYTE(2 * x), single[2] = 9;
  }
  std::vector<BYTE> out(bits.size() + 10);
  ULONG n = EncodeRgbRuns(bits.data(), rowBytes, width, rows, out.data());
  ASSERT_NE(n, 0u);
  EXPECT_LE(n, bits.size() - 4);
  std::vector<BYTE> back;
  ASSERT_TRUE(DecodeRgbRuns(out.data(), n, rowBytes, width, rows, &back));
  EXPECT_EQ(back, bits);
  // The white row is one run of 5 (two bytes), the colour row one repeat (four).
  EXPECT_EQ(out[0], 0x80);
  EXPECT_EQ(out[1], 5);
  EXPECT_EQ(out[2], 0xC5);

  // Noise needs more than the raw length minus 4: the raw bits stay.
  std::vector<BYTE> noise = Random(3 * 64, 2);
  EXPECT_EQ(EncodeRgbRuns(noise.data(), 3 * 64, 64, 1, out.data()), 0u);
  // A row of 16 white pixels needs 2 bytes; a long white run takes the 14-bit count.
  std::vector<BYTE> white(3 * 20000, 0xFF);
  std::vector<BYTE> big(white.size() + 10);
  n = EncodeRgbRuns(white.data(), ULONG(white.size()), 20000, 1, big.data());
  ASSERT_EQ(n, 4u);
  ASSERT_TRUE(DecodeRgbRuns(big.data(), n, white.size(), 20000, 1, &back));
  EXPECT_EQ(back, white);
}

}  // namespace
}  // namespace zbtest
