// Recording created items with the outside uninstall-log library ZEMLOG, so that an
// uninstaller can remove them. Built into the dialog library too.
#pragma once

#include <common/maker_name.h>
#include <win/base.h>

inline constexpr int kLogDriverItem = 1;   // section "Drivers"
inline constexpr int kLogPrinterItem = 2;  // section "Printer " + the printer name

// Records a file and a registry item under the section of `kind`: the file path (wide,
// else ANSI) with AddFile, and, when a root name ("HKLM", "hkcu", ...) and a key path are
// given, the text root, ", ", the key in double quotes and ", " with the value name when
// one is given, with AddRegistry. The printer's section name comes from the ANSI name,
// else the wide one, else the printer's own information. Any argument but the handle and
// the kind may be null. Nothing is logged when the library or one of its entries is
// missing, the printer's information cannot be read or the log refuses the product; an
// item longer than 260 characters is left out rather than cut, and so is a registry item
// whose key or value name holds a double quote or a control character, which the
// uninstaller could not split again.
void LogInstalledItem(const WCHAR* printerNameW, const char* printerNameA, HANDLE printer, const WCHAR* pathW,
                      const char* pathA, const char* rootName, const WCHAR* keyW, const char* keyA,
                      const WCHAR* valueW, const char* valueA, int kind);
