// Geometry: the screen of 1024 x 768 pixels at 96 dpi, fixed frame metrics of the classic
// look, window and client rectangles, coordinate mapping, moving and sizing with their
// messages, hit tests, and the rectangle helpers.
#include "window_private.h"

#include <standin/system.h>

#include <algorithm>

namespace standin::wnd {

namespace {

// The same constants feed kMetrics and FrameInsets, so changing one moves both the metric a
// program is told and the client area its windows get.
constexpr int kBorder = 1;
constexpr int kEdge = 2;
constexpr int kDialogFrame = 3;
constexpr int kSizingFrame = 4;
constexpr int kCaption = 19;
constexpr int kSmallCaption = 16;
constexpr int kScrollBar = 16;

// The metrics answered by GetSystemMetrics, as a table.
struct Metric {
  int index;
  int value;
};
// GetSystemMetrics scans this table in order and answers 0 for an index that has no row, so a new
// metric needs only a row here.
constexpr Metric kMetrics[] = {
    {SM_CXSCREEN, kScreenWidth}, {SM_CYSCREEN, kScreenHeight}, {SM_CXVSCROLL, kScrollBar},
    {SM_CYHSCROLL, kScrollBar},  {SM_CYCAPTION, kCaption},     {SM_CXBORDER, kBorder},
    {SM_CYBORDER, kBorder},      {SM_CXDLGFRAME, kDialogFrame}, {SM_CYDLGFRAME, kDialogFrame},
    {SM_CYVTHUMB, kScrollBar},   {SM_CXHTHUMB, kScrollBar},    {SM_CXICON, 32},
    {SM_CYICON, 32},             {SM_CXCURSOR, 32},            {SM_CYCURSOR, 32},
    {SM_CYMENU, 19},             {SM_CXFULLSCREEN, kScreenWidth}, {SM_CYFULLSCREEN, kScreenHeight - kCaption},
    {SM_CYVSCROLL, kScrollBar},  {SM_CXHSCROLL, kScrollBar},   {SM_CXMIN, 112},
    {SM_CYMIN, 27},              {SM_CXSIZE, 18},              {SM_CYSIZE, 18},
    {SM_CXFRAME, kSizingFrame},  {SM_CYFRAME, kSizingFrame},   {SM_CXDOUBLECLK, 4},
    {SM_CYDOUBLECLK, 4},         {SM_CXEDGE, kEdge},           {SM_CYEDGE, kEdge},
    {SM_CXSMICON, 16},           {SM_CYSMICON, 16},            {SM_CYSMCAPTION, kSmallCaption},
    {SM_CMONITORS, 1},           {SM_CXFOCUSBORDER, 1},        {SM_CYFOCUSBORDER, 1},
};

// Restacks w within one sibling list, whose front is the top of the z-order. A window that is not
// in the list is left alone rather than added.
void Move(std::vector<Window*>& siblings, Window* w, HWND insertAfter) {
  auto it = std::find(siblings.begin(), siblings.end(), w);
  if (it == siblings.end()) return;
  siblings.erase(it);
  if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
    siblings.insert(siblings.begin(), w);
  } else if (insertAfter == HWND_BOTTOM) {
    siblings.push_back(w);
  } else {
    // The search runs after w has been taken out, so positions are those of the remaining windows.
    // With A, B, C and A going after B, the list is B, C, the insertion point is index 1, and the
    // result is B, A, C. A handle that is no sibling puts w at the front.
    auto after = std::find_if(siblings.begin(), siblings.end(), [&](Window* s) { return s->handle == insertAfter; });
    siblings.insert(after == siblings.end() ? siblings.begin() : after + 1, w);
  }
}

// Finds the deepest visible child under a screen point, topmost sibling first. Null means that no
// child claims the point, and the caller then answers with the window it started from.
Window* HitChild(Window* w, POINT screen) {
  for (Window* child : w->children) {
    if (!(child->style & WS_VISIBLE)) continue;
    RECT r = WindowScreenRect(child);
    if (screen.x < r.left || screen.x >= r.right || screen.y < r.top || screen.y >= r.bottom) continue;
    // A child that answers HTTRANSPARENT is passed over with its whole subtree, and the siblings
    // below it get their chance at the point.
    if (Send(child, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)) == HTTRANSPARENT) continue;
    Window* deeper = HitChild(child, screen);
    return deeper ? deeper : child;
  }
  return nullptr;
}

}  // namespace

// Gives the width of the non-client area on each side. Only one base frame applies, the sizing
// frame before the dialog frame before the plain border, while the extended edges add to it.
Insets FrameInsets(DWORD style, DWORD exStyle) {
  int frame = 0;
  if (style & WS_THICKFRAME)
    frame = kSizingFrame;
  else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
    frame = kDialogFrame;
  else if (style & WS_BORDER)
    frame = kBorder;
  if (exStyle & WS_EX_CLIENTEDGE) frame += kEdge;
  if (exStyle & WS_EX_STATICEDGE) frame += kBorder;
  Insets in{frame, frame, frame, frame};
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be compared; a plain bit
  // test would give a caption to a window with just a border. A caption with a sizing frame has
  // insets of 4 on three sides and 4 + 19 = 23 on top.
  if ((style & WS_CAPTION) == WS_CAPTION) in.top += (exStyle & WS_EX_TOOLWINDOW) ? kSmallCaption : kCaption;
  if (style & WS_VSCROLL) in.right += kScrollBar;
  if (style & WS_HSCROLL) in.bottom += kScrollBar;
  return in;
}

// Works with ClientOrigin by mutual recursion up the parent chain, because a child's rect is
// relative to its parent's client area and a top-level rect is in screen coordinates. For a
// captioned sizing window at (100, 100) the client origin is (104, 123), so its child at (10, 10)
// starts at (114, 133).
POINT WindowOrigin(Window* w) {
  if (!w->parent) return {w->rect.left, w->rect.top};
  POINT p = ClientOrigin(w->parent);
  return {p.x + w->rect.left, p.y + w->rect.top};
}

POINT ClientOrigin(Window* w) {
  POINT p = WindowOrigin(w);
  Insets in = FrameInsets(w->style, w->exStyle);
  return {p.x + in.left, p.y + in.top};
}

RECT ClientRect(Window* w) {
  Insets in = FrameInsets(w->style, w->exStyle);
  // Clamped because a window may be smaller than its own frame: a height of 5 with insets of 23
  // and 4 would otherwise give -22.
  int cx = std::max<int>(0, (w->rect.right - w->rect.left) - in.left - in.right);
  int cy = std::max<int>(0, (w->rect.bottom - w->rect.top) - in.top - in.bottom);
  return {0, 0, cx, cy};
}

RECT WindowScreenRect(Window* w) {
  POINT p = WindowOrigin(w);
  return {p.x, p.y, p.x + (w->rect.right - w->rect.left), p.y + (w->rect.bottom - w->rect.top)};
}

// A window counts as visible only if it and all its ancestors carry WS_VISIBLE, so a shown child
// of a hidden parent is not visible. Owners play no part.
bool IsVisible(Window* w) {
  for (; w; w = w->parent)
    if (!(w->style & WS_VISIBLE)) return false;
  return true;
}

bool IsEnabled(Window* w) {
  for (; w; w = w->parent)
    if (w->style & WS_DISABLED) return false;
  return true;
}

// Every move, size, restack, show or hide asked for through MoveWindow and SetWindowPos passes
// here. The order is: ask the window, apply the change, invalidate, report, activate.
bool SetPosition(Window* w, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  // The handlers run by Send may destroy the window, yet w is still read afterwards, so the hold
  // has to last for the whole function. The handle is copied for the lookups that tell whether the
  // window still exists.
  auto hold = Hold(w);
  HWND handle = w->handle;
  if (cx < 0) cx = 0;
  if (cy < 0) cy = 0;
  WINDOWPOS pos{handle, insertAfter, x, y, cx, cy, flags};
  // Ignored coordinates are replaced by the current ones, so the handler of WM_WINDOWPOSCHANGING
  // sees the real geometry and not leftover arguments.
  if (flags & SWP_NOMOVE) pos.x = w->rect.left, pos.y = w->rect.top;
  if (flags & SWP_NOSIZE) pos.cx = w->rect.right - w->rect.left, pos.cy = w->rect.bottom - w->rect.top;
  if (!(flags & SWP_NOSENDCHANGING)) Send(w, WM_WINDOWPOSCHANGING, 0, LPARAM(&pos));
  if (!FindQuiet(handle) && !w->dying) return false;
  // The handler may have edited pos, flags included. From here on pos decides, and the x, y, cx,
  // cy and insertAfter parameters must not be used again.
  flags = pos.flags;
  RECT old = w->rect;
  bool wasVisible = w->style & WS_VISIBLE;
  if (!(flags & SWP_NOMOVE)) {
    // Right and bottom are shifted first, while left and top still hold the old position. Moving a
    // span of 10 to 50 to x = 30 gives right = 50 + 20 = 70 and then left = 30, so the width stays
    // 40.
    w->rect.right += pos.x - w->rect.left;
    w->rect.bottom += pos.y - w->rect.top;
    w->rect.left = pos.x;
    w->rect.top = pos.y;
  }
  if (!(flags & SWP_NOSIZE)) {
    // The size is clamped a second time because the handler could have written a negative one.
    w->rect.right = w->rect.left + std::max(0, pos.cx);
    w->rect.bottom = w->rect.top + std::max(0, pos.cy);
  }
  if (!(flags & SWP_NOZORDER)) Move(w->parent ? w->parent->children : TopLevels(), w, pos.hwndInsertAfter);
  if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  if (flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
  bool visible = w->style & WS_VISIBLE;
  // Compared with the old rectangle instead of the flags, so a request for the present position
  // and size counts as no change.
  bool moved = old.left != w->rect.left || old.top != w->rect.top;
  bool sized = (old.right - old.left) != (w->rect.right - w->rect.left) ||
               (old.bottom - old.top) != (w->rect.bottom - w->rect.top);
  if (!(flags & SWP_NOREDRAW) && (moved || sized || wasVisible != visible || (flags & SWP_FRAMECHANGED))) {
    // Both rectangles are in the parent's client coordinates. The old one uncovers what lay
    // beneath, the new one is where the child now stands; a side on which the child was or is
    // hidden needs no repaint.
    if (w->parent && (wasVisible || visible)) {
      if (wasVisible) Invalidate(w->parent, &old, true, false);
      if (visible) Invalidate(w->parent, &w->rect, true, false);
    }
    // A visible top-level window that has merely moved is not repainted, whereas a moved child is.
    if (visible && (sized || !wasVisible || w->parent || (flags & SWP_FRAMECHANGED))) Invalidate(w, nullptr, true, true);
  }
  if (!visible && wasVisible) ForgetFocus(w);
  pos.x = w->rect.left;
  pos.y = w->rect.top;
  pos.cx = w->rect.right - w->rect.left;
  pos.cy = w->rect.bottom - w->rect.top;
  // The report carries the final geometry, and these flags tell the handler which part did not
  // really change. The local flags stay as they were for the activation test below.
  if (!moved) pos.flags |= SWP_NOMOVE;
  if (!sized) pos.flags |= SWP_NOSIZE;
  Send(w, WM_WINDOWPOSCHANGED, 0, LPARAM(&pos));
  // The window may be gone after its handler ran. The change itself was made, so the answer is
  // still TRUE, but nothing is activated.
  if (!FindQuiet(handle)) return true;
  if (!w->parent && visible && !wasVisible && !(flags & SWP_NOACTIVATE)) Activate(w, false);
  return true;
}

namespace {

// A window's rectangle by the given measure; the desktop's is the screen.
BOOL RectOf(HWND window, LPRECT rect, RECT (*measure)(Window*)) {
  if (!rect) return FALSE;
  // Must come before Find, since the desktop handle has no Window record behind it.
  if (window == DesktopHandle()) {
    *rect = {0, 0, kScreenWidth, kScreenHeight};
    return TRUE;
  }
  Window* w = Find(window);
  if (!w) return FALSE;
  *rect = measure(w);
  return TRUE;
}

}  // namespace

}  // namespace standin::wnd

using namespace standin;
using namespace standin::wnd;

extern "C" {

BOOL WINAPI GetWindowRect(HWND window, LPRECT rect) { return RectOf(window, rect, WindowScreenRect); }

BOOL WINAPI GetClientRect(HWND window, LPRECT rect) { return RectOf(window, rect, ClientRect); }

BOOL WINAPI ScreenToClient(HWND window, LPPOINT point) {
  Window* w = Find(window);
  if (!w || !point) return FALSE;
  POINT o = ClientOrigin(w);
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

BOOL WINAPI ClientToScreen(HWND window, LPPOINT point) {
  Window* w = Find(window);
  if (!w || !point) return FALSE;
  POINT o = ClientOrigin(w);
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

// Null and the desktop both stand for screen coordinates, whose origin is (0, 0). Each point moves
// by the difference of the two client origins: from (104, 123) to (100, 50) adds 4 and 73.
int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  POINT a{0, 0}, b{0, 0};
  if (from && from != DesktopHandle()) {
    Window* w = Find(from);
    if (!w) return 0;
    a = ClientOrigin(w);
  }
  if (to && to != DesktopHandle()) {
    Window* w = Find(to);
    if (!w) return 0;
    b = ClientOrigin(w);
  }
  int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  // Windows with the same origin return 0, just as a failed lookup does, so the last error is
  // cleared to let a caller tell success apart.
  SetLastErrorValue(0);
  return MAKELONG(WORD(dx), WORD(dy));
}

BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  Window* w = Find(window);
  if (!w) return FALSE;
  // SWP_NOZORDER is needed because the null insertAfter equals HWND_TOP and would raise the window
  // on every move.
  return SetPosition(w, nullptr, x, y, width, height,
                     SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL WINAPI SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  Window* w = Find(window);
  if (!w) return FALSE;
  return SetPosition(w, insertAfter, x, y, cx, cy, flags);
}

// The reverse of ClientRect, growing a wanted client area to the window around it. Scroll bar
// styles are masked out, so their room is not included. For {0, 0, 200, 100} with a caption and
// sizing frame the result is {-4, -23, 204, 104}.
BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL, DWORD exStyle) {
  if (!rect) return FALSE;
  Insets in = FrameInsets(style & ~(WS_VSCROLL | WS_HSCROLL), exStyle);
  rect->left -= in.left;
  rect->top -= in.top;
  rect->right += in.right;
  rect->bottom += in.bottom;
  return TRUE;
}

int WINAPI GetSystemMetrics(int index) {
  for (const Metric& m : kMetrics)
    if (m.index == index) return m.value;
  return 0;
}

BOOL WINAPI SystemParametersInfoW(UINT action, UINT, LPVOID value, UINT) {
  if (action == SPI_GETWORKAREA && value) {
    *static_cast<RECT*>(value) = {0, 0, kScreenWidth, kScreenHeight};
    return TRUE;
  }
  SetLastErrorValue(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// The first visible top-level window that contains the point settles the search. WM_NCHITTEST goes
// to its descendants, not to the top-level window itself.
HWND WINAPI WindowFromPoint(POINT point) {
  for (Window* top : TopLevels()) {
    if (!(top->style & WS_VISIBLE)) continue;
    RECT r = WindowScreenRect(top);
    if (point.x < r.left || point.x >= r.right || point.y < r.top || point.y >= r.bottom) continue;
    Window* child = HitChild(top, point);
    return child ? child->handle : top->handle;
  }
  return nullptr;
}

// The point is in the parent's client coordinates, the same space as each child's rect, so nothing
// is mapped. Only direct children are tried, hidden ones too. Outside the client area the answer
// is null, and inside it but on no child it is the parent.
HWND WINAPI ChildWindowFromPoint(HWND parent, POINT point) {
  Window* p = Find(parent);
  if (!p) return nullptr;
  RECT client = ClientRect(p);
  if (point.x < client.left || point.x >= client.right || point.y < client.top || point.y >= client.bottom)
    return nullptr;
  for (Window* child : p->children) {
    const RECT& r = child->rect;
    if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom) return child->handle;
  }
  return parent;
}

BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom) {
  if (!rect) return FALSE;
  *rect = {left, top, right, bottom};
  return TRUE;
}

BOOL WINAPI SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }

BOOL WINAPI CopyRect(LPRECT to, const RECT* from) {
  if (!to || !from) return FALSE;
  *to = *from;
  return TRUE;
}

// Negative amounts shrink, and too large a shrink turns the rectangle inside out: {10, 10, 20, 20}
// by -6 becomes {16, 16, 14, 14}, which IsRectEmpty reports as empty.
BOOL WINAPI InflateRect(LPRECT rect, int dx, int dy) {
  if (!rect) return FALSE;
  rect->left -= dx;
  rect->right += dx;
  rect->top -= dy;
  rect->bottom += dy;
  return TRUE;
}

BOOL WINAPI OffsetRect(LPRECT rect, int dx, int dy) {
  if (!rect) return FALSE;
  rect->left += dx;
  rect->right += dx;
  rect->top += dy;
  rect->bottom += dy;
  return TRUE;
}

BOOL WINAPI IsRectEmpty(const RECT* rect) { return !rect || rect->right <= rect->left || rect->bottom <= rect->top; }

BOOL WINAPI PtInRect(const RECT* rect, POINT p) {
  return rect && p.x >= rect->left && p.x < rect->right && p.y >= rect->top && p.y < rect->bottom;
}

BOOL WINAPI IntersectRect(LPRECT out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  // Built in a local first, so out may be the same rectangle as a or b. Rectangles that only
  // touch, such as 0 to 10 and 10 to 20, give a width of 0 and count as not meeting.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    *out = {0, 0, 0, 0};
    return FALSE;
  }
  *out = r;
  return TRUE;
}

BOOL WINAPI UnionRect(LPRECT out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  // An empty rectangle is left out so that its coordinates do not stretch the result: {0, 0, 0, 0}
  // with {50, 50, 60, 60} gives the second one unchanged.
  if (IsRectEmpty(a)) {
    *out = IsRectEmpty(b) ? RECT{0, 0, 0, 0} : *b;
  } else if (IsRectEmpty(b)) {
    *out = *a;
  } else {
    *out = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
            std::max(a->bottom, b->bottom)};
  }
  return !IsRectEmpty(out);
}

BOOL WINAPI EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

}  // extern "C"
