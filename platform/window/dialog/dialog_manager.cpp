// Making dialogs from templates, modal and modeless. A dialog's rectangles are its
// template's dialog units times the base units of its font; its items are found on the
// dialog's instance and then among the system classes, get the dialog font, and take an
// ordinal title as {0xFFFF, id}. A modal dialog disables its owner while its loop runs and
// enables it again however the loop ends; EndDialog works from WM_INITDIALOG on.
#include "dialog_private.h"

#include <standin/system.h>
#include <win/kernel.h>

#include <climits>
#include <cstring>

namespace standin::wnd {

namespace {

// The class name argument of a template name: an atom or the text.
LPCWSTR ClassArgument(const TemplateName& name) {
  if (name.ordinal) return MAKEINTATOM(name.id);
  // This points into the template's own string, so the template must outlive the use.
  return name.text.c_str();
}

// Both EndDialog and RunModalDialog call this. The field is cleared before the owner is enabled,
// so a second call does nothing, and an owner destroyed meanwhile is skipped.
void EnableOwner(DialogState* d) {
  if (!d->disabledOwner) return;
  HWND owner = d->disabledOwner;
  d->disabledOwner = nullptr;
  if (FindQuiet(owner)) EnableWindow(owner, TRUE);
}

}  // namespace

bool IsDialog(Window* w) { return w && w->dialog != nullptr; }

// The search starts at the parent, so for a dialog this gives the one around it, not itself.
Window* DialogOf(Window* w) {
  for (Window* a = w ? w->parent : nullptr; a; a = a->parent)
    if (a->dialog) return a;
  return nullptr;
}

// Climbs from a page to the sheet that holds it: as long as the dialog is a child with
// WS_EX_CONTROLPARENT and has a dialog above it. A window in no dialog gives null.
Window* TopDialogOf(Window* w) {
  Window* d = w && w->dialog ? w : DialogOf(w);
  while (d && (d->style & WS_CHILD) && (d->exStyle & WS_EX_CONTROLPARENT)) {
    Window* up = DialogOf(d);
    if (!up) break;
    d = up;
  }
  return d;
}

void DialogSetFocus(Window* dialog, Window* control) {
  (void)dialog;
  if (!control) return;
  // The range 0 to -1 selects the whole text, so that typing replaces it.
  if (Send(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) Send(control, EM_SETSEL, 0, -1);
  if (FindQuiet(control->handle)) SetFocusTo(control);
}

// Creates the window hidden, attaches its DialogState, makes the items in template order, sends
// WM_INITDIALOG and then sets the focus. Window procedures run during these steps and may destroy
// the dialog, hence the repeated lookups of the handle; null is returned once it is gone.
HWND CreateDialogFrom(HINSTANCE instance, const DialogTemplate& t, HWND parent, DLGPROC proc, LPARAM param,
                      bool unicode, bool modal) {
  DWORD style = t.style;
  DWORD exStyle = t.exStyle;
  if (style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
  if (style & DS_CONTEXTHELP) exStyle |= WS_EX_CONTEXTHELP;
  // A dialog used as a page loses its caption and system menu, and its controls join the tab order
  // of the dialog around it.
  if (style & DS_CONTROL) {
    style &= ~(WS_CAPTION | WS_SYSMENU);
    exStyle |= WS_EX_CONTROLPARENT;
  }
  LOGFONTW lf = DialogLogFont(t);
  // These base units apply when the template names no font.
  int bx = 8, by = 16;
  if (t.hasFont) BaseUnitsOf(lf, &bx, &by);
  // A horizontal unit is a quarter of bx and a vertical one an eighth of by: at 8 by 16, 200 by
  // 100 units are 400 by 200 pixels. This is the client size, which AdjustWindowRectEx widens by
  // the frame.
  RECT r{0, 0, MulDiv(t.cx, bx, 4), MulDiv(t.cy, by, 8)};
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  int width = r.right - r.left, height = r.bottom - r.top;
  int x = MulDiv(t.x, bx, 4), y = MulDiv(t.y, by, 8);
  // A child keeps its place relative to its parent. A top-level dialog is centred on the screen,
  // or counted from its owner's client origin unless DS_ABSALIGN makes the template's position a
  // screen position.
  if (!(style & WS_CHILD)) {
    Window* owner = parent ? FindQuiet(parent) : nullptr;
    if (style & DS_CENTER) {
      x = (kScreenWidth - width) / 2;
      y = (kScreenHeight - height) / 2;
    } else if (owner && !(style & DS_ABSALIGN)) {
      POINT o = ClientOrigin(owner);
      x += o.x;
      y += o.y;
    }
    // The lower bound is applied last, so a dialog larger than the screen starts at 0 and keeps
    // its top left corner in view.
    x = std::max(0, std::min(x, kScreenWidth - width));
    y = std::max(0, std::min(y, kScreenHeight - height));
  }
  LPCWSTR cls = t.cls.present ? ClassArgument(t.cls) : WC_DIALOG;
  std::u16string title = t.title.present && !t.title.ordinal ? t.title.text : std::u16string();
  // WS_VISIBLE is held back so that the dialog does not show before its items exist and
  // WM_INITDIALOG has run.
  HWND handle = CreateWindowExW(exStyle, cls, title.c_str(), style & ~WS_VISIBLE, x, y, width, height, parent,
                                nullptr, instance, reinterpret_cast<LPVOID>(param));
  Window* d = FindQuiet(handle);
  if (!d) return nullptr;
  // The state is attached after CreateWindowExW returns, so during the creation messages IsDialog
  // is still false for this window.
  auto state = std::make_unique<DialogState>();
  state->proc = proc;
  state->procUnicode = unicode;
  state->modal = modal;
  state->baseX = bx;
  state->baseY = by;
  state->instance = instance;
  if (t.hasFont) {
    state->font = CreateDialogFont(lf);
    state->ownsFont = state->font != nullptr;
  }
  d->dialog = std::move(state);
  // If the window has room for it, its extra bytes get a 4-byte copy of the procedure's address;
  // state->proc holds the full pointer.
  if (d->extra.size() >= DWL_DLGPROC + 4) {
    DWORD value = DWORD(reinterpret_cast<uintptr_t>(proc));
    memcpy(d->extra.data() + DWL_DLGPROC, &value, 4);
  }
  HFONT font = d->dialog->font;
  if (font) Send(d, WM_SETFONT, WPARAM(font), FALSE);
  for (const TemplateItem& item : t.items) {
    if (!FindQuiet(handle)) return nullptr;
    auto itemClass = item.cls.ordinal ? FindClassAtom(item.cls.id, instance) : FindClass(item.cls.text, instance);
    DWORD itemStyle = item.style | WS_CHILD;
    // The flag spares the dialog a WM_PARENTNOTIFY for the creation and destruction of its items.
    DWORD itemExStyle = item.exStyle | WS_EX_NOPARENTNOTIFY;
    // A plain border on an edit or a list box is exchanged for the sunken client edge.
    if (itemClass && (itemClass->kind == Kind::Edit || itemClass->kind == Kind::ListBox) && (itemStyle & WS_BORDER)) {
      itemStyle &= ~WS_BORDER;
      itemExStyle |= WS_EX_CLIENTEDGE;
    }
    // This lives on the stack, which is long enough: a static icon reads the id while it handles
    // WM_CREATE.
    WCHAR ordinal[3] = {0xFFFF, item.title.id, 0};
    LPCWSTR itemTitle = item.title.ordinal ? ordinal : item.title.present ? item.title.text.c_str() : u"";
    HWND control = nullptr;
    if (itemClass)
      control = CreateWindowExW(itemExStyle, item.cls.ordinal ? MAKEINTATOM(item.cls.id) : item.cls.text.c_str(),
                                itemTitle, itemStyle, MulDiv(item.x, bx, 4), MulDiv(item.y, by, 8),
                                MulDiv(item.cx, bx, 4), MulDiv(item.cy, by, 8), handle,
                                reinterpret_cast<HMENU>(uintptr_t(item.id)), instance,
                                item.creation.empty() ? nullptr : const_cast<BYTE*>(item.creation.data()));
    // An unknown class ends here too, as control stays null. DS_NOFAILCREATE skips the item;
    // otherwise the whole dialog is given up.
    if (!control) {
      if (t.style & DS_NOFAILCREATE) continue;
      if (FindQuiet(handle)) DestroyWindow(handle);
      return nullptr;
    }
    SetWindowContextHelpId(control, item.helpId);
    if (font) SendMessageW(control, WM_SETFONT, WPARAM(font), FALSE);
    // The first default push button supplies the default id, and later ones do not replace it.
    if (itemClass->kind == Kind::Button && (itemStyle & BS_TYPEMASK) == BS_DEFPUSHBUTTON && !d->dialog->defaultId)
      d->dialog->defaultId = WORD(item.id);
  }
  if (!FindQuiet(handle)) return nullptr;
  HWND focus = GetNextDlgTabItem(handle, nullptr, FALSE);
  LRESULT wantsFocus = Send(d, WM_INITDIALOG, WPARAM(focus), param);
  if (!FindQuiet(handle)) return nullptr;
  // A nonzero answer leaves the focus to the manager; zero means that the procedure has placed it.
  // A DS_CONTROL page takes the focus just when its template is visible, and a dialog already
  // ended does not take it.
  if (wantsFocus && (!(t.style & DS_CONTROL) || (t.style & WS_VISIBLE)) && !d->dialog->ended) {
    // WM_INITDIALOG may have changed the tab order: the first tab stop is looked up again.
    HWND first = GetNextDlgTabItem(handle, nullptr, FALSE);
    // Without a tab stop, the first child that is visible and enabled gets the focus.
    if (!first) first = GetNextDlgGroupItem(handle, nullptr, FALSE);
    if (Window* f = FindQuiet(first)) DialogSetFocus(d, f);
  }
  // A modal dialog is shown by RunModalDialog instead, after the owner is disabled.
  if (!modal && (t.style & WS_VISIBLE) && FindQuiet(handle)) ShowWindow(handle, SW_SHOWNORMAL);
  return FindQuiet(handle) ? handle : nullptr;
}

// Returns 0 for an invalid owner, -1 when the dialog could not be made, and otherwise the result
// given to EndDialog, or 0 if the window was destroyed without it.
INT_PTR RunModalDialog(HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param,
                       bool unicode) {
  Window* ownerWindow = nullptr;
  if (owner && !(ownerWindow = Find(owner))) return 0;
  // The owner may be given as a control; its top-level window is the one disabled.
  Window* top = ownerWindow ? TopLevelOf(ownerWindow) : nullptr;
  DialogTemplate modal = t;
  // A modal dialog has to be a top-level window, so WS_CHILD is dropped in a copy of the template.
  modal.style &= ~WS_CHILD;
  HWND handle = CreateDialogFrom(instance, modal, top ? top->handle : nullptr, proc, param, unicode, true);
  Window* d = FindQuiet(handle);
  if (!d) return -1;
  // The hold keeps d usable after its window is destroyed: the loop's condition and the result
  // below still read d->dialog.
  auto hold = Hold(d);
  // An owner that was disabled before is not recorded, so it stays disabled afterwards. A dialog
  // ended in WM_INITDIALOG neither disables its owner nor is shown.
  if (top && !(top->style & WS_DISABLED) && !d->dialog->ended) {
    d->dialog->disabledOwner = top->handle;
    EnableWindow(top->handle, FALSE);
  }
  if (!d->dialog->ended && FindQuiet(handle)) {
    ShowWindow(handle, SW_SHOWNORMAL);
    RunModalLoop(
        d, [&] { return !FindQuiet(handle) || d->dialog->ended; },
        [handle] {
          // Ending the dialog makes the loop's condition true and IDCANCEL the result.
          if (FindQuiet(handle)) EndDialog(handle, IDCANCEL);
        });
  }
  INT_PTR result = d->dialog->ended ? d->dialog->result : 0;
  // The owner is enabled before the dialog goes, because a disabled window could not take the
  // activation back.
  EnableOwner(d->dialog.get());
  if (FindQuiet(handle)) DestroyWindow(handle);
  return result;
}

namespace {

HWND Modeless(HINSTANCE instance, const DialogTemplate& t, HWND parent, DLGPROC proc, LPARAM param, bool unicode) {
  if (parent && !Find(parent)) return nullptr;
  return CreateDialogFrom(instance, t, parent, proc, param, unicode, false);
}

// A template named by an ordinal or a name of the caller's character set, from the instance.
bool NamedTemplate(HINSTANCE instance, LPCWSTR name, DialogTemplate* t) {
  if (LoadTemplate(instance, name, t)) return true;
  SetLastErrorValue(ERROR_RESOURCE_NAME_NOT_FOUND);
  return false;
}

bool NamedTemplate(HINSTANCE instance, LPCSTR name, DialogTemplate* t) {
  // An ordinal has no characters to widen and passes as it is.
  if (IS_INTRESOURCE(name)) return NamedTemplate(instance, reinterpret_cast<LPCWSTR>(name), t);
  return NamedTemplate(instance, Widen(name).c_str(), t);
}

// A template the caller hands over in memory: its extent is not known, so it is read as
// far as its own counts say.
bool GivenTemplate(const void* dialogTemplate, DialogTemplate* t) {
  if (ParseTemplate(static_cast<const BYTE*>(dialogTemplate), SIZE_MAX / 2, t)) return true;
  SetLastErrorValue(ERROR_INVALID_PARAMETER);
  return false;
}

}  // namespace

}  // namespace standin::wnd

using namespace standin;
using namespace standin::wnd;

extern "C" {

INT_PTR WINAPI DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  DialogTemplate t;
  return NamedTemplate(instance, name, &t) ? RunModalDialog(instance, t, owner, proc, param, true) : -1;
}

// The A entries differ from the W ones in how the name is read and in the flag stored as
// procUnicode.
INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  DialogTemplate t;
  return NamedTemplate(instance, name, &t) ? RunModalDialog(instance, t, owner, proc, param, false) : -1;
}

INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner, DLGPROC proc,
                                       LPARAM param) {
  DialogTemplate t;
  return GivenTemplate(dialogTemplate, &t) ? RunModalDialog(instance, t, owner, proc, param, true) : -1;
}

INT_PTR WINAPI DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA dialogTemplate, HWND owner, DLGPROC proc,
                                       LPARAM param) {
  DialogTemplate t;
  return GivenTemplate(dialogTemplate, &t) ? RunModalDialog(instance, t, owner, proc, param, false) : -1;
}

HWND WINAPI CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param) {
  DialogTemplate t;
  return NamedTemplate(instance, name, &t) ? Modeless(instance, t, parent, proc, param, true) : nullptr;
}

HWND WINAPI CreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param) {
  DialogTemplate t;
  return NamedTemplate(instance, name, &t) ? Modeless(instance, t, parent, proc, param, false) : nullptr;
}

HWND WINAPI CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent, DLGPROC proc,
                                       LPARAM param) {
  DialogTemplate t;
  return GivenTemplate(dialogTemplate, &t) ? Modeless(instance, t, parent, proc, param, true) : nullptr;
}

HWND WINAPI CreateDialogIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA dialogTemplate, HWND parent, DLGPROC proc,
                                       LPARAM param) {
  DialogTemplate t;
  return GivenTemplate(dialogTemplate, &t) ? Modeless(instance, t, parent, proc, param, false) : nullptr;
}

// Marks the dialog as ended and stores the result, but destroys nothing: a modal dialog is hidden
// here and destroyed by RunModalDialog once its loop has seen the mark. For a modeless one just
// the mark and the result are set, and the caller destroys the window.
BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
  Window* d = Find(dialog);
  if (!d || !d->dialog) return FALSE;
  d->dialog->ended = true;
  d->dialog->result = result;
  if (d->dialog->modal) {
    // This comes before hiding, so that the owner can be activated when the dialog disappears.
    EnableOwner(d->dialog.get());
    if (d->style & WS_VISIBLE)
      SetPosition(d, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return TRUE;
}

}  // extern "C"
