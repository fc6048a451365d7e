// File search of the stand-in: the platform's wildcard rules, the order of entries and
// the ends and failures of a search.
#include <standin/kernel_object.h>
#include <standin/system.h>
#include <win/files.h>
#include <win/kernel.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/machine.h"

namespace {

// Fills a folder through the host's file system, then searches it through FindFirstFileA,
// FindNextFileA and FindClose and checks names, order, entry data and error codes. Find runs one
// search from open to close and returns the joined names, which the wildcard and code page tests
// compare as one string. The entry test drives the handles itself, because it needs the state
// between the calls. The expected lists depend on exactly the names SetUp creates, so a new file
// there changes them too.
class FindTest : public zbtest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    std::string host = standin::MapPath(std::string_view(kFolder));
    std::filesystem::create_directories(host + "/Sub");
    // Each file holds five bytes, which the size check on abc relies on.
    for (const char* name : {"a.txt", "B.TXT", "readme", "x.tar.gz", ".hidden", "abc", "ab", "a.txt1"})
      std::ofstream(host + "/" + name) << "12345";
  }

  // Every name the pattern finds in the folder, joined by commas.
  static std::string Find(const std::string& pattern) {
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((kFolder + "\\" + pattern).c_str(), &data);
    // A real name cannot be mistaken for this marker, as the platform allows no angle brackets in
    // names.
    if (find == INVALID_HANDLE_VALUE) return "<none>";
    std::string names = data.cFileName;
    while (FindNextFileA(find, &data)) names += std::string(",") + data.cFileName;
    // The loop ends on any failure, so the last error tells a real end from a broken search. It is
    // read before FindClose can change it.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(find));
    return names;
  }

  static inline const std::string kFolder = "C:\\WINDOWS\\TEMP\\find";
};

TEST_F(FindTest, PatternsFollowThePlatformsWildcardRules) {
  // The order ignores case: B.TXT follows abc, and Sub stands between readme and x.tar.gz. By byte
  // value both would come before a.txt.
  const std::string all = ".,..,.hidden,a.txt,a.txt1,ab,abc,B.TXT,readme,Sub,x.tar.gz";
  struct Case {
    const char* pattern;
    std::string found;
  } cases[] = {
      {"*.*", all},  // every name, with or without a dot
      {"*", all},
      {"*.txt", "a.txt,B.TXT"},
      {"*.TXT?", "a.txt,a.txt1,B.TXT"},  // a trailing ? also matches nothing
      {"*.", ".,..,ab,abc,readme,Sub"},  // names without an extension
      {"a?c", "abc"},
      {"ab?", "ab,abc"},
      {"x.*", "x.tar.gz"},
      {"readme.*", "readme"},  // ".*" also matches no extension at all
      {"*.gz", "x.tar.gz"},
      {"*.tar", "<none>"},
      {"README", "readme"},
      {"s*", "Sub"},
      {"?.txt", "a.txt,B.TXT"},
      {"nothing*", "<none>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Find(c.pattern), c.found) << c.pattern;
}

TEST_F(FindTest, EntriesCarryTheirDataAndSearchesEndCleanly) {
  WIN32_FIND_DATAA data;
  // The pattern is in lower case, yet the entry comes back in its stored spelling.
  HANDLE find = FindFirstFileA((kFolder + "\\sub").c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(data.cFileName, "Sub");
  EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
  // A pattern without wildcards matches one entry, so the first step onward already fails.
  EXPECT_FALSE(FindNextFileA(find, &data));
  EXPECT_FALSE(FindNextFileA(find, &data));  // and it stays at the end
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_TRUE(FindClose(find));
  EXPECT_FALSE(FindClose(find));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  find = FindFirstFileA((kFolder + "\\abc").c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
  FindClose(find);
  EXPECT_EQ(standin::LiveObjects("find"), 0u);

  EXPECT_EQ(FindFirstFileA("C:\\WINDOWS\\TEMP\\missing\\*.*", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(FindFirstFileA((kFolder + "\\*.none").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // An empty pattern after the backslash counts as no match in an existing folder, not as a
  // missing path.
  EXPECT_EQ(FindFirstFileA((kFolder + "\\").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // Wildcards are allowed in the last part only; in a folder part they make the name invalid.
  EXPECT_EQ(FindFirstFileA("C:\\WIN*\\*.*", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);

  // A drive's root folder has no dot entries.
  find = FindFirstFileA("C:\\*.*", &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  bool sawWindows = false;
  // FindFirstFileA has already filled in the first entry, so the body must run before the first
  // FindNextFileA.
  do {
    EXPECT_STRNE(data.cFileName, ".");
    EXPECT_STRNE(data.cFileName, "..");
    sawWindows = sawWindows || std::string(data.cFileName) == "WINDOWS";
  } while (FindNextFileA(find, &data));
  EXPECT_TRUE(sawWindows);
  FindClose(find);
}

TEST_F(FindTest, NamesComeInTheActiveCodePage) {
  std::ofstream(standin::MapPath(std::string_view(kFolder)) + "/caf\xC3\xA9.txt") << "";
  std::ofstream(standin::MapPath(std::string_view(kFolder)) + "/\xE6\x97\xA5.txt") << "";  // a CJK character
  // The host name holds e acute as the two UTF-8 bytes C3 A9; code page 1252 gives it back as the
  // single byte E9.
  EXPECT_EQ(Find("caf*"), "caf\xE9.txt");
  EXPECT_EQ(Find("?.txt"), "a.txt,B.TXT,?.txt");  // a character code page 1252 lacks
  standin::SetActiveCodePage(932);
  // The pattern's ? stands for one character, not one byte: this name takes three bytes on the
  // host and two in code page 932, and still matches.
  EXPECT_EQ(Find("?.txt"), "a.txt,B.TXT,\x93\xFA.txt");
  standin::SetActiveCodePage(1252);
}

}  // namespace
