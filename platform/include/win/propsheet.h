// Property sheets: the page record (PROPSHEETPAGE, in its 40, 48, 52 and 56-byte forms),
// the notifications a sheet sends its pages and the messages pages send the sheet. The
// sheet itself is the common property-sheet library's (win/compstui.h).
#pragma once

#include <win/dialog.h>

#pragma pack(push, 4)

struct _PSP;
typedef _PSP* HPROPSHEETPAGE;
struct PROPSHEETPAGEW;
typedef UINT(CALLBACK* LPFNPSPCALLBACKW)(HWND, UINT, PROPSHEETPAGEW*);

struct PROPSHEETPAGEW {
  DWORD dwSize;
  DWORD dwFlags;
  HINSTANCE hInstance;
  union {
    LPCWSTR pszTemplate;
    LPCDLGTEMPLATEW pResource;
  };
  union {
    HICON hIcon;
    LPCWSTR pszIcon;
  };
  LPCWSTR pszTitle;
  DLGPROC pfnDlgProc;
  LPARAM lParam;
  LPFNPSPCALLBACKW pfnCallback;
  UINT* pcRefParent;
  LPCWSTR pszHeaderTitle;
  LPCWSTR pszHeaderSubTitle;
  HANDLE hActCtx;
  void* hbmHeader;
};
typedef PROPSHEETPAGEW* LPPROPSHEETPAGEW;
static_assert(sizeof(PROPSHEETPAGEW) == 56);
static_assert(offsetof(PROPSHEETPAGEW, pcRefParent) == 36);
static_assert(offsetof(PROPSHEETPAGEW, pszHeaderTitle) == 40);
static_assert(offsetof(PROPSHEETPAGEW, hActCtx) == 48);
// The sizes of the page record's forms.
#define PROPSHEETPAGEW_V1_SIZE 40
#define PROPSHEETPAGEW_V2_SIZE 48
#define PROPSHEETPAGEW_V3_SIZE 52
#define PROPSHEETPAGEW_V4_SIZE 56

// The record of a sheet's WM_NOTIFY to a page.
struct PSHNOTIFY {
  NMHDR hdr;
  LPARAM lParam;
};
static_assert(sizeof(PSHNOTIFY) == 16);

#pragma pack(pop)

// Page flags.
enum : DWORD {
  PSP_DEFAULT = 0x0000,
  PSP_DLGINDIRECT = 0x0001,
  PSP_USEHICON = 0x0002,
  PSP_USEICONID = 0x0004,
  PSP_USETITLE = 0x0008,
  PSP_RTLREADING = 0x0010,
  PSP_HASHELP = 0x0020,
  PSP_USEREFPARENT = 0x0040,
  PSP_USECALLBACK = 0x0080,
  PSP_PREMATURE = 0x0400,
  PSP_HIDEHEADER = 0x0800,
  PSP_USEHEADERTITLE = 0x1000,
  PSP_USEHEADERSUBTITLE = 0x2000,
};

// Notifications to the pages (WM_NOTIFY with a PSHNOTIFY).
#define PSN_FIRST (0U - 200U)
#define PSN_SETACTIVE (PSN_FIRST - 0)
#define PSN_KILLACTIVE (PSN_FIRST - 1)
#define PSN_APPLY (PSN_FIRST - 2)
#define PSN_RESET (PSN_FIRST - 3)
#define PSN_HELP (PSN_FIRST - 5)
#define PSN_QUERYCANCEL (PSN_FIRST - 9)
#define PSNRET_NOERROR 0
#define PSNRET_INVALID 1
#define PSNRET_INVALID_NOCHANGEPAGE 2

// Messages to the sheet.
#define PSM_SETCURSEL (WM_USER + 101)
#define PSM_CHANGED (WM_USER + 104)
#define PSM_CANCELTOCLOSE (WM_USER + 107)
#define PSM_UNCHANGED (WM_USER + 109)
#define PSM_PRESSBUTTON (WM_USER + 113)
#define PSM_GETTABCONTROL (WM_USER + 116)
#define PSM_GETCURRENTPAGEHWND (WM_USER + 118)
#define PSBTN_OK 3
#define PSBTN_APPLYNOW 4
#define PSBTN_CANCEL 5
#define PSBTN_HELP 6
// The sheet's Apply button.
#define ID_APPLY_NOW 0x3021

// The sheet's tab strip answers these about its tabs.
#define TCM_FIRST 0x1300
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_GETITEMRECT (TCM_FIRST + 10)
#define TCM_GETCURSEL (TCM_FIRST + 11)
#define TCM_GETITEMW (TCM_FIRST + 60)
#define TCIF_TEXT 0x0001
#pragma pack(push, 4)
struct TCITEMW {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};
static_assert(sizeof(TCITEMW) == 28);
#pragma pack(pop)
