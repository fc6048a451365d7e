// Painting: the update region of a window and WM_PAINT, the paint, window and class
// device contexts over each top-level window's 32-bpp backing bitmap, and the system
// colours of the classic look.
//
// A window's update region is kept as the rectangle that bounds its invalid parts, so
// two invalidations before the next WM_PAINT make one WM_PAINT over both. Invalidating a
// window includes its children unless it has WS_CLIPCHILDREN.
#pragma once

#include <win/window.h>

#pragma pack(push, 4)
struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};
typedef PAINTSTRUCT* LPPAINTSTRUCT;
static_assert(sizeof(PAINTSTRUCT) == 64);
#pragma pack(pop)

// RedrawWindow flags.
enum : UINT {
  RDW_INVALIDATE = 0x0001,
  RDW_INTERNALPAINT = 0x0002,
  RDW_ERASE = 0x0004,
  RDW_VALIDATE = 0x0008,
  RDW_NOINTERNALPAINT = 0x0010,
  RDW_NOERASE = 0x0020,
  RDW_NOCHILDREN = 0x0040,
  RDW_ALLCHILDREN = 0x0080,
  RDW_UPDATENOW = 0x0100,
  RDW_ERASENOW = 0x0200,
  RDW_FRAME = 0x0400,
  RDW_NOFRAME = 0x0800,
};

// System colours.
enum : int {
  COLOR_SCROLLBAR = 0,
  COLOR_BACKGROUND = 1,
  COLOR_DESKTOP = 1,
  COLOR_ACTIVECAPTION = 2,
  COLOR_INACTIVECAPTION = 3,
  COLOR_MENU = 4,
  COLOR_WINDOW = 5,
  COLOR_WINDOWFRAME = 6,
  COLOR_MENUTEXT = 7,
  COLOR_WINDOWTEXT = 8,
  COLOR_CAPTIONTEXT = 9,
  COLOR_ACTIVEBORDER = 10,
  COLOR_INACTIVEBORDER = 11,
  COLOR_APPWORKSPACE = 12,
  COLOR_HIGHLIGHT = 13,
  COLOR_HIGHLIGHTTEXT = 14,
  COLOR_BTNFACE = 15,
  COLOR_3DFACE = 15,
  COLOR_BTNSHADOW = 16,
  COLOR_3DSHADOW = 16,
  COLOR_GRAYTEXT = 17,
  COLOR_BTNTEXT = 18,
  COLOR_INACTIVECAPTIONTEXT = 19,
  COLOR_BTNHIGHLIGHT = 20,
  COLOR_3DHIGHLIGHT = 20,
  COLOR_3DDKSHADOW = 21,
  COLOR_3DLIGHT = 22,
  COLOR_INFOTEXT = 23,
  COLOR_INFOBK = 24,
  COLOR_HOTLIGHT = 26,
  COLOR_GRADIENTACTIVECAPTION = 27,
  COLOR_GRADIENTINACTIVECAPTION = 28,
};

extern "C" {
ZB_API BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase);
ZB_API BOOL WINAPI ValidateRect(HWND window, const RECT* rect);
ZB_API BOOL WINAPI UpdateWindow(HWND window);
ZB_API BOOL WINAPI GetUpdateRect(HWND window, LPRECT rect, BOOL erase);
ZB_API BOOL WINAPI RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags);
// BeginPaint erases (WM_ERASEBKGND) when the invalidation asked for it and validates
// the window; the context it answers is clipped to the part to paint.
ZB_API HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT paint);
ZB_API BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT* paint);

// The fixed colour table of the classic look.
ZB_API DWORD WINAPI GetSysColor(int index);
}
