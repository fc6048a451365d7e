// How the standard controls look: each control's WM_PAINT hands what it shows to these
// routines, which draw it plainly in the classic look over the paint context.
#pragma once

#include "controls_private.h"

namespace standin::wnd {

struct ButtonLook {
  DWORD type;
  UINT check;
  bool pushed;
  bool focused;
  bool enabled;
  HFONT font;
};
void PaintButton(Window* w, HDC dc, const ButtonLook& look);

void PaintStatic(Window* w, HDC dc, HFONT font, HANDLE image);

struct EditLook {
  std::u16string_view text;  // as shown (password characters already applied)
  int selStart;
  int selEnd;
  bool focused;
  HFONT font;
};
void PaintEdit(Window* w, HDC dc, const EditLook& look);

struct ListItemLook {
  std::u16string_view text;
  bool selected;
  bool focused;
};
// Paints the background of a list box and its visible items (those not owner-drawn).
void PaintListBackground(Window* w, HDC dc);
void PaintListItem(Window* w, HDC dc, const RECT& rect, const ListItemLook& item, HFONT font);

struct ComboLook {
  std::u16string_view text;  // the selected item (drop-down lists)
  bool focused;
  bool dropped;
  bool hasEdit;
  HFONT font;
};
void PaintCombo(Window* w, HDC dc, const ComboLook& look, const RECT& field);

struct ScrollLook {
  bool vertical;
  RECT thumb;  // in client coordinates
  int arrow;   // size of each arrow button
  bool enabled;
};
void PaintScrollBar(Window* w, HDC dc, const ScrollLook& look);

// Parts of the look that frames share with the controls: a small triangle pointing up
// (0), down (1), left (2) or right (3), and a scroll bar's dithered shaft.
void DrawArrow(HDC dc, RECT r, int direction, bool enabled);
void DrawShaft(HDC dc, RECT r);

}  // namespace standin::wnd
