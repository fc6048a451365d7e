// INI files: name/value parsing, sections and their orders, reading with its error
// lines, automatic keys, writing back in the file's encoding.
#include "install/lib/ini/ini_file.h"

#include <standin/system.h>
#include <win/files.h>

#include <filesystem>
#include <vector>

#include "install/lib/files/text_file.h"
#include "install/install_test.h"

namespace {

// Checks two ways of changing an INI file. IniFile reads the whole file into sections and writes
// them out afresh, which drops comments and blank lines, while the quick functions change one
// line, copy the others and go through a temporary file. Results are compared as raw bytes, so
// line ends and the byte order mark count, and errors are checked by the exact log text. Utf16
// copies code units in host byte order, which fits the FF FE mark on a little-endian host.
std::string Utf16(std::u16string_view text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

using Pairs = std::vector<std::pair<CStdStr, CStdStr>>;

// Lists the section in its stored order. The position is kept in the section itself, so the walk
// must start with ResetEnumeration, and it disturbs another walk of the same section.
// GetCurrentValue answers false past the last entry, which ends the loop.
Pairs Enumerate(IniSection& section) {
  Pairs pairs;
  CStdStr name, value;
  for (section.ResetEnumeration(); section.GetCurrentValue(name, value); section.NextValue())
    pairs.emplace_back(name, value);
  return pairs;
}

class IniFileTest : public zbtest::InstallTest {
 protected:
  const std::string name_ = "C:\\WINDOWS\\TEMP\\test.ini";
};

TEST(IniParse, NameValueAndUnquote) {
  struct Case {
    const char* line;
    bool ok;
    const char* name;
    const char* value;
  } cases[] = {
      {"a=b", true, "a", "b"},
      {"  a  =  b  ", true, "  a", "b"},  // the caller trims the line; the name keeps leading blanks
      {"a = \"two words\"", true, "a", "two words"},
      {"a = \" padded \"", true, "a", " padded "},  // the inner text is not trimmed again
      {"a=\"\"", true, "a", ""},
      {"a=\"", true, "a", "\""},
      {"a=b=c", true, "a", "b=c"},  // the first '=' splits
      {"bare line", true, "bare line", ""},
      {"a=", true, "a", ""},
      {"=value", false, "", ""},
      {"\"q\" = 1", true, "\"q\"", "1"},  // names keep their quotes here
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The old texts show that both outputs are always set: "=value" fails and still leaves them
    // empty.
    CStdStr name = "old", value = "old";
    EXPECT_EQ(ParseNameValue(c.line, name, value), c.ok);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(value, c.value);
  }
  // Blanks around the text go first, then one pair of quotes, and that only if both ends have one.
  // So ""x"" keeps its inner pair, and a single quote is not taken for both ends.
  for (auto [in, out] : {std::pair<const char*, const char*>{"\"", "\""}, {"\"\"", ""}, {" \"x\" ", "x"},
                         {"\"\"x\"\"", "\"x\""}, {"\"x", "\"x"}}) {
    CStdStr text = in;
    UnquoteString(text);
    EXPECT_EQ(text, out) << in;
  }
  CStdStr key;
  // Three digits are the least width, not a limit: 1000 gives KEY#1000 uncut.
  for (auto [n, text] : {std::pair<int, const char*>{1, "KEY#001"}, {42, "KEY#042"}, {999, "KEY#999"}, {1000, "KEY#1000"}}) {
    MakeAutoKeyName(n, key);
    EXPECT_EQ(key, text);
  }
}

TEST_F(IniFileTest, SectionKeepsFirstSpellingAndOrders) {
  IniSection section("S");
  section.SetValue("Beta", "1");
  section.SetValue("alpha", "2");
  section.SetValue("BETA", "3");  // replaces, keeps place and spelling
  section.SetValue("gamma", "");
  EXPECT_EQ(Enumerate(section), (Pairs{{"Beta", "3"}, {"alpha", "2"}, {"gamma", ""}}));
  CStdStr value;
  EXPECT_TRUE(section.GetValue("ALPHA", value));
  EXPECT_EQ(value, "2");
  // A stored empty value counts as found, so callers must use the return value to tell gamma from
  // the missing delta.
  EXPECT_TRUE(section.GetValue("gamma", value));
  EXPECT_FALSE(section.GetValue("delta", value));

  section.RemoveValue("beta");
  EXPECT_EQ(Enumerate(section), (Pairs{{"alpha", "2"}, {"gamma", ""}}));
  EXPECT_FALSE(section.GetValue("Beta", value));

  IniSection other("T");
  other.SetValue("Alpha", "new");
  other.SetValue("zeta", "z");
  IniSection kept("K");
  kept.SetValue("alpha", "old");
  // The flag decides only about names both sections have: false keeps "old", true takes "new". A
  // name that is missing here, such as zeta, is appended even with false, and alpha keeps its
  // place and spelling.
  kept.Merge(other, false);
  EXPECT_EQ(Enumerate(kept), (Pairs{{"alpha", "old"}, {"zeta", "z"}}));
  kept.Merge(other, true);
  EXPECT_EQ(Enumerate(kept), (Pairs{{"alpha", "new"}, {"zeta", "z"}}));

  IniSection empty("E");
  // The result tells whether there is a first entry to stand on.
  EXPECT_FALSE(empty.ResetEnumeration());
  EXPECT_TRUE(kept.ResetEnumeration());
}

TEST_F(IniFileTest, ReadMergesValuesAndWritesThemBack) {
  // The second X line is trimmed, unquoted and replaces x=1. The later [a] reopens [A], so y joins
  // x there although [ b ] came between them.
  WriteMachineFile(name_,
                   "; leading comment\r\n"
                   "[A]\r\n"
                   "x=1\r\n"
                   "# comment\r\n"
                   "\r\n"
                   "  X = \"two\"  \r\n"
                   "[ b ]\r\n"
                   "k=v\r\n"
                   "[a]\r\n"
                   "y=3\r\n");
  IniFile ini(false);
  ASSERT_TRUE(ini.Read(name_));
  ASSERT_EQ(ini.Sections().size(), 2u);
  EXPECT_EQ(ini.Sections()[0]->GetName(), "A");
  EXPECT_EQ(ini.Sections()[1]->GetName(), "b");  // blanks inside the brackets go
  EXPECT_EQ(Enumerate(*ini.FindSection("a")), (Pairs{{"x", "two"}, {"y", "3"}}));
  EXPECT_EQ(ini.GetEncoding(), TextFile::kEncodingAnsi);
  EXPECT_EQ(LogText(), "");

  ASSERT_TRUE(ini.Write(name_));
  // Each section ends with a blank line, and the quotes around "two" are not put back.
  EXPECT_EQ(ReadMachineFile(name_), "[A]\r\nx=two\r\ny=3\r\n\r\n[b]\r\nk=v\r\n\r\n");

  // A second read adds to what is held rather than duplicating.
  WriteMachineFile(name_, "[B]\r\nk=w\r\n[C]\r\nc=1\r\n");
  ASSERT_TRUE(ini.Read(name_));
  // A stays from the first read, B goes into b where w replaces v, and C is new, which makes
  // three.
  ASSERT_EQ(ini.Sections().size(), 3u);
  EXPECT_EQ(Enumerate(*ini.FindSection("b")), (Pairs{{"k", "w"}}));
}

TEST_F(IniFileTest, ReadErrorsAreLoggedWithTheirLineNumbers) {
  WriteMachineFile(name_,
                   "orphan=1\r\n"
                   "[S]\r\n"
                   "\r\n"
                   "; comment\r\n"
                   "a=1\r\n"
                   "[  ]\r\n"
                   "=nameless\r\n"
                   "b=2\r\n");
  IniFile ini(false);
  // Bad lines are logged and skipped; they do not make Read fail.
  ASSERT_TRUE(ini.Read(name_));
  EXPECT_EQ(LogText(), "IniFile::Read " + name_ + " [line 1]: Data found that does not belong to any section\r\n"
                       "IniFile::Read " + name_ + " [line 6]: Empty section\r\n"
                       "IniFile::Read " + name_ + " [line 7]: Could not parse name=value line\r\n");
  ASSERT_EQ(ini.Sections().size(), 1u);
  EXPECT_EQ(Enumerate(*ini.FindSection("S")), (Pairs{{"a", "1"}, {"b", "2"}}));  // b went on into S
}

TEST_F(IniFileTest, AutomaticKeysForLinesWithoutValues) {
  WriteMachineFile(name_, "[Files]\r\nfirst.dll\r\nsecond.dll=\r\nname=value\r\n[Other]\r\nthird\r\n");
  IniFile ini(true);
  ASSERT_TRUE(ini.Read(name_));
  // The number goes up only for lines without a value, so name=value uses none. "second.dll=" is
  // treated like a bare name, and the text becomes the value under the made-up key.
  EXPECT_EQ(Enumerate(*ini.FindSection("Files")),
            (Pairs{{"KEY#001", "first.dll"}, {"KEY#002", "second.dll"}, {"name", "value"}}));
  EXPECT_EQ(Enumerate(*ini.FindSection("Other")), (Pairs{{"KEY#001", "third"}}));  // counted per section
  ASSERT_TRUE(ini.Write(name_));
  // Writing leaves out the automatic keys and prints the value alone, so the file reads back to
  // the same entries. The '=' after second.dll is lost on the way.
  EXPECT_EQ(ReadMachineFile(name_), "[Files]\r\nfirst.dll\r\nsecond.dll\r\nname=value\r\n\r\n[Other]\r\nthird\r\n\r\n");

  // Without automatic keys such lines are names with empty values.
  IniFile plain(false);
  ASSERT_TRUE(plain.Read(name_));
  EXPECT_EQ(Enumerate(*plain.FindSection("Files")),
            (Pairs{{"first.dll", ""}, {"second.dll", ""}, {"name", "value"}}));
}

TEST_F(IniFileTest, Utf16FileIsWrittenBackInUtf16) {
  WriteMachineFile(name_, "\xFF\xFE" + Utf16(u"[S]\r\nname=caf\u00e9\r\n"));
  IniFile ini(false);
  ASSERT_TRUE(ini.Read(name_));
  EXPECT_EQ(ini.GetEncoding(), TextFile::kEncodingUtf16);
  // The lower-case "s" must find [S], so the new line lands in that section and no second one
  // appears.
  ini.SetValue("s", "added", "1");
  ASSERT_TRUE(ini.Write(name_));
  EXPECT_EQ(ReadMachineFile(name_), "\xFF\xFE" + Utf16(u"[S]\r\nname=caf\u00e9\r\nadded=1\r\n\r\n"));
}

TEST_F(IniFileTest, SectionsAddRemoveAndRefusals) {
  IniFile ini(false);
  ini.SetValue("One", "a", "1");
  ini.SetValue("ONE", "b", "");  // the same section; an empty value is stored
  ini.SetValue("", "a", "1");
  ini.SetValue("Two", "", "1");
  ini.AddSection(nullptr);
  EXPECT_EQ(LogText(), "IniFile::SetValue: section name cannot be empty\r\n"
                       "IniFile::SetValue: value name cannot be empty\r\n"
                       "IniFile::AddSection: attempted to add a NULL section!\r\n");
  // The refused calls leave nothing behind: the empty value name did not even create "Two".
  ASSERT_EQ(ini.Sections().size(), 1u);
  EXPECT_EQ(Enumerate(*ini.FindSection("one")), (Pairs{{"a", "1"}, {"b", ""}}));

  ini.AddSection(std::make_unique<IniSection>("one"));  // appended as given, even a second "one"
  ASSERT_EQ(ini.Sections().size(), 2u);
  // With two sections of one name, a lookup takes the first, so the appended one stays hidden
  // behind it.
  EXPECT_EQ(ini.GetOrCreateSection("ONE"), ini.Sections()[0].get());

  EXPECT_EQ(ini.RemoveSection("missing", true), nullptr);
  EXPECT_EQ(ini.Sections().size(), 2u);
  // True hands the section over to the caller. Only the first match goes, here the one with a and
  // b; the empty duplicate is left for the next call.
  std::unique_ptr<IniSection> detached = ini.RemoveSection("One", true);
  ASSERT_NE(detached, nullptr);
  EXPECT_EQ(detached->Count(), 2u);
  // With false the result is null even though a section was removed, so null alone does not mean
  // that the name was missing.
  EXPECT_EQ(ini.RemoveSection("one", false), nullptr);  // deleted
  EXPECT_TRUE(ini.Sections().empty());
}

TEST_F(IniFileTest, OpenFailures) {
  IniFile ini(false);
  EXPECT_FALSE(ini.Read("C:\\WINDOWS\\TEMP\\missing.ini"));
  EXPECT_EQ(LogText(), "");  // a missing file is no log line
  ini.SetValue("S", "k", "v");
  EXPECT_FALSE(ini.Write(""));
  EXPECT_FALSE(ini.Write("C:\\NoSuchFolder\\x.ini"));
  // One failed open for writing gives two lines, first from TextFile::Open and then from Write.
  EXPECT_EQ(LogText(), "IniFile::Write: empty file name!\r\n"
                       "TextFile::Open: open of C:\\NoSuchFolder\\x.ini failed.\r\n"
                       "IniFile::Write: Failed to open C:\\NoSuchFolder\\x.ini for writing.\r\n");
}

}  // namespace

namespace {

// Covers the functions that edit a file directly, without an IniFile. Besides the file's text, the
// tests count leftover temporary files, since an edit that succeeds must leave none.
class QuickWriteTest : public zbtest::InstallTest {
 protected:
  // Files left in the temporary folder besides the logs.
  static int TemporaryFiles() {
    int count = 0;
    // The comparison of extensions heeds case, so both spellings are tested.
    for (const auto& entry : std::filesystem::directory_iterator(standin::MapPath(std::string_view("C:\\WINDOWS\\TEMP"))))
      if (entry.path().extension() == ".TMP" || entry.path().extension() == ".tmp") ++count;
    return count;
  }
  const std::string name_ = "C:\\WINDOWS\\TEMP\\quick.ini";
};

TEST_F(QuickWriteTest, WritesInPlace) {
  // Two lines are indented on purpose: lines that are only copied lose their outer blanks, but "k
  // = 1" keeps those around its '='.
  const std::string file = "  ; head\r\n[S]\r\n  k = 1\r\nother=x\r\n\r\n[T]\r\nt=1\r\n";
  struct Case {
    const char *section, *key, *value;
    std::string result;
  } cases[] = {
      {"s", "K", "2", "; head\r\n[S]\r\nk=2\r\nother=x\r\n\r\n[T]\r\nt=1\r\n"},  // the line keeps its spelling
      {"s", "n", "2", "; head\r\n[S]\r\nk = 1\r\nother=x\r\n\r\nn=2\r\n[T]\r\nt=1\r\n"},  // before the next header
      {"T", "n", "", "; head\r\n[S]\r\nk = 1\r\nother=x\r\n\r\n[T]\r\nt=1\r\nn=\r\n"},  // the last section
      {"U", "n", "2", "; head\r\n[S]\r\nk = 1\r\nother=x\r\n\r\n[T]\r\nt=1\r\n[U]\r\nn=2\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    // Each call changes the file, so each case starts from a fresh one.
    WriteMachineFile(name_, file);
    EXPECT_TRUE(QuickWriteIniString(name_, c.section, c.key, c.value));
    EXPECT_EQ(ReadMachineFile(name_), c.result);
  }
  WriteMachineFile(name_, "");
  EXPECT_TRUE(QuickWriteIniString(name_, "New", "a", "b"));
  // A missing section is added at the end with its header, and no blank line follows it.
  EXPECT_EQ(ReadMachineFile(name_), "[New]\r\na=b\r\n");
  EXPECT_EQ(TemporaryFiles(), 0);
  EXPECT_EQ(LogText(), "");
}

TEST_F(QuickWriteTest, DeletesTheFirstMatchingLine) {
  // The key stands twice in [S] and once in [T], so a deletion that went too far or into the wrong
  // section would show.
  const std::string file = "[S]\r\nk=1\r\nk=2\r\n[T]\r\nk=1\r\n";
  struct Case {
    // An empty filter accepts any value; otherwise the line goes only if its value equals the
    // filter.
    const char* filter;
    std::string result;
  } cases[] = {
      {"", "[S]\r\nk=2\r\n[T]\r\nk=1\r\n"},
      {"1", "[S]\r\nk=2\r\n[T]\r\nk=1\r\n"},
      {"2", "[S]\r\nk=1\r\nk=2\r\n[T]\r\nk=1\r\n"},  // the first k differs: kept, and the search ends
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    WriteMachineFile(name_, file);
    EXPECT_TRUE(QuickDeleteIniString(name_, "s", "K", c.filter));
    EXPECT_EQ(ReadMachineFile(name_), c.result);
  }
  WriteMachineFile(name_, file);
  // True means that the file was processed, not that a line was found.
  EXPECT_TRUE(QuickDeleteIniString(name_, "U", "k", ""));  // nothing to delete, nothing added
  EXPECT_EQ(ReadMachineFile(name_), file);
}

TEST_F(QuickWriteTest, Utf16FileStaysUtf16) {
  // The bare line feed and the indent show that copied lines are trimmed and end in CR LF
  // afterwards, in UTF-16 as well.
  WriteMachineFile(name_, "\xFF\xFE" + Utf16(u"[S]\n    k=caf\u00e9\r\n"));
  EXPECT_TRUE(QuickWriteIniString(name_, "S", "n", "\xE9t\xE9"));
  EXPECT_EQ(ReadMachineFile(name_), "\xFF\xFE" + Utf16(u"[S]\r\nk=caf\u00e9\r\nn=\u00e9t\u00e9\r\n"));
}

TEST_F(QuickWriteTest, Refusals) {
  EXPECT_FALSE(QuickWriteIniString("", "S", "k", "v"));
  EXPECT_FALSE(QuickWriteIniString(name_, "", "k", "v"));
  EXPECT_FALSE(QuickDeleteIniString(name_, "S", "", "v"));
  EXPECT_EQ(LogText(), "");
  // The calls above are turned down for an empty argument without a log line; this one gets as far
  // as opening the file, so it logs.
  EXPECT_FALSE(QuickWriteIniString(name_, "S", "k", "v"));  // the file must exist
  EXPECT_EQ(LogText(), "quick_write_helper: could not open file " + name_ + " for reading.\r\n");
  EXPECT_FALSE(MachineFileExists(name_));
  EXPECT_EQ(TemporaryFiles(), 0);
}

TEST_F(QuickWriteTest, ReadOnlyFileKeepsTheEditedCopy) {
  WriteMachineFile(name_, "[S]\r\nk=1\r\n");
  ASSERT_TRUE(SetFileAttributesA(name_.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(QuickWriteIniString(name_, "S", "k", "2"));
  // The edit is made in the temporary file and copied back at the end, so a refused copy leaves
  // the original as it was.
  EXPECT_EQ(ReadMachineFile(name_), "[S]\r\nk=1\r\n");
  std::string log = LogText();
  // The name of the temporary file is not known beforehand, so the log is checked in two parts
  // around it; rfind from position 0 tests for a beginning.
  EXPECT_EQ(log.rfind("quick_write_helper: could not copy temp file to destination (error 5).\r\n\tTemp file: C:\\WINDOWS\\TEMP\\", 0), 0u)
      << log;
  EXPECT_NE(log.find("\r\nDestination: " + name_ + "\r\n"), std::string::npos) << log;
  EXPECT_EQ(TemporaryFiles(), 1);  // the edited text is not lost
}

}  // namespace
