// Window routines the library's dialogs share: centring a dialog on its parent or on its
// widest ancestor, kept on the screen, and giving the controls their parent's font.
#pragma once

#include <win/window.h>

// Centres the window on its parent (the desktop when it has none), then keeps it on the
// screen: past the right or bottom edge it is moved to end there, and a negative left or
// top becomes 0, which wins for a window larger than the screen. Moved without repainting.
void CentreOnParent(HWND window);

// Centres the window horizontally on the client area of its widest ancestor, with two
// fifths of the free height above it; kept on the screen as above, repainted when visible.
void CentreOnWidestAncestor(HWND window);

// The widest window (by window-rectangle width, the first of equal widths) among the
// window's parents; the window itself when it has none. A chain longer than 31 parents
// answers the direct parent.
HWND FindWidestAncestor(HWND window);

// Gives every child of the window the window's font, without redrawing.
void InheritParentFont(HWND window);
