// The main job's report of the machine around the install (machine_report.cpp).
#pragma once

#include <string>
#include <vector>

// What to show: Windows paths of files and folders, the driver and printer names, the
// printer-data values, print processors, registry keys (full paths with their root),
// text files shown whole (INI files, the uninstall log, journals) and the folder whose
// shortcuts are decoded.
struct MachinePlaces {
  std::vector<std::string> files;
  std::string driver;
  std::string printer;
  std::vector<std::string> printerData;
  std::vector<std::string> printProcessors;
  std::vector<std::string> registryKeys;
  std::vector<std::string> textFiles;
  std::string shortcutFolder;
};

void ReportMachine(const char* title, const MachinePlaces& places);
