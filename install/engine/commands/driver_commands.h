// The driver and printer commands: the dependent files of an installed driver, printer
// data, the port monitor and the print processor. Their records point into the engine's
// tables of installed drivers and printers, which outlive them; commands that share a
// record see each other's changes to it.
#pragma once

#include <win/spooler.h>

#include "install/engine/commands/generic_info.h"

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

 private:
  DRIVER_INFO_3A* driver_;
  int32_t level_;
};

// ZemPrtDrvData lines of the install section of the printer's driver, for one printer.
class PrtDrvDataInfo : public GenericInfo {
 public:
  PrtDrvDataInfo(ZemdrvinEngine* engine, PRINTER_INFO_2A* printer);
  bool HandleCommand(const std::vector<CStdStr>& fields) override;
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
};

// Sets up the print processor of a local printer (its own Process; it reads no command
// lines).
class ProcessorInfo : public GenericInfo {
 public:
  ProcessorInfo(ZemdrvinEngine* engine, PRINTER_INFO_2A* printer);
  bool Process() override;
  bool HandleCommand(const std::vector<CStdStr>& fields) override;
  PRINTER_INFO_2A* getPrinter() const { return printer_; }

 private:
  PRINTER_INFO_2A* printer_;
  CStdStr processorFile_;
  CStdStr processorName_;
  CStdStr dataType_;
};
