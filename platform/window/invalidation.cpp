// The update region of each window (the rectangle bounding its invalid parts), which
// makes WM_PAINT: invalidating, validating, and painting now (UpdateWindow). Windows that
// are not visible take no invalidation; showing a window invalidates it whole.
#include "window_private.h"

#include <standin/system.h>
#include <win/paint.h>

#include <algorithm>

namespace standin::wnd {

namespace {

// Keeps for each window one rectangle that bounds what must be repainted, with a flag for whether
// the background is to be erased. Invalidate grows it through Add and passes the overlap down to
// the children, Validate clears it, and NeedsPaint decides whether a WM_PAINT is due. The exported
// functions look up the window and work through these three. UpdateWindow and RedrawWindow only
// send WM_PAINT; the region stays until something validates it, as BeginPaint does.
void Add(RECT& to, const RECT& r) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  if (to.right <= to.left || to.bottom <= to.top) {
    to = r;
    return;
  }
  to = {std::min(to.left, r.left), std::min(to.top, r.top), std::max(to.right, r.right),
        std::max(to.bottom, r.bottom)};
}

// No overlap gives the zero rectangle, so callers need only ask Empty.
RECT Clip(const RECT& r, const RECT& bounds) {
  RECT out{std::max(r.left, bounds.left), std::max(r.top, bounds.top), std::min(r.right, bounds.right),
           std::min(r.bottom, bounds.bottom)};
  if (out.right <= out.left || out.bottom <= out.top) return {0, 0, 0, 0};
  return out;
}

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

void Invalidate(Window* w, const RECT* clientRect, bool erase, bool children) {
  // The request is dropped and not remembered while the window is hidden or its redraw is off.
  if (!IsVisible(w) || !w->redraw) return;
  RECT client = ClientRect(w);
  RECT r = clientRect ? Clip(*clientRect, client) : client;
  if (Empty(r)) return;
  Add(w->update, r);
  // Only ever switched on here: a later call without erase does not cancel an erase already owed.
  if (erase) w->erase = true;
  if (!children || (w->style & WS_CLIPCHILDREN)) return;
  for (Window* child : w->children) {
    if (!(child->style & WS_VISIBLE)) continue;
    // The child's client area in this window's client coordinates.
    POINT o = ClientOrigin(child), p = ClientOrigin(w);
    RECT c = ClientRect(child);
    OffsetRect(&c, o.x - p.x, o.y - p.y);
    // A child at (20, 10) of size 100 by 50 and r {0, 0, 40, 40} overlap in {20, 10, 40, 40};
    // moved back by the child's origin this is {0, 0, 20, 30} in its own coordinates, which the
    // recursion expects.
    RECT hit = Clip(r, c);
    if (Empty(hit)) continue;
    OffsetRect(&hit, -(o.x - p.x), -(o.y - p.y));
    Invalidate(child, &hit, erase, true);
  }
}

void Validate(Window* w, const RECT* clientRect) {
  if (!clientRect) {
    w->update = {0, 0, 0, 0};
    w->erase = false;
    return;
  }
  RECT r = *clientRect;
  // One rectangle cannot describe a region with a piece cut out, so validating less than the whole
  // of it leaves it as it was. More may be painted than needed, but not less.
  if (r.left <= w->update.left && r.top <= w->update.top && r.right >= w->update.right &&
      r.bottom >= w->update.bottom) {
    w->update = {0, 0, 0, 0};
    w->erase = false;
  }
}

// Asks for visibility again because a window may be hidden after it was invalidated; the region
// then waits.
bool NeedsPaint(Window* w) { return !Empty(w->update) && IsVisible(w) && w->redraw; }

}  // namespace standin::wnd

using namespace standin;
using namespace standin::wnd;

extern "C" {

BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  if (!window) {
    // Without a window, all top-level windows are invalidated whole and rect is not used.
    for (Window* top : TopLevels()) Invalidate(top, nullptr, erase, true);
    return TRUE;
  }
  Window* w = Find(window);
  if (!w) return FALSE;
  Invalidate(w, rect, erase, true);
  return TRUE;
}

BOOL WINAPI ValidateRect(HWND window, const RECT* rect) {
  Window* w = Find(window);
  if (!w) return FALSE;
  Validate(w, rect);
  return TRUE;
}

BOOL WINAPI UpdateWindow(HWND window) {
  Window* w = Find(window);
  if (!w) return FALSE;
  if (NeedsPaint(w)) Send(w, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL WINAPI GetUpdateRect(HWND window, LPRECT rect, BOOL erase) {
  Window* w = Find(window);
  if (!w) return FALSE;
  bool any = NeedsPaint(w);
  // Copied before the erase message goes out, since its handler may change the region.
  if (rect) *rect = any ? w->update : RECT{0, 0, 0, 0};
  if (any && erase && w->erase) {
    // The erasing happens now, as BeginPaint would have done it.
    w->erase = false;
    Send(w, WM_ERASEBKGND, 0, 0);
  }
  return any;
}

// With both flags given, RDW_VALIDATE comes after RDW_INVALIDATE and so has the last word.
BOOL WINAPI RedrawWindow(HWND window, const RECT* rect, HRGN, UINT flags) {
  Window* w = window ? Find(window) : nullptr;
  if (window && !w) return FALSE;
  std::vector<Window*> targets = w ? std::vector<Window*>{w} : TopLevels();
  for (Window* t : targets) {
    bool children = (flags & RDW_ALLCHILDREN) ? true : (flags & RDW_NOCHILDREN) ? false : true;
    if (flags & RDW_INVALIDATE) {
      // Invalidate stops at WS_CLIPCHILDREN, so the bit is lifted for the call to reach the
      // children and put back at once.
      if ((flags & RDW_ALLCHILDREN) && (t->style & WS_CLIPCHILDREN)) {
        DWORD style = t->style;
        t->style &= ~WS_CLIPCHILDREN;
        Invalidate(t, rect, flags & RDW_ERASE, children);
        t->style = style;
      } else {
        Invalidate(t, rect, flags & RDW_ERASE, children);
      }
    }
    if (flags & RDW_VALIDATE) Validate(t, rect);
    if (flags & RDW_UPDATENOW) {
      std::vector<Window*> tree{t};
      // Walks by index because the list grows while it is read; parents come before their
      // children.
      for (size_t i = 0; i < tree.size(); ++i)
        for (Window* c : tree[i]->children) tree.push_back(c);
      // A paint handler may destroy windows, so handles are kept and each is looked up again
      // before its turn.
      std::vector<HWND> handles;
      for (Window* x : tree) handles.push_back(x->handle);
      for (HWND h : handles)
        if (Window* x = FindQuiet(h); x && NeedsPaint(x)) Send(x, WM_PAINT, 0, 0);
    }
  }
  return TRUE;
}

}  // extern "C"
