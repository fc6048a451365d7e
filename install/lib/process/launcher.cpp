// Launcher (see launcher.h).
#include "install/lib/process/launcher.h"

#include <win/files.h>
#include <win/handles.h>
#include <win/kernel.h>
#include <win/process.h>

#include <vector>

#include "install/lib/debug_log.h"
#include "install/lib/files/path_object.h"
#include "install/lib/files/system_path.h"
#include "install/lib/os_info.h"
#include "install/lib/runtime.h"
#include "install/lib/text/tokenizer.h"

// Takes the program's name from the command line, wraps batch files in a command interpreter,
// moves the process into the program's folder, starts it and moves back. The current folder
// belongs to the whole process, so other threads see the change while a launch runs, and for a
// waited launch that lasts until the program ends. The two free functions below are shorthands
// that fix the wait choice and return the error code.
void Launcher::LaunchProgram(const CStdStr& commandLine, bool wait, uint16_t show, uint32_t flags, uint32_t& error,
                             uint32_t& exitCode) {
  error = 0;
  exitCode = 0;
  if (commandLine.empty()) {
    error = ERROR_INVALID_PARAMETER;
    return;
  }
  CStdStr programField;
  Tokenizer(commandLine.c_str(), ' ', Tokenizer::kQuotes).NextToken(programField);
  PathObject program;
  program.SetFullPath(programField);

  bool batch = programField.size() >= 4 && programField.Right(4).CompareNoCase(".BAT") == 0;
  CStdStr command = commandLine;
  if (batch) {
    if (OSInfo().Is9x()) {
      SystemPath interpreter(SystemPath::kWindows);
      interpreter.SetFileName("Command.com");
      command.Format("%s /C %s", interpreter.GetFullPath().c_str(), commandLine.c_str());
    } else {
      SystemPath interpreter(SystemPath::kSystem);
      interpreter.SetFileName("cmd.exe");
      // The interpreter strips the outer quotes, so a quoted path inside survives: ""C:\My
      // App\a.bat" x" runs "C:\My App\a.bat" x.
      command.Format("%s /C \"%s\"", interpreter.GetFullPath().c_str(), commandLine.c_str());
    }
  }

  char previous[MAX_PATH + 1] = "";
  DWORD previousLength = GetCurrentDirectoryA(MAX_PATH, previous);
  if (program.HasDirectory() && !SetCurrentDirectoryA(program.GetDirectory().c_str())) {
    // The code is fetched before logging, which could overwrite it. The launch goes on from the
    // old folder.
    DWORD code = GetLastError();
    GetDebugLog() << "Launch:LaunchProgram: could not change dirs to " << program.GetDirectory() << std::endl;
    GetDebugLog() << "\tError code " << code << std::endl;
  }

  if (batch) {
    exitCode = uint32_t(rt::System(command.c_str()));
  } else {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_USEPOSITION;
    startup.dwX = 1;
    startup.dwY = 1;
    startup.wShowWindow = show ? show : SW_SHOWNA;
    PROCESS_INFORMATION process = {};
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    // With no application name the system takes the program from the line itself, and with no
    // folder given the child inherits the current one set above.
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup, &process)) {
      error = GetLastError();
    } else {
      if (wait) {
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        exitCode = code;
      }
      // Closing the handles does not end a program that is still running.
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
    }
  }

  // A length of 0 means the query failed and one above MAX_PATH that the buffer was too small;
  // neither left a folder to return to.
  if (previousLength > 0 && previousLength <= MAX_PATH) SetCurrentDirectoryA(previous);
}

uint32_t LaunchProgramWait(const CStdStr& commandLine, uint16_t show, uint32_t flags, uint32_t& exitCode) {
  Launcher launcher;
  uint32_t error = 0;
  launcher.LaunchProgram(commandLine, true, show, flags, error, exitCode);
  return error;
}

uint32_t LaunchProgramNoWait(const CStdStr& commandLine, uint16_t show, uint32_t flags) {
  Launcher launcher;
  uint32_t error = 0, exitCode = 0;
  launcher.LaunchProgram(commandLine, false, show, flags, error, exitCode);
  return error;
}
