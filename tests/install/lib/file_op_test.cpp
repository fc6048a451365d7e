// FileExists, DirectoryExists and FileOp::MakePath.
#include "install/lib/files/file_op.h"

#include <standin/system.h>

#include <filesystem>

#include "install/install_test.h"

namespace {

class FileOpTest : public zbtest::InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    std::filesystem::create_directories(standin::MapPath(std::string_view("D:\\")));  // a second drive
  }

  static std::string Current() {
    char buffer[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, buffer);
    return buffer;
  }
};

TEST_F(FileOpTest, FilesAndFoldersExist) {
  WriteMachineFile("C:\\WINDOWS\\TEMP\\f.txt", "f");
  EXPECT_TRUE(FileExists(PathObject(CStdStr("C:\\WINDOWS\\TEMP\\f.txt"))));
  EXPECT_TRUE(FileExists(PathObject(CStdStr("c:\\windows\\temp\\F.TXT"))));
  EXPECT_TRUE(FileExists(PathObject(CStdStr("C:\\WINDOWS\\TEMP"))));  // a folder of that name counts
  EXPECT_FALSE(FileExists(PathObject(CStdStr("C:\\WINDOWS\\TEMP\\g.txt"))));
  EXPECT_FALSE(FileExists(PathObject(CStdStr("C:\\WINDOWS\\TEMP\\"))));  // no file name

  // A bare name is looked for in the root of the current drive (its full path is \name).
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\WINDOWS\\TEMP"));
  EXPECT_FALSE(FileExists(PathObject(CStdStr("f.txt"))));
  WriteMachineFile("C:\\f.txt", "root");
  EXPECT_TRUE(FileExists(PathObject(CStdStr("f.txt"))));

  EXPECT_TRUE(DirectoryExists(PathObject(CStdStr("C:\\WINDOWS\\TEMP\\f.txt")), false));
  EXPECT_FALSE(DirectoryExists(PathObject(CStdStr("C:\\WINDOWS\\TEMP\\f.txt\\x.txt")), false));  // a file
  EXPECT_FALSE(DirectoryExists(PathObject(CStdStr("C:\\missing\\x.txt")), false));
  EXPECT_FALSE(DirectoryExists(PathObject(CStdStr("x.txt")), true));  // no directory part
  EXPECT_FALSE(MachineFileExists("C:\\missing"));
  EXPECT_TRUE(DirectoryExists(PathObject(CStdStr("C:\\missing\\deeper\\x.txt")), true));
  EXPECT_TRUE(MachineFileExists("C:\\missing\\deeper"));
  EXPECT_EQ(LogText(), "");
}

TEST_F(FileOpTest, MakePathCreatesEveryMissingFolderAndRestoresTheCurrentOne) {
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\WINDOWS\\TEMP"));
  EXPECT_TRUE(FileOp::MakePath(PathObject(CStdStr("D:\\new1\\new2\\file.dat"))));
  EXPECT_TRUE(MachineFileExists("D:\\new1\\new2"));
  EXPECT_FALSE(MachineFileExists("D:\\new1\\new2\\file.dat"));
  EXPECT_EQ(Current(), "C:\\WINDOWS\\TEMP");
  EXPECT_TRUE(FileOp::MakePath(PathObject(CStdStr("D:\\new1\\new2\\"))));  // all there already

  // A relative directory starts in the current folder.
  EXPECT_TRUE(FileOp::MakePath(PathObject(CStdStr("rel\\sub\\"))));
  EXPECT_TRUE(MachineFileExists("C:\\WINDOWS\\TEMP\\rel\\sub"));
  EXPECT_EQ(Current(), "C:\\WINDOWS\\TEMP");
  EXPECT_EQ(LogText(), "");
}

TEST_F(FileOpTest, MakePathFailuresAreLoggedOnceEach) {
  struct Case {
    const char* path;
    const char* line;  // "" for none
  } cases[] = {
      {"D:\\a,b\\c\\",
       "FileOp::MakePath: Invalid MakePath request with either comma(,) or a prefixed period(.) in path\r\n"},
      {"\\x\\", ""},  // a leading backslash with no second one has no fixed beginning
      {"\\\\server\\share\\folder\\", "FileOp::MakePath: could not switch to directory \\\\server\\share\\ (Error code: 53)\r\n"},
      {"Q:\\new\\", "FileOp::MakePath: tried to create directory Q:\\new but failed.  (Error code: 3)\r\n"},
      {"C:\\WINDOWS\\TEMP\\plain.txt\\sub\\",
       "FileOp::MakePath: could not switch to directory C:\\WINDOWS\\TEMP\\plain.txt\\ (Error code: 267)\r\n"},
  };
  WriteMachineFile("C:\\WINDOWS\\TEMP\\plain.txt", "p");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    WriteMachineFile(kLogFile, "");
    PathObject path;
    path.SetDirectory(c.path);
    EXPECT_FALSE(FileOp::MakePath(path));
    EXPECT_EQ(LogText(), c.line);
    EXPECT_EQ(Current(), "C:\\WINDOWS");
  }
  EXPECT_FALSE(MachineFileExists("D:\\a,b"));
  // The folders made before a failure stay.
  WriteMachineFile(kLogFile, "");
  EXPECT_FALSE(FileOp::MakePath(PathObject(CStdStr("D:\\made\\x,y\\f"))));
  EXPECT_FALSE(MachineFileExists("D:\\made"));  // the comma is found before the first step
}

}  // namespace
