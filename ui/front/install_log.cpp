// The uninstall-log bridge: ZEMLOG.DLL is loaded from the system folder for each call
// and freed at its end.
#include <ui/front/install_log.h>

#include <ui/settings/spooler_lock.h>
#include <win/kernel.h>
#include <win/memory.h>

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

using PFN_FindLogFile = int(WINAPI*)(const char* product, int mode);
using PFN_AddFile = int(WINAPI*)(const char* section, const char* path);
using PFN_AddRegistry = int(WINAPI*)(const char* section, const char* item);

constexpr char kMakerName[] = "Zembrik";
constexpr size_t kItemLimit = 260;

}  // namespace

int HasMakerNamePrefix(char* text) {
  size_t n = strnlen(text, sizeof kMakerName - 1);
  if (n < sizeof kMakerName - 1) return 0;
  text[sizeof kMakerName - 1] = 0;
  return strcasecmp(text, kMakerName) == 0 ? 1 : 0;
}

void LogInstalledItem(HANDLE printer, const char* path, int kind) {
  char libraryPath[MAX_PATH];
  UINT folder = GetSystemDirectoryA(libraryPath, MAX_PATH);
  if (folder == 0 || folder + sizeof "\\ZEMLOG.DLL" > MAX_PATH) return;
  strcat(libraryPath, "\\ZEMLOG.DLL");
  HMODULE log = LoadLibraryA(libraryPath);
  if (!log) return;
  auto findLogFile = reinterpret_cast<PFN_FindLogFile>(reinterpret_cast<void*>(GetProcAddress(log, "FindLogFile")));
  auto addFile = reinterpret_cast<PFN_AddFile>(reinterpret_cast<void*>(GetProcAddress(log, "AddFile")));
  auto addRegistry = reinterpret_cast<PFN_AddRegistry>(reinterpret_cast<void*>(GetProcAddress(log, "AddRegistry")));
  HGLOBAL block = nullptr;
  if (findLogFile && addFile && addRegistry && printer && (kind == kLogDriverItem || kind == kLogPrinterItem)) {
    DWORD needed = 0;
    if (!LockedGetPrinterA(printer, 2, nullptr, 0, &needed) && GetLastError() == ERROR_INSUFFICIENT_BUFFER &&
        (block = GlobalAlloc(GPTR, needed)) != nullptr &&
        LockedGetPrinterA(printer, 2, static_cast<LPBYTE>(block), needed, &needed)) {
      const auto* info = static_cast<const PRINTER_INFO_2A*>(block);
      char section[kItemLimit + 1];
      if (kind == kLogDriverItem)
        snprintf(section, sizeof section, "Drivers");
      else
        snprintf(section, sizeof section, "Printer %s", info->pPrinterName ? info->pPrinterName : "");
      char scratch[kItemLimit + 1];
      snprintf(scratch, sizeof scratch, "%s", info->pDriverName ? info->pDriverName : "");
      const char* product = HasMakerNamePrefix(scratch) ? "Zembrik" : "Generic";
      if (findLogFile(product, 2) == 0 && path && *path && strlen(path) <= kItemLimit) addFile(section, path);
    }
  }
  if (block) GlobalFree(block);
  FreeLibrary(log);
}
