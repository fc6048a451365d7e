// Processes of the user-mode kernel: starting a program with a command line, waiting for
// it (WaitForSingleObject on its handle) and reading its exit code, and the command line
// of the running program. A started program receives its command line exactly as the
// starter wrote it, quotes included.
#pragma once

#include <win/base.h>
#include <win/sync.h>

#pragma pack(push, 4)

struct STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};
static_assert(sizeof(STARTUPINFOA) == 68);

struct STARTUPINFOW {
  DWORD cb;
  LPWSTR lpReserved;
  LPWSTR lpDesktop;
  LPWSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};
static_assert(sizeof(STARTUPINFOW) == 68);

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
static_assert(sizeof(PROCESS_INFORMATION) == 16);

#pragma pack(pop)

#define STARTF_USESHOWWINDOW 0x00000001
#define STARTF_USEPOSITION 0x00000004
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOWNA 8
#define CREATE_SEPARATE_WOW_VDM 0x00000800
#define DETACHED_PROCESS 0x00000008
#define NORMAL_PRIORITY_CLASS 0x00000020
#define STILL_ACTIVE 259

extern "C" {
// Starts the program named by `applicationName`, or else by the first token of
// `commandLine`: the text in double quotes, or, unquoted, each text that ends at a blank
// in turn until one names a program (so "C:\Program Files\x.exe" runs C:\Program.exe
// when there is one). A name without folder is looked for in the program's own, the
// current, the system and the Windows folders, and ".EXE" is tried behind a name without
// extension. The creation flags are taken as given (a separate virtual machine for
// 16-bit programs and a detached process mean nothing here). The started program's
// GetStartupInfoA answers the numbers of `startupInfo`. The program gets `commandLine` (or the application name when it is
// null) as its command line and `currentDirectory` (or the starter's) as its current
// folder. `environment` is an ANSI block of "name=value" texts ended by an empty one, or
// null for the starter's environment. The process and thread handles are waitable and
// closed with CloseHandle.
ZB_API BOOL WINAPI CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                                  LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                                  LPVOID environment, LPCSTR currentDirectory, STARTUPINFOA* startupInfo,
                                  PROCESS_INFORMATION* processInformation);
// CreateProcessA with wide texts: the program is found from the texts as there, and the
// started program's GetCommandLineW answers `commandLine` as written (GetCommandLineA
// its form in the active code page).
ZB_API BOOL WINAPI CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                                  LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                                  LPVOID environment, LPCWSTR currentDirectory, STARTUPINFOW* startupInfo,
                                  PROCESS_INFORMATION* processInformation);
// Starts `commandLine` as CreateProcessA with no application name does (the program is
// the first text of the line, unquoted texts tried up to each blank in turn), shown with
// `show` (STARTF_USESHOWWINDOW), and does not wait for it. Above 31 once started; else
// ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_BAD_FORMAT, or 0 for other failures.
ZB_API UINT WINAPI WinExec(LPCSTR commandLine, UINT show);
// STILL_ACTIVE while the process runs; its exit code once it ended (the host carries its
// low 8 bits). A program that ended by a fault reports 0xC0000000 plus the host's signal
// number.
ZB_API BOOL WINAPI GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
// The startup information this program's starter gave (its flags, show-window value,
// position, size, console size and fill attribute; no texts or handles); all zero but the
// size for a program started from the host.
ZB_API void WINAPI GetStartupInfoA(STARTUPINFOA* startupInfo);
// The command line of this program as its starter wrote it. For a program started from
// the host rather than by CreateProcessA, its arguments joined by blanks, those with
// blanks in double quotes.
ZB_API LPSTR WINAPI GetCommandLineA();
// The same as wide text: as the starter wrote it when it used CreateProcessW, else the
// ANSI line converted.
ZB_API LPWSTR WINAPI GetCommandLineW();
}
