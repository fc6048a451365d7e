// The spooler's installed print processors and port monitors in the machine database,
// the removal of drivers, the users' rights on printers, and the journal of
// document-properties calls. Tests use it to add monitors, to make the user a plain user
// of a printer and to read what was asked.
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
// Copies a built processor from the host (`hostFile`) to the machine path `processor.file`,
// making its folders, then adds it: how tests and benchmarks put the family's in place.
ZB_API bool InstallPrintProcessor(const std::string& hostFile, const PrintProcessor& processor);
// Any environment when `environment` is empty; "WinPrint" is always found.
ZB_API std::optional<PrintProcessor> FindPrintProcessor(const std::string& name, const std::string& environment);
// What the spooler does with a job that has ended: the printer's print processor, when it
// is not the built-in one, is loaded from its file and handed the job (open, print
// document, close). A processor that fails marks the job failed with its error. False
// when the processor could not be loaded or failed.
ZB_API bool ProcessEndedJob(DWORD jobId);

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

// Makes the machine's user a plain user of `printer` (or gives the full rights back):
// the printer then opens only for use, and its printer data cannot be written (error 5).
ZB_API void SetPlainUser(const std::string& printer, bool plain);
ZB_API bool IsPlainUser(const std::string& printer);

// The journal of DocumentPropertiesA/W calls, oldest first.
struct DocumentPropertiesCall {
  std::string printer;  // the printer of the handle
  std::string device;   // the device name given
  DWORD mode = 0;
};
ZB_API std::vector<DocumentPropertiesCall> ListDocumentPropertiesCalls();
ZB_API void RecordDocumentPropertiesCall(const DocumentPropertiesCall& call);

}  // namespace standin::spooler
