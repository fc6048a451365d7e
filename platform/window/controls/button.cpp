// The Button class: push and default push buttons, check boxes (two and three states),
// radio buttons, group boxes and owner-drawn buttons. A click (mouse down and up inside,
// or the space bar) changes an automatic button's state first and then sends BN_CLICKED;
// an automatic radio button clears the other radio buttons of its group, which runs
// from the nearest WS_GROUP sibling at or before it to the next one.
#include "controls_private.h"
#include "control_paint.h"

#include <standin/system.h>

namespace standin::wnd {

namespace {

// What a button remembers between messages. A press by mouse is marked by tracking and one by the
// space bar by spaceDown; pushed is only the look, which follows the mouse in and out while
// tracking goes on.
struct ButtonState : ControlBase {
  UINT check = BST_UNCHECKED;
  bool pushed = false;
  bool tracking = false;
  bool spaceDown = false;
  HANDLE image = nullptr;
};

// Read from the style each time, since BM_SETSTYLE can change the type of a living button.
DWORD TypeOf(Window* w) { return w->style & BS_TYPEMASK; }

bool IsCheckKind(DWORD type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE ||
         type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

bool IsRadio(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

// Clears the other radio buttons of the group `w` lies in.
void ClearGroup(Window* w) {
  // The walk goes back to the sibling that opens the group, then forward to the next WS_GROUP.
  // With siblings A (WS_GROUP), B, C and D (WS_GROUP), a click on C clears A and B and stops at D.
  if (!w->parent) return;
  auto& siblings = w->parent->children;
  size_t at = std::find(siblings.begin(), siblings.end(), w) - siblings.begin();
  size_t start = at;
  while (start > 0 && !(siblings[start]->style & WS_GROUP)) --start;
  for (size_t i = start; i < siblings.size(); ++i) {
    Window* s = siblings[i];
    if (i > start && (s->style & WS_GROUP)) break;
    // Other controls, and buttons that are no radio buttons, may lie within the group; they are
    // passed over without ending it.
    if (s == w || s->cls->kind != Kind::Button || !IsRadio(TypeOf(s))) continue;
    Send(s, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

// The shared end of mouse and keyboard clicks. Types without an automatic state skip the switch
// and only notify.
void Click(Window* w, ButtonState* s) {
  switch (TypeOf(w)) {
    case BS_AUTOCHECKBOX: Send(w, BM_SETCHECK, s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0); break;
    // Cycles through unchecked, checked and indeterminate: 0 to 1, 1 to 2, and 2 back to 0.
    case BS_AUTO3STATE: Send(w, BM_SETCHECK, (s->check + 1) % 3, 0); break;
    case BS_AUTORADIOBUTTON:
      Send(w, BM_SETCHECK, BST_CHECKED, 0);
      // Done before BN_CLICKED goes out, so the parent finds the group settled when it reads the
      // buttons.
      ClearGroup(w);
      break;
  }
  NotifyParent(w, BN_CLICKED);
}

// The one place that changes pushed after creation. It returns early when nothing changes, so
// mouse moves within the button cause neither repaints nor repeated BN_HILITE.
void SetPushed(Window* w, ButtonState* s, bool pushed) {
  if (s->pushed == pushed) return;
  s->pushed = pushed;
  Invalidate(w, nullptr, true, false);
  if (w->style & BS_NOTIFY) NotifyParent(w, pushed ? BN_HILITE : BN_UNHILITE);
}

void Paint(Window* w, ButtonState* s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w->handle, &ps);
  ButtonLook look{TypeOf(w), s->check, s->pushed, s->focused, IsEnabled(w), s->font};
  if (TypeOf(w) == BS_OWNERDRAW) {
    UINT state = (s->pushed ? ODS_SELECTED : 0) | (s->focused ? ODS_FOCUS : 0) | (IsEnabled(w) ? 0 : ODS_DISABLED);
    DRAWITEMSTRUCT item{ODT_BUTTON, UINT(w->id), 0, ODA_DRAWENTIRE, state, w->handle, dc, ClientRect(w), 0};
    // The parent draws an owner-drawn button entirely; without a parent nothing is drawn, but
    // BeginPaint and EndPaint still validate the area, or WM_PAINT would keep coming.
    if (w->parent) Send(w->parent, WM_DRAWITEM, w->id, LPARAM(&item));
  } else {
    PaintButton(w, dc, look);
  }
  EndPaint(w->handle, &ps);
}

}  // namespace

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = FindQuiet(hwnd);
  if (!w) return 0;
  auto* s = StateOf<ButtonState>(w);
  DWORD type = TypeOf(w);
  switch (message) {
    case WM_GETDLGCODE:
      if (type == BS_GROUPBOX) return DLGC_STATIC;
      if (IsRadio(type)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (type == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      return DLGC_BUTTON;
    case WM_NCHITTEST:
      // Lets the mouse through to what lies under the group box, which usually surrounds other
      // controls.
      if (type == BS_GROUPBOX) return HTTRANSPARENT;
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_LBUTTONDOWN:
      if (type == BS_GROUPBOX) return 0;
      SetFocusTo(w);
      // Moving the focus notifies other windows, and their handlers may destroy this button, so it
      // is looked up again before its state is used.
      if (!FindQuiet(hwnd)) return 0;
      SetCapture(hwnd);
      s->tracking = true;
      SetPushed(w, s, true);
      return 0;
    case WM_LBUTTONUP: {
      if (!s->tracking) return 0;
      // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED. With tracking still set,
      // that handler would reset pushed before it is read below, and the click would be lost.
      s->tracking = false;
      ReleaseCapture();
      bool wasPushed = s->pushed;
      SetPushed(w, s, false);
      RECT c = ClientRect(w);
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (wasPushed && PtInRect(&c, p) && FindQuiet(hwnd)) Click(w, s);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s->tracking) {
        RECT c = ClientRect(w);
        // Dragging out of the button raises it and dragging back presses it again, while the
        // capture keeps the moves coming here.
        SetPushed(w, s, PtInRect(&c, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
      }
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && type != BS_GROUPBOX) {
        s->spaceDown = true;
        SetPushed(w, s, true);
        return 0;
      }
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_KEYUP:
      // Counts only if the key also went down here; losing the focus in between clears spaceDown
      // and so drops the click.
      if (wParam == VK_SPACE && s->spaceDown) {
        s->spaceDown = false;
        SetPushed(w, s, false);
        Click(w, s);
        return 0;
      }
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_CHAR: return 0;
    case BM_CLICK: {
      if (type == BS_GROUPBOX || !IsEnabled(w)) return 0;
      RECT c = ClientRect(w);
      // The middle of the button, such as (37, 11) for 75 by 23, so that the release is sure to
      // count as inside. Going through the mouse messages gives focus, highlight and notifications
      // as for a real click.
      LPARAM at = MAKELPARAM(c.right / 2, c.bottom / 2);
      Send(w, WM_LBUTTONDOWN, MK_LBUTTON, at);
      if (FindQuiet(hwnd)) Send(w, WM_LBUTTONUP, 0, at);
      return 0;
    }
    case BM_GETCHECK: return IsCheckKind(type) ? s->check : 0;
    case BM_SETCHECK: {
      if (!IsCheckKind(type)) return 0;
      UINT check = UINT(wParam);
      // Two-state buttons have no third state, so asking for it checks them; the next line treats
      // values out of range the same way.
      if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) check = BST_CHECKED;
      if (check > BST_INDETERMINATE) check = BST_CHECKED;
      // Setting the state sends no notification, and an unchanged one is not repainted.
      if (check != s->check) {
        s->check = check;
        Invalidate(w, nullptr, true, false);
      }
      return 0;
    }
    case BM_GETSTATE:
      return (IsCheckKind(type) ? s->check : 0) | (s->pushed ? BST_PUSHED : 0) | (s->focused ? BST_FOCUS : 0);
    case BM_SETSTATE: SetPushed(w, s, wParam != 0); return 0;
    case BM_SETSTYLE:
      // Only the type bits are exchanged; the other style bits passed in are ignored.
      w->style = (w->style & ~BS_TYPEMASK) | (DWORD(wParam) & BS_TYPEMASK);
      if (lParam) Invalidate(w, nullptr, true, false);
      return 0;
    case BM_GETIMAGE: return LRESULT(s->image);
    case BM_SETIMAGE: {
      HANDLE old = s->image;
      s->image = reinterpret_cast<HANDLE>(lParam);
      Invalidate(w, nullptr, true, false);
      // Returns the previous image, as BM_SETIMAGE does by convention; this code does not free it.
      return LRESULT(old);
    }
    case WM_SETFOCUS:
      s->focused = true;
      Invalidate(w, nullptr, true, false);
      if (w->style & BS_NOTIFY) NotifyParent(w, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      if (s->tracking) {
        // As on a mouse release, cleared before the capture is given up. Losing the focus abandons
        // a press without a click.
        s->tracking = false;
        ReleaseCapture();
      }
      s->spaceDown = false;
      SetPushed(w, s, false);
      Invalidate(w, nullptr, true, false);
      if (w->style & BS_NOTIFY) NotifyParent(w, BN_KILLFOCUS);
      return 0;
    case WM_CAPTURECHANGED:
      if (s->tracking) {
        s->tracking = false;
        SetPushed(w, s, false);
      }
      return 0;
    case WM_ENABLE: Invalidate(w, nullptr, true, false); return 0;
    case WM_SETTEXT: {
      LRESULT r = DefWindowProcW(hwnd, message, wParam, lParam);
      Invalidate(w, nullptr, true, false);
      return r;
    }
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wParam);
      if (lParam) Invalidate(w, nullptr, true, false);
      return 0;
    case WM_GETFONT: return LRESULT(s->font);
    // Claims the background is done, leaving all drawing to WM_PAINT.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(w, s); return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace standin::wnd
