// The text checks of the library's dialogs, from its static build: the kinds of text a
// field takes, and warning texts made from translated formats within their buffer.
#include <dialogs/dialog_messages.h>
#include <dialogs/setup_dialogs.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DialogTextTest, TextKinds) {
  struct Case {
    const char* text;
    int kind;
    bool accepted;
  } cases[] = {
      {"0123", 64, true},  {"12a4", 64, false}, {"", 64, true},     {"-1", 66, false},  {"42", 66, true},
      {"Ab9", 65, true},   {"A b", 65, false},  {"", 65, true},     {"é", 65, false},   {"  x", 67, true},
      {"   ", 67, false},  {"", 67, false},     {"x ", 67, true},   {"%$#", 12, true},  {"", 0, true},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckTextKind(c.text, c.kind), c.accepted) << c.text << " " << c.kind;
  EXPECT_FALSE(CheckTextKind(nullptr, 67));
}

TEST(DialogTextTest, WarningTextsStayWithinTheirBuffer) {
  struct Case {
    const char16_t* format;
    const char16_t* argument;
    size_t size;
    std::u16string shown;
  } cases[] = {
      {u"Bad %s here", u"Copies", 64, u"Bad Copies here"},
      {u"Bad %s here", u"Copies", 8, u"Bad Cop"},                // cut, terminated
      {u"%s and %s", u"x", 64, u"%s and %s"},                    // two arguments: as it stands
      {u"%d copies", u"x", 64, u"%d copies"},                    // another directive
      {u"100%", u"x", 64, u"100%"},
      {u"No argument", nullptr, 64, u"No argument"},
      {u"%s", nullptr, 64, u""},
  };
  for (const Case& c : cases) {
    char16_t out[64];
    std::fill(std::begin(out), std::end(out), u'#');
    FormatWarningText(c.format, c.argument, out, c.size);
    EXPECT_EQ(std::u16string(out), c.shown) << std::string(c.shown.begin(), c.shown.end());
    if (c.size < 64) EXPECT_EQ(out[c.size], u'#');  // nothing written past the buffer
  }
}

}  // namespace
