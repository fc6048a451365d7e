#include "install_test.h"

#include <standin/system.h>

#include <filesystem>
#include <fstream>
#include <sstream>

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

std::string InstallTest::ReadMachineFile(const std::string& windowsPath) {
  std::ifstream in(standin::MapPath(std::string_view(windowsPath)), std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

void InstallTest::WriteMachineFile(const std::string& windowsPath, const std::string& bytes) {
  std::ofstream(standin::MapPath(std::string_view(windowsPath)), std::ios::binary) << bytes;
}

bool InstallTest::MachineFileExists(const std::string& windowsPath) {
  return std::filesystem::exists(standin::MapPath(std::string_view(windowsPath)));
}

}  // namespace zbtest
