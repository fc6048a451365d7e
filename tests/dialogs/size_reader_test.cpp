// The size reader of the custom paper dialogs, as a table of typed texts.
#include <dialogs/custom/paper_dialogs.h>

#include <gtest/gtest.h>

namespace {

struct SizeCase {
  const char* text;
  int divisor;  // 10 tenths of an inch, 1 millimetres
  bool valid;
  int value;
};

TEST(SizeReaderTest, TypedSizesAreRoundedOnTheirFirstDroppedDigitOrRefused) {
  const SizeCase cases[] = {
      {"8.55", 10, true, 86},   {"8.54", 10, true, 85},  {"21.5", 1, true, 22},   {"1.55", 1, true, 2},
      {"8.5", 10, true, 85},    {"8", 10, true, 80},     {"8.", 10, true, 80},    {"216", 1, true, 216},
      {"", 10, true, 0},        {"8,5", 10, false, 0},   {"8.5x", 10, false, 0},  {"x", 1, false, 0},
      {"1.2.3", 10, false, 0},  {"-5", 1, false, 0},     {" 5", 1, false, 0},
      {"214748364", 1, false, 0},  // accumulates, but far above 32767
      {"2147483650", 1, false, 0},  // past the accumulated limit
      {"1.2345", 10, false, 0},    // a divisor of 10000
      {"1.234", 10, true, 12},     {"3276.7", 10, true, 32767}, {"3276.8", 10, false, 0},
      {"32767", 1, true, 32767},   {"32768", 1, false, 0},      {"21474836.4", 10, false, 0},
  };
  for (const SizeCase& c : cases) {
    int value = -1;
    EXPECT_EQ(paper_dialogs::ReadSizeText(c.text, c.divisor, &value), c.valid) << c.text;
    if (c.valid) EXPECT_EQ(value, c.value) << c.text;
  }
}

TEST(SizeReaderTest, BlanksAreTrimmedFromBothEnds) {
  for (auto [typed, trimmed] : {std::pair{"  a b  ", "a b"}, {"\tx\t", "x"}, {"   ", ""}, {"", ""}}) {
    std::string text = typed;
    paper_dialogs::TrimBlanks(text);
    EXPECT_EQ(text, trimmed);
  }
}

}  // namespace
