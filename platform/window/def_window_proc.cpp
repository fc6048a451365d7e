// The default window procedure: the window's text (an integer or an ordinal text given to
// WM_SETTEXT is no text), closing, WM_SIZE and WM_MOVE out of WM_WINDOWPOSCHANGED,
// painting and erasing, hit tests, and the routes of help and context menus: F1 and a
// right click make WM_HELP and WM_CONTEXTMENU, which a child hands to its parent.
#include "window_private.h"

#include <standin/system.h>
#include <win/paint.h>

namespace standin::wnd {

namespace {

// DefWindowProcW answers either from the Window record or by turning one message into another,
// which it sends back to the window, so the window's own procedure sees the derived message before
// the default does. F1 thus goes from WM_KEYDOWN through WM_KEYF1 and SendHelp to WM_HELP, and
// SC_CLOSE through WM_CLOSE to DestroyWindow. Messages without a case return 0. The A entry runs
// the same body by way of CallProc.
LRESULT HitTest(Window* w, LPARAM lParam) {
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  RECT r = WindowScreenRect(w);
  // The right and bottom edges are exclusive: in a window from x 100 to 200, 199 is inside and 200
  // is not.
  if (p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom) return HTNOWHERE;
  POINT o = ClientOrigin(w);
  RECT c = ClientRect(w);
  OffsetRect(&c, o.x, o.y);
  if (PtInRect(&c, p)) return HTCLIENT;
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so both must be set; a window with just a
  // border has no caption.
  if ((w->style & WS_CAPTION) == WS_CAPTION && p.y < c.top) return HTCAPTION;
  return 18;  // the border
}

void SendHelp(Window* w) {
  HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, int(w->style & WS_CHILD ? w->id : 0), w->handle, w->helpId,
                Thread().cursor};
  Send(w, WM_HELP, 0, LPARAM(&info));
}

}  // namespace

}  // namespace standin::wnd

using namespace standin;
using namespace standin::wnd;

extern "C" {

LRESULT WINAPI DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = FindQuiet(window);
  if (!w) return 0;
  switch (message) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
      w->text = cs && !IsOrdinalText(cs->lpszName) ? WideFrom(cs->lpszName) : std::u16string();
      return TRUE;
    }
    case WM_SETTEXT: {
      auto* text = reinterpret_cast<LPCWSTR>(lParam);
      w->text = IsOrdinalText(text) ? std::u16string() : WideFrom(text);
      return TRUE;
    }
    case WM_GETTEXT:
      if (!lParam) return 0;
      return CopyWide(w->text, reinterpret_cast<LPWSTR>(lParam), int(wParam));
    case WM_GETTEXTLENGTH: return LRESULT(w->text.size());
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_SYSCOMMAND:
      // The low four bits of the command are reserved for the system and masked off: 0xF063 still
      // counts as SC_CLOSE, 0xF060.
      if ((wParam & 0xFFF0) == SC_CLOSE) Send(w, WM_CLOSE, 0, 0);
      return 0;
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
      if (!pos) return 0;
      if (!(pos->flags & SWP_NOMOVE)) {
        POINT o = ClientOrigin(w);
        // With a parent, the position is relative to the parent's client area: origins (130, 220)
        // and (100, 200) give (30, 20).
        if (w->parent) {
          POINT p = ClientOrigin(w->parent);
          o.x -= p.x;
          o.y -= p.y;
        }
        Send(w, WM_MOVE, 0, MAKELPARAM(o.x, o.y));
      }
      // The WM_MOVE handler may have destroyed the window, so the handle is looked up again before
      // w is used.
      if (!(pos->flags & SWP_NOSIZE) && FindQuiet(window)) {
        RECT c = ClientRect(w);
        Send(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right, c.bottom));
      }
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Nothing is drawn, but the pair validates the update region; without it WM_PAINT would keep
      // coming.
      BeginPaint(window, &ps);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return EraseBackground(w, reinterpret_cast<HDC>(wParam)) ? 1 : 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: return DefaultControlColor(message, reinterpret_cast<HDC>(wParam));
    case WM_SETREDRAW:
      // Redraw is tied to WS_VISIBLE, so code that tests the style takes the window as hidden
      // while redraw is off. Turning it on sets the bit whatever it was before.
      if (wParam) {
        w->redraw = true;
        w->style |= WS_VISIBLE;
      } else {
        w->redraw = false;
        w->style &= ~WS_VISIBLE;
      }
      return 0;
    case WM_NCHITTEST: return HitTest(w, lParam);
    case WM_MOUSEACTIVATE:
      // The parent is asked first and its nonzero answer wins, so it can refuse the activation for
      // its children.
      if (w->parent) {
        LRESULT r = Send(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
        if (r) return r;
      }
      return 1;  // MA_ACTIVATE
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) {
        // The focus stays put when it is already on this window or on a descendant; otherwise the
        // window takes it itself.
        bool inside = false;
        for (Window* f = FindQuiet(Thread().focus); f; f = f->parent)
          if (f == w) inside = true;
        if (!inside) SetFocusTo(w);
      }
      return 0;
    case WM_CANCELMODE:
      if (Thread().capture == window) ReleaseCapture();
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_F1) Send(w, WM_KEYF1, 0, 0);
      return 0;
    case WM_SYSKEYDOWN:
      // Bit 29 of lParam says that Alt is down. Alt+F4 in a child closes its top-level window, not
      // the child.
      if (wParam == VK_F4 && (lParam & (1 << 29))) Send(TopLevelOf(w), WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_KEYF1: SendHelp(w); return 0;
    case WM_HELP:
      if (w->parent && (w->style & WS_CHILD)) return Send(w->parent, WM_HELP, wParam, lParam);
      return 0;
    case WM_RBUTTONUP: {
      // The mouse position is in client coordinates and WM_CONTEXTMENU wants screen ones: a click
      // at (5, 7) with the client origin at (300, 200) gives (305, 207).
      POINT o = ClientOrigin(w);
      Send(w, WM_CONTEXTMENU, WPARAM(window),
           MAKELPARAM(o.x + GET_X_LPARAM(lParam), o.y + GET_Y_LPARAM(lParam)));
      return 0;
    }
    case WM_CONTEXTMENU:
      // wParam goes up unchanged, so an ancestor can still tell which window was clicked.
      if (w->parent && (w->style & WS_CHILD)) return Send(w->parent, WM_CONTEXTMENU, wParam, lParam);
      return 0;
    case WM_GETICON: return LRESULT(w->icon);
    case WM_SETICON: {
      // The old icon goes back to the sender and is not destroyed. wParam, the icon size, is not
      // looked at, so one icon serves for all sizes.
      HICON old = w->icon;
      w->icon = reinterpret_cast<HICON>(lParam);
      return LRESULT(old);
    }
    case WM_NOTIFYFORMAT: return w->unicode ? 2 : 1;
    case WM_QUERYUISTATE:
    case WM_CHANGEUISTATE:
    case WM_UPDATEUISTATE:
    case WM_GETDLGCODE:
    case WM_SHOWWINDOW:
    case WM_WINDOWPOSCHANGING:
    case WM_PRINTCLIENT:
    case WM_SETCURSOR:
      return 0;
  }
  return 0;
}

LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return CallProc(DefWindowProcW, true, window, message, wParam, lParam, false);
}

}  // extern "C"
