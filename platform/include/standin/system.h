// The simulated machine: where its system root lives on the host, how Windows paths map
// into it, the per-thread last error shared by all platform areas, and code-page
// conversion. These are the stand-in's own helpers; modules of the system never call them,
// only the platform areas, the engine host and the tests do.
#pragma once

#include <win/base.h>

#include <string>
#include <string_view>
#include <vector>

namespace standin {

// Name of the environment variable that selects the system root; child processes
// inherit it, so every process of one test sees the same machine.
inline constexpr const char* kSystemRootVariable = "ZB_SYSTEM_ROOT";

// Host folder of the system root: $ZB_SYSTEM_ROOT, else /tmp/zbqrn4-root.
ZB_API std::string SystemRootHost();
// Points this process (and, through the environment, its children) at another root,
// creating its folder layout and database. Closes the previous root's database. False
// when the root's database cannot be opened (standin/database.h: DatabaseError).
ZB_API bool UseSystemRoot(const std::string& hostFolder);
// Makes sure the root's standard folders and database exist, and seeds a new machine
// (standin/machine_layout.h); false when the database cannot be opened.
ZB_API bool EnsureSystemRoot();

// Standard folders of the machine, as Windows paths.
inline constexpr const char* kWindowsFolder = "C:\\WINDOWS";
inline constexpr const char* kSystemFolder = "C:\\WINDOWS\\system32";
inline constexpr const char* kDriverFolder = "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3";
inline constexpr const char* kSpoolFolder = "C:\\WINDOWS\\system32\\spool\\PRINTERS";
inline constexpr const char* kTempFolder = "C:\\WINDOWS\\TEMP";

// Maps a Windows path (drive letter, backslashes, any case) to a host path under the
// root. Existing components are matched without regard to case; missing ones keep the
// spelling given. Relative paths are taken against the process's current folder.
// Returns an empty string for a path that names no drive or escapes the root ("..").
ZB_API std::string MapPath(std::string_view windowsPath);
ZB_API std::string MapPath(std::u16string_view windowsPath);
// The Windows form of a host path under the root (empty when it lies outside).
ZB_API std::string ToWindowsPath(const std::string& hostPath);
// The current folder of the simulated process (a Windows path); starts at C:\WINDOWS.
ZB_API std::string CurrentFolder();
ZB_API void SetCurrentFolder(const std::string& windowsPath);

// Last error of the calling thread, shared by every platform area.
ZB_API DWORD LastError();
ZB_API void SetLastErrorValue(DWORD code);

// Code pages. The active ANSI code page starts at 1252 and can be set by tests.
ZB_API UINT ActiveCodePage();
ZB_API void SetActiveCodePage(UINT codePage);
ZB_API bool IsKnownCodePage(UINT codePage);
// Converts between a code page and UTF-16; false when the code page is unknown or the
// input does not convert. Invalid bytes are not replaced: the conversion fails.
ZB_API bool DecodeCodePage(UINT codePage, std::string_view bytes, std::u16string& out);
ZB_API bool EncodeCodePage(UINT codePage, std::u16string_view text, std::string& out);

// For tests, in this process: while recording, Sleep returns at once and keeps the time
// asked for; Take hands the times over and empties the record.
ZB_API void RecordSleeps(bool on);
ZB_API std::vector<DWORD> TakeRecordedSleeps();

// The logon name GetUserNameA answers for every process of the machine (UTF-8, any
// length); an empty name puts back the default.
ZB_API void SetLogonUserName(const std::string& name);

// UTF-8 <-> UTF-16 for the stand-in's own bookkeeping (database, host paths).
ZB_API std::u16string Utf8ToWide(std::string_view text);
ZB_API std::string WideToUtf8(std::u16string_view text);
// Length of a NUL-terminated wide string.
ZB_API size_t WideLength(const WCHAR* text);
ZB_API std::u16string WideFrom(const WCHAR* text);

}  // namespace standin
