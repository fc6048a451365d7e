// The dialog's keyboard interface: Tab and Shift+Tab through the tab stops (the controls
// of child dialogs with WS_EX_CONTROLPARENT, such as the pages of a sheet, in their
// place), the arrows through a group, Enter to the focused push button or the default
// one, Esc as IDCANCEL, and mnemonics ("&x", with Alt, or alone when the focus takes no
// characters). Whatever IsDialogMessage does not take itself it translates and dispatches.
#include "dialog_private.h"
#include "../controls/controls_private.h"

#include <standin/system.h>

namespace standin::wnd {

namespace {

// IsDialogMessageW asks the target control through WM_GETDLGCODE which keys it wants, and keys it
// does not claim move the focus or become WM_COMMAND. Tab and mnemonics search the flat list of
// TabOrder, which Collect builds in child order, putting the children of a visible, enabled
// container in the container's place. The arrows search among the siblings of one parent instead.
// The searches wrap around and pass over hidden or disabled windows. The list is built anew for
// each search, so it follows changes to the dialog.
void Collect(Window* parent, std::vector<Window*>& out) {
  for (Window* c : parent->children) {
    if ((c->exStyle & WS_EX_CONTROLPARENT) && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED))
      Collect(c, out);
    else
      out.push_back(c);
  }
}

bool Reachable(Window* w) { return IsVisible(w) && IsEnabled(w); }

Window* NextTab(Window* dialog, Window* from, bool previous) {
  std::vector<Window*> order = TabOrder(dialog);
  if (order.empty()) return nullptr;
  int n = int(order.size());
  // Stays -1 when from is null or not in the list; the search then begins at the first entry, or
  // at the last when going back.
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (order[size_t(i)] == from) at = i;
  for (int k = 1; k <= n; ++k) {
    // Adding n corrects the negative remainder: with 4 entries, one step back from 0 gives ((0 -
    // 1) % 4 + 4) % 4 = 3. The last step returns to the start, so a lone tab stop finds itself.
    int i = at < 0 ? (previous ? n - k : k - 1) : ((at + (previous ? -k : k)) % n + n) % n;
    Window* c = order[size_t(i)];
    if ((c->style & WS_TABSTOP) && Reachable(c)) return c;
  }
  return nullptr;
}

Window* NextInGroup(Window* from, bool previous) {
  if (!from->parent) return nullptr;
  auto& siblings = from->parent->children;
  int at = int(std::find(siblings.begin(), siblings.end(), from) - siblings.begin());
  // A group runs from the nearest WS_GROUP at or before the control, or from the first child, up
  // to the next WS_GROUP. With A and C marked among A, B, C, D, the group of B is A and B.
  int start = at;
  while (start > 0 && !(siblings[size_t(start)]->style & WS_GROUP)) --start;
  int end = start + 1;
  while (end < int(siblings.size()) && !(siblings[size_t(end)]->style & WS_GROUP)) ++end;
  int n = end - start;
  for (int k = 1; k <= n; ++k) {
    // The wrap stays inside the group: with start 4 and 3 members, one step back from 4 gives 6.
    int i = start + (((at - start) + (previous ? -k : k)) % n + n) % n;
    Window* c = siblings[size_t(i)];
    if (Reachable(c)) return c;
  }
  return from;
}

bool Mnemonic(Window* top, Window* focus, WCHAR c) {
  // Just a to z are raised to capitals: 'x', 120, becomes 'X', 88. Other characters are compared
  // as they are.
  char16_t wanted = c >= u'a' && c <= u'z' ? char16_t(c - 32) : char16_t(c);
  std::vector<Window*> order = TabOrder(top);
  int n = int(order.size());
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (order[size_t(i)] == focus) at = i;
  // The search starts after the focus and comes to the focused control last, so controls that
  // share a letter take turns.
  for (int k = 1; k <= n; ++k) {
    Window* control = order[size_t(((at + k) % n + n) % n)];
    if (!Reachable(control)) continue;
    // With SS_NOPREFIX an ampersand is plain text and marks no mnemonic.
    if (control->cls->kind == Kind::Static && (control->style & SS_NOPREFIX)) continue;
    if (MnemonicOf(control->text) != wanted) continue;
    LRESULT code = Send(control, WM_GETDLGCODE, 0, 0);
    if (code & DLGC_STATIC) {
      // A label gives the focus to the next control that takes it.
      int i = int(std::find(order.begin(), order.end(), control) - order.begin());
      // Other labels are passed over, and the search wraps round. If nothing can take the focus,
      // the key still counts as used.
      for (int j = 1; j < n; ++j) {
        Window* next = order[size_t((i + j) % n)];
        if (Reachable(next) && !(Send(next, WM_GETDLGCODE, 0, 0) & DLGC_STATIC)) {
          DialogSetFocus(top, next);
          return true;
        }
      }
      return true;
    }
    if (code & DLGC_BUTTON)
      Send(control, BM_CLICK, 0, 0);
    else
      DialogSetFocus(top, control);
    return true;
  }
  return false;
}

bool IsPushButton(LRESULT code) { return code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON); }

}  // namespace

std::vector<Window*> TabOrder(Window* dialog) {
  std::vector<Window*> out;
  if (dialog) Collect(dialog, out);
  return out;
}

}  // namespace standin::wnd

using namespace standin;
using namespace standin::wnd;

extern "C" {

HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  Window* d = Find(dialog);
  if (!d) return nullptr;
  // A null or unknown control gives the first tab stop, which is how CreateDialogFrom finds the
  // initial focus.
  Window* next = NextTab(d, FindQuiet(control), previous);
  return next ? next->handle : nullptr;
}

HWND WINAPI GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  Window* d = Find(dialog);
  if (!d) return nullptr;
  Window* c = FindQuiet(control);
  // Without a starting control there is no group, so the first reachable child is taken.
  if (!c) {
    for (Window* child : d->children)
      if (Reachable(child)) return child->handle;
    return nullptr;
  }
  Window* next = NextInGroup(c, previous);
  return next ? next->handle : nullptr;
}

BOOL WINAPI IsDialogMessageW(HWND dialog, LPMSG msg) {
  Window* top = FindQuiet(dialog);
  if (!top || !msg) return FALSE;
  Window* target = FindQuiet(msg->hwnd);
  // A message for a window outside the dialog is left to the caller's own loop. Past this point
  // the result is TRUE.
  if (!target || (target != top && !IsChild(dialog, msg->hwnd))) return FALSE;
  // The messages sent below may destroy the dialog while top is still in use.
  auto hold = Hold(top);
  switch (msg->message) {
    case WM_KEYDOWN: {
      LRESULT code = Send(target, WM_GETDLGCODE, msg->wParam, LPARAM(msg));
      if (code & DLGC_WANTMESSAGE) break;
      bool shift = GetKeyState(VK_SHIFT) & 0x8000;
      switch (msg->wParam) {
        case VK_TAB:
          // This leaves just the inner switch; the key then goes on to TranslateMessage and
          // DispatchMessageW and so reaches the control.
          if (code & DLGC_WANTTAB) break;
          Send(top, WM_NEXTDLGCTL, shift, 0);
          return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
          if (code & DLGC_WANTARROWS) break;
          Window* next = NextInGroup(target, msg->wParam == VK_LEFT || msg->wParam == VK_UP);
          if (next && next != target) {
            DialogSetFocus(top, next);
            // Moving to an automatic radio button also clicks it, so the arrows choose as well as
            // move.
            if (next->cls->kind == Kind::Button && (next->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON &&
                FindQuiet(next->handle))
              Send(next, BM_CLICK, 0, 0);
          }
          return TRUE;
        }
        case VK_ESCAPE:
          // The command is sent even if the dialog has no item IDCANCEL; lParam is then null.
          Send(top, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(GetDlgItem(dialog, IDCANCEL)));
          return TRUE;
        case VK_RETURN: {
          // The command goes to the button's own parent, which may be a page inside the dialog. A
          // disabled button swallows the key.
          if (IsPushButton(code) && target->parent) {
            if (IsEnabled(target))
              Send(target->parent, WM_COMMAND, MAKEWPARAM(WORD(target->id), BN_CLICKED), LPARAM(target->handle));
            return TRUE;
          }
          LRESULT def = Send(top, DM_GETDEFID, 0, 0);
          // A dialog that reports no default id is treated as if it were IDOK.
          WORD id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : WORD(IDOK);
          HWND button = GetDlgItem(dialog, id);
          // A disabled default button swallows Enter, while a missing one still lets the command
          // through with a null handle.
          if (button && !IsWindowEnabled(button)) return TRUE;
          Send(top, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(button));
          return TRUE;
        }
      }
      break;
    }
    case WM_CHAR: {
      LRESULT code = Send(target, WM_GETDLGCODE, msg->wParam, LPARAM(msg));
      if (code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE)) break;
      if (msg->wParam == '\t' && (code & DLGC_WANTTAB)) break;
      // Space and control characters such as Enter are no mnemonics.
      if (msg->wParam > 0x20 && Mnemonic(top, target, WCHAR(msg->wParam))) return TRUE;
      break;
    }
    case WM_SYSCHAR:
      // With Alt the control is not asked first, so mnemonics work even from an edit that takes
      // characters.
      if (Mnemonic(top, target, WCHAR(msg->wParam))) return TRUE;
      break;
  }
  TranslateMessage(msg);
  DispatchMessageW(msg);
  return TRUE;
}

BOOL WINAPI IsDialogMessageA(HWND dialog, LPMSG msg) {
  if (!msg) return FALSE;
  // Of the messages handled here, these two carry a character in wParam; the others need no
  // conversion.
  if (msg->message != WM_CHAR && msg->message != WM_SYSCHAR) return IsDialogMessageW(dialog, msg);
  MSG wide = *msg;
  char byte = char(msg->wParam & 0xFF);
  std::u16string text = Widen(&byte, 1);
  // The change is made in a copy, so the caller's message stays as it was. A byte that does not
  // widen to exactly one unit keeps its value.
  if (text.size() == 1) wide.wParam = text[0];
  return IsDialogMessageW(dialog, &wide);
}

}  // extern "C"
