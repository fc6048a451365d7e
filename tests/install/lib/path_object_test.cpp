// PathObject: splitting full paths, normalising directories, appending sub-folders,
// parents, full paths and comparison.
#include "install/lib/files/path_object.h"

#include <standin/system.h>

#include "install/install_test.h"

namespace {

// Each row goes through SetFullPath on a fresh object. Outer white space goes, slashes in the
// directory become backslashes, and the directory loses one trailing backslash. A drive root is
// therefore kept as "D:" alone, and "D:a.txt" and "D:\a.txt" end up with the same two parts.
TEST(PathObjectTest, FullPathsSplitIntoDirectoryAndFileName) {
  struct Case {
    const char *text, *directory, *fileName;
  } cases[] = {
      {" \tD:/x/y.dat ", "D:\\x", "y.dat"},
      {"D:\\Temp\\a.txt", "D:\\Temp", "a.txt"},
      {"D:\\Temp\\", "D:\\Temp", ""},
      {"a.txt", "", "a.txt"},
      {"D:a.txt", "D:", "a.txt"},
      {"D:\\a.txt", "D:", "a.txt"},
      {"\\\\server\\share\\f.txt", "\\\\server\\share", "f.txt"},
      {"C:\\dir.v2\\name", "C:\\dir.v2", "name"},
      {"C:\\x\\.profile", "C:\\x", ".profile"},
      {"C:\\x\\\\", "C:\\x\\", ""},  // two trailing backslashes keep one
  };
  for (const Case& c : cases) {
    PathObject path;
    EXPECT_TRUE(path.SetFullPath(c.text));
    EXPECT_EQ(path.GetDirectory(), c.directory) << c.text;
    EXPECT_EQ(path.GetFileName(), c.fileName) << c.text;
  }
  // Text that is empty or all white space is refused with false, and the path held before must
  // survive both refusals unchanged.
  PathObject old(CStdStr("D:\\old\\f.txt"));
  EXPECT_FALSE(old.SetFullPath(""));
  EXPECT_FALSE(old.SetFullPath(" \t "));
  EXPECT_EQ(old.GetFullPath(), "D:\\old\\f.txt");
  EXPECT_FALSE(PathObject(CStdStr("   ")).HasDirectory());

  // The runtime's limits: name and extension at most 255 characters each.
  PathObject longName(CStdStr("C:\\" + std::string(300, 'n') + "." + std::string(300, 'e')));
  // The limit on the extension counts its dot, so 254 of the 300 letters remain, while the name
  // keeps a full 255.
  EXPECT_EQ(longName.GetFileName(), std::string(255, 'n') + "." + std::string(254, 'e'));
}

TEST(PathObjectTest, DirectoriesAreNormalisedAndAppended) {
  PathObject path;
  path.SetDirectory("D:\\dir\\");
  EXPECT_EQ(path.GetDirectory(), "D:\\dir");
  path.SetDirectory("D:/a/b/");
  EXPECT_EQ(path.GetDirectory(), "D:\\a\\b");
  // One call strips one trailing backslash and no more, so a directory that ends in two still ends
  // in one afterwards.
  path.SetDirectory("D:\\dir\\\\");
  EXPECT_EQ(path.GetDirectory(), "D:\\dir\\");

  path.SetDirectory("D:\\spool\\drivers");
  path.AppendDirectory("Win40");
  path.AppendDirectory("0");
  EXPECT_EQ(path.GetDirectory(), "D:\\spool\\drivers\\Win40\\0");
  path.SetDirectory("D:\\a");
  // A leading backslash on the appended part is not doubled: "D:\a" and "\x" give "D:\a\x".
  path.AppendDirectory("\\x");
  EXPECT_EQ(path.GetDirectory(), "D:\\a\\x");
  path.AppendDirectory("b/c/");
  EXPECT_EQ(path.GetDirectory(), "D:\\a\\x\\b\\c");
  path.AppendDirectory("");
  EXPECT_EQ(path.GetDirectory(), "D:\\a\\x\\b\\c");
  PathObject empty;
  // The separator is put in even when there is nothing before it, so appending to an empty object
  // gives a path that starts at the root.
  empty.AppendDirectory("x");
  EXPECT_EQ(empty.GetDirectory(), "\\x");
}

// GetParent cuts the last folder and drops the file name. The climb ends at the drive, "D:" being
// its own parent, so a loop that waits for an empty directory would not end there. A relative "a"
// has no separator left and gives an empty parent.
TEST(PathObjectTest, ParentsClimbToTheDrive) {
  struct Case {
    const char *directory, *parent;
  } cases[] = {{"D:\\a\\b", "D:\\a"}, {"D:\\a", "D:"}, {"D:", "D:"}, {"", ""}, {"a\\b", "a"}, {"a", ""}};
  for (const Case& c : cases) {
    PathObject path;
    path.SetDirectory(c.directory);
    path.SetFileName("f.txt");
    PathObject parent = path.GetParent();
    EXPECT_EQ(parent.GetDirectory(), c.parent) << c.directory;
    EXPECT_FALSE(parent.HasFileName());
  }
}

TEST(PathObjectTest, FullPathsAndComparisons) {
  PathObject path;
  path.SetDirectory("D:\\dir");
  EXPECT_EQ(path.GetFullPath(), "D:\\dir");
  path.SetFileName("a/b.txt");  // taken unchanged
  EXPECT_EQ(path.GetFullPath(), "D:\\dir\\a/b.txt");
  PathObject bare;
  bare.SetFileName("a.txt");
  // The joining backslash appears with an empty directory too, so a bare file name does not come
  // back as it was set.
  EXPECT_EQ(bare.GetFullPath(), "\\a.txt");

  PathObject a(CStdStr("D:\\Dir\\A.TXT")), b(CStdStr("d:\\dir\\a.txt"));
  EXPECT_EQ(a.Compare(b), 0);
  EXPECT_TRUE(a == b);
  // c has the smaller directory but the greater file name ("z" against "a"), so -1 shows that the
  // file name does not outweigh the directory.
  PathObject c(CStdStr("D:\\a\\z")), d(CStdStr("D:\\b\\a"));
  EXPECT_EQ(c.Compare(d), -1);  // directories first
  EXPECT_EQ(d.Compare(c), 1);
  EXPECT_TRUE(c < d);
  EXPECT_FALSE(d < c);
}

class PathObjectCodePageTest : public zbtest::InstallTest {};

TEST_F(PathObjectCodePageTest, DoubleByteTrailBytesAreNoSeparators) {
  // The code page has to be active before the path is built, because it decides which 0x5C bytes
  // are separators while the text is being split.
  standin::SetActiveCodePage(932);
  // 0x95 0x5C is one character whose second byte is the backslash's code.
  PathObject path(CStdStr("C:\\\x95\x5C\\\x95\x5C.txt"));
  EXPECT_EQ(path.GetDirectory(), "C:\\\x95\x5C");
  EXPECT_EQ(path.GetFileName(), "\x95\x5C.txt");

  // A folder that ends in such a character keeps it; a real trailing backslash still goes.
  PathObject folder;
  folder.SetDirectory(CStdStr("C:\\\x95\x5C"));
  EXPECT_EQ(folder.GetDirectory(), "C:\\\x95\x5C");
  folder.SetDirectory(CStdStr("C:\\\x95\x5C\\"));
  EXPECT_EQ(folder.GetDirectory(), "C:\\\x95\x5C");
  // The folder's last byte is 0x5C, yet it is half of a character, so a real separator must still
  // be added before the new part.
  folder.AppendDirectory(CStdStr("\x95\x5C"));
  EXPECT_EQ(folder.GetDirectory(), "C:\\\x95\x5C\\\x95\x5C");
  folder.AppendDirectory(CStdStr("x\\"));
  EXPECT_EQ(folder.GetDirectory(), "C:\\\x95\x5C\\\x95\x5C\\x");
}

}  // namespace
