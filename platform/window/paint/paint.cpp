// Erasing with a class's brush and the default colours of the controls (WM_CTLCOLOR*).
#include "../window_private.h"

#include <win/paint.h>

namespace standin::wnd {

// Resolves background brushes and the default control colours to shared system brushes. A brush
// value may be a colour index plus one, zero being kept for no brush: COLOR_WINDOW, 5, arrives as
// 6.
HBRUSH BrushOf(HBRUSH brush) {
  auto value = reinterpret_cast<uintptr_t>(brush);
  if (value > 0 && value <= COLOR_GRADIENTINACTIVECAPTION + 1) return GetSysColorBrush(int(value - 1));
  return brush;
}

bool EraseBackground(Window* window, HDC dc) {
  HBRUSH brush = BrushOf(window->cls->background);
  // False tells the caller that nothing was erased.
  if (!brush || !dc) return false;
  RECT client = ClientRect(window);
  FillRect(dc, &client, brush);
  return true;
}

LRESULT DefaultControlColor(UINT message, HDC dc) {
  int back = COLOR_BTNFACE;
  if (message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX) back = COLOR_WINDOW;
  if (message == WM_CTLCOLORSCROLLBAR) back = COLOR_SCROLLBAR;
  if (dc) {
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(back));
  }
  // The brush is the shared one; callers must not delete it.
  return LRESULT(GetSysColorBrush(back));
}

}  // namespace standin::wnd
