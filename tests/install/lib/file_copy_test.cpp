// FileOp's versions, times and copies (with a locked destination and the restart),
// deletion now or at the restart, the restart batch file, and folder wiping.
#include <standin/files.h>
#include <standin/machine_layout.h>
#include <standin/registry_store.h>
#include <standin/restart.h>
#include <standin/system.h>
#include <standin/version_info.h>
#include <win/files.h>
#include <win/handles.h>
#include <win/version.h>

#include <filesystem>
#include <vector>

#include "install/lib/files/file_op.h"
#include "install/lib/registry.h"
#include "install/install_test.h"

namespace {

namespace fs = std::filesystem;

const std::string kDir = "C:\\inst";
// Delete sharing lets others rename or delete the file while the handle is open. Leaving it out is
// how the tests below make a rename fail.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

PathObject P(const std::string& path) { return PathObject(CStdStr(path)); }

// Gives the tests the folder C:\inst and helpers to build modules, hold them in use and look for
// leftovers. A test closes the handles it opens, before a simulated restart where there is one.
class FileCopyOpTest : public zbtest::InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    fs::create_directories(standin::MapPath(std::string_view(kDir)));
  }
  void TearDown() override {
    // Injected failures are kept outside the fixture object, so a test that ends before using them
    // up would hand them to the next one.
    standin::FailNextFileCopies({});
    InstallTest::TearDown();
  }

  // A module file with an optional version and a marker of its own content.
  static std::string Module(const std::string& name, const std::string& version, const std::string& marker) {
    // The marker makes two modules with the same version differ in their bytes, so comparing
    // contents tells whether a copy took place.
    std::vector<standin::ResourceItem> items = {{10, 1, std::vector<BYTE>(marker.begin(), marker.end())}};
    // An empty version leaves the version resource out altogether, which gives the comparisons a
    // file without a version, not one with an empty text.
    if (!version.empty()) {
      standin::VersionFields fields;
      fields.fileVersion = version;
      items.push_back({RT_VERSION, VS_VERSION_INFO, standin::BuildVersionResource(fields)});
    }
    std::string path = kDir + "\\" + name;
    EXPECT_TRUE(standin::WriteResourceModule(standin::MapPath(std::string_view(path)), items));
    return path;
  }

  // Sets the last write time to midnight UTC on 1 January of the year; creation and access times
  // stay as they are. A failed ASSERT here leaves this helper but not the test that called it.
  static void SetTime(const std::string& path, WORD year) {
    SYSTEMTIME st = {year, 1, 0, 1, 0, 0, 0, 0};
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &ft));
    CloseHandle(file);
  }

  // Opens the file and locks its first 16 bytes. The lock makes a copy onto the file fail, and the
  // share mode then decides what is possible: with delete sharing the file can be renamed aside,
  // without it the replacement has to wait for the restart. The caller closes the handle.
  static HANDLE Hold(const std::string& path, DWORD share) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(LockFile(file, 0, 0, 16, 0));  // in use: it refuses to be replaced
    return file;
  }

  // Files of the folder besides the given ones (left-over temporary files).
  static std::vector<std::string> Others(std::initializer_list<const char*> known) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(standin::MapPath(std::string_view(kDir)))) {
      std::string name = entry.path().filename().string();
      bool listed = false;
      for (const char* k : known) listed = listed || name == k;
      if (!listed) out.push_back(name);
    }
    return out;
  }
};

// The answer is 1, 0 or -1 as the first version is higher, equal or lower. "1.2" against "1.10"
// gives -1 because 2 is less than 10, where a text comparison would say the opposite. A further
// part counts even when it is zero, so "1.0.0" is above "1.0", and a file without a version is
// below one that has it.
TEST_F(FileCopyOpTest, VersionsCompareAsNumbersPartByPart) {
  struct Case {
    const char *a, *b;
    int answer;
  } cases[] = {
      {"2.0.1", "2.0", 1},      {"10.0", "9.9", 1},         {"", "", 0},         {"1.0.0", "1.0", 1},
      {"1.2", "1.10", -1},      {"5, 1, 2600, 0", "5.1.2600.0", 0},           {"", "1.0", -1},
      {"3.1", "", 1},           {"2.0", "2.0.1", -1},
  };
  for (const Case& c : cases) {
    PathObject a = P(Module("a.dll", c.a, "a")), b = P(Module("b.dll", c.b, "b"));
    EXPECT_EQ(CompareVersions(a, b), c.answer) << c.a << " vs " << c.b;
  }
  // Commas become dots but the blanks stay, so this text differs from "5.1.2600.0" although
  // CompareVersions calls the two equal.
  EXPECT_EQ(GetFileVersion(P(Module("v.dll", "5, 1, 2600, 0", "v"))), "5. 1. 2600. 0");
  EXPECT_EQ(GetFileVersion(P(kDir + "\\missing.dll")), "");
  EXPECT_EQ(GetFileVersion(P(kDir + "\\")), "");
  // A missing file, a path without a file name and a module without a version are ordinary
  // answers, so none of them writes a log line.
  EXPECT_EQ(LogText(), "");
}

// Flag 1 compares versions, 2 compares times and 3 does both, where a difference in either is
// enough to copy. The test asks for a difference, not for a newer source: with flags 3 and equal
// versions, a source of 1999 still replaces a destination of 2000.
TEST_F(FileCopyOpTest, TheCopyDecisionByVersionAndTime) {
  struct Case {
    uint32_t flags;
    const char* sourceVersion;
    WORD sourceYear;
    bool destinationExists;
    bool copied;
  } cases[] = {
      {0, "1.0", 2000, true, true},     // no test: always
      {3, "1.0", 2000, true, false},    // same version, same time
      {3, "0.9", 2000, true, true},     // an older version differs too
      {3, "1.0", 1999, true, true},     // an older time differs too
      {1, "1.0", 2005, true, false},    // only the version is looked at
      {2, "2.0", 2000, true, false},    // only the time is looked at
      {2, "1.0", 2005, true, true},
      {3, "1.0", 2000, false, true},    // a missing destination is always copied
      {8, "1.0", 2000, true, true},     // the retest flag alone copies always
  };
  for (const Case& c : cases) {
    // Starting from an empty folder keeps the old.dll of one case from standing in for the missing
    // destination of a later one.
    fs::remove_all(standin::MapPath(std::string_view(kDir)));
    fs::create_directories(standin::MapPath(std::string_view(kDir)));
    std::string source = Module("new.dll", c.sourceVersion, "new");
    std::string destination = kDir + "\\old.dll";
    if (c.destinationExists) {
      Module("old.dll", "1.0", "old");
      SetTime(destination, 2000);
    }
    // Building a module stamps it with the current time, so the years are set after the files are
    // written. Otherwise the cases with equal times would not have equal times.
    SetTime(source, c.sourceYear);
    EXPECT_EQ(CopyNeeded(P(source), P(destination), c.flags), c.copied) << "case flags " << c.flags << " " << c.sourceVersion << " " << c.sourceYear;
    // Copy answers true as well when the test finds nothing to do; the contents tell the two
    // outcomes apart.
    ASSERT_TRUE(FileOp::Copy(P(source), P(destination), c.flags));
    EXPECT_EQ(ReadMachineFile(destination) == ReadMachineFile(source), c.copied) << "case flags " << c.flags << " " << c.sourceVersion << " " << c.sourceYear;
  }
  EXPECT_EQ(LogText(), "");
  // Comes after the check for an empty log because it writes a line itself. A time that cannot be
  // read gives 0, not a failure.
  EXPECT_EQ(FileOp::IsNewerTime(P(kDir + "\\none.dll"), P(kDir + "\\new.dll")), 0);
  EXPECT_EQ(LogText(), "FileOp::IsNewerTime: could not get file time for C:\\inst\\none.dll\r\n");
}

// Covers a destination opened without write sharing (code 32) and a missing source (code 2).
// Neither leads to the rename attempt that the lock taken by Hold sets off, so each logs one line,
// schedules no replacement and leaves no temporary file.
TEST_F(FileCopyOpTest, ACopyThatFailsForAnyOtherReasonIsNotRetried) {
  std::string source = Module("new.dll", "2.0", "new");
  std::string destination = Module("old.dll", "1.0", "old");
  HANDLE reader = CreateFileA(destination.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_FALSE(FileOp::Copy(P(source), P(destination), 0));
  CloseHandle(reader);
  EXPECT_FALSE(FileOp::Copy(P(kDir + "\\none.dll"), P(destination), 0));
  EXPECT_EQ(LogText(),
            "FileOp::Copy: CopyFile failed with code 32\r\n"
            "FileOp::Copy: CopyFile failed with code 2\r\n");
  EXPECT_TRUE(Others({"new.dll", "old.dll"}).empty());
}

TEST_F(FileCopyOpTest, ALockedDestinationThatMayBeRenamedIsReplacedAtOnce) {
  std::string source = Module("new.dll", "2.0", "new");
  std::string destination = Module("old.dll", "1.0", "old");
  std::string oldBytes = ReadMachineFile(destination);
  HANDLE user = Hold(destination, kShareAll);
  // With this flag a locked destination is compared with the source before anything is moved. Here
  // 2.0 differs from 1.0, so the old file is renamed aside and the copy is tried again under the
  // freed name.
  ASSERT_TRUE(FileOp::Copy(P(source), P(destination), kCopyRetestWhenLocked));
  EXPECT_EQ(ReadMachineFile(destination), ReadMachineFile(source));
  // The user still reads the old file through its handle.
  std::string seen(oldBytes.size(), '\0');
  DWORD got = 0;
  ASSERT_TRUE(ReadFile(user, seen.data(), DWORD(seen.size()), &got, nullptr));
  EXPECT_EQ(seen, oldBytes);
  CloseHandle(user);
  EXPECT_EQ(LogText(), "FileOp::Copy: destination file C:\\inst\\old.dll is in use.  Trying to rename it...\r\n");
  // Looked at after the handle is closed, since a file deleted while open can linger until its
  // last handle goes.
  EXPECT_TRUE(Others({"new.dll", "old.dll"}).empty());
  EXPECT_TRUE(standin::PendingDelayedMoves().empty());
}

TEST_F(FileCopyOpTest, ALockedDestinationWithTheSourcesVersionAndTimeIsLeftAlone) {
  std::string source = Module("new.dll", "1.0", "same");
  std::string destination = kDir + "\\old.dll";
  // CopyFileA carries over the last write time along with the bytes, so version and time both
  // match. Two modules built one after the other could differ in time and would then be replaced.
  ASSERT_TRUE(CopyFileA(source.c_str(), destination.c_str(), FALSE));
  HANDLE user = Hold(destination, kShareAll);
  // True with an empty log: the comparison ends the work before the rename, which would have
  // written its "is in use" line.
  EXPECT_TRUE(FileOp::Copy(P(source), P(destination), kCopyRetestWhenLocked));
  CloseHandle(user);
  EXPECT_EQ(LogText(), "");
}

TEST_F(FileCopyOpTest, ALockedDestinationThatCannotMoveIsReplacedAtTheRestart) {
  std::string source = Module("new.dll", "2.0", "new");
  std::string destination = Module("old.dll", "1.0", "old");
  std::string oldBytes = ReadMachineFile(destination);
  HANDLE user = Hold(destination, FILE_SHARE_READ | FILE_SHARE_WRITE);  // no renaming
  // Success here means that the replacement is arranged. The destination keeps its old bytes until
  // the restart, while the new ones wait in a temporary file.
  ASSERT_TRUE(FileOp::Copy(P(source), P(destination), 0));
  EXPECT_EQ(ReadMachineFile(destination), oldBytes);

  auto pending = standin::PendingDelayedMoves();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].target, destination);
  EXPECT_TRUE(pending[0].replace);
  // The temporary name is generated, so it is taken from the pending move and built into the
  // expected log text.
  std::string staged = pending[0].source;
  EXPECT_EQ(ReadMachineFile(staged), ReadMachineFile(source));
  EXPECT_EQ(LogText(),
            "FileOp::Copy: destination file C:\\inst\\old.dll is in use.  Trying to rename it...\r\n"
            "FileOp::Copy: that sucker just won't budge.  Replacing C:\\inst\\old.dll with " + staged +
                " after reboot.\r\n"
                "Attempting to move " + staged + " to C:\\inst\\old.dll on reboot.\r\n"
                "! Reboot Required: To replace locked file. Inside FileOp::replaceOnReboot; MoveFileEx call.\r\n"
                "! Reboot Required: To replace locked file. Inside FileOp::Copy.\r\n");

  CloseHandle(user);  // the restart ends every process
  auto steps = standin::SimulateRestart();
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].error, DWORD(ERROR_SUCCESS));
  EXPECT_EQ(ReadMachineFile(destination), ReadMachineFile(source));
  // The waiting file is moved, not copied, so nothing but the two modules remains.
  EXPECT_TRUE(Others({"new.dll", "old.dll"}).empty());
}

TEST_F(FileCopyOpTest, WhenTheSecondCopyFailsTheOldFileGoesBackUnderItsName) {
  std::string source = Module("new.dll", "2.0", "new");
  std::string destination = Module("old.dll", "1.0", "old");
  std::string oldBytes = ReadMachineFile(destination);
  HANDLE user = Hold(destination, kShareAll);
  // One entry for each coming copy, where 0 lets it run as usual. With the list used up, the later
  // steps run without an injected failure.
  standin::FailNextFileCopies({0, ERROR_DISK_FULL});  // the first copy meets the lock; the second fails
  ASSERT_TRUE(FileOp::Copy(P(source), P(destination), 0));
  // The old file had already been renamed aside when the second copy failed. Without the rename
  // back, the destination would be missing until the restart.
  EXPECT_EQ(ReadMachineFile(destination), oldBytes);
  auto pending = standin::PendingDelayedMoves();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].target, destination);
  EXPECT_NE(LogText().find("FileOp::Copy: second CopyFile try failed with code 112\r\n"), std::string::npos);
  CloseHandle(user);
  standin::SimulateRestart();
  EXPECT_EQ(ReadMachineFile(destination), ReadMachineFile(source));
  EXPECT_TRUE(Others({"new.dll", "old.dll"}).empty());
}

// With the rename and the delayed move both refused, Copy has no way left and answers false. The
// old file stays, the temporary file is removed and no "Reboot Required" line is written, since no
// move is pending with the system.
TEST_F(FileCopyOpTest, ARefusedDelayedMoveIsAFailureAndLeavesTheOldFile) {
  std::string source = Module("new.dll", "2.0", "new");
  std::string destination = Module("old.dll", "1.0", "old");
  std::string oldBytes = ReadMachineFile(destination);
  standin::RefuseDelayedMoves(true);
  HANDLE user = Hold(destination, FILE_SHARE_READ | FILE_SHARE_WRITE);
  EXPECT_FALSE(FileOp::Copy(P(source), P(destination), 0));
  CloseHandle(user);
  EXPECT_EQ(ReadMachineFile(destination), oldBytes);
  EXPECT_TRUE(Others({"new.dll", "old.dll"}).empty());
  EXPECT_NE(LogText().find("FileOp::replaceOnReboot: MoveFileEx failed with code 5\r\n"), std::string::npos);
  EXPECT_EQ(LogText().find("! Reboot Required"), std::string::npos);
  ASSERT_EQ(PendingRenameList().size(), 1u);
  // The line has the form target=source. "C:\inst\old.dll=" is 16 characters long, and the
  // generated source name behind it is not compared.
  EXPECT_EQ(PendingRenameList().front().Left(16), "C:\\inst\\old.dll=");

  // Later lines go at the end, and one that is there already, in any case, is not added again.
  EXPECT_FALSE(FileOp::replaceOnReboot("C:\\inst\\b.tmp", nullptr));
  EXPECT_FALSE(FileOp::replaceOnReboot("C:\\inst\\a.tmp", nullptr));
  EXPECT_FALSE(FileOp::replaceOnReboot("C:\\INST\\A.TMP", nullptr));
  std::vector<CStdStr> lines(PendingRenameList().begin(), PendingRenameList().end());
  // The lines are the one for old.dll, then b.tmp and a.tmp in the order they were asked for. The
  // upper-case repeat adds none, and a null target is written as NUL, meaning deletion.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "NUL=C:\\inst\\b.tmp");
  EXPECT_EQ(lines[2], "NUL=C:\\inst\\a.tmp");
}

TEST_F(FileCopyOpTest, DeletionNowOrAtTheRestart) {
  // A missing file is a failure and must not leave a deletion scheduled for a file that was never
  // there.
  EXPECT_FALSE(deleteFile(P(kDir + "\\missing.txt"), 0));
  EXPECT_TRUE(standin::PendingDelayedMoves().empty());

  WriteMachineFile(kDir + "\\ro.txt", "x");
  // DeleteFileA refuses a read-only file, so deleteFile has to deal with the attribute for this to
  // succeed.
  SetFileAttributesA((kDir + "\\ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(deleteFile(P(kDir + "\\ro.txt"), 0));
  EXPECT_FALSE(MachineFileExists(kDir + "\\ro.txt"));

  WriteMachineFile(kDir + "\\busy.txt", "x");
  HANDLE user = CreateFileA((kDir + "\\busy.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  // The open handle does not share deletion, so the file cannot go now. Forbidding the deferral
  // turns that into a failure with nothing scheduled; the same call with flags 0 schedules it and
  // answers true.
  EXPECT_FALSE(deleteFile(P(kDir + "\\busy.txt"), kDeleteNoDeferral));
  EXPECT_TRUE(standin::PendingDelayedMoves().empty());
  EXPECT_TRUE(deleteFile(P(kDir + "\\busy.txt"), 0));
  CloseHandle(user);
  WriteMachineFile(kDir + "\\later.txt", "x");
  // Schedules the deletion even though the file is free, so it is still there afterwards.
  EXPECT_TRUE(FileOp::Remove(P(kDir + "\\later.txt"), kDeleteAtRestart));
  EXPECT_TRUE(MachineFileExists(kDir + "\\later.txt"));
  auto pending = standin::PendingDelayedMoves();
  // The busy file and this one, in the order of the calls. The refused attempt without deferral
  // added nothing, and an empty target marks a deletion.
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[0].source, kDir + "\\busy.txt");
  EXPECT_EQ(pending[0].target, "");
  standin::SimulateRestart();
  EXPECT_FALSE(MachineFileExists(kDir + "\\busy.txt"));
  EXPECT_FALSE(MachineFileExists(kDir + "\\later.txt"));

  EXPECT_FALSE(FileOp::Remove(PathObject(), 0));
  EXPECT_NE(LogText().find("FileOp::Remove: nothin' from nothin' leaves nothin'!\r\n"), std::string::npos);
}

TEST_F(FileCopyOpTest, RefusedFolderDeletionsGoIntoABatchFileOfOurOwnLines) {
  const std::string bat = "C:\\WINDOWS\\TEMP\\unsttmp0.bat";
  // A file of this name with foreign commands must not be carried into the one that runs at the
  // restart; the expected text below holds none of these lines.
  WriteMachineFile(bat, "del /q C:\\WINDOWS\\system32\\*.*\r\ndel \"" + bat + "\"\r\n");  // not ours
  standin::RefuseDelayedMoves(true);
  // The percent sign has to be doubled in a batch file, or the command processor would take it as
  // the start of a variable and look for another folder.
  for (const char* name : {"one", "100% two"}) {
    fs::create_directories(standin::MapPath(std::string_view(kDir + "\\" + name + "\\sub")));
    PathObject folder;
    folder.SetDirectory(kDir + "\\" + name);
    EXPECT_TRUE(deleteDir(folder));  // not empty: scheduled
  }
  // The second call keeps the first one's line and moves the batch file's deletion of itself back
  // to the end. If that line came earlier, the folders after it might not be removed.
  EXPECT_EQ(ReadMachineFile(bat),
            "rmdir \"C:\\inst\\one\"\r\n"
            "rmdir \"C:\\inst\\100%% two\"\r\n"
            "del \"C:\\WINDOWS\\TEMP\\unsttmp0.bat\"\r\n");
  Registry registry;
  EXPECT_EQ(registry.ReadString("HKLM", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce", "ZemTmpDelBat"),
            "\"C:\\WINDOWS\\system32\\cmd.exe\" /C \"C:\\WINDOWS\\TEMP\\unsttmp0.bat\"");
  EXPECT_NE(LogText().find("! Reboot Required: To replace file on reboot. Inside FileOp::replaceOnReboot; "
                           "wininit.ini change.\r\n"),
            std::string::npos);

  // A name that would break out of its quotes is refused.
  EXPECT_FALSE(addToRebootBatFile("C:\\x\" & del C:\\*.* & \""));
  // The refusal leaves the lines gathered so far in place.
  EXPECT_NE(ReadMachineFile(bat).find("rmdir \"C:\\inst\\one\""), std::string::npos);
  // A batch file that cannot be replaced is not used at all.
  HANDLE holder = CreateFileA(bat.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_FALSE(addToRebootBatFile(kDir + "\\three"));
  CloseHandle(holder);
  EXPECT_NE(LogText().find("addToRebootBatFile: file C:\\WINDOWS\\TEMP\\unsttmp0.bat could not be saved!\r\n"),
            std::string::npos);

  // The 9x family runs it through command.com of the Windows folder.
  standin::registry::SetString(standin::kWindowsVersionKey, "VersionNumber", "4.10.2222");
  EXPECT_TRUE(addToRebootBatFile(kDir + "\\four"));
  EXPECT_EQ(registry.ReadString("HKLM", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce", "ZemTmpDelBat"),
            "\"C:\\WINDOWS\\command.com\" /C \"C:\\WINDOWS\\TEMP\\unsttmp0.bat\"");
}

// Builds a tree with nested folders, a read-only file, a folder link and a file link that both
// lead outside. Following either link while deleting would cost C:\precious\keep.txt, so that file
// is checked after each wipe.
TEST_F(FileCopyOpTest, WipingAFolderRemovesLinksButNothingTheyPointAt) {
  const std::string tree = kDir + "\\tree";
  fs::create_directories(standin::MapPath(std::string_view(tree + "\\a\\b")));
  fs::create_directories(standin::MapPath(std::string_view("C:\\precious")));
  WriteMachineFile("C:\\precious\\keep.txt", "keep");
  WriteMachineFile(tree + "\\top.txt", "t");
  WriteMachineFile(tree + "\\a\\b\\deep.txt", "d");
  WriteMachineFile(tree + "\\a\\ro.txt", "r");
  SetFileAttributesA((tree + "\\a\\ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  fs::create_directory_symlink(standin::MapPath(std::string_view("C:\\precious")),
                               standin::MapPath(std::string_view(tree + "\\a\\junction")));
  fs::create_symlink(standin::MapPath(std::string_view("C:\\precious\\keep.txt")),
                     standin::MapPath(std::string_view(tree + "\\file-link")));

  PathObject folder;
  // SetDirectory makes the whole path the folder. Given as a plain path, the last part counts as a
  // file name, which WipeOutDirectory refuses, as the end of this test shows.
  folder.SetDirectory(tree);
  EXPECT_TRUE(WipeOutDirectory(folder));
  EXPECT_FALSE(MachineFileExists(tree));
  EXPECT_EQ(ReadMachineFile("C:\\precious\\keep.txt"), "keep");

  // A folder that is itself a link loses the link only.
  fs::create_directory_symlink(standin::MapPath(std::string_view("C:\\precious")),
                               standin::MapPath(std::string_view(kDir + "\\linked")));
  folder.SetDirectory(kDir + "\\linked");
  EXPECT_TRUE(WipeOutDirectory(folder));
  // symlink_status looks at the link itself, so a link left behind would be noticed even if its
  // target were gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(standin::MapPath(std::string_view(kDir + "\\linked")))));
  EXPECT_EQ(ReadMachineFile("C:\\precious\\keep.txt"), "keep");
  EXPECT_EQ(LogText(), "");

  // What is in use goes at the restart, and its folders after it.
  fs::create_directories(standin::MapPath(std::string_view(tree)));
  WriteMachineFile(tree + "\\busy.txt", "b");
  HANDLE user = CreateFileA((tree + "\\busy.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  folder.SetDirectory(tree);
  // True although busy.txt is still there: its deletion and that of the folder are scheduled.
  EXPECT_TRUE(WipeOutDirectory(folder));
  CloseHandle(user);
  EXPECT_TRUE(MachineFileExists(tree + "\\busy.txt"));
  auto steps = standin::SimulateRestart();
  // The file comes first and the folder second, because a folder can be removed only once it is
  // empty.
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[1].move.source, tree);
  EXPECT_FALSE(MachineFileExists(tree));

  EXPECT_FALSE(WipeOutDirectory(P(kDir + "\\file.txt")));
  EXPECT_NE(LogText().find("WipeOutDirectory: the parameter must be a directory!  Passed: C:\\inst\\file.txt\r\n"),
            std::string::npos);
}

TEST_F(FileCopyOpTest, WipingAFolderFailsWhenAFileCanNeitherGoNowNorAtTheRestart) {
  standin::RefuseDelayedMoves(true);
  // The busy file lies once in the folder itself and once a level below, so a failure inside a
  // subfolder must also reach the final answer.
  for (const char* busy : {"\\busy.txt", "\\sub\\busy.txt"}) {
    SCOPED_TRACE(busy);
    const std::string tree = kDir + "\\tree";
    fs::create_directories(standin::MapPath(std::string_view(tree + "\\sub")));
    WriteMachineFile(tree + "\\free.txt", "f");
    WriteMachineFile(tree + busy, "b");
    HANDLE user = CreateFileA((tree + busy).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    PathObject folder;
    folder.SetDirectory(tree);
    EXPECT_FALSE(WipeOutDirectory(folder));
    CloseHandle(user);
    EXPECT_TRUE(MachineFileExists(tree + busy));
    // One file that cannot go does not stop the wipe; the others are still deleted.
    EXPECT_FALSE(MachineFileExists(tree + "\\free.txt"));
    // The failed wipe leaves the tree behind, so it is cleared here for the next round.
    fs::remove_all(standin::MapPath(std::string_view(tree)));
  }
}

TEST_F(FileCopyOpTest, TemporaryFiles) {
  // The file is created along with its name, which keeps the name from being handed out twice.
  PathObject temp = TempFileInTempDirectory();
  EXPECT_EQ(temp.GetDirectory(), "C:\\WINDOWS\\TEMP");
  EXPECT_EQ(temp.GetFileName().Left(3), "tmp");
  EXPECT_TRUE(MachineFileExists(temp.GetFullPath()));
  // The folder part of the path says where the file should go. When that folder is missing, the
  // answer is a path without a file name, so callers test HasFileName before using it.
  EXPECT_FALSE(get_temp_name(P(kDir + "\\missing\\x")).HasFileName());
  EXPECT_EQ(LogText(), "get_temp_name: GetTempFileName in directory C:\\inst\\missing failed with code 267\r\n");
}

}  // namespace
