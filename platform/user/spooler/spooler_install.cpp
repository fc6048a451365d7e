// Installing and removing drivers, print processors and printers, and the port monitors
// (win/spooler_install.h), over the spooler store.
#include <standin/code_pages.h>
#include <standin/driver_interface.h>
#include <standin/spooler_setup.h>
#include <standin/spooler_store.h>
#include <standin/system.h>
#include <win/files.h>
#include <win/kernel.h>
#include <win/printer_interface.h>
#include <win/spooler_install.h>

#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

using namespace standin;

namespace {

// Sets the last error and hands back FALSE, so a BOOL function can refuse in a single return
// statement.
BOOL Fail(DWORD error) {
  SetLastErrorValue(error);
  return FALSE;
}

// Turns text in the active code page into the UTF-8 this code keeps its strings in. Null becomes
// an empty string, and text that cannot be decoded passes through unchanged.
std::string Utf8(LPCSTR text) {
  if (!text) return {};
  std::u16string wide;
  if (!DecodeCodePage(ActiveCodePage(), text, wide)) return text;
  return WideToUtf8(wide);
}

// The way back from Utf8, needed before each call of an "A" function here. Text that cannot be
// encoded is handed on as UTF-8.
std::string ToAnsi(const std::string& utf8) {
  std::string out;
  if (!EncodeCodePage(ActiveCodePage(), Utf8ToWide(utf8), out)) out = utf8;
  return out;
}

bool IsThisMachine(LPSTR server) { return !server || !*server; }

// Cuts after the last backslash, slash or colon, so "C:\drv\a.dll" and "C:a.dll" both give
// "a.dll". A path that ends in a separator gives an empty name.
std::string FileNameOf(const std::string& path) {
  size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool HasFolder(const std::string& path) { return path.find_first_of("\\/:") != std::string::npos; }

// True only for something that exists and is no directory. It expects UTF-8 and converts for the
// file call itself.
bool IsFile(const std::string& path) {
  DWORD attributes = GetFileAttributesA(ToAnsi(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// One of the spooler's folders of an environment, through the query programs use.
bool SpoolerFolder(bool drivers, const std::string& environment, std::string& folder) {
  char buffer[MAX_PATH];
  DWORD needed = 0;
  std::string ansi = ToAnsi(environment);
  // An empty environment is passed as null, which the folder query answers with its default
  // environment.
  LPSTR env = ansi.empty() ? nullptr : ansi.data();
  BOOL ok = drivers ? GetPrinterDriverDirectoryA(nullptr, env, 1, reinterpret_cast<LPBYTE>(buffer), sizeof buffer,
                                                 &needed)
                    : GetPrintProcessorDirectoryA(nullptr, env, 1, reinterpret_cast<LPBYTE>(buffer), sizeof buffer,
                                                  &needed);
  // The query has set the last error already, so callers return FALSE without setting one of their
  // own.
  if (!ok) return false;
  folder = Utf8(buffer);
  return true;
}

// Compares without regard to case but does not normalise: "a\b" and "a/b" differ. Driver names are
// compared with it too.
bool SamePath(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// Copies a driver file into the version folder. A file there that refuses to be replaced
// (a loaded module) is moved below "Old" first, as the spooler keeps the files of a
// driver that is still in use.
bool PlaceDriverFile(const std::string& source, const std::string& versionFolder, std::string& placed) {
  // Filled in before any copying, because this path is what ends up in the driver's record, also
  // when the file is already in place.
  placed = versionFolder + "\\" + FileNameOf(source);
  if (SamePath(source, placed)) return true;
  std::string from = ToAnsi(source), to = ToAnsi(placed);
  if (CopyFileA(from.c_str(), to.c_str(), FALSE)) return true;
  DWORD error = GetLastError();
  // Only errors that point to a file in use lead to the move below. Any other failure is final and
  // keeps the last error of the copy.
  if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION) return false;
  std::string old = versionFolder + "\\Old";
  CreateDirectoryA(ToAnsi(old).c_str(), nullptr);
  // Takes the first numbered folder that has no file of this name yet. With Old\1\a.dll present, a
  // second a.dll goes to Old\2, while b.dll can still go to Old\1.
  for (int n = 1; n < 1000; ++n) {
    std::string folder = old + "\\" + std::to_string(n);
    std::string target = folder + "\\" + FileNameOf(source);
    if (IsFile(target)) continue;
    CreateDirectoryA(ToAnsi(folder).c_str(), nullptr);
    // Moving the old file away frees its name for the copy that follows. Without the replace flag
    // the move never overwrites a file kept earlier.
    if (!MoveFileExA(to.c_str(), ToAnsi(target).c_str(), 0)) return false;
    return CopyFileA(from.c_str(), to.c_str(), FALSE) != FALSE;
  }
  // All numbers are taken. The calls in the loop may have changed the last error, so that of the
  // first copy is put back.
  return Fail(error);
}

// Tells a printer's interface library of an event; false when it answers FALSE (a
// library that cannot be loaded or lacks the export has nothing to say).
bool TellPrinterEvent(const std::string& printer, int event) {
  spooler::DriverInterface library(printer);
  if (!library.Loaded() || !library.Find("DrvPrinterEvent")) return true;
  return library.PrinterEvent(printer, event) != FALSE;
}

}  // namespace

extern "C" {

BOOL WINAPI AddPrinterDriverA(LPSTR server, DWORD level, LPBYTE data) {
  if (!IsThisMachine(server)) return Fail(ERROR_INVALID_NAME);
  // A level 6 record begins with the fields of level 3, so one cast serves both; the additional
  // fields of level 6 are not read.
  if (level != 3 && level != 6) return Fail(ERROR_INVALID_LEVEL);
  const auto* info = reinterpret_cast<const DRIVER_INFO_3A*>(data);
  if (!info || !info->pName || !*info->pName || !info->pDriverPath || !*info->pDriverPath)
    return Fail(ERROR_INVALID_PARAMETER);

  spooler::Driver driver;
  driver.name = Utf8(info->pName);
  // With no environment given, the driver keeps the one a new spooler::Driver starts with.
  if (info->pEnvironment && *info->pEnvironment) driver.environment = Utf8(info->pEnvironment);
  driver.version = info->cVersion;
  std::string staging;
  // Also checks the environment: an unknown one fails here, before any file is touched.
  if (!SpoolerFolder(true, driver.environment, staging)) return FALSE;
  // Each driver version has its own folder below the environment's, so version 3 for x86 ends in
  // "w32x86\3".
  std::string versionFolder = staging + "\\" + std::to_string(driver.version);

  // Every file is found before anything is copied, so a missing one changes nothing.
  auto resolve = [&](LPCSTR given, std::string& found) {
    std::string name = Utf8(given);
    // An empty name counts as resolved and leaves the result empty, which is how the optional
    // data, configuration and help files are left out.
    if (name.empty()) return true;
    if (HasFolder(name)) {
      found = name;
      return IsFile(name);
    }
    // A bare name is looked for in the environment's folder first and then in the version folder,
    // so a newly staged file wins over one installed before.
    for (const std::string& folder : {staging, versionFolder}) {
      if (IsFile(folder + "\\" + name)) {
        found = folder + "\\" + name;
        return true;
      }
    }
    return false;
  };
  // Pairs a file that was found with the field of the driver that receives its final path.
  struct Entry {
    std::string source;
    std::string* placed;
  };
  std::vector<std::string> dependents;
  // The list is a run of null-terminated strings closed by an empty one: "a.dll", "b.dll", ""
  // gives two names. A null list gives none.
  for (LPCSTR p = info->pDependentFiles; p && *p; p += strlen(p) + 1) dependents.push_back(p);
  // Sized once before the entries take addresses of its elements; growing it later would leave
  // those pointers dangling.
  driver.dependentFiles.resize(dependents.size());
  std::vector<Entry> entries;
  std::string sources[4];
  // Runs parallel to the targets array: the same index must mean the same file in both.
  const LPCSTR named[4] = {info->pDriverPath, info->pDataFile, info->pConfigFile, info->pHelpFile};
  std::string* targets[4] = {&driver.driverPath, &driver.dataFile, &driver.configFile, &driver.helpFile};
  for (int i = 0; i < 4; ++i) {
    if (!resolve(named[i], sources[i])) return Fail(ERROR_FILE_NOT_FOUND);
    if (!sources[i].empty()) entries.push_back({sources[i], targets[i]});
  }
  std::vector<std::string> dependentSources(dependents.size());
  for (size_t i = 0; i < dependents.size(); ++i) {
    if (!resolve(dependents[i].c_str(), dependentSources[i])) return Fail(ERROR_FILE_NOT_FOUND);
    entries.push_back({dependentSources[i], &driver.dependentFiles[i]});
  }

  CreateDirectoryA(ToAnsi(versionFolder).c_str(), nullptr);
  // Each placed path is written straight into the driver through the entry's pointer, so the
  // driver is complete only after this loop. A failure part way leaves the files copied so far,
  // but registers no driver.
  for (const Entry& entry : entries)
    if (!PlaceDriverFile(entry.source, versionFolder, *entry.placed)) return FALSE;
  driver.monitor = Utf8(info->pMonitorName);
  driver.datatype = Utf8(info->pDefaultDataType);
  // Has to be asked before AddDriver, after which the driver would be found in any case.
  bool replaced = spooler::FindDriver(driver.name, driver.environment).has_value();
  if (!spooler::AddDriver(driver)) return Fail(ERROR_INVALID_PARAMETER);
  // Each printer of a replaced driver hears of its upgrade from the new library.
  if (replaced)
    for (const spooler::Printer& printer : spooler::ListPrinters())
      if (SamePath(printer.driver, driver.name)) {
        spooler::DriverInterface library(printer.name);
        // The library gets the folder of the new files. What it answers is not looked at, so a
        // failed upgrade of one printer does not undo the installation.
        if (library.Loaded() && library.Find("DrvUpgradePrinter")) library.UpgradePrinter(printer.name, versionFolder);
      }
  SetLastErrorValue(ERROR_SUCCESS);
  return TRUE;
}

BOOL WINAPI DeletePrinterDriverA(LPSTR server, LPSTR environment, LPSTR driverName) {
  if (!IsThisMachine(server)) return Fail(ERROR_INVALID_NAME);
  if (!driverName || !*driverName) return Fail(ERROR_INVALID_PARAMETER);
  std::string name = Utf8(driverName);
  std::string env = environment && *environment ? Utf8(environment) : "Windows NT x86";
  if (!spooler::FindDriver(name, env)) return Fail(ERROR_UNKNOWN_PRINTER_DRIVER);
  // The question is asked by name alone, so use of the driver blocks its removal whichever
  // environment is given.
  if (spooler::DriverInUse(name)) return Fail(ERROR_PRINTER_DRIVER_IN_USE);
  return spooler::DeleteDriver(name, env) ? TRUE : Fail(ERROR_UNKNOWN_PRINTER_DRIVER);
}

BOOL WINAPI DeletePrinter(HANDLE printer) {
  spooler::OpenPrinter* open = spooler::FromHandle(printer);
  if (!open) return Fail(ERROR_INVALID_HANDLE);
  // The right to delete was settled when the handle was opened; a handle opened without DELETE
  // access cannot remove the printer.
  if (!(open->access & DELETE)) return Fail(ERROR_ACCESS_DENIED);
  if (!spooler::FindPrinter(open->printer)) return Fail(ERROR_INVALID_PRINTER_NAME);
  std::string name = open->printer;
  // Sent while the printer still exists, because the library is found through the printer's name.
  // Unlike at creation, the answer is ignored and cannot stop the deletion.
  TellPrinterEvent(name, PRINTER_EVENT_DELETE);
  return spooler::DeletePrinter(name) ? TRUE : Fail(ERROR_INVALID_PRINTER_NAME);
}

HANDLE WINAPI AddPrinterW(LPWSTR server, DWORD level, LPBYTE data) {
  if (server && *server) {
    SetLastErrorValue(ERROR_INVALID_NAME);
    return nullptr;
  }
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(data);
  if (level != 2 || !info) {
    // The level is judged first: a wrong level gives ERROR_INVALID_LEVEL even when the record is
    // null too.
    SetLastErrorValue(level != 2 ? ERROR_INVALID_LEVEL : ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto text = [](LPCWSTR value) { return value ? WideToUtf8(WideFrom(value)) : std::string(); };
  spooler::Printer printer;
  printer.name = text(info->pPrinterName);
  printer.driver = text(info->pDriverName);
  printer.port = text(info->pPortName);
  printer.share = text(info->pShareName);
  printer.comment = text(info->pComment);
  printer.location = text(info->pLocation);
  // An empty print processor or data type is skipped, so that the defaults of spooler::Printer
  // stay instead of being overwritten with an empty string.
  if (info->pPrintProcessor && *info->pPrintProcessor) printer.printProcessor = text(info->pPrintProcessor);
  if (info->pDatatype && *info->pDatatype) printer.datatype = text(info->pDatatype);
  printer.attributes = info->Attributes;
  // Backslashes are kept out of local names because AddPrinterConnectionW stores its printers
  // under names of the form \\server\printer; the two kinds cannot collide.
  if (printer.name.empty() || printer.port.empty() || printer.name.find_first_of("\\,") != std::string::npos) {
    SetLastErrorValue(ERROR_INVALID_PRINTER_NAME);
    return nullptr;
  }
  if (spooler::FindPrinter(printer.name)) {
    SetLastErrorValue(ERROR_PRINTER_ALREADY_EXISTS);
    return nullptr;
  }
  if (!spooler::FindDriver(printer.driver)) {
    SetLastErrorValue(ERROR_UNKNOWN_PRINTER_DRIVER);
    return nullptr;
  }
  if (!spooler::FindPrintProcessor(printer.printProcessor, "")) {
    SetLastErrorValue(ERROR_UNKNOWN_PRINTPROCESSOR);
    return nullptr;
  }
  if (!spooler::AddPrinter(printer)) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A library that refuses the new printer's initialisation refuses the printer.
  if (!TellPrinterEvent(printer.name, PRINTER_EVENT_INITIALIZE)) {
    // Saved first, since deleting the printer may change the last error. A library that refuses
    // without setting one still has to yield an error code, hence the fallback.
    DWORD error = LastError();
    spooler::DeletePrinter(printer.name);
    SetLastErrorValue(error ? error : ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HANDLE handle = nullptr;
  // The creator receives a handle with full access, which includes the DELETE right that
  // DeletePrinter asks for.
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  std::u16string wide = Utf8ToWide(printer.name);
  // If opening fails, the handle stays null and the caller sees a failure, although the printer
  // remains in the store.
  OpenPrinterW(wide.data(), &handle, &all);
  return handle;
}

BOOL WINAPI AddPrinterConnectionW(LPWSTR name) {
  std::string full = name ? WideToUtf8(WideFrom(name)) : std::string();
  size_t cut = full.rfind('\\');
  // Demands \\server\printer with both parts filled. In "\\srv\Laser" the last backslash is at 5
  // and the name follows it; "\\Laser" has it at 1, below 3, and "\\s\" has nothing after it, so
  // both are refused.
  if (full.rfind("\\\\", 0) != 0 || cut == std::string::npos || cut < 3 || cut + 1 >= full.size())
    return Fail(ERROR_INVALID_PRINTER_NAME);
  // The one machine plays the server too: its printer of the name is the one shared.
  auto shared = spooler::FindPrinter(full.substr(cut + 1));
  if (!shared) return Fail(ERROR_INVALID_PRINTER_NAME);
  // Connecting again is no error: the existing entry is kept and the library still hears of the
  // event.
  if (!spooler::FindPrinter(full)) {
    // The connection starts as a copy of the shared printer, so it has the same driver and port,
    // and differs in its full name and its server, such as "\\srv".
    spooler::Printer connection = *shared;
    connection.name = full;
    connection.server = full.substr(0, cut);
    if (!spooler::AddPrinter(connection)) return Fail(ERROR_INVALID_PARAMETER);
  }
  TellPrinterEvent(full, PRINTER_EVENT_ADD_CONNECTION);
  SetLastErrorValue(ERROR_SUCCESS);
  return TRUE;
}

BOOL WINAPI AddPrintProcessorA(LPSTR server, LPSTR environment, LPSTR pathName, LPSTR printProcessorName) {
  if (!IsThisMachine(server)) return Fail(ERROR_INVALID_NAME);
  if (!pathName || !*pathName || !printProcessorName || !*printProcessorName) return Fail(ERROR_INVALID_PARAMETER);
  std::string env = environment && *environment ? Utf8(environment) : "Windows NT x86";
  std::string folder;
  // Also refuses an unknown environment, with the last error set by the folder query.
  if (!SpoolerFolder(false, env, folder)) return FALSE;
  std::string name = Utf8(printProcessorName);
  if (spooler::FindPrintProcessor(name, env)) return Fail(ERROR_PRINT_PROCESSOR_ALREADY_INSTALLED);
  // The spooler loads the processor from its folder: a file elsewhere is not found.
  std::string file = folder + "\\" + FileNameOf(Utf8(pathName));
  // Only the file name of the given path counted above; the caller must have put the file into the
  // processor folder beforehand, as nothing is copied here.
  if (!IsFile(file)) return Fail(ERROR_MOD_NOT_FOUND);
  if (!spooler::AddPrintProcessor(spooler::PrintProcessor{name, env, file}))
    return Fail(ERROR_PRINT_PROCESSOR_ALREADY_INSTALLED);
  SetLastErrorValue(ERROR_SUCCESS);
  return TRUE;
}

BOOL WINAPI EnumMonitorsA(LPSTR server, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned) {
  if (!needed || !returned) return Fail(ERROR_INVALID_PARAMETER);
  *needed = 0;
  *returned = 0;
  if (!IsThisMachine(server)) return Fail(ERROR_INVALID_NAME);
  if (level != 1) return Fail(ERROR_INVALID_LEVEL);
  std::vector<spooler::Monitor> monitors = spooler::ListMonitors();
  std::vector<std::string> names;
  // The buffer holds all records first and the names behind them. With 4-byte pointers, monitors
  // named "Local Port" and "LPR" need 2 * 4 + 11 + 4 = 23 bytes.
  DWORD total = DWORD(monitors.size() * sizeof(MONITOR_INFO_1A));
  for (const spooler::Monitor& m : monitors) {
    names.push_back(ToAnsi(m.name));
    total += DWORD(names.back().size() + 1);
  }
  *needed = total;
  // A null buffer is refused even when there are no monitors; the size needed is reported by then.
  if (!buffer || size < total) return Fail(ERROR_INSUFFICIENT_BUFFER);
  auto* records = reinterpret_cast<MONITOR_INFO_1A*>(buffer);
  char* text = reinterpret_cast<char*>(buffer + monitors.size() * sizeof(MONITOR_INFO_1A));
  for (size_t i = 0; i < names.size(); ++i) {
    memcpy(text, names[i].c_str(), names[i].size() + 1);
    // The record points into the caller's own buffer, so the names live as long as that buffer and
    // need no freeing.
    records[i].pName = text;
    text += names[i].size() + 1;
  }
  *returned = DWORD(monitors.size());
  return TRUE;
}

}  // extern "C"
