// The dialog manager: dialog templates (the extended form that the resource compiler
// writes, and the plain form), modal and modeless dialogs, dialog units, keyboard
// navigation, and the helpers over a dialog's items.
//
// A template is read within its resource: one that runs past it, has a bad signature or
// counts that do not fit is refused (DialogBoxParam answers -1, CreateDialogParam null)
// and the windows made so far are destroyed.
#pragma once

#include <win/messagebox.h>
#include <win/messages.h>

#pragma pack(push, 2)

// Fixed head of the plain template; then menu, class and title (each 0, 0xFFFF + ordinal
// or a wide string), with DS_SETFONT the point size and face, then the items, each
// aligned to a DWORD.
struct DLGTEMPLATE {
  DWORD style;
  DWORD dwExtendedStyle;
  WORD cdit;
  short x;
  short y;
  short cx;
  short cy;
};
static_assert(sizeof(DLGTEMPLATE) == 18);
struct DLGITEMTEMPLATE {
  DWORD style;
  DWORD dwExtendedStyle;
  short x;
  short y;
  short cx;
  short cy;
  WORD id;
};
static_assert(sizeof(DLGITEMTEMPLATE) == 18);

// Fixed head of the extended template (dlgVer 1, signature 0xFFFF); then menu, class and
// title, with DS_SETFONT or DS_SHELLFONT the point size, weight, italic, character set
// and face, then the items, each aligned to a DWORD: this head, class, title, and a WORD
// count of creation bytes followed by them.
struct DLGTEMPLATEEX {
  WORD dlgVer;
  WORD signature;
  DWORD helpID;
  DWORD exStyle;
  DWORD style;
  WORD cDlgItems;
  short x;
  short y;
  short cx;
  short cy;
};
static_assert(sizeof(DLGTEMPLATEEX) == 26);
struct DLGITEMTEMPLATEEX {
  DWORD helpID;
  DWORD exStyle;
  DWORD style;
  short x;
  short y;
  short cx;
  short cy;
  DWORD id;
};
static_assert(sizeof(DLGITEMTEMPLATEEX) == 24);

#pragma pack(pop)

typedef const DLGTEMPLATE* LPCDLGTEMPLATEA;
typedef const DLGTEMPLATE* LPCDLGTEMPLATEW;
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

// Dialog styles.
inline constexpr DWORD DS_ABSALIGN = 0x0001;
inline constexpr DWORD DS_SYSMODAL = 0x0002;
inline constexpr DWORD DS_3DLOOK = 0x0004;
inline constexpr DWORD DS_FIXEDSYS = 0x0008;
inline constexpr DWORD DS_NOFAILCREATE = 0x0010;
inline constexpr DWORD DS_LOCALEDIT = 0x0020;
inline constexpr DWORD DS_SETFONT = 0x0040;
inline constexpr DWORD DS_MODALFRAME = 0x0080;
inline constexpr DWORD DS_NOIDLEMSG = 0x0100;
inline constexpr DWORD DS_SETFOREGROUND = 0x0200;
inline constexpr DWORD DS_CONTROL = 0x0400;
inline constexpr DWORD DS_CENTER = 0x0800;
inline constexpr DWORD DS_CENTERMOUSE = 0x1000;
inline constexpr DWORD DS_CONTEXTHELP = 0x2000;
inline constexpr DWORD DS_SHELLFONT = DS_SETFONT | DS_FIXEDSYS;

// The dialog's longs, in the extra bytes of the dialog class.
inline constexpr int DWL_MSGRESULT = 0;
inline constexpr int DWL_DLGPROC = 4;
inline constexpr int DWL_USER = 8;
#define DLGWINDOWEXTRA 30
// The class of dialogs.
#define WC_DIALOG MAKEINTATOM(0x8002)

// Dialog manager messages.
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DM_REPOSITION (WM_USER + 2)
#define DC_HASDEFID 0x534B

// WM_GETDLGCODE answers.
inline constexpr UINT DLGC_WANTARROWS = 0x0001;
inline constexpr UINT DLGC_WANTTAB = 0x0002;
inline constexpr UINT DLGC_WANTALLKEYS = 0x0004;
inline constexpr UINT DLGC_WANTMESSAGE = 0x0004;
inline constexpr UINT DLGC_HASSETSEL = 0x0008;
inline constexpr UINT DLGC_DEFPUSHBUTTON = 0x0010;
inline constexpr UINT DLGC_UNDEFPUSHBUTTON = 0x0020;
inline constexpr UINT DLGC_RADIOBUTTON = 0x0040;
inline constexpr UINT DLGC_WANTCHARS = 0x0080;
inline constexpr UINT DLGC_STATIC = 0x0100;
inline constexpr UINT DLGC_BUTTON = 0x2000;

#define IDHELP 9

extern "C" {
ZB_API INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc,
                                      LPARAM param);
ZB_API INT_PTR WINAPI DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc,
                                      LPARAM param);
ZB_API INT_PTR WINAPI DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA dialogTemplate, HWND owner,
                                              DLGPROC proc, LPARAM param);
ZB_API INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner,
                                              DLGPROC proc, LPARAM param);
ZB_API HWND WINAPI CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc,
                                      LPARAM param);
ZB_API HWND WINAPI CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc,
                                      LPARAM param);
ZB_API HWND WINAPI CreateDialogIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA dialogTemplate, HWND parent,
                                              DLGPROC proc, LPARAM param);
ZB_API HWND WINAPI CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent,
                                              DLGPROC proc, LPARAM param);
ZB_API BOOL WINAPI EndDialog(HWND dialog, INT_PTR result);
ZB_API LRESULT WINAPI DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
ZB_API LRESULT WINAPI DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
ZB_API BOOL WINAPI IsDialogMessageA(HWND dialog, LPMSG msg);
ZB_API BOOL WINAPI IsDialogMessageW(HWND dialog, LPMSG msg);
ZB_API BOOL WINAPI MapDialogRect(HWND dialog, LPRECT rect);
ZB_API LONG WINAPI GetDialogBaseUnits();

ZB_API HWND WINAPI GetDlgItem(HWND dialog, int id);
ZB_API int WINAPI GetDlgCtrlID(HWND window);
ZB_API LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
ZB_API LRESULT WINAPI SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
ZB_API BOOL WINAPI SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
ZB_API BOOL WINAPI SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
ZB_API UINT WINAPI GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size);
ZB_API UINT WINAPI GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int size);
ZB_API BOOL WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// Leading blanks are skipped; a sign is taken when signed; the digits must run to the end
// of the text. An empty text, trailing characters or a value that does not fit answer 0
// with *translated FALSE.
ZB_API UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
ZB_API BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check);
ZB_API UINT WINAPI IsDlgButtonChecked(HWND dialog, int id);
ZB_API BOOL WINAPI CheckRadioButton(HWND dialog, int first, int last, int check);
ZB_API HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
ZB_API HWND WINAPI GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
}
