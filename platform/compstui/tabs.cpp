// The tab strip along the top of a sheet's frame: one tab per page, as wide as its
// caption. A click on another tab asks the parent first (TCN_SELCHANGING; TRUE keeps the
// tab), then selects it and tells the parent (TCN_SELCHANGE); TCM_SETCURSEL selects
// without asking. The strip draws its tabs and the body around the page area.
#include "sheet_private.h"

#include <standin/system.h>
#include <standin/window.h>
#include <win/paint.h>

#include <algorithm>
#include <cstring>

namespace compstui {

namespace {

// Gives each strip window a heap-allocated record of captions, selection, font and focus, held in
// the window's user data from WM_NCCREATE until WM_NCDESTROY. TabsProc looks the record up for
// every message and changes it there or through Choose, the path shared by mouse and keyboard. No
// rectangles are stored: TabRect works them out from the captions each time, so painting, hit
// testing and TCM_GETITEMRECT agree. RegisterTabs has to run before a strip can be created.
struct Tabs {
  std::vector<std::u16string> texts;
  int selected = -1;
  HFONT font = nullptr;
  bool focused = false;
};

Tabs* TabsOf(HWND strip) { return reinterpret_cast<Tabs*>(GetWindowLongW(strip, GWL_USERDATA)); }

// A negative lfHeight asks for a character height of 11 pixels rather than a cell height;
// CharWidth must use the same value so that both measure one font.
int LineHeight() {
  LOGFONTW lf{};
  lf.lfHeight = -11;
  return standin::MeasureDialogFont(lf).height;
}

int CharWidth() {
  LOGFONTW lf{};
  lf.lfHeight = -11;
  return standin::MeasureDialogFont(lf).averageWidth;
}

// The tabs' rectangles in the strip's client area; the selected one stands 2 pixels
// higher and wider.
RECT TabRect(Tabs& t, int index) {
  int row = TabRowHeight();
  // Starting at 2 leaves room for the first tab to grow to x = 0 when selected. With a character
  // width of 5, captions of 7 and 5 letters span 2 to 49 and 49 to 86; selecting the second widens
  // it to 47 to 88. The index must be valid, which the callers check.
  int x = 2;
  for (int i = 0; i < index; ++i) x += int(t.texts[size_t(i)].size()) * CharWidth() + 12;
  int w = int(t.texts[size_t(index)].size()) * CharWidth() + 12;
  RECT r{x, 2, x + w, row};
  if (index == t.selected) InflateRect(&r, 2, 0), r.top = 0;
  return r;
}

// FillRect leaves out the right and bottom edges, so a one-pixel line needs right = left + 1 or
// bottom = top + 1. The system owns the brush, so it isn't deleted.
void Line(HDC dc, int left, int top, int right, int bottom, int color) {
  RECT r{left, top, right, bottom};
  if (r.right > r.left && r.bottom > r.top) FillRect(dc, &r, GetSysColorBrush(color));
}

// The body is a raised frame below the row of tabs; each tab is raised on its top and
// sides, the selected one joining the body.
void Paint(HWND strip, Tabs& t, HDC dc) {
  RECT c;
  GetClientRect(strip, &c);
  int row = TabRowHeight();
  RECT top{0, 0, c.right, row};
  FillRect(dc, &top, GetSysColorBrush(COLOR_BTNFACE));
  // The body starts on the last pixel of the row, so its two-pixel raised edge lies at row - 1 and
  // row. Other tabs stop short of it, while the selected tab's face runs to row + 1 and paints
  // over it, which opens the tab into the body.
  RECT body{0, row - 1, c.right, c.bottom};
  DrawEdge(dc, &body, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  HGDIOBJ old = SelectObject(dc, t.font ? static_cast<HGDIOBJ>(t.font) : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  int count = int(t.texts.size());
  // The selected tab overlaps its neighbours by 2 pixels on each side, so it's drawn in a second
  // pass, on top of the rest.
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < count; ++i) {
      bool selected = i == t.selected;
      if (selected != (pass == 1)) continue;
      RECT r = TabRect(t, i);
      RECT face{r.left + 1, r.top + 1, r.right - 2, selected ? row + 1 : row - 1};
      FillRect(dc, &face, GetSysColorBrush(COLOR_BTNFACE));
      Line(dc, r.left, r.top + 2, r.left + 1, selected ? row : row - 1, COLOR_BTNHIGHLIGHT);
      Line(dc, r.left + 1, r.top + 1, r.left + 2, r.top + 2, COLOR_BTNHIGHLIGHT);
      Line(dc, r.left + 2, r.top, r.right - 2, r.top + 1, COLOR_BTNHIGHLIGHT);
      Line(dc, r.right - 2, r.top + 1, r.right - 1, selected ? row : row - 1, COLOR_BTNSHADOW);
      Line(dc, r.right - 1, r.top + 2, r.right, selected ? row : row - 1, COLOR_3DDKSHADOW);
      RECT text = r;
      if (!selected) OffsetRect(&text, 0, 1);
      const std::u16string& caption = t.texts[size_t(i)];
      DrawTextW(dc, reinterpret_cast<LPCWSTR>(caption.c_str()), int(caption.size()), &text,
                DT_SINGLELINE | DT_CENTER | DT_VCENTER);
      if (selected && t.focused) {
        RECT focus = r;
        InflateRect(&focus, -3, -3);
        DrawFocusRect(dc, &focus);
      }
    }
  SelectObject(dc, old);
}

LRESULT Tell(HWND strip, UINT code) {
  NMHDR n{strip, UINT_PTR(GetDlgCtrlID(strip)), code};
  return SendMessageW(GetParent(strip), WM_NOTIFY, n.idFrom, LPARAM(&n));
}

// A user's change of tab: the parent may keep the current one, or be gone after it asked.
void Choose(HWND strip, Tabs* t, int index) {
  // The order of the tests matters: choosing the selected tab again sends nothing, and IsWindow
  // comes after the question because the parent may destroy the strip while answering, which
  // deletes t.
  if (index == t->selected || Tell(strip, TCN_SELCHANGING) || !IsWindow(strip)) return;
  t->selected = index;
  InvalidateRect(strip, nullptr, TRUE);
  // The selection is stored before this call because the frame reads it back with TCM_GETCURSEL.
  // Nothing may touch t afterwards, since the parent can destroy the strip here too.
  Tell(strip, TCN_SELCHANGE);
}

LRESULT CALLBACK TabsProc(HWND strip, UINT message, WPARAM wParam, LPARAM lParam) {
  Tabs* t = TabsOf(strip);
  switch (message) {
    case WM_NCCREATE:
      SetWindowLongW(strip, GWL_USERDATA, LONG(reinterpret_cast<uintptr_t>(new Tabs)));
      return DefWindowProcW(strip, message, wParam, lParam);
    case WM_NCDESTROY:
      delete t;
      SetWindowLongW(strip, GWL_USERDATA, 0);
      return DefWindowProcW(strip, message, wParam, lParam);
  }
  // Messages can arrive before WM_NCCREATE has stored the record, or after WM_NCDESTROY has
  // cleared it.
  if (!t) return DefWindowProcW(strip, message, wParam, lParam);
  int count = int(t->texts.size());
  switch (message) {
    case TCM_INSERTITEMW: {
      auto* item = reinterpret_cast<const TCITEMW*>(lParam);
      if (!item || !(item->mask & TCIF_TEXT) || !item->pszText) return -1;
      // An index past the end appends: with three tabs, 9 becomes 3.
      int at = std::clamp(int(wParam), 0, count);
      t->texts.insert(t->texts.begin() + at, standin::WideFrom(item->pszText));
      // Keeps the same caption selected when a tab goes in at or before it: with 1 selected, an
      // insert at 0 makes it 2. With no selection, -1 is below any position and stays.
      if (t->selected >= at) ++t->selected;
      InvalidateRect(strip, nullptr, TRUE);
      return at;
    }
    case TCM_DELETEALLITEMS:
      t->texts.clear();
      t->selected = -1;
      InvalidateRect(strip, nullptr, TRUE);
      return TRUE;
    case TCM_GETITEMCOUNT: return count;
    case TCM_GETCURSEL: return t->selected;
    // Sends no notification, so the frame can use it while handling TCN_SELCHANGE without starting
    // another change.
    case TCM_SETCURSEL: {
      int old = t->selected;
      if (int(wParam) < 0 || int(wParam) >= count) return -1;
      t->selected = int(wParam);
      InvalidateRect(strip, nullptr, TRUE);
      return old;
    }
    case TCM_GETITEMRECT:
      if (int(wParam) < 0 || int(wParam) >= count || !lParam) return FALSE;
      *reinterpret_cast<RECT*>(lParam) = TabRect(*t, int(wParam));
      return TRUE;
    case TCM_GETITEMW: {
      auto* item = reinterpret_cast<TCITEMW*>(lParam);
      if (int(wParam) < 0 || int(wParam) >= count || !item) return FALSE;
      if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        const std::u16string& text = t->texts[wParam];
        // cchTextMax counts the terminating zero: a buffer of 5 receives "Gene" from "General",
        // then the zero.
        size_t n = std::min(text.size(), size_t(item->cchTextMax - 1));
        memcpy(item->pszText, text.data(), n * 2);
        item->pszText[n] = 0;
      }
      return TRUE;
    }
    case WM_LBUTTONDOWN: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // The first match from the left wins, so the 2 pixels a selected tab lays over its left
      // neighbour still count as the neighbour's.
      for (int i = 0; i < count; ++i) {
        RECT r = TabRect(*t, i);
        if (!PtInRect(&r, p)) continue;
        Choose(strip, t, i);
        return 0;
      }
      return 0;
    }
    case WM_KEYDOWN: {
      if (wParam != VK_LEFT && wParam != VK_RIGHT) return DefWindowProcW(strip, message, wParam, lParam);
      // The ends don't wrap. With nothing selected, the right arrow picks tab 0 and the left arrow
      // gives -2, which the range test drops.
      int next = t->selected + (wParam == VK_RIGHT ? 1 : -1);
      if (next >= 0 && next < count) Choose(strip, t, next);
      return 0;
    }
    // Without this the dialog manager would take the arrow keys to move the focus between
    // controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      t->focused = message == WM_SETFOCUS;
      InvalidateRect(strip, nullptr, FALSE);
      return 0;
    case WM_SETFONT: t->font = reinterpret_cast<HFONT>(wParam); return 0;
    case WM_GETFONT: return LRESULT(t->font);
    // Claims the erasing as done, because Paint fills the whole client area itself; a separate
    // erase would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(strip, &ps);
      Paint(strip, *t, dc);
      EndPaint(strip, &ps);
      return 0;
    }
  }
  return DefWindowProcW(strip, message, wParam, lParam);
}

}  // namespace

// The frame also uses this height to place the pages and size the strip, so both follow a change
// here. A line of 13 pixels gives a row of 21.
int TabRowHeight() { return LineHeight() + 8; }

void RegisterTabs() {
  WNDCLASSW wc{};
  // The body's edge follows the client size, so any resize has to repaint the whole strip.
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = TabsProc;
  wc.hInstance = Instance();
  wc.lpszClassName = kTabsClass;
  RegisterClassW(&wc);
}

void UnregisterTabs() { UnregisterClassW(kTabsClass, Instance()); }

}  // namespace compstui
