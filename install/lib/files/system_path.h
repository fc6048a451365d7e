// SystemPath: a PathObject built from a numbered path code, so that install scripts name
// the places of Windows (Windows, system, temporary, fonts, INF, printer-driver and
// print-processor folders, the driver cache, shell folders, the program's own folder)
// without hard-coded paths. Codes 3 and 18 also take whether the folder of all users is
// meant. Every code sets the directory only, except 0, 4, 10 and 28, which also set the
// file name.
#pragma once

#include <cstdint>

#include "install/lib/files/path_object.h"

class SystemPath : public PathObject {
 public:
  static constexpr int32_t kLastCode = 28;
  static constexpr int32_t kTemporary = 22;
  static constexpr int32_t kWindows = 23;
  static constexpr int32_t kSystem = 19;

  // An invalid code is logged and leaves the path empty.
  SystemPath(int32_t code, bool allUsers = false);

  void setPath(int32_t code, bool allUsers);
  // The running program's folder; no file name.
  void setProgramDirectory();
  // The spooler's printer-driver folder of this machine for the current environment.
  void setPrinterDriverDirectory();
  // The driver cabinet of the Windows folder's driver cache (code 4).
  void setDriverCabinetPath();
};
