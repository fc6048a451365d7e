/*
 * Points the shared debug log at a file of the test's machine, then unsets it and restores code
 * page 1252 before the base teardown runs.
 */
#include "install_test.h"

#include <standin/system.h>

#include <filesystem>

#include "install/lib/debug_log.h"

namespace zbtest {

void InstallTest::SetUp() {
  MachineTest::SetUp();
  GetDebugLog().SetLogFile(kLogFile);
}

void InstallTest::TearDown() {
  GetDebugLog().SetLogFile("");
  standin::SetActiveCodePage(1252);
  MachineTest::TearDown();
}

std::string InstallTest::LogText() const { return ReadMachineFile(kLogFile); }

void InstallTest::ClearLog() { std::filesystem::remove(standin::MapPath(std::string_view(kLogFile))); }

}  // namespace zbtest
