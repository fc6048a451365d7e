// CStdStr: construction from text pointers, assignment and concatenation, formatting
// with growing capacities, trimming, clamped substrings, replacement, comparisons and the
// key order of string-keyed maps.
#include "install/lib/text/std_str.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

namespace {

// Makes a pointer out of a bare number. The result points at no text and must not be read.
const char* Pointer(uintptr_t value) { return reinterpret_cast<const char*>(value); }

TEST(CStdStrTest, NullPointersAndResourceNumbersGiveEmptyStrings) {
  // Windows passes resource numbers as pointers whose value fits in 16 bits, so 65535 is the last
  // one. The constructor has to look at the pointer's value before it reads through it.
  for (uintptr_t value : {uintptr_t(0), uintptr_t(1), uintptr_t(100), uintptr_t(65535)})
    EXPECT_TRUE(CStdStr(Pointer(value)).empty()) << value;
  EXPECT_EQ(CStdStr("text"), "text");
  CStdStr s = "abc";
  // The cast selects the overload for text pointers. Assigning null empties the string, while
  // appending null leaves it as it is.
  s = static_cast<const char*>(nullptr);
  EXPECT_TRUE(s.empty());
  s = "abc";
  s += static_cast<const char*>(nullptr);
  EXPECT_EQ(s, "abc");
}

TEST(CStdStrTest, AssignmentAndAppendTakeTextFromTheirOwnBuffer) {
  CStdStr s = "hello world";
  // The source lies inside the buffer that is being overwritten, at "world", so the text must be
  // secured before the old content goes.
  s = s.c_str() + 6;
  EXPECT_EQ(s, "world");
  // Appending can move the buffer, and the source pointer would then refer to released memory
  // unless the text was taken first.
  s += s.c_str();
  EXPECT_EQ(s, "worldworld");
  CStdStr& alias = s;
  s = alias;
  EXPECT_EQ(s, "worldworld");
  CStdStr copy = s;
  copy[0] = 'W';
  EXPECT_EQ(s, "worldworld");  // copies are independent
}

TEST(CStdStrTest, ConcatenationKeepsOperandOrder) {
  CStdStr a = "ab", b = "cd";
  EXPECT_EQ(a + b, "abcd");
  EXPECT_EQ(a + "x", "abx");
  EXPECT_EQ(a + 'x', "abx");
  EXPECT_EQ("x" + a, "xab");
  EXPECT_EQ('x' + a, "xab");
  CStdStr joined = CStdStr("C:") + "\\" + a;
  EXPECT_EQ(joined, "C:\\ab");
}

// The lengths lie on and around the points where Format has to try a larger capacity, and no
// character may be lost there. 43008 is the ceiling: 43009 and 50000 characters are both cut to
// it, without an error.
TEST(CStdStrTest, FormatGrowsThroughItsCapacitiesAndCutsTheLongest) {
  struct Case {
    size_t length, expected;
  } cases[] = {
      {0, 0},         {2047, 2047},   {2048, 2048},   {2049, 2049},   {6144, 6144},   {6145, 6145},
      {30720, 30720}, {30721, 30721}, {43008, 43008}, {43009, 43008}, {50000, 43008},
  };
  for (const Case& c : cases) {
    std::string text(c.length, 'x');
    // A distinct beginning shows that the text kept is the front part. Texts shorter than three
    // characters are filled with "a" instead, so the length stays that of the row.
    text.replace(0, std::min<size_t>(c.length, 3), c.length >= 3 ? "abc" : std::string(c.length, 'a'));
    CStdStr s = "old";
    s.Format("%s", text.c_str());
    EXPECT_EQ(s.size(), c.expected) << c.length;
    EXPECT_EQ(s, text.substr(0, c.expected)) << c.length;
  }
  CStdStr s;
  EXPECT_EQ(s.Format("%f", 1.5), "1.500000");
  // The width of eight pads with a zero: 40904b0 has seven digits and becomes 040904b0.
  EXPECT_EQ(s.Format("\\StringFileInfo\\%08lx\\FileVersion", 0x040904b0ul), "\\StringFileInfo\\040904b0\\FileVersion");
  EXPECT_EQ(s.Format("%d|%s", -7, "z"), "-7|z");
}

TEST(CStdStrTest, TrimmingRemovesTheClassicWhiteSpace) {
  CStdStr s = "  ";
  EXPECT_EQ(s.TrimRight(), "");
  s = " \tx y\r\n";
  // Both trims change the string and return it, so they can be chained; the blank inside stays.
  EXPECT_EQ(s.TrimLeft().TrimRight(), "x y");
  s = "\v\fa\xA0";  // a non-breaking space of code page 1252 is no white space
  EXPECT_EQ(s.TrimLeft().TrimRight(), "a\xA0");
  s = "";
  EXPECT_EQ(s.TrimLeft(), "");
}

// A negative start becomes 0 without shortening the count, so Mid(-3, 2) is "ab". A count beyond
// the end is cut, a negative one gives nothing, and a start past the end gives an empty string
// where substr would throw.
TEST(CStdStrTest, SubstringsClampTheirBounds) {
  const CStdStr s = "abcdef";
  struct Case {
    int start, count;
    const char* expected;
  } mids[] = {{-3, 2, "ab"}, {4, 100, "ef"}, {2, -1, ""}, {6, 1, ""}, {7, 1, ""}, {0, 0, ""}, {1, 3, "bcd"}};
  for (const Case& c : mids) EXPECT_EQ(s.Mid(c.start, c.count), c.expected) << c.start << "," << c.count;
  EXPECT_EQ(CStdStr("abcde").Mid(10, 1), "");
  EXPECT_EQ(s.Mid(2), "cdef");
  EXPECT_EQ(s.Mid(-1), "abcdef");
  EXPECT_EQ(s.Mid(9), "");
  struct Edge {
    int count;
    const char *left, *right;
  } edges[] = {{-1, "", ""}, {0, "", ""}, {2, "ab", "ef"}, {6, "abcdef", "abcdef"}, {99, "abcdef", "abcdef"}};
  // Left and Right follow the same rule: -1 acts as 0, and 99 gives the whole text.
  for (const Edge& e : edges) {
    EXPECT_EQ(s.Left(e.count), e.left) << e.count;
    EXPECT_EQ(s.Right(e.count), e.right) << e.count;
  }
}

// The search goes on behind each match in the original text. In "xxx" the first two characters
// match once and the third is too short for another, so the result is "xx" with a count of 1.
// Searching inserted text would never end for "a" to "aa". An empty or null search text changes
// nothing, and a null replacement deletes.
TEST(CStdStrTest, ReplaceCountsEveryOccurrenceAndNeverSearchesInsertedText) {
  struct Case {
    const char *text, *from, *to;
    int count;
    const char* result;
  } cases[] = {
      {"a/b/c", "/", "\\", 2, "a\\b\\c"},
      {"aaa", "a", "aa", 3, "aaaaaa"},
      {"5, 1, 2600, 0", ",", ".", 3, "5. 1. 2600. 0"},
      {"abc", "", "x", 0, "abc"},
      {"abc", nullptr, "x", 0, "abc"},
      {"a-b-c", "-", nullptr, 2, "abc"},
      {"xxx", "xx", "x", 1, "xx"},
      {"a\nb\n", "\n", "\r\n", 2, "a\r\nb\r\n"},
  };
  for (const Case& c : cases) {
    CStdStr s = c.text;
    EXPECT_EQ(s.Replace(c.from, c.to), c.count) << c.text;
    EXPECT_EQ(s, c.result) << c.text;
  }
  CStdStr s = "banana";
  EXPECT_EQ(s.Replace('a', 'o'), 3);
  EXPECT_EQ(s, "bonono");
}

// As a signed byte 0x80 is -128 and sorts before "a". A null argument counts as an empty string.
TEST(CStdStrTest, CompareNoCaseTakesCharactersAsSignedBytes) {
  struct Case {
    const char *a, *b;
    int sign;
  } cases[] = {
      {"Printer", "PRINTER", 0}, {"abc", "abd", -1}, {"ab", "abc", -1}, {"abc", "ab", 1},
      {"\x80", "a", -1},         {"", "", 0},        {"a", nullptr, 1}, {"a_", "A[", 1},
  };
  for (const Case& c : cases) {
    int r = CStdStr(c.a).CompareNoCase(c.b);
    // Reduced to its sign, because only the direction is required of these rows.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a;
  }
  EXPECT_EQ(CStdStr("abc").CompareNoCase("abd"), -1);
}

// The length itself grows to 5, filled with zero bytes, and writing through the pointer does not
// adjust it. After the write the string holds "abc" and two zeros, which is why only the first
// three characters are compared.
TEST(CStdStrTest, GetBufferLengthensButNeverShortens) {
  CStdStr s = "ab";
  char* p = s.GetBuffer(5);
  EXPECT_EQ(s.size(), 5u);
  EXPECT_EQ(p[2], '\0');
  p[2] = 'c';
  EXPECT_EQ(s.substr(0, 3), "abc");
  s.GetBuffer(1);
  EXPECT_EQ(s.size(), 5u);
}

TEST(CStdStrTest, MapKeysDifferingInCaseAreOneKeyWalkedInDescendingOrder) {
  std::map<CStdStr, int, NoCaseKeyOrder> map;
  map.emplace("Strings", 1);
  // emplace leaves an existing entry alone, so the value 1 stays together with the first spelling.
  EXPECT_FALSE(map.emplace("STRINGS", 2).second);
  EXPECT_EQ(map.begin()->first, "Strings");  // the first spelling stays
  EXPECT_NE(map.find("strings"), map.end());
  map.emplace("alpha", 0);
  map.emplace("Zeta", 0);
  map.emplace("beta", 0);
  std::vector<CStdStr> walk;
  for (const auto& entry : map) walk.push_back(entry.first);
  // The order is the reverse of the alphabet, ignoring case. Code that walks such a map meets the
  // greatest key first.
  EXPECT_EQ(walk, (std::vector<CStdStr>{"Zeta", "Strings", "beta", "alpha"}));

  // CollateNoCase itself orders upwards, with a prefix before the longer text; the descending walk
  // comes from the map's key order.
  EXPECT_LT(CollateNoCase("abc", 3, "ABD", 3), 0);
  EXPECT_LT(CollateNoCase("ab", 2, "abc", 3), 0);
  // The opposite of CompareNoCase, where bytes from 0x80 up come before the letters. The two must
  // not be mixed on the same sorted data.
  EXPECT_GT(CollateNoCase("\xE9", 1, "z", 1), 0);  // bytes compare unsigned
  EXPECT_EQ(CollateNoCase("abX", 2, "AB", 2), 0);  // only the counted characters
}

}  // namespace
