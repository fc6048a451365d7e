// A fixture of the dialog library ZBQRN4DU for the interface library's sheets: the tray
// names of GetTrayID, and a DialogControl that adds two pages of its own templates to
// either sheet through the SheetState's common-UI callback, as the dialog library does.
// The pages follow the dialog library's apply protocol: each counts itself when it is
// first shown; on Apply (and on OK in the printer sheet) each counts its apply, and the
// last one copies the working settings and configuration over the saved ones and commits
// through CallBackAccess; on OK a document page only marks the changes unsaved. A page's
// button changes a setting (or a configuration word) and marks the page changed; it is
// disabled when the user may not change anything. A machine setting makes DialogControl
// offer a third page, whose template does not exist, so the sheet refuses it.
#include <common/callback_access.h>
#include <common/dialog_exports.h>
#include <common/sheet_state.h>
#include <standin/machine_settings.h>
#include <win/compstui.h>
#include <win/controls.h>
#include <win/dialog.h>
#include <win/kernel.h>
#include <win/messages.h>
#include <win/propsheet.h>
#include <win/window.h>

#include <cstring>
#include <iterator>
#include <type_traits>

namespace {

constexpr WORD kTrayNames[15] = {6090, 6091, 6092, 6094, 6095, 6093, 6097, 6096,
                                 6098, 6099, 6100, 6101, 6102, 6103, 6257};

// The pages of each sheet: their templates and the buttons that change a setting.
constexpr WORD kDocumentTemplates[] = {100, 101, 102};
constexpr WORD kPrinterTemplates[] = {110, 111, 112};  // 102 and 112 do not exist
constexpr int kCopiesButton = 1100, kOrientationButton = 1101, kOptionButton = 1110, kSecondOptionButton = 1111;
constexpr WORD kCopiesSetting = 3, kOrientationSetting = 1;

HMODULE g_self = nullptr;

SheetState* StateOf(HWND page) { return reinterpret_cast<SheetState*>(GetWindowLongW(page, DWL_USER)); }
bool IsPrinterPage(HWND page) { return GetDlgItem(page, kOptionButton) || GetDlgItem(page, kSecondOptionButton); }

void SetCurrent(SheetState* sheet, WORD setting, SHORT value) {
  if (auto* record = reinterpret_cast<NumericSetting*>(sheet->settingIndex[setting])) record->current = value;
}

void Commit(SheetState* sheet, bool printer) {
  WORD& applied = printer ? sheet->prtApplyCount : sheet->docApplyCount;
  WORD pages = printer ? sheet->prtPageCount : sheet->docPageCount;
  if (++applied != pages) return;
  memcpy(sheet->savedSettings, sheet->settings, sheet->settingsSize);
  sheet->savedPrinterConfig = sheet->printerConfig;
  if (auto commit = reinterpret_cast<PFN_CallBackAccess>(
          reinterpret_cast<void*>(GetProcAddress(sheet->interfaceModule, "CallBackAccess"))))
    commit(sheet, kCbaCommitSettings, nullptr, nullptr);
  applied = 0;
}

INT_PTR CALLBACK FixturePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* sheet = reinterpret_cast<SheetState*>(reinterpret_cast<PROPSHEETPAGEW*>(lParam)->lParam);
      SetWindowLongW(page, DWL_USER, LONG(sheet));
      ++(IsPrinterPage(page) ? sheet->prtPageCount : sheet->docPageCount);
      if (!sheet->mayChange)
        for (int id : {kCopiesButton, kOrientationButton, kOptionButton, kSecondOptionButton})
          if (HWND button = GetDlgItem(page, id)) EnableWindow(button, FALSE);
      return TRUE;
    }
    case WM_COMMAND: {
      SheetState* sheet = StateOf(page);
      if (!sheet || HIWORD(wParam) != BN_CLICKED) return FALSE;
      switch (LOWORD(wParam)) {
        case kCopiesButton: SetCurrent(sheet, kCopiesSetting, 4); break;
        case kOrientationButton: SetCurrent(sheet, kOrientationSetting, 2); break;
        case kOptionButton: sheet->printerConfig.words[1] = 0x5A5A; break;
        case kSecondOptionButton: sheet->printerConfig.words[2] = 0x0102; break;
        default: return FALSE;
      }
      SendMessageW(GetParent(page), PSM_CHANGED, WPARAM(page), 0);
      return TRUE;
    }
    case WM_NOTIFY: {
      auto* notify = reinterpret_cast<PSHNOTIFY*>(lParam);
      SheetState* sheet = StateOf(page);
      if (!sheet || notify->hdr.code != PSN_APPLY) return FALSE;
      bool ok = notify->lParam != 0;
      bool printer = IsPrinterPage(page);
      if (!ok) SendMessageW(GetParent(page), PSM_UNCHANGED, WPARAM(page), 0);
      sheet->sheetResult = sheet->unsavedChanges = 1;
      if (!ok || printer) Commit(sheet, printer);
      SetWindowLongW(page, DWL_MSGRESULT, PSNRET_NOERROR);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

ZB_EXPORT BOOL WINAPI DllInitialize(HMODULE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_self = module;
  return reason <= DLL_PROCESS_ATTACH ? TRUE : FALSE;
}

ZB_EXPORT WORD WINAPI GetTrayID(WORD sourceCode) {
  return sourceCode < std::size(kTrayNames) ? kTrayNames[sourceCode] : 0;
}

ZB_EXPORT DWORD WINAPI DialogControl(SheetState* sheet, SettingsBlockHeader*, DialogPageList, DWORD kind,
                                     HANDLE) {
  static_assert(std::is_same_v<decltype(&DialogControl), PFN_DialogControl>);
  if (!IsValidSheetState(sheet) || !sheet->pfnComPropSheet) return 1;
  const WORD* templates = LOWORD(kind) == 3 ? kPrinterTemplates : kDocumentTemplates;
  int pages = standin::MachineSetting("fixture_dialogs.third_page") ? 3 : 2;
  DWORD result = 0;
  for (int i = 0; i < pages; ++i) {
    PROPSHEETPAGEW page;
    memset(&page, 0, sizeof page);
    page.dwSize = PROPSHEETPAGEW_V2_SIZE;
    page.dwFlags = i == 0 ? DWORD(PSP_HASHELP) : 0;
    page.hInstance = g_self;
    page.pszTemplate = MAKEINTRESOURCEW(templates[i]);
    page.pfnDlgProc = FixturePageProc;
    page.lParam = LPARAM(sheet);
    if (sheet->pfnComPropSheet(sheet->comPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW, LPARAM(&page), 0) == 0) result = 1;
  }
  return result;
}
