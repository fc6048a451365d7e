// What the dialog manager's files share: a template read into its parts, creating a
// dialog from it, the dialog's state and navigation among its items.
#pragma once

#include "../window_private.h"

namespace standin::wnd {

// A name in a template: none, an ordinal (0xFFFF + id) or a text.
struct TemplateName {
  bool present = false;
  bool ordinal = false;
  WORD id = 0;
  std::u16string text;
};

struct TemplateItem {
  DWORD helpId = 0;
  DWORD exStyle = 0;
  DWORD style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;
  TemplateName cls;
  TemplateName title;
  std::vector<BYTE> creation;  // the creation bytes, with their WORD size in front
};

struct DialogTemplate {
  bool extended = false;
  DWORD helpId = 0;
  DWORD exStyle = 0;
  DWORD style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  TemplateName menu;
  TemplateName cls;
  TemplateName title;
  bool hasFont = false;
  WORD pointSize = 0;
  WORD weight = 0;
  BYTE italic = 0;
  BYTE charset = 0;
  std::u16string face;
  std::vector<TemplateItem> items;
};

// Reads a template within `size` bytes (SIZE_MAX for one given by address, whose size is
// not known); false when it runs past its end, has a bad signature or counts that do not fit.
bool ParseTemplate(const BYTE* data, size_t size, DialogTemplate* out);
// The template resource (RT_DIALOG) of a module, or false.
bool LoadTemplate(HINSTANCE instance, LPCWSTR name, DialogTemplate* out);

// Creates the dialog and its items and sends WM_INITDIALOG; null when a part cannot be
// made (the windows made so far are destroyed).
HWND CreateDialogFrom(HINSTANCE instance, const DialogTemplate& t, HWND parent, DLGPROC proc, LPARAM param,
                      bool unicode, bool modal);
// Runs a modal dialog made from the template; -1 when it cannot be made.
INT_PTR RunModalDialog(HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param,
                       bool unicode);

// Keyboard focus by the dialog manager: an edit field takes its whole text selected.
void DialogSetFocus(Window* dialog, Window* control);
// The dialog whose keyboard interface rules a control: its outermost dialog ancestor, so
// that a page inside a sheet shares the sheet's navigation.
Window* TopDialogOf(Window* window);
// The controls of a dialog in tab order, with those of child dialogs (WS_EX_CONTROLPARENT)
// in their place.
std::vector<Window*> TabOrder(Window* dialog);

// The dialog font of a template, made and freed by the drawing layer.
HFONT CreateDialogFont(const LOGFONTW& font);
void DeleteDialogFont(HFONT font);

// Base units of a dialog font.
void BaseUnitsOf(const LOGFONTW& font, int* x, int* y);
LOGFONTW DialogLogFont(const DialogTemplate& t);

}  // namespace standin::wnd
