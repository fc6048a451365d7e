// Recording created items with the outside uninstall-log library ZEMLOG, so that an
// uninstaller can remove them.
#pragma once

#include <win/base.h>

inline constexpr int kLogDriverItem = 1;   // section "Drivers"
inline constexpr int kLogPrinterItem = 2;  // section "Printer " + the printer name

// Records the file `path` under the section of `kind`. Does nothing when the library or
// one of its entries is missing, the printer's information cannot be read, or the log
// refuses the product.
void LogInstalledItem(HANDLE printer, const char* path, int kind);

// 1 when the first seven characters of `text` are the maker's name (any letter case);
// the buffer is then cut after them.
int HasMakerNamePrefix(char* text);
