// The printer-picture library ZBQRN4BT: the dialog library's printer-picture control
// asks it to draw the printer with its installed options (PaintPrt) and to realise or
// release the picture's palette (ManagePal). This stand-in draws a plain printer (a
// body with its output tray, a drawer for each installed optional source and the duplex
// unit when the configuration has one), journals each call
// (C:\WINDOWS\TEMP\zbqrn4bt.txt) and answers that the window need not be repainted.
#include <common/picture_library.h>

#include <win/gdi.h>

#include <cstdio>
#include <string>
#include <type_traits>

#include "outside/common/journal.h"

namespace {
constexpr const char* kJournal = "C:\\WINDOWS\\TEMP\\zbqrn4bt.txt";

void Box(HDC dc, int left, int top, int right, int bottom, COLORREF fill) {
  HBRUSH brush = CreateSolidBrush(fill);
  HGDIOBJ old = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  Rectangle(dc, left, top, right, bottom);
  SelectObject(dc, oldPen);
  SelectObject(dc, old);
  DeleteObject(brush);
}

// The printer centred in the area, in the picture's size.
void DrawPrinter(HDC dc, int left, int top, int width, int height, int pw, int ph, const DWORD* config) {
  if (pw <= 0 || ph <= 0 || pw > width || ph > height) return;
  DWORD options = config ? config[0] : 0;
  int drawers = 0;
  for (int pair = 0; pair < 5; ++pair) drawers += ((options >> (2 * pair)) & 3) != 0;
  int x = left + (width - pw) / 2, y = top + (height - ph) / 2;
  int drawer = ph / 8;
  int bodyBottom = y + ph - drawers * drawer;
  int bodyTop = y + ph / 6;
  Box(dc, x + pw / 6, y, x + pw - pw / 6, bodyTop + 1, RGB(0xF0, 0xF0, 0xF0));  // output tray
  Box(dc, x, bodyTop, x + pw, bodyBottom, RGB(0xC8, 0xC8, 0xC8));
  Box(dc, x + pw / 8, bodyBottom - ph / 8, x + pw - pw / 8, bodyBottom - ph / 16, RGB(0xE8, 0xE8, 0xE8));
  if (options & 0x0400) Box(dc, x + pw - pw / 10, bodyTop + ph / 10, x + pw, bodyBottom - ph / 5, RGB(0xA0, 0xA0, 0xA0));
  for (int i = 0; i < drawers; ++i)
    Box(dc, x, bodyBottom + i * drawer - 1, x + pw, bodyBottom + (i + 1) * drawer, RGB(0xB4, 0xB4, 0xB4));
}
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
  if (dc) DrawPrinter(static_cast<HDC>(dc), left, top, width, height, pictureWidth, pictureHeight, config);
  return TRUE;
}

ZB_EXPORT BOOL WINAPI ManagePal(HANDLE dc, HWND window, UINT message) {
  static_assert(std::is_same_v<decltype(&ManagePal), PFN_ManagePal>);
  AppendJournal(kJournal, std::string("ManagePal|") + (dc ? "dc" : "(null)") + "|" + (window ? "window" : "(null)") +
                              "|" + std::to_string(message));
  return FALSE;
}
