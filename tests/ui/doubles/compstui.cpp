// Test double of the common property-sheet library, planted where the interface library
// must not take it from: it journals that it was called (C:\WINDOWS\TEMP\compstui.txt)
// and runs nothing.
#include <standin/system.h>
#include <win/compstui.h>

#include <cstdio>

ZB_EXPORT LONG WINAPI CommonPropertySheetUIW(HWND, PFNPROPSHEETUI, LPARAM, LPDWORD result) {
  FILE* f = fopen(standin::MapPath(std::string_view("C:\\WINDOWS\\TEMP\\compstui.txt")).c_str(), "a");
  if (f) {
    fputs("CommonPropertySheetUIW\n", f);
    fclose(f);
  }
  if (result) *result = CPSUI_OK;
  return 1;
}
