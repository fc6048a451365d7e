// FileFinder: walking a folder with "*.*", dot entries, the end of the walk and a
// pattern that finds nothing.
#include "install/lib/files/file_finder.h"

#include <standin/kernel_object.h>

#include <set>

#include "install/install_test.h"

namespace {

// Builds a small folder on the test machine and drives a finder over it with More, Current and
// Next, sorting the entries by their directory attribute. A finder stands on its first entry as
// soon as it is constructed, so the loop asks More before it calls Next. The counts of live "find"
// objects tie the open search to the finder's lifetime.
class FileFinderTest : public zbtest::InstallTest {};

TEST_F(FileFinderTest, WalksEveryEntryOfAFolder) {
  ASSERT_TRUE(CreateDirectoryA("C:\\WINDOWS\\TEMP\\walk", nullptr));
  ASSERT_TRUE(CreateDirectoryA("C:\\WINDOWS\\TEMP\\walk\\inner", nullptr));
  WriteMachineFile("C:\\WINDOWS\\TEMP\\walk\\a.txt", "a");
  WriteMachineFile("C:\\WINDOWS\\TEMP\\walk\\noext", "n");

  std::set<CStdStr> files, folders;
  int dots = 0;
  {
    FileFinder finder(PathObject(CStdStr("C:\\WINDOWS\\TEMP\\walk\\*.*")));
    for (; finder.More(); finder.Next()) {
      if (finder.IsDotEntry()) {
        ++dots;
        continue;
      }
      PathObject entry = finder.Current();
      EXPECT_EQ(entry.GetDirectory(), "C:\\WINDOWS\\TEMP\\walk");
      (finder.Attributes() & FILE_ATTRIBUTE_DIRECTORY ? folders : files).insert(entry.GetFileName());
    }
    // Next must go on answering false after the end, while the search stays open until the finder
    // leaves its scope.
    EXPECT_FALSE(finder.Next());
    EXPECT_FALSE(finder.Next());
    EXPECT_EQ(standin::LiveObjects("find"), 1u);
  }
  EXPECT_EQ(standin::LiveObjects("find"), 0u);  // the finder closed its search
  EXPECT_EQ(dots, 2);
  EXPECT_EQ(files, (std::set<CStdStr>{"a.txt", "noext"}));
  EXPECT_EQ(folders, std::set<CStdStr>{"inner"});
}

TEST_F(FileFinderTest, NothingFoundMeansNoEntryFromTheStart) {
  // The first pattern names a missing folder, the second a folder without a match.
  for (const char* pattern : {"C:\\WINDOWS\\TEMP\\missing\\*.*", "C:\\WINDOWS\\TEMP\\*.none"}) {
    FileFinder finder{PathObject(CStdStr(pattern))};
    EXPECT_FALSE(finder.More()) << pattern;
    EXPECT_FALSE(finder.Next()) << pattern;
  }
  EXPECT_EQ(standin::LiveObjects("find"), 0u);
}

}  // namespace
