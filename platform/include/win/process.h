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
#define STILL_ACTIVE 259

extern "C" {
// Starts the program named by `applicationName`, or else by the first token of
// `commandLine` (in double quotes when it holds blanks); a name without folder is looked
// for in the current, system and Windows folders, and ".EXE" is tried behind a name
// without extension. The program gets `commandLine` (or the application name when it is
// null) as its command line and `currentDirectory` (or the starter's) as its current
// folder. `environment` is an ANSI block of "name=value" texts ended by an empty one, or
// null for the starter's environment. The process and thread handles are waitable and
// closed with CloseHandle.
ZB_API BOOL WINAPI CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                                  LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                                  LPVOID environment, LPCSTR currentDirectory, STARTUPINFOA* startupInfo,
                                  PROCESS_INFORMATION* processInformation);
// STILL_ACTIVE while the process runs; its exit code once it ended. A program that ended
// by a fault reports 0xC0000000 plus the host's signal number.
ZB_API BOOL WINAPI GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
// The command line of this program as its starter wrote it. For a program started from
// the host rather than by CreateProcessA, its arguments joined by blanks, those with
// blanks in double quotes.
ZB_API LPSTR WINAPI GetCommandLineA();
}
