/*
 * Builds a simulated machine under a temporary folder for each test, fills it through spooler and
 * file calls, and takes it down again. The file helpers turn Windows paths into host paths with
 * MapPath, so they belong after MachineTest::SetUp, which chooses the system root. DriverTest adds
 * a printer, loads the driver from the path that AddPrinter stored, and then counts the driver's
 * pool blocks as the baseline for later comparison.
 */
#include "machine.h"

#include <standin/database.h>
#include <standin/spooler_setup.h>
#include <standin/spooler_store.h>
#include <standin/system.h>
#include <win/handles.h>
#include <win/process.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace zbtest {

std::string BinDir() {
  const char* env = std::getenv("ZB_BIN_DIR");
  return env && *env ? env : ZB_BIN_DIR;
}

void MachineTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  // Parameterised tests have slashes in their names, which would otherwise add folder levels to
  // the root.
  for (char& c : name)
    if (!isalnum(static_cast<unsigned char>(c)) && c != '.') c = '_';
  root_ = (fs::temp_directory_path() / ("zbqrn4-test-" + std::to_string(getpid()) + "-" + name)).string();
  // Process ids come round again, so a folder kept after an earlier failure may already have this
  // name.
  fs::remove_all(root_);
  ASSERT_TRUE(standin::UseSystemRoot(root_)) << standin::DatabaseError();
}

void MachineTest::TearDown() {
  standin::CloseDatabase();
  if (!HasFailure()) fs::remove_all(root_);
}

bool RunProcess(const std::string& commandLine, DWORD& exitCode) {
  // CreateProcessA wants a writable command line, so it gets a copy. When the start fails,
  // exitCode is left untouched.
  std::string line = commandLine;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  WaitForSingleObject(process.hProcess, INFINITE);
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

std::string MachineTest::InstallDriverFile(const std::string& fileName) {
  std::string target = std::string(standin::kDriverFolder) + "\\" + fileName;
  // copy_file throws when the built file is missing; overwriting lets a test install the same file
  // twice.
  fs::copy_file(BinDir() + "/" + fileName, standin::MapPath(std::string_view(target)),
                fs::copy_options::overwrite_existing);
  return target;
}

void MachineTest::UseFamilyPrintProcessor(const std::string& printerName) {
  std::string target = "C:\\WINDOWS\\system32\\spool\\prtprocs\\w32x86\\ZBQRN4PP.DLL";
  ASSERT_TRUE(standin::spooler::InstallPrintProcessor(BinDir() + "/payload/ZBQRN4PP.DLL",
                                                      {"ZBQRN4PP", "Windows NT x86", target}));
  auto printer = standin::spooler::FindPrinter(printerName);
  ASSERT_TRUE(printer);
  printer->printProcessor = "ZBQRN4PP";
  ASSERT_TRUE(standin::spooler::UpdatePrinter(*printer));
}

std::string MachineTest::AddPrinter(const std::string& printerName, const std::string& port) {
  driverPath_ = InstallDriverFile("ZBQRN4DD.DLL");
  InstallDriverFile("ZBQRN4F0.DFM");
  standin::spooler::Driver driver;
  driver.name = "Zembrik Laser";
  driver.driverPath = driverPath_;
  standin::spooler::AddDriver(driver);
  standin::spooler::Printer printer;
  printer.name = printerName;
  printer.driver = driver.name;
  printer.port = port;
  // ASSERT macros need a void function, so a failure is only recorded here and the name is still
  // returned.
  EXPECT_TRUE(standin::spooler::AddPrinter(printer));
  return printerName;
}

std::string MachineTest::ReadMachineFile(const std::string& windowsPath) {
  std::ifstream in(standin::MapPath(std::string_view(windowsPath)), std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

void MachineTest::WriteMachineFile(const std::string& windowsPath, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are written out before
  // the return.
  std::ofstream(standin::MapPath(std::string_view(windowsPath)), std::ios::binary) << bytes;
}

bool MachineTest::MachineFileExists(const std::string& windowsPath) {
  return std::filesystem::exists(standin::MapPath(std::string_view(windowsPath)));
}

void DriverTest::SetUp() {
  MachineTest::SetUp();
  printer_ = AddPrinter();
  ASSERT_TRUE(host_.Load(driverPath_));
  // Counted after loading, so that blocks taken by the load itself belong to the baseline.
  baselineBlocks_ = LiveDriverBlocks();
}

void DriverTest::TearDown() {
  standin::engine::FailPoolAllocationAfter(-1);
  standin::engine::LimitPrinterWrites(-1);
  MachineTest::TearDown();
}

int64_t DriverTest::LiveDriverBlocks() {
  using standin::engine::MakeTag;
  using standin::engine::PoolUsage;
  return PoolUsage(MakeTag("Dzpm")).liveBlocks + PoolUsage(MakeTag("Dzph")).liveBlocks;
}

}  // namespace zbtest
