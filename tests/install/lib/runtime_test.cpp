// The C runtime behaviour of the post-install program: counted formatting, path
// splitting, the wall clock, multibyte strings and file streams with text mode.
#include "install/lib/runtime.h"

#include <standin/system.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "install/install_test.h"

namespace {

int Counted(char* buffer, size_t count, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = rt::FormatCounted(buffer, count, format, args);
  va_end(args);
  return n;
}

TEST(RuntimeTest, CountedFormatAnswersMinusOneOnlyWhenTheOutputDoesNotFit) {
  struct Case {
    const char* text;
    size_t count;
    int answer;
    const char* buffer;  // what the buffer holds afterwards, up to the first '#'
  } cases[] = {
      {"abc", 5, 3, "abc"},          // shorter: a terminator follows
      {"abcde", 5, 5, "abcde"},      // exactly the count: fits, no terminator
      {"abcdef", 5, -1, "abcde"},    // longer: -1, the first count characters
      {"", 0, 0, ""},
      {"a", 0, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char buffer[16];
    memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(Counted(buffer, c.count, "%s", c.text), c.answer);
    EXPECT_EQ(std::string(buffer, strcspn(buffer, "#")).c_str(), std::string(c.buffer));
    EXPECT_EQ(buffer[c.count + (c.answer >= 0 && size_t(c.answer) < c.count ? 1 : 0)], '#') << "wrote past the count";
  }
}

TEST(RuntimeTest, PathsSplitByTheRuntimesRules) {
  struct Case {
    const char* path;
    const char *drive, *dir, *name, *ext;
  } cases[] = {
      {"D:\\Temp\\a.txt", "D:", "\\Temp\\", "a", ".txt"},
      {"D:/x/y.dat", "D:", "/x/", "y", ".dat"},
      {"a.b.c", "", "", "a.b", ".c"},
      {"C:\\dir.v2\\name", "C:", "\\dir.v2\\", "name", ""},
      {"C:\\x\\.profile", "C:", "\\x\\", "", ".profile"},
      {"D:", "D:", "", "", ""},
      {"\\\\server\\share\\f", "", "\\\\server\\share\\", "f", ""},
      {"x:y\\z", "x:", "y\\", "z", ""},
  };
  for (const Case& c : cases) {
    rt::PathParts parts = rt::SplitPath(c.path);
    EXPECT_EQ(parts.drive, c.drive) << c.path;
    EXPECT_EQ(parts.dir, c.dir) << c.path;
    EXPECT_EQ(parts.name, c.name) << c.path;
    EXPECT_EQ(parts.ext, c.ext) << c.path;
  }
  // Each part is cut at its limit.
  std::string folder(300, 'f'), name(300, 'n'), ext = "." + std::string(300, 'e');
  rt::PathParts parts = rt::SplitPath(("C:\\" + folder + "\\" + name + ext).c_str());
  EXPECT_EQ(parts.dir.size(), rt::kMaxDir);
  EXPECT_EQ(parts.name, std::string(rt::kMaxName, 'n'));
  EXPECT_EQ(parts.ext.size(), rt::kMaxExt);
}

TEST(RuntimeTest, ClockCountsWallTimeNotProcessorTime) {
  int32_t start = rt::Clock();
  std::this_thread::sleep_for(std::chrono::milliseconds(120));  // sleeping uses no processor time
  EXPECT_GE(rt::Clock() - start, 120);
}

class RuntimeMachineTest : public zbtest::InstallTest {};

TEST_F(RuntimeMachineTest, MultibyteStringsKeepDoubleByteCharactersWhole) {
  char text[] = "Ab\x82\x60\x82\x81z";  // A, b, double-byte capital A, double-byte small a, z
  standin::SetActiveCodePage(1252);
  EXPECT_STREQ(rt::MbsLwr(text), "ab\x82\x60\x82\x81z");
  EXPECT_EQ(rt::MbsICmp("ABC", "abd"), -1);
  EXPECT_EQ(rt::MbsICmp("abc", "ABC"), 0);
  EXPECT_EQ(rt::MbsCmp("abc", "ABC"), 1);

  standin::SetActiveCodePage(932);
  char other[] = "Ab\x82\x60\x82\x81z";
  EXPECT_STREQ(rt::MbsUpr(other), "AB\x82\x60\x82\x60Z");
  EXPECT_STREQ(rt::MbsLwr(other), "ab\x82\x81\x82\x81z");
  // 0x5C is a trail byte here, not a backslash, and "a" after it is not lower-cased
  // as part of the character.
  char trail[] = "\x95\x5C" "A";
  EXPECT_STREQ(rt::MbsLwr(trail), "\x95\x5C" "a");
  EXPECT_EQ(rt::MbsICmp("\x82\x60", "\x82\x81"), 0);
  EXPECT_TRUE(rt::IsLeadByte(0x95));
  EXPECT_FALSE(rt::IsLeadByte('A'));
}

TEST_F(RuntimeMachineTest, StreamsTranslateLineEndsInTextModeOnly) {
  const std::string name = "C:\\WINDOWS\\TEMP\\stream.txt";
  {
    auto file = rt::File::Open(name.c_str(), "w");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Write("a\nb\r\n", 5), 5u);
    EXPECT_EQ(file->Close(), 0);
  }
  EXPECT_EQ(ReadMachineFile(name), "a\r\nb\r\r\n");
  {
    auto file = rt::File::Open(name.c_str(), "a");  // appends whatever the position
    ASSERT_TRUE(file);
    file->Write("c\n", 2);
  }
  EXPECT_EQ(ReadMachineFile(name), "a\r\nb\r\r\nc\r\n");
  {
    auto file = rt::File::Open(name.c_str(), "rt");
    char buffer[32] = {};
    EXPECT_EQ(file->Read(buffer, sizeof buffer), 7u);
    EXPECT_STREQ(buffer, "a\nb\r\nc\n");
    EXPECT_TRUE(file->AtEnd());
    EXPECT_EQ(file->GetChar(), -1);
  }
  {
    auto file = rt::File::Open(name.c_str(), "rb");
    char buffer[32] = {};
    EXPECT_EQ(file->Read(buffer, sizeof buffer), 10u);
  }
  WriteMachineFile(name, "x\x1Ay");
  EXPECT_EQ(rt::File::Open(name.c_str(), "r")->GetChar(), 'x');
  auto text = rt::File::Open(name.c_str(), "r");
  char buffer[8] = {};
  EXPECT_EQ(text->Read(buffer, sizeof buffer), 1u);  // Ctrl-Z ends text input

  EXPECT_FALSE(rt::File::Open("C:\\WINDOWS\\TEMP\\missing.txt", "r"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(rt::File::Open(name.c_str(), "q"));
  EXPECT_FALSE(rt::File::Open(name.c_str(), "rz"));
}

}  // namespace
