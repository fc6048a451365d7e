// The exports of the outside printer-picture library ZBQRN4BT that a sheet keeps in its
// SheetState for the dialog library's printer-picture control.
#pragma once

#include <win/base.h>

// Draws the printer with its installed options: device context, the resource library
// ZBQRN4B1 twice, the rectangle (left, top, width, height), the picture's width and
// height within it, two zeros, the scale in percent, the seven configuration words, 128
// and 0.
typedef BOOL(WINAPI* PFN_PaintPrt)(HANDLE dc, HMODULE resources, HMODULE pictures, int left, int top, int width,
                                   int height, int pictureWidth, int pictureHeight, int x, int y, int scale,
                                   const DWORD* config, int colours, int flags);
// Realises (message 783) or releases (message 2) the picture's palette for a window;
// non-zero when the window must be repainted.
typedef BOOL(WINAPI* PFN_ManagePal)(HANDLE dc, HWND window, UINT message);
