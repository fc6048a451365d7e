// The dialog class's window procedure: it calls the dialog procedure first and, when that
// handled the message, answers DWL_MSGRESULT (the procedure's own answer for the messages
// whose answer is the procedure's); otherwise it does the dialog's default work: erasing
// with the class brush, keeping the focus across activation, Esc and close as IDCANCEL,
// the default push button, and the dialog font.
#include "dialog_private.h"

#include <standin/system.h>
#include <win/paint.h>

#include <cstring>

namespace standin::wnd {

namespace {

// Runs a dialog's messages: DefDlgProcW empties the window's result slot, calls the dialog
// procedure, and takes the answer from its return value or from that slot. What the procedure
// leaves unhandled goes to the switch further down or to DefWindowProcW. The helpers share the
// window's DialogState, which keeps the saved focus, the default button's id and the font between
// messages. DefDlgProcA has no logic of its own and goes through CallProc into the wide version.
bool AnswersDirectly(UINT message) {
  switch (message) {
    case WM_INITDIALOG:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
      return true;
  }
  return false;
}

LONG Result(Window* w) {
  if (w->extra.size() < DWL_MSGRESULT + 4) return 0;
  LONG v;
  memcpy(&v, w->extra.data() + DWL_MSGRESULT, 4);
  return v;
}

// Runs before each call of the dialog procedure, so an answer left by an earlier message is not
// taken for this one. A nested message to the same dialog empties the slot too, so a procedure
// must set its result after its last such send.
void ClearResult(Window* w) {
  if (w->extra.size() >= DWL_MSGRESULT + 4) memset(w->extra.data() + DWL_MSGRESULT, 0, 4);
}

bool Within(Window* dialog, HWND handle) {
  for (Window* a = FindQuiet(handle); a; a = a->parent)
    if (a == dialog) return true;
  return false;
}

// The saved focus is a handle, looked up afresh because its control may have been destroyed,
// hidden or disabled meanwhile; the first tab stop then takes the focus instead.
void RestoreFocus(Window* w) {
  DialogState* d = w->dialog.get();
  Window* saved = FindQuiet(d->savedFocus);
  if (saved && Within(w, saved->handle) && IsVisible(saved) && IsEnabled(saved)) {
    DialogSetFocus(w, saved);
    return;
  }
  if (Window* first = FindQuiet(GetNextDlgTabItem(w->handle, nullptr, FALSE))) DialogSetFocus(w, first);
}

// The old button loses its look before the new one gets it, so setting the same id twice still
// ends with a default button. Other button kinds, such as check boxes, keep their style, and the
// id is stored even when no control has it.
void SetDefault(Window* w, WORD id) {
  DialogState* d = w->dialog.get();
  if (Window* old = FindQuiet(GetDlgItem(w->handle, d->defaultId)))
    if (old->cls->kind == Kind::Button && (old->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
      Send(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  d->defaultId = id;
  if (Window* button = FindQuiet(GetDlgItem(w->handle, id)))
    if (button->cls->kind == Kind::Button && (button->style & BS_TYPEMASK) == BS_PUSHBUTTON)
      Send(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

}  // namespace

}  // namespace standin::wnd

using namespace standin;
using namespace standin::wnd;

extern "C" {

LRESULT WINAPI DefDlgProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = FindQuiet(hwnd);
  if (!w) return 0;
  auto hold = Hold(w);
  DialogState* d = w->dialog.get();
  if (d && d->proc) {
    ClearResult(w);
    LRESULT handled = 0;
    if (IsDeadCode(reinterpret_cast<const void*>(d->proc)))
      RecordFault(Describe(w) + ": its dialog procedure lies in a freed module and is not called");
    else
      handled = CallProc(reinterpret_cast<WNDPROC>(d->proc), d->procUnicode, hwnd, message, wParam, lParam, true);
    if (!FindQuiet(hwnd)) return AnswersDirectly(message) ? handled : 0;
    // A WM_CTLCOLOREDIT answered with a brush returns that brush; a WM_NOTIFY answered TRUE with 5
    // in the slot returns 5.
    if (handled) return AnswersDirectly(message) ? handled : Result(w);
    if (message == WM_INITDIALOG || AnswersDirectly(message)) {
      if (message != WM_INITDIALOG) return DefWindowProcW(hwnd, message, wParam, lParam);
      return 0;
    }
  }
  if (!d) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_ERASEBKGND: EraseBackground(w, reinterpret_cast<HDC>(wParam)); return 1;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        if (Within(w, GetFocus())) d->savedFocus = GetFocus();
      } else {
        RestoreFocus(w);
      }
      return 0;
    case WM_SETFOCUS: RestoreFocus(w); return 0;
    case WM_SHOWWINDOW:
      if (!wParam && Within(w, GetFocus())) d->savedFocus = GetFocus();
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(hwnd, IDCANCEL);
      // A disabled Cancel button blocks closing, while a dialog without one still gets the
      // command. Nothing is destroyed here: the dialog procedure has to act on IDCANCEL.
      if (!cancel || IsWindowEnabled(cancel))
        PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(cancel));
      return 0;
    }
    case WM_NEXTDLGCTL: {
      Window* target = nullptr;
      // With lParam set, wParam is the control's handle; otherwise it is a direction, nonzero
      // meaning the previous tab stop.
      if (lParam)
        target = FindQuiet(reinterpret_cast<HWND>(wParam));
      else
        target = FindQuiet(GetNextDlgTabItem(TopDialogOf(w)->handle, GetFocus(), wParam != 0));
      if (target) DialogSetFocus(w, target);
      return 0;
    }
    case DM_GETDEFID:
      return d->defaultId ? MAKELONG(d->defaultId, DC_HASDEFID) : 0;
    case DM_SETDEFID: SetDefault(w, WORD(wParam)); return TRUE;
    case DM_REPOSITION:
      if (!(w->style & WS_CHILD)) {
        RECT r = WindowScreenRect(w);
        // The bound of 0 is applied last, so a dialog wider than the screen keeps its left edge
        // visible. Were the screen 800 wide, a dialog 300 wide at 600 would move to 500.
        int x = std::max(0, std::min(int(r.left), kScreenWidth - int(r.right - r.left)));
        int y = std::max(0, std::min(int(r.top), kScreenHeight - int(r.bottom - r.top)));
        SetPosition(w, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    case WM_GETFONT: return LRESULT(d->font);
    case WM_SETFONT: d->font = reinterpret_cast<HFONT>(wParam); return 0;
    case WM_NCDESTROY:
      if (d->ownsFont && d->font) DeleteDialogFont(d->font);
      d->font = nullptr;
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT WINAPI DefDlgProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return CallProc(DefDlgProcW, true, hwnd, message, wParam, lParam, false);
}

}  // extern "C"
