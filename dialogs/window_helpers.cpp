// Centring and font inheritance for the library's dialogs.
#include <dialogs/window_helpers.h>

#include <win/messages.h>

namespace {

constexpr int kAncestorSteps = 31;

int WidthOf(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r.right - r.left;
}

// Keeps a window of w x h at (x, y) on the screen.
void KeepOnScreen(int& x, int& y, int w, int h) {
  int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
  // Right and bottom are handled before left and top. On a screen 1024 wide, x = 900 with w = 300
  // becomes 724; with w = 1200 it becomes -176 and then 0.
  if (x + w > screenWidth) x = screenWidth - w;
  if (y + h > screenHeight) y = screenHeight - h;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
}

BOOL CALLBACK SetChildFont(HWND child, LPARAM font) {
  SendMessageW(child, WM_SETFONT, WPARAM(font), FALSE);
  // TRUE keeps the enumeration going to the next child.
  return TRUE;
}

}  // namespace

void CentreOnParent(HWND window) {
  if (!window) return;
  // For an owned popup GetParent returns the owner, so such a dialog is centred on its owner.
  HWND parent = GetParent(window);
  if (!parent) parent = GetDesktopWindow();
  RECT outer{}, own{};
  GetWindowRect(parent, &outer);
  GetWindowRect(window, &own);
  int w = own.right - own.left, h = own.bottom - own.top;
  int x = outer.left + (outer.right - outer.left - w) / 2;
  int y = outer.top + (outer.bottom - outer.top - h) / 2;
  KeepOnScreen(x, y, w, h);
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

HWND FindWidestAncestor(HWND window) {
  HWND parent = window ? GetParent(window) : nullptr;
  if (!parent) return window;
  HWND widest = parent;
  int widestWidth = WidthOf(parent);
  // The direct parent is already counted, so reaching a 32nd parent ends the walk and discards the
  // widest found so far.
  int steps = 1;
  for (HWND next = GetParent(parent); next; next = GetParent(next)) {
    if (++steps > kAncestorSteps) return parent;
    int width = WidthOf(next);
    if (width > widestWidth) {
      widest = next;
      widestWidth = width;
    }
  }
  return widest;
}

void CentreOnWidestAncestor(HWND window) {
  if (!window) return;
  HWND ancestor = FindWidestAncestor(window);
  RECT client{}, own{};
  GetClientRect(ancestor, &client);
  GetWindowRect(window, &own);
  int w = own.right - own.left, h = own.bottom - own.top;
  // A client area 600 high and a window 300 high leave 120 above and 180 below. The point is still
  // in client coordinates and must be converted before KeepOnScreen compares it with the screen
  // size.
  POINT at{client.left + (client.right - client.left - w) / 2,
           client.top + 2 * (client.bottom - client.top - h) / 5};
  ClientToScreen(ancestor, &at);
  KeepOnScreen(at.x, at.y, w, h);
  UINT flags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
  if (!IsWindowVisible(window)) flags |= SWP_NOREDRAW;
  SetWindowPos(window, nullptr, at.x, at.y, 0, 0, flags);
}

void InheritParentFont(HWND window) {
  if (!window) return;
  LRESULT font = SendMessageW(window, WM_GETFONT, 0, 0);
  // EnumChildWindows also reaches the children of children, so nested controls get the font too.
  EnumChildWindows(window, SetChildFont, LPARAM(font));
}
