// The printer of the run: read from the spooler at level 2, with the test whether it is
// a connection to a printer on another machine.
#include <win/kernel.h>
#include <win/spooler.h>
#include <win/system_info.h>

#include <vector>

#include "engine.h"
#include "install/lib/debug_log.h"
#include "install/lib/os_info.h"

// Turns the printer name from the command line into the spooler's own name, the driver name and
// the connection flag, which the engine then uses to find the install section and choose its
// commands. On the 9x family the given name moves into the driver name and the print object name
// ends up empty. Elsewhere the printer is opened, its record is read in two calls and the handle
// is closed on each way out after a successful open.
bool ZemdrvinApp::getPrinterInfo() {
  OSInfo os;
  if (os.Is9x()) {
    driverName_ = printObjectName_;
    printObjectName_.clear();
    return true;
  }
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSA defaults = {nullptr, nullptr, PRINTER_READ};
  if (!OpenPrinterA(printObjectName_.data(), &printer, &defaults)) {
    GetDebugLog() << "ZemdrvinApp::getPrinterInfo: OpenPrinter of " << printObjectName_ << " failed with error code "
                  << GetLastError() << std::endl;
    return false;
  }
  DWORD needed = 0;
  // Called without a buffer only to learn the size; its failure is expected, so the needed size is
  // tested instead of the result.
  GetPrinterA(printer, 2, nullptr, 0, &needed);
  if (needed == 0) {
    GetDebugLog() << "ZemdrvinApp::getPrinterInfo: GetPrinter of " << printObjectName_ << " provided no data."
                  << std::endl;
    ClosePrinter(printer);
    return false;
  }
  // Aligned for the record at its start.
  std::vector<DWORD> buffer((needed + sizeof(DWORD) - 1) / sizeof(DWORD));
  if (!GetPrinterA(printer, 2, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed)) {
    GetDebugLog() << "ZemdrvinApp::getPrinterInfo: GetPrinter of " << printObjectName_ << " failed with error code "
                  << GetLastError() << std::endl;
    ClosePrinter(printer);
    return false;
  }
  const auto& info = *reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
  // The record's strings lie in the same buffer, so they must be taken over before the buffer goes
  // out of scope.
  printObjectName_ = info.pPrinterName;
  driverName_ = info.pDriverName;
  pointAndPrint_ = isPointAndPrint(info);
  ClosePrinter(printer);
  return true;
}

bool ZemdrvinApp::isPointAndPrint(const PRINTER_INFO_2A& printer) {
  OSInfo os;
  if (os.Is9x()) return false;
  // A printer of this machine normally carries no server name.
  if (!printer.pServerName || !*printer.pServerName) return false;
  char name[MAX_COMPUTERNAME_LENGTH + 1] = "";
  DWORD size = sizeof name;
  // When the machine's own name cannot be read, the printer counts as local.
  if (!GetComputerNameA(name, &size)) return false;
  // Server names start with two backslashes: on machine PC1 the server "\\pc1" compares equal and
  // is no connection, while "\\PC2" is one.
  CStdStr local = CStdStr("\\\\") + name;
  return local.CompareNoCase(printer.pServerName) != 0;
}
