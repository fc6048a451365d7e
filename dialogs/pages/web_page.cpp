// The Web access page of the document sheet, offered only where web access is set up for
// the printer's manufacturer: five buttons open web topics about the printer, one opens
// the URL dialog in which an administrator chooses the web-address library's
// configuration file.
#include <dialogs/dialog_messages.h>
#include <dialogs/language_library.h>
#include <dialogs/page_frame.h>
#include <dialogs/page_procedures.h>
#include <dialogs/summary_window.h>
#include <dialogs/web_access.h>
#include <dialogs/web_support.h>
#include <dialogs/window_helpers.h>
#include <win/commdlg.h>
#include <win/controls.h>
#include <win/dialog.h>
#include <win/gdi.h>
#include <win/help.h>
#include <win/kernel.h>
#include <win/messages.h>
#include <win/paint.h>
#include <win/propsheet.h>

#include <cstring>
#include <map>
#include <new>

namespace {

constexpr int kTitle = 6535, kUrlButton = 6544;
// These ids do double duty: Notify disables the buttons by them, and fnWebDlg passes the clicked
// one unchanged to OpenWebTopic.
constexpr int kTopicButtons[] = {6536, 6538, 6540, 6542, 6711};
// Pairs a placeholder control with the bitmap that Paint draws for it; InitPage hides the control
// itself.
struct Picture {
  int frame;
  WORD bitmap;
};
constexpr Picture kPictures[] = {{5252, 6537}, {5253, 6539}, {5254, 6541}, {5255, 6543}, {5256, 6712}};
constexpr WORD kUrlDialogTemplate = 5031;

const DWORD kPageHelp[] = {6536, 6600, 6538, 6602, 6540, 6601, 6542, 6603, 6711, 6652, 6544, 6604, 6535, DWORD(-1),
                           0,    0};
const DWORD kUrlHelp[] = {6546, 6650, 6545, 6651, 6547, 6651, 0, 0};

// The title fonts of the pages that are open.
std::map<HWND, HFONT> g_titleFonts;

// Runs once the page frame has accepted the page, because it needs the SheetState. If the font
// can't be created, the title keeps the dialog's own font and nothing is entered in the map.
void InitPage(HWND page, SheetState* sheet) {
  LOGFONTW font{};
  font.lfHeight = 28;
  font.lfWeight = 700;
  font.lfPitchAndFamily = 16;
  if (HFONT bold = CreateFontIndirectW(&font)) {
    // WM_SETFONT does not hand the font over to the control, so the handle is kept here until
    // WM_DESTROY deletes it.
    g_titleFonts[page] = bold;
    SendDlgItemMessageW(page, kTitle, WM_SETFONT, WPARAM(bold), TRUE);
  }
  EnsureSummaryWindow(page, sheet);
  for (const Picture& p : kPictures) ShowWindow(GetDlgItem(page, p.frame), SW_HIDE);
}

void Paint(HWND page) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(page, &paint);
  if (dc)
    for (const Picture& p : kPictures) DrawFramePicture(page, dc, p.frame, p.bitmap, false);
  // BeginPaint is paired with EndPaint even when it gave no device context and nothing was drawn.
  EndPaint(page, &paint);
}

// Answers the sheet's notifications for this page directly; the page frame's handler is called
// only for WM_INITDIALOG.
INT_PTR Notify(HWND page, SheetState* sheet, const PSHNOTIFY* notify) {
  switch (notify->hdr.code) {
    case PSN_SETACTIVE:
      if (!sheet->mayChange) {
        for (int id : kTopicButtons) EnableWindow(GetDlgItem(page, id), FALSE);
        EnableWindow(GetDlgItem(page, kUrlButton), FALSE);
      }
      return TRUE;
    case PSN_APPLY:
      // lParam is nonzero when the sheet closes through OK and zero for Apply. OK only marks the
      // result here, while Apply leaves the sheet open, so it also clears the page's changed state
      // and commits at once.
      if (notify->lParam) {
        sheet->sheetResult = sheet->unsavedChanges = 1;
      } else {
        SendMessageW(GetParent(page), PSM_UNCHANGED, WPARAM(page), 0);
        sheet->sheetResult = sheet->unsavedChanges = 1;
        CommitDocumentSheet(sheet);
      }
      return FALSE;
    case PSN_KILLACTIVE:
    case PSN_RESET:
      return FALSE;
    case PSN_HELP:
      WinHelpW(page, sheet->helpFile, HELP_FINDER, 0);
      sheet->helpOpened = 1;
      return TRUE;
    default:
      return TRUE;
  }
}

// What one opening of the URL dialog keeps; the changed mark belongs to the opening.
struct UrlDialog {
  SheetState* sheet = nullptr;
  WebAccessValues values{};
  WCHAR manufacturer[kManufacturerChars + 1] = {};
  bool changed = false;
  // True only while InitUrlDialog sets the text, so that the EN_CHANGE this raises does not set
  // the changed mark.
  bool filling = false;
};
constexpr int kPathEdit = 6545, kBrowse = 6546;
constexpr UINT kFilterString = 6533;

// Gives null before InitUrlDialog has stored the state and again after WM_DESTROY; fnURLDialog
// relies on that.
UrlDialog* DialogState(HWND dialog) { return reinterpret_cast<UrlDialog*>(GetWindowLongW(dialog, DWL_USER)); }

BOOL InitUrlDialog(HWND dialog, SheetState* sheet) {
  CentreOnParent(dialog);
  auto* state = new (std::nothrow) UrlDialog;
  if (!state) {
    ShowWebMessage(dialog, kWebFailure);
    EndDialog(dialog, 2);
    return FALSE;
  }
  state->sheet = sheet;
  // Stored before the edit is filled, since SetDlgItemTextW sends EN_CHANGE back into fnURLDialog
  // before it returns. From here on WM_DESTROY frees the state.
  SetWindowLongW(dialog, DWL_USER, LONG(reinterpret_cast<uintptr_t>(state)));
  ReadPrinterManufacturer(sheet->printer, state->manufacturer);
  // The limit leaves room for the terminating NUL in the kWebPathChars buffer that FinishUrlDialog
  // reads into.
  SendDlgItemMessageW(dialog, kPathEdit, EM_LIMITTEXT, kWebPathChars - 1, 0);
  // Zero means success. On any other result the edit stays empty, no message appears and the
  // dialog can still be used.
  if (ReadWebAccessKey(kReadConfigurationFile, &state->values, state->manufacturer) == 0) {
    // The dialog's own filling is no change of the user's.
    state->filling = true;
    SetDlgItemTextW(dialog, kPathEdit, state->values.configurationFile);
    state->filling = false;
    SendDlgItemMessageW(dialog, kPathEdit, EM_SETSEL, 0, -1);
    SetFocus(GetDlgItem(dialog, kPathEdit));
  }
  // FALSE keeps the dialog manager from moving the focus away from the path edit set above.
  return FALSE;
}

void Browse(HWND dialog, UrlDialog* state) {
  // LoadStringW is given 256 places and so returns at most 255 characters; the two extra places
  // keep the write to filter[n + 1] inside the array.
  WCHAR filter[258] = {};
  int n = LanguageLibrary() ? LoadStringW(LanguageLibrary(), kFilterString, filter, 256) : 0;
  // The string's last character is its separator; the list ends with two NULs.
  if (n > 0) {
    // Taking the separator from the string lets the resource choose it. For example, "All|*.*|"
    // has n = 8: positions 3 and 7 become NUL, and positions 8 and 9 are then cleared to end the
    // list.
    WCHAR separator = filter[n - 1];
    for (int i = 0; i < n; ++i)
      if (filter[i] == separator) filter[i] = 0;
    filter[n] = filter[n + 1] = 0;
  }
  WCHAR folder[MAX_PATH + 1] = {};
  UINT m = GetSystemDirectoryW(folder, MAX_PATH + 1);
  // When the buffer is too small, GetSystemDirectoryW returns the size it needs, so a value above
  // MAX_PATH means there is no usable path. An empty folder leaves the choice of start directory
  // to the file dialog.
  if (m > MAX_PATH) folder[0] = 0;
  WCHAR file[256] = {};
  WCHAR title[128] = {};
  OPENFILENAMEW record{};
  record.lStructSize = sizeof record;
  record.hwndOwner = dialog;
  record.lpstrFilter = n > 0 ? filter : nullptr;
  record.nFilterIndex = 1;
  record.lpstrFile = file;
  record.nMaxFile = 256;
  record.lpstrFileTitle = title;
  record.nMaxFileTitle = 128;
  record.lpstrInitialDir = folder;
  record.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  // Zero covers both cancelling and an error; the path and the changed mark then stay as they
  // were.
  if (!GetOpenFileNameW(&record)) return;
  SetDlgItemTextW(dialog, kPathEdit, file);
  state->changed = true;
}

// Writes only when something changed, so OK on an untouched dialog just ends it with 1. A failed
// write shows the message and ends it with 2, the same result as Cancel.
void FinishUrlDialog(HWND dialog, UrlDialog* state) {
  if (state->changed) {
    // Clears the whole field first, so that no tail of a longer old path remains behind the new
    // one.
    memset(state->values.configurationFile, 0, sizeof state->values.configurationFile);
    GetDlgItemTextW(dialog, kPathEdit, state->values.configurationFile, kWebPathChars);
    if (WriteWebAccessKey(&state->values, state->manufacturer, state->sheet->printer) != 0) {
      ShowWebMessage(dialog, kWebFailure);
      EndDialog(dialog, 2);
      return;
    }
  }
  EndDialog(dialog, 1);
}

}  // namespace

// Expects the SheetState as the dialog parameter. InitUrlDialog allocates the state, the commands
// work on it, and WM_DESTROY frees it however the dialog was closed.
ZB_EXPORT INT_PTR CALLBACK fnURLDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* sheet = reinterpret_cast<SheetState*>(lParam);
    if (!IsValidSheetState(sheet)) {
      EndDialog(dialog, 2);
      return FALSE;
    }
    return InitUrlDialog(dialog, sheet);
  }
  UrlDialog* state = DialogState(dialog);
  // Handled ahead of the null check: deleting a null state does nothing, and clearing the slot
  // makes later messages return at that check.
  if (message == WM_DESTROY) {
    delete state;
    SetWindowLongW(dialog, DWL_USER, 0);
    return FALSE;
  }
  // Messages such as WM_SETFONT arrive before WM_INITDIALOG, when there is no state yet.
  if (!state) return FALSE;
  if (ShowContextHelp(message, wParam, lParam, state->sheet->helpFile, kUrlHelp)) return TRUE;
  if (message != WM_COMMAND) return FALSE;
  switch (LOWORD(wParam)) {
    case kPathEdit:
      // Selects the whole path whenever the edit gains the focus, so typing replaces it.
      if (HIWORD(wParam) == EN_SETFOCUS) SendDlgItemMessageW(dialog, kPathEdit, EM_SETSEL, 0, -1);
      else if (HIWORD(wParam) == EN_CHANGE && !state->filling) state->changed = true;
      return TRUE;
    case kBrowse:
      Browse(dialog, state);
      return TRUE;
    case IDOK:
      FinishUrlDialog(dialog, state);
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, 2);
      return TRUE;
    default:
      return FALSE;
  }
}

ZB_PAGE_PROC(fnWebDlg) {
  if (message == WM_INITDIALOG) {
    INT_PTR result = FALSE;
    if (!HandlePageFrameMessage(page, message, wParam, lParam, PageRole::Document, &result)) return FALSE;
    InitPage(page, PageSheetState(page));
    return result;
  }
  // Comes before the SheetState check, so the title font is deleted even when the page has no
  // state.
  if (message == WM_DESTROY) {
    auto font = g_titleFonts.find(page);
    if (font != g_titleFonts.end()) {
      DeleteObject(font->second);
      g_titleFonts.erase(font);
    }
    if (SheetState* sheet = PageSheetState(page)) {
      if (sheet->summaryWindow) DestroyWindow(sheet->summaryWindow);
      // The SheetState can outlive this page, so it must not keep the handle of a destroyed
      // window.
      sheet->summaryWindow = nullptr;
    }
    return FALSE;
  }
  SheetState* sheet = PageSheetState(page);
  if (!sheet) return FALSE;
  switch (message) {
    case WM_PAINT:
      Paint(page);
      return TRUE;
    case WM_HELP:
    case WM_CONTEXTMENU:
      return ShowContextHelp(message, wParam, lParam, sheet->helpFile, kPageHelp) ? TRUE : FALSE;
    case WM_COMMAND:
      if (HIWORD(wParam) != BN_CLICKED) return FALSE;
      if (LOWORD(wParam) == kUrlButton) {
        // The dialog's result is ignored because FinishUrlDialog has already written any change
        // and reported a failure.
        DialogBoxParamW(LanguageLibrary(), MAKEINTRESOURCEW(kUrlDialogTemplate), GetParent(page), fnURLDialog,
                        LPARAM(sheet));
        return TRUE;
      }
      for (int id : kTopicButtons)
        if (LOWORD(wParam) == id) {
          OpenWebTopic(page, id, sheet);
          return TRUE;
        }
      return FALSE;
    case WM_NOTIFY:
      if (auto* notify = reinterpret_cast<const PSHNOTIFY*>(lParam)) return Notify(page, sheet, notify);
      return FALSE;
    default:
      return FALSE;
  }
}
