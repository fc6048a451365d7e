// The spooler's installed print processors and port monitors in the machine database,
// the removal of drivers, and the record of document-properties calls with their
// scripted answer. Tests use it to add monitors and to read what was asked.
#pragma once

#include <win/base.h>

#include <optional>
#include <string>
#include <vector>

namespace standin::spooler {

struct PrintProcessor {
  std::string name;
  std::string environment = "Windows NT x86";
  std::string file;  // Windows path in the print-processor folder; empty when built in
};
ZB_API bool AddPrintProcessor(const PrintProcessor& processor);
// Any environment when `environment` is empty; "WinPrint" is always found.
ZB_API std::optional<PrintProcessor> FindPrintProcessor(const std::string& name, const std::string& environment);

struct Monitor {
  std::string name;
  std::string file;
};
// The machine's monitors: the platform's own, put in place on first use, then those
// added, in the order they were added.
ZB_API std::vector<Monitor> ListMonitors();
ZB_API bool AddMonitor(const Monitor& monitor);

ZB_API bool DeleteDriver(const std::string& name, const std::string& environment);
ZB_API bool DriverInUse(const std::string& name);

struct DocumentPropertiesCall {
  std::string printer;  // the printer of the handle
  std::string device;   // the device name given
  DWORD mode = 0;
};
ZB_API std::vector<DocumentPropertiesCall> ListDocumentPropertiesCalls();
ZB_API void SetDocumentPropertiesAnswer(LONG answer);
// Records the call and answers the scripted value.
ZB_API LONG RecordDocumentPropertiesCall(const DocumentPropertiesCall& call);

}  // namespace standin::spooler
