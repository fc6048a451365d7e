// The spooler's calls into a driver's interface library: the library found through the
// printer's driver record, loaded by its Windows path, and its exports called by name.
#include <standin/driver_interface.h>

#include <standin/spooler_store.h>
#include <standin/system.h>
#include <win/kernel.h>
#include <win/printer_interface.h>
#include <win/spooler.h>

namespace standin::spooler {

namespace {
// Characters of room for the driver's reason in a print query.
constexpr DWORD kQueryTextChars = 256;
}  // namespace

// Follows the chain from printer to driver record to library file and stops at the first link that
// fails. A constructor has no result to hand back, so the reason stays in error_ and module_ stays
// null; Callable later turns the pair into a null pointer and a last error.
DriverInterface::DriverInterface(const std::string& printerName) {
  auto printer = FindPrinter(printerName);
  if (!printer) {
    error_ = ERROR_INVALID_PRINTER_NAME;
    return;
  }
  auto driver = FindDriver(printer->driver);
  if (!driver) {
    error_ = ERROR_UNKNOWN_PRINTER_DRIVER;
    return;
  }
  path_ = driver->configFile;
  // A driver record may name no interface library. That counts as a missing file and ends here,
  // before a load with an empty path.
  if (path_.empty()) {
    error_ = ERROR_FILE_NOT_FOUND;
    return;
  }
  module_ = LoadLibraryW(Utf8ToWide(path_).c_str());
  if (!module_) {
    error_ = LastError();
    // A failed load that left no error would let later calls fail with ERROR_SUCCESS, so a general
    // module error stands in.
    if (error_ == ERROR_SUCCESS) error_ = ERROR_MOD_NOT_FOUND;
  }
}

DriverInterface::~DriverInterface() {
  // Addresses got from Find and Callable are valid as long as this object lives; after the unload
  // they point to nothing.
  if (module_) FreeLibrary(module_);
}

FARPROC DriverInterface::Find(const char* exportName) const {
  // With no library loaded this returns null and leaves the last error alone. A caller that must
  // report why uses Callable.
  if (!module_) return nullptr;
  FARPROC proc = GetProcAddress(module_, exportName);
  if (!proc) SetLastErrorValue(ERROR_PROC_NOT_FOUND);
  return proc;
}

FARPROC DriverInterface::Callable(const char* exportName) const {
  if (!module_) {
    // The load may have failed long before this call, with other calls since, so the stored reason
    // is made the last error again.
    SetLastErrorValue(error_);
    return nullptr;
  }
  return Find(exportName);
}

BOOL DriverInterface::ConvertDevMode(const std::string& printerName, const DEVMODEW* in, DEVMODEW* out,
                                     DWORD* size, DWORD mode) const {
  // The casts go by way of void* because FARPROC and the export's own type are unrelated function
  // pointer types.
  auto convert = reinterpret_cast<PFN_DrvConvertDevMode>(reinterpret_cast<void*>(Callable("DrvConvertDevMode")));
  if (!convert) return FALSE;
  std::u16string wide = Utf8ToWide(printerName);
  return convert(wide.c_str(), in, out, size, mode);
}

BOOL DriverInterface::QueryPrint(const std::string& printerName, const DEVMODEW* devmode,
                                 std::u16string* errorText) const {
  auto query = reinterpret_cast<PFN_DevQueryPrintEx>(reinterpret_cast<void*>(Callable("DevQueryPrintEx")));
  if (!query) return FALSE;
  std::u16string wide = Utf8ToWide(printerName);
  HANDLE printer = nullptr;
  // Asks for use access and no more, so a plain user of the printer can run the query too.
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
  if (!OpenPrinterW(wide.data(), &printer, &defaults)) return FALSE;
  WCHAR text[kQueryTextChars] = {};
  DEVQUERYPRINT_INFO info{};
  info.cbSize = sizeof info;
  info.Level = 1;
  info.hPrinter = printer;
  info.pDevMode = const_cast<DEVMODEW*>(devmode);
  info.pszErrorStr = text;
  info.cchErrorStr = kQueryTextChars;
  // The driver sees the printer through the handle in the record, so the handle must stay open
  // until this returns.
  BOOL result = query(&info);
  // Taken before ClosePrinter, which may set an error of its own, and put back after it so that
  // the caller sees the driver's.
  DWORD error = LastError();
  ClosePrinter(printer);
  SetLastErrorValue(error);
  if (errorText) {
    // The last of the 256 characters is forced to zero, so a driver that filled the whole array
    // still leaves text that ends.
    text[kQueryTextChars - 1] = 0;
    *errorText = WideFrom(text);
  }
  return result;
}

BOOL DriverInterface::PrinterEvent(const std::string& printerName, int event) const {
  auto call = reinterpret_cast<PFN_DrvPrinterEvent>(reinterpret_cast<void*>(Callable("DrvPrinterEvent")));
  if (!call) return FALSE;
  std::u16string wide = Utf8ToWide(printerName);
  return call(wide.data(), event, 0, 0);
}

BOOL DriverInterface::UpgradePrinter(const std::string& printerName, const std::string& oldDriverFolder) const {
  auto call = reinterpret_cast<PFN_DrvUpgradePrinter>(reinterpret_cast<void*>(Callable("DrvUpgradePrinter")));
  if (!call) return FALSE;
  // The record below holds bare pointers into these two strings, so both must outlive the call.
  std::u16string name = Utf8ToWide(printerName), folder = Utf8ToWide(oldDriverFolder);
  DRIVER_UPGRADE_INFO_1W info{name.data(), folder.data()};
  return call(1, reinterpret_cast<LPBYTE>(&info));
}

}  // namespace standin::spooler
