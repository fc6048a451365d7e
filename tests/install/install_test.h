// Fixture of the install support library's tests: a fresh machine whose debug log goes
// to a file in its temporary folder, and host-side access to the machine's files.
#pragma once

#include <win/files.h>
#include <win/kernel.h>

#include <string>

#include "support/machine.h"

namespace zbtest {

class InstallTest : public MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Everything written to the debug log so far.
  std::string LogText() const;
  // Bytes of a file of the machine, by Windows path ("" when it does not exist).
  static std::string ReadMachineFile(const std::string& windowsPath);
  static void WriteMachineFile(const std::string& windowsPath, const std::string& bytes);
  static bool MachineFileExists(const std::string& windowsPath);

  static inline const std::string kLogFile = "C:\\WINDOWS\\TEMP\\zbtest.log";
};

}  // namespace zbtest
