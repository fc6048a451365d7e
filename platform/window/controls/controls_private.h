// What the standard controls share inside the window system: their window procedures
// (registered as the system classes), the state every control keeps (its font), and the
// helpers the input script uses to aim at their parts (list items, scroll-bar parts).
#pragma once

#include "../window_private.h"

#include <win/paint.h>

#include <algorithm>

namespace standin::wnd {

// Registers Button, Edit, Static, ListBox, ComboBox, ComboLBox and ScrollBar.
void RegisterControlClasses();

LRESULT CALLBACK ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ComboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ScrollBarProc(HWND, UINT, WPARAM, LPARAM);

// The state every built-in control keeps.
struct ControlBase : ControlState {
  HFONT font = nullptr;
  bool focused = false;
};

// A control's own state, made with the first message the control gets.
template <class State>
State* StateOf(Window* w) {
  if (!w->control) w->control = std::make_unique<State>();
  return static_cast<State*>(w->control.get());
}

// Height of a line of text in a control's font (the font's height, or that of the
// default dialog font when the control has none).
int LineHeight(HFONT font);
// Whether an item text matches: case-insensitive, whole or as a prefix.
bool SameText(std::u16string_view a, std::u16string_view b);
bool StartsWithText(std::u16string_view text, std::u16string_view prefix);
// The mnemonic letter of a control text ("&x"), 0 when it has none.
char16_t MnemonicOf(std::u16string_view text);

// ---- list boxes (listbox.cpp) ----

// The combo box a dropped list belongs to (null for a plain list box).
HWND ComboOfList(HWND list);
// A list box's item at a point of its client area, or -1.
int ListItemAt(HWND list, POINT client);
// Makes a list the list of a combo box.
void SetListCombo(HWND list, HWND combo);

// ---- combo boxes (combobox.cpp) ----

// The list of a combo box (the drop-down popup or the simple combo's child).
HWND ListOfCombo(HWND combo);
bool ComboDropped(HWND combo);
// The part a user clicks to drop the list, in the combo's client coordinates.
POINT ComboDropPoint(HWND combo);
// Called by the combo's list when the user chose an item (index) or left it (-1).
void ComboListChose(HWND combo, int index, bool ok);

// ---- scroll bars (scrollbar.cpp) ----

enum class ScrollPart { LineUp, LineDown, PageUp, PageDown, Thumb };
// A point of the part in the bar's client coordinates; false when the part has no room.
bool ScrollPartPoint(HWND bar, ScrollPart part, POINT* point);
// The point the thumb must be dragged to for a position.
POINT ScrollThumbPointFor(HWND bar, int pos);
bool IsVerticalBar(HWND bar);

}  // namespace standin::wnd
