// The uninstall-log queue: the file and registry commands queue what they installed, and
// the uninstaller command hands it to the uninstall-log library at the end of the run.
#include <win/kernel.h>

#include "engine.h"
#include "install/lib/debug_log.h"

namespace {

using AddAnyItemFn = int(WINAPI*)(const char* section, const char* item, int32_t type, const char* identifier);
using AddDriverNameExFn = int(WINAPI*)(const char* driver, const char* identifier, int32_t networkLevel);

constexpr const char* kLogLibrary = "ZEMLOG.DLL";

template <class Fn>
Fn Export(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

void ZemdrvinEngine::queueLogOp(int32_t type, const CStdStr& item, const CStdStr& section, bool passIdentifier) {
  logOps_.push_back(LogOp{type, section, item, passIdentifier});
}

void ZemdrvinEngine::FlushLogOps(const CStdStr& identifier) {
  GetDebugLog() << "ZemdrvinEngine::flushLogOps: logging operations..." << std::endl;
  if (logOps_.empty()) return;
  // By its full path in the system folder: a copy planted earlier in the search order
  // would run with this program's rights.
  char folder[MAX_PATH] = "";
  UINT length = GetSystemDirectoryA(folder, MAX_PATH);
  CStdStr path = length > 0 && length < MAX_PATH ? CStdStr(folder) + "\\" + kLogLibrary : CStdStr();
  HMODULE library = path.empty() ? nullptr : LoadLibraryA(path.c_str());
  if (!library) {
    GetDebugLog() << "ZemdrvinEngine::FlushLogOps: Could not load ZemLog, error code " << GetLastError() << std::endl;
    return;
  }
  if (auto addAnyItem = Export<AddAnyItemFn>(library, "AddAnyItem")) {
    for (const LogOp& op : logOps_)
      addAnyItem(op.section.c_str(), op.item.c_str(), op.type, op.passIdentifier ? identifier.c_str() : "");
  } else {
    GetDebugLog() << "ZemdrvinEngine::FlushLogOps: could not get address of AddAnyItem" << std::endl;
  }
  if (auto addDriverNameEx = Export<AddDriverNameExFn>(library, "AddDriverNameEx"))
    addDriverNameEx(driverName_.c_str(), identifier.c_str(), networkLevel_);
  FreeLibrary(library);
}
