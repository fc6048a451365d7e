// The printer-picture library ZBQRN4BT: the dialog library's printer-picture control
// asks it to draw the printer with its installed options (PaintPrt) and to realise or
// release the picture's palette (ManagePal). This stand-in draws nothing: it journals
// each call (C:\WINDOWS\TEMP\zbqrn4bt.txt) and answers that the window need not be
// repainted.
#include <common/picture_library.h>

#include <cstdio>
#include <string>
#include <type_traits>

#include "outside/common/journal.h"

namespace {
constexpr const char* kJournal = "C:\\WINDOWS\\TEMP\\zbqrn4bt.txt";
}  // namespace

ZB_EXPORT BOOL WINAPI PaintPrt(HANDLE dc, HMODULE resources, HMODULE pictures, int left, int top, int width,
                               int height, int pictureWidth, int pictureHeight, int x, int y, int scale,
                               const DWORD* config, int colours, int flags) {
  static_assert(std::is_same_v<decltype(&PaintPrt), PFN_PaintPrt>);
  char line[256];
  snprintf(line, sizeof line, "PaintPrt|%s|%s|%s|%d,%d %dx%d|%dx%d|%d,%d|%d|%08X|%d|%d", dc ? "dc" : "(null)",
           resources ? "resources" : "(null)", pictures ? "pictures" : "(null)", left, top, width, height,
           pictureWidth, pictureHeight, x, y, scale, config ? unsigned(config[0]) : 0u, colours, flags);
  AppendJournal(kJournal, line);
  return TRUE;
}

ZB_EXPORT BOOL WINAPI ManagePal(HANDLE dc, HWND window, UINT message) {
  static_assert(std::is_same_v<decltype(&ManagePal), PFN_ManagePal>);
  AppendJournal(kJournal, std::string("ManagePal|") + (dc ? "dc" : "(null)") + "|" + (window ? "window" : "(null)") +
                              "|" + std::to_string(message));
  return FALSE;
}
