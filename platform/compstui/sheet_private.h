// What the common property-sheet library's files share: a sheet with its pages (each
// page's record is the sheet's own copy of the caller's), the frame that shows them, and
// the tab strip along its top.
#pragma once

#include <win/compstui.h>
#include <win/controls.h>
#include <win/dialog.h>
#include <win/window.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace compstui {

struct Page {
  PROPSHEETPAGEW record{};  // the sheet's copy; WM_INITDIALOG receives its address
  std::vector<BYTE> dialogTemplate;  // the page's template, made a child dialog
  std::u16string title;
  int width = 0;
  int height = 0;
  HWND window = nullptr;  // made at the page's first activation
  bool changed = false;
};

struct Sheet {
  HANDLE handle = nullptr;
  PFNPROPSHEETUI callback = nullptr;
  PROPSHEETUI_INFO info{};
  HWND owner = nullptr;
  std::u16string caption;
  std::vector<std::unique_ptr<Page>> pages;
  HWND frame = nullptr;
  HWND tabs = nullptr;
  int current = -1;
  bool destroying = false;
  bool hasResult = false;
  LONG result = 0;
  int64_t adds = 0;  // CPSFUNC_ADD_PROPSHEETPAGEW calls so far
};

// The machine setting that makes a sheet refuse its n-th page add (from 1; 0 none).
inline constexpr const char* kRefuseAddSetting = "compstui.refuse_add";

// The module's instance (its resources and classes).
HINSTANCE Instance();

// Runs the frame of a sheet as a modal dialog of the sheet's owner; IDOK or IDCANCEL.
INT_PTR RunFrame(Sheet& sheet);

// The tab strip: its class, and the messages it answers (TCM_*), notifying its parent
// with TCN_SELCHANGING (a TRUE answer keeps the tab) and TCN_SELCHANGE.
inline constexpr const char16_t* kTabsClass = u"SheetTabs";
void RegisterTabs();
void UnregisterTabs();
#define TCM_DELETEALLITEMS (TCM_FIRST + 9)
#define TCM_SETCURSEL (TCM_FIRST + 12)
#define TCM_INSERTITEMW (TCM_FIRST + 62)
#define TCN_FIRST (0U - 550U)
#define TCN_SELCHANGE (TCN_FIRST - 1)
#define TCN_SELCHANGING (TCN_FIRST - 2)
// The height of the strip's row of tabs.
int TabRowHeight();

}  // namespace compstui
