// Tokenizer: separators, quotes, leading white space and empty fields.
#include "install/lib/text/tokenizer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Fields = std::vector<CStdStr>;

TEST(TokenizerTest, FieldsFollowTheOptions) {
  struct Case {
    const char* text;
    char separator;
    int32_t options;
    Fields fields;
  } cases[] = {
      {"'a,b' , c", ',', 1, {"a,b", "c"}},
      {"'a,b' , c", ',', 0, {"'a", "b'", "c"}},
      {"\"a,b\" , c", ',', 1, {"a,b", "c"}},
      {"\"a,b\" , c", ',', 0, {"\"a", "b\"", "c"}},
      {"  -N 'My Printer'", ' ', 3, {"-N", "My Printer"}},
      {"  -N 'My Printer'", ' ', 1, {"", "-N", "My Printer"}},
      {"5. 1. 2600. 0", '.', 0, {"5", "1", "2600", "0"}},
      {"   ", ',', 2, {}},
      {"   ", ',', 0, {"   "}},
      {"a,,b", ',', 0, {"a", "", "b"}},
      {"a,b,", ',', 0, {"a", "b"}},
      {"a , b ", ',', 0, {"a", "b "}},  // only a field that a separator ends loses its trailing blanks
      {"'open, x", ',', 1, {"'open", "x"}},
      {"'x'y, z", ',', 1, {"'x'y", "z"}},
      {"'q'", ',', 1, {"q"}},
      {"'", ',', 1, {"'"}},
      {"", ',', 3, {}},
  };
  for (const Case& c : cases) {
    Tokenizer tokenizer(c.text, c.separator, c.options);
    Fields fields{"stale"};
    tokenizer.Split(fields);
    EXPECT_EQ(fields, c.fields) << "[" << c.text << "] options " << c.options;
  }
}

TEST(TokenizerTest, NextTokenAnswersFalseAndAnEmptyFieldAtTheEnd) {
  Tokenizer tokenizer("x", ',', 0);
  CStdStr field;
  EXPECT_TRUE(tokenizer.HasMoreTokens());
  EXPECT_TRUE(tokenizer.NextToken(field));
  EXPECT_EQ(field, "x");
  EXPECT_FALSE(tokenizer.HasMoreTokens());
  field = "left over";
  EXPECT_FALSE(tokenizer.NextToken(field));
  EXPECT_TRUE(field.empty());

  Tokenizer none(nullptr, ',', 0), resource(reinterpret_cast<const char*>(uintptr_t(42)), ',', 0);
  EXPECT_FALSE(none.HasMoreTokens());
  EXPECT_FALSE(resource.HasMoreTokens());
}

}  // namespace
