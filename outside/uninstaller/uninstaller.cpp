// ZBUNINST.EXE, the family's uninstaller, installed by the uninstaller archive's engine.
// It reads the uninstall log of the system folder and, for every component below the
// root that the identifier on its command line installed (every component when none is
// given), removes the files and registry values the component records and, for a driver
// that the post-install program registered, the printers that use the driver and then
// the driver; then the component leaves the log. A registry item "root, "key", value"
// is read from both ends, so a key holding commas keeps them. What the log does not
// record (shortcuts, INI entries, printer data) stays. Each action is journalled in
// C:\WINDOWS\TEMP\zbuninst.txt; the exit code is 0, or 1 when something could not go.
#include <win/files.h>
#include <win/handles.h>
#include <win/kernel.h>
#include <win/process.h>
#include <win/spooler.h>
#include <win/spooler_install.h>

#include <string>
#include <vector>

#include "install/lib/registry.h"
#include "install/lib/uninstall/uninstall_log.h"
#include "outside/common/journal.h"

namespace {

constexpr const char* kJournal = "C:\\WINDOWS\\TEMP\\zbuninst.txt";
constexpr const char* kRecordKey = "SOFTWARE\\Zembrik\\Uninstall";

void Journal(const std::string& line) { AppendJournal(kJournal, line); }

// The text behind the program's name, without blanks around it or enclosing quotes.
std::string Identifier() {
  std::string line = GetCommandLineA() ? GetCommandLineA() : "";
  size_t at = 0;
  if (!line.empty() && line[0] == '"') {
    at = line.find('"', 1);
    at = at == std::string::npos ? line.size() : at + 1;
  } else {
    at = line.find(' ');
    if (at == std::string::npos) at = line.size();
  }
  std::string rest = line.substr(at);
  size_t first = rest.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  rest = rest.substr(first, rest.find_last_not_of(" \t") - first + 1);
  if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') rest = rest.substr(1, rest.size() - 2);
  return rest;
}

bool RemoveFile(const std::string& path) {
  if (DeleteFileA(path.c_str())) {
    Journal("deleted|" + path);
    return true;
  }
  DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
    Journal("missing|" + path);
    return true;
  }
  // In use: it goes at the next restart.
  if (MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) {
    Journal("at restart|" + path);
    return true;
  }
  Journal("kept|" + path + "|" + std::to_string(GetLastError()));
  return false;
}

// "root, "key", value name": the root before the first quote, the value name after the
// last quote's ", ", the key between the two.
bool SplitRegistryItem(const std::string& item, std::string& root, std::string& key, std::string& value) {
  size_t open = item.find('"');
  size_t close = item.rfind("\", ");
  if (open == std::string::npos || close == std::string::npos || close <= open) return false;
  root = item.substr(0, open);
  while (!root.empty() && (root.back() == ' ' || root.back() == ',')) root.pop_back();
  key = item.substr(open + 1, close - open - 1);
  value = item.substr(close + 3);
  return !root.empty() && !key.empty();
}

bool RemoveRegistryValue(const std::string& item) {
  std::string root, key, value;
  if (!SplitRegistryItem(item, root, key, value)) {
    Journal("bad registry item|" + item);
    return false;
  }
  Registry registry;
  if (!registry.ValueExists(root, key, value)) {
    Journal("missing|" + item);
    return true;
  }
  bool ok = registry.DeleteValue(root, key, value);
  Journal(std::string(ok ? "deleted|" : "kept|") + item);
  return ok;
}

std::vector<std::string> PrintersOf(const std::string& driver) {
  std::vector<std::string> names;
  DWORD needed = 0, returned = 0;
  DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  EnumPrintersA(flags, nullptr, 2, nullptr, 0, &needed, &returned);
  std::vector<uint64_t> table((needed + 7) / 8 + 1, 0);
  if (!EnumPrintersA(flags, nullptr, 2, reinterpret_cast<LPBYTE>(table.data()), needed, &needed, &returned))
    return names;
  const auto* printers = reinterpret_cast<const PRINTER_INFO_2A*>(table.data());
  for (DWORD i = 0; i < returned; ++i)
    if (printers[i].pDriverName && driver == printers[i].pDriverName && printers[i].pPrinterName)
      names.push_back(printers[i].pPrinterName);
  return names;
}

bool RemoveDriver(const std::string& driver) {
  bool ok = true;
  for (const std::string& name : PrintersOf(driver)) {
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSA defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    std::string copy = name;
    bool deleted = OpenPrinterA(copy.data(), &printer, &defaults) && DeletePrinter(printer);
    if (printer) ClosePrinter(printer);
    Journal(std::string(deleted ? "deleted printer|" : "kept printer|") + name);
    ok = deleted && ok;
  }
  std::string copy = driver;
  bool deleted = DeletePrinterDriverA(nullptr, nullptr, copy.data()) != FALSE;
  Journal(deleted ? "deleted driver|" + driver : "kept driver|" + driver + "|" + std::to_string(GetLastError()));
  return deleted && ok;
}

}  // namespace

int main() {
  std::string identifier = Identifier();
  Journal("uninstall|" + identifier);
  UninstallLog log(0);
  CStdStringList components(CStdStringList::kUnique);
  log.ListChildren(UninstallLog::kRoot, components);
  bool ok = true;
  for (const CStdStr& component : components) {
    if (!identifier.empty() && !log.IsInList(component, "InstalledBy", identifier)) continue;
    Journal("component|" + component);
    CStdStringList files(CStdStringList::kUnique), values(CStdStringList::kUnique);
    log.ListItems(kItemFile, component, files);
    log.ListItems(kItemFileOther, component, files);
    log.ListItems(kItemRegistry, component, values);
    log.ListItems(kItemRegistryOther, component, values);
    for (const CStdStr& file : files) ok = RemoveFile(file) && ok;
    for (const CStdStr& value : values) ok = RemoveRegistryValue(value) && ok;
    CStdStr driver = log.GetSpecialValue(component, "DriverName");
    if (!driver.empty()) ok = RemoveDriver(driver) && ok;
    log.RemoveComponent(component, false);
  }
  log.Save();
  Registry().DeleteKeyTree("HKLM", kRecordKey);
  return ok ? 0 : 1;
}
