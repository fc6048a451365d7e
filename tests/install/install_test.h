// Fixture of the install support library's tests: a fresh machine whose debug log goes
// to a file in its temporary folder.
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
  static void ClearLog();

  static inline const std::string kLogFile = "C:\\WINDOWS\\TEMP\\zbtest.log";
};

}  // namespace zbtest
