// Messages: their numbers and records, sending (synchronous and re-entrant), posting,
// the message loop's calls and the default window procedure, timers on the stand-in's
// virtual clock, and the keyboard's key codes and state.
//
// GetMessage takes posted messages first, then input (the next action of the input
// script, standin/input_script.h), then WM_PAINT, then timers that are due. With nothing
// of these, a modal loop cancels its innermost window as Esc would; outside one,
// GetMessage answers WM_QUIT. PeekMessage never takes script input.
#pragma once

#include <win/window.h>

#pragma pack(push, 4)

// One record per message taken from the queue. With 4-byte packing, the five leading 4-byte fields
// and the 8-byte POINT make 5 × 4 + 8 = 28, so the size check below holds only where handles,
// WPARAM and LPARAM are 32 bits wide.
struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  // Often carries a pointer, whose type depends on `message`, so it must not be read before the
  // message number is known.
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
typedef MSG* LPMSG;
static_assert(sizeof(MSG) == 28);

// The header of every WM_NOTIFY record.
struct NMHDR {
  // Must stay the first member of any larger notification record: a receiver casts lParam to
  // NMHDR, reads `code`, and only then casts to the record that code implies.
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};
static_assert(sizeof(NMHDR) == 12);

// The record of WM_HELP.
struct HELPINFO {
  UINT cbSize;
  // Decides how the next two fields are read: HELPINFO_WINDOW makes them a control's id and window
  // handle, HELPINFO_MENUITEM a menu item's id and menu handle.
  int iContextType;
  int iCtrlId;
  HANDLE hItemHandle;
  DWORD_PTR dwContextId;
  POINT MousePos;
};
static_assert(sizeof(HELPINFO) == 28);
#define HELPINFO_WINDOW 0x0001
#define HELPINFO_MENUITEM 0x0002

#pragma pack(pop)

// The arguments are the window, WM_TIMER, the timer's id and the time in milliseconds. The
// CALLBACK convention is part of the type, so a function with another convention must not be cast
// to it.
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

// Typed constants rather than macros: they obey scope, still serve as case labels, and inline lets
// many sources include them without duplicate definitions.
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_SETREDRAW = 0x000B;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
// Makes GetMessage answer 0, which ends the loop. It belongs to no window, so a window procedure
// does not receive it through dispatching.
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_ACTIVATEAPP = 0x001C;
inline constexpr UINT WM_CANCELMODE = 0x001F;
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_MOUSEACTIVATE = 0x0021;
inline constexpr UINT WM_CHILDACTIVATE = 0x0022;
inline constexpr UINT WM_GETMINMAXINFO = 0x0024;
inline constexpr UINT WM_NEXTDLGCTL = 0x0028;
inline constexpr UINT WM_DRAWITEM = 0x002B;
inline constexpr UINT WM_MEASUREITEM = 0x002C;
inline constexpr UINT WM_DELETEITEM = 0x002D;
inline constexpr UINT WM_VKEYTOITEM = 0x002E;
inline constexpr UINT WM_CHARTOITEM = 0x002F;
inline constexpr UINT WM_SETFONT = 0x0030;
inline constexpr UINT WM_GETFONT = 0x0031;
inline constexpr UINT WM_QUERYDRAGICON = 0x0037;
inline constexpr UINT WM_COMPAREITEM = 0x0039;
inline constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
inline constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
inline constexpr UINT WM_KEYF1 = 0x004D;
// lParam points to an NMHDR that usually lives in the sender's stack frame, so this message is
// sent, not posted.
inline constexpr UINT WM_NOTIFY = 0x004E;
inline constexpr UINT WM_HELP = 0x0053;
inline constexpr UINT WM_NOTIFYFORMAT = 0x0055;
inline constexpr UINT WM_CONTEXTMENU = 0x007B;
inline constexpr UINT WM_STYLECHANGING = 0x007C;
inline constexpr UINT WM_STYLECHANGED = 0x007D;
inline constexpr UINT WM_GETICON = 0x007F;
inline constexpr UINT WM_SETICON = 0x0080;
// Comes before WM_CREATE, and WM_NCDESTROY comes after WM_DESTROY; per-window data is therefore
// best attached at the first and released at the last. Answering FALSE here stops the creation.
inline constexpr UINT WM_NCCREATE = 0x0081;
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_NCCALCSIZE = 0x0083;
inline constexpr UINT WM_NCHITTEST = 0x0084;
inline constexpr UINT WM_NCPAINT = 0x0085;
inline constexpr UINT WM_NCACTIVATE = 0x0086;
inline constexpr UINT WM_GETDLGCODE = 0x0087;
// The keyboard messages run without a gap from 0x0100 to 0x0107, so one first/last pair can filter
// them.
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_DEADCHAR = 0x0103;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;
inline constexpr UINT WM_SYSDEADCHAR = 0x0107;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_HSCROLL = 0x0114;
inline constexpr UINT WM_VSCROLL = 0x0115;
inline constexpr UINT WM_ENTERIDLE = 0x0121;
inline constexpr UINT WM_CHANGEUISTATE = 0x0127;
inline constexpr UINT WM_UPDATEUISTATE = 0x0128;
inline constexpr UINT WM_QUERYUISTATE = 0x0129;
inline constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
inline constexpr UINT WM_CTLCOLOREDIT = 0x0133;
inline constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
inline constexpr UINT WM_CTLCOLORBTN = 0x0135;
inline constexpr UINT WM_CTLCOLORDLG = 0x0136;
inline constexpr UINT WM_CTLCOLORSCROLLBAR = 0x0137;
inline constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
inline constexpr UINT WM_CUT = 0x0300;
inline constexpr UINT WM_COPY = 0x0301;
inline constexpr UINT WM_PASTE = 0x0302;
inline constexpr UINT WM_CLEAR = 0x0303;
inline constexpr UINT WM_UNDO = 0x0304;
// The list is not in numeric order here. A filter from WM_MOUSEMOVE to WM_RBUTTONDBLCLK (0x0200 to
// 0x0206) leaves out WM_MOUSEWHEEL at 0x020A.
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_PARENTNOTIFY = 0x0210;
inline constexpr UINT WM_CAPTURECHANGED = 0x0215;
inline constexpr UINT WM_QUERYNEWPALETTE = 0x030F;
inline constexpr UINT WM_PALETTEISCHANGING = 0x0310;
inline constexpr UINT WM_PALETTECHANGED = 0x0311;
inline constexpr UINT WM_PRINTCLIENT = 0x0318;
// Numbers from here up to 0x7FFF are private to a window class, so the same number can mean
// different things to two classes; those from WM_APP up are for the application's own use.
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

// WM_ACTIVATE states.
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2
// WM_SIZE kinds.
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2
// WM_SYSCOMMAND commands.
#define SC_SIZE 0xF000
// The low four bits of wParam are used by the system, so mask before comparing: 0xF012 & 0xFFF0
// gives 0xF010, SC_MOVE.
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_CONTEXTHELP 0xF180
// WM_NCHITTEST answers.
#define HTERROR (-2)
// Passes the hit on to a window beneath in the same thread. It is negative, so compare it as a
// signed value.
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
// Mouse key flags of mouse messages.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008

// PeekMessage options.
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// Virtual-key codes.
inline constexpr int VK_LBUTTON = 0x01;
inline constexpr int VK_RBUTTON = 0x02;
inline constexpr int VK_CANCEL = 0x03;
inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
// The Alt key. Letters and digits have no constants here because their key codes equal the ASCII
// codes of 'A' to 'Z' and '0' to '9'.
inline constexpr int VK_MENU = 0x12;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_PRIOR = 0x21;
inline constexpr int VK_NEXT = 0x22;
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_INSERT = 0x2D;
inline constexpr int VK_DELETE = 0x2E;
inline constexpr int VK_F1 = 0x70;
inline constexpr int VK_F2 = 0x71;
inline constexpr int VK_F3 = 0x72;
inline constexpr int VK_F4 = 0x73;
inline constexpr int VK_F10 = 0x79;
inline constexpr int VK_APPS = 0x5D;

extern "C" {
// The window procedure runs before this returns and may send further messages or destroy the
// window, so a caller should have its own state consistent first and not assume the handle is
// still good afterwards.
ZB_API LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
ZB_API LRESULT WINAPI SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Returns before the message is handled, so a pointer to a local variable in wParam or lParam
// would dangle by then.
ZB_API BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
ZB_API BOOL WINAPI PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The record arrives with a null hwnd, so DispatchMessage has no window to give it to; the loop
// itself must look for it.
ZB_API BOOL WINAPI PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
// Returns at once; the exit code comes back as the wParam of WM_QUIT.
ZB_API void WINAPI PostQuitMessage(int exitCode);
// The BOOL can also be -1 on an error, so loops test for > 0. `first` and `last` both 0 mean no
// filter.
ZB_API BOOL WINAPI GetMessageA(LPMSG msg, HWND window, UINT first, UINT last);
ZB_API BOOL WINAPI GetMessageW(LPMSG msg, HWND window, UINT first, UINT last);
// Answers FALSE at once when nothing matches. Since it takes no script input, a loop that only
// peeks does not move the script on to its next key or click.
ZB_API BOOL WINAPI PeekMessageA(LPMSG msg, HWND window, UINT first, UINT last, UINT remove);
ZB_API BOOL WINAPI PeekMessageW(LPMSG msg, HWND window, UINT first, UINT last, UINT remove);
// Leaves the record as it is and posts a separate character message for a key press, so it has to
// come before the dispatch of that record.
ZB_API BOOL WINAPI TranslateMessage(const MSG* msg);
ZB_API LRESULT WINAPI DispatchMessageA(const MSG* msg);
ZB_API LRESULT WINAPI DispatchMessageW(const MSG* msg);
// Used by a subclass to reach the procedure it replaced. That value may be a handle rather than a
// callable address, so it goes through here instead of being called directly.
ZB_API LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
ZB_API LRESULT WINAPI CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
ZB_API LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
ZB_API LRESULT WINAPI DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
ZB_API BOOL WINAPI InSendMessage();
ZB_API DWORD WINAPI GetMessageTime();
// Packs x in the low word and y in the high word: 0x00140064 is x 100, y 20. Both are signed, so
// take each as a short to keep negative coordinates.
ZB_API DWORD WINAPI GetMessagePos();

// Timers run on the virtual clock, which only the input script advances.
ZB_API UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc);
ZB_API BOOL WINAPI KillTimer(HWND window, UINT_PTR id);

// The state of a key as of the input message last taken from the queue: bit 15 down.
ZB_API SHORT WINAPI GetKeyState(int key);
ZB_API SHORT WINAPI GetAsyncKeyState(int key);
}
