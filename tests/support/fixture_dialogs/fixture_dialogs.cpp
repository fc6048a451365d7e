// A fixture of the dialog library ZBQRN4DU for the interface library's sheets: the tray
// names of GetTrayID, and a DialogControl that adds two pages of its own to either sheet
// through the SheetState's common-UI callback, as the dialog library does. A machine
// setting makes it offer a third page, which a test's sheet refuses.
#include <common/dialog_exports.h>
#include <common/sheet_state.h>
#include <standin/machine_settings.h>
#include <win/compstui.h>

#include <cstring>
#include <iterator>
#include <type_traits>

namespace {

constexpr WORD kTrayNames[15] = {6090, 6091, 6092, 6094, 6095, 6093, 6097, 6096,
                                 6098, 6099, 6100, 6101, 6102, 6103, 6257};

// The page record in its 48-byte form.
struct PageRecord {
  DWORD dwSize;
  DWORD dwFlags;
  HINSTANCE hInstance;
  LPCWSTR pszTemplate;
  void* hIcon;
  LPCWSTR pszTitle;
  void* pfnDlgProc;
  LPARAM lParam;
  void* pfnCallback;
  UINT* pcRefParent;
  LPCWSTR pszHeaderTitle;
  LPCWSTR pszHeaderSubTitle;
};
static_assert(sizeof(PageRecord) == 48);
constexpr DWORD kHasHelp = 0x20;

HMODULE g_self = nullptr;

LONG_PTR CALLBACK FixturePageProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

}  // namespace

ZB_EXPORT BOOL WINAPI DllInitialize(HMODULE module, DWORD reason, LPVOID) {
  if (reason == 1) g_self = module;
  return reason <= 1 ? TRUE : FALSE;
}

ZB_EXPORT WORD WINAPI GetTrayID(WORD sourceCode) {
  return sourceCode < std::size(kTrayNames) ? kTrayNames[sourceCode] : 0;
}

ZB_EXPORT DWORD WINAPI DialogControl(SheetState* sheet, SettingsBlockHeader*, DialogPageList, DWORD kind,
                                     HANDLE) {
  static_assert(std::is_same_v<decltype(&DialogControl), PFN_DialogControl>);
  if (!IsValidSheetState(sheet) || !sheet->pfnComPropSheet) return 1;
  int pages = standin::MachineSetting("fixture_dialogs.third_page") ? 3 : 2;
  DWORD result = 0;
  for (int i = 0; i < pages; ++i) {
    PageRecord page;
    memset(&page, 0, sizeof page);
    page.dwSize = sizeof page;
    page.dwFlags = i == 0 ? kHasHelp : 0;
    page.hInstance = g_self;
    page.pszTemplate = MAKEINTRESOURCEW(100 + i + (kind == 3 ? 10 : 0));
    page.pfnDlgProc = reinterpret_cast<void*>(&FixturePageProc);
    page.lParam = LPARAM(sheet);
    if (sheet->pfnComPropSheet(sheet->comPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW, LPARAM(&page), 0) == 0) result = 1;
  }
  return result;
}
