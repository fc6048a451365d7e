// The visible, enabled, focus and activation state, per thread as on the platform. The
// active window is a top-level window; the focus is in it (or nowhere). When the focus
// window goes away or is hidden the focus moves to its parent; when the active window
// goes, its owner (or the next visible top-level window) becomes active.
#include "window_private.h"

#include <standin/system.h>

#include <algorithm>

namespace standin::wnd {

namespace {

// Keeps the calling thread's active, focus and capture handles and sends the messages that go with
// each change. The Windows calls at the end resolve handles and pass on to Activate, SetFocusTo
// and Show; ForgetFocus is the step for a window that is going away. State is written before the
// messages are sent, and handles are looked up again after a send, because a handler may destroy
// windows or move the focus itself. Stored handles may be stale, so readers pass them through
// FindQuiet.
bool Within(Window* w, HWND handle) {
  for (Window* a = FindQuiet(handle); a; a = a->parent)
    if (a == w) return true;
  return false;
}

// The owner comes first if it can be used; otherwise the top-level list is searched from the
// front, where Activate puts the window it activates. Null means that nothing suitable is left.
Window* NextToActivate(Window* leaving) {
  if (leaving->owner && !leaving->owner->dying && (leaving->owner->style & WS_VISIBLE) &&
      !(leaving->owner->style & WS_DISABLED))
    return leaving->owner;
  for (Window* top : TopLevels())
    if (top != leaving && !top->dying && (top->style & WS_VISIBLE) && !(top->style & WS_DISABLED) &&
        top->thread == leaving->thread)
      return top;
  return nullptr;
}

}  // namespace

void Activate(Window* w, bool clicked) {
  ThreadState& t = Thread();
  Window* old = FindQuiet(t.active);
  if (old == w) return;
  // Set before any message goes out, so a handler that activates another window changes this field
  // and the check further down ends this outer call.
  t.active = w ? w->handle : nullptr;
  HWND oldHandle = old ? old->handle : nullptr;
  if (old) {
    Send(old, WM_NCACTIVATE, FALSE, 0);
    // The WM_NCACTIVATE handler may have destroyed the old window, so its saved handle is looked
    // up again.
    if (FindQuiet(oldHandle)) Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), LPARAM(w ? w->handle : nullptr));
  }
  if (!w || !FindQuiet(w->handle) || t.active != w->handle) return;
  auto& tops = TopLevels();
  auto it = std::find(tops.begin(), tops.end(), w);
  if (it != tops.end()) {
    tops.erase(it);
    tops.insert(tops.begin(), w);
  }
  Send(w, WM_NCACTIVATE, TRUE, 0);
  if (FindQuiet(w->handle)) Send(w, WM_ACTIVATE, clicked ? WA_CLICKACTIVE : WA_ACTIVE, LPARAM(oldHandle));
}

void SetFocusTo(Window* w) {
  ThreadState& t = Thread();
  if (w && FindQuiet(t.focus) == w) return;
  if (w) {
    Window* top = TopLevelOf(w);
    if (FindQuiet(t.active) != top) {
      Activate(top, false);
      // The activation messages may have destroyed w or already given it the focus; going on would
      // then send the focus messages twice.
      if (!FindQuiet(w->handle) || FindQuiet(t.focus) == w) return;
    }
  }
  // Read after the activation, since its handlers may have moved the focus.
  HWND old = t.focus;
  t.focus = w ? w->handle : nullptr;
  if (Window* o = FindQuiet(old)) Send(o, WM_KILLFOCUS, WPARAM(w ? w->handle : nullptr), 0);
  // Skipped when the WM_KILLFOCUS handler destroyed w or put the focus elsewhere, so no window is
  // told it has a focus it lost.
  if (w && FindQuiet(w->handle) && t.focus == w->handle) Send(w, WM_SETFOCUS, WPARAM(old), 0);
}

// Needs w still linked to its parent: Within climbs the parent chain, and the parent is where the
// focus goes. Under a dying parent the focus is cleared instead.
void ForgetFocus(Window* w) {
  ThreadState& t = Thread();
  if (t.focus && Within(w, t.focus)) {
    Window* parent = w->parent && !w->parent->dying ? w->parent : nullptr;
    if (parent)
      SetFocusTo(parent);
    else {
      HWND old = t.focus;
      t.focus = nullptr;
      if (Window* o = FindQuiet(old); o && !o->destroying) Send(o, WM_KILLFOCUS, 0, 0);
    }
  }
  if (t.capture && Within(w, t.capture)) t.capture = nullptr;
  if (t.active == w->handle) Activate(NextToActivate(w), false);
}

bool Show(Window* w, int command) {
  bool wasVisible = w->style & WS_VISIBLE;
  bool show = command != SW_HIDE;
  // Without a change of the window's own visible bit no WM_SHOWWINDOW is sent, but showing a
  // visible top-level window can still activate it.
  if (show == wasVisible) {
    if (show && !w->parent && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE) Activate(w, false);
    return wasVisible;
  }
  auto hold = Hold(w);
  Send(w, WM_SHOWWINDOW, show, 0);
  // The WM_SHOWWINDOW handler may have destroyed the window.
  if (!FindQuiet(w->handle)) return wasVisible;
  UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
  if (w->parent || command == SW_HIDE || command == SW_SHOWNA || command == SW_SHOWNOACTIVATE ||
      command == SW_SHOWMINNOACTIVE)
    flags |= SWP_NOACTIVATE;
  SetPosition(w, nullptr, 0, 0, 0, 0, flags);
  return wasVisible;
}

}  // namespace standin::wnd

using namespace standin;
using namespace standin::wnd;

extern "C" {

BOOL WINAPI ShowWindow(HWND window, int command) {
  Window* w = Find(window);
  if (!w) return FALSE;
  return Show(w, command);
}

BOOL WINAPI IsWindowVisible(HWND window) {
  Window* w = FindQuiet(window);
  return w && IsVisible(w);
}

// The result is the earlier state, not success: nonzero means the window was disabled before.
BOOL WINAPI EnableWindow(HWND window, BOOL enable) {
  Window* w = Find(window);
  if (!w) return FALSE;
  bool wasDisabled = w->style & WS_DISABLED;
  auto hold = Hold(w);
  if (enable && wasDisabled) {
    w->style &= ~WS_DISABLED;
    Send(w, WM_ENABLE, TRUE, 0);
    if (FindQuiet(window)) Invalidate(w, nullptr, true, true);
  } else if (!enable && !wasDisabled) {
    // Sent while the window is still enabled; its handler may destroy the window, hence the check
    // before the style changes.
    Send(w, WM_CANCELMODE, 0, 0);
    if (!FindQuiet(window)) return wasDisabled;
    w->style |= WS_DISABLED;
    ThreadState& t = Thread();
    // Covers focus in a descendant too; it goes nowhere rather than to the parent.
    if (t.focus && Within(w, t.focus)) SetFocusTo(nullptr);
    Send(w, WM_ENABLE, FALSE, 0);
    if (FindQuiet(window)) Invalidate(w, nullptr, true, true);
  }
  return wasDisabled;
}

BOOL WINAPI IsWindowEnabled(HWND window) {
  Window* w = FindQuiet(window);
  return w && !(w->style & WS_DISABLED);
}

HWND WINAPI SetFocus(HWND window) {
  ThreadState& t = Thread();
  HWND old = FindQuiet(t.focus) ? t.focus : nullptr;
  if (!window) {
    SetFocusTo(nullptr);
    return old;
  }
  Window* w = Find(window);
  if (!w) return nullptr;
  SetFocusTo(w);
  return old;
}

HWND WINAPI GetFocus() {
  ThreadState& t = Thread();
  return FindQuiet(t.focus) ? t.focus : nullptr;
}

HWND WINAPI SetActiveWindow(HWND window) {
  ThreadState& t = Thread();
  HWND old = FindQuiet(t.active) ? t.active : nullptr;
  Window* w = window ? Find(window) : nullptr;
  if (window && !w) return nullptr;
  Activate(w ? TopLevelOf(w) : nullptr, false);
  return old;
}

HWND WINAPI GetActiveWindow() {
  ThreadState& t = Thread();
  return FindQuiet(t.active) ? t.active : nullptr;
}

BOOL WINAPI SetForegroundWindow(HWND window) {
  Window* w = Find(window);
  if (!w) return FALSE;
  Activate(TopLevelOf(w), false);
  return TRUE;
}

HWND WINAPI GetForegroundWindow() { return GetActiveWindow(); }

HWND WINAPI SetCapture(HWND window) {
  ThreadState& t = Thread();
  HWND old = FindQuiet(t.capture) ? t.capture : nullptr;
  t.capture = FindQuiet(window) ? window : nullptr;
  return old;
}

HWND WINAPI GetCapture() {
  ThreadState& t = Thread();
  return FindQuiet(t.capture) ? t.capture : nullptr;
}

BOOL WINAPI ReleaseCapture() {
  ThreadState& t = Thread();
  HWND old = t.capture;
  // Cleared before the message, so a handler that calls GetCapture gets null.
  t.capture = nullptr;
  if (Window* w = FindQuiet(old)) Send(w, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

}  // extern "C"
