// The stand-in's copies, moves, delayed moves and the simulated restart, byte-range
// locks, file times, temporary and short names, and version information of files.
#include <standin/files.h>
#include <standin/restart.h>
#include <standin/system.h>
#include <standin/version_info.h>
#include <win/files.h>
#include <win/handles.h>
#include <win/kernel.h>
#include <win/version.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "support/machine.h"

namespace {

std::string Host(const std::string& windowsPath) { return standin::MapPath(std::string_view(windowsPath)); }

// Leaves the caller to compare the result with INVALID_HANDLE_VALUE and to close it. The
// disposition defaults to opening an existing file, so a mistyped name fails instead of creating
// one.
HANDLE Open(const std::string& name, DWORD access, DWORD share, DWORD disposition = OPEN_EXISTING) {
  return CreateFileA(name.c_str(), access, share, nullptr, disposition, 0, nullptr);
}

// Asks for no access rights at all, which is enough to read a file's times.
FILETIME LastWrite(const std::string& name) {
  FILETIME time = {};
  HANDLE file = Open(name, 0, FILE_SHARE_READ);
  EXPECT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
  EXPECT_TRUE(GetFileTime(file, nullptr, nullptr, &time));
  CloseHandle(file);
  return time;
}

// The third field of SYSTEMTIME is the day of the week. It stays 0 because SystemTimeToFileTime
// ignores it.
FILETIME At(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0) {
  SYSTEMTIME st = {year, month, 0, day, hour, minute, second, 0};
  FILETIME ft = {};
  EXPECT_TRUE(SystemTimeToFileTime(&st, &ft));
  return ft;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Ends in a backslash so that a file name can be appended directly.
const std::string kTemp = "C:\\WINDOWS\\TEMP\\";

// The tests check the error code directly after the call that failed, since a later call may
// overwrite the value GetLastError returns.
class FileCopyTest : public zbtest::MachineTest {};

TEST_F(FileCopyTest, CopyCarriesDataTimeAndReadOnlyAndLeavesNoPartialFile) {
  WriteMachineFile(kTemp + "a.bin", "new content");
  // Opened with no sharing, so the handle has to be closed before the copy below can read the
  // file.
  HANDLE a = Open(kTemp + "a.bin", GENERIC_WRITE, 0);
  FILETIME stamp = At(2004, 2, 29, 12, 30, 15);
  ASSERT_TRUE(SetFileTime(a, nullptr, nullptr, &stamp));
  CloseHandle(a);

  // The old target is longer than the source, so a copy that failed to cut it off would leave a
  // visible tail.
  WriteMachineFile(kTemp + "b.bin", "an older and longer content");
  ASSERT_TRUE(CopyFileA((kTemp + "a.bin").c_str(), (kTemp + "b.bin").c_str(), FALSE));
  EXPECT_EQ(ReadMachineFile(kTemp + "b.bin"), "new content");
  FILETIME copied = LastWrite(kTemp + "b.bin");
  EXPECT_EQ(CompareFileTime(&stamp, &copied), 0);

  // TRUE as the last argument forbids replacing an existing target.
  EXPECT_FALSE(CopyFileA((kTemp + "a.bin").c_str(), (kTemp + "b.bin").c_str(), TRUE));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_EXISTS));
  EXPECT_FALSE(CopyFileA((kTemp + "none.bin").c_str(), (kTemp + "c.bin").c_str(), FALSE));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  // A copy that fails for want of a source must not leave an empty target behind.
  EXPECT_FALSE(MachineFileExists(kTemp + "c.bin"));
  EXPECT_FALSE(CopyFileA((kTemp + "a.bin").c_str(), (kTemp + "a.bin").c_str(), FALSE));  // onto itself
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
  // The refused copy onto itself must not have emptied the file by opening it as a target.
  EXPECT_EQ(ReadMachineFile(kTemp + "a.bin"), "new content");

  // A read-only source gives a read-only copy, which refuses the next copy.
  ASSERT_TRUE(SetFileAttributesA((kTemp + "a.bin").c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(CopyFileA((kTemp + "a.bin").c_str(), (kTemp + "c.bin").c_str(), FALSE));
  EXPECT_TRUE(GetFileAttributesA((kTemp + "c.bin").c_str()) & FILE_ATTRIBUTE_READONLY);
  // Allowing replacement does not override the read-only attribute that c.bin took over from
  // a.bin.
  EXPECT_FALSE(CopyFileA((kTemp + "a.bin").c_str(), (kTemp + "c.bin").c_str(), FALSE));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
}

TEST_F(FileCopyTest, AFileInUseRefusesToBeReplacedButMayBeRenamedWhenItSharesDeletion) {
  WriteMachineFile(kTemp + "new.dll", "new");
  WriteMachineFile(kTemp + "old.dll", "old");
  std::string from = kTemp + "new.dll", to = kTemp + "old.dll";

  // An open that refuses writing: a sharing violation.
  HANDLE reader = Open(to, GENERIC_READ, FILE_SHARE_READ);
  // The reader shares reading only, while the copy needs to write to the target.
  EXPECT_FALSE(CopyFileA(from.c_str(), to.c_str(), FALSE));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
  CloseHandle(reader);

  // An open that shares everything but holds a lock: a lock violation, the file whole.
  HANDLE user = Open(to, GENERIC_READ, kShareAll);
  // Locks just the first byte. Sharing lets the copy open the file, so the lock is what stops it.
  ASSERT_TRUE(LockFile(user, 0, 0, 1, 0));
  EXPECT_FALSE(CopyFileA(from.c_str(), to.c_str(), FALSE));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_LOCK_VIOLATION));
  // The old content proves that the target was not cut off before the lock was noticed.
  EXPECT_EQ(ReadMachineFile(to), "old");
  // Renaming it is allowed, and the name is then free for the copy.
  ASSERT_TRUE(MoveFileA(to.c_str(), (kTemp + "moved.dll").c_str()));
  // The open handle and its lock moved away with the renamed file, so the new file under the old
  // name is not affected by them. This is how a file in use can be replaced.
  ASSERT_TRUE(CopyFileA(from.c_str(), to.c_str(), FALSE));
  EXPECT_EQ(ReadMachineFile(to), "new");
  // The handle still refers to the same file under its new name, so the lock is released with the
  // same range.
  EXPECT_TRUE(UnlockFile(user, 0, 0, 1, 0));
  CloseHandle(user);
  // With the lock gone and the handle closed, the renamed file can be overwritten like any other.
  ASSERT_TRUE(CopyFileA(from.c_str(), (kTemp + "moved.dll").c_str(), FALSE));

  // Without shared deletion it cannot be renamed either.
  HANDLE holder = Open(to, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
  // The holder shares reading and writing but not deletion, and a rename needs the latter.
  EXPECT_FALSE(MoveFileA(to.c_str(), (kTemp + "other.dll").c_str()));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
  CloseHandle(holder);
}

TEST_F(FileCopyTest, MovesReplaceOnlyFilesAndOnlyWhenAsked) {
  WriteMachineFile(kTemp + "a.txt", "a");
  WriteMachineFile(kTemp + "b.txt", "b");
  ASSERT_TRUE(CreateDirectoryA((kTemp + "dir").c_str(), nullptr));
  EXPECT_FALSE(MoveFileA((kTemp + "a.txt").c_str(), (kTemp + "b.txt").c_str()));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
  // The replace flag covers files only; a folder as the target is refused even with it.
  EXPECT_FALSE(MoveFileExA((kTemp + "a.txt").c_str(), (kTemp + "dir").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  ASSERT_TRUE(MoveFileExA((kTemp + "a.txt").c_str(), (kTemp + "b.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(ReadMachineFile(kTemp + "b.txt"), "a");
  EXPECT_FALSE(MachineFileExists(kTemp + "a.txt"));
  // a.txt became b.txt in the move above, so the source is missing here.
  EXPECT_FALSE(MoveFileA((kTemp + "a.txt").c_str(), (kTemp + "c.txt").c_str()));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  // A missing folder in the target gives a different error from a missing source file.
  EXPECT_FALSE(MoveFileA((kTemp + "b.txt").c_str(), (kTemp + "missing\\c.txt").c_str()));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
  ASSERT_TRUE(MoveFileA((kTemp + "dir").c_str(), (kTemp + "dir2").c_str()));  // folders move too
  EXPECT_TRUE(MachineFileExists(kTemp + "dir2"));
}

TEST_F(FileCopyTest, DelayedMovesWaitForTheRestartAndRunInOrder) {
  WriteMachineFile(kTemp + "staged.tmp", "new");
  WriteMachineFile(kTemp + "target.dll", "old");
  WriteMachineFile(kTemp + "keep.tmp", "keep");
  WriteMachineFile(kTemp + "stale.tmp", "stale");
  ASSERT_TRUE(CreateDirectoryA((kTemp + "empty").c_str(), nullptr));
  ASSERT_TRUE(MoveFileExA((kTemp + "staged.tmp").c_str(), (kTemp + "target.dll").c_str(),
                          MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING));
  // Queued without the replace flag. Being accepted now says nothing about success: the existing
  // target is met only at the restart.
  ASSERT_TRUE(MoveFileExA((kTemp + "keep.tmp").c_str(), (kTemp + "target.dll").c_str(), MOVEFILE_DELAY_UNTIL_REBOOT));
  // A null target asks for deletion at the restart, for a file here and for an empty folder below.
  ASSERT_TRUE(MoveFileExA((kTemp + "stale.tmp").c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
  ASSERT_TRUE(MoveFileExA((kTemp + "empty").c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
  // A delayed move cannot be combined with permission to copy. The call fails at once and queues
  // nothing, which is why four entries are expected below and not five.
  EXPECT_FALSE(MoveFileExA((kTemp + "keep.tmp").c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_COPY_ALLOWED));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

  // Nothing moved yet; the list is what the platform keeps.
  EXPECT_EQ(ReadMachineFile(kTemp + "target.dll"), "old");
  auto pending = standin::PendingDelayedMoves();
  ASSERT_EQ(pending.size(), 4u);
  EXPECT_EQ(pending[0].source, "C:\\WINDOWS\\TEMP\\staged.tmp");
  EXPECT_EQ(pending[0].target, "C:\\WINDOWS\\TEMP\\target.dll");
  EXPECT_TRUE(pending[0].replace);
  EXPECT_FALSE(pending[1].replace);
  // A queued deletion is listed with an empty target.
  EXPECT_EQ(pending[2].target, "");

  // Returns one result for each queued entry, in the order in which they were queued.
  auto steps = standin::SimulateRestart();
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[0].error, DWORD(ERROR_SUCCESS));
  // By now the first step has put the new target.dll in place, and this move may not replace it.
  // The failure does not stop the two deletions after it.
  EXPECT_EQ(steps[1].error, DWORD(ERROR_ALREADY_EXISTS));  // no replacement asked
  EXPECT_EQ(steps[2].error, DWORD(ERROR_SUCCESS));
  EXPECT_EQ(steps[3].error, DWORD(ERROR_SUCCESS));
  EXPECT_EQ(ReadMachineFile(kTemp + "target.dll"), "new");
  // A move that failed at the restart leaves its source where it was.
  EXPECT_EQ(ReadMachineFile(kTemp + "keep.tmp"), "keep");
  EXPECT_FALSE(MachineFileExists(kTemp + "stale.tmp"));
  EXPECT_FALSE(MachineFileExists(kTemp + "empty"));
  EXPECT_TRUE(standin::PendingDelayedMoves().empty());
  // The first restart used up the list, the failed entry included, so a second one has nothing to
  // do.
  EXPECT_TRUE(standin::SimulateRestart().empty());

  standin::RefuseDelayedMoves(true);
  EXPECT_FALSE(MoveFileExA((kTemp + "keep.tmp").c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(standin::PendingDelayedMoves().empty());
}

TEST_F(FileCopyTest, FileTimesAndCalendarTimes) {
  // The third number in each time is the day of the week, not the day. The cases cover the leap
  // rule (2000 has a 29 February, 1900 does not), a month, a day and an hour out of range, and
  // both sides of the first valid year, 1601.
  struct Case {
    SYSTEMTIME time;
    bool valid;
  } cases[] = {
      {{1601, 1, 0, 1, 0, 0, 0, 0}, true},       {{2000, 2, 0, 29, 23, 59, 59, 999}, true},
      {{1900, 2, 0, 29, 0, 0, 0, 0}, false},     {{2001, 13, 0, 1, 0, 0, 0, 0}, false},
      {{2001, 4, 0, 31, 0, 0, 0, 0}, false},     {{2001, 1, 0, 1, 24, 0, 0, 0}, false},
      {{2050, 12, 0, 31, 12, 0, 0, 0}, true},    {{1600, 12, 0, 31, 0, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    FILETIME ft = {};
    EXPECT_EQ(SystemTimeToFileTime(&c.time, &ft) != FALSE, c.valid) << c.time.wYear << "-" << c.time.wMonth;
    // A rejected time leaves nothing to convert back.
    if (!c.valid) continue;
    SYSTEMTIME back = {};
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_EQ(back.wYear, c.time.wYear);
    EXPECT_EQ(back.wMonth, c.time.wMonth);
    EXPECT_EQ(back.wDay, c.time.wDay);
    EXPECT_EQ(back.wSecond, c.time.wSecond);
    EXPECT_EQ(back.wMilliseconds, c.time.wMilliseconds);
  }
  // FILETIME counts from the start of 1601, so this date is zero in both halves.
  FILETIME first = At(1601, 1, 1);
  EXPECT_EQ(first.dwLowDateTime, 0u);
  EXPECT_EQ(first.dwHighDateTime, 0u);
  SYSTEMTIME day = {};
  FILETIME known = At(2024, 6, 14);  // a Friday
  FileTimeToSystemTime(&known, &day);
  // Days count from Sunday as 0, so Friday is 5. At passed 0, so the value comes from the date
  // itself.
  EXPECT_EQ(day.wDayOfWeek, 5);

  WriteMachineFile(kTemp + "t.txt", "t");
  HANDLE reader = Open(kTemp + "t.txt", GENERIC_READ, kShareAll);
  // Lies beyond January 2038, where a signed 32-bit count of seconds since 1970 runs out.
  FILETIME later = At(2050, 12, 31, 12);
  EXPECT_FALSE(SetFileTime(reader, nullptr, nullptr, &later));  // needs write access
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  CloseHandle(reader);
  // The right to write attributes is enough to set times; write access to the data is not needed.
  HANDLE writer = Open(kTemp + "t.txt", FILE_WRITE_ATTRIBUTES, kShareAll);
  ASSERT_TRUE(SetFileTime(writer, nullptr, nullptr, &later));
  CloseHandle(writer);
  FILETIME read = LastWrite(kTemp + "t.txt");
  EXPECT_EQ(CompareFileTime(&read, &later), 0);
  // The result is -1, 0 or 1, the earlier time first giving -1.
  EXPECT_EQ(CompareFileTime(&first, &later), -1);
  EXPECT_EQ(CompareFileTime(&later, &first), 1);
}

TEST_F(FileCopyTest, TemporaryNamesAreNewFilesAndShortNamesAreStable) {
  char first[MAX_PATH] = "", second[MAX_PATH] = "";
  // Only three letters of the prefix are used, so "tmpxyz" yields a name starting with tmp. The
  // two calls also differ in the folder's trailing backslash, which makes no difference to the
  // form of the name.
  UINT a = GetTempFileNameA("C:\\WINDOWS\\TEMP", "tmpxyz", 0, first);
  UINT b = GetTempFileNameA("C:\\WINDOWS\\TEMP\\", "tmp", 0, second);
  // Zero means failure; otherwise the result is the number used in the name.
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_STRNE(first, second);
  EXPECT_EQ(std::string(first).rfind("C:\\WINDOWS\\TEMP\\tmp", 0), 0u);
  EXPECT_EQ(std::string(first).substr(std::string(first).size() - 4), ".TMP");
  EXPECT_TRUE(MachineFileExists(first));
  // With 0 as the number, the call creates the file, empty, and so reserves the name.
  EXPECT_EQ(ReadMachineFile(first), "");
  char formed[MAX_PATH] = "";
  EXPECT_EQ(GetTempFileNameA("C:\\WINDOWS\\TEMP", "abc", 0x1A2B, formed), 0x1A2Bu);
  EXPECT_STREQ(formed, "C:\\WINDOWS\\TEMP\\abc1A2B.TMP");
  EXPECT_FALSE(MachineFileExists(formed));  // a given number only forms the name
  // A folder that does not exist is an error of its own, neither "file not found" nor "path not
  // found".
  EXPECT_EQ(GetTempFileNameA("C:\\WINDOWS\\nowhere", "tmp", 0, formed), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_DIRECTORY));

  std::filesystem::create_directories(Host("C:\\Program Files\\Long Folder Name"));
  // The two names agree in their first six letters once the space is dropped, so their short names
  // can differ only in the number after the tilde.
  WriteMachineFile("C:\\Program Files\\Long Folder Name\\driver settings.ini", "");
  WriteMachineFile("C:\\Program Files\\Long Folder Name\\driver setup.ini", "");
  char shortName[MAX_PATH] = "";
  DWORD length = GetShortPathNameA("C:\\Program Files\\Long Folder Name\\driver setup.ini", shortName, MAX_PATH);
  // This file is asked for first and still gets number 2, so the number does not depend on the
  // order of the queries.
  EXPECT_STREQ(shortName, "C:\\PROGRA~1\\LONGFO~1\\DRIVER~2.INI");
  // On success the length excludes the terminating NUL.
  EXPECT_EQ(length, strlen(shortName));
  GetShortPathNameA("C:\\Program Files\\Long Folder Name\\driver settings.ini", shortName, MAX_PATH);
  EXPECT_STREQ(shortName, "C:\\PROGRA~1\\LONGFO~1\\DRIVER~1.INI");
  GetShortPathNameA("c:\\windows\\system32", shortName, MAX_PATH);
  EXPECT_STREQ(shortName, "c:\\windows\\system32");  // already 8.3: as given
  EXPECT_EQ(GetShortPathNameA("C:\\WINDOWS\\TEMP\\missing.txt", shortName, MAX_PATH), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  char tiny[4];
  // C:\WINDOWS has 10 characters; a buffer that is too small yields the size including the NUL,
  // hence 11.
  EXPECT_EQ(GetShortPathNameA("C:\\WINDOWS", tiny, sizeof tiny), 11u);  // the size needed
}

TEST_F(FileCopyTest, VersionInformationTravelsWithTheFile) {
  standin::VersionFields fields;
  // The four parts are also expected in the fixed block, 16 bits each: 5 and 1 give 0x00050001,
  // 2600 (0x0A28) and 0 give 0x0A280000.
  fields.fileVersion = "5, 1, 2600, 0";
  fields.language = 0x0407;
  fields.codePage = 0x04E4;
  fields.strings = {{"CompanyName", "Zembrik"}};
  ASSERT_TRUE(standin::WriteResourceModule(Host(kTemp + "v.dll"),
                                           {{RT_VERSION, VS_VERSION_INFO, standin::BuildVersionResource(fields)}}));
  ASSERT_TRUE(CopyFileA((kTemp + "v.dll").c_str(), (kTemp + "copy.dll").c_str(), FALSE));

  // Starts at 1 so that the zero the call is expected to store can be told from an untouched
  // variable.
  DWORD handle = 1;
  DWORD size = GetFileVersionInfoSizeA((kTemp + "copy.dll").c_str(), &handle);
  ASSERT_GT(size, 0u);
  EXPECT_EQ(handle, 0u);
  std::vector<BYTE> block(size);
  // One byte less than the reported size is refused rather than filled in part.
  EXPECT_FALSE(GetFileVersionInfoA((kTemp + "copy.dll").c_str(), 0, size - 1, block.data()));
  ASSERT_TRUE(GetFileVersionInfoA((kTemp + "copy.dll").c_str(), 0, size, block.data()));

  // VerQueryValueA points this into block instead of copying, so block must stay alive and
  // unchanged while the value is used.
  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &value, &length));
  auto* fixed = static_cast<VS_FIXEDFILEINFO*>(value);
  EXPECT_EQ(fixed->dwSignature, VS_FFI_SIGNATURE);
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00050001u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x0A280000u);
  // One pair of 16-bit words, language then code page, hence four bytes.
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(static_cast<WORD*>(value)[0], 0x0407);
  EXPECT_EQ(static_cast<WORD*>(value)[1], 0x04E4);
  // The key is the same pair in hexadecimal, language first: 0x0407 and 0x04E4 give 040704e4.
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\StringFileInfo\\040704e4\\FileVersion", &value, &length));
  EXPECT_STREQ(static_cast<char*>(value), "5, 1, 2600, 0");
  // The length of a string counts its NUL: 13 characters and one more.
  EXPECT_EQ(length, 14u);
  EXPECT_GE(static_cast<BYTE*>(value), block.data());
  // The extra 1 allows a value that ends exactly at the end of the block.
  EXPECT_LT(static_cast<BYTE*>(value) + length, block.data() + size + 1);
  // Each part of the path is matched without regard to case.
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\stringfileinfo\\040704E4\\companyname", &value, &length));
  EXPECT_STREQ(static_cast<char*>(value), "Zembrik");
  // Strings are found only under the language and code page they were stored with; there is no
  // fallback to another pair.
  EXPECT_FALSE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904b0\\FileVersion", &value, &length));

  // A file without a version resource, and one that is no module at all.
  ASSERT_TRUE(standin::WriteResourceModule(Host(kTemp + "plain.dll"), {{10, 1, {1, 2, 3}}}));
  EXPECT_EQ(GetFileVersionInfoSizeA((kTemp + "plain.dll").c_str(), &handle), 0u);
  // A module without the resource and a missing file both give size 0, so only the error code
  // tells them apart.
  EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_TYPE_NOT_FOUND));
  WriteMachineFile(kTemp + "text.txt", "just text");
  EXPECT_EQ(GetFileVersionInfoSizeA((kTemp + "text.txt").c_str(), &handle), 0u);
  EXPECT_EQ(GetFileVersionInfoSizeA((kTemp + "missing.dll").c_str(), &handle), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST_F(FileCopyTest, LinksAreReportedAsLinksAndRemovedAsLinks) {
  std::filesystem::create_directories(Host("C:\\outside\\keep"));
  WriteMachineFile("C:\\outside\\keep\\file.txt", "precious");
  std::filesystem::create_directory_symlink(Host("C:\\outside"), Host(kTemp + "link"));
  DWORD attributes = GetFileAttributesA((kTemp + "link").c_str());
  // The link shows as a folder and a reparse point at once, so code that walks folders has to test
  // the second bit before descending.
  EXPECT_EQ(attributes, DWORD(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((kTemp + "li*").c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  // A search must report the same attributes as a direct query, so that either way of looking
  // recognises the link.
  EXPECT_EQ(data.dwFileAttributes, attributes);
  FindClose(find);
  // The folder behind the link is not empty, so success here shows that the link itself was
  // removed and not followed.
  ASSERT_TRUE(RemoveDirectoryA((kTemp + "link").c_str()));
  EXPECT_FALSE(MachineFileExists(kTemp + "link"));
  EXPECT_EQ(ReadMachineFile("C:\\outside\\keep\\file.txt"), "precious");
}

}  // namespace
