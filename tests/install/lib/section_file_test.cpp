// SectionFile: sections and lines of an install script, value look-up, repeated
// sections, and a file that cannot be read.
#include "install/lib/ini/section_file.h"

#include <vector>

#include "install/install_test.h"

namespace {

class SectionFileTest : public zbtest::InstallTest {
 protected:
  const std::string name_ = "C:\\WINDOWS\\TEMP\\script.all";
};

TEST_F(SectionFileTest, SectionsLinesAndValues) {
  WriteMachineFile(name_,
                   "dropped before any header\r\n"
                   "[Install]\r\n"
                   "; note\r\n"
                   "   Key = \"Value\"   \r\n"
                   "Other\r\n"
                   "# another note\r\n"
                   "\r\n"
                   "Comment = text ; stays\r\n"
                   "\"Quoted Name\" = 1\r\n"
                   "key = second\r\n"
                   "[Not a header] trailing\r\n"
                   "=nameless\r\n"
                   "[ Spaced ]\r\n"
                   "a=1\r\n");
  SectionFile file(name_);
  // Text after the closing bracket keeps "[Not a header] trailing" from starting a section, so it
  // stays a line of [Install]. The line above the first header belongs to no section and is lost.
  ASSERT_EQ(file.Sections().size(), 2u);
  const SectionFile::Section* install = file.FindSection("INSTALL");
  ASSERT_NE(install, nullptr);
  // Blank lines and lines that start with ; or # are gone and outer white space is cut. Otherwise
  // lines are kept raw: quotes stay, a semicolon further in stays, and both lines named key are
  // present.
  EXPECT_EQ(install->lines, (std::vector<CStdStr>{"Key = \"Value\"", "Other", "Comment = text ; stays",
                                                  "\"Quoted Name\" = 1", "key = second",
                                                  "[Not a header] trailing", "=nameless"}));
  struct Case {
    const char* name;
    bool found;
    const char* value;
  } cases[] = {
      {"key", true, "Value"},  // the first line of the name wins
      {"OTHER", true, ""},
      {"comment", true, "text ; stays"},
      {"Quoted Name", true, "1"},
      {"[Not a header] trailing", true, ""},
      {"missing", false, ""},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The old text makes it visible that a failed look-up empties the value instead of leaving it
    // alone.
    CStdStr value = "old";
    // A line without an equals sign counts as found with an empty value, so callers must use the
    // answer, not the value, to tell it from a miss. The empty name finds nothing, although
    // "=nameless" is in the section.
    EXPECT_EQ(file.FindValue(install, c.name, value), c.found);
    EXPECT_EQ(value, c.value);
  }
  EXPECT_EQ(file.FindSection("Spaced"), nullptr);  // names are not trimmed inside
  CStdStr value = "old";
  EXPECT_TRUE(file.GetValue(" spaced ", "A", value));
  EXPECT_EQ(value, "1");
  EXPECT_FALSE(file.GetValue("nowhere", "a", value));
  EXPECT_EQ(value, "");
  // A null section is an ordinary miss, so the result of FindSection can be passed on without a
  // check.
  EXPECT_FALSE(file.FindValue(nullptr, "a", value));
  EXPECT_EQ(LogText(), "");
}

TEST_F(SectionFileTest, RepeatedSectionsStayApart) {
  WriteMachineFile(name_, "[Strings]\na=1\n[strings]\na=2\nb=3\n");
  SectionFile file(name_);
  ASSERT_EQ(file.Sections().size(), 2u);
  // The look-up gives the first section of that name, in any case of letters.
  EXPECT_EQ(file.FindSection("STRINGS"), file.Sections()[0].get());
  CStdStr value;
  EXPECT_TRUE(file.GetValue("Strings", "a", value));
  EXPECT_EQ(value, "1");
  // b stands only in the second [strings]. The search does not go on to it after the first section
  // had no such line.
  EXPECT_FALSE(file.GetValue("Strings", "b", value));
}

TEST_F(SectionFileTest, Utf16Script) {
  std::u16string text = u"[S]\r\nname=caf\u00e9\r\n";
  // The bytes FF FE mark little-endian UTF-16, and each char16_t supplies two bytes. The script is
  // converted to ANSI on loading, so the accented letter comes back as the single byte E9.
  WriteMachineFile(name_, "\xFF\xFE" + std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2));
  SectionFile file(name_);
  CStdStr value;
  EXPECT_TRUE(file.GetValue("s", "NAME", value));
  EXPECT_EQ(value, "caf\xE9");
}

TEST_F(SectionFileTest, UnreadableFileLeavesItEmpty) {
  SectionFile file;
  // Failure shows only in the answer: nothing is logged, and look-ups in the empty object still
  // work and clear their value.
  EXPECT_FALSE(file.Load("C:\\WINDOWS\\TEMP\\missing.all"));
  EXPECT_TRUE(file.Sections().empty());
  CStdStr value = "old";
  EXPECT_FALSE(file.GetValue("Manufacturer", "x", value));
  EXPECT_EQ(value, "");
  EXPECT_EQ(LogText(), "");
}

TEST(SectionParse, QuotedNameValue) {
  CStdStr name, value;
  // The value begins with a quote but does not end with one, so its quotes are not an enclosing
  // pair and stay.
  EXPECT_TRUE(ParseQuotedNameValue("\"Zembrik ML 1200\" = \"ZB_ML\", hwid", name, value));
  EXPECT_EQ(name, "Zembrik ML 1200");
  EXPECT_EQ(value, "\"ZB_ML\", hwid");  // only enclosing quotes go
  // Two rounds of unquoting: ""x"" becomes "x", then x.
  EXPECT_TRUE(ParseQuotedNameValue("a = \"\"x\"\"", name, value));
  EXPECT_EQ(value, "x");  // unquoted twice
  name = value = "old";
  // Without a name the line is refused, and both outputs are emptied rather than left at their old
  // text.
  EXPECT_FALSE(ParseQuotedNameValue("= x", name, value));
  EXPECT_EQ(name, "");
  EXPECT_EQ(value, "");
}

}  // namespace
