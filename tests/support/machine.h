// Test fixtures: a fresh simulated machine per test, the built driver files installed
// into its driver folder, and printers set up in its spooler.
#pragma once

#include <gtest/gtest.h>
#include <standin/engine.h>
#include <standin/engine_host.h>
#include <standin/settings_record.h>

#include <common/devmode.h>

#include <string>
#include <vector>

namespace zbtest {

// Folder of the built deliverables (set by the build).
std::string BinDir();

// Each test gets its own system root under the host's temporary folder, removed after a
// passing test (kept after a failure, for a look).
class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Copies a built deliverable into the printer-driver folder; returns its Windows path.
  std::string InstallDriverFile(const std::string& fileName);
  // Installs ZBQRN4DD.DLL with the family's double-byte metrics file and adds a printer
  // that uses it.
  std::string AddPrinter(const std::string& printerName = "Zembrik Laser", const std::string& port = "LPT1:");
  // Places the family's print processor in the print-processor folder, installs it and
  // makes it the printer's processor.
  void UseFamilyPrintProcessor(const std::string& printerName);

  // Files of the machine by Windows path, from the host's side (a missing file reads as "").
  static std::string ReadMachineFile(const std::string& windowsPath);
  static void WriteMachineFile(const std::string& windowsPath, const std::string& bytes);
  static bool MachineFileExists(const std::string& windowsPath);

  std::string root_;
  std::string driverPath_;
};

// Starts a program of the machine with `commandLine` and waits for it; false when it could
// not be started.
bool RunProcess(const std::string& commandLine, DWORD& exitCode);

// The settings record as a typed view.
inline DriverDevmode* AsDevmode(std::vector<BYTE>& bytes) { return reinterpret_cast<DriverDevmode*>(bytes.data()); }
inline const DriverDevmode* AsDevmode(const std::vector<BYTE>& bytes) {
  return reinterpret_cast<const DriverDevmode*>(bytes.data());
}

// A host that has loaded the installed driver.
class DriverTest : public MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Live pool blocks of the driver's two tags.
  static int64_t LiveDriverBlocks();

  standin::EngineHost host_;
  std::string printer_;
  int64_t baselineBlocks_ = 0;
};

}  // namespace zbtest
