// TextFile: reading and writing ANSI and UTF-16LE files, line ends, encoding detection
// and the failures of opening.
#include "install/lib/files/text_file.h"

#include <standin/system.h>

#include <vector>

#include "install/install_test.h"

namespace {

using Lines = std::vector<CStdStr>;

std::string Utf16(std::u16string_view text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

class TextFileTest : public zbtest::InstallTest {
 protected:
  Lines ReadAll(const std::string& name, int32_t encoding = TextFile::kEncodingUnknown) {
    TextFile file;
    EXPECT_TRUE(file.Open(name, TextFile::kModeRead, encoding));
    Lines lines;
    CStdStr line;
    while (file.ReadString(line)) lines.push_back(line);
    EXPECT_FALSE(file.ReadString(line));  // and it stays at the end
    EXPECT_EQ(file.Close(), 0);
    return lines;
  }

  const std::string name_ = "C:\\WINDOWS\\TEMP\\text.txt";
};

TEST_F(TextFileTest, LinesReadFromEitherEncoding) {
  struct Case {
    std::string bytes;
    Lines lines;
    int32_t encoding;
  } cases[] = {
      {"\xFF\xFE" + Utf16(u"a\r\nb"), {"a", "b"}, TextFile::kEncodingUtf16},
      {"\xFF\xFE" + Utf16(u"caf\u00e9\n\n"), {"caf\xE9", ""}, TextFile::kEncodingUtf16},
      {"one\r\ntwo", {"one", "two"}, TextFile::kEncodingAnsi},  // the last line needs no line end
      {"one\ntwo\n", {"one", "two"}, TextFile::kEncodingAnsi},  // a final LF adds no empty line
      {"one\n\nthree\n", {"one", "", "three"}, TextFile::kEncodingAnsi},
      {"a\rb\r\n", {"a\rb"}, TextFile::kEncodingAnsi},  // a CR not before LF stays
      {"a\r\r\n", {"a\r"}, TextFile::kEncodingAnsi},  // only one CR goes
      {"", {}, TextFile::kEncodingAnsi},
      {"\xFF", {"\xFF"}, TextFile::kEncodingAnsi},
      {"\xFE\xFF" "ab", {"\xFE\xFF" "ab"}, TextFile::kEncodingAnsi},  // big-endian mark: no UTF-16LE
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    WriteMachineFile(name_, c.bytes);
    EXPECT_EQ(TextFile::detectEncoding(name_), c.encoding);
    EXPECT_EQ(ReadAll(name_), c.lines);
  }
}

TEST_F(TextFileTest, WritesRoundTripInBothEncodings) {
  for (int32_t encoding : {TextFile::kEncodingAnsi, TextFile::kEncodingUtf16}) {
    SCOPED_TRACE(encoding);
    TextFile file;
    ASSERT_TRUE(file.Open(name_, TextFile::kModeWrite, encoding));
    EXPECT_TRUE(file.WriteString("[Section]\n"));
    EXPECT_TRUE(file.WriteString("name=caf\xE9\n"));
    EXPECT_TRUE(file.WriteString("crlf\r\n"));  // the CR is doubled
    EXPECT_FALSE(file.WriteString(""));
    EXPECT_EQ(file.Close(), 0);
    std::string expected = "[Section]\r\nname=caf\xE9\r\ncrlf\r\r\n";
    if (encoding == TextFile::kEncodingUtf16)
      EXPECT_EQ(ReadMachineFile(name_), "\xFF\xFE" + Utf16(u"[Section]\r\nname=caf\u00e9\r\ncrlf\r\r\n"));
    else
      EXPECT_EQ(ReadMachineFile(name_), expected);
    EXPECT_EQ(ReadAll(name_), (Lines{"[Section]", "name=caf\xE9", "crlf\r"}));
  }
}

TEST_F(TextFileTest, AppendingKeepsTheFilesEncodingAndItsSingleMark) {
  TextFile file;
  ASSERT_TRUE(file.Open(name_, TextFile::kModeAppend, TextFile::kEncodingUtf16));  // missing: created
  file.WriteString("a\n");
  file.Close();
  EXPECT_EQ(ReadMachineFile(name_), "\xFF\xFE" + Utf16(u"a\r\n"));
  ASSERT_TRUE(file.Open(name_, TextFile::kModeAppend, TextFile::kEncodingUnknown));
  EXPECT_EQ(file.GetEncoding(), TextFile::kEncodingUtf16);
  file.WriteString("b\n");
  file.Close();
  EXPECT_EQ(ReadMachineFile(name_), "\xFF\xFE" + Utf16(u"a\r\nb\r\n"));

  // Reading with the encoding named skips two bytes, whatever they are.
  WriteMachineFile(name_, "xy" + Utf16(u"z"));
  EXPECT_EQ(ReadAll(name_, TextFile::kEncodingUtf16), Lines{"z"});
}

TEST_F(TextFileTest, OpeningFailsAsDefined) {
  TextFile file;
  const std::string missing = "C:\\WINDOWS\\TEMP\\missing.txt";
  EXPECT_FALSE(file.Open("", TextFile::kModeRead, TextFile::kEncodingAnsi));
  EXPECT_FALSE(file.Open(missing, TextFile::kModeRead, TextFile::kEncodingUnknown));
  EXPECT_FALSE(file.Open(missing, TextFile::kModeWrite, TextFile::kEncodingUnknown));
  EXPECT_FALSE(file.Open(missing, TextFile::kModeAppend, TextFile::kEncodingUnknown));
  EXPECT_EQ(LogText(), "");  // none of these is logged
  EXPECT_FALSE(MachineFileExists(missing));

  ASSERT_TRUE(file.Open(missing, TextFile::kModeWrite, TextFile::kEncodingAnsi));
  EXPECT_TRUE(MachineFileExists(missing));
  EXPECT_EQ(file.Close(), 0);
  EXPECT_EQ(file.Close(), 0);  // nothing open any more

  EXPECT_FALSE(file.Open(missing, 3, TextFile::kEncodingAnsi));
  EXPECT_FALSE(file.Open("C:\\nofolder\\x.txt", TextFile::kModeWrite, TextFile::kEncodingAnsi));
  EXPECT_EQ(LogText(),
            "TextFile::Open: file C:\\WINDOWS\\TEMP\\missing.txt: attempted to open with an unknown mode: 3\r\n"
            "TextFile::Open: open of C:\\nofolder\\x.txt failed.\r\n");

  // A stream with an encoding it does not know is opened, but neither reads nor writes.
  WriteMachineFile(missing, "data\n");
  ASSERT_TRUE(file.Open(missing, TextFile::kModeRead, 5));
  CStdStr line;
  EXPECT_FALSE(file.ReadString(line));
  EXPECT_FALSE(file.WriteString("x"));
  EXPECT_NE(LogText().find("TextFile::ReadString: unsupported encoding type!\r\n"), std::string::npos);
  EXPECT_NE(LogText().find("TextFile::WriteString: unsupported encoding type!\r\n"), std::string::npos);
}

TEST_F(TextFileTest, UnicodeLinesBecomeTheActiveCodePage) {
  WriteMachineFile(name_, "\xFF\xFE" + Utf16(u"\u65e5\u672c\r\n"));
  EXPECT_EQ(ReadAll(name_), Lines{"??"});
  standin::SetActiveCodePage(932);
  EXPECT_EQ(ReadAll(name_), Lines{"\x93\xFA\x96\x7B"});
  TextFile file;
  ASSERT_TRUE(file.Open(name_, TextFile::kModeWrite, TextFile::kEncodingUtf16));
  file.WriteString("\x93\xFA\n");
  file.Close();
  EXPECT_EQ(ReadMachineFile(name_), "\xFF\xFE" + Utf16(u"\u65e5\r\n"));
}

}  // namespace
