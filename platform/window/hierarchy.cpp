// The hierarchy of windows: parents and children (in z-order, the top first, children
// in the order they were made), owners of top-level windows, the desktop, and walking it.
#include "window_private.h"

#include <standin/system.h>

#include <unistd.h>

#include <algorithm>

namespace standin::wnd {

// The desktop is no window record: its handle stands for the screen.
HWND DesktopHandle() { return reinterpret_cast<HWND>(uintptr_t(0x00010000)); }

// Follows parent links only, so an owned popup is its own top level. Null in gives null out.
Window* TopLevelOf(Window* window) {
  while (window && window->parent) window = window->parent;
  return window;
}

namespace {

// Returns the live list, chosen by the parent w has at this moment. Code that changes w->parent
// must take w out of its list first.
std::vector<Window*>& SiblingsOf(Window* w) { return w->parent ? w->parent->children : TopLevels(); }

HWND HandleOf(Window* w) { return w ? w->handle : nullptr; }

// Lists each child directly before its own descendants. Handles are collected instead of pointers
// so that a caller can check later whether a window still exists.
void Descendants(Window* w, std::vector<HWND>& out) {
  for (Window* child : w->children) {
    out.push_back(child->handle);
    Descendants(child, out);
  }
}

}  // namespace

}  // namespace standin::wnd

using namespace standin;
using namespace standin::wnd;

extern "C" {

HWND WINAPI GetDesktopWindow() { return DesktopHandle(); }

HWND WINAPI GetParent(HWND window) {
  Window* w = Find(window);
  if (!w) return nullptr;
  // The child style is tested first, and only a popup reports its owner. An owned window with
  // neither style gets null.
  if (w->style & WS_CHILD) return HandleOf(w->parent);
  if (w->style & WS_POPUP) return HandleOf(w->owner);
  return nullptr;
}

HWND WINAPI SetParent(HWND window, HWND parent) {
  Window* w = Find(window);
  if (!w) return nullptr;
  Window* p = parent ? Find(parent) : nullptr;
  if (parent && !p) return nullptr;
  // Walks up from the new parent and refuses if w is met, which covers a window made its own
  // parent. Such a loop would keep every walk up the parent chain from ending.
  for (Window* a = p; a; a = a->parent)
    if (a == w) {
      SetLastErrorValue(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
  // A former top-level window reports the desktop, so null is left to mean failure.
  HWND old = w->parent ? w->parent->handle : DesktopHandle();
  bool visible = w->style & WS_VISIBLE;
  // Hidden while still in the old place and shown again in the new one, so that both places are
  // repainted and the style bits change while the window is not on view.
  if (visible) ShowWindow(window, SW_HIDE);
  // Must happen before w->parent changes, or SiblingsOf would pick the new list and the old one
  // would keep the window.
  std::erase(SiblingsOf(w), w);
  if (p) {
    w->parent = p;
    w->owner = nullptr;
    w->style = (w->style | WS_CHILD) & ~WS_POPUP;
    // The front of the list is the top of the z-order, so the window arrives above its new
    // siblings.
    p->children.insert(p->children.begin(), w);
  } else {
    w->parent = nullptr;
    w->style &= ~WS_CHILD;
    TopLevels().insert(TopLevels().begin(), w);
  }
  if (visible) ShowWindow(window, SW_SHOWNA);
  return old;
}

HWND WINAPI GetAncestor(HWND window, UINT relation) {
  if (window == DesktopHandle()) return nullptr;
  Window* w = Find(window);
  if (!w) return nullptr;
  switch (relation) {
    case GA_PARENT: return w->parent ? w->parent->handle : DesktopHandle();
    case GA_ROOT: return TopLevelOf(w)->handle;
    case GA_ROOTOWNER: {
      Window* r = TopLevelOf(w);
      while (r->owner) r = r->owner;
      return r->handle;
    }
  }
  return nullptr;
}

HWND WINAPI GetWindow(HWND window, UINT relation) {
  if (window == DesktopHandle()) {
    if (relation == GW_CHILD) return TopLevels().empty() ? nullptr : TopLevels().front()->handle;
    return nullptr;
  }
  Window* w = Find(window);
  if (!w) return nullptr;
  std::vector<Window*>& siblings = SiblingsOf(w);
  switch (relation) {
    case GW_HWNDFIRST: return siblings.empty() ? nullptr : siblings.front()->handle;
    case GW_HWNDLAST: return siblings.empty() ? nullptr : siblings.back()->handle;
    case GW_HWNDNEXT:
    case GW_HWNDPREV: {
      auto it = std::find(siblings.begin(), siblings.end(), w);
      if (it == siblings.end()) return nullptr;
      // The list runs from top to bottom, so next means the window below and previous the one
      // above. Both ends answer null.
      if (relation == GW_HWNDNEXT) return ++it == siblings.end() ? nullptr : (*it)->handle;
      return it == siblings.begin() ? nullptr : (*--it)->handle;
    }
    case GW_OWNER: return w->parent ? nullptr : HandleOf(w->owner);
    case GW_CHILD: return w->children.empty() ? nullptr : w->children.front()->handle;
    case GW_ENABLEDPOPUP:
      for (Window* top : TopLevels())
        if (top->owner == w && (top->style & WS_VISIBLE) && !(top->style & WS_DISABLED)) return top->handle;
      return nullptr;
  }
  SetLastErrorValue(ERROR_INVALID_PARAMETER);
  return nullptr;
}

HWND WINAPI GetTopWindow(HWND window) {
  return GetWindow(window ? window : DesktopHandle(), GW_CHILD);
}

BOOL WINAPI IsChild(HWND parent, HWND window) {
  Window* p = FindQuiet(parent);
  Window* w = FindQuiet(window);
  if (!p || !w) return FALSE;
  for (Window* a = w->parent; a; a = a->parent)
    if (a == p) return TRUE;
  return FALSE;
}

// The handles are gathered before the first callback, because callbacks may create, destroy or
// restack windows and so change the lists being walked.
BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param) {
  if (!proc) return FALSE;
  std::vector<HWND> all;
  if (!parent || parent == DesktopHandle()) {
    for (Window* top : std::vector<Window*>(TopLevels())) {
      all.push_back(top->handle);
      Descendants(top, all);
    }
  } else {
    Window* p = Find(parent);
    if (!p) return FALSE;
    Descendants(p, all);
  }
  // A window destroyed by an earlier callback is skipped. A callback that returns zero ends the
  // walk, and the whole call then returns FALSE.
  for (HWND h : all)
    if (FindQuiet(h) && !proc(h, param)) return FALSE;
  return TRUE;
}

BOOL WINAPI EnumWindows(WNDENUMPROC proc, LPARAM param) {
  if (!proc) return FALSE;
  std::vector<HWND> all;
  for (Window* top : TopLevels()) all.push_back(top->handle);
  for (HWND h : all)
    if (FindQuiet(h) && !proc(h, param)) return FALSE;
  return TRUE;
}

DWORD WINAPI GetWindowThreadProcessId(HWND window, LPDWORD processId) {
  Window* w = Find(window);
  if (!w) return 0;
  if (processId) *processId = DWORD(getpid());
  return w->thread;
}

}  // extern "C"
