// InstallEngine (see install_engine.h).
#include "install/engine/commands/install_engine.h"

#include <win/kernel.h>

#include "install/lib/debug_log.h"

namespace {

using TextFn = void(WINAPI*)(const char* text);
using DoInstallFn = BYTE(WINAPI*)(const char* script, const char* first, const char* second);
using GetErrorCodeFn = DWORD(WINAPI*)();

}  // namespace

// Wraps a DLL whose exports are resolved by name at each call, so no entry pointer is kept that
// could outlive the library. The handle is the only state: loadTheDll fills it, the wrappers reach
// it through ourGetProcAddress, and unload clears it. After a failed load the object can still be
// called, but its calls do nothing.
InstallEngine::InstallEngine(const CStdStr& path) { loadTheDll(path); }

InstallEngine::~InstallEngine() { unload(); }

bool InstallEngine::loadTheDll(const CStdStr& path) {
  // Releases a library loaded earlier; its handle would otherwise be lost when the new one
  // overwrites it.
  unload();
  library_ = LoadLibraryA(path.c_str());
  if (!library_) {
    GetDebugLog() << "InstallEngine::loadTheDll: could not load " << path << " (error code: " << GetLastError() << ")"
                  << std::endl;
    return false;
  }
  return true;
}

void* InstallEngine::ourGetProcAddress(const char* name) {
  if (!library_) {
    GetDebugLog() << "InstallEngine::ourGetProcAddress: DLL has not been loaded." << std::endl;
    return nullptr;
  }
  return reinterpret_cast<void*>(GetProcAddress(library_, name));
}

void InstallEngine::SetWorkingDir(const CStdStr& folder) {
  if (auto fn = reinterpret_cast<TextFn>(ourGetProcAddress("SetWorkingDirA"))) fn(folder.c_str());
}

void InstallEngine::SetLanguage(const CStdStr& language) {
  if (auto fn = reinterpret_cast<TextFn>(ourGetProcAddress("SetLanguageA"))) fn(language.c_str());
}

bool InstallEngine::DoInstall(const CStdStr& script, const CStdStr& first, const CStdStr& second) {
  auto fn = reinterpret_cast<DoInstallFn>(ourGetProcAddress("DoInstallA"));
  return fn && fn(script.c_str(), first.c_str(), second.c_str()) != 0;
}

uint32_t InstallEngine::GetErrorCode() {
  auto fn = reinterpret_cast<GetErrorCodeFn>(ourGetProcAddress("GetErrorCode"));
  // A 0 can also mean that there was no export to ask.
  return fn ? fn() : 0;
}

void InstallEngine::unload() {
  if (library_) FreeLibrary(library_);
  // Clearing the handle makes a second unload, such as the destructor's after an explicit call, do
  // nothing.
  library_ = nullptr;
}
