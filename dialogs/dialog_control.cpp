// DialogControl: adds the pages of a sheet through the SheetState's common-UI callback,
// one per slot of the sheet that both the model's page list (a template id) and the
// sheet's page flags allow. The web-access page is added only where web access is on
// for the printer's manufacturer.
#include <common/dialog_exports.h>
#include <common/sheet_state.h>
#include <dialogs/language_library.h>
#include <dialogs/page_procedures.h>
#include <dialogs/web_support.h>
#include <ui/settings/spooler_lock.h>
#include <win/compstui.h>
#include <win/propsheet.h>

#include <cstring>
#include <type_traits>

namespace {

// The page flags the interface library fills in.
constexpr WORD kPageLeftOut = 0;
constexpr WORD kPageWithHelp = 1;
constexpr WORD kPageWithoutHelp = 2;
constexpr WORD kWebPage = 3;

constexpr DWORD kDocumentSheetKind = 10;
constexpr DWORD kPrinterSheetKind = 3;

// Each page is described in the record's 48-byte form (with header title and subtitle).
static_assert(offsetof(PROPSHEETPAGEW, hActCtx) == PROPSHEETPAGEW_V2_SIZE);
static_assert(offsetof(PROPSHEETPAGEW, pszHeaderSubTitle) + sizeof(LPCWSTR) == 48);

constexpr DLGPROC kDocumentPages[kDocumentPageSlots] = {
    SetupDlgProc,   PaperDlgProc,    GraphicsDlgProc, FontDlgProc, OverlayDlgProc,
    ColorDlgProc,   AdvColorDlgProc, CnfgDlgProc,     fnWebDlg,    AboutDlgProc,
};
constexpr DLGPROC kPrinterPages[kPrinterPageSlots] = {DeviceDlgProc, UserCustDlgProc, AboutDlgProc};

}  // namespace

ZB_EXPORT DWORD WINAPI DialogControl(SheetState* sheet, SettingsBlockHeader*, DialogPageList pages, DWORD kind,
                                     HANDLE printer) {
  static_assert(std::is_same_v<decltype(&DialogControl), PFN_DialogControl>);
  DWORD slots = LOWORD(kind);
  if (!IsValidSheetState(sheet) || !sheet->pfnComPropSheet || (slots != kDocumentSheetKind && slots != kPrinterSheetKind))
    return 1;
  bool document = slots == kDocumentSheetKind;
  WCHAR manufacturer[kManufacturerChars + 1] = {};
  if (document) ReadPrinterManufacturer(printer, manufacturer);
  const WORD* templates = pages.templates + (document ? 0 : kPrinterPageFirst);
  const DLGPROC* procedures = document ? kDocumentPages : kPrinterPages;

  PROPSHEETPAGEW records[kDocumentPageSlots];
  memset(records, 0, sizeof records);
  int filled = 0;
  for (DWORD i = 0; i < slots; ++i) {
    WORD flag = sheet->pageFlags[i], id = templates[i];
    if (flag == kPageLeftOut || id == 0) continue;
    if (document && flag == kWebPage && !IsWebSupported(manufacturer)) continue;
    PROPSHEETPAGEW& record = records[filled++];
    record.dwSize = PROPSHEETPAGEW_V2_SIZE;
    bool help = document ? flag != kPageWithoutHelp : flag == kPageWithHelp;
    record.dwFlags = help ? DWORD(PSP_HASHELP) : 0;
    record.hInstance = LanguageLibrary();
    record.pszTemplate = MAKEINTRESOURCEW(id);
    record.pfnDlgProc = procedures[i];
    record.lParam = LPARAM(sheet);
  }
  DWORD result = 0;
  for (int i = 0; i < filled; ++i)
    if (sheet->pfnComPropSheet(sheet->comPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW, LPARAM(&records[i]), 0) == 0)
      result = 1;
  return result;
}
