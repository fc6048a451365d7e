// InstallEngine: the install engine library that an uninstaller archive carries, loaded
// by its full path from the extraction folder. Each call looks its export up by name and
// does nothing (answering false or 0) when the library or the export is missing.
#pragma once

#include <win/base.h>

#include <cstdint>

#include "install/lib/text/std_str.h"

class InstallEngine {
 public:
  // Loads the library (logged when it does not load).
  explicit InstallEngine(const CStdStr& path);
  ~InstallEngine();
  InstallEngine(const InstallEngine&) = delete;
  InstallEngine& operator=(const InstallEngine&) = delete;

  bool loadTheDll(const CStdStr& path);
  // The export's entry; none, logged, when no library is loaded; none, silently, when the
  // export is missing.
  void* ourGetProcAddress(const char* name);
  void SetWorkingDir(const CStdStr& folder);
  void SetLanguage(const CStdStr& language);
  bool DoInstall(const CStdStr& script, const CStdStr& first, const CStdStr& second);
  uint32_t GetErrorCode();
  void unload();

 private:
  HMODULE library_ = nullptr;
};
