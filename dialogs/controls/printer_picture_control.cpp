// The printer-picture control: an etched frame in which the outside printer-picture
// library draws the printer with the options of the sheet's printer configuration.
#include <dialogs/controls/custom_controls.h>

#include <win/gdi.h>
#include <win/gdi_text.h>
#include <win/messages.h>
#include <win/paint.h>

namespace {

// Draws only the etched frame itself and leaves the picture and its palette to function pointers
// held in the sheet's state. The owner hands that state over with WM_USER; until then, or while
// any part that PictureKnown asks for is absent, WM_PAINT goes to the default procedure. The state
// is borrowed: WM_DESTROY passes the message on to pfnManagePal but frees nothing here.
constexpr int kSheetOffset = 8;

// Reads four bytes at offset 8, so the window class needs at least 12 extra bytes.
SheetState* Sheet(HWND window) {
  return reinterpret_cast<SheetState*>(uintptr_t(GetWindowLongA(window, kSheetOffset)));
}

bool PictureKnown(const SheetState* s) { return s && s->resourceLibrary && s->pfnPaintPrt && s->pfnManagePal; }

// ManagePal for `message`; a non-zero answer repaints without erasing.
BOOL ManagePalette(HWND window, SheetState* s, UINT message) {
  if (!s || !s->pfnManagePal) return FALSE;
  HDC dc = GetDC(window);
  BOOL answer = s->pfnManagePal(dc, window, message);
  ReleaseDC(window, dc);
  if (answer && message != WM_DESTROY) InvalidateRect(window, nullptr, FALSE);
  return answer;
}

void Paint(HWND window, HDC dc, SheetState* s) {
  RECT r;
  GetClientRect(window, &r);
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  // The frame starts half a text line down, less a pixel: a text height of 16 moves the top by 7.
  r.top += tm.tmHeight / 2 - 1;
  DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT | BF_ADJUST);
  int w = r.right - r.left, h = r.bottom - r.top;
  // The second pair of sizes is the first less 1/64 and 1/32: a width of 640 gives 640 - 10 - 20 =
  // 610.
  s->pfnPaintPrt(dc, s->resourceLibrary, s->resourceLibrary, r.left, r.top, w, h, w - (w >> 6) - (w >> 5),
                 h - (h >> 6) - (h >> 5), 0, 0, 100, s->printerConfig.words, 128, 0);
}

}  // namespace

ZB_EXPORT LRESULT CALLBACK ZembrikPclPrinterBmpControl(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  SheetState* s = Sheet(window);
  switch (message) {
    case WM_CREATE: return 0;
    case WM_USER:
      SetWindowLongA(window, kSheetOffset, LONG(lParam));
      // `s` was read before the store above, so the new pointer is taken from lParam.
      ManagePalette(window, reinterpret_cast<SheetState*>(lParam), WM_QUERYNEWPALETTE);
      return 0;
    case WM_PAINT: {
      if (!PictureKnown(s)) return DefWindowProcA(window, message, wParam, lParam);
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      Paint(window, dc, s);
      EndPaint(window, &ps);
      return 0;
    }
    // Claiming the erase is done keeps the background from flashing before each paint.
    case WM_ERASEBKGND: return 1;
    case WM_PALETTECHANGED:
      if (reinterpret_cast<HWND>(wParam) == window) return 0;
      [[fallthrough]];
    case WM_QUERYNEWPALETTE: return ManagePalette(window, s, WM_QUERYNEWPALETTE) ? 1 : 0;
    case WM_DESTROY:
      ManagePalette(window, s, WM_DESTROY);
      return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}
