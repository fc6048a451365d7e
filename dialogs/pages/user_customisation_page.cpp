// The User customisation page of the printer sheet: the printer's user papers and custom
// forms, listed together and made, edited and deleted in their dialogs; the watermark
// editor and delete dialog; and four operations of the printer toolkit, started through
// the interface library. The page changes no setting: everything it does is stored at
// once by the dialogs and the toolkit. It owns nothing but the SheetState pointer in its
// user data.
#include <common/toolkit.h>
#include <dialogs/custom/paper_dialogs.h>
#include <dialogs/dialog_messages.h>
#include <dialogs/language_library.h>
#include <dialogs/page_frame.h>
#include <dialogs/page_procedures.h>
#include <dialogs/page_settings.h>
#include <dialogs/setting_records.h>
#include <win/controls.h>
#include <win/dialog.h>
#include <win/kernel.h>
#include <win/messagebox.h>
#include <win/messages.h>
#include <win/propsheet.h>

#include <initializer_list>
#include <string>

using namespace paper_dialogs;
namespace sr = setting_records;

namespace {

constexpr int kListLabel = 6428, kNewPaper = 6431, kNewForm = 6432, kEdit = 6433, kDelete = 6434;
constexpr int kFontLabel = 6418, kDownloadLabel = 6419, kFontManager = 6349, kStorage = 6397, kDownloadFonts = 6361,
              kDownloadOverlays = 6362, kWatermarkGroup = 6425, kEditWatermarks = 6426, kDeleteWatermarks = 6427,
              kFocusButton = 6283;
constexpr WORD kPaperSizeTemplate = 5026, kAssociationTemplate = 5027, kWatermarkTemplate = 5024,
               kWatermarkDeleteTemplate = 5025;
constexpr UINT kDeleteQuestion = 6586, kDeleteCaption = 6525;
constexpr WORD kOption1 = 51, kOption2 = 52, kPaperHandling = 81;
constexpr WORD kCustomSizesWithXl = 0x8000;
constexpr WORD kToolkitButtonsOff = 0x0004;  // modelWord26
constexpr WORD kXlLanguage = 2;
constexpr WORD kUserPaperLimit = 8, kCustomFormLimit = 32;
constexpr size_t kInstalledFlagOffset = 10;  // the word after a setting's default

const DWORD kHelpTable[] = {6428, 1814, 6429, 1814, 6430, 1815, 6431, 1816, 6432, 1817, 6433, 1818, 6434, 1819,
                            6418, 1809, 6349, 1802, 6397, 1803, 6419, 1810, 6361, 1804, 6362, 1805, 6425, 1811,
                            6426, 1812, 6427, 1813, 6283, 1011, 0,    0};

void Enable(HWND page, int id, bool on) { EnableWindow(GetDlgItem(page, id), on ? TRUE : FALSE); }

bool CustomFormId(WORD id) { return id >= kFirstCustomForm && id <= kLastCustomForm; }

// Printer language 2 (PCL XL) takes custom paper sizes only where the paper-handling word
// says so.
bool CustomSizesRefused(const SheetState* sheet) {
  return SettingValueOr(sheet, sr::kLanguage, 0) == kXlLanguage &&
         !(SettingValueOr(sheet, kPaperHandling, 0) & kCustomSizesWithXl);
}

void FillList(HWND page, SheetState* sheet) {
  if (!FindCallBackAccess(sheet)) return;
  SendDlgItemMessageA(page, kPageList, LB_RESETCONTENT, 0, 0);
  int papers = 0, forms = 0;
  // A record without an id can be neither edited nor deleted by it (a delete of id 0
  // would take the table's first record): it is not offered.
  auto add = [page](const ListedRecord& r) {
    if (r.id == 0) return;
    LRESULT item = SendDlgItemMessageA(page, kPageList, LB_ADDSTRING, 0, LPARAM(r.name.c_str()));
    if (item >= 0) SendDlgItemMessageA(page, kPageList, LB_SETITEMDATA, WPARAM(item), r.id);
  };
  for (const ListedRecord& r : ListStored(sheet, kCbaListUserDefForms)) {
    add(r);
    if (r.id >= kFirstUserPaper && r.id <= kLastUserPaper) ++papers;
  }
  for (const ListedRecord& r : ListStored(sheet, kCbaListUserAssocForms)) {
    add(r);
    if (CustomFormId(r.id)) ++forms;
  }
  SendDlgItemMessageA(page, kPageList, LB_SETCURSEL, 0, 0);
  Enable(page, kNewPaper, papers < kUserPaperLimit && !CustomSizesRefused(sheet));
  Enable(page, kNewForm, forms < kCustomFormLimit);
  bool entries = SendDlgItemMessageA(page, kPageList, LB_GETCOUNT, 0, 0) > 0;
  Enable(page, kEdit, entries);
  Enable(page, kDelete, entries);
}

// Opens a paper dialog modally on the sheet frame; the list follows what it stored.
void OpenPaperDialog(HWND page, SheetState* sheet, bool customForm, DWORD command) {
  PaperDialogParameter parameter{sheet, page, command};
  INT_PTR result = DialogBoxParamW(LanguageLibrary(), MAKEINTRESOURCEW(customForm ? kAssociationTemplate : kPaperSizeTemplate),
                                   GetParent(page), customForm ? UserPaperAssocDlgProc : UserPaperSizeDlgProc,
                                   LPARAM(&parameter));
  if (result == IDOK) FillList(page, sheet);
}

// The watermark dialogs, with the SheetState as their parameter.
void OpenWatermarkDialog(HWND page, SheetState* sheet, WORD templateId, const char* procedure) {
  auto proc = reinterpret_cast<DLGPROC>(reinterpret_cast<void*>(GetProcAddress(DialogLibraryModule(), procedure)));
  if (proc) DialogBoxParamW(LanguageLibrary(), MAKEINTRESOURCEW(templateId), GetParent(page), proc, LPARAM(sheet));
}

// A user paper is one of the user-paper table: a custom form's id is 640 to 671, so a
// stored paper with an id past its range is still edited and deleted as a paper.
void DeleteSelected(HWND page, SheetState* sheet) {
  LRESULT item = SendDlgItemMessageW(page, kPageList, LB_GETCURSEL, 0, 0);
  if (item < 0) return;
  LRESULT length = SendDlgItemMessageW(page, kPageList, LB_GETTEXTLEN, WPARAM(item), 0);
  std::u16string name(size_t(length > 0 ? length : 0) + 1, u'\0');
  if (length > 0) SendDlgItemMessageW(page, kPageList, LB_GETTEXT, WPARAM(item), LPARAM(name.data()));
  WCHAR format[256] = {}, caption[128] = {}, question[384];
  LoadStringW(LanguageLibrary(), kDeleteQuestion, format, 256);
  LoadStringW(LanguageLibrary(), kDeleteCaption, caption, 128);
  FormatWarningText(format, name.c_str(), question, sizeof question / sizeof *question);
  if (MessageBoxW(page, question, caption, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  WORD id = WORD(SendDlgItemMessageW(page, kPageList, LB_GETITEMDATA, WPARAM(item), 0));
  if (PFN_CallBackAccess access = FindCallBackAccess(sheet))
    access(sheet, CustomFormId(id) ? kCbaDeleteUserAssocForm : kCbaDeleteUserDefForm, &id, nullptr);
  FillList(page, sheet);
  SetFocus(GetDlgItem(page, kPageList));
}

WORD InstalledFlag(const SheetState* sheet, WORD id) {
  WORD flag = 0;
  if (const SettingRecordHeader* record = sr::Working(sheet, id, kInstalledFlagOffset + sizeof(WORD)))
    sr::WordAt(record, kInstalledFlagOffset, &flag);
  return flag;
}

void StartToolkit(HWND page, SheetState* sheet, WORD operation, WORD language) {
  if (!sheet->interfaceModule) return;
  auto util = reinterpret_cast<PFN_CallToolKitUtil>(
      reinterpret_cast<void*>(GetProcAddress(sheet->interfaceModule, "CallToolKitUtil")));
  if (!util) return;
  util(GetParent(page), sheet->printerNameA, operation, nullptr, InstalledFlag(sheet, kOption1),
       InstalledFlag(sheet, kOption2), language);
}

WORD DownloadLanguage(const SheetState* sheet) { return SettingValueOr(sheet, sr::kLanguage, 0) == kXlLanguage ? 6 : 5; }

BOOL OnCommand(HWND page, SheetState* sheet, int id, UINT code) {
  if (code != BN_CLICKED) return FALSE;
  switch (id) {
    case kNewPaper: OpenPaperDialog(page, sheet, false, kNewPaperCommand); return TRUE;
    case kNewForm: OpenPaperDialog(page, sheet, true, kNewFormCommand); return TRUE;
    case kEdit: {
      WORD selected = 0;
      if (SelectedPageId(page, &selected)) OpenPaperDialog(page, sheet, CustomFormId(selected), kEditCommand);
      return TRUE;
    }
    case kDelete: DeleteSelected(page, sheet); return TRUE;
    case kEditWatermarks: OpenWatermarkDialog(page, sheet, kWatermarkTemplate, "WatermarkDlgProc"); return TRUE;
    case kDeleteWatermarks: OpenWatermarkDialog(page, sheet, kWatermarkDeleteTemplate, "fnWatermarkDelDlg"); return TRUE;
    case kDownloadFonts: StartToolkit(page, sheet, 2, DownloadLanguage(sheet)); return TRUE;
    case kDownloadOverlays: StartToolkit(page, sheet, 3, DownloadLanguage(sheet)); return TRUE;
    case kFontManager: StartToolkit(page, sheet, 4, 5); return TRUE;
    case kStorage: StartToolkit(page, sheet, 6, 5); return TRUE;
    case kFocusButton: SetFocus(GetDlgItem(page, kFocusButton)); return TRUE;
    default: return FALSE;
  }
}

void Activate(HWND page, const SheetState* sheet) {
  if (sheet->modelWord26 & kToolkitButtonsOff) {
    Enable(page, kFontManager, false);
    Enable(page, kStorage, false);
  }
  if (CustomSizesRefused(sheet)) Enable(page, kNewPaper, false);
  if (sheet->mayChange) return;
  for (int id : {kFontLabel, kFontManager, kStorage, kDownloadLabel, kDownloadFonts, kDownloadOverlays, kFocusButton,
                 kWatermarkGroup, kEditWatermarks, kDeleteWatermarks})
    Enable(page, id, false);
  for (int id = kListLabel; id <= kDelete; ++id) Enable(page, id, false);
}

}  // namespace

ZB_PAGE_PROC(UserCustDlgProc) {
  INT_PTR result = FALSE;
  if (message == WM_INITDIALOG) {
    if (!HandlePageFrameMessage(page, message, wParam, lParam, PageRole::Printer, &result)) return FALSE;
    FillList(page, PageSheetState(page));
    return result;
  }
  SheetState* sheet = PageSheetState(page);
  if (!sheet) return FALSE;
  switch (message) {
    case WM_NOTIFY: {
      if (HandlePageFrameMessage(page, message, wParam, lParam, PageRole::Printer, &result)) return result;
      auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (!header || header->code != PSN_SETACTIVE) return FALSE;
      Activate(page, sheet);
      SetWindowLongW(page, DWL_MSGRESULT, 0);
      return TRUE;
    }
    case WM_COMMAND: return OnCommand(page, sheet, LOWORD(wParam), HIWORD(wParam));
    case WM_HELP:
    case WM_CONTEXTMENU: return ShowContextHelp(message, wParam, lParam, sheet->helpFile, kHelpTable) ? TRUE : FALSE;
    default: return FALSE;
  }
}
