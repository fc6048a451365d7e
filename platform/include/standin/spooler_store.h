// The spooler's state in the machine database: printers with their level-2 information,
// printer data values, installed drivers, forms, ports and jobs. The user-mode spooler
// functions and the engine's printer services are thin layers over this; tests use it to
// set a machine up and to read back what was printed.
#pragma once

#include <win/base.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace standin::spooler {

struct Printer {
  std::string name;
  std::string server;
  std::string share;
  std::string port;
  std::string driver;
  std::string comment;
  std::string location;
  std::string printProcessor = "WinPrint";
  std::string datatype = "RAW";
  DWORD attributes = 0;
  std::vector<BYTE> devmode;  // the printer's global settings record, empty when none
};

struct Driver {
  std::string name;
  std::string environment = "Windows NT x86";
  DWORD version = 3;
  std::string driverPath;  // Windows paths
  std::string dataFile;
  std::string configFile;
  std::string helpFile;
  std::vector<std::string> dependentFiles;
  std::string monitor;
  std::string datatype;
};

struct DataValue {
  DWORD type = 0;
  std::vector<BYTE> data;
};

struct Job {
  DWORD id = 0;
  std::string printer;
  std::string document;
  std::string datatype;
  std::string spoolFile;  // Windows path of the job's data
  bool complete = false;
};

ZB_API bool AddPrinter(const Printer& printer);  // replaces a printer of that name
ZB_API bool DeletePrinter(const std::string& name);
ZB_API std::optional<Printer> FindPrinter(const std::string& name);
ZB_API std::vector<Printer> ListPrinters();
ZB_API bool UpdatePrinter(const Printer& printer);

ZB_API bool AddDriver(const Driver& driver);
ZB_API std::optional<Driver> FindDriver(const std::string& name, const std::string& environment = "Windows NT x86");
// The drivers of one environment (all of them for an empty one), in the order they were
// added (a driver added again goes last).
ZB_API std::vector<Driver> ListDrivers(const std::string& environment);
// Fault injection for tests, seen by every process of the machine: while `error` is not
// 0, every enumeration of the installed drivers fails with it.
ZB_API void FailDriverEnumeration(DWORD error);
ZB_API DWORD DriverEnumerationFault();

ZB_API bool SetData(const std::string& printer, const std::string& value, DWORD type, const void* data, size_t size);
ZB_API std::optional<DataValue> GetData(const std::string& printer, const std::string& value);
ZB_API bool DeleteData(const std::string& printer, const std::string& value);
// The printer's values by name, in the order they were first written.
ZB_API std::vector<std::pair<std::string, DataValue>> ListData(const std::string& printer);

// A new job; its data goes to a file of its own in the spool folder, or to `outputFile`
// (a Windows path) when one is named (printing to a file). None when the file cannot be
// made.
ZB_API std::optional<Job> StartJob(const std::string& printer, const std::string& document, const std::string& datatype,
                                   const std::string& outputFile = {});
ZB_API bool AppendJob(DWORD jobId, const void* data, size_t size);
ZB_API bool EndJob(DWORD jobId);
// Removes a job and its data (an aborted document).
ZB_API bool DeleteJob(DWORD jobId);
ZB_API std::optional<Job> FindJob(DWORD jobId);
ZB_API std::vector<Job> ListJobs(const std::string& printer);
ZB_API std::vector<BYTE> JobData(DWORD jobId);
// A job whose print processor failed keeps its data and the processor's error.
ZB_API bool FailJob(DWORD jobId, DWORD error);
ZB_API DWORD JobError(DWORD jobId);  // 0 for a job that did not fail
// The computer a job came from, as GetJob names it; a job that no test gave one came
// from this computer.
ZB_API bool SetJobMachine(DWORD jobId, const std::string& machine);
ZB_API std::optional<std::string> JobMachine(DWORD jobId);

// Printer handles. A handle is the address of an open-printer object of this process.
struct OpenPrinter {
  uint32_t magic;
  std::string printer;
  DWORD access;
  DWORD jobId;  // the job being written through this handle, 0 when none
  DWORD readJob = 0;  // the job read through a handle opened as "printer, Job N"
  size_t readOffset = 0;
};
ZB_API HANDLE Open(const std::string& printer, DWORD access);
ZB_API OpenPrinter* FromHandle(HANDLE handle);  // null when not an open printer
ZB_API bool Close(HANDLE handle);

// Lays a printer's level-2 information out in a caller's buffer, the strings packed
// behind the record, as GetPrinter does. False with `needed` set when it does not fit.
ZB_API bool PackPrinterInfo2W(const Printer& printer, BYTE* buffer, DWORD size, DWORD* needed);
// The same in the ANSI form, in the active code page; the stored settings record is
// handed out as an ANSI record (standin/devmode_forms.h), none when it is malformed.
ZB_API bool PackPrinterInfo2A(const Printer& printer, BYTE* buffer, DWORD size, DWORD* needed);
// Several printers as EnumPrinters lays them out: the records side by side at the start of
// the buffer, every string behind the last one.
ZB_API bool PackPrinterInfo2A(const std::vector<Printer>& printers, BYTE* buffer, DWORD size, DWORD* needed);

}  // namespace standin::spooler
