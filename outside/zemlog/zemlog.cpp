// ZEMLOG.DLL, the family's uninstall-log library: the interface library records the
// files and registry items it creates (FindLogFile, AddFile, AddRegistry), the
// post-install program the items it installed (AddAnyItem) and the driver it set up
// (AddDriverNameEx). Each call is journalled (C:\WINDOWS\TEMP\zemlog.txt, one line per
// call, fields separated by "|") and its record kept once in the uninstall log
// "ZemFiles.ulf" of the system folder; docs/uninstall_log.md describes the mapping.
#include <win/base.h>

#include <string>

#include "install/lib/uninstall/uninstall_log.h"
#include "outside/common/journal.h"

namespace {

constexpr const char* kJournal = "C:\\WINDOWS\\TEMP\\zemlog.txt";

void Journal(const std::string& line) { AppendJournal(kJournal, line); }

// Adds one item to a component of the log, the component hung below the root, and
// notes who installed it.
bool AddItem(const char* section, const char* item, int32_t type, const char* identifier) {
  if (!section || !*section || !item || !*item) return false;
  if (LogItemMark(type) == 0) return false;  // the component and special types hold no items
  UninstallLog log(0);
  if (!log.AddComponent(section, UninstallLog::kRoot, false)) return false;
  IniSection* items = log.getSectionObject(type, section, true);
  if (!items) return false;
  items->SetValue(item, std::to_string(LogItemMark(type)));
  if (identifier && *identifier) log.AddToList(section, "InstalledBy", identifier);
  return log.Save();
}

}  // namespace

ZB_EXPORT int WINAPI FindLogFile(const char* product, int mode) {
  Journal("FindLogFile|" + JournalText(product) + "|" + std::to_string(mode));
  return 0;
}

ZB_EXPORT int WINAPI AddFile(const char* section, const char* path) {
  Journal("AddFile|" + JournalText(section) + "|" + JournalText(path));
  return AddItem(section, path, kItemFile, nullptr) ? 1 : 0;
}

ZB_EXPORT int WINAPI AddRegistry(const char* section, const char* item) {
  Journal("AddRegistry|" + JournalText(section) + "|" + JournalText(item));
  return AddItem(section, item, kItemRegistry, nullptr) ? 1 : 0;
}

ZB_EXPORT int WINAPI AddAnyItem(const char* section, const char* item, int type, const char* identifier) {
  Journal("AddAnyItem|" + JournalText(section) + "|" + JournalText(item) + "|" + std::to_string(type) + "|" + JournalText(identifier));
  return AddItem(section, item, type, identifier) ? 1 : 0;
}

ZB_EXPORT int WINAPI AddDriverNameEx(const char* driver, const char* identifier, int networkLevel) {
  Journal("AddDriverNameEx|" + JournalText(driver) + "|" + JournalText(identifier) + "|" + std::to_string(networkLevel));
  if (!driver || !*driver) return 0;
  std::string component = std::string("Driver ") + driver;
  UninstallLog log(0);
  if (!log.AddComponent(component, UninstallLog::kRoot, false)) return 0;
  log.SetSpecialValue(component, "DriverName", driver);
  log.SetSpecialValue(component, "NetworkLevel", std::to_string(networkLevel));
  if (identifier && *identifier) log.AddToList(component, "InstalledBy", identifier);
  return log.Save() ? 1 : 0;
}
