// Windows: classes, creation and destruction, the window's data (longs, text, extra
// bytes), the hierarchy of parents, children and owners, geometry on a 1024 x 768 screen
// at 96 dpi with fixed frame metrics, and the visible, enabled, focus and activation
// state. Messages and timers are in win/messages.h, dialogs in win/dialog.h, the standard
// controls in win/controls.h, painting in win/paint.h.
#pragma once

#include <win/base.h>
#include <win/gdi.h>

#pragma pack(push, 4)

// Objects of the window system.
struct HICON__;
// The tag struct is never defined, so the handle is an opaque pointer that does not convert to
// HMENU or HWND. HCURSOR is the same type as HICON, and the compiler will not notice the two being
// swapped.
typedef HICON__* HICON;
typedef HICON HCURSOR;
struct HMENU__;
typedef HMENU__* HMENU;
typedef WORD ATOM;
// These are plain 32-bit integers, wide enough for a pointer only because the size assertions
// below hold pointers to 4 bytes.
typedef int INT_PTR;
typedef unsigned int UINT_PTR;
typedef int* LPINT;

// CALLBACK fixes the calling convention. A procedure declared without it and forced in by a cast
// leaves the stack unbalanced on 32-bit x86.
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
// The procedure returns TRUE to go on with the enumeration and FALSE to stop it.
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);

// Puts the atom in the low word of a pointer whose high word is 0, which is how a class-name
// argument is told from a real string. The result has the wide type, so the A functions need a
// cast to LPCSTR.
#define MAKEINTATOM(i) ((LPWSTR)(ULONG_PTR)(WORD)(i))
// Each half is cut to 16 bits before joining, so a negative low part cannot spill into the high
// one: MAKELONG(-10, 20) gives 0x0014FFF6.
#define MAKELONG(a, b) ((LONG)(((WORD)((DWORD_PTR)(a) & 0xffff)) | ((DWORD)((WORD)((DWORD_PTR)(b) & 0xffff))) << 16))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
// The cast to short restores the sign that LOWORD drops. A low word of 0xFFF6 comes out as -10,
// where LOWORD alone would give 65526; coordinates left of or above the origin depend on this.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))

struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  // Bytes kept for each window and reached through the non-negative indexes of GetWindowLong. With
  // 8 bytes the longs lie at 0 and 4; index 8 is already past the end.
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  // Either a real brush or a system colour number plus one cast to HBRUSH. The one is added so
  // that colour 0 is not taken for a null brush.
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};
struct WNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
};
static_assert(sizeof(WNDCLASSA) == 40 && sizeof(WNDCLASSW) == 40);

struct WNDCLASSEXA {
  // The caller sets this to the size of the record, 48. This field and hIconSm at the end are the
  // two that the 40-byte WNDCLASS records lack.
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
  HICON hIconSm;
};
struct WNDCLASSEXW {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
  HICON hIconSm;
};
static_assert(sizeof(WNDCLASSEXA) == 48 && sizeof(WNDCLASSEXW) == 48);

// The record of WM_NCCREATE and WM_CREATE.
struct CREATESTRUCTA {
  // The last argument of CreateWindowEx, passed through untouched. It lets a window procedure
  // receive its object's pointer during creation, before CreateWindowEx has returned a handle.
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  // Height comes before width and y before x, the reverse of CreateWindowEx's arguments.
  // Initialising these fields by position in the argument order swaps them without a warning.
  int cy;
  int cx;
  int y;
  int x;
  // Signed here while the WS_ constants are DWORD: a WS_POPUP window has a negative style, so test
  // bits with & and do not compare for greater than 0.
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};
struct CREATESTRUCTW {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
};
static_assert(sizeof(CREATESTRUCTA) == 48 && sizeof(CREATESTRUCTW) == 48);

// The record of WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED.
struct WINDOWPOS {
  HWND hwnd;
  // The window to be placed behind, or one of the HWND_TOP family; it has no meaning when flags
  // holds SWP_NOZORDER.
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
};
static_assert(sizeof(WINDOWPOS) == 28);

#pragma pack(pop)

// Class styles.
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_DBLCLKS = 0x0008;
inline constexpr UINT CS_OWNDC = 0x0020;
inline constexpr UINT CS_CLASSDC = 0x0040;
inline constexpr UINT CS_PARENTDC = 0x0080;
inline constexpr UINT CS_NOCLOSE = 0x0200;
inline constexpr UINT CS_SAVEBITS = 0x0800;
inline constexpr UINT CS_GLOBALCLASS = 0x4000;

// Window styles.
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;
// Two bits, WS_BORDER and WS_DLGFRAME together. A window with only a border also gives a non-zero
// result for style & WS_CAPTION, so compare the masked value with WS_CAPTION itself.
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_DLGFRAME = 0x00400000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
// The same bit as WS_GROUP, as WS_MAXIMIZEBOX is the same as WS_TABSTOP. The box meaning belongs
// to windows with a caption and system menu, the other to controls in a dialog, so the bit cannot
// be read without knowing the kind of window.
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
// WS_CAPTION, WS_SYSMENU, WS_THICKFRAME and both box bits: 0xC00000 + 0x80000 + 0x40000 + 0x20000
// + 0x10000.
inline constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
// WS_POPUP, WS_BORDER and WS_SYSMENU. It has no WS_DLGFRAME, so WS_CAPTION must be added for a
// title bar.
inline constexpr DWORD WS_POPUPWINDOW = 0x80880000;
inline constexpr DWORD WS_CHILDWINDOW = WS_CHILD;
inline constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
inline constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;
inline constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;
inline constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
inline constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
inline constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
inline constexpr DWORD WS_EX_CONTEXTHELP = 0x00000400;
inline constexpr DWORD WS_EX_RIGHT = 0x00001000;
inline constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
inline constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
inline constexpr DWORD WS_EX_APPWINDOW = 0x00040000;

// Window and class longs.
inline constexpr int GWL_WNDPROC = -4;
// The predefined window longs are negative so that indexes from 0 up remain free for the class's
// own extra bytes.
inline constexpr int GWL_HINSTANCE = -6;
inline constexpr int GWL_HWNDPARENT = -8;
inline constexpr int GWL_ID = -12;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWL_USERDATA = -21;
// The class indexes reuse numbers of the window indexes: -8 is also GWL_HWNDPARENT, -12 GWL_ID,
// -16 GWL_STYLE and -20 GWL_EXSTYLE. A GCL_ value given to GetWindowLong therefore compiles and
// reads something else.
inline constexpr int GCL_MENUNAME = -8;
inline constexpr int GCL_HBRBACKGROUND = -10;
inline constexpr int GCL_HCURSOR = -12;
inline constexpr int GCL_HICON = -14;
inline constexpr int GCL_HMODULE = -16;
inline constexpr int GCL_CBWNDEXTRA = -18;
inline constexpr int GCL_CBCLSEXTRA = -20;
inline constexpr int GCL_WNDPROC = -24;
inline constexpr int GCL_STYLE = -26;
inline constexpr int GCW_ATOM = -32;
inline constexpr int GCL_HICONSM = -34;

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_NORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;
inline constexpr int SW_SHOWDEFAULT = 10;

// SetWindowPos flags and insertion places.
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
// The SWP_NO bits switch parts of the call off, so flags of 0 move, resize, reorder and activate
// at once.
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
// Makes the frame be computed again after SetWindowLong has changed a frame style. With size,
// place and order left alone the flags are 0x20 + 1 + 2 + 4 = 0x27.
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline constexpr UINT SWP_NOCOPYBITS = 0x0100;
inline constexpr UINT SWP_NOOWNERZORDER = 0x0200;
inline constexpr UINT SWP_NOSENDCHANGING = 0x0400;
inline constexpr UINT SWP_DEFERERASE = 0x2000;
inline constexpr UINT SWP_ASYNCWINDOWPOS = 0x4000;
// The same null value as HWND_DESKTOP; it means the top of the order as an insertion place and the
// screen where a window is expected.
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)(LONG_PTR)-1)
#define HWND_NOTOPMOST ((HWND)(LONG_PTR)-2)
#define HWND_DESKTOP ((HWND)0)

// GetWindow and GetAncestor relations.
inline constexpr UINT GW_HWNDFIRST = 0;
inline constexpr UINT GW_HWNDLAST = 1;
inline constexpr UINT GW_HWNDNEXT = 2;
inline constexpr UINT GW_HWNDPREV = 3;
inline constexpr UINT GW_OWNER = 4;
inline constexpr UINT GW_CHILD = 5;
inline constexpr UINT GW_ENABLEDPOPUP = 6;
inline constexpr UINT GA_PARENT = 1;
inline constexpr UINT GA_ROOT = 2;
// GA_ROOT climbs parents only, while this one also follows owners, so a dialog owned by a main
// window leads to that main window.
inline constexpr UINT GA_ROOTOWNER = 3;

// The smallest int, a marker and not a coordinate. Adding a width to it or scaling it destroys the
// marker, so compare for it before doing arithmetic.
#define CW_USEDEFAULT ((int)0x80000000)

// System metrics.
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYHSCROLL = 3;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CXDLGFRAME = 7;
inline constexpr int SM_CYDLGFRAME = 8;
// Another name for SM_CXDLGFRAME, as SM_CXSIZEFRAME is for SM_CXFRAME; a switch listing both names
// of a pair does not compile.
inline constexpr int SM_CXFIXEDFRAME = 7;
inline constexpr int SM_CYFIXEDFRAME = 8;
inline constexpr int SM_CYVTHUMB = 9;
inline constexpr int SM_CXHTHUMB = 10;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CXCURSOR = 13;
inline constexpr int SM_CYCURSOR = 14;
inline constexpr int SM_CYMENU = 15;
inline constexpr int SM_CXFULLSCREEN = 16;
inline constexpr int SM_CYFULLSCREEN = 17;
inline constexpr int SM_CYVSCROLL = 20;
inline constexpr int SM_CXHSCROLL = 21;
inline constexpr int SM_CXMIN = 28;
inline constexpr int SM_CYMIN = 29;
inline constexpr int SM_CXSIZE = 30;
inline constexpr int SM_CYSIZE = 31;
inline constexpr int SM_CXFRAME = 32;
inline constexpr int SM_CYFRAME = 33;
inline constexpr int SM_CXSIZEFRAME = 32;
inline constexpr int SM_CYSIZEFRAME = 33;
inline constexpr int SM_CXDOUBLECLK = 36;
inline constexpr int SM_CYDOUBLECLK = 37;
inline constexpr int SM_CXEDGE = 45;
inline constexpr int SM_CYEDGE = 46;
inline constexpr int SM_CXSMICON = 49;
inline constexpr int SM_CYSMICON = 50;
inline constexpr int SM_CYSMCAPTION = 51;
inline constexpr int SM_CMONITORS = 80;
inline constexpr int SM_CXFOCUSBORDER = 83;
inline constexpr int SM_CYFOCUSBORDER = 84;

// SystemParametersInfo actions answered by the stand-in.
#define SPI_GETWORKAREA 0x0030

#define ERROR_INVALID_WINDOW_HANDLE 1400
#define ERROR_INVALID_MENU_HANDLE 1401
#define ERROR_CANNOT_FIND_WND_CLASS 1407
#define ERROR_WINDOW_OF_OTHER_THREAD 1408
#define ERROR_CLASS_ALREADY_EXISTS 1410
#define ERROR_CLASS_DOES_NOT_EXIST 1411
#define ERROR_CLASS_HAS_WINDOWS 1412
#define ERROR_TLW_WITH_WSCHILD 1406
#define ERROR_INVALID_INDEX 1413
#define ERROR_CONTROL_ID_NOT_FOUND 1421

extern "C" {
// Classes are kept per (name, instance); a window's class is looked up on its instance,
// then among the global and the system classes.
ZB_API ATOM WINAPI RegisterClassA(const WNDCLASSA* wc);
ZB_API ATOM WINAPI RegisterClassW(const WNDCLASSW* wc);
ZB_API ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc);
ZB_API ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* wc);
ZB_API BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance);
ZB_API BOOL WINAPI UnregisterClassW(LPCWSTR className, HINSTANCE instance);
ZB_API BOOL WINAPI GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* wc);
ZB_API BOOL WINAPI GetClassInfoW(HINSTANCE instance, LPCWSTR className, WNDCLASSW* wc);
ZB_API int WINAPI GetClassNameA(HWND window, LPSTR buffer, int size);
ZB_API int WINAPI GetClassNameW(HWND window, LPWSTR buffer, int size);
ZB_API DWORD WINAPI GetClassLongA(HWND window, int index);
ZB_API DWORD WINAPI GetClassLongW(HWND window, int index);
// Returns the former value. The change reaches the class and so the windows that share it, unlike
// SetWindowLong, which touches one window.
ZB_API DWORD WINAPI SetClassLongA(HWND window, int index, LONG value);
ZB_API DWORD WINAPI SetClassLongW(HWND window, int index, LONG value);

// For a WS_CHILD window the menu argument carries the control's identifier cast to HMENU. Messages
// sent during creation reach the window procedure before this returns, so the caller's own copy of
// the handle is not yet set then.
ZB_API HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                                   int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
ZB_API HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                                   int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Owned windows go first, then WM_DESTROY to the window and then to its children. A
// window destroyed inside one of its own messages is freed when that message returns;
// handles are never reused, so a destroyed window's handle stays invalid.
ZB_API BOOL WINAPI DestroyWindow(HWND window);
ZB_API BOOL WINAPI IsWindow(HWND window);
ZB_API BOOL WINAPI IsWindowUnicode(HWND window);

// Indexes past the extra bytes answer 0 with ERROR_INVALID_INDEX.
ZB_API LONG WINAPI GetWindowLongA(HWND window, int index);
// 0 may be a stored value as well as a failure; clear the last error before the call and check it
// afterwards to tell them apart.
ZB_API LONG WINAPI GetWindowLongW(HWND window, int index);
// Returns the former value. When GWL_WNDPROC is replaced, that value is the procedure to which the
// new one must pass the messages it does not handle.
ZB_API LONG WINAPI SetWindowLongA(HWND window, int index, LONG value);
ZB_API LONG WINAPI SetWindowLongW(HWND window, int index, LONG value);
ZB_API WORD WINAPI GetWindowWord(HWND window, int index);
ZB_API WORD WINAPI SetWindowWord(HWND window, int index, WORD value);

// The size counts the terminator, so a buffer of 10 receives at most 9 characters and longer text
// is cut.
ZB_API int WINAPI GetWindowTextA(HWND window, LPSTR buffer, int size);
ZB_API int WINAPI GetWindowTextW(HWND window, LPWSTR buffer, int size);
// The length leaves out the terminator; allocate one character more before calling GetWindowText.
ZB_API int WINAPI GetWindowTextLengthA(HWND window);
ZB_API int WINAPI GetWindowTextLengthW(HWND window);
ZB_API BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text);
ZB_API BOOL WINAPI SetWindowTextW(HWND window, LPCWSTR text);

// Hierarchy. GetParent answers a child's parent and a popup's owner.
ZB_API HWND WINAPI GetParent(HWND window);
// Does not touch WS_CHILD or WS_POPUP; the caller must change those styles itself when a window
// turns from top-level into child or back.
ZB_API HWND WINAPI SetParent(HWND window, HWND parent);
ZB_API HWND WINAPI GetAncestor(HWND window, UINT relation);
ZB_API HWND WINAPI GetWindow(HWND window, UINT relation);
ZB_API HWND WINAPI GetTopWindow(HWND window);
ZB_API HWND WINAPI GetDesktopWindow();
ZB_API BOOL WINAPI IsChild(HWND parent, HWND window);
// Goes down through children of children too, not just the direct ones.
ZB_API BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param);
ZB_API BOOL WINAPI EnumWindows(WNDENUMPROC proc, LPARAM param);
ZB_API DWORD WINAPI GetWindowThreadProcessId(HWND window, LPDWORD processId);

// Geometry.
ZB_API BOOL WINAPI GetWindowRect(HWND window, LPRECT rect);
// Left and top are 0, so right and bottom are the width and height.
ZB_API BOOL WINAPI GetClientRect(HWND window, LPRECT rect);
ZB_API BOOL WINAPI ScreenToClient(HWND window, LPPOINT point);
ZB_API BOOL WINAPI ClientToScreen(HWND window, LPPOINT point);
// Converts in place; a null window stands for the screen. A RECT can be passed as two points with
// a count of 2.
ZB_API int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
// Takes a width and height, not a right and bottom edge: the rectangle 10, 20, 110, 70 is passed
// as 10, 20, 100, 50.
ZB_API BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
ZB_API BOOL WINAPI SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// Turns a wanted client rectangle into the window rectangle around it. Starting from 0, 0 the left
// and top can become negative, so take the size as right - left and bottom - top.
ZB_API BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
ZB_API int WINAPI GetSystemMetrics(int index);
ZB_API BOOL WINAPI SystemParametersInfoW(UINT action, UINT param, LPVOID value, UINT winIni);
ZB_API HWND WINAPI WindowFromPoint(POINT point);
// The point is relative to the parent's client area, whereas WindowFromPoint takes screen
// coordinates.
ZB_API HWND WINAPI ChildWindowFromPoint(HWND parent, POINT point);

// Rectangles.
ZB_API BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom);
ZB_API BOOL WINAPI SetRectEmpty(LPRECT rect);
ZB_API BOOL WINAPI CopyRect(LPRECT to, const RECT* from);
// Moves both opposite edges, so the width grows by twice dx: 10 to 20 with dx 3 becomes 7 to 23.
// Negative amounts shrink the rectangle.
ZB_API BOOL WINAPI InflateRect(LPRECT rect, int dx, int dy);
ZB_API BOOL WINAPI OffsetRect(LPRECT rect, int dx, int dy);
ZB_API BOOL WINAPI IsRectEmpty(const RECT* rect);
// The right and bottom edges lie outside: in a rectangle from 0 to 10, x = 9 is inside and x = 10
// is not.
ZB_API BOOL WINAPI PtInRect(const RECT* rect, POINT point);
// FALSE when the two do not overlap, with the result set to an empty rectangle.
ZB_API BOOL WINAPI IntersectRect(LPRECT out, const RECT* a, const RECT* b);
ZB_API BOOL WINAPI UnionRect(LPRECT out, const RECT* a, const RECT* b);
ZB_API BOOL WINAPI EqualRect(const RECT* a, const RECT* b);

// State.
ZB_API BOOL WINAPI ShowWindow(HWND window, int command);
// Needs WS_VISIBLE on the parents as well, so a child with the bit set still answers FALSE inside
// a hidden parent.
ZB_API BOOL WINAPI IsWindowVisible(HWND window);
// The result tells the former state, non-zero when the window was disabled before, and not whether
// the call succeeded.
ZB_API BOOL WINAPI EnableWindow(HWND window, BOOL enable);
ZB_API BOOL WINAPI IsWindowEnabled(HWND window);
ZB_API HWND WINAPI SetFocus(HWND window);
ZB_API HWND WINAPI GetFocus();
ZB_API HWND WINAPI SetActiveWindow(HWND window);
ZB_API HWND WINAPI GetActiveWindow();
ZB_API BOOL WINAPI SetForegroundWindow(HWND window);
ZB_API HWND WINAPI GetForegroundWindow();
ZB_API HWND WINAPI SetCapture(HWND window);
ZB_API HWND WINAPI GetCapture();
ZB_API BOOL WINAPI ReleaseCapture();
ZB_API BOOL WINAPI SetWindowContextHelpId(HWND window, DWORD helpId);
ZB_API DWORD WINAPI GetWindowContextHelpId(HWND window);
}
