// The Font page of the document sheet: how TrueType fonts are sent (as bitmaps,
// downloaded, downloaded as outlines), two font option flags, the printer's double-byte
// fonts on double-byte systems, and the code pages downloaded fonts must cover. The
// values live in the sheet's working settings block and are changed in place; a change
// of a setting others depend on runs the interface library's refresh. A code-page box
// whose bit the model's code pages do not include is never touched, and neither is its
// bit. The page owns nothing but the SheetState pointer.
#include <dialogs/page_frame.h>
#include <dialogs/page_procedures.h>
#include <dialogs/page_settings.h>
#include <dialogs/setting_records.h>
#include <dialogs/summary_window.h>
#include <ui/settings/dbcs_code_page.h>
#include <win/controls.h>
#include <win/dialog.h>
#include <win/gdi_types.h>
#include <win/messages.h>
#include <win/propsheet.h>

#include <iterator>

namespace sr = setting_records;

namespace {

// Settings.
constexpr WORD kTrueType = 7, kFontOption1 = 12, kFontOption2 = 60, kDbcsFonts = 100, kCodePages = 59;

// Controls.
constexpr int kAsBitmap = 6342, kDownload = 6343, kAsOutline = 6344;
constexpr int kOption1Box = 6345, kOption2Box = 6346, kDbcsBox = 6715;
constexpr int kCodePageLabel = 5178, kCodePageList = 6348, kDefaultsButton = 6283;

// Pairs of control id and help topic, closed by a zero pair that marks the end. Several controls
// may share a topic, as the code-page boxes do.
constexpr DWORD kHelpTable[] = {
    6341, 1300, 6342, 1301, 6343, 1302, 6344, 1303, 6345, 1304, 6346, 1306, 6347, 1305, 6348, 1305,
    5178, 1305, 5179, 1305, 5180, 1305, 5181, 1305, 5182, 1305, 5183, 1305, 5184, 1305, 6283, 1011,
    6715, 1312, 0,    0,
};

// The code-page box of each bit of setting 59; the boxes of bits 5 and 6 only show.
constexpr int kCodePageBoxes[8] = {5179, 5180, 5181, 5182, 5183, 5185, 5186, 5184};
// 0x9F is bits 0 to 4 and bit 7, so OnCommand passes over clicks on the boxes of bits 5 and 6
// (5185 and 5186).
constexpr DWORD kClickableBits = 0x9F;

constexpr int kFixedFontControls[] = {6345, 6346, 6715, 5178, 5179, 5180, 5181, 5182, 5183, 5184};
constexpr int kLockedControls[] = {6342, 6343, 6344, 6345, 6346, 6715, 6347, 6348,
                                   5178, 5179, 5180, 5181, 5182, 5183, 5184, 6283};
// Ties a flag setting to its check box, so that RestoreDefaults can treat the three flags in one
// loop.
struct FlagBox {
  WORD id;
  int box;
};
constexpr FlagBox kFlagBoxes[] = {{kFontOption1, kOption1Box}, {kFontOption2, kOption2Box}, {kDbcsFonts, kDbcsBox}};
constexpr WORD kDbcsFontsOffered = 0x0008, kFontOptionsFixed = 0x0400;  // model word 26

void Enable(HWND page, int id, bool enabled) {
  if (HWND control = GetDlgItem(page, id)) EnableWindow(control, enabled ? TRUE : FALSE);
}

// The result points into the working block, so a write through it changes the setting at once. It
// may be null, and callers then leave the setting alone.
TrueTypeSetting* TrueType(const SheetState* sheet) {
  return reinterpret_cast<TrueTypeSetting*>(sr::Working(sheet, kTrueType, sizeof(TrueTypeSetting)));
}
FontMaskSetting* CodePages(const SheetState* sheet) {
  return reinterpret_cast<FontMaskSetting*>(sr::Working(sheet, kCodePages, sizeof(FontMaskSetting)));
}
const FontMaskSetting* SavedCodePages(const SheetState* sheet) {
  return reinterpret_cast<const FontMaskSetting*>(sr::Saved(sheet, kCodePages, sizeof(FontMaskSetting)));
}

void FillPage(HWND page, SheetState* sheet);

// The library goes first because it may change dependent settings, which the refill then reads.
// The fills on this page never call Refresh themselves, so it cannot nest.
void Refresh(HWND page, SheetState* sheet) {
  CallSheetRefresh(sheet);
  FillPage(page, sheet);
}

// Compares working values with saved ones instead of remembering that something was clicked, so
// setting a value back by hand also withdraws the page's changed state.
void NotifyChanged(HWND page, SheetState* sheet) {
  bool changed = false;
  for (WORD id : {kTrueType, kFontOption1, kFontOption2, kDbcsFonts}) changed = changed || SettingDiffers(sheet, id);
  const FontMaskSetting* working = CodePages(sheet);
  const FontMaskSetting* saved = SavedCodePages(sheet);
  // If either record is missing, the code pages do not count as a change. Both masks are compared,
  // although only the first has boxes here.
  if (working && saved)
    changed = changed || working->currentMask1 != saved->currentMask1 || working->currentMask2 != saved->currentMask2;
  SendMessageW(GetParent(page), changed ? PSM_CHANGED : PSM_UNCHANGED, WPARAM(page), 0);
}

// Setting 7: a choice the model does not offer falls back to one it does; a stored
// value that is none of the three is taken as download. The value is kept without
// marking the record changed: it is what the record already meant.
void FillTrueType(HWND page, SheetState* sheet) {
  TrueTypeSetting* record = TrueType(sheet);
  if (!record) return;
  WORD a = record->current;
  if (a != DMTT_BITMAP && a != DMTT_DOWNLOAD && a != DMTT_DOWNLOAD_OUTLINE) a = DMTT_DOWNLOAD;
  // The three tests run in this order because each passes its result to the next. With only
  // outlines offered, a stored bitmap value becomes download here, then outline on the next line,
  // and the last test leaves it there.
  if (!record->bitmapAllowed && a == DMTT_BITMAP) a = DMTT_DOWNLOAD;
  if (!record->downloadAllowed && a == DMTT_DOWNLOAD) a = DMTT_DOWNLOAD_OUTLINE;
  if (!record->outlineAllowed && a == DMTT_DOWNLOAD_OUTLINE) a = DMTT_DOWNLOAD;
  CheckRadioButton(page, kAsBitmap, kAsOutline,
                   a == DMTT_BITMAP ? kAsBitmap : a == DMTT_DOWNLOAD_OUTLINE ? kAsOutline : kDownload);
  // Tested here as well as in Activate, because Refresh and RestoreDefaults also run this fill and
  // would otherwise enable the radios on a locked sheet.
  const bool mayChange = sheet->mayChange != 0;
  Enable(page, kAsBitmap, record->bitmapAllowed && mayChange);
  Enable(page, kDownload, record->downloadAllowed && mayChange);
  Enable(page, kAsOutline, record->outlineAllowed && mayChange);
  // Stored before NotifyChanged, which reads the record and must see the value that the radios
  // show.
  record->current = a;
  NotifyChanged(page, sheet);
}

void FillBox(HWND page, SheetState* sheet, WORD id, int box) {
  WORD value;
  // The value is read only when the lookup succeeds; for a missing setting the box keeps its
  // state.
  if (sr::CurrentOf(sheet, id, &value)) CheckDlgButton(page, box, value ? BST_CHECKED : BST_UNCHECKED);
}

void FillCodePageBoxes(HWND page, SheetState* sheet) {
  // Bit n of the first mask belongs to entry n of the box table: with bits 0 to 2 offered, a mask
  // of 0x05 checks 5179 and 5181 and clears 5180.
  const FontMaskSetting* record = CodePages(sheet);
  if (!record) return;
  for (int bit = 0; bit < int(std::size(kCodePageBoxes)); ++bit)
    if (sheet->codePageMask & (1u << bit))
      CheckDlgButton(page, kCodePageBoxes[bit], (record->currentMask1 >> bit) & 1 ? BST_CHECKED : BST_UNCHECKED);
}

void FillPage(HWND page, SheetState* sheet) {
  FillTrueType(page, sheet);
  FillBox(page, sheet, kFontOption1, kOption1Box);
  FillBox(page, sheet, kFontOption2, kOption2Box);
  FillBox(page, sheet, kDbcsFonts, kDbcsBox);
  FillCodePageBoxes(page, sheet);
}

// Runs each time the page is shown, since the settings block belongs to the whole sheet and may
// have changed meanwhile. The locks at the end only disable, and no later fill enables a check box
// again.
void Activate(HWND page, SheetState* sheet) {
  FillTrueType(page, sheet);
  FillBox(page, sheet, kFontOption1, kOption1Box);
  FillBox(page, sheet, kFontOption2, kOption2Box);
  FillBox(page, sheet, kDbcsFonts, kDbcsBox);
  if (CodePages(sheet)) {
    SendDlgItemMessageW(page, kCodePageList, LB_RESETCONTENT, 0, 0);
    FillCodePageBoxes(page, sheet);
  }
  if (sheet->modelWord26 & kFontOptionsFixed)
    for (int id : kFixedFontControls) Enable(page, id, false);
  if (!sheet->mayChange)
    for (int id : kLockedControls) Enable(page, id, false);
}

void ChooseTrueType(HWND page, SheetState* sheet, int radio) {
  TrueTypeSetting* record = TrueType(sheet);
  if (!record) return;
  WORD value = radio == kAsBitmap ? DMTT_BITMAP : radio == kAsOutline ? DMTT_DOWNLOAD_OUTLINE : DMTT_DOWNLOAD;
  // Picking the radio that is already in force leaves the record, its bitmap flag and its changed
  // mark as they are.
  if (record->current != value) {
    record->current = value;
    record->explicitBitmap = radio == kAsBitmap ? 1 : 0;
    // MarkSettingChanged is called for its effect as well as its answer: it marks the record, and
    // true means that other settings depend on this one.
    if (MarkSettingChanged(&record->h)) Refresh(page, sheet);
  }
  NotifyChanged(page, sheet);
}

void ChooseBox(HWND page, SheetState* sheet, WORD id, int box) {
  // Any state other than checked is stored as 0.
  WORD checked = IsDlgButtonChecked(page, box) == BST_CHECKED ? 1 : 0;
  if (StoreSetting(sheet, id, checked)) Refresh(page, sheet);
  NotifyChanged(page, sheet);
}

void ChooseCodePage(HWND page, SheetState* sheet, int bit) {
  FontMaskSetting* record = CodePages(sheet);
  if (!record) return;
  const DWORD mask = 1u << bit;
  if (sheet->codePageMask & mask) {
    bool checked = IsDlgButtonChecked(page, kCodePageBoxes[bit]) == BST_CHECKED;
    bool set = (record->currentMask1 & mask) != 0;
    if (checked != set && MarkSettingChanged(&record->h)) Refresh(page, sheet);
    // Changes one bit and keeps the others: from 0x05, checking bit 1 gives 0x07, and clearing bit
    // 0 gives 0x04.
    record->currentMask1 = checked ? record->currentMask1 | mask : record->currentMask1 & ~mask;
  }
  FillCodePageBoxes(page, sheet);
  NotifyChanged(page, sheet);
}

void RestoreDefaults(HWND page, SheetState* sheet) {
  // Collects whether any restored setting has dependants, so the library refresh runs at most
  // once, after all the defaults are in place.
  bool refresh = false;
  if (TrueTypeSetting* record = TrueType(sheet)) {
    // Must be worked out before the next line overwrites the current value.
    bool differs = record->current != record->def;
    record->current = record->def;
    record->explicitBitmap = 0;
    // The marking stands left of the || so that it still happens when an earlier setting has
    // already asked for a refresh.
    refresh = (differs && MarkSettingChanged(&record->h)) || refresh;
    FillTrueType(page, sheet);
  }
  for (auto [id, box] : kFlagBoxes)
    if (SettingRecordHeader* record = sr::Working(sheet, id, 10)) {
      // StoreSetting comes first for the same reason: with refresh on the left, a true value would
      // skip storing this default.
      refresh = StoreSetting(sheet, id, sr::Default(record)) || refresh;
      FillBox(page, sheet, id, box);
    }
  if (FontMaskSetting* record = CodePages(sheet)) {
    // The second mask has no box on this page but is restored too, since NotifyChanged counts it.
    bool differs = record->currentMask1 != record->defaultMask1 || record->currentMask2 != record->defaultMask2;
    record->currentMask1 = record->defaultMask1;
    record->currentMask2 = record->defaultMask2;
    refresh = (differs && MarkSettingChanged(&record->h)) || refresh;
    FillCodePageBoxes(page, sheet);
  }
  if (refresh) Refresh(page, sheet);
  SetFocus(GetDlgItem(page, kDefaultsButton));
  NotifyChanged(page, sheet);
}

// Only the control id arrives here, not the notification code. FALSE means the command is not one
// of this page's.
BOOL OnCommand(HWND page, SheetState* sheet, int id) {
  switch (id) {
    case kAsBitmap:
    case kDownload:
    case kAsOutline: ChooseTrueType(page, sheet, id); return TRUE;
    case kOption1Box: ChooseBox(page, sheet, kFontOption1, id); return TRUE;
    case kOption2Box: ChooseBox(page, sheet, kFontOption2, id); return TRUE;
    case kDbcsBox: ChooseBox(page, sheet, kDbcsFonts, id); return TRUE;
    case kDefaultsButton: RestoreDefaults(page, sheet); return TRUE;
    default: break;
  }
  // The position in the table gives the bit: 5184 is entry 7 and leads to mask 0x80, while 5185 is
  // entry 5, fails the clickable test and ends in FALSE.
  for (int bit = 0; bit < int(std::size(kCodePageBoxes)); ++bit)
    if (kCodePageBoxes[bit] == id && (kClickableBits & (1u << bit))) {
      ChooseCodePage(page, sheet, bit);
      return TRUE;
    }
  return FALSE;
}

BOOL OnNotify(HWND page, SheetState* sheet, const NMHDR* header) {
  switch (header->code) {
    case PSN_SETACTIVE:
      Activate(page, sheet);
      // A dialog procedure hands its answer to the property sheet through DWL_MSGRESULT, and TRUE
      // only says that the answer is there. Zero accepts the activation.
      SetWindowLongW(page, DWL_MSGRESULT, 0);
      return TRUE;
    case PSN_KILLACTIVE:
      // FALSE lets the user leave the page; nothing needs checking, as each choice was stored when
      // it was made.
      SetWindowLongW(page, DWL_MSGRESULT, FALSE);
      return TRUE;
    default: return FALSE;
  }
}

void InitFontPage(HWND page, SheetState* sheet) {
  EnsureSummaryWindow(page, sheet);
  // The box stays visible only if the system has a double-byte code page and the model offers the
  // fonts. Hiding it does not take the setting out of the fills or RestoreDefaults.
  bool dbcs = GetDbcsCodePage() != 0 && (sheet->modelWord26 & kDbcsFontsOffered);
  if (!dbcs)
    if (HWND box = GetDlgItem(page, kDbcsBox)) ShowWindow(box, SW_HIDE);
}

}  // namespace

// The frame handles WM_INITDIALOG first, and only then is the sheet state looked up and the page
// set up.
ZB_PAGE_PROC(FontDlgProc) {
  INT_PTR result = FALSE;
  if (message == WM_INITDIALOG) {
    if (!HandlePageFrameMessage(page, message, wParam, lParam, PageRole::Document, &result)) return FALSE;
    InitFontPage(page, PageSheetState(page));
    return result;
  }
  // Messages that arrive while the page has no sheet state are left to the default handling.
  SheetState* sheet = PageSheetState(page);
  if (!sheet) return FALSE;
  switch (message) {
    case WM_NOTIFY:
      // The frame sees each notification first; OnNotify gets only those it does not take.
      if (HandlePageFrameMessage(page, message, wParam, lParam, PageRole::Document, &result)) return result;
      return lParam ? OnNotify(page, sheet, reinterpret_cast<const NMHDR*>(lParam)) : FALSE;
    case WM_COMMAND: return OnCommand(page, sheet, LOWORD(wParam));
    default:
      return HandleDocumentPageMessage(message, wParam, lParam, sheet, kHelpTable, &result) ? result : FALSE;
  }
}
