// The tab strip: up to four owner-drawn tabs along the bottom edge of a body; each tab
// owns a set of the parent dialog's controls, shown while the tab is selected.
#include <dialogs/controls/custom_controls.h>

#include <win/gdi.h>
#include <win/gdi_text.h>
#include <win/memory.h>
#include <win/messages.h>
#include <win/paint.h>

#include <cstring>

namespace {

// Keeps each tab in a movable memory block whose handle sits in one of the window's first longs,
// filled from slot 0 without gaps. WM_USER + 1 measures the caption, places the tab to the right
// of the last one and stores the rectangle that painting and clicks use later. Select moves the
// selected bit from one tab to another, hiding the old tab's controls in the parent before showing
// the new one's. Blocks are locked only while in use, through Locked, and freed on WM_DESTROY.
HGLOBAL Slot(HWND strip, int i) { return reinterpret_cast<HGLOBAL>(uintptr_t(GetWindowLongA(strip, i * 4))); }

// Stops at the first empty slot, so the count is also the index where AddTab puts the next tab.
int FilledSlots(HWND strip) {
  int n = 0;
  while (n < kTabSlots && Slot(strip, n)) ++n;
  return n;
}

// Holds a block's lock for the length of a scope; a null handle gives a null `tab`. Locks nest, so
// a function may lock a block its caller has locked. Copying is barred because two destructors
// would unlock one lock twice.
struct Locked {
  HGLOBAL handle;
  TabRecord* tab;
  explicit Locked(HGLOBAL h) : handle(h), tab(h ? static_cast<TabRecord*>(GlobalLock(h)) : nullptr) {}
  ~Locked() {
    if (tab) GlobalUnlock(handle);
  }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

// The block is unlocked again on return, so callers lock the handle anew. If two tabs share an id,
// the one in the lower slot is found.
HGLOBAL FindTab(HWND strip, WORD id) {
  for (int i = 0; i < kTabSlots; ++i) {
    Locked l(Slot(strip, i));
    if (l.tab && l.tab->controlId == id) return l.handle;
  }
  return nullptr;
}

DWORD Style(HWND strip) { return DWORD(GetWindowLongA(strip, GWL_STYLE)); }

HFONT ParentFont(HWND strip) {
  return reinterpret_cast<HFONT>(SendMessageA(GetParent(strip), WM_GETFONT, 0, 0));
}

void Line(HDC dc, int x1, int y1, int x2, int y2) {
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

void DrawTab(HWND strip, HDC dc, const TabRecord* t) {
  RECT r = t->rect;
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  FillRect(dc, &r, face);
  HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  // A selected tab gets its top edge in the face colour, so it seems to run into the body above;
  // the others are cut off by a shadow line.
  HPEN top = CreatePen(PS_SOLID, 1, GetSysColor((t->state & kTabSelected) ? COLOR_BTNFACE : COLOR_BTNSHADOW));
  HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
  HGDIOBJ old = SelectObject(dc, light);
  Line(dc, r.left, r.top, r.left, r.bottom);
  SelectObject(dc, top);
  Line(dc, r.left, r.top, r.right, r.top);
  SelectObject(dc, dark);
  Line(dc, r.left, r.bottom, r.right, r.bottom);
  // LineTo leaves out its end point, so the extra 1 is what fills the bottom right corner.
  Line(dc, r.right, r.top, r.right, r.bottom + 1);
  SelectObject(dc, old);
  DeleteObject(light);
  DeleteObject(top);
  DeleteObject(dark);

  HGDIOBJ oldFont = SelectObject(dc, ParentFont(strip));
  SetBkMode(dc, TRANSPARENT);
  RECT text = r;
  UINT format = DT_SINGLELINE | DT_CENTER | DT_VCENTER;
  if (t->state & kTabDisabled) {
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    DrawTextA(dc, t->caption, -1, &text, format);
    // The light caption goes down first and the grey one lands a pixel up and to the left of it,
    // which makes disabled text look engraved.
    OffsetRect(&text, -1, -1);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  } else {
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  }
  DrawTextA(dc, t->caption, -1, &text, format);
  SelectObject(dc, oldFont);
  if (t->state & kTabFocus) {
    RECT focus = r;
    InflateRect(&focus, -4, -4);
    // DrawFocusRect works by XOR and a second call would erase it; the fill at the start of
    // DrawTab clears the old one first.
    DrawFocusRect(dc, &focus);
  }
}

void RedrawTab(HWND strip, HGLOBAL handle) {
  if (!IsWindowVisible(strip)) return;
  Locked l(handle);
  if (!l.tab) return;
  HDC dc = GetDC(strip);
  DrawTab(strip, dc, l.tab);
  ReleaseDC(strip, dc);
}

void PaintStrip(HWND strip, HDC dc) {
  RECT client;
  GetClientRect(strip, &client);
  // Without tabs the body takes the whole client; otherwise it ends one pixel above the first tab,
  // and the tabs share that top as long as their text height is the same.
  int bodyBottom = client.bottom - 1;
  {
    Locked first(Slot(strip, 0));
    if (first.tab) bodyBottom = first.tab->rect.top - 1;
  }
  HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ old = SelectObject(dc, light);
  int right = client.right - 1;
  // Two passes, the second one pixel further in, give a bevel two pixels thick.
  for (int i = 0; i < 2; ++i) {
    Line(dc, client.left + i, client.top + i, client.left + i, bodyBottom - i);
    Line(dc, client.left + i, client.top + i, right - i, client.top + i);
  }
  SelectObject(dc, shadow);
  for (int i = 0; i < 2; ++i) {
    Line(dc, right - i, client.top + i, right - i, bodyBottom - i + 1);
    Line(dc, client.left + i, bodyBottom - i, right - i + 1, bodyBottom - i);
  }
  WORD divider = GetWindowWord(strip, kTabDividerOffset);
  // A stored position of 0xFFFF means no divider, even with the style bit set.
  if ((Style(strip) & kTabStyleDivider) && divider != 0xFFFF) {
    int x = divider + 1;
    SelectObject(dc, shadow);
    Line(dc, x, client.top + 2, x, bodyBottom - 1);
    SelectObject(dc, light);
    Line(dc, x + 1, client.top + 2, x + 1, bodyBottom - 1);
  }
  SelectObject(dc, old);
  DeleteObject(light);
  DeleteObject(shadow);
  for (int i = 0; i < kTabSlots; ++i) {
    Locked l(Slot(strip, i));
    if (l.tab) DrawTab(strip, dc, l.tab);
  }
}

void ShowControls(HWND strip, const TabRecord* t, bool first) {
  HWND parent = GetParent(strip);
  for (WORD i = 0; i < t->controlCount; ++i) {
    const TabControlEntry& c = t->controls[i];
    // The first time, each control gets its stored state, hidden ones included. Later HideControls
    // has already hidden them all, so only those meant to be seen need a call.
    if (first || c.showState == SW_SHOW) ShowWindow(GetDlgItem(parent, c.controlId), c.showState);
  }
}

void HideControls(HWND strip, const TabRecord* t) {
  HWND parent = GetParent(strip);
  for (WORD i = 0; i < t->controlCount; ++i) ShowWindow(GetDlgItem(parent, t->controls[i].controlId), SW_HIDE);
}

// True when the selection changed (or the strip cannot select at all).
bool Select(HWND strip, HGLOBAL handle) {
  // Answering true without changing anything lets Click still send its WM_COMMAND, so a strip that
  // cannot select works as a row of buttons.
  if (!IsWindowVisible(strip) || !(Style(strip) & kTabStyleSelectable)) return true;
  {
    Locked l(handle);
    if (!l.tab || (l.tab->state & kTabSelected)) return false;
  }
  // The old tab is cleared before the new one is shown, so a control listed by both is hidden here
  // and then shown again below.
  for (int i = 0; i < kTabSlots; ++i) {
    HGLOBAL h = Slot(strip, i);
    if (!h || h == handle) continue;
    bool was;
    {
      Locked l(h);
      was = l.tab && (l.tab->state & kTabSelected);
      if (was) {
        l.tab->state &= ~kTabSelected;
        HideControls(strip, l.tab);
      }
    }
    if (was) RedrawTab(strip, h);
  }
  {
    Locked l(handle);
    l.tab->state |= kTabSelected;
  }
  RedrawTab(strip, handle);
  Locked l(handle);
  ShowControls(strip, l.tab, l.tab->notYetShown != 0);
  l.tab->notYetShown = 0;
  return true;
}

// Adds a tab whose caption is the parent's control `captionId`, owning the listed
// controls. A strip holds four tabs; a fifth is refused.
LRESULT AddTab(HWND strip, WORD captionId, const WORD* list) {
  int n = FilledSlots(strip);
  // The answer is 0 whether the tab was added or refused.
  if (n >= kTabSlots || !list) return 0;
  WORD count = list[0];
  // list[0] is the number of ids that follow it. The entries lie at the end of the record, with
  // room for at least one, and GHND zeroes the block, so a tab starts with no state bits set.
  HGLOBAL handle = GlobalAlloc(GHND, offsetof(TabRecord, controls) + (count ? count : 1) * sizeof(TabControlEntry));
  if (!handle) return 0;
  HWND parent = GetParent(strip);
  RECT client;
  GetClientRect(strip, &client);
  RECT previous{};
  if (n > 0) {
    Locked p(Slot(strip, n - 1));
    if (p.tab) previous = p.tab->rect;
  }
  Locked l(handle);
  TabRecord* t = l.tab;
  GetDlgItemTextA(parent, captionId, t->caption, kTabCaptionLimit);
  t->caption[kTabCaptionLimit - 1] = 0;
  HDC dc = GetDC(strip);
  HGDIOBJ oldFont = SelectObject(dc, ParentFont(strip));
  SIZE extent{};
  GetTextExtentPoint32A(dc, t->caption, int(strlen(t->caption)), &extent);
  SelectObject(dc, oldFont);
  ReleaseDC(strip, dc);
  t->strip = strip;
  t->controlId = captionId;
  t->rect.left = n == 0 ? client.left : previous.right + 1;
  // With a client bottom of 200 and a first caption 40 x 13, the tab spans 0 to 56 across and 170
  // to 199 down; the next starts at 57.
  t->rect.bottom = client.bottom - 1;
  t->rect.top = t->rect.bottom - extent.cy - 16;
  t->rect.right = t->rect.left + extent.cx + 16;
  t->captionOrigin = {t->rect.left + 8, t->rect.top + 8};
  if (n == 0 && (Style(strip) & kTabStyleSelectable)) t->state |= kTabSelected;
  t->notYetShown = 1;
  POINT at = t->captionOrigin;
  MapWindowPoints(strip, parent, &at, 1);
  // The caption's own control is moved to where the tab draws its text. Its id is also the tab's
  // id, and Click gives it the focus.
  MoveWindow(GetDlgItem(parent, captionId), at.x, at.y, extent.cx, extent.cy, TRUE);
  t->controlCount = count;
  for (WORD i = 0; i < count; ++i) {
    t->controls[i] = {list[1 + i], WORD(SW_SHOW)};
    // Only the first tab can start selected, so the controls of later ones are hidden until Select
    // shows them; those of the first are left as they are.
    if (n > 0) ShowWindow(GetDlgItem(parent, list[1 + i]), SW_HIDE);
  }
  // The handle is stored last, so painting and lookups do not meet a tab that is only half filled
  // in.
  SetWindowLongA(strip, n * 4, LONG(uintptr_t(handle)));
  return 0;
}

void SetShowState(HWND strip, WORD tabId, WORD command, WORD controlId) {
  // These two commands change the stored state in the one tab named and leave the window alone
  // until the tab is next shown.
  if (command == 0xFFFF || command == 0xFFFE) {
    Locked l(FindTab(strip, tabId));
    if (!l.tab) return;
    for (WORD i = 0; i < l.tab->controlCount; ++i)
      if (l.tab->controls[i].controlId == controlId) l.tab->controls[i].showState = command == 0xFFFF ? SW_SHOW : SW_HIDE;
    return;
  }
  if (command != SW_SHOW && command != SW_HIDE) return;
  // A plain show or hide ignores tabId: the state is stored in each tab that lists the control,
  // and the window itself changes at once only if such a tab is selected.
  for (int s = 0; s < kTabSlots; ++s) {
    Locked l(Slot(strip, s));
    if (!l.tab) continue;
    for (WORD i = 0; i < l.tab->controlCount; ++i) {
      if (l.tab->controls[i].controlId != controlId) continue;
      l.tab->controls[i].showState = command;
      if (l.tab->state & kTabSelected) ShowWindow(GetDlgItem(GetParent(strip), controlId), command);
    }
  }
}

void SetTabState(HWND strip, WORD tabId, WORD bit, bool on, bool onlyVisible) {
  HGLOBAL h = FindTab(strip, tabId);
  {
    Locked l(h);
    if (!l.tab) return;
    if (on)
      l.tab->state |= bit;
    else
      l.tab->state &= ~bit;
  }
  if (!onlyVisible || IsWindowVisible(strip)) RedrawTab(strip, h);
}

void Click(HWND strip, LPARAM point) {
  // The casts to SHORT keep the sign, so a point left of or above the strip does not turn into a
  // large positive one.
  POINT p{SHORT(LOWORD(point)), SHORT(HIWORD(point))};
  for (int i = 0; i < kTabSlots; ++i) {
    HGLOBAL h = Slot(strip, i);
    RECT r;
    WORD id, state;
    {
      Locked l(h);
      if (!l.tab) break;
      r = l.tab->rect;
      id = l.tab->controlId;
    }
    // PtInRect leaves out the right and bottom edges: with one tab from 0 to 56 and the next from
    // 57, a click at x = 56 hits neither.
    if (!PtInRect(&r, p)) continue;
    bool changed = Select(strip, h);
    {
      Locked l(h);
      state = l.tab->state;
    }
    HWND parent = GetParent(strip);
    // The parent hears only of a real change, or of any click when the strip cannot select. A
    // disabled tab can still be selected; just the WM_COMMAND is held back.
    if (changed && !(state & kTabDisabled)) SendMessageA(parent, WM_COMMAND, id, LPARAM(strip));
    SetFocus(GetDlgItem(parent, id));
    return;
  }
}

}  // namespace

ZB_EXPORT LRESULT CALLBACK ZembrikTabControl(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_USER + 1: return AddTab(window, WORD(wParam), reinterpret_cast<const WORD*>(lParam));
    case WM_USER + 2:
      // The style bit and the position are both needed, as PaintStrip tests the two together.
      SetWindowLongA(window, GWL_STYLE, LONG(Style(window) | kTabStyleDivider));
      SetWindowWord(window, kTabDividerOffset, WORD(wParam));
      return 0;
    case WM_USER + 3: SetShowState(window, WORD(wParam), LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_USER + 4: {
      HGLOBAL h = FindTab(window, WORD(wParam));
      if (h) Select(window, h);
      return 0;
    }
    case WM_USER + 5: {
      // Only a low word of exactly 1 enables; other values disable. The caption's control in the
      // parent follows the tab's state.
      bool enable = LOWORD(lParam) == 1;
      SetTabState(window, WORD(wParam), kTabDisabled, !enable, false);
      EnableWindow(GetDlgItem(GetParent(window), int(WORD(wParam))), enable);
      return 0;
    }
    case WM_USER + 6: SetTabState(window, WORD(wParam), kTabFocus, true, true); return 0;
    case WM_USER + 7: SetTabState(window, WORD(wParam), kTabFocus, false, true); return 0;
    case WM_LBUTTONUP: Click(window, lParam); return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      if (IsWindowVisible(window)) PaintStrip(window, dc);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_ENABLE: {
      DWORD style = Style(window);
      style = wParam ? style & ~WS_DISABLED : style | WS_DISABLED;
      SetWindowLongA(window, GWL_STYLE, LONG(style));
      return 0;
    }
    case WM_SHOWWINDOW: {
      DWORD style = Style(window);
      style = wParam ? style | WS_VISIBLE : style & ~WS_VISIBLE;
      SetWindowLongA(window, GWL_STYLE, LONG(style));
      return 0;
    }
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    // Keeping these from the default procedure stops Alt key combinations from opening menus while
    // the strip has the focus.
    case WM_SYSCHAR: return 0;
    case WM_DESTROY:
      for (int i = 0; i < kTabSlots; ++i) {
        HGLOBAL h = Slot(window, i);
        if (h) GlobalFree(h);
        // Each slot is cleared with its block, so messages that come after WM_DESTROY see a strip
        // without tabs.
        SetWindowLongA(window, i * 4, 0);
      }
      return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}
