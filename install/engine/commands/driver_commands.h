// The driver and printer commands: the dependent files of an installed driver, printer
// data, the port monitor and the print processor. Their records point into the engine's
// tables of installed drivers and printers, which outlive them; commands that share a
// record see each other's changes to it.
#pragma once

#include <win/spooler.h>

#include <string>
#include <vector>

#include "install/engine/commands/generic_info.h"
#include "install/lib/files/path_object.h"
#include "install/lib/text/sorted_list.h"

// Brings an installed driver's dependent files up to date (its own Process; it reads no
// command lines). `driver` is a record of the engine's table at `level` (3 or 6; a level-6
// record begins with the level-3 fields).
class UpdateDepFilesInfo : public GenericInfo {
 public:
  UpdateDepFilesInfo(ZemdrvinEngine* engine, DRIVER_INFO_3A* driver, int32_t level);
  bool Process() override;
  bool HandleCommand(const std::vector<CStdStr>& fields) override;
  DRIVER_INFO_3A* getDriver() const { return driver_; }
  int32_t getLevel() const { return level_; }

  // The files the script's CopyFiles names for the driver, as the spooler would name
  // them (full paths in the version folder on NT-family systems).
  void getInfFiles(const CStdStr& installSection, CStdStringList& list);
  // The spooler's dependent files of the driver.
  void getDriverFiles(CStdStringList& list);
  bool toDriverPath(const CStdStr& installSection, CStdStr& name);
  // The record's dependent files become the file names of the list; the command keeps
  // the new list for the record.
  void setDependentFiles(const CStdStringList& list);

 private:
  DRIVER_INFO_3A* driver_;
  int32_t level_;
  std::string dependentFiles_;
};

// Registering an installed driver's record again, with its files staged in the
// printer-driver folder.
namespace DriverComponent {
bool UpdatePrinterDriver(DRIVER_INFO_3A* driver, int32_t level);
std::vector<PathObject> collectFiles(const DRIVER_INFO_3A* driver, int32_t level);
}  // namespace DriverComponent

namespace MonitorAction {
// Whether a port monitor of exactly this name is installed.
bool monitorExists(const CStdStr& name);
}  // namespace MonitorAction

// A number of a script field: hexadecimal when the text has three characters or more
// and its second is "x" or "X", else the leading decimal number.
uint32_t ParseNumber(const CStdStr& text);

// ZemPrtDrvData lines of the install section of the printer's driver, for one printer.
class PrtDrvDataInfo : public GenericInfo {
 public:
  PrtDrvDataInfo(ZemdrvinEngine* engine, PRINTER_INFO_2A* printer);
  bool HandleCommand(const std::vector<CStdStr>& fields) override;
  // REG_SZ for "STRING" and any other text, REG_DWORD for "NUMBER", REG_BINARY for
  // "BINARY" (any letter case).
  static DWORD typeFromName(const CStdStr& name);
  const CStdStr& getPrinterName() const { return printerName_; }

 private:
  CStdStr printerName_;
};

// ZemAssociateMonitor lines of the printer's own install section, for one printer and the
// installed driver it uses (none when that driver is not installed).
class MonitorInfo : public GenericInfo {
 public:
  MonitorInfo(ZemdrvinEngine* engine, DRIVER_INFO_3A* driver, int32_t level, PRINTER_INFO_2A* printer);
  bool HandleCommand(const std::vector<CStdStr>& fields) override;
  DRIVER_INFO_3A* getDriver() const { return driver_; }
  int32_t getLevel() const { return level_; }
  PRINTER_INFO_2A* getPrinter() const { return printer_; }

 private:
  DRIVER_INFO_3A* driver_;
  int32_t level_;
  PRINTER_INFO_2A* printer_;
  CStdStr monitorName_;  // the record's monitor name once this command changed it
};

// Sets up the print processor of a local printer (its own Process; it reads no command
// lines).
class ProcessorInfo : public GenericInfo {
 public:
  ProcessorInfo(ZemdrvinEngine* engine, PRINTER_INFO_2A* printer);
  bool Process() override;
  bool HandleCommand(const std::vector<CStdStr>& fields) override;
  PRINTER_INFO_2A* getPrinter() const { return printer_; }

  void readProcessorKeys(const CStdStr& dataSection);
  bool addProcessor();
  bool writeProcessorInfo();

 private:
  PRINTER_INFO_2A* printer_;
  CStdStr processorFile_;
  CStdStr processorName_;
  CStdStr dataType_;
};
