// The spooler's own calls into a printer driver's interface library: the library is the
// configuration file of the driver record that the printer uses, loaded by its Windows
// path, and its exports are found by name, as the spooler finds them. Tests and the main
// job reach the interface library's spooler-facing exports through this.
#pragma once

#include <win/base.h>
#include <win/gdi_types.h>

#include <string>

namespace standin::spooler {

class ZB_API DriverInterface {
 public:
  // Loads the interface library of `printerName`'s driver. When the printer, its driver
  // record or the record's configuration file is missing, or the file cannot be loaded,
  // nothing is loaded and Error() says why: ERROR_INVALID_PRINTER_NAME,
  // ERROR_UNKNOWN_PRINTER_DRIVER, ERROR_FILE_NOT_FOUND, or the loader's error.
  explicit DriverInterface(const std::string& printerName);
  ~DriverInterface();
  DriverInterface(const DriverInterface&) = delete;
  DriverInterface& operator=(const DriverInterface&) = delete;

  bool Loaded() const { return module_ != nullptr; }
  DWORD Error() const { return error_; }
  HMODULE Module() const { return module_; }
  // The Windows path of the library loaded (or that could not be).
  const std::string& Path() const { return path_; }
  // An export by name; null, with ERROR_PROC_NOT_FOUND as the last error, when missing.
  FARPROC Find(const char* exportName) const;

  // DrvConvertDevMode with `printerName` as a wide name. FALSE with the last error set to
  // Error() when nothing is loaded, or to ERROR_PROC_NOT_FOUND without the export.
  BOOL ConvertDevMode(const std::string& printerName, const DEVMODEW* in, DEVMODEW* out, DWORD* size,
                      DWORD mode) const;
  // DevQueryPrintEx with a level-1 query record for `devmode` on a handle of
  // `printerName` (opened for use, closed after the call). The library's error text goes
  // to `errorText` when given. FALSE with the platform's error when the printer cannot be
  // opened, and as ConvertDevMode when the export cannot be called.
  BOOL QueryPrint(const std::string& printerName, const DEVMODEW* devmode, std::u16string* errorText = nullptr) const;
  // DrvPrinterEvent with `printerName` as a wide name, flags and parameter 0; FALSE as
  // ConvertDevMode when the export cannot be called.
  BOOL PrinterEvent(const std::string& printerName, int event) const;
  // DrvUpgradePrinter at level 1 for `printerName`, with the old driver's folder.
  BOOL UpgradePrinter(const std::string& printerName, const std::string& oldDriverFolder) const;

 private:
  // The export, or null with the last error set when it cannot be called.
  FARPROC Callable(const char* exportName) const;

  HMODULE module_ = nullptr;
  DWORD error_ = ERROR_SUCCESS;
  std::string path_;
};

}  // namespace standin::spooler
