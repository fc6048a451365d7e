// Launcher: starts a program named by a command line, optionally waits for it, and
// answers the system error code of the start and the program's exit code. Batch files run
// through the command interpreter and are always waited for. While the program starts,
// the folder that holds it is the process's current folder, which the program inherits;
// the old current folder is back afterwards. The program's name is the command line's
// first field, quotes honoured: the line itself goes to the system unchanged, so a caller
// quotes a program path that holds blanks.
#pragma once

#include <cstdint>

#include "install/lib/text/std_str.h"

class Launcher {
 public:
  Launcher() = default;
  virtual ~Launcher() = default;
  Launcher(const Launcher&) = delete;
  Launcher& operator=(const Launcher&) = delete;

  // `show` is a show-window value, 0 for SW_SHOWNA; `flags` are creation flags handed to
  // the system unchanged. `error` is 0 when the program started (87 for an empty line);
  // `exitCode` is set when it was waited for.
  virtual void LaunchProgram(const CStdStr& commandLine, bool wait, uint16_t show, uint32_t flags, uint32_t& error,
                             uint32_t& exitCode);
};

// Starts the program and waits until it ends; answers the error code.
uint32_t LaunchProgramWait(const CStdStr& commandLine, uint16_t show, uint32_t flags, uint32_t& exitCode);
// Starts the program and returns at once (a batch file is still waited for).
uint32_t LaunchProgramNoWait(const CStdStr& commandLine, uint16_t show, uint32_t flags);
