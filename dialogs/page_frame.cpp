// The page framework: the apply protocol, help, and the routines the pages share.
//
// Each page counts itself in its sheet's page count when it is first shown. On Apply
// every shown page counts its apply; the last one copies the working settings block and
// printer configuration over the saved ones and commits through CallBackAccess. On OK a
// printer page does the same, while a document page only marks the changes unsaved: the
// interface library stores them when the sheet closes.
#include <dialogs/page_frame.h>

#include <common/settings_block.h>
#include <common/table_records.h>
#include <dialogs/dialog_messages.h>
#include <dialogs/summary_window.h>
#include <win/controls.h>
#include <win/dialog.h>
#include <win/help.h>
#include <win/kernel.h>
#include <win/messages.h>
#include <win/paint.h>
#include <win/propsheet.h>

#include <cstring>

namespace {

// Settings the layout preview shows.
constexpr WORD kOrientationSetting = 1;
// The ids below index the sheet's settingIndex; UpdateLayoutPreview reads each record and passes
// its value to the preview control.
constexpr WORD kPaperSetting = 2;
constexpr WORD kAlternateWatermarkSetting = 26;
constexpr WORD kPreviewSetting19 = 19;
constexpr WORD kPagesPerSheetSetting = 47;
constexpr WORD kWatermarkSetting = 62;
constexpr WORD kPageBorderSetting = 71;
constexpr WORD kFirstEnvelopePaper = 19;
constexpr WORD kLastEnvelopePaper = 38;
// Both offsets count from the start of the record, header included, and each leads to a WORD with
// a watermark id.
constexpr size_t kFirstWatermarkOffset = 10;
constexpr size_t kSecondWatermarkOffset = 14;

// A setting's record in the working block, when it holds `bytes` bytes.
const BYTE* RecordOf(const SheetState* sheet, WORD id, size_t bytes) {
  // Ids outside the index, settings without a record and records that are too short all answer
  // null. `bytes` includes the header: the watermark setting needs 14 + 2 = 16 bytes for its
  // second id.
  const SettingRecordHeader* record = id < kSettingSlots ? sheet->settingIndex[id] : nullptr;
  if (!record || record->size < bytes) return nullptr;
  return reinterpret_cast<const BYTE*>(record);
}

// Reads the WORD that follows the record header. On failure `value` is left as it was, so a caller
// that uses it regardless must set it beforehand.
bool CurrentValue(const SheetState* sheet, WORD id, WORD* value) {
  const BYTE* record = RecordOf(sheet, id, sizeof(SettingRecordHeader) + sizeof(WORD));
  if (!record) return false;
  memcpy(value, record + sizeof(SettingRecordHeader), sizeof *value);
  return true;
}

// Tells whether a page belongs to the document counters rather than the printer ones. The About
// page occurs in both kinds of sheet and follows the sheet it is in. Counting at start-up and
// counting at apply must both use this answer; otherwise the two counters of a sheet would never
// meet and nothing would be committed.
bool Counts(PageRole role, const SheetState* sheet) {
  return role == PageRole::Document || role == PageRole::Configurations ||
         (role == PageRole::About && sheet->isDocumentSheet);
}

void Commit(SheetState* sheet, WORD& applied, WORD pages) {
  // With three shown pages the first two calls only count, to 1 and 2. The third reaches 3,
  // commits and sets the counter back to 0 for the next Apply.
  if (++applied != pages) return;
  memcpy(sheet->savedSettings, sheet->settings, sheet->settingsSize);
  sheet->savedPrinterConfig = sheet->printerConfig;
  // The saved copies are written before the callback is told to commit. Without the interface
  // module or its export the callback is left out, but the saved copies stay updated.
  if (PFN_CallBackAccess access = FindCallBackAccess(sheet)) access(sheet, kCbaCommitSettings, nullptr, nullptr);
  applied = 0;
}

INT_PTR Apply(HWND page, SheetState* sheet, PageRole role, bool ok) {
  bool document = Counts(role, sheet);
  HWND frame = GetParent(page);
  // This role counts its apply on OK as well as on Apply, and it leaves the sheet's result and its
  // mark of unsaved changes alone.
  if (role == PageRole::Configurations) {
    CommitDocumentSheet(sheet);
    SendMessageW(frame, PSM_UNCHANGED, WPARAM(page), 0);
  } else {
    if (!ok) SendMessageW(frame, PSM_UNCHANGED, WPARAM(page), 0);
    sheet->sheetResult = sheet->unsavedChanges = 1;
    // Only a document page closed with OK skips the commit; on Apply, or in a printer page, the
    // matching counter advances.
    if (!ok || !document) (document ? CommitDocumentSheet : CommitPrinterSheet)(sheet);
  }
  // A dialog procedure cannot return a notification's result directly: it goes into DWL_MSGRESULT,
  // and TRUE tells the dialog manager to use it.
  SetWindowLongW(page, DWL_MSGRESULT, PSNRET_NOERROR);
  return TRUE;
}

// The watermark of the preview buffer `slot`: the stored one, or the default font when
// there is none.
void PrepareWatermark(SheetState* sheet, PFN_CallBackAccess access, int slot, WORD id) {
  auto* w = reinterpret_cast<WatermarkDefinition*>(sheet->previewWatermarks[slot]);
  // A preview slot without a buffer is skipped.
  if (!w) return;
  memset(w, 0, sizeof *w);
  w->id = id;
  w->intensity = 4;
  // `found` starts at 0, so a callback that does not set it leads to the default font.
  WORD found = 0;
  access(sheet, kCbaGetWatermark, w, &found);
  // The control reads the texts as strings: they end within their fields.
  w->name[sizeof w->name - 1] = 0;
  w->text[sizeof w->text - 1] = 0;
  w->font.lfFaceName[LF_FACESIZE - 1] = 0;
  if (found != 0) return;
  // Only the font is replaced; the id, the intensity and the texts stay as they are after the
  // callback.
  memset(&w->font, 0, sizeof w->font);
  w->font.lfHeight = 1440;
  // Escapement counts tenths of a degree, so 450 slants the text by 45 degrees.
  w->font.lfEscapement = 450;
  w->font.lfWeight = 400;
  w->font.lfPitchAndFamily = 0x22;
  strcpy(w->font.lfFaceName, "Arial");
}

}  // namespace

// The pointer is checked at each call, so a page whose start-up was refused, or has not happened
// yet, gets null.
SheetState* PageSheetState(HWND page) {
  auto* sheet = reinterpret_cast<SheetState*>(GetWindowLongW(page, DWL_USER));
  return IsValidSheetState(sheet) ? sheet : nullptr;
}

PFN_CallBackAccess FindCallBackAccess(const SheetState* sheet) {
  if (!sheet || !sheet->interfaceModule) return nullptr;
  // The export is looked up afresh at each call and may be absent, so callers must test the
  // result.
  return reinterpret_cast<PFN_CallBackAccess>(
      reinterpret_cast<void*>(GetProcAddress(sheet->interfaceModule, "CallBackAccess")));
}

bool HandlePageFrameMessage(HWND page, UINT message, WPARAM, LPARAM lParam, PageRole role, INT_PTR* result) {
  if (message == WM_INITDIALOG) {
    auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
    // For a property page the start-up parameter is its page record, and the record's own lParam
    // carries the sheet, as DialogControl set it.
    auto* sheet = record ? reinterpret_cast<SheetState*>(record->lParam) : nullptr;
    if (!IsValidSheetState(sheet)) return false;
    SetWindowLongW(page, DWL_USER, LONG(reinterpret_cast<uintptr_t>(sheet)));
    // WM_INITDIALOG comes when a page is first shown, so pages the user never opens are not
    // counted and Commit does not wait for them.
    ++(Counts(role, sheet) ? sheet->docPageCount : sheet->prtPageCount);
    *result = TRUE;
    return true;
  }
  if (message != WM_NOTIFY) return false;
  SheetState* sheet = PageSheetState(page);
  auto* notify = reinterpret_cast<const PSHNOTIFY*>(lParam);
  if (!sheet || !notify) return false;
  switch (notify->hdr.code) {
    case PSN_APPLY:
      *result = Apply(page, sheet, role, notify->lParam != 0);
      return true;
    case PSN_HELP:
      WinHelpW(page, sheet->helpFile, HELP_FINDER, 0);
      sheet->helpOpened = 1;
      *result = TRUE;
      return true;
    default:
      return false;
  }
}

// Handles the messages that document pages share and answers false for the rest, leaving `result`
// untouched. The sheet is used without a check, so callers pass one that PageSheetState has
// accepted.
bool HandleDocumentPageMessage(UINT message, WPARAM wParam, LPARAM lParam, SheetState* sheet, const DWORD* helpTable,
                               INT_PTR* result) {
  switch (message) {
    case WM_HELP:
    case WM_CONTEXTMENU:
      *result = ShowContextHelp(message, wParam, lParam, sheet->helpFile, helpTable) ? TRUE : FALSE;
      return true;
    case WM_DESTROY:
      DestroySummaryWindow(sheet);
      *result = TRUE;
      return true;
    default: return false;
  }
}

INT_PTR PageFrameProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam, PageRole role) {
  // A message that the frame does not handle answers FALSE, which asks for the default handling.
  INT_PTR result = FALSE;
  return HandlePageFrameMessage(page, message, wParam, lParam, role, &result) ? result : FALSE;
}

void CommitDocumentSheet(SheetState* sheet) { Commit(sheet, sheet->docApplyCount, sheet->docPageCount); }
void CommitPrinterSheet(SheetState* sheet) { Commit(sheet, sheet->prtApplyCount, sheet->prtPageCount); }

bool ApplyComboSelection(HWND dialog, int comboId, void* value, int width) {
  LRESULT item = SendDlgItemMessageW(dialog, comboId, CB_GETCURSEL, 0, 0);
  // With nothing selected the first item is selected and its value used, so the list and the
  // stored setting agree.
  if (item == CB_ERR) {
    item = 0;
    SendDlgItemMessageW(dialog, comboId, CB_SETCURSEL, 0, 0);
  }
  LRESULT data = SendDlgItemMessageW(dialog, comboId, CB_GETITEMDATA, WPARAM(item), 0);
  // An item value of -1 cannot be told from CB_ERR, which an empty list gives, so neither is
  // stored.
  if (data == -1 || !value) return false;
  // Width 1 writes one byte, and any other width writes a WORD. The answer is true only when the
  // stored value changed; a WORD of 5 with item value 5 gives false.
  if (width == 1) {
    auto* byte = static_cast<BYTE*>(value);
    if (*byte == BYTE(data)) return false;
    *byte = BYTE(data);
  } else {
    WORD stored;
    // The WORD is moved with memcpy because the setting may lie at an odd address in its record.
    memcpy(&stored, value, sizeof stored);
    if (stored == WORD(data)) return false;
    stored = WORD(data);
    memcpy(value, &stored, sizeof stored);
  }
  return true;
}

DWORD CallSheetRefresh(SheetState* sheet) {
  if (!sheet || !sheet->interfaceModule) return 0;
  // The extra byte ends the name even when it fills the whole field.
  char name[sizeof sheet->refreshProcName + 1];
  memcpy(name, sheet->refreshProcName, sizeof sheet->refreshProcName);
  name[sizeof sheet->refreshProcName] = 0;
  auto refresh =
      reinterpret_cast<PFN_RefreshProc>(reinterpret_cast<void*>(GetProcAddress(sheet->interfaceModule, name)));
  if (!refresh) return 0;
  refresh(sheet->settings, 0);
  return 1;  // the export answers nothing
}

void UpdateLayoutPreview(HWND dialog, SheetState* sheet) {
  if (!dialog || !sheet) return;
  PFN_CallBackAccess access = FindCallBackAccess(sheet);
  auto send = [dialog](UINT message, WPARAM wParam, LPARAM lParam) {
    SendDlgItemMessageW(dialog, kLayoutPreviewId, message, wParam, lParam);
  };
  if (access) {
    // The record must reach past the second id before either is read. Both buffers are filled
    // before their addresses go to the preview.
    if (const BYTE* record = RecordOf(sheet, kWatermarkSetting, kSecondWatermarkOffset + sizeof(WORD))) {
      WORD ids[2];
      memcpy(&ids[0], record + kFirstWatermarkOffset, sizeof(WORD));
      memcpy(&ids[1], record + kSecondWatermarkOffset, sizeof(WORD));
      for (int slot = 0; slot < 2; ++slot) PrepareWatermark(sheet, access, slot, ids[slot]);
      send(WM_USER + 8, 0, LPARAM(sheet->previewWatermarks[0]));
      send(WM_USER + 11, 0, LPARAM(sheet->previewWatermarks[1]));
    }
  }
  WORD value = 0;
  if (CurrentValue(sheet, kPagesPerSheetSetting, &value)) {
    // The record packs two values: 0x0104 sends 4 with the first message and 1 with the second.
    send(WM_USER, LOBYTE(value), 0);
    send(WM_USER + 7, BYTE(value >> 8), 0);
  }
  if (CurrentValue(sheet, kAlternateWatermarkSetting, &value)) send(WM_USER + 12, value, 0);
  // Orientation and paper start at 0 because both are used below even when their records are
  // missing.
  WORD orientation = 0;
  bool hasOrientation = CurrentValue(sheet, kOrientationSetting, &orientation);
  if (hasOrientation) send(WM_USER + 1, orientation, 0);
  if (CurrentValue(sheet, kPreviewSetting19, &value)) send(WM_USER + 5, value, 0);
  if (CurrentValue(sheet, kPageBorderSetting, &value)) send(WM_USER + 2, value, 0);
  WORD paper = 0;
  bool hasPaper = CurrentValue(sheet, kPaperSetting, &paper);
  // The preview is told only whether the paper lies in the envelope range: 19 and 38 send 1, while
  // 18 and 39 send 0.
  if (hasPaper) send(WM_USER + 6, paper >= kFirstEnvelopePaper && paper <= kLastEnvelopePaper ? 1 : 0, 0);
  if (access) {
    // Zero first: a paper the look-up does not find is sent as 0 x 0.
    PaperDescription paperDescription;
    memset(&paperDescription, 0, sizeof paperDescription);
    access(sheet, kCbaGetPaperDescription, &paper, &paperDescription);
    // Only orientation 1 keeps the paper's sides as described. Any other value, the 0 of a missing
    // setting included, swaps them: 210 by 297 is sent as 297 by 210.
    bool portrait = orientation == 1;
    LPARAM width = portrait ? paperDescription.width : paperDescription.height;
    LPARAM height = portrait ? paperDescription.height : paperDescription.width;
    send(WM_USER + 9, 0, width);
    send(WM_USER + 10, 0, height);
    // WM_SIZE follows the two paper sides so that the control has both when it arrives.
    send(WM_SIZE, 0, 0);
  }
  // The control is repainted once, after all values have been sent.
  if (HWND control = GetDlgItem(dialog, kLayoutPreviewId)) InvalidateRect(control, nullptr, TRUE);
}

void DrawTransparentBitmap(HDC dc, HBITMAP bitmap, int x, int y, BOOL turn) {
  if (!dc || !bitmap) return;
  BITMAP info;
  if (GetObjectW(bitmap, sizeof info, &info) == 0) return;
  int w = info.bmWidth, h = info.bmHeight;
  HDC source = CreateCompatibleDC(dc);
  HDC copy = CreateCompatibleDC(dc);
  HDC mask = CreateCompatibleDC(dc);
  HBITMAP copyBitmap = CreateCompatibleBitmap(dc, w, h);
  HBITMAP maskBitmap = CreateBitmap(w, h, 1, 1, nullptr);
  COLORREF background = GetBkColor(dc), text = GetTextColor(dc);
  // Drawing needs all five objects; if one could not be made nothing is drawn, and the clean-up
  // below deletes those that exist.
  if (source && copy && mask && copyBitmap && maskBitmap) {
    HGDIOBJ oldSource = SelectObject(source, bitmap);
    HGDIOBJ oldCopy = SelectObject(copy, copyBitmap);
    HGDIOBJ oldMask = SelectObject(mask, maskBitmap);
    if (turn)
      StretchBlt(copy, w - 1, h - 1, -w, -h, source, 0, 0, w, h, SRCCOPY);
    else
      BitBlt(copy, 0, 0, w, h, source, 0, 0, SRCCOPY);
    // Green becomes white in the mask, everything else black.
    COLORREF copyBackground = SetBkColor(copy, kTransparentColour);
    BitBlt(mask, 0, 0, w, h, copy, 0, 0, SRCCOPY);
    SetBkColor(copy, copyBackground);
    // When the mask is drawn in colour its white and black pixels take the target's background and
    // text colours, so these must be pure white and black.
    SetBkColor(dc, RGB(255, 255, 255));
    SetTextColor(dc, RGB(0, 0, 0));
    // XOR, AND and XOR again make the transparency. Where the mask is white the AND changes
    // nothing and the two XORs cancel, so the target stays; where it is black the AND clears the
    // pixel and the second XOR puts the picture there.
    BitBlt(dc, x, y, w, h, copy, 0, 0, SRCINVERT);
    BitBlt(dc, x, y, w, h, mask, 0, 0, SRCAND);
    BitBlt(dc, x, y, w, h, copy, 0, 0, SRCINVERT);
    // The old objects go back first, because a bitmap still selected into a device context cannot
    // be deleted.
    SelectObject(source, oldSource);
    SelectObject(copy, oldCopy);
    SelectObject(mask, oldMask);
  }
  // The caller's colours are restored on every path that read them, drawn or not.
  SetBkColor(dc, background);
  SetTextColor(dc, text);
  if (maskBitmap) DeleteObject(maskBitmap);
  if (copyBitmap) DeleteObject(copyBitmap);
  if (mask) DeleteDC(mask);
  if (copy) DeleteDC(copy);
  if (source) DeleteDC(source);
}

void InvalidateControlArea(HWND dialog, int controlId) {
  if (!dialog) return;
  HWND control = GetDlgItem(dialog, controlId);
  if (!control) return;
  RECT area;
  GetWindowRect(control, &area);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&area), 2);
  // The area is invalidated in the dialog and not in the control, so the dialog's own painting
  // runs there again, with the background erased first.
  InvalidateRect(dialog, &area, TRUE);
}
