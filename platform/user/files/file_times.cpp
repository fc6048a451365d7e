// File times through open handles, their comparison, and the conversion between file
// times and calendar times (no time zones: the machine's clock is universal time).
#define _FILE_OFFSET_BITS 64
// Must come before the first include, and glibc accepts it only together with _FILE_OFFSET_BITS
// 64.
#define _TIME_BITS 64  // file times reach far beyond 2038

#include <standin/files.h>
#include <standin/system.h>
#include <win/files.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

using namespace standin;

namespace {

BOOL Fail(DWORD error) {
  SetLastErrorValue(error);
  return FALSE;
}

uint64_t Ticks(const FILETIME& t) { return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

// 2024 and 2000 are leap years, 1900 is not.
bool IsLeap(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// month must be 1 to 12, as it indexes the table directly.
int DaysInMonth(int64_t year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Days from 1 January 1601 to the given date (proleptic Gregorian calendar).
int64_t DaysFrom1601(int64_t year, int month, int day) {
  // 1601 opens a 400-year cycle, so the divisions count the leap days of the years before this
  // one. For 1605, y is 4 and the sum 1460 + 1 = 1461, the extra day being that of 1604.
  int64_t y = year - 1601;
  int64_t days = y * 365 + y / 4 - y / 100 + y / 400;
  for (int m = 1; m < month; ++m) days += DaysInMonth(year, m);
  // 1 January 1601 is day 0; 1 March 1604 is 1095 + 31 + 29 = 1155.
  return days + day - 1;
}

// "/proc/self/fd/N": the file behind a descriptor, also one opened for no access.
std::string DescriptorPath(int fd) {
  char path[32];
  snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  return path;
}

}  // namespace

extern "C" {

// A null output pointer means that the caller doesn't want that time.
BOOL WINAPI GetFileTime(HANDLE handle, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite) {
  auto* file = ObjectAs<FileObject>(handle);
  if (!file) return Fail(ERROR_INVALID_HANDLE);
  struct stat st;
  if (fstat(file->Descriptor(), &st) != 0) return Fail(FileErrorFromErrno(errno, file->HostPath()));
  if (creation) *creation = FileTimeFromHost(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
  if (lastAccess) *lastAccess = FileTimeFromHost(st.st_atim.tv_sec, st.st_atim.tv_nsec);
  if (lastWrite) *lastWrite = FileTimeFromHost(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  return TRUE;
}

BOOL WINAPI SetFileTime(HANDLE handle, const FILETIME* creation, const FILETIME* lastAccess,
                        const FILETIME* lastWrite) {
  auto* file = ObjectAs<FileObject>(handle);
  if (!file) return Fail(ERROR_INVALID_HANDLE);
  // The rights of the handle have to be checked here, because the call below goes through a path
  // and pays no heed to the mode the descriptor was opened in.
  if (!(file->Access() & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_ATTRIBUTES))) return Fail(ERROR_ACCESS_DENIED);
  struct timespec times[2];
  // utimensat expects the access time first and the modification time second.
  const FILETIME* given[2] = {lastAccess, lastWrite};
  for (int i = 0; i < 2; ++i) {
    if (!given[i]) {
      times[i].tv_sec = 0;
      // The host leaves a time marked like this unchanged and ignores its tv_sec.
      times[i].tv_nsec = UTIME_OMIT;
      continue;
    }
    int64_t seconds;
    long nanoseconds;
    FileTimeToHost(*given[i], &seconds, &nanoseconds);
    times[i].tv_sec = seconds;
    times[i].tv_nsec = nanoseconds;
  }
  // The /proc link leads to the open file even after a rename. Flags must stay 0 so that the link
  // is followed.
  if (utimensat(AT_FDCWD, DescriptorPath(file->Descriptor()).c_str(), times, 0) != 0)
    return Fail(FileErrorFromErrno(errno, file->HostPath()));
  return TRUE;
}

LONG WINAPI CompareFileTime(const FILETIME* a, const FILETIME* b) {
  uint64_t ta = Ticks(*a), tb = Ticks(*b);
  return ta < tb ? -1 : ta > tb ? 1 : 0;
}

BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME fileTime) {
  if (!st || !fileTime) return Fail(ERROR_INVALID_PARAMETER);
  // The month is tested before DaysInMonth uses it. With years up to 30827 the ticks stay below
  // 2^63, the limit that FileTimeToSystemTime accepts. wDayOfWeek is not looked at.
  if (st->wYear < 1601 || st->wYear > 30827 || st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 ||
      st->wDay > DaysInMonth(st->wYear, st->wMonth) || st->wHour > 23 || st->wMinute > 59 || st->wSecond > 59 ||
      st->wMilliseconds > 999)
    return Fail(ERROR_INVALID_PARAMETER);
  uint64_t seconds = uint64_t(DaysFrom1601(st->wYear, st->wMonth, st->wDay)) * 86400 + st->wHour * 3600u +
                     st->wMinute * 60u + st->wSecond;
  // 1 January 1970 is day 134774, hence 11644473600 seconds and 116444736000000000 ticks.
  uint64_t ticks = seconds * 10000000ull + st->wMilliseconds * 10000ull;
  *fileTime = FILETIME{DWORD(ticks), DWORD(ticks >> 32)};
  return TRUE;
}

BOOL WINAPI FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME st) {
  if (!fileTime || !st) return Fail(ERROR_INVALID_PARAMETER);
  uint64_t ticks = Ticks(*fileTime);
  // Values with the top bit set are refused, which also bounds the year loop below.
  if (ticks >> 63) return Fail(ERROR_INVALID_PARAMETER);
  uint64_t seconds = ticks / 10000000ull;
  int64_t days = int64_t(seconds / 86400);
  uint64_t rest = seconds % 86400;
  st->wDayOfWeek = WORD((days + 1) % 7);  // 1 January 1601 was a Monday
  int64_t year = 1601;
  // Takes off whole years, then whole months. Day 1155 leaves 60 in 1604, less 31 and 29 leaves 0
  // in month 3: 1 March.
  for (;;) {
    int64_t length = IsLeap(year) ? 366 : 365;
    if (days < length) break;
    days -= length;
    ++year;
  }
  int month = 1;
  while (days >= DaysInMonth(year, month)) days -= DaysInMonth(year, month++);
  st->wYear = WORD(year);
  st->wMonth = WORD(month);
  st->wDay = WORD(days + 1);
  st->wHour = WORD(rest / 3600);
  st->wMinute = WORD(rest / 60 % 60);
  st->wSecond = WORD(rest % 60);
  // Whatever is finer than a millisecond is dropped.
  st->wMilliseconds = WORD(ticks / 10000 % 1000);
  return TRUE;
}

}  // extern "C"
