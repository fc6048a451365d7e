// The ComboBox class: a selection field with a list, as a drop-down list, a drop-down
// with an edit field (the child with id 1001), or a simple combo box whose list always
// shows. A click on the field (or its button) drops the list (CBN_DROPDOWN); a click on
// an item chooses it: CBN_SELCHANGE when the selection changed, then CBN_SELENDOK and
// CBN_CLOSEUP; Esc or a focus that leaves closes it with CBN_SELENDCANCEL. The arrow keys
// move the selection of a closed combo box (CBN_SELCHANGE). Setting the selection by
// message notifies nobody. The edit field's changes come out as CBN_EDITUPDATE and
// CBN_EDITCHANGE (what the user types leaves a closed list without a selection), focus changes of the whole combo box as CBN_SETFOCUS and CBN_KILLFOCUS.
#include "controls_private.h"
#include "control_paint.h"

#include <standin/system.h>

namespace standin::wnd {

namespace {

// Shared by the layout of the edit field, the owner-drawn item and ComboDropPoint, which must
// agree on where the button lies.
constexpr int kButtonWidth = 16;

// The combo box is a shell around two windows: the list holds the items and the selection, the
// edit field holds typed text. This state keeps only what neither knows. With a field height of 24
// and a creation height of 124, droppedHeight is 100.
struct ComboState : ControlBase {
  HWND list = nullptr;
  HWND edit = nullptr;
  bool dropped = false;
  int fieldHeight = 0;
  int droppedHeight = 0;
  bool quiet = false;  // the edit field's text is being set by the combo box itself
  int atDrop = -1;     // the selection when the list dropped
};

// The low two bits hold the type as a number from 1 to 3, not as separate flags, so it has to be
// compared and not tested bit by bit.
DWORD TypeOf(Window* w) { return w->style & 3; }
bool HasEdit(Window* w) { return TypeOf(w) == CBS_SIMPLE || TypeOf(w) == CBS_DROPDOWN; }

// Climbs the parents, which finds the edit field and the list of a simple combo box. A drop-down
// list is a window without a parent, so at the top the handle is compared with the list itself.
bool Inside(Window* combo, HWND handle) {
  for (Window* a = FindQuiet(handle); a; a = a->parent ? a->parent : a->owner) {
    if (a == combo) return true;
    if (!a->parent) {
      ComboState* s = ControlOf<ComboState>(combo->handle);
      return s && a->handle == s->list;
    }
  }
  return false;
}

// Always asked of the list, so no second copy can go stale. It is -1 when nothing is selected.
int Selection(ComboState* s) { return int(SendMessageW(s->list, LB_GETCURSEL, 0, 0)); }

std::u16string ItemText(ComboState* s, int index) {
  LRESULT n = SendMessageW(s->list, LB_GETTEXTLEN, WPARAM(index), 0);
  if (n < 0) return {};
  // One place more than the length, because LB_GETTEXT writes a terminating null; the resize below
  // drops it again.
  std::u16string text(size_t(n) + 1, u'\0');
  LRESULT got = SendMessageW(s->list, LB_GETTEXT, WPARAM(index), LPARAM(text.data()));
  text.resize(size_t(got < 0 ? 0 : got));
  return text;
}

// Owner-drawn items without CBS_HASSTRINGS are only values of the program, so there is no text to
// show or search.
bool KeepsStrings(Window* w) { return (w->style & CBS_HASSTRINGS) || !(w->style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)); }

void ShowSelectionText(Window* w, ComboState* s) {
  if (HasEdit(w) && s->edit) {
    int sel = Selection(s);
    std::u16string text = sel >= 0 && KeepsStrings(w) ? ItemText(s, sel) : std::u16string();
    // Changing the edit field brings back EN_UPDATE and EN_CHANGE. Unless quiet is set, the
    // EN_UPDATE handler would take the text for typing and clear the very selection being shown.
    s->quiet = true;
    SendMessageW(s->edit, WM_SETTEXT, 0, LPARAM(text.c_str()));
    SendMessageW(s->edit, EM_SETSEL, 0, -1);
    s->quiet = false;
  }
  Invalidate(w, nullptr, true, false);
}

void Layout(Window* w, ComboState* s) {
  RECT c = ClientRect(w);
  if (s->edit) {
    // Leaves room for the button and a 2 pixel edge. At a width of 120 the edit field of a
    // drop-down is 100 wide and that of a simple combo box 116.
    int right = TypeOf(w) == CBS_DROPDOWN ? c.right - kButtonWidth - 2 : c.right - 2;
    MoveWindow(s->edit, 2, 2, std::max(0, int(right) - 2), std::max(0, s->fieldHeight - 4), TRUE);
  }
  if (TypeOf(w) == CBS_SIMPLE && s->list)
    MoveWindow(s->list, 0, s->fieldHeight, c.right, std::max(0, int(c.bottom) - s->fieldHeight), TRUE);
}

// Works out the heights of the field and of the list's items from the font or the parent. It has
// to run before Layout, which uses fieldHeight.
void Measure(Window* w, ComboState* s) {
  int item = LineHeight(s->font);
  int field = item;
  if ((w->style & CBS_OWNERDRAWFIXED) && w->parent) {
    // An owner-drawn box is asked twice: item -1 stands for the field, item 0 for the lines of the
    // list. A parent that leaves the record alone keeps the font's line height.
    MEASUREITEMSTRUCT m{ODT_COMBOBOX, UINT(w->id), UINT(-1), 0, UINT(item), 0};
    Send(w->parent, WM_MEASUREITEM, w->id, LPARAM(&m));
    field = int(m.itemHeight);
    MEASUREITEMSTRUCT n{ODT_COMBOBOX, UINT(w->id), 0, 0, UINT(item), 0};
    Send(w->parent, WM_MEASUREITEM, w->id, LPARAM(&n));
    item = int(n.itemHeight);
  }
  if (s->list && !(w->style & CBS_OWNERDRAWVARIABLE)) SendMessageW(s->list, LB_SETITEMHEIGHT, 0, MAKELPARAM(item, 0));
  // The 8 extra pixels are the field's frame and padding; CB_SETITEMHEIGHT and CB_GETITEMHEIGHT
  // add and subtract the same amount.
  s->fieldHeight = field + 8;
}

void CloseUp(Window* w, ComboState* s, bool ok) {
  if (!s->dropped) return;
  // Cleared before the parent is told, so a handler that closes the list again, or a loss of focus
  // on the way, finds nothing left to do.
  s->dropped = false;
  HWND handle = w->handle;
  NotifyParent(w, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
  // The parent may destroy the combo box while handling the notification, so it is looked up again
  // before going on.
  if (!FindQuiet(handle)) return;
  if (Window* list = FindQuiet(s->list))
    SetPosition(list, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Invalidate(w, nullptr, true, false);
  NotifyParent(w, CBN_CLOSEUP);
}

void Drop(Window* w, ComboState* s) {
  if (s->dropped || TypeOf(w) == CBS_SIMPLE || !IsEnabled(w)) return;
  HWND handle = w->handle;
  // Sent before the list is measured, so a program that fills the list only now gets a height that
  // fits the new items.
  NotifyParent(w, CBN_DROPDOWN);
  if (!FindQuiet(handle)) return;
  Window* list = FindQuiet(s->list);
  if (!list) return;
  RECT r = WindowScreenRect(w);
  int count = int(SendMessageW(s->list, LB_GETCOUNT, 0, 0));
  int item = int(SendMessageW(s->list, LB_GETITEMHEIGHT, 0, 0));
  // High enough for all items, up to droppedHeight, but never below one line. With items of 16 and
  // a limit of 100, 3 items give 50, 7 are cut to 100, and an empty list gives 18.
  int height = std::max(item + 2, std::min(s->droppedHeight, std::max(1, count) * item + 2));
  s->dropped = true;
  // Kept for ComboListChose, which compares with it and returns to it on cancel.
  s->atDrop = Selection(s);
  SetPosition(list, HWND_TOP, r.left, r.bottom, r.right - r.left, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  int sel = Selection(s);
  // The selection is unchanged; setting it again makes the list scroll it into view at its new
  // height.
  if (sel >= 0) SendMessageW(s->list, LB_SETCURSEL, WPARAM(sel), 0);
  Invalidate(w, nullptr, true, false);
}

void Choose(Window* w, ComboState* s, int index) {
  // Choosing the current item is no change, so an arrow key at either end of the list sends no
  // CBN_SELCHANGE.
  if (index < 0 || index == Selection(s)) return;
  SendMessageW(s->list, LB_SETCURSEL, WPARAM(index), 0);
  ShowSelectionText(w, s);
  NotifyParent(w, CBN_SELCHANGE);
}

// Returns whether the key was used up; the callers pass the others to the default procedure.
bool Key(Window* w, ComboState* s, WPARAM key) {
  bool alt = GetKeyState(VK_MENU) & 0x8000;
  if (key == VK_F4 || (alt && (key == VK_DOWN || key == VK_UP))) {
    if (s->dropped)
      CloseUp(w, s, true);
    else
      Drop(w, s);
    return true;
  }
  if (s->dropped && (key == VK_RETURN || key == VK_ESCAPE)) {
    CloseUp(w, s, key == VK_RETURN);
    return true;
  }
  int count = int(SendMessageW(s->list, LB_GETCOUNT, 0, 0));
  // Nothing to move through, and the clamp below needs an upper bound of at least 0.
  if (count == 0) return false;
  int sel = Selection(s), to = sel;
  switch (key) {
    case VK_UP: to = sel < 0 ? 0 : sel - 1; break;
    case VK_DOWN: to = sel + 1; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = count - 1; break;
    case VK_PRIOR: to = sel - 8; break;
    case VK_NEXT: to = sel + 8; break;
    default: return false;
  }
  // The targets above may overshoot. Of 5 items with item 3 selected, page down asks for 11 and
  // gets 4, page up asks for -5 and gets 0.
  Choose(w, s, std::clamp(to, 0, count - 1));
  return true;
}

void Paint(Window* w, ComboState* s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w->handle, &ps);
  RECT field{0, 0, ClientRect(w).right, s->fieldHeight};
  int sel = Selection(s);
  if ((w->style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) && !HasEdit(w)) {
    // Draws the frame and button with no text; the parent then fills the item rectangle, which for
    // a field of 120 by 24 runs from (3, 3) to (101, 21).
    PaintCombo(w, dc, ComboLook{u"", s->focused, s->dropped, false, s->font}, field);
    RECT item{3, 3, field.right - kButtonWidth - 3, field.bottom - 3};
    UINT state = ODS_COMBOBOXEDIT | (s->focused && !s->dropped ? ODS_SELECTED | ODS_FOCUS : 0) |
                 (IsEnabled(w) ? 0 : ODS_DISABLED);
    // With no selection the item number is -1 as an unsigned value and the item data 0; the parent
    // has to expect this.
    DRAWITEMSTRUCT d{ODT_COMBOBOX, UINT(w->id), UINT(sel), ODA_DRAWENTIRE, state, w->handle, dc, item,
                     sel >= 0 ? ULONG_PTR(SendMessageW(s->list, LB_GETITEMDATA, WPARAM(sel), 0)) : 0};
    if (w->parent) Send(w->parent, WM_DRAWITEM, w->id, LPARAM(&d));
  } else {
    // With an edit field the text stays empty, because the child window shows it.
    std::u16string text = !HasEdit(w) && sel >= 0 ? ItemText(s, sel) : std::u16string();
    PaintCombo(w, dc, ComboLook{text, s->focused, s->dropped, HasEdit(w), s->font}, field);
  }
  EndPaint(w->handle, &ps);
}

// CB_ messages that the list answers as its LB_ twin.
UINT ListTwin(UINT message) {
  switch (message) {
    case CB_ADDSTRING: return LB_ADDSTRING;
    case CB_INSERTSTRING: return LB_INSERTSTRING;
    case CB_DELETESTRING: return LB_DELETESTRING;
    case CB_GETCOUNT: return LB_GETCOUNT;
    case CB_GETCURSEL: return LB_GETCURSEL;
    case CB_GETLBTEXT: return LB_GETTEXT;
    case CB_GETLBTEXTLEN: return LB_GETTEXTLEN;
    case CB_GETITEMDATA: return LB_GETITEMDATA;
    case CB_SETITEMDATA: return LB_SETITEMDATA;
    case CB_FINDSTRING: return LB_FINDSTRING;
    case CB_FINDSTRINGEXACT: return LB_FINDSTRINGEXACT;
    case CB_GETTOPINDEX: return LB_GETTOPINDEX;
    case CB_SETTOPINDEX: return LB_SETTOPINDEX;
    case CB_GETHORIZONTALEXTENT: return LB_GETHORIZONTALEXTENT;
    case CB_SETHORIZONTALEXTENT: return LB_SETHORIZONTALEXTENT;
  }
  // Zero means no twin. Messages that must also refresh the field, such as CB_SETCURSEL and
  // CB_RESETCONTENT, are left out of the list on purpose and handled in ComboBoxProc.
  return 0;
}

ComboState* StateOf(HWND combo) { return ControlOf<ComboState>(combo); }

}  // namespace

HWND ListOfCombo(HWND combo) {
  ComboState* s = StateOf(combo);
  return s ? s->list : nullptr;
}

bool ComboDropped(HWND combo) {
  ComboState* s = StateOf(combo);
  return s && s->dropped;
}

// A point in client coordinates where a click drops the list.
POINT ComboDropPoint(HWND combo) {
  Window* w = FindQuiet(combo);
  ComboState* s = StateOf(combo);
  if (!w || !s) return {0, 0};
  RECT c = ClientRect(w);
  // The edit field covers the rest of a drop-down, so only the button will do: for a field of 120
  // by 24 that is (111, 12). Otherwise the middle of the field serves, here (60, 12).
  if (TypeOf(w) == CBS_DROPDOWN) return {c.right - kButtonWidth / 2 - 1, s->fieldHeight / 2};
  return {c.right / 2, s->fieldHeight / 2};
}

void ComboListChose(HWND combo, int index, bool ok) {
  Window* w = FindQuiet(combo);
  ComboState* s = StateOf(combo);
  if (!w || !s) return;
  // The list moved its selection under the mouse already; the change counts against the
  // selection the list dropped with.
  if (ok && index >= 0 && index != s->atDrop) {
    SendMessageW(s->list, LB_SETCURSEL, WPARAM(index), 0);
    ShowSelectionText(w, s);
    NotifyParent(w, CBN_SELCHANGE);
  } else if (!ok && s->atDrop != Selection(s)) {
    // Cancelling puts back the selection from before the drop; if there was none, the -1 clears
    // it.
    SendMessageW(s->list, LB_SETCURSEL, WPARAM(s->atDrop), 0);
  }
  // CBN_SELCHANGE may have led the parent to destroy the combo box, so it is checked before
  // closing.
  if (FindQuiet(combo)) CloseUp(w, s, ok);
}

// Tells when Enter and Esc belong to the list and not to the dialog; WM_GETDLGCODE applies the
// same test.
bool ComboWantsKey(HWND combo, WPARAM key) {
  ComboState* s = StateOf(combo);
  return s && s->dropped && (key == VK_RETURN || key == VK_ESCAPE);
}

LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = FindQuiet(hwnd);
  if (!w) return 0;
  auto* s = StateOf<ComboState>(w);
  // Forwarded messages return the list's own answer. That works for failures too, as LB_ERR and
  // CB_ERR are the same value, and so are LB_ERRSPACE and CB_ERRSPACE.
  if (UINT twin = ListTwin(message)) {
    LRESULT r = SendMessageW(s->list, twin, wParam, lParam);
    if (message == CB_DELETESTRING || message == CB_INSERTSTRING || message == CB_ADDSTRING)
      Invalidate(w, nullptr, true, false);
    return r;
  }
  switch (message) {
    case WM_NCCREATE:
      // The scroll bars and the border of the template are the list's, not the box's.
      w->style &= ~(WS_VSCROLL | WS_HSCROLL | WS_BORDER);
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
      // The list gets its own counterpart of each combo style that concerns items, since it does
      // the sorting, storing and owner drawing.
      DWORD listStyle = LBS_NOTIFY | LBS_COMBOBOX | WS_BORDER | WS_VSCROLL;
      if (w->style & CBS_SORT) listStyle |= LBS_SORT;
      if (w->style & CBS_HASSTRINGS) listStyle |= LBS_HASSTRINGS;
      if (w->style & CBS_OWNERDRAWFIXED) listStyle |= LBS_OWNERDRAWFIXED;
      if (w->style & CBS_OWNERDRAWVARIABLE) listStyle |= LBS_OWNERDRAWVARIABLE;
      if (w->style & CBS_NOINTEGRALHEIGHT) listStyle |= LBS_NOINTEGRALHEIGHT;
      listStyle |= TypeOf(w) == CBS_SIMPLE ? WS_CHILD | WS_VISIBLE : WS_POPUP;
      // The drop-down list is a popup of no owner: it goes with the combo box (at the combo
      // box's WM_DESTROY), not before its dialog's WM_DESTROY as owned windows do.
      bool simple = TypeOf(w) == CBS_SIMPLE;
      s->list = CreateWindowExW(simple ? 0 : WS_EX_TOOLWINDOW, u"ComboLBox", nullptr, listStyle, 0, 0, 0, 0,
                                simple ? hwnd : nullptr,
                                simple ? reinterpret_cast<HMENU>(uintptr_t(COMBO_LIST_ID)) : nullptr, w->instance,
                                nullptr);
      // Returning -1 from WM_CREATE makes the creation of the whole combo box fail.
      if (!s->list) return -1;
      SetListCombo(s->list, hwnd);
      if (HasEdit(w)) {
        DWORD editStyle = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
        if (w->style & CBS_UPPERCASE) editStyle |= ES_UPPERCASE;
        if (w->style & CBS_LOWERCASE) editStyle |= ES_LOWERCASE;
        s->edit = CreateWindowExW(0, u"Edit", u"", editStyle, 0, 0, 0, 0, hwnd,
                                  reinterpret_cast<HMENU>(uintptr_t(COMBO_EDIT_ID)), w->instance, nullptr);
        if (!s->edit) return -1;
      }
      Measure(w, s);
      int cy = cs ? cs->cy : 0;
      // The height given at creation covers the field and the open list together, so the list gets
      // what the field leaves. Measure must have run first.
      s->droppedHeight = std::max(cy - s->fieldHeight, 0);
      // A box with a drop-down list shrinks to its field; a simple one keeps its full height,
      // since its list is always visible inside.
      if (TypeOf(w) != CBS_SIMPLE)
        SetPosition(w, nullptr, 0, 0, w->rect.right - w->rect.left, s->fieldHeight,
                    SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      Layout(w, s);
      return 0;
    }
    case WM_SIZE: Layout(w, s); return 0;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
      auto* msg = reinterpret_cast<const MSG*>(lParam);
      // Without this the dialog manager would take Enter and Esc for its default and cancel
      // buttons while the list is open. The message pointer may be null when the question is a
      // general one.
      if (s->dropped && msg && msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        code |= DLGC_WANTMESSAGE;
      return code;
    }
    case CB_SETCURSEL: {
      LRESULT r = SendMessageW(s->list, LB_SETCURSEL, wParam, 0);
      // Runs whatever the list answered: setting -1 clears the selection and returns LB_ERR, yet
      // the field must be emptied.
      ShowSelectionText(w, s);
      return r;
    }
    case CB_SELECTSTRING: {
      LRESULT r = SendMessageW(s->list, LB_SELECTSTRING, wParam, lParam);
      // A failed search leaves the selection, and with it the field's text, as it was.
      if (r != LB_ERR) ShowSelectionText(w, s);
      return r;
    }
    case CB_RESETCONTENT:
      SendMessageW(s->list, LB_RESETCONTENT, 0, 0);
      // The list has no selection now, so this empties the edit field.
      ShowSelectionText(w, s);
      return CB_OKAY;
    case CB_LIMITTEXT:
      if (s->edit) SendMessageW(s->edit, EM_LIMITTEXT, wParam, 0);
      return TRUE;
    case CB_GETEDITSEL: return s->edit ? SendMessageW(s->edit, EM_GETSEL, wParam, lParam) : CB_ERR;
    // The end position is sign-extended, so 0xFFFF becomes -1 and selects up to the end of the
    // text.
    case CB_SETEDITSEL: return s->edit ? (SendMessageW(s->edit, EM_SETSEL, LOWORD(lParam), SHORT(HIWORD(lParam))), TRUE) : CB_ERR;
    case CB_SHOWDROPDOWN:
      if (wParam)
        Drop(w, s);
      else
        CloseUp(w, s, false);
      return TRUE;
    case CB_GETDROPPEDSTATE: return s->dropped;
    case CB_GETDROPPEDCONTROLRECT: {
      if (!lParam) return CB_ERR;
      RECT r = WindowScreenRect(w);
      // The rectangle of the box with its list open, whether or not it is open now.
      r.bottom = r.top + s->fieldHeight + s->droppedHeight;
      *reinterpret_cast<RECT*>(lParam) = r;
      return CB_OKAY;
    }
    case CB_SETITEMHEIGHT:
      // Item -1 means the field, other numbers belong to the list. A height of 20 gives a field of
      // 28, and CB_GETITEMHEIGHT reports 20 again.
      if (int(wParam) == -1) {
        s->fieldHeight = LOWORD(lParam) + 8;
        if (TypeOf(w) != CBS_SIMPLE)
          SetPosition(w, nullptr, 0, 0, w->rect.right - w->rect.left, s->fieldHeight,
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Layout(w, s);
        return CB_OKAY;
      }
      return SendMessageW(s->list, LB_SETITEMHEIGHT, wParam, lParam);
    case CB_GETITEMHEIGHT:
      if (int(wParam) == -1) return s->fieldHeight - 8;
      return SendMessageW(s->list, LB_GETITEMHEIGHT, wParam, 0);
    case WM_SETTEXT: {
      auto* text = reinterpret_cast<LPCWSTR>(lParam);
      if (s->edit) {
        // The program sets this text, so no edit notifications go out and the list keeps its
        // selection.
        s->quiet = true;
        SendMessageW(s->edit, WM_SETTEXT, 0, lParam);
        s->quiet = false;
        return TRUE;
      }
      if (IsOrdinalText(text)) return CB_ERR;
      // Without an edit field the box can only show one of its items, so setting the text selects
      // the item that matches it in full, or fails.
      LRESULT i = SendMessageW(s->list, LB_FINDSTRINGEXACT, WPARAM(-1), lParam);
      if (i == LB_ERR) return CB_ERR;
      SendMessageW(s->list, LB_SETCURSEL, WPARAM(i), 0);
      Invalidate(w, nullptr, true, false);
      return TRUE;
    }
    case WM_GETTEXT:
      if (s->edit) return SendMessageW(s->edit, WM_GETTEXT, wParam, lParam);
      if (!lParam) return 0;
      return CopyWide(Selection(s) >= 0 ? ItemText(s, Selection(s)) : std::u16string(),
                      reinterpret_cast<LPWSTR>(lParam), int(wParam));
    case WM_GETTEXTLENGTH:
      if (s->edit) return SendMessageW(s->edit, WM_GETTEXTLENGTH, 0, 0);
      return Selection(s) >= 0 ? LRESULT(ItemText(s, Selection(s)).size()) : 0;
    case WM_COMMAND:
      // The second test matters for a box without an edit field: a command from a menu or
      // accelerator has a null lParam, which would equal the null handle.
      if (HWND(lParam) == s->edit && s->edit) {
        switch (HIWORD(wParam)) {
          case EN_CHANGE:
            if (!s->quiet) NotifyParent(w, CBN_EDITCHANGE);
            break;
          case EN_UPDATE:
            if (!s->quiet) {
              // What the user types is no item yet: a closed list loses its selection, an
              // open one shows the first item the text begins (without regard to case).
              LRESULT n = SendMessageW(s->edit, WM_GETTEXTLENGTH, 0, 0);
              std::u16string typed(size_t(n > 0 ? n : 0) + 1, u'\0');
              SendMessageW(s->edit, WM_GETTEXT, WPARAM(typed.size()), LPARAM(typed.data()));
              typed.resize(size_t(n > 0 ? n : 0));
              LRESULT match = s->dropped && !typed.empty()
                                  ? SendMessageW(s->list, LB_FINDSTRING, WPARAM(-1), LPARAM(typed.c_str()))
                                  : LB_ERR;
              // Without a match the value is LB_ERR, which is -1 and so clears the selection.
              SendMessageW(s->list, LB_SETCURSEL, WPARAM(match), 0);
              NotifyParent(w, CBN_EDITUPDATE);
            }
            break;
          case EN_SETFOCUS:
            // The focus may move between the parts of the box; the flag makes the parent hear of
            // it only once.
            if (!s->focused) {
              s->focused = true;
              NotifyParent(w, CBN_SETFOCUS);
            }
            break;
          case EN_KILLFOCUS:
            // Focus that went to the box's own list has not left the combo box.
            if (!Inside(w, GetFocus())) {
              CloseUp(w, s, false);
              s->focused = false;
              if (FindQuiet(hwnd)) NotifyParent(w, CBN_KILLFOCUS);
            }
            break;
        }
      }
      return 0;
    case WM_LBUTTONDOWN: {
      if (TypeOf(w) == CBS_SIMPLE) return 0;
      SetFocusTo(s->edit ? FindQuiet(s->edit) : w);
      // Moving the focus runs other windows' handlers, which may have destroyed the box.
      if (!FindQuiet(hwnd)) return 0;
      if (s->dropped)
        CloseUp(w, s, false);
      else
        Drop(w, s);
      return 0;
    }
    case WM_KEYDOWN:
      if (!Key(w, s, wParam)) return DefWindowProcW(hwnd, message, wParam, lParam);
      return 0;
    case WM_SYSKEYDOWN:
      // Alt with an arrow arrives as a system key. The other keys are kept from Key, which would
      // otherwise take Alt+F4 for F4 and open the list instead of closing the window.
      if ((wParam == VK_DOWN || wParam == VK_UP) && Key(w, s, wParam)) return 0;
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_CHAR: {
      if (s->edit) return SendMessageW(s->edit, WM_CHAR, wParam, lParam);
      if (!KeepsStrings(w)) return 0;
      char16_t c = char16_t(wParam);
      std::u16string prefix(1, c);
      // The search starts after the selected item and wraps round, so repeating a letter steps
      // through its items. With Apple, Avocado and Banana, and Apple selected, "a" chooses Avocado
      // and a second "a" Apple again.
      LRESULT i = SendMessageW(s->list, LB_FINDSTRING, WPARAM(Selection(s)), LPARAM(prefix.c_str()));
      if (i != LB_ERR) Choose(w, s, int(i));
      return 0;
    }
    case WM_SETFOCUS:
      // The edit field takes the focus in the box's place, and its EN_SETFOCUS then produces
      // CBN_SETFOCUS.
      if (s->edit) {
        SetFocusTo(FindQuiet(s->edit));
        return 0;
      }
      if (!s->focused) {
        s->focused = true;
        Invalidate(w, nullptr, true, false);
        NotifyParent(w, CBN_SETFOCUS);
      }
      return 0;
    case WM_KILLFOCUS:
      // With an edit field this message only comes from handing the focus on; its EN_KILLFOCUS
      // reports the real loss. The wParam is the window that gains the focus.
      if (s->edit || Inside(w, HWND(wParam))) return 0;
      CloseUp(w, s, false);
      s->focused = false;
      Invalidate(w, nullptr, true, false);
      if (FindQuiet(hwnd)) NotifyParent(w, CBN_KILLFOCUS);
      return 0;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wParam);
      if (s->edit) SendMessageW(s->edit, WM_SETFONT, wParam, lParam);
      if (s->list) SendMessageW(s->list, WM_SETFONT, wParam, lParam);
      // A new font changes the line height, so the field is measured again, the window resized to
      // it and the children moved, in this order.
      Measure(w, s);
      if (TypeOf(w) != CBS_SIMPLE)
        SetPosition(w, nullptr, 0, 0, w->rect.right - w->rect.left, s->fieldHeight,
                    SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      Layout(w, s);
      return 0;
    case WM_GETFONT: return LRESULT(s->font);
    case WM_ENABLE:
      if (s->edit) EnableWindow(s->edit, BOOL(wParam));
      // A disabled box must not keep its list open; this counts as a cancel.
      if (!wParam) CloseUp(w, s, false);
      Invalidate(w, nullptr, true, false);
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(w, s); return 0;
    case WM_DESTROY:
      // Only the popup list has to be destroyed by hand. The list of a simple combo box is a child
      // and goes with its parent, like the edit field.
      if (s->list && !(TypeOf(w) == CBS_SIMPLE)) DestroyWindow(s->list);
      s->list = nullptr;
      return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace standin::wnd
