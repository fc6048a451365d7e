// The stand-in's file services: dispositions, data, names, sharing between handles and
// processes, read-only files, folders, the current folder and the temporary folder.
#include <standin/files.h>
#include <standin/kernel_object.h>
#include <standin/system.h>
#include <win/files.h>
#include <win/handles.h>
#include <win/kernel.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "support/machine.h"

namespace {

// Runs the file calls on files in the machine's temporary folder and checks each result together
// with the last error, which is read at once because a later call may replace it. Most handles
// come from Open, while WriteMachineFile and ReadMachineFile prepare and verify contents without
// the handle under test. Handles are closed as each step ends, since an open one keeps its sharing
// claims and would make later opens or deletions fail. Host turns a Windows path into the host
// path that CheckFileSharing takes.
std::string Host(const std::string& windowsPath) { return standin::MapPath(std::string_view(windowsPath)); }

// Leaves out the security attributes and the template file, which no test here varies. The result
// is INVALID_HANDLE_VALUE on failure, not null.
HANDLE Open(const std::string& name, DWORD access, DWORD share, DWORD disposition, DWORD flags = 0) {
  return CreateFileA(name.c_str(), access, share, nullptr, disposition, flags, nullptr);
}

// Used where sharing is not the point, so that a refusal must have another cause.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Ends in a backslash, so a file name can be appended directly.
const std::string kTemp = "C:\\WINDOWS\\TEMP\\";

class FilesTest : public zbtest::MachineTest {};

TEST_F(FilesTest, DispositionsCreateOpenAndTruncateAsThePlatformDoes) {
  struct Case {
    const char* name;
    DWORD disposition;
    DWORD error;      // 0: the open succeeds
    DWORD lastError;  // last error after a successful open
    // What the file holds afterwards. Null is for failed opens that leave no file to read; a row
    // that succeeds needs a string, because its content is always compared.
    const char* content;
  } cases[] = {
      {"old.txt", CREATE_NEW, ERROR_FILE_EXISTS, 0, "12345"},
      {"new.txt", CREATE_NEW, 0, 0, ""},
      {"old.txt", CREATE_ALWAYS, 0, ERROR_ALREADY_EXISTS, ""},
      {"new.txt", CREATE_ALWAYS, 0, 0, ""},
      {"old.txt", OPEN_EXISTING, 0, 0, "12345"},
      {"new.txt", OPEN_EXISTING, ERROR_FILE_NOT_FOUND, 0, nullptr},
      {"nofolder\\new.txt", OPEN_EXISTING, ERROR_PATH_NOT_FOUND, 0, nullptr},
      {"nofolder\\new.txt", CREATE_ALWAYS, ERROR_PATH_NOT_FOUND, 0, nullptr},
      {"old.txt", OPEN_ALWAYS, 0, ERROR_ALREADY_EXISTS, "12345"},
      {"new.txt", OPEN_ALWAYS, 0, 0, ""},
      {"old.txt", TRUNCATE_EXISTING, 0, 0, ""},
      {"new.txt", TRUNCATE_EXISTING, ERROR_FILE_NOT_FOUND, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " disposition " + std::to_string(c.disposition));
    // Each case starts with old.txt holding five bytes and new.txt absent, so the rows do not
    // depend on their order. The deletion may find nothing, and its result is ignored.
    WriteMachineFile(kTemp + "old.txt", "12345");
    DeleteFileA((kTemp + "new.txt").c_str());
    // Write access is needed for TRUNCATE_EXISTING, so every row asks for it.
    HANDLE file = Open(kTemp + c.name, GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
    if (c.error) {
      EXPECT_EQ(file, INVALID_HANDLE_VALUE);
      EXPECT_EQ(GetLastError(), c.error);
      // A refused CREATE_NEW must leave the existing file as it was.
      if (c.content) {
        EXPECT_EQ(ReadMachineFile(kTemp + c.name), c.content);
      }
      continue;
    }
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The deletion above can leave ERROR_FILE_NOT_FOUND behind, so a 0 here shows that the open
    // itself reset the last error.
    EXPECT_EQ(GetLastError(), c.lastError);
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(ReadMachineFile(kTemp + c.name), c.content);
  }
  EXPECT_EQ(standin::LiveObjects("file"), 0u);
}

TEST_F(FilesTest, DataGoesThroughPointerSizeAndEnd) {
  HANDLE file = Open(kTemp + "data.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(file, "hello world", 11, &n, nullptr));
  EXPECT_EQ(n, 11u);
  // Starts at 7 so that the 0 expected below must have been written by the call.
  DWORD high = 7;
  EXPECT_EQ(GetFileSize(file, &high), 11u);
  EXPECT_EQ(high, 0u);

  // Five back from the end of 11 bytes is offset 6, where "world" begins.
  EXPECT_EQ(SetFilePointer(file, -5, nullptr, FILE_END), 6u);
  char buffer[16] = {};
  // Sixteen bytes are asked for and five remain: a short read succeeds, and n tells how much of
  // the buffer is valid.
  ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &n, nullptr));
  EXPECT_EQ(std::string(buffer, n), "world");
  ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &n, nullptr));  // the end: TRUE, nothing read
  EXPECT_EQ(n, 0u);

  EXPECT_EQ(SetFilePointer(file, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
  // A move by zero only reports the pointer, which the reads left at 11.
  EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), 11u);  // unchanged by the refused move

  EXPECT_EQ(SetFilePointer(file, 5, nullptr, FILE_BEGIN), 5u);
  // The file is cut at the pointer, so offset 5 leaves "hello".
  EXPECT_TRUE(SetEndOfFile(file));
  EXPECT_TRUE(FlushFileBuffers(file));
  EXPECT_TRUE(CloseHandle(file));
  EXPECT_EQ(ReadMachineFile(kTemp + "data.bin"), "hello");

  // A handle that may only append writes at the end wherever its pointer stands.
  file = Open(kTemp + "data.bin", FILE_APPEND_DATA, kShareAll, OPEN_EXISTING);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // An ordinary write would now replace the "h"; the content "hello!" further down shows that the
  // append went to the end.
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  EXPECT_TRUE(WriteFile(file, "!", 1, &n, nullptr));
  // The right to append brings no right to read.
  EXPECT_FALSE(ReadFile(file, buffer, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(CloseHandle(file));
  EXPECT_EQ(ReadMachineFile(kTemp + "data.bin"), "hello!");

  file = Open(kTemp + "data.bin", GENERIC_READ, kShareAll, OPEN_EXISTING);
  EXPECT_FALSE(WriteFile(file, "x", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // Changing the length needs write access just as writing does.
  EXPECT_FALSE(SetEndOfFile(file));
  CloseHandle(file);
  // The handle was closed just above, and nothing has been opened since that could have taken its
  // value.
  EXPECT_FALSE(ReadFile(file, buffer, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(FilesTest, NamesMatchWithoutCaseAndRefuseWhatNoNameMayHold) {
  WriteMachineFile(kTemp + "Report.TXT", "r");
  HANDLE file = Open("c:\\windows\\temp\\REPORT.txt", GENERIC_READ, kShareAll, OPEN_EXISTING);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  // Forward slashes separate folders as well as backslashes do.
  file = Open("C:/WINDOWS/TEMP/report.txt", GENERIC_READ, kShareAll, OPEN_EXISTING);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);

  // An ANSI name is taken in the active code page (1252: E9 is e acute).
  file = Open(kTemp + "caf\xE9.txt", GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  // Looks on the host directly, past the caseless matching: the single byte E9 must have been
  // stored as the UTF-8 pair C3 A9.
  EXPECT_TRUE(std::ifstream(standin::SystemRootHost() + "/c/WINDOWS/TEMP/caf\xC3\xA9.txt").good());

  // Bad characters, a network path, an empty name, a missing folder, an overlong name and a file
  // name ending in a backslash each have their own row. The literal "a\x01" "b" is split because
  // \x01b would be read as one escape, the character 1B.
  struct Case {
    std::string name;
    DWORD error;
  } refused[] = {
      {kTemp + "a*b", ERROR_INVALID_NAME},        {kTemp + "a?b", ERROR_INVALID_NAME},
      {kTemp + "a|b", ERROR_INVALID_NAME},        {kTemp + "a:b", ERROR_INVALID_NAME},
      {kTemp + "a\x01" "b", ERROR_INVALID_NAME},  {"\\\\server\\share\\f.txt", ERROR_BAD_NETPATH},
      {"", ERROR_PATH_NOT_FOUND},                 {"C:\\..\\..\\etc\\passwd", ERROR_PATH_NOT_FOUND},
      {kTemp + std::string(300, 'x'), ERROR_FILENAME_EXCED_RANGE},
      {kTemp + "Report.TXT\\", ERROR_INVALID_NAME},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    // OPEN_ALWAYS would create a missing file, so an acceptable name could not fail merely because
    // nothing is there.
    EXPECT_EQ(Open(c.name, GENERIC_READ, kShareAll, OPEN_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST_F(FilesTest, HandlesShareAsTheirModesAllow) {
  constexpr DWORD R = GENERIC_READ, W = GENERIC_WRITE;
  constexpr DWORD SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE, SD = FILE_SHARE_DELETE;
  // Two opens fit when each one's access is covered by the other's share mode, so the check runs
  // both ways. In the fifth row the first handle shares everything the reader needs, but the
  // reader shares only reading and the first one writes: refused. Access of 0 or
  // FILE_READ_ATTRIBUTES makes no claim and meets none, while DELETE counts and needs
  // FILE_SHARE_DELETE from the other side.
  struct Case {
    DWORD firstAccess, firstShare, secondAccess, secondShare;
    bool fits;
  } cases[] = {
      {R, SR, R, SR, true},
      {R, SR, W, SR | SW, false},       // the first does not share writing
      {W, 0, R, SR | SW, false},        // the first shares nothing
      {R, SR | SW, W, SR | SW, true},
      {W, SR | SW, R, SR, false},       // the second refuses a writer that is already there
      {R, 0, 0, 0, true},               // an open without data access takes no part
      {0, 0, W, 0, true},
      {FILE_READ_ATTRIBUTES, 0, R | W, 0, true},
      {R | W, SR | SW, DELETE, SR | SW | SD, false},
      {R, SR | SD, DELETE, SR | SW | SD, true},
  };
  WriteMachineFile(kTemp + "shared.txt", "s");
  for (const Case& c : cases) {
    SCOPED_TRACE("first " + std::to_string(c.firstAccess) + "/" + std::to_string(c.firstShare) + " second " +
                 std::to_string(c.secondAccess) + "/" + std::to_string(c.secondShare));
    HANDLE first = Open(kTemp + "shared.txt", c.firstAccess, c.firstShare, OPEN_EXISTING);
    // Also shows that the previous case left no claim behind, since all cases use the same file.
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    // Asked while only the first handle is open, so the answer must agree with what the real open
    // below meets.
    EXPECT_EQ(standin::CheckFileSharing(Host(kTemp + "shared.txt"), c.secondAccess, c.secondShare),
              c.fits ? ERROR_SUCCESS : ERROR_SHARING_VIOLATION);
    HANDLE second = Open(kTemp + "shared.txt", c.secondAccess, c.secondShare, OPEN_EXISTING);
    if (c.fits) {
      EXPECT_NE(second, INVALID_HANDLE_VALUE);
      CloseHandle(second);
    } else {
      EXPECT_EQ(second, INVALID_HANDLE_VALUE);
      EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    }
    CloseHandle(first);
    // Closing the first handle ends its claims.
    second = Open(kTemp + "shared.txt", c.secondAccess, c.secondShare, OPEN_EXISTING);
    // Rows refused above succeed here, because the same access and share mode now meet no other
    // handle.
    EXPECT_NE(second, INVALID_HANDLE_VALUE);
    CloseHandle(second);
  }
}

TEST_F(FilesTest, SharingHoldsBetweenProcesses) {
  WriteMachineFile(kTemp + "locked.txt", "l");
  // One pipe for each direction: the child reports that it has the file, and the parent tells it
  // when to let go.
  int toParent[2], toChild[2];
  ASSERT_EQ(pipe(toParent), 0);
  ASSERT_EQ(pipe(toChild), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Share mode 0 shuts out every other open with data access. The child reports the outcome as a
    // byte, because a failed expectation in its copy of the test would not reach the parent.
    HANDLE file = Open(kTemp + "locked.txt", GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
    char ok = file != INVALID_HANDLE_VALUE ? 'y' : 'n';
    (void)!write(toParent[1], &ok, 1);
    (void)!read(toChild[0], &ok, 1);  // hold the file until the parent is done
    // Ends the child without running the test program's exit handlers a second time. The file is
    // left open on purpose, so that the end of the process has to release it.
    _exit(0);
  }
  char ok = 0;
  // Blocks until the child has tried its open; otherwise the parent could get to the file first.
  ASSERT_EQ(read(toParent[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  // This open shares everything, so the refusal comes from the child's share mode.
  EXPECT_EQ(Open(kTemp + "locked.txt", GENERIC_READ, kShareAll, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  // Deletion needs every open handle to share it, and the child's shares nothing.
  EXPECT_FALSE(DeleteFileA((kTemp + "locked.txt").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  HANDLE probe = Open(kTemp + "locked.txt", 0, 0, OPEN_EXISTING);  // no data access: no conflict
  EXPECT_NE(probe, INVALID_HANDLE_VALUE);
  CloseHandle(probe);

  ASSERT_EQ(write(toChild[1], "x", 1), 1);
  int status = 0;
  // The child must be gone before the next open, or its claim might still stand.
  waitpid(child, &status, 0);
  HANDLE file = Open(kTemp + "locked.txt", GENERIC_READ, 0, OPEN_EXISTING);  // the claims died with the process
  EXPECT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  EXPECT_TRUE(DeleteFileA((kTemp + "locked.txt").c_str()));
}

TEST_F(FilesTest, ReadOnlyFilesRefuseWritesAndDeletion) {
  const std::string name = kTemp + "ro.txt";
  WriteMachineFile(name, "keep");
  // Confirms that the attribute is clear at first, so the later check shows the effect of setting
  // it.
  EXPECT_EQ(GetFileAttributesA(name.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  ASSERT_TRUE(SetFileAttributesA(name.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_NE(GetFileAttributesA(name.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);

  EXPECT_EQ(Open(name, GENERIC_WRITE, kShareAll, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // Only reading is asked for, but CREATE_ALWAYS would replace the content, so a read-only file
  // refuses it too.
  EXPECT_EQ(Open(name, GENERIC_READ, kShareAll, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(DeleteFileA(name.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  HANDLE reader = Open(name, GENERIC_READ, kShareAll, OPEN_EXISTING);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE);
  CloseHandle(reader);
  // Neither refused open may have emptied the file on its way to failing.
  EXPECT_EQ(ReadMachineFile(name), "keep");

  // Takes the read-only mark off again; without this the deletion would be refused as above.
  ASSERT_TRUE(SetFileAttributesA(name.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(DeleteFileA(name.c_str()));
  EXPECT_FALSE(DeleteFileA(name.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // A missing folder gives a different error from a missing file in an existing folder.
  EXPECT_FALSE(DeleteFileA("C:\\nofolder\\x.txt"));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

  // An open that shares deletion lets the file go.
  WriteMachineFile(name, "x");
  HANDLE shared = Open(name, GENERIC_READ, kShareAll, OPEN_EXISTING);
  // The handle is still open here; its share mode includes FILE_SHARE_DELETE, which is what
  // permits the deletion.
  EXPECT_TRUE(DeleteFileA(name.c_str()));
  CloseHandle(shared);
}

TEST_F(FilesTest, FoldersAreMadeAndRemovedWithThePlatformsErrors) {
  const std::string folder = kTemp + "sub";
  EXPECT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  // A trailing backslash names the same folder, so this is a second attempt at it.
  EXPECT_FALSE(CreateDirectoryA((folder + "\\").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // Only the last part is created; the missing parent "a" is not made along the way.
  EXPECT_FALSE(CreateDirectoryA((kTemp + "a\\b").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(CreateDirectoryA("Q:\\", nullptr));  // drives are not made
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  // Compared as a whole, so no other attribute may be set. The trailing backslash is fine on a
  // folder but invalid on a file, as the check on f.txt shows.
  EXPECT_EQ(GetFileAttributesA((folder + "\\").c_str()), FILE_ATTRIBUTE_DIRECTORY);

  WriteMachineFile(folder + "\\f.txt", "f");
  EXPECT_EQ(GetFileAttributesA((folder + "\\f.txt\\").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
  EXPECT_EQ(GetFileAttributesA((folder + "\\g.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // Needs f.txt still inside; the file is removed only further down.
  EXPECT_FALSE(RemoveDirectoryA(folder.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
  // Each removal call refuses the other's kind, with different errors: ERROR_DIRECTORY for a file
  // here, ERROR_ACCESS_DENIED for a folder given to DeleteFileA.
  EXPECT_FALSE(RemoveDirectoryA((folder + "\\f.txt").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
  EXPECT_FALSE(DeleteFileA(folder.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

  // A folder opens as a file only with backup semantics, and then holds no data.
  EXPECT_EQ(Open(folder, GENERIC_READ, kShareAll, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  HANDLE handle = Open(folder, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  // Empties the folder first, so that the refusal that follows is due to the open handle and not
  // to its contents.
  EXPECT_TRUE(DeleteFileA((folder + "\\f.txt").c_str()));
  EXPECT_FALSE(RemoveDirectoryA(folder.c_str()));  // the open handle does not share deletion
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  CloseHandle(handle);

  ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
  EXPECT_FALSE(RemoveDirectoryA(folder.c_str()));  // the process holds its current folder
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  // Moving the current folder elsewhere gives up the hold, and the removal then succeeds.
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\WINDOWS"));
  EXPECT_TRUE(RemoveDirectoryA(folder.c_str()));
  EXPECT_FALSE(RemoveDirectoryA(folder.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(RemoveDirectoryA("C:\\"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(FilesTest, CurrentAndTemporaryFoldersFollowTheSizeRule) {
  char buffer[MAX_PATH] = {};
  // On success the count leaves out the terminator: "C:\WINDOWS" is 10 characters. A buffer of 10
  // has no room for the zero, so the next call asks for 11.
  EXPECT_EQ(GetCurrentDirectoryA(MAX_PATH, buffer), 10u);
  EXPECT_STREQ(buffer, "C:\\WINDOWS");
  EXPECT_EQ(GetCurrentDirectoryA(10, buffer), 11u);  // too small: the size with the terminator

  ASSERT_TRUE(SetCurrentDirectoryA("temp"));  // relative, and in any case
  GetCurrentDirectoryA(MAX_PATH, buffer);
  EXPECT_STREQ(buffer, "C:\\WINDOWS\\TEMP");
  HANDLE file = Open("rel.txt", GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  // Checks by full path that the relative name landed in the current folder.
  EXPECT_NE(GetFileAttributesA("C:\\WINDOWS\\TEMP\\rel.txt"), INVALID_FILE_ATTRIBUTES);
  ASSERT_TRUE(SetCurrentDirectoryA(".."));
  GetCurrentDirectoryA(MAX_PATH, buffer);
  EXPECT_STREQ(buffer, "C:\\WINDOWS");
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\"));
  GetCurrentDirectoryA(MAX_PATH, buffer);
  // The drive's root keeps its backslash, while other folders are reported without one.
  EXPECT_STREQ(buffer, "C:\\");

  // A missing last part gives ERROR_FILE_NOT_FOUND, a missing folder before it
  // ERROR_PATH_NOT_FOUND.
  EXPECT_FALSE(SetCurrentDirectoryA("C:\\missing"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(SetCurrentDirectoryA("C:\\missing\\deeper"));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  // Uses the rel.txt created above: the path exists but is no folder.
  EXPECT_FALSE(SetCurrentDirectoryA("C:\\WINDOWS\\TEMP\\rel.txt"));
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
  EXPECT_FALSE(SetCurrentDirectoryA("\\\\server\\share\\"));
  EXPECT_EQ(GetLastError(), ERROR_BAD_NETPATH);

  // Unlike the current folder, this path ends in a backslash, which makes 16 characters; a buffer
  // of 16 is therefore one short and gives 17.
  EXPECT_EQ(GetTempPathA(MAX_PATH, buffer), 16u);
  EXPECT_STREQ(buffer, "C:\\WINDOWS\\TEMP\\");
  EXPECT_EQ(GetTempPathA(16, buffer), 17u);
  WCHAR wide[MAX_PATH] = {};
  // The wide call counts characters, not bytes, so the result is again 16.
  EXPECT_EQ(GetTempPathW(MAX_PATH, wide), 16u);
  EXPECT_EQ(std::u16string(wide), u"C:\\WINDOWS\\TEMP\\");
}

}  // namespace
