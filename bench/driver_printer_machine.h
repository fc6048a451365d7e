// The machine of a benchmark that loads the real driver: a fresh system root of its own
// under the host's temporary folder, ZBQRN4DD.DLL copied from the benchmark's build folder
// into the driver folder, and a printer that uses it.
#pragma once

#include <standin/spooler_store.h>
#include <standin/system.h>

#include <unistd.h>
#include <filesystem>
#include <string>

// Sets up the machine and answers the driver's path on it.
inline std::string SetUpDriverPrinterMachine(const std::string& root, const char* printerName) {
  namespace fs = std::filesystem;
  fs::remove_all(root);
  standin::UseSystemRoot(root);
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  self[n > 0 ? n : 0] = 0;
  std::string driverPath = std::string(standin::kDriverFolder) + "\\ZBQRN4DD.DLL";
  fs::copy_file(fs::path(self).parent_path() / "ZBQRN4DD.DLL", standin::MapPath(std::string_view(driverPath)),
                fs::copy_options::overwrite_existing);
  standin::spooler::Driver driver;
  driver.name = printerName;
  driver.driverPath = driverPath;
  standin::spooler::AddDriver(driver);
  standin::spooler::Printer printer;
  printer.name = printerName;
  printer.driver = printerName;
  printer.port = "LPT1:";
  standin::spooler::AddPrinter(printer);
  return driverPath;
}

// A root name unique to this benchmark process.
inline std::string BenchRoot(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("zbqrn4-bench-" + name + std::to_string(getpid()))).string();
}
