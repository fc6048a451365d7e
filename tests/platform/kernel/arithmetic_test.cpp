// MulDiv of the user-mode kernel: rounding, signs, and the failures.
#include <win/kernel.h>

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(MulDivTest, RoundsHalvesAwayFromZeroAndFailsWithMinusOne) {
  struct Case {
    int a, b, c, expected;
  } cases[] = {
      {1000, 1200, 254, 4724},  // 4724.4
      {2000, 1200, 254, 9449},  // 9448.8
      {7, 3, 2, 11},            // 10.5
      {-7, 3, 2, -11},
      {7, -3, -2, 11},
      {INT_MAX, 2, 2, INT_MAX},  // the product may exceed 32 bits
      {1, 1, 0, -1},
      {INT_MAX, 4, 1, -1},
      {INT_MIN, 1, 1, INT_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

}  // namespace
