// The ScrollBar class and the scroll-bar calls. A scroll bar does not move by itself: a
// click on an arrow sends SB_LINEUP or SB_LINEDOWN (SB_LINELEFT, SB_LINERIGHT), a click in
// the shaft SB_PAGEUP or SB_PAGEDOWN, a drag of the thumb SB_THUMBTRACK as it moves and
// SB_THUMBPOSITION where it was let go, Home and End SB_TOP and SB_BOTTOM, and every
// press ends with SB_ENDSCROLL; the owner sets the position.
#include "controls_private.h"
#include "control_paint.h"

#include <standin/system.h>

#include <cstring>

namespace standin::wnd {

namespace {

// Turns mouse presses, thumb drags and keys on a scroll bar window into WM_HSCROLL and WM_VSCROLL
// messages, and keeps that bar's range, page and position. Measure converts these values into
// pixels for painting, hit testing and the point helpers, and WM_MOUSEMOVE does the reverse during
// a drag. A press goes through Measure and HitTest to Tell, which sends to the parent or owner.
// The exported calls at the end pass SB_CTL on to such a window as a message, while for SB_HORZ
// and SB_VERT they work directly on the bar records in the Window.
enum class Part { None, LineUp, LineDown, PageUp, PageDown, Thumb };

struct ScrollState : ControlBase {
  // The range includes both min and max. A page of 0 means no page size is set, and the thumb then
  // gets a size based on the arrows.
  int min = 0, max = 100, page = 0, pos = 0;
  // Where the thumb is during a drag. pos keeps its old value until the owner sets it.
  int trackPos = 0;
  bool tracking = false;
  // True while the button is down on any part of the bar; tracking is true only for the thumb.
  bool pressed = false;
  // Distance in pixels from the thumb's start to the point where it was pressed.
  int grab = 0;
};

struct Geometry {
  bool vertical;
  int length;     // along the bar
  int arrow;      // each arrow button
  int thumbStart;
  int thumbLength;
  int travel;     // pixels the thumb can move
  int span;       // positions the thumb can take, less one
};

bool Vertical(Window* w) { return w->style & SBS_VERT; }

// The last position at which a full page still fits: a range of 0 to 99 with a page of 10 ends at
// 90.
int MaxPos(const ScrollState* s) { return s->page > 0 ? s->max - s->page + 1 : s->max; }

Geometry Measure(Window* w, const ScrollState* s, int pos) {
  RECT c = ClientRect(w);
  Geometry g{};
  g.vertical = Vertical(w);
  g.length = g.vertical ? c.bottom : c.right;
  int across = g.vertical ? c.right : c.bottom;
  // Arrow buttons are square unless the bar is too short for two of them, in which case they share
  // its length.
  g.arrow = std::min(across, g.length / 2);
  int shaft = g.length - 2 * g.arrow;
  int range = s->max - s->min + 1;
  // For a vertical bar 16 wide and 232 high, the arrows take 16 each and leave a shaft of 200. A
  // range of 0 to 99 with a page of 10 gives a thumb of 20, a travel of 180 and a span of 90, so
  // position 45 starts at 16 + 180 * 45 / 90 = 106. The products are 64-bit so that large ranges
  // do not overflow.
  g.thumbLength = s->page > 0 && range > 0 ? std::max(8, int(int64_t(shaft) * s->page / range)) : std::max(8, g.arrow);
  // A thumb that does not fit is dropped; length 0 is the sign for this that HitTest, Paint and
  // ScrollPartPoint look for.
  if (g.thumbLength > shaft) g.thumbLength = 0;
  g.travel = std::max(0, shaft - g.thumbLength);
  g.span = std::max(0, MaxPos(s) - s->min);
  // The span is tested first, so clamp runs only when its upper bound lies above min.
  g.thumbStart = g.arrow + (g.span > 0 ? int(int64_t(g.travel) * (std::clamp(pos, s->min, MaxPos(s)) - s->min) / g.span) : 0);
  return g;
}

Part HitTest(const Geometry& g, POINT p) {
  int at = g.vertical ? p.y : p.x;
  if (at < 0 || at >= g.length) return Part::None;
  if (at < g.arrow) return Part::LineUp;
  if (at >= g.length - g.arrow) return Part::LineDown;
  // Without a thumb nothing separates the two page areas, so the whole shaft is dead.
  if (!g.thumbLength) return Part::None;
  if (at < g.thumbStart) return Part::PageUp;
  if (at >= g.thumbStart + g.thumbLength) return Part::PageDown;
  return Part::Thumb;
}

// The position travels in 16 bits, so 70000 arrives as 4464. During a drag the full value can be
// read with SIF_TRACKPOS.
void Tell(Window* w, int code, int pos) {
  Window* target = w->parent ? w->parent : w->owner;
  if (!target) return;
  Send(target, Vertical(w) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, WORD(pos)), LPARAM(w->handle));
}

int SetPos(Window* w, ScrollState* s, int pos, bool redraw) {
  int old = s->pos;
  // A page larger than the range puts MaxPos below min, for example -10 for 0 to 9 with a page of
  // 20. The inner max keeps the bounds in order, which clamp requires.
  s->pos = std::clamp(pos, s->min, std::max(s->min, MaxPos(s)));
  if (redraw && old != s->pos) Invalidate(w, nullptr, true, false);
  return old;
}

void Paint(Window* w, ScrollState* s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w->handle, &ps);
  // During a drag the thumb is drawn under the mouse, even if the owner has not updated the
  // position.
  Geometry g = Measure(w, s, s->tracking ? s->trackPos : s->pos);
  RECT c = ClientRect(w);
  RECT thumb = g.vertical ? RECT{0, g.thumbStart, c.right, g.thumbStart + g.thumbLength}
                          : RECT{g.thumbStart, 0, g.thumbStart + g.thumbLength, c.bottom};
  // An empty rectangle stands for no thumb, as when the bar is disabled or its range holds a
  // single value.
  if (!g.thumbLength || !IsEnabled(w) || s->max <= s->min) thumb = {0, 0, 0, 0};
  PaintScrollBar(w, dc, ScrollLook{g.vertical, thumb, g.arrow, IsEnabled(w)});
  EndPaint(w->handle, &ps);
}

ScrollState* StateOf(HWND bar) { return ControlOf<ScrollState>(bar); }

}  // namespace

bool IsVerticalBar(HWND bar) {
  Window* w = FindQuiet(bar);
  return w && Vertical(w);
}

// Finds a client point near the middle of a part, so that a press there hits it. Returns false and
// leaves point unchanged when the part has no room, such as the page-up area with the thumb
// against the arrow.
bool ScrollPartPoint(HWND bar, ScrollPart part, POINT* point) {
  Window* w = FindQuiet(bar);
  ScrollState* s = StateOf(bar);
  if (!w || !s) return false;
  Geometry g = Measure(w, s, s->pos);
  RECT c = ClientRect(w);
  int across = (g.vertical ? c.right : c.bottom) / 2;
  int along = -1;
  switch (part) {
    case ScrollPart::LineUp: along = g.arrow / 2; break;
    case ScrollPart::LineDown: along = g.length - g.arrow / 2 - 1; break;
    case ScrollPart::PageUp:
      if (!g.thumbLength || g.thumbStart <= g.arrow) return false;
      along = (g.arrow + g.thumbStart) / 2;
      break;
    case ScrollPart::PageDown: {
      int end = g.thumbStart + g.thumbLength;
      if (!g.thumbLength || end >= g.length - g.arrow) return false;
      // With the thumb from 106 to 126 in a bar of 232 with arrows of 16, this is (126 + 216) / 2
      // = 171.
      along = (end + g.length - g.arrow) / 2;
      break;
    }
    case ScrollPart::Thumb:
      if (!g.thumbLength) return false;
      along = g.thumbStart + g.thumbLength / 2;
      break;
  }
  if (along < 0 || g.arrow == 0) return false;
  *point = g.vertical ? POINT{across, along} : POINT{along, across};
  return true;
}

// Gives the middle of the thumb as it would lie at pos, without changing the bar's own position.
POINT ScrollThumbPointFor(HWND bar, int pos) {
  Window* w = FindQuiet(bar);
  ScrollState* s = StateOf(bar);
  if (!w || !s) return {0, 0};
  Geometry g = Measure(w, s, pos);
  RECT c = ClientRect(w);
  int along = g.thumbStart + g.thumbLength / 2;
  return g.vertical ? POINT{c.right / 2, along} : POINT{along, c.bottom / 2};
}

LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = FindQuiet(hwnd);
  if (!w) return 0;
  auto* s = StateOf<ScrollState>(w);
  switch (message) {
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case SBM_SETPOS: return SetPos(w, s, int(wParam), lParam != 0);
    case SBM_GETPOS: return s->pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      // The answer is the position before the new range takes effect, since SetPos below may pull
      // it inside.
      int old = s->pos;
      s->min = int(wParam);
      s->max = int(lParam);
      if (s->max < s->min) s->max = s->min;
      SetPos(w, s, s->pos, false);
      if (message == SBM_SETRANGEREDRAW) Invalidate(w, nullptr, true, false);
      return old;
    }
    case SBM_GETRANGE:
      if (wParam) memcpy(reinterpret_cast<void*>(wParam), &s->min, 4);
      if (lParam) memcpy(reinterpret_cast<void*>(lParam), &s->max, 4);
      return 0;
    case SBM_SETSCROLLINFO: {
      auto* info = reinterpret_cast<SCROLLINFO*>(lParam);
      // The size may also be 4 bytes short, which is the structure without its last field,
      // nTrackPos. Other sizes change nothing and return the current position.
      if (!info || (info->cbSize != sizeof(SCROLLINFO) && info->cbSize != sizeof(SCROLLINFO) - 4)) return s->pos;
      if (info->fMask & SIF_RANGE) {
        s->min = info->nMin;
        s->max = std::max(info->nMin, info->nMax);
      }
      // Range, page and position are applied in this order because each is limited by the ones
      // before it. The page can be at most the number of values in the range.
      if (info->fMask & SIF_PAGE) s->page = int(std::min<UINT>(info->nPage, UINT(s->max - s->min + 1)));
      SetPos(w, s, (info->fMask & SIF_POS) ? info->nPos : s->pos, false);
      if (wParam) Invalidate(w, nullptr, true, false);
      return s->pos;
    }
    case SBM_GETSCROLLINFO: {
      auto* info = reinterpret_cast<SCROLLINFO*>(lParam);
      if (!info) return FALSE;
      if (info->fMask & SIF_RANGE) info->nMin = s->min, info->nMax = s->max;
      if (info->fMask & SIF_PAGE) info->nPage = UINT(s->page);
      if (info->fMask & SIF_POS) info->nPos = s->pos;
      if (info->fMask & SIF_TRACKPOS) info->nTrackPos = s->tracking ? s->trackPos : s->pos;
      return TRUE;
    }
    case SBM_ENABLE_ARROWS: return TRUE;
    case WM_LBUTTONDOWN: {
      if (w->style & WS_TABSTOP) SetFocusTo(w);
      // Taking the focus can run code that destroys this window, so it is checked again before
      // use.
      if (!FindQuiet(hwnd)) return 0;
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      Geometry g = Measure(w, s, s->pos);
      Part part = HitTest(g, p);
      // A press on a dead area leaves pressed false, so its release sends no SB_ENDSCROLL.
      if (part == Part::None) return 0;
      SetCapture(hwnd);
      // Set before Tell, because the owner's code runs inside that call; nothing below reads the
      // state after it.
      s->pressed = true;
      switch (part) {
        case Part::LineUp: Tell(w, SB_LINEUP, 0); break;
        case Part::LineDown: Tell(w, SB_LINEDOWN, 0); break;
        case Part::PageUp: Tell(w, SB_PAGEUP, 0); break;
        case Part::PageDown: Tell(w, SB_PAGEDOWN, 0); break;
        case Part::Thumb:
          // Pressing the thumb sends nothing yet; the first message comes when the drag reaches
          // another position.
          s->tracking = true;
          s->trackPos = s->pos;
          s->grab = (g.vertical ? p.y : p.x) - g.thumbStart;
          break;
        case Part::None: break;
      }
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (!s->tracking) return 0;
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      Geometry g = Measure(w, s, s->pos);
      int start = (g.vertical ? p.y : p.x) - s->grab - g.arrow;
      int pos = s->min;
      // The reverse of the thumb placement in Measure, with half the travel added to round to the
      // nearest position. With a travel of 180 and a span of 90, a start of 111 is 55.5 positions
      // and gives 56.
      if (g.travel > 0) pos = s->min + int((int64_t(std::clamp(start, 0, g.travel)) * g.span + g.travel / 2) / g.travel);
      // Mouse moves that stay within the same position send nothing.
      if (pos != s->trackPos) {
        s->trackPos = pos;
        Invalidate(w, nullptr, true, false);
        Tell(w, SB_THUMBTRACK, pos);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      if (!s->pressed) return 0;
      // Remembered before the flags are cleared, and they are cleared before ReleaseCapture, which
      // brings in WM_CAPTURECHANGED.
      bool thumb = s->tracking;
      s->pressed = s->tracking = false;
      ReleaseCapture();
      if (thumb) {
        Tell(w, SB_THUMBPOSITION, s->trackPos);
        // With tracking off, Paint uses pos again, so the thumb goes to wherever the owner has put
        // it.
        Invalidate(w, nullptr, true, false);
      }
      // The owner may have destroyed the bar while handling the message before, so it is looked up
      // again.
      if (FindQuiet(hwnd)) Tell(w, SB_ENDSCROLL, 0);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Losing the capture drops the drag without SB_THUMBPOSITION or SB_ENDSCROLL.
      s->pressed = s->tracking = false;
      return 0;
    case WM_KEYDOWN: {
      int code = -1;
      // Both arrow pairs work whatever the bar's direction, since SB_LINEUP and SB_LINELEFT have
      // the same value, as do SB_LINEDOWN and SB_LINERIGHT.
      switch (wParam) {
        case VK_UP:
        case VK_LEFT: code = SB_LINEUP; break;
        case VK_DOWN:
        case VK_RIGHT: code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
      }
      if (code < 0) return DefWindowProcW(hwnd, message, wParam, lParam);
      Tell(w, code, 0);
      return 0;
    }
    case WM_KEYUP:
      switch (wParam) {
        case VK_UP: case VK_LEFT: case VK_DOWN: case VK_RIGHT: case VK_PRIOR: case VK_NEXT: case VK_HOME: case VK_END:
          // For keys the end of scrolling is sent on release, so a held key that repeats gives
          // many steps and one end.
          Tell(w, SB_ENDSCROLL, 0);
          return 0;
      }
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      s->focused = message == WM_SETFOCUS;
      Invalidate(w, nullptr, true, false);
      return 0;
    case WM_ENABLE: Invalidate(w, nullptr, true, false); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(w, s); return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace standin::wnd

using namespace standin;
using namespace standin::wnd;

namespace {

// The bar code is used as an array index, so anything but SB_HORZ and SB_VERT gives null.
Window::Bar* BarOf(HWND window, int bar) {
  Window* w = Find(window);
  if (!w || (bar != SB_HORZ && bar != SB_VERT)) return nullptr;
  return &w->bars[bar];
}

}  // namespace

extern "C" {

int WINAPI SetScrollPos(HWND window, int bar, int pos, BOOL redraw) {
  if (bar == SB_CTL) return int(SendMessageW(window, SBM_SETPOS, WPARAM(pos), redraw));
  Window::Bar* b = BarOf(window, bar);
  if (!b) return 0;
  int old = b->pos;
  // The same upper limit as MaxPos, worked out on the window's own bar record.
  b->pos = std::clamp(pos, b->min, std::max(b->min, b->page > 0 ? b->max - b->page + 1 : b->max));
  return old;
}

int WINAPI GetScrollPos(HWND window, int bar) {
  if (bar == SB_CTL) return int(SendMessageW(window, SBM_GETPOS, 0, 0));
  Window::Bar* b = BarOf(window, bar);
  return b ? b->pos : 0;
}

BOOL WINAPI SetScrollRange(HWND window, int bar, int minPos, int maxPos, BOOL redraw) {
  if (bar == SB_CTL) {
    // The message's answer is the old position, which cannot show a missing window, so the handle
    // is checked first.
    if (!Find(window)) return FALSE;
    SendMessageW(window, redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, WPARAM(minPos), maxPos);
    return TRUE;
  }
  Window::Bar* b = BarOf(window, bar);
  if (!b) return FALSE;
  b->min = minPos;
  // A maximum below the minimum shrinks the range to the single value minPos.
  b->max = std::max(minPos, maxPos);
  b->pos = std::clamp(b->pos, b->min, b->max);
  return TRUE;
}

BOOL WINAPI GetScrollRange(HWND window, int bar, LPINT minPos, LPINT maxPos) {
  if (bar == SB_CTL) {
    if (!Find(window)) return FALSE;
    SendMessageW(window, SBM_GETRANGE, WPARAM(minPos), LPARAM(maxPos));
    return TRUE;
  }
  Window::Bar* b = BarOf(window, bar);
  if (!b) return FALSE;
  if (minPos) *minPos = b->min;
  if (maxPos) *maxPos = b->max;
  return TRUE;
}

int WINAPI SetScrollInfo(HWND window, int bar, LPCSCROLLINFO info, BOOL redraw) {
  if (!info) return 0;
  if (bar == SB_CTL) return int(SendMessageW(window, SBM_SETSCROLLINFO, redraw, LPARAM(info)));
  Window::Bar* b = BarOf(window, bar);
  if (!b) return 0;
  if (info->fMask & SIF_RANGE) b->min = info->nMin, b->max = std::max(info->nMin, info->nMax);
  if (info->fMask & SIF_PAGE) b->page = int(info->nPage);
  if (info->fMask & SIF_POS) b->pos = info->nPos;
  // Runs whatever the mask holds, so a new range or page alone also pulls the position in. For 0
  // to 99 with a page of 10, a position of 95 becomes 90.
  b->pos = std::clamp(b->pos, b->min, std::max(b->min, b->page > 0 ? b->max - b->page + 1 : b->max));
  return b->pos;
}

BOOL WINAPI GetScrollInfo(HWND window, int bar, LPSCROLLINFO info) {
  if (!info) return FALSE;
  if (bar == SB_CTL) return BOOL(SendMessageW(window, SBM_GETSCROLLINFO, 0, LPARAM(info)));
  Window::Bar* b = BarOf(window, bar);
  if (!b) return FALSE;
  if (info->fMask & SIF_RANGE) info->nMin = b->min, info->nMax = b->max;
  if (info->fMask & SIF_PAGE) info->nPage = UINT(b->page);
  if (info->fMask & SIF_POS) info->nPos = b->pos;
  // These bar records keep no separate drag position here, so the current one is reported.
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = b->pos;
  return TRUE;
}

}  // extern "C"
