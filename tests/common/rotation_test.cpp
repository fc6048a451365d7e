// The rotation routines of watermark text: sine and cosine against the rounded value over
// two turns and at the ends of the 32-bit range, and the arc tangent's cases.
#include <common/maker_name.h>
#include <common/rotation.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

TEST(Rotation, SineAndCosineAreTheRoundedValues) {
  for (int a = -720; a <= 720; ++a) {
    double exact = 10000.0 * std::sin(a * M_PI / 180.0);
    EXPECT_EQ(SinDegrees(a), std::lround(exact)) << a;
    EXPECT_EQ(CosDegrees(a), std::lround(10000.0 * std::cos(a * M_PI / 180.0))) << a;
  }
  EXPECT_EQ(SinDegrees(-200), 3420);
  EXPECT_EQ(SinDegrees(160), 3420);
  EXPECT_EQ(SinDegrees(-30), -5000);
  EXPECT_EQ(SinDegrees(270), -10000);
  EXPECT_EQ(CosDegrees(90), 0);
  // No overflow at the ends of the range: INT_MAX = 360 k + 127, INT_MIN = -(360 k + 128).
  EXPECT_EQ(SinDegrees(INT_MAX), SinDegrees(127));
  EXPECT_EQ(SinDegrees(INT_MIN), SinDegrees(-128));
  EXPECT_EQ(CosDegrees(INT_MAX), SinDegrees(217));
  EXPECT_EQ(CosDegrees(INT_MIN), SinDegrees(-38));
}

TEST(Rotation, ArcTangentInTenthsOfADegree) {
  struct Case {
    int a, b, expected;
  } cases[] = {
      {100, 0, 10},       // the first tangent above 0 is that of 1 degree
      {100, 100, 460},    // tan 45 is not above 1
      {1, 57, 890},       // below tan 89
      {1000000, 57289963, 450},  // above tan 89: past the table
      {1, 58, 450},
      {100, -5, 0},       // a negative ratio
      {-100, 5, 0},
      {0, 100, 450},      // no division by zero
      {0, 0, 450},
      {0, -100, 450},
      {10000, 190811, 870},  // entry 87 is 19.081136
      {1000000, 19081137, 880},
      {4, 3, 370},        // tan 36.87
  };
  for (const Case& c : cases) EXPECT_EQ(ArcTanTenthDegrees(c.a, c.b), c.expected) << c.a << " " << c.b;
}

TEST(MakerName, FirstSevenCharactersInAnyCase) {
  char name[16] = "ZEMBRIK XL";
  EXPECT_EQ(HasMakerNamePrefix(name), 1);
  EXPECT_STREQ(name, "ZEMBRIK");
  char exact[8] = "zembrik";
  EXPECT_EQ(HasMakerNamePrefix(exact), 1);
  char other[16] = "Acme";
  EXPECT_EQ(HasMakerNamePrefix(other), 0);
  EXPECT_STREQ(other, "Acme");
  char near[16] = "Zembrak Laser";
  EXPECT_EQ(HasMakerNamePrefix(near), 0);
  EXPECT_EQ(HasMakerNamePrefix(nullptr), 0);
}

}  // namespace
