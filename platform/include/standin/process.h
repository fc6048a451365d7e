// How the stand-in hands a started program its platform state: the command line exactly
// as the starter wrote it, the current folder and the numbers of the starter's startup
// information travel in environment variables that the program's platform library takes
// (and removes) when it loads, so that programs the child starts by other means do not
// inherit them.
#pragma once

#include <win/base.h>

#include <optional>
#include <string>
#include <vector>

namespace standin {

inline constexpr const char* kCommandLineVariable = "ZB_COMMAND_LINE";
inline constexpr const char* kCurrentFolderVariable = "ZB_CURRENT_FOLDER";
inline constexpr const char* kStartupInfoVariable = "ZB_STARTUP_INFO";
// The wide command line in UTF-8, set only by CreateProcessW.
inline constexpr const char* kWideCommandLineVariable = "ZB_COMMAND_LINE_W";

// The command line of this process (what GetCommandLineA answers).
ZB_API std::string ProcessCommandLine();

// Every start asked of CreateProcessA, CreateProcessW or WinExec on the machine, kept in
// the machine database so that a test sees the starts of every process. Texts are UTF-8
// (ANSI texts converted from the active code page).
struct ProgramStart {
  int64_t id = 0;
  DWORD starter = 0;                       // process id of the process that asked
  std::string call;                        // "CreateProcessA", "CreateProcessW" or "WinExec"
  std::optional<std::string> application;  // as given; none for a null name
  std::optional<std::string> commandLine;  // as given
  std::optional<std::string> folder;       // the current folder given; none for the starter's
  DWORD startFlags = 0;                    // the startup information's dwFlags
  DWORD show = 0;                          // its wShowWindow
  DWORD creationFlags = 0;
  std::string program;                     // Windows path of the file started; empty when none was
  DWORD error = 0;                         // the last error of a start that failed
  std::optional<DWORD> exitCode;           // once the starter learnt that the program ended
};
ZB_API std::vector<ProgramStart> ListProgramStarts();
ZB_API void ClearProgramStarts();
// Waits up to `milliseconds` for every program this process started to end (handles
// closed or not), so that their exit codes are recorded. False when one still runs.
ZB_API bool WaitForStartedPrograms(DWORD milliseconds);

}  // namespace standin
