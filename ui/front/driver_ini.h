// The driver INI file ZBQRN4DD.INI in the Windows folder, kept up to date from its
// template ZBQRN4D$.INI beside the interface library.
#pragma once

#include <win/base.h>

inline constexpr char kDriverIniFile[] = "ZBQRN4DD.INI";
inline constexpr char kDriverIniTemplate[] = "ZBQRN4D$.INI";

// Applies the template's update commands when its version differs from the stamp in the
// INI file, then stamps the INI file. 1 when the file is current (or there is no
// template); 0 after the error box, in which case the stamp is not written and the next
// call tries again.
WORD UpdateDriverIni(LPCWSTR printerName, HANDLE printer);
