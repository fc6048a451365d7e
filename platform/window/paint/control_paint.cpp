// The classic look of the standard controls.
#include "../controls/control_paint.h"

namespace standin::wnd {

void PaintButton(Window*, HDC, const ButtonLook&) {}
void PaintStatic(Window*, HDC, HFONT, HANDLE) {}
void PaintEdit(Window*, HDC, const EditLook&) {}
void PaintListBackground(Window*, HDC) {}
void PaintListItem(Window*, HDC, const RECT&, const ListItemLook&, HFONT) {}
void PaintCombo(Window*, HDC, const ComboLook&, const RECT&) {}
void PaintScrollBar(Window*, HDC, const ScrollLook&) {}

}  // namespace standin::wnd
