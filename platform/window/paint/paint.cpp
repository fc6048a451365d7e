// BeginPaint and EndPaint: erasing on request and validating the window. The paint
// context is the drawing layer's, over the window's backing bitmap.
#include "../window_private.h"

#include <standin/system.h>
#include <win/paint.h>

#include <cstring>

namespace standin::wnd {

bool EraseBackground(Window* window, HDC) { return window->cls->background != nullptr; }

LRESULT DefaultControlColor(UINT, HDC) { return 0; }

}  // namespace standin::wnd

using namespace standin;
using namespace standin::wnd;

extern "C" {

HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT paint) {
  Window* w = Find(window);
  if (!w || !paint) return nullptr;
  memset(paint, 0, sizeof *paint);
  paint->rcPaint = NeedsPaint(w) ? w->update : RECT{0, 0, 0, 0};
  bool erase = w->erase;
  Validate(w, nullptr);
  paint->hdc = nullptr;
  if (erase) paint->fErase = !Send(w, WM_ERASEBKGND, WPARAM(paint->hdc), 0);
  return paint->hdc;
}

BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT* paint) { return window && paint; }

}  // extern "C"
