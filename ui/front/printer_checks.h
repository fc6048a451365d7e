// Small tests of a printer made by the settings code.
#pragma once

#include <win/base.h>

// 1 when `name` (a driver or printer name) begins with the OEM firm's name, compared
// without regard to case, else 0. The printer's SWEnable value is read on the way.
int IsOemPrinter(HANDLE printer, LPCWSTR name);
