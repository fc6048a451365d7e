// Fixture of the post-install program's tests: a fresh machine with ZBQRN4PI.EXE and the
// family's install script beside the interface library in the driver folder, the
// program's debug log switched on through its registry setting, and a way to run the
// program as the interface library starts it.
#pragma once

#include <string>
#include <vector>

#include "install/install_test.h"

namespace zbtest {

class ProgramTest : public InstallTest {
 protected:
  void SetUp() override;

  // Runs the program with `tail` behind its path, as CreateProcessA hands it over, and
  // answers its exit code (-1 when it could not be started).
  int RunProgram(const std::string& tail);
  // The program's debug log, line by line (CR LF line ends).
  std::vector<std::string> ProgramLog() const;
  // The log from the "Command line: " line on (the header's clock line left out).
  std::vector<std::string> ProgramLogAfterHeader() const;
  // The same up to the summary's last line, before the commands' lines.
  std::vector<std::string> ProgramLogUpToSummary() const;
  // The commands' lines after the summary, each elapsed time written as "<t>".
  std::vector<std::string> ProgramLogOfCommands() const;
  static void ClearProgramLog();

  // A value under HKLM\SOFTWARE\Zembrik.
  static void SetSetting(const std::string& name, const std::string& value);
  // Adds a printer without installing driver files; `server` makes it a connection.
  static void AddPrinterRecord(const std::string& name, const std::string& driver, const std::string& server = "");

  // The command line tail that the interface library writes, with or without "-s".
  std::string InterfaceLibraryTail(const std::string& printer, const std::string& port, bool silent) const;

  static inline const std::string kProgramLog = "C:\\WINDOWS\\TEMP\\zbqrn4pi.log";
  std::string programPath_;
  std::string scriptPath_;
};

}  // namespace zbtest
