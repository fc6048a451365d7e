// Start-up and shutdown of the dialog library, run by its entry: the language library
// is loaded from the library's own folder, and the library refuses to load without it.
#include <dialogs/controls/custom_controls.h>
#include <dialogs/language_library.h>
#include <dialogs/summary_window.h>

#include <win/kernel.h>
#include <win/sync.h>

#include <cstring>
#include <type_traits>

namespace {

HMODULE g_self = nullptr;
HMODULE g_language = nullptr;
CRITICAL_SECTION g_summaryLock;  // guards the creation of the settings summary window
bool g_lockMade = false;

bool StartUp(HMODULE self) {
  g_self = self;
  char own[kModulePathLimit];
  SetLastError(ERROR_SUCCESS);
  DWORD n = GetModuleFileNameA(self, own, sizeof own);
  if (n == 0 || GetLastError() == ERROR_INSUFFICIENT_BUFFER) return false;
  DWORD folder = 0;
  for (DWORD i = 0; i < n; ++i)
    if (own[i] == '\\' || own[i] == ':') folder = i + 1;
  char path[kModulePathLimit + 1];
  if (folder + strlen(kLanguageLibraryName) > kModulePathLimit) return false;
  memcpy(path, own, folder);
  strcpy(path + folder, kLanguageLibraryName);
  g_language = LoadLibraryA(path);
  if (!g_language) return false;
  if (!RegisterControlClasses(g_language)) {
    FreeLibrary(g_language);
    g_language = nullptr;
    return false;
  }
  InitializeCriticalSection(&g_summaryLock);
  g_lockMade = true;
  return true;
}

void ShutDown() {
  if (g_lockMade) DeleteCriticalSection(&g_summaryLock);
  g_lockMade = false;
  if (g_language) UnregisterControlClasses(g_language);
  if (g_language) FreeLibrary(g_language);
  g_language = nullptr;
  g_self = nullptr;
}

}  // namespace

HMODULE LanguageLibrary() { return g_language; }
CRITICAL_SECTION* SummaryWindowLock() { return g_lockMade ? &g_summaryLock : nullptr; }
HMODULE DialogLibraryModule() { return g_self; }

ZB_EXPORT BOOL WINAPI DllInitialize(HMODULE module, DWORD reason, LPVOID) {
  static_assert(std::is_same_v<decltype(&DllInitialize), PFN_ModuleEntry>);
  switch (reason) {
    case DLL_PROCESS_ATTACH: return StartUp(module) ? TRUE : FALSE;
    case DLL_PROCESS_DETACH: ShutDown(); return TRUE;
    default: return FALSE;
  }
}
