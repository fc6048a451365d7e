// A module with an entry, for the loader's tests: each call appends its reason to the
// environment variable ZB_ENTRY_CALLS ("A" attach, "D" detach), which outlives the
// module; an attach fails while ZB_ENTRY_REFUSE is set.
#include <win/kernel.h>

#include <cstdlib>
#include <string>

ZB_EXPORT BOOL WINAPI DllInitialize(HMODULE module, DWORD reason, LPVOID) {
  const char* calls = getenv("ZB_ENTRY_CALLS");
  std::string log = calls ? calls : "";
  log += reason == DLL_PROCESS_ATTACH ? "A" : reason == DLL_PROCESS_DETACH ? "D" : "?";
  if (!module) log += "!";
  setenv("ZB_ENTRY_CALLS", log.c_str(), 1);
  return reason != DLL_PROCESS_ATTACH || !getenv("ZB_ENTRY_REFUSE");
}
