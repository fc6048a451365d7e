// The Setup page of the document sheet: copies and collation, orientation and the
// 180-degree turn, two-sided printing, pages per sheet with their order and borders, and
// the buttons of the disk-options and option dialogs. Every value lives in the working
// settings block; the page changes the current values in place, draws pictures of them
// at the places of its hidden frames and tells the sheet frame whether anything differs
// from the saved settings.
#include <dialogs/dialog_messages.h>
#include <dialogs/language_library.h>
#include <dialogs/page_frame.h>
#include <dialogs/page_procedures.h>
#include <dialogs/page_settings.h>
#include <dialogs/setup_dialogs.h>
#include <dialogs/summary_window.h>
#include <win/controls.h>
#include <win/dialog.h>
#include <win/help.h>
#include <win/images.h>
#include <win/kernel.h>
#include <win/messages.h>
#include <win/paint.h>
#include <win/propsheet.h>

#include <cstring>
#include <initializer_list>

namespace {

// Settings of the page.
constexpr WORD kOrientation = 1, kCopies = 3, kDuplex = 6, kTrueType = 7, kCollate = 8, kTurn = 19, kMemory = 20,
               kDuplexCaps = 23, kPagesPerSheet = 47, kOutputBin = 57, kBorders = 71, kTakeover = 72, kHeldJob = 77,
               kPaperHandling = 81, kStatusSwitch = 86, kSetting90 = 90, kAccounting = 95;
// Either of the two bits is enough.
constexpr WORD kBuiltInDuplex = 0x1800;  // setting 81: two-sided printing without a unit
// Byte offset in the held-job record of the memory amount that the disk options need, see
// FillSetupPage.
constexpr size_t kHeldJobMemoryOffset = 10;

// Controls.
constexpr int kOutputBinBox = 5143, kOptions = 5243, kMoreOptions = 5244, kPageOrderLabel = 5105,
              kPagesLabel = 6260, kCopiesLabel = 6272, kCopiesSpin = 6273, kCopiesEdit = 6274, kPortrait = 6276,
              kLandscape = 6277, kTurnBox = 6278, kPagesCombo = 6279, kAcross = 6280, kDown = 6281,
              kCollateBox = 6282, kPagesGroup = 6283, kDuplexLabel = 6363, kNoDuplex = 6364, kLongEdge = 6365,
              kShortEdge = 6366, kDuplexIcon = 6367, kBordersBox = 6416, kDiskOptions = 6555;
// Frames of the pictures, hidden.
constexpr int kOrientationFrame = 5145, kDuplexFrame = 5146, kCopiesFrame = 5147, kPortraitLayoutFrame = 5176,
              kLandscapeLayoutFrame = 5177;

// Rows of the settings summary window that the page refreshes.
constexpr int kPagesRow = kSummaryRowResolution, kCopiesRow = kSummaryRowCopies, kCollateRow = kSummaryRowCollate,
              kDuplexRow = kSummaryRowDuplex;

// Goes with the limit of four characters in the copies edit; a higher maximum needs both changed.
constexpr int kMaxCopies = 9999;
constexpr double kSummaryShare = 0.3146853;  // of the frame's width, kept free right of it

// The pages-per-sheet list: the layouts that have a name, with their pictures (portrait
// with borders, portrait, landscape with borders, landscape).
struct Layout {
  // The low byte of the pages-per-sheet setting. The numbers have gaps: 2 and 6 are not offered.
  BYTE index;
  UINT stringId;
  WORD pictures[4];
};
// The order matters: FillPagesPerSheet judges by list position whether borders and page order
// apply. Index 0, a single page, has the same picture with and without borders.
constexpr Layout kLayouts[] = {
    {0, 6176, {5241, 5241, 5242, 5242}}, {1, 6177, {5157, 5156, 5159, 5158}}, {3, 6178, {5161, 5160, 5163, 5162}},
    {4, 6179, {5165, 5164, 5167, 5166}}, {5, 6180, {5169, 5168, 5171, 5170}}, {7, 6181, {5173, 5172, 5175, 5174}},
};

const DWORD kHelpTable[] = {
    6272, 1000, 6273, 1000, 6274, 1000, 6282, 1001, 6275, 1002, 6276, 1002, 6277, 1002, 6278, 1003,
    6363, 1004, 6367, 1004, 6364, 1005, 6365, 1006, 6366, 1007, 6260, 1008, 6279, 1008, 6283, 1011,
    5105, 1009, 6280, 1009, 6281, 1009, 6416, 1012, 6555, 1099, 5243, 1122, 5244, 1122, 5148, 1015,
    5143, 7023, 0,    0,
};

// Settings whose difference from the saved ones the page reports.
constexpr WORD kReportedSettings[] = {kCopies, kCollate, kHeldJob,   kTakeover, kSetting90, kAccounting, kOrientation,
                                      kTurn,   kPagesPerSheet, kBorders, kDuplex, kStatusSwitch, kOutputBin};

// Declared early because Take calls it, and it reaches Take again through FillTwoSided.
void RefreshSetupPage(HWND page, SheetState* sheet);

bool HasSetting(const SheetState* sheet, WORD id) { return WorkingSetting(sheet, id) != nullptr; }
bool Permitted(const SheetState* sheet) { return sheet->mayChange != 0; }
void Enable(HWND page, int id, bool on) { EnableWindow(GetDlgItem(page, id), on ? TRUE : FALSE); }
void Show(HWND page, int id, bool on) { ShowWindow(GetDlgItem(page, id), on ? SW_SHOW : SW_HIDE); }
void Check(HWND page, int id, bool on) { CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED); }
bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

void Summary(const SheetState* sheet, int row) { RefreshSummaryRow(sheet, row); }

void PreviewLayout(SheetState* sheet) { UpdateLayoutPreview(sheet->summaryWindow, sheet); }

// Stores a value the user chose; a record with dependants refreshes the page.
void Take(HWND page, SheetState* sheet, WORD id, WORD value) {
  // The refresh may store further settings before it returns, so a caller should read a setting
  // again afterwards and not rely on an earlier copy.
  if (StoreSetting(sheet, id, value)) RefreshSetupPage(page, sheet);
}

// Compares against the saved settings anew on each call, so returning to the old values clears the
// mark. The TrueType setting is not in the list: the correction in FillPagesPerSheet alone does
// not mark the page as changed.
void ReportSetupPageChanged(HWND page, const SheetState* sheet) {
  bool changed = false;
  for (WORD id : kReportedSettings) changed = changed || SettingDiffers(sheet, id);
  SendMessageW(GetParent(page), changed ? PSM_CHANGED : PSM_UNCHANGED, WPARAM(page), 0);
}

// Two-sided printing is possible with a duplex capability or the built-in bits of 81.
WORD DuplexCaps(const SheetState* sheet) { return SettingValueOr(sheet, kDuplexCaps, 0); }
bool BuiltInDuplex(const SheetState* sheet) { return (SettingValueOr(sheet, kPaperHandling, 0) & kBuiltInDuplex) != 0; }
// With value 1 the two-sided controls are locked, and the layout controls as well if short-edge or
// built-in two-sided printing exists.
bool TakenOver(const SheetState* sheet) { return HasSetting(sheet, kTakeover) && SettingValueOr(sheet, kTakeover, 0) == 1; }

void SetDuplexIcon(HWND page, const SheetState* sheet) {
  WORD duplex = SettingValueOr(sheet, kDuplex, 1);
  bool landscape = SettingValueOr(sheet, kOrientation, 1) != 1;
  // The landscape icon follows its portrait one: long edge (2) in landscape gives 5113 + 1 = 5114,
  // one-sided in portrait 5109.
  WORD icon = duplex == 3 ? 5111 : duplex == 2 ? 5113 : 5109;
  // LoadIconW returns a shared icon, so replacing it leaves nothing to destroy.
  HICON image = LoadIconW(LanguageLibrary(), MAKEINTRESOURCEW(icon + (landscape ? 1 : 0)));
  SendDlgItemMessageW(page, kDuplexIcon, STM_SETICON, WPARAM(image), 0);
}

// A two-sided value the model cannot print becomes one-sided.
void ReplaceDuplex(HWND page, SheetState* sheet, WORD unavailable) {
  // Storing 1 may refresh the page and run FillTwoSided again from inside. That ends there,
  // because 1 is neither of the values that are replaced.
  if (SettingValueOr(sheet, kDuplex, 1) == unavailable) Take(page, sheet, kDuplex, 1);
}

// Enables the choices the device can print, corrects a stored value it cannot, and then sets the
// radio buttons and the icon from what is left.
void FillTwoSided(HWND page, SheetState* sheet) {
  bool may = Permitted(sheet);
  // Comes before the capabilities are looked at: the group is locked as a whole and the stored
  // value stays.
  if (TakenOver(sheet)) {
    for (int id : {kDuplexFrame, kDuplexLabel, kNoDuplex, kLongEdge, kShortEdge}) Enable(page, id, false);
    return;
  }
  WORD caps = DuplexCaps(sheet);
  bool builtIn = BuiltInDuplex(sheet);
  if (caps == 0 && !builtIn) {
    // An id of 0 lies outside the group, so the call clears the three buttons and checks none.
    CheckRadioButton(page, kNoDuplex, kShortEdge, 0);
    return;
  }
  if (may) {
    Enable(page, kDuplexFrame, true);
    Enable(page, kDuplexLabel, true);
  }
  // Capability bit 0x2 is the long edge and 0x1 the short edge; built-in two-sided printing gives
  // both. With capabilities of 0x2 alone, a stored 3 becomes 1 and the short-edge button is
  // disabled.
  bool longEdge = (caps & 0x2) || builtIn, shortEdge = (caps & 0x1) || builtIn;
  Enable(page, kLongEdge, longEdge && may);
  if (!longEdge) ReplaceDuplex(page, sheet, 2);
  Enable(page, kShortEdge, shortEdge && may);
  if (!shortEdge) ReplaceDuplex(page, sheet, 3);
  if (longEdge || shortEdge) {
    Enable(page, kNoDuplex, may);
    // Read after the replacements above, so the button matches the corrected value.
    WORD duplex = SettingValueOr(sheet, kDuplex, 1);
    CheckRadioButton(page, kNoDuplex, kShortEdge, duplex == 3 ? kShortEdge : duplex == 2 ? kLongEdge : kNoDuplex);
    Check(page, kOutputBinBox, SettingValueOr(sheet, kOutputBin, 0) != 0);
  } else {
    // Reached with capabilities that contain neither edge bit, such as 0x4: two-sided printing is
    // then switched off in the setting too.
    CheckRadioButton(page, kNoDuplex, kShortEdge, 0);
    Enable(page, kNoDuplex, false);
    WORD duplex = SettingValueOr(sheet, kDuplex, 1);
    if (duplex != 1) Take(page, sheet, kDuplex, 1);
  }
  SetDuplexIcon(page, sheet);
}

void FillPageOrder(HWND page, SheetState* sheet) {
  WORD v = SettingValueOr(sheet, kPagesPerSheet, 0);
  // The low byte is the layout and 0x100 the order. 1 has no order to choose and checks neither
  // button, 4 checks across, and 0x104 is 260 and checks down.
  CheckRadioButton(page, kAcross, kDown, v < 2 ? 0 : v >= 256 ? kDown : kAcross);
  ReportSetupPageChanged(page, sheet);
}

void FillBorders(HWND page, SheetState* sheet) {
  // With one page per sheet the box is cleared, but the borders setting keeps its value and shows
  // again when a layout is chosen.
  if (SettingValueOr(sheet, kPagesPerSheet, 0) != 0) {
    Check(page, kBordersBox, SettingValueOr(sheet, kBorders, 0) != 0);
    PreviewLayout(sheet);
    ReportSetupPageChanged(page, sheet);
  } else {
    Check(page, kBordersBox, false);
  }
}

// Ignores the page order in the high byte, so 0x104 and 4 give the same layout. Null for an index
// the table does not have.
const Layout* LayoutOf(WORD pagesPerSheet) {
  for (const Layout& l : kLayouts)
    if (l.index == LOBYTE(pagesPerSheet)) return &l;
  return nullptr;
}

// Rebuilds the list, selects the stored layout and sets which of the order and borders controls
// make sense for it.
void FillPagesPerSheet(HWND page, SheetState* sheet) {
  if (!HasSetting(sheet, kPagesPerSheet)) return;
  bool may = Permitted(sheet);
  HWND combo = GetDlgItem(page, kPagesCombo);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  BYTE layout = LOBYTE(SettingValueOr(sheet, kPagesPerSheet, 0));
  // Stays CB_ERR when the stored layout is not listed; setting that as the selection leaves the
  // list without one.
  LRESULT selected = CB_ERR;
  for (const Layout& l : kLayouts) {
    WCHAR name[32];
    if (LoadStringW(LanguageLibrary(), l.stringId, name, 32) <= 0) continue;
    LRESULT item = SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(name));
    if (item < 0) continue;
    SendMessageW(combo, CB_SETITEMDATA, WPARAM(item), l.index);
    if (l.index == layout) selected = item;
  }
  SendMessageW(combo, CB_SETCURSEL, WPARAM(selected), 0);
  // Locks the layout controls without changing the stored layout.
  if (TakenOver(sheet) && ((DuplexCaps(sheet) & 0x1) || BuiltInDuplex(sheet))) {
    for (int id : {kPageOrderLabel, kAcross, kDown, kPagesLabel, kBordersBox, kPagesCombo}) Enable(page, id, false);
  } else {
    if (may) {
      Enable(page, kPagesLabel, true);
      Enable(page, kPagesCombo, true);
    }
    // A list position, not a layout index. Layout 1 is at position 1 and gets borders only; layout
    // 3 is at position 2 and gets the page order as well. This holds while the list keeps the
    // table's order.
    LRESULT position = selected == CB_ERR ? 0 : selected;
    if (position >= 2) {
      for (int id : {kPageOrderLabel, kAcross, kDown}) Enable(page, id, may);
      FillPageOrder(page, sheet);
    } else {
      for (int id : {kPageOrderLabel, kAcross, kDown}) Enable(page, id, false);
    }
    if (position >= 1) {
      Enable(page, kBordersBox, may);
      FillBorders(page, sheet);
      // Several pages on a sheet cannot download TrueType fonts as they are.
      if (SettingRecordHeader* tt = WorkingSetting(sheet, kTrueType)) {
        // The size is tested before the value is read, so a record that is too short is left
        // alone. The new value, 4 or 1 depending on the model bit, is written directly and starts
        // no refresh.
        auto* record = reinterpret_cast<TrueTypeSetting*>(tt);
        if (tt->size >= sizeof(SettingRecordHeader) + 2 && record->current == 2)
          record->current = (sheet->modelWord26 & 0x1) ? 4 : 1;
      }
    } else {
      Enable(page, kBordersBox, false);
    }
  }
  PreviewLayout(sheet);
}

// The one place where the copies are changed from the edit and from the spin. It brings the count
// into 1..9999, stores it and updates the other control: the spin with moveSpin, otherwise the
// edit.
void SetSetupCopies(HWND page, SheetState* sheet, long value, bool moveSpin) {
  if (value < 1) value = 1;
  if (value > kMaxCopies) value = kMaxCopies;
  WORD current;
  // Stops the calls from going round: a refresh calls back with the stored count, and writing the
  // edit raises EN_CHANGE with the same number. Both find nothing new here.
  if (SettingValue(sheet, kCopies, &current) && current != value) {
    if (StoreSetting(sheet, kCopies, WORD(value))) RefreshSetupPage(page, sheet);
    if (moveSpin)
      SendDlgItemMessageW(page, kCopiesSpin, SBM_SETPOS, WPARAM(value), TRUE);
    else
      SetDlgItemInt(page, kCopiesEdit, UINT(value), FALSE);
  }
  ReportSetupPageChanged(page, sheet);
}

void ShowCopies(HWND page, const SheetState* sheet) {
  WORD copies;
  if (!SettingValue(sheet, kCopies, &copies)) return;
  SendDlgItemMessageW(page, kCopiesEdit, EM_LIMITTEXT, 4, 0);
  SetDlgItemInt(page, kCopiesEdit, copies, FALSE);
  // The range is set before the position, because a scroll bar limits its position to the range it
  // has.
  SendDlgItemMessageW(page, kCopiesSpin, SBM_SETRANGE, 1, kMaxCopies);
  SendDlgItemMessageW(page, kCopiesSpin, SBM_SETPOS, copies, TRUE);
}

void ShowOrientation(HWND page, const SheetState* sheet) {
  WORD orientation;
  // Values other than 1 count as landscape, here as in the pictures.
  if (SettingValue(sheet, kOrientation, &orientation))
    CheckRadioButton(page, kPortrait, kLandscape, orientation != 1 ? kLandscape : kPortrait);
  if (HasSetting(sheet, kTurn)) Check(page, kTurnBox, SettingValueOr(sheet, kTurn, 0) != 0);
}

void ShowTwoSidedGroup(HWND page, SheetState* sheet) {
  if (!HasSetting(sheet, kDuplex)) return;
  bool builtIn = BuiltInDuplex(sheet);
  if (DuplexCaps(sheet) != 0 || builtIn) {
    // Enables the group whatever the user's rights are; FillTwoSided then narrows it to what the
    // device can do, and FillSetupPage takes the rights into account at its end.
    for (int id : {kDuplexLabel, kNoDuplex, kLongEdge, kShortEdge}) Enable(page, id, true);
    Show(page, kDuplexIcon, true);
    // The box goes with built-in two-sided printing, except on models with bit 0x100, for which
    // InitSetupPage hides it too.
    Show(page, kOutputBinBox, builtIn && !(sheet->modelWord27 & 0x100));
    FillTwoSided(page, sheet);
  } else {
    for (int id : {kDuplexLabel, kNoDuplex, kLongEdge, kShortEdge}) Enable(page, id, false);
    Show(page, kDuplexIcon, false);
    Show(page, kOutputBinBox, false);
    CheckRadioButton(page, kNoDuplex, kShortEdge, 0);
  }
}

// Brings the controls in line with the working settings on each activation. The lock for users
// without permission is applied last, since the steps before it may enable controls.
void FillSetupPage(HWND page, SheetState* sheet) {
  ShowCopies(page, sheet);
  if (HasSetting(sheet, kCollate)) Check(page, kCollateBox, SettingValueOr(sheet, kCollate, 0) != 0);
  ShowOrientation(page, sheet);
  if (HasSetting(sheet, kBorders)) FillBorders(page, sheet);
  FillPagesPerSheet(page, sheet);
  ShowTwoSidedGroup(page, sheet);
  SettingRecordHeader* held = WorkingSetting(sheet, kHeldJob);
  // The amount is two bytes at offset 10, so the record must have at least 12. An amount equal to
  // the memory setting is enough: 4 needed and 4 present enables the button. Without either
  // setting the button is hidden.
  if (HasSetting(sheet, kMemory) && held && held->size >= kHeldJobMemoryOffset + 2) {
    WORD needed;
    memcpy(&needed, reinterpret_cast<const BYTE*>(held) + kHeldJobMemoryOffset, sizeof needed);
    Enable(page, kDiskOptions, SettingValueOr(sheet, kMemory, 0) >= needed);
  } else {
    Show(page, kDiskOptions, false);
  }
  if (!Permitted(sheet))
    for (int id : {kCopiesLabel, kCopiesSpin, kCopiesEdit, kPortrait, kLandscape, kTurnBox, kPagesCombo, kAcross,
                   kDown, kBordersBox, kPagesGroup, kCollateBox, kNoDuplex, kLongEdge, kShortEdge, kOutputBinBox,
                   kDiskOptions})
      Enable(page, id, false);
}

// Runs after a stored value that others depend on, and after a dialog closed with 1. The sheet's
// refresh goes first, so the controls show its results.
void RefreshSetupPage(HWND page, SheetState* sheet) {
  CallSheetRefresh(sheet);
  // Passing the stored count through the setter corrects one outside the range: 0 becomes 1 and is
  // stored. A valid count is only reported.
  SetSetupCopies(page, sheet, SettingValueOr(sheet, kCopies, 1), true);
  if (HasSetting(sheet, kCollate)) Check(page, kCollateBox, SettingValueOr(sheet, kCollate, 0) != 0);
  ShowAccountTracking(page, sheet);
  ShowOrientation(page, sheet);
  if (HasSetting(sheet, kDuplex)) FillTwoSided(page, sheet);
  FillPagesPerSheet(page, sheet);
  // FillPagesPerSheet sets the order buttons only from position 2 on; this call also clears them
  // for a single page.
  if (HasSetting(sheet, kPagesPerSheet)) FillPageOrder(page, sheet);
  if (HasSetting(sheet, kBorders)) FillBorders(page, sheet);
  ShowStatusProgramSwitch(page, sheet);
}

// Leaves room right of the sheet frame for the summary window.
void MakeRoomForSummary(HWND frame) {
  RECT r, desktop;
  if (!GetWindowRect(frame, &r) || !GetWindowRect(GetDesktopWindow(), &desktop)) return;
  int width = r.right - r.left, height = r.bottom - r.top;
  // A frame 400 wide needs 125. With its right edge at 950 on a desktop of 1024, 1075 is too far,
  // so its left edge moves to 1024 - 125 - 400 = 499. Size and top stay.
  int room = SHORT(width * kSummaryShare);
  if (r.right + room > desktop.right) MoveWindow(frame, desktop.right - room - width, r.top, width, height, TRUE);
}

void InitSetupPage(HWND page, SheetState* sheet) {
  // The frame is moved first, so it has its final place when the summary window is set up.
  MakeRoomForSummary(GetParent(page));
  EnsureSummaryWindow(page, sheet);
  if (sheet->modelWord27 & 0x100) Show(page, kOutputBinBox, false);
  // The hidden frames only mark where PaintSetupPage draws its pictures.
  for (int id : {kOrientationFrame, kDuplexFrame, kCopiesFrame, kPortraitLayoutFrame, kLandscapeLayoutFrame})
    Show(page, id, false);
}

// The owner is the sheet frame and not the page, so the whole sheet is blocked while the dialog is
// open. A dialog that cannot be created gives -1, which callers treat like a cancelled one because
// they test for 1.
int DialogResult(HWND page, SheetState* sheet, WORD templateId, DLGPROC procedure) {
  return int(DialogBoxParamW(LanguageLibrary(), MAKEINTRESOURCEW(templateId), GetParent(page), procedure,
                             LPARAM(sheet)));
}

// The copies edit: a number is taken as it is typed; leaving the edit with anything else
// warns, and the edit shows the stored number again.
void CopiesEdited(HWND page, SheetState* sheet, UINT code) {
  BOOL number = FALSE;
  UINT typed = GetDlgItemInt(page, kCopiesEdit, &number, FALSE);
  // An edit emptied while typing is no number: nothing is stored and no warning appears until the
  // focus leaves. The limit is applied before the conversion, because a large unsigned value could
  // turn negative as a long and end up as 1 copy.
  if (code == EN_CHANGE && number) {
    SetSetupCopies(page, sheet, long(typed > UINT(kMaxCopies) ? kMaxCopies : typed), true);
  } else if (code == EN_KILLFOCUS) {
    WORD copies = SettingValueOr(sheet, kCopies, 1);
    if (!number) {
      WCHAR label[49];
      LabelWithoutMnemonics(page, kCopiesLabel, label, 49);
      ShowWarningBox(page, kNumberRangeString, label);
    }
    // A refused or clamped number shows what is stored.
    if (!number || typed != copies) {
      SetDlgItemInt(page, kCopiesEdit, copies, FALSE);
      SendDlgItemMessageW(page, kCopiesSpin, SBM_SETPOS, copies, TRUE);
    }
  } else {
    return;
  }
  InvalidateControlArea(page, kCopiesFrame);
  Summary(sheet, kCopiesRow);
}

BOOL OnCommand(HWND page, SheetState* sheet, int id, UINT code) {
  switch (id) {
    case kOutputBinBox:
      // A checked box stores 2, not 1; FillTwoSided checks the box for a nonzero value.
      Take(page, sheet, kOutputBin, Checked(page, id) ? 2 : 0);
      ReportSetupPageChanged(page, sheet);
      return TRUE;
    case kOptions:
    case kMoreOptions:
      if (DialogResult(page, sheet, id == kOptions ? kOptionsTemplate : kMoreOptionsTemplate, OptionsSubDlgProc) == 1) {
        RefreshSetupPage(page, sheet);
        ReportSetupPageChanged(page, sheet);
      }
      // These two fills run whatever the dialog returned, not just after 1.
      FillPagesPerSheet(page, sheet);
      if (HasSetting(sheet, kDuplex)) FillTwoSided(page, sheet);
      return TRUE;
    case kCopiesEdit:
      CopiesEdited(page, sheet, code);
      return TRUE;
    case kPortrait:
    case kLandscape:
    case kTurnBox:
      if (id == kTurnBox)
        Take(page, sheet, kTurn, Checked(page, id) ? 1 : 0);
      else
        Take(page, sheet, kOrientation, id == kPortrait ? 1 : 2);
      // Both layout frames are invalidated, because turning the page moves the layout picture from
      // one frame to the other.
      for (int frame : {kOrientationFrame, kPortraitLayoutFrame, kLandscapeLayoutFrame})
        InvalidateControlArea(page, frame);
      // Called for the two-sided icon, which differs between portrait and landscape.
      if (HasSetting(sheet, kDuplex)) FillTwoSided(page, sheet);
      PreviewLayout(sheet);
      ReportSetupPageChanged(page, sheet);
      return TRUE;
    case kPagesCombo: {
      if (code != CBN_SELCHANGE) return TRUE;
      InvalidateControlArea(page, kPortraitLayoutFrame);
      InvalidateControlArea(page, kLandscapeLayoutFrame);
      WORD value;
      if (SettingValue(sheet, kPagesPerSheet, &value)) {
        // Only the low byte takes the selection, so the page order survives: 0x104 with layout 5
        // chosen becomes 0x105.
        BYTE layout = LOBYTE(value);
        if (ApplyComboSelection(page, kPagesCombo, &layout, 1))
          Take(page, sheet, kPagesPerSheet, WORD((value & 0xFF00) | layout));
      }
      FillPagesPerSheet(page, sheet);
      PreviewLayout(sheet);
      Summary(sheet, kPagesRow);
      ReportSetupPageChanged(page, sheet);
      return TRUE;
    }
    case kAcross:
    case kDown: {
      WORD value = SettingValueOr(sheet, kPagesPerSheet, 0);
      // Replaces the order and keeps the layout: across turns 0x104 into 4, down turns it back.
      // FillPageOrder then reports the change.
      Take(page, sheet, kPagesPerSheet, WORD((id == kDown ? 0x100 : 0) | LOBYTE(value)));
      FillPageOrder(page, sheet);
      PreviewLayout(sheet);
      return TRUE;
    }
    case kCollateBox:
      Take(page, sheet, kCollate, Checked(page, id) ? 1 : 0);
      InvalidateControlArea(page, kCopiesFrame);
      Summary(sheet, kCollateRow);
      ReportSetupPageChanged(page, sheet);
      return TRUE;
    case kNoDuplex:
    case kLongEdge:
    case kShortEdge:
      // Relies on the three ids being consecutive in this order: 6364 gives 1, 6365 gives 2 and
      // 6366 gives 3.
      Take(page, sheet, kDuplex, WORD(id - kNoDuplex + 1));
      InvalidateControlArea(page, kDuplexFrame);
      SetDuplexIcon(page, sheet);
      ReportSetupPageChanged(page, sheet);
      Summary(sheet, kDuplexRow);
      return TRUE;
    case kBordersBox:
      Take(page, sheet, kBorders, Checked(page, id) ? 1 : 0);
      InvalidateControlArea(page, kLandscapeLayoutFrame);
      InvalidateControlArea(page, kPortraitLayoutFrame);
      FillBorders(page, sheet);
      return TRUE;
    case kDiskOptions: {
      WORD templateId = (sheet->modelWord27 & 0x80) ? kDiskOptionsTemplateAlt : kDiskOptionsTemplate;
      if (DialogResult(page, sheet, templateId, DiskOptionsDlgProc) == 1) {
        RefreshSetupPage(page, sheet);
        ReportSetupPageChanged(page, sheet);
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// Starts from the stored count and not from the scroll position, so dragging the thumb leaves the
// count as it is. Up raises the count. SetSetupCopies keeps it in range: 9995 and a page up gives
// 9999.
BOOL OnCopiesSpin(HWND page, SheetState* sheet, int code) {
  long copies = SettingValueOr(sheet, kCopies, 1);
  switch (code) {
    case SB_LINEUP: ++copies; break;
    case SB_LINEDOWN: --copies; break;
    case SB_PAGEUP: copies += 10; break;
    case SB_PAGEDOWN: copies -= 10; break;
    case SB_TOP: copies = kMaxCopies; break;
    case SB_BOTTOM: copies = 1; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: break;
    default: return FALSE;
  }
  // False because the spin is the source here: the edit gets the number.
  SetSetupCopies(page, sheet, copies, false);
  Summary(sheet, kCopiesRow);
  return TRUE;
}

void PaintSetupPage(HWND page, const SheetState* sheet) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(page, &ps);
  if (!dc) return;
  WORD orientation = 1, turn = SettingValueOr(sheet, kTurn, 0);
  bool landscape = SettingValue(sheet, kOrientation, &orientation) && orientation != 1;
  if (HasSetting(sheet, kOrientation))
    DrawFramePicture(page, dc, kOrientationFrame, landscape ? 5242 : 5241, turn != 0);
  WORD duplex;
  // One-sided printing has no picture, so its place stays empty.
  if (SettingValue(sheet, kDuplex, &duplex) && (duplex == 2 || duplex == 3))
    DrawFramePicture(page, dc, kDuplexFrame, duplex == 2 ? 5143 : 5144, false);
  WORD copies;
  // One copy has its own picture whatever the collate setting says; from two copies on, collated
  // and uncollated differ.
  if (SettingValue(sheet, kCopies, &copies))
    DrawFramePicture(page, dc, kCopiesFrame, copies <= 1 ? 5149 : SettingValueOr(sheet, kCollate, 0) ? 5153 : 5151, false);
  WORD pages;
  if (SettingValue(sheet, kPagesPerSheet, &pages))
    if (const Layout* layout = LayoutOf(pages)) {
      bool borders = SettingValueOr(sheet, kBorders, 0) != 0;
      // Landscape adds 2 and missing borders add 1: layout 4 in landscape without borders takes
      // entry 3, picture 5166.
      WORD picture = layout->pictures[(landscape ? 2 : 0) + (borders ? 0 : 1)];
      DrawFramePicture(page, dc, landscape ? kLandscapeLayoutFrame : kPortraitLayoutFrame, picture, turn != 0);
    }
  EndPaint(page, &ps);
}

BOOL OnNotify(HWND page, SheetState* sheet, const NMHDR* header) {
  switch (header->code) {
    case PSN_SETACTIVE:
      // Filled on each activation, because other pages work on the same settings and may have
      // changed them meanwhile.
      FillSetupPage(page, sheet);
      SetWindowLongW(page, DWL_MSGRESULT, 0);
      return TRUE;
    case PSN_KILLACTIVE:
      // An earlier notification's result must not keep the user on the page.
      SetWindowLongW(page, DWL_MSGRESULT, FALSE);
      return TRUE;
    default:
      return TRUE;
  }
}

}  // namespace

ZB_PAGE_PROC(SetupDlgProc) {
  INT_PTR result = FALSE;
  if (message == WM_INITDIALOG) {
    if (!HandlePageFrameMessage(page, message, wParam, lParam, PageRole::Document, &result)) return FALSE;
    InitSetupPage(page, PageSheetState(page));
    return result;
  }
  SheetState* sheet = PageSheetState(page);
  // Before WM_INITDIALOG has been handled there may be no state to work on.
  if (!sheet) return FALSE;
  switch (message) {
    case WM_NOTIFY:
      // The common frame sees notifications first; OnNotify gets just those it does not handle.
      if (HandlePageFrameMessage(page, message, wParam, lParam, PageRole::Document, &result)) return result;
      return lParam ? OnNotify(page, sheet, reinterpret_cast<const NMHDR*>(lParam)) : FALSE;
    case WM_COMMAND: return OnCommand(page, sheet, LOWORD(wParam), HIWORD(wParam));
    case WM_VSCROLL:
      // Scroll messages from elsewhere, including those without a control handle, must not change
      // the copies.
      if (HWND(lParam) != GetDlgItem(page, kCopiesSpin)) return FALSE;
      return OnCopiesSpin(page, sheet, LOWORD(wParam));
    case WM_PAINT: PaintSetupPage(page, sheet); return TRUE;
    default:
      return HandleDocumentPageMessage(message, wParam, lParam, sheet, kHelpTable, &result) ? result : FALSE;
  }
}
