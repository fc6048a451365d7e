// IsOemPrinter.
#include <ui/front/printer_checks.h>

#include <common/printer_data.h>
#include <ui/settings/spooler_lock.h>

namespace {
// Tells whether a name starts with a fixed prefix, folding only a to z before comparing.
constexpr char16_t kOemName[] = u"Ovix";

char16_t FoldCase(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c; }
}  // namespace

int IsOemPrinter(HANDLE printer, LPCWSTR name) {
  BYTE swEnable[4] = {};
  DWORD type = 0, needed = 0;
  LockedGetPrinterDataA(printer, printer_data::kSwEnable, &type, swEnable, sizeof swEnable, &needed);
  if (!name) return 0;
  // The bound leaves out the prefix's terminator; a shorter name fails at its own.
  for (size_t i = 0; i + 1 < sizeof kOemName / sizeof kOemName[0]; ++i)
    if (FoldCase(name[i]) != FoldCase(kOemName[i])) return 0;
  return 1;
}
