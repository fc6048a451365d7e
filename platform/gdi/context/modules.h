// The modules behind printer contexts, loaded once per process and kept while the process
// runs (or until standin::gdi::ReleaseModules): each printer driver file through the
// engine host, and each configuration module that exports DrvDocumentEvent.
#pragma once

#include <standin/engine_host.h>
#include <win/document_event.h>

#include <memory>
#include <string>

namespace standin::gdi {

struct DriverModule {
  EngineHost host;
  std::string windowsPath;
};
// The driver file loaded and enabled, or null (the driver's last error kept) when it
// does not load or its entry refuses.
std::shared_ptr<DriverModule> LoadDriverModule(const std::string& windowsPath);

struct ConfigModule {
  ~ConfigModule();
  HMODULE module = nullptr;
  PFN_DrvDocumentEvent documentEvent = nullptr;
};
// The configuration module of a printer driver; null when it cannot be loaded or exports
// no DrvDocumentEvent (the context then gets no events).
std::shared_ptr<ConfigModule> LoadConfigModule(const std::string& windowsPath);

}  // namespace standin::gdi
