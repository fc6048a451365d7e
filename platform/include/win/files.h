// File services of the user-mode kernel: file handles and their data, attributes, times
// and byte-range locks, folders, the current and temporary folders, temporary and short
// names, file search, and copying and moving (now or at the next restart). Names are
// Windows paths, mapped into the system root and matched without regard to case.
#pragma once

#include <win/base.h>

// Access rights of CreateFile.
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u
#define FILE_READ_DATA 0x0001u
#define FILE_WRITE_DATA 0x0002u
#define FILE_APPEND_DATA 0x0004u
#define FILE_EXECUTE 0x0020u
#define FILE_READ_ATTRIBUTES 0x0080u
#define FILE_WRITE_ATTRIBUTES 0x0100u
#define DELETE 0x00010000u

// Share modes: what other opens of the same file may do while this one is open.
#define FILE_SHARE_READ 0x1u
#define FILE_SHARE_WRITE 0x2u
#define FILE_SHARE_DELETE 0x4u

// Creation dispositions.
#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u

// Attributes, and the flags that CreateFile takes beside them.
#define FILE_ATTRIBUTE_READONLY 0x0001u
#define FILE_ATTRIBUTE_HIDDEN 0x0002u
#define FILE_ATTRIBUTE_SYSTEM 0x0004u
#define FILE_ATTRIBUTE_DIRECTORY 0x0010u
#define FILE_ATTRIBUTE_ARCHIVE 0x0020u
#define FILE_ATTRIBUTE_NORMAL 0x0080u
#define FILE_ATTRIBUTE_TEMPORARY 0x0100u
// A link (symbolic link or junction): the entry is the link, not what it points at.
#define FILE_ATTRIBUTE_REPARSE_POINT 0x0400u
#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu

// SetFilePointer.
#ifndef FILE_BEGIN  // also declared by win/openfile.h
#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u
#endif
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu

// Error codes of the file services, beside those of base.h.
enum : DWORD {
  ERROR_TOO_MANY_OPEN_FILES = 4,
  ERROR_NO_MORE_FILES = 18,
  ERROR_HANDLE_EOF = 38,
  ERROR_BAD_NETPATH = 53,
  ERROR_FILE_EXISTS = 80,
  ERROR_DISK_FULL = 112,
  ERROR_NEGATIVE_SEEK = 131,
  ERROR_DIR_NOT_EMPTY = 145,
  ERROR_FILENAME_EXCED_RANGE = 206,
  ERROR_DIRECTORY = 267,
  ERROR_BUFFER_OVERFLOW = 111,
};

// MoveFileEx.
#define MOVEFILE_REPLACE_EXISTING 0x1u
#define MOVEFILE_COPY_ALLOWED 0x2u
#define MOVEFILE_DELAY_UNTIL_REBOOT 0x4u
#define MOVEFILE_WRITE_THROUGH 0x8u

typedef struct _SYSTEMTIME {
  WORD wYear;
  WORD wMonth;  // 1 to 12
  WORD wDayOfWeek;  // 0 is Sunday
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
} SYSTEMTIME, *PSYSTEMTIME, *LPSYSTEMTIME;
static_assert(sizeof(SYSTEMTIME) == 16);

typedef struct _WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
} WIN32_FIND_DATAA, *PWIN32_FIND_DATAA, *LPWIN32_FIND_DATAA;
static_assert(sizeof(WIN32_FIND_DATAA) == 320);
static_assert(offsetof(WIN32_FIND_DATAA, nFileSizeHigh) == 28);
static_assert(offsetof(WIN32_FIND_DATAA, cFileName) == 44);

typedef struct _WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
} WIN32_FIND_DATAW, *PWIN32_FIND_DATAW, *LPWIN32_FIND_DATAW;
static_assert(sizeof(WIN32_FIND_DATAW) == 592);
static_assert(offsetof(WIN32_FIND_DATAW, cFileName) == 44);

// The security-attributes argument of CreateFile and CreateDirectory is taken as an
// opaque pointer: the simulated machine gives every file default security.
extern "C" {
ZB_API HANDLE WINAPI CreateFileA(LPCSTR fileName, DWORD access, DWORD shareMode, LPVOID security, DWORD disposition,
                                 DWORD flagsAndAttributes, HANDLE templateFile);
ZB_API HANDLE WINAPI CreateFileW(LPCWSTR fileName, DWORD access, DWORD shareMode, LPVOID security, DWORD disposition,
                                 DWORD flagsAndAttributes, HANDLE templateFile);
// Reads up to `size` bytes; TRUE with 0 bytes read at the end of the file. Overlapped
// input is not supported (the argument must be null).
ZB_API BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD size, LPDWORD read, LPVOID overlapped);
ZB_API BOOL WINAPI WriteFile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPVOID overlapped);
// Answers the low 32 bits of the new position (the high ones through `distanceHigh`), or
// INVALID_SET_FILE_POINTER with the last error set; the last error is 0 on success.
ZB_API DWORD WINAPI SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method);
ZB_API BOOL WINAPI SetEndOfFile(HANDLE file);
ZB_API DWORD WINAPI GetFileSize(HANDLE file, LPDWORD sizeHigh);
ZB_API BOOL WINAPI FlushFileBuffers(HANDLE file);

ZB_API BOOL WINAPI DeleteFileA(LPCSTR fileName);
ZB_API BOOL WINAPI DeleteFileW(LPCWSTR fileName);
ZB_API BOOL WINAPI CreateDirectoryA(LPCSTR path, LPVOID security);
ZB_API BOOL WINAPI CreateDirectoryW(LPCWSTR path, LPVOID security);
ZB_API BOOL WINAPI RemoveDirectoryA(LPCSTR path);
ZB_API BOOL WINAPI RemoveDirectoryW(LPCWSTR path);
ZB_API DWORD WINAPI GetFileAttributesA(LPCSTR fileName);
ZB_API DWORD WINAPI GetFileAttributesW(LPCWSTR fileName);
// Only the read-only attribute is kept; the others are accepted and ignored.
ZB_API BOOL WINAPI SetFileAttributesA(LPCSTR fileName, DWORD attributes);
ZB_API BOOL WINAPI SetFileAttributesW(LPCWSTR fileName, DWORD attributes);

// Search of a folder by a pattern in its last component ("*" and "?", with the platform's
// rules for dots: "*.*" matches every name). Entries come in the order of their names
// without regard to case, "." and ".." first (not in a drive's root folder).
ZB_API HANDLE WINAPI FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
ZB_API HANDLE WINAPI FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data);
ZB_API BOOL WINAPI FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data);
ZB_API BOOL WINAPI FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data);
ZB_API BOOL WINAPI FindClose(HANDLE find);

// Folder texts: the length without the terminator when the buffer holds it, else the
// size needed with the terminator.
ZB_API DWORD WINAPI GetTempPathA(DWORD size, LPSTR buffer);
ZB_API DWORD WINAPI GetTempPathW(DWORD size, LPWSTR buffer);
ZB_API DWORD WINAPI GetCurrentDirectoryA(DWORD size, LPSTR buffer);
ZB_API DWORD WINAPI GetCurrentDirectoryW(DWORD size, LPWSTR buffer);
ZB_API BOOL WINAPI SetCurrentDirectoryA(LPCSTR path);
ZB_API BOOL WINAPI SetCurrentDirectoryW(LPCWSTR path);

// File times. A handle opened with no access rights may read them; setting them needs
// write or write-attributes access. The host keeps no creation time of its own: the
// creation time reads as the time of the file's last status change and is not set.
ZB_API BOOL WINAPI GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite);
ZB_API BOOL WINAPI SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* lastAccess,
                               const FILETIME* lastWrite);
ZB_API LONG WINAPI CompareFileTime(const FILETIME* a, const FILETIME* b);
// No time-zone conversion; FALSE with ERROR_INVALID_PARAMETER for a date or time that
// does not exist (the day of the week is ignored on input).
ZB_API BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* systemTime, LPFILETIME fileTime);
ZB_API BOOL WINAPI FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime);

// Byte-range locks, exclusive, seen by every process of the machine. While another handle
// holds a lock in a file, copying onto that file fails with ERROR_LOCK_VIOLATION (so a
// file that is in use refuses to be replaced, although it can still be renamed when its
// opens share deletion).
ZB_API BOOL WINAPI LockFile(HANDLE file, DWORD offsetLow, DWORD offsetHigh, DWORD lengthLow, DWORD lengthHigh);
ZB_API BOOL WINAPI UnlockFile(HANDLE file, DWORD offsetLow, DWORD offsetHigh, DWORD lengthLow, DWORD lengthHigh);

// Copies the data, the read-only attribute and the last-write time. The source is opened
// for reading sharing reading and deletion, the destination for writing sharing reading
// and writing; a failed copy leaves no partial destination.
ZB_API BOOL WINAPI CopyFileA(LPCSTR existing, LPCSTR newName, BOOL failIfExists);
ZB_API BOOL WINAPI CopyFileW(LPCWSTR existing, LPCWSTR newName, BOOL failIfExists);
// Renames a file or folder; an existing target is an error (ERROR_ALREADY_EXISTS) unless
// MOVEFILE_REPLACE_EXISTING replaces a file. With MOVEFILE_DELAY_UNTIL_REBOOT nothing
// moves now: the move (or, with no new name, the deletion) is recorded for the next
// restart, in the order asked (standin/restart.h).
ZB_API BOOL WINAPI MoveFileA(LPCSTR existing, LPCSTR newName);
ZB_API BOOL WINAPI MoveFileW(LPCWSTR existing, LPCWSTR newName);
ZB_API BOOL WINAPI MoveFileExA(LPCSTR existing, LPCSTR newName, DWORD flags);
ZB_API BOOL WINAPI MoveFileExW(LPCWSTR existing, LPCWSTR newName, DWORD flags);

// Names "<folder>\<prefix: up to 3 characters><hex number>.TMP" (the buffer holds
// MAX_PATH characters). With `unique` 0 a free number is found and the file created,
// empty; otherwise the name is only formed. Answers the number, 0 on failure.
ZB_API UINT WINAPI GetTempFileNameA(LPCSTR folder, LPCSTR prefix, UINT unique, LPSTR tempFileName);
ZB_API UINT WINAPI GetTempFileNameW(LPCWSTR folder, LPCWSTR prefix, UINT unique, LPWSTR tempFileName);
// The 8.3 form of an existing path: components that are valid 8.3 names stay as given,
// others get a generated name (first letters, "~n", first three of the extension).
// Answers the length, or the size needed with the terminator when the buffer is small.
ZB_API DWORD WINAPI GetShortPathNameA(LPCSTR longPath, LPSTR shortPath, DWORD size);
}
