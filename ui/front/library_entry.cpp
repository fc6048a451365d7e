// The interface library's image entry: its module handle, and the critical section of
// printer initialisation and upgrade, which lives while the library is loaded.
#include <ui/front/library_module.h>
#include <ui/front/property_sheets.h>
#include <win/kernel.h>

#include <type_traits>

namespace {
CRITICAL_SECTION g_printerSetup;
}  // namespace

CRITICAL_SECTION* PrinterSetupLock() { return &g_printerSetup; }

extern "C" BOOL WINAPI DllInitialize(HMODULE module, DWORD reason, LPVOID) {
  static_assert(std::is_same_v<decltype(&DllInitialize), PFN_ModuleEntry>);
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      SetLibraryModule(module);
      InitializeCriticalSection(&g_printerSetup);
      return module ? TRUE : FALSE;
    case DLL_PROCESS_DETACH:
      DeleteCriticalSection(&g_printerSetup);
      return TRUE;
    default:
      return FALSE;
  }
}
