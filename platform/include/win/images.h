// Images of the window system: icons and cursors from a module's resources (and the
// system's own), the current cursor, and loading images by kind. Resources are read
// within their size: a directory, header, colour table or bits that do not fit refuse
// the image (null).
#pragma once

#include <win/window.h>

#pragma pack(push, 2)
// An entry of an icon or cursor group resource (RT_GROUP_ICON); the image itself is the
// RT_ICON resource of id nID.
struct GRPICONDIRENTRY {
  BYTE bWidth;
  BYTE bHeight;
  BYTE bColorCount;
  BYTE bReserved;
  WORD wPlanes;
  WORD wBitCount;
  DWORD dwBytesInRes;
  WORD nID;
};
static_assert(sizeof(GRPICONDIRENTRY) == 14);
struct GRPICONDIR {
  WORD idReserved;
  WORD idType;  // 1 icons, 2 cursors
  WORD idCount;
};
static_assert(sizeof(GRPICONDIR) == 6);
#pragma pack(pop)

#define RT_CURSOR_TYPE 1
#define RT_BITMAP_TYPE 2
#define RT_ICON_TYPE 3
#define RT_DIALOG_TYPE 5
#define RT_GROUP_CURSOR_TYPE 12
#define RT_GROUP_ICON_TYPE 14

// System icons and cursors.
#define IDI_APPLICATION MAKEINTRESOURCEW(32512)
#define IDI_HAND MAKEINTRESOURCEW(32513)
#define IDI_ERROR IDI_HAND
#define IDI_QUESTION MAKEINTRESOURCEW(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEW(32515)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ASTERISK MAKEINTRESOURCEW(32516)
#define IDI_INFORMATION IDI_ASTERISK
#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_IBEAM MAKEINTRESOURCEW(32513)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
#define IDC_CROSS MAKEINTRESOURCEW(32515)
#define IDC_HAND MAKEINTRESOURCEW(32649)

// LoadImage flags.
#define LR_DEFAULTCOLOR 0x0000
#define LR_MONOCHROME 0x0001
#define LR_LOADFROMFILE 0x0010
#define LR_LOADTRANSPARENT 0x0020
#define LR_DEFAULTSIZE 0x0040
#define LR_LOADMAP3DCOLORS 0x1000
#define LR_CREATEDIBSECTION 0x2000
#define LR_SHARED 0x8000

#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003

extern "C" {
ZB_API HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name);
ZB_API HICON WINAPI LoadIconW(HINSTANCE instance, LPCWSTR name);
ZB_API HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name);
ZB_API HCURSOR WINAPI LoadCursorW(HINSTANCE instance, LPCWSTR name);
ZB_API BOOL WINAPI DestroyIcon(HICON icon);
ZB_API BOOL WINAPI DestroyCursor(HCURSOR cursor);
ZB_API HCURSOR WINAPI SetCursor(HCURSOR cursor);
ZB_API HCURSOR WINAPI GetCursor();
// IMAGE_ICON, IMAGE_CURSOR and IMAGE_BITMAP; cx, cy 0 take the image's own size (or the
// system size with LR_DEFAULTSIZE).
ZB_API HANDLE WINAPI LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);
ZB_API HANDLE WINAPI LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags);
// A bitmap resource as a DIB section with the resource's own format and colours.
ZB_API HBITMAP WINAPI LoadBitmapA(HINSTANCE instance, LPCSTR name);
ZB_API HBITMAP WINAPI LoadBitmapW(HINSTANCE instance, LPCWSTR name);
ZB_API BOOL WINAPI DrawIcon(HDC dc, int x, int y, HICON icon);
ZB_API BOOL WINAPI DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH background,
                              UINT flags);
}
