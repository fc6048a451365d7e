// Per-process caches of printer drivers and configuration modules, keyed by Windows path
// without regard to case.
#include "platform/gdi/context/modules.h"

#include <standin/gdi.h>
#include <standin/system.h>
#include <win/kernel.h>

#include <cctype>
#include <map>
#include <mutex>

namespace standin::gdi {
namespace {

std::mutex g_mutex;

std::string KeyOf(const std::string& windowsPath) {
  std::string key = windowsPath;
  for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

// Made at the first use and given back by ReleaseModules, so a process that loads this
// library without making a context neither makes nor loses them.
std::map<std::string, std::shared_ptr<DriverModule>>* g_drivers = nullptr;
std::map<std::string, std::shared_ptr<ConfigModule>>* g_configs = nullptr;

std::map<std::string, std::shared_ptr<DriverModule>>& Drivers() {
  if (!g_drivers) g_drivers = new std::map<std::string, std::shared_ptr<DriverModule>>;
  return *g_drivers;
}

std::map<std::string, std::shared_ptr<ConfigModule>>& Configs() {
  if (!g_configs) g_configs = new std::map<std::string, std::shared_ptr<ConfigModule>>;
  return *g_configs;
}

// The modules go when the process ends (this library is unloaded before the stand-in's
// areas it uses).
struct ReleaseAtExit {
  ~ReleaseAtExit() { ReleaseModules(); }
} g_releaseAtExit;

}  // namespace

std::shared_ptr<DriverModule> LoadDriverModule(const std::string& windowsPath) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto& cached = Drivers()[KeyOf(windowsPath)];
  if (cached) return cached;
  auto module = std::make_shared<DriverModule>();
  module->windowsPath = windowsPath;
  SetLastErrorValue(0);
  if (!module->host.Load(windowsPath)) {
    if (!LastError()) SetLastErrorValue(ERROR_MOD_NOT_FOUND);
    Drivers().erase(KeyOf(windowsPath));
    return nullptr;
  }
  cached = module;
  return module;
}

ConfigModule::~ConfigModule() {
  if (module) FreeLibrary(module);
}

std::shared_ptr<ConfigModule> LoadConfigModule(const std::string& windowsPath) {
  if (windowsPath.empty()) return nullptr;
  std::lock_guard<std::mutex> lock(g_mutex);
  std::string key = KeyOf(windowsPath);
  auto found = Configs().find(key);
  if (found != Configs().end()) return found->second;
  DWORD error = LastError();
  std::shared_ptr<ConfigModule> config;
  if (HMODULE module = LoadLibraryA(windowsPath.c_str())) {
    config = std::make_shared<ConfigModule>();
    config->module = module;
    config->documentEvent =
        reinterpret_cast<PFN_DrvDocumentEvent>(reinterpret_cast<void*>(GetProcAddress(module, "DrvDocumentEvent")));
    if (!config->documentEvent) config.reset();
  }
  // A module without events is remembered as none, so it is not loaded again.
  SetLastErrorValue(error);
  Configs()[key] = config;
  return config;
}

void ReleaseModules() {
  std::unique_ptr<std::map<std::string, std::shared_ptr<DriverModule>>> drivers;
  std::unique_ptr<std::map<std::string, std::shared_ptr<ConfigModule>>> configs;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    drivers.reset(g_drivers);
    configs.reset(g_configs);
    g_drivers = nullptr;
    g_configs = nullptr;
  }
}

}  // namespace standin::gdi
