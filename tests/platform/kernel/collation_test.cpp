// String comparison in the system's order.
#include <gtest/gtest.h>
#include <standin/system.h>
#include <win/nls.h>

namespace {

TEST(Collation, DictionaryOrderWithAccentsBesideTheirLetters) {
  struct Case {
    const char* a;
    const char* b;
    int ignoringCase;  // lstrcmpiA
    int withCase;      // lstrcmpA
  };
  const Case cases[] = {
      {"Arial", "arial", 0, 1},
      {"abc", "ABD", -1, -1},
      {"\xC4rger", "Arbeit", 1, 1},    // Ä sorts as A, before the second letter decides
      {"\xC4rger", "Zebra", -1, -1},   // byte order would say the opposite
      {"\xC4pfel", "Apfel", 1, 1},     // the accent decides only between otherwise equal names
      {"Stra\xDF" "e", "Strasse", 0, 0},  // ß counts as ss
      {"10", "9", -1, -1},
      {"_x", "Alpha", -1, -1},         // signs before digits before letters
      {"9", "A", -1, -1},
      {"Times", "Times New", -1, -1},
      {"", "", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lstrcmpiA(c.a, c.b), c.ignoringCase) << c.a << " / " << c.b;
    EXPECT_EQ(lstrcmpiA(c.b, c.a), -c.ignoringCase) << c.b << " / " << c.a;
    EXPECT_EQ(lstrcmpA(c.a, c.b), c.withCase) << c.a << " / " << c.b;
  }
  EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, "abcX", 3, "ABC", -1), CSTR_EQUAL);
  EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, u"\u0410", -1, u"\u0430", -1), CSTR_EQUAL);
  EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, 0x1000, "a", -1, "b", -1), 0);
  EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, 0, nullptr, -1, "b", -1), 0);
}

TEST(Collation, BytesTheCodePageCannotDecodeStillCompare) {
  standin::SetActiveCodePage(932);
  EXPECT_NE(lstrcmpiA("\x81", "\x82"), 0);
  EXPECT_EQ(lstrcmpiA("\x81", "\x81"), 0);
  standin::SetActiveCodePage(1252);
}

}  // namespace
