// The uninstall-log bridge: ZEMLOG.DLL is loaded from the system folder for each call
// and freed at its end.
#include <ui/front/install_log.h>

#include <ui/settings/spooler_lock.h>
#include <win/kernel.h>
#include <win/memory.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using PFN_FindLogFile = int(WINAPI*)(const char* product, int mode);
using PFN_AddFile = int(WINAPI*)(const char* section, const char* path);
using PFN_AddRegistry = int(WINAPI*)(const char* section, const char* item);

constexpr size_t kItemLimit = 260;  // characters of a section or an item

// A text given wide or ANSI, as ANSI; false when neither is given or it does not convert.
bool AnsiOf(const WCHAR* wide, const char* ansi, std::string* out) {
  if (wide) {
    // The -1 length counts the terminator: "abc" gives n = 4, and the string is cut back to 3
    // after the conversion.
    int n = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return false;
    out->resize(size_t(n));
    if (WideCharToMultiByte(CP_ACP, 0, wide, -1, out->data(), n, nullptr, nullptr) != n) return false;
    out->resize(size_t(n - 1));
    return true;
  }
  if (!ansi) return false;
  *out = ansi;
  return true;
}

// A key or value name the uninstaller can read back out of the item text.
bool SplitsCleanly(const std::string& name) {
  // Unsigned, so that bytes from 0x80 up are not taken for control characters.
  for (unsigned char c : name)
    if (c == '"' || c < 0x20 || c == 0x7F) return false;
  return true;
}

void LogWith(PFN_FindLogFile findLogFile, PFN_AddFile addFile, PFN_AddRegistry addRegistry,
             const PRINTER_INFO_2A& info, const WCHAR* printerNameW, const char* printerNameA, const WCHAR* pathW,
             const char* pathA, const char* rootName, const WCHAR* keyW, const char* keyA, const WCHAR* valueW,
             const char* valueA, int kind) {
  std::string section;
  if (kind == kLogDriverItem) {
    section = "Drivers";
  } else if (kind == kLogPrinterItem) {
    std::string name;
    // AnsiOf prefers wide text, so the wide name is passed only when there is no ANSI one.
    if (!AnsiOf(printerNameW && !printerNameA ? printerNameW : nullptr, printerNameA, &name))
      name = info.pPrinterName ? info.pPrinterName : "";
    section = "Printer " + name;
  } else {
    return;
  }
  if (section.size() > kItemLimit) return;
  // The product's log: the maker's own drivers, or any other.
  char scratch[kItemLimit + 1];
  // A missing driver name becomes empty text, and a longer one is cut at 260 characters.
  snprintf(scratch, sizeof scratch, "%s", info.pDriverName ? info.pDriverName : "");
  const char* product = HasMakerNamePrefix(scratch) ? "Zembrik" : "Generic";
  // Zero lets the logging go on; with another result nothing is added.
  if (findLogFile(product, 2) != 0) return;
  std::string path;
  // A missing or overlong path skips only the file entry; the registry item is still tried.
  if (AnsiOf(pathW, pathA, &path) && path.size() <= kItemLimit) addFile(section.c_str(), path.c_str());
  std::string key;
  if (!rootName || !AnsiOf(keyW, keyA, &key) || !SplitsCleanly(key)) return;
  // Gives, for instance, HKLM, "Software\Demo" and, with a value name, HKLM, "Software\Demo",
  // Port.
  std::string item = std::string(rootName) + ", \"" + key + "\"";
  std::string value;
  if (AnsiOf(valueW, valueA, &value)) {
    // The whole item is dropped, since the key without its value name would record something else.
    if (!SplitsCleanly(value)) return;
    item += ", " + value;
  }
  if (item.size() <= kItemLimit) addRegistry(section.c_str(), item.c_str());
}

}  // namespace

void LogInstalledItem(const WCHAR* printerNameW, const char* printerNameA, HANDLE printer, const WCHAR* pathW,
                      const char* pathA, const char* rootName, const WCHAR* keyW, const char* keyA,
                      const WCHAR* valueW, const char* valueA, int kind) {
  char libraryPath[MAX_PATH];
  UINT folder = GetSystemDirectoryA(libraryPath, MAX_PATH);
  // The sizeof counts the terminator: a 19-character folder needs 19 + 12 = 31 bytes. A too small
  // buffer makes GetSystemDirectoryA return the size it needs, which the same test turns away.
  if (folder == 0 || folder + sizeof "\\ZEMLOG.DLL" > MAX_PATH) return;
  strcat(libraryPath, "\\ZEMLOG.DLL");
  HMODULE log = LoadLibraryA(libraryPath);
  if (!log) return;
  auto findLogFile = reinterpret_cast<PFN_FindLogFile>(reinterpret_cast<void*>(GetProcAddress(log, "FindLogFile")));
  auto addFile = reinterpret_cast<PFN_AddFile>(reinterpret_cast<void*>(GetProcAddress(log, "AddFile")));
  auto addRegistry = reinterpret_cast<PFN_AddRegistry>(reinterpret_cast<void*>(GetProcAddress(log, "AddRegistry")));
  HGLOBAL block = nullptr;
  if (findLogFile && addFile && addRegistry && printer) {
    DWORD needed = 0;
    // Only a size query that fails for want of room leads on to the real read. GPTR memory is
    // fixed, so the handle serves as the pointer.
    if (!LockedGetPrinterA(printer, 2, nullptr, 0, &needed) && GetLastError() == ERROR_INSUFFICIENT_BUFFER &&
        (block = GlobalAlloc(GPTR, needed)) != nullptr &&
        LockedGetPrinterA(printer, 2, static_cast<LPBYTE>(block), needed, &needed))
      LogWith(findLogFile, addFile, addRegistry, *static_cast<const PRINTER_INFO_2A*>(block), printerNameW,
              printerNameA, pathW, pathA, rootName, keyW, keyA, valueW, valueA, kind);
  }
  // The strings in the printer information lie in this block and the three entries in the library,
  // so both are released only after LogWith returns.
  if (block) GlobalFree(block);
  FreeLibrary(log);
}
