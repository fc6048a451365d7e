// The Advanced colour page of the document sheet: colour reproduction for three groups
// of page objects (text, graphics, pictures), each a mode list, two signed sliders
// (-100 to +100), a factor slider (0.0 to 4.0 in tenths) and a manual-colour list. The
// sliders are horizontal scroll bars with their value beside them. A slider setting
// keeps a signed byte, sign-extended into its 16-bit value.
#include <dialogs/dialog_messages.h>
#include <dialogs/page_frame.h>
#include <dialogs/page_procedures.h>
#include <dialogs/page_settings.h>
#include <dialogs/pages/colour_controls.h>
#include <dialogs/setting_records.h>
#include <dialogs/summary_window.h>
#include <win/controls.h>
#include <win/dialog.h>
#include <win/messages.h>
#include <win/paint.h>
#include <win/propsheet.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <utility>

namespace cc = colour_controls;

namespace {

// One group's controls, each beside the setting it edits. Filling, scrolling, restoring and
// command handling all walk these rows, so control ids and setting ids are paired only here.
struct ObjectGroup {
  int modeList;
  WORD modeSetting;
  int sliderA, labelA;
  WORD settingA;
  int sliderB, labelB;
  WORD settingB;
  int factorSlider, factorLabel;
  WORD factorSetting;
  int manualList;
  WORD manualSetting;
};
// Read the first row as: list 6307 edits setting 30, scroll bar 6309 with label 6310 edits 31,
// 6312 with 6313 edits 32, 6315 with 6316 edits 33, and list 6740 edits 104.
constexpr ObjectGroup kGroups[3] = {
    {6307, 30, 6309, 6310, 31, 6312, 6313, 32, 6315, 6316, 33, 6740, 104},
    {6319, 34, 6321, 6322, 35, 6324, 6325, 36, 6327, 6328, 37, 6742, 105},
    {6331, 38, 6333, 6334, 39, 6336, 6337, 40, 6339, 6340, 41, 6744, 106},
};

constexpr WORD kCorrection = 42, kManualCorrection = 5;
constexpr int kDefaults = 6283;
constexpr int kSignedLow = -100, kSignedHigh = 100, kFactorLow = 0, kFactorHigh = 40;
constexpr int kLineStep = 1, kPageStep = 4;

constexpr WORD kModeNames[] = {6189, 6190, 6253, 6527};          // by name index
constexpr WORD kManualNames[] = {6127, 6121, 6185, 6745, 6746};  // by name index

// Holds the same fifteen settings as the rows of kGroups, as does kDefaultOrder; a setting added
// to a group has to be added to both, or it is left out of the change report and of the defaults.
constexpr WORD kComparedSettings[] = {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 104, 105, 106};
// Mode lists come first, then the manual lists, then the sliders column by column. RestoreDefaults
// handles one setting at a time and may refresh after each, so the order decides what a refresh
// sees already restored.
constexpr WORD kDefaultOrder[] = {30, 34, 38, 104, 105, 106, 31, 35, 39, 32, 36, 40, 33, 37, 41};

// The page names no help contexts of its own; the range follows the Colour page's.
constexpr DWORD kHelpTable[] = {
    6306, 1700, 6307, 1701, 6308, 1702, 6309, 1702, 6310, 1702, 6311, 1703, 6312, 1703, 6313, 1703,
    6314, 1704, 6315, 1704, 6316, 1704, 6739, 1705, 6740, 1705, 6318, 1700, 6319, 1701, 6320, 1702,
    6321, 1702, 6322, 1702, 6323, 1703, 6324, 1703, 6325, 1703, 6326, 1704, 6327, 1704, 6328, 1704,
    6741, 1705, 6742, 1705, 6330, 1700, 6331, 1701, 6332, 1702, 6333, 1702, 6334, 1702, 6335, 1703,
    6336, 1703, 6337, 1703, 6338, 1704, 6339, 1704, 6340, 1704, 6743, 1705, 6744, 1705, 6283, 1011,
    0, 0,
};

enum class Slider { Signed, Factor };
struct SliderOf {
  int slider, label;
  WORD setting;
  Slider kind;
};

// The null test matters: GetDlgItem answers null for a control the dialog lacks, so a null
// `control` would otherwise match the first missing slider.
bool FindSlider(HWND page, HWND control, SliderOf* out) {
  for (const ObjectGroup& g : kGroups)
    for (SliderOf s : {SliderOf{g.sliderA, g.labelA, g.settingA, Slider::Signed},
                       SliderOf{g.sliderB, g.labelB, g.settingB, Slider::Signed},
                       SliderOf{g.factorSlider, g.factorLabel, g.factorSetting, Slider::Factor}})
      if (control && GetDlgItem(page, s.slider) == control) {
        *out = s;
        return true;
      }
  return false;
}

// The lists of a refresh fill again; a fall-back found while filling asks for one more
// refresh only when none is running, so a refresh export that keeps an unoffered value
// cannot make the page refresh without end.
struct PageGuard {
  // The page whose refresh is running, or null. It is one variable for the whole library, hence
  // the comparison with the page's own handle.
  static inline HWND refreshing = nullptr;
};

// Declared ahead because filling a list can start a refresh, and a refresh fills the lists.
void RefreshAdvColourPage(HWND page, SheetState* sheet);

void ReportAdvColourPageChanged(HWND page, const SheetState* sheet) {
  cc::ReportChanged(page, sheet, kComparedSettings, std::size(kComparedSettings));
}

// The record is marked even while a refresh runs; only the nested refresh is left out.
void FallBackChanged(HWND page, SheetState* sheet, SettingRecordHeader* record) {
  if (MarkSettingChanged(record) && PageGuard::refreshing != page) RefreshAdvColourPage(page, sheet);
}

// One item per option entry, named by its name index: the mode lists' entries are
// {value, name index}, the manual-colour lists' {value, name index, word}.
void FillObjectCombo(HWND page, SheetState* sheet, int combo, WORD setting, bool manual) {
  // Without a record the list keeps its contents and nothing is reported, as the reset comes after
  // this test.
  SettingRecordHeader* record = WorkingSetting(sheet, setting);
  if (!record) return;
  SendDlgItemMessageA(page, combo, CB_RESETCONTENT, 0, 0);
  if (manual) {
    for (size_t i = 0; const ListChoice* c = setting_records::Choice(record, i, kListChoices); ++i)
      cc::AddNamedItem(page, combo, cc::NameOf(kManualNames, c->stringId), c->value);
  } else {
    for (size_t i = 0;; ++i) {
      // The entries start at offset 10 of the record. The walk ends when EntryAt has no further
      // entry or at the kChoiceListEnd value, whichever comes first.
      const BYTE* e = setting_records::EntryAt(record, 10, sizeof(ObjectModeChoice), i);
      if (!e) break;
      ObjectModeChoice c;
      // Copied out because the entry is reached through a byte pointer, which promises no
      // alignment for the struct.
      memcpy(&c, e, sizeof c);
      if (c.value == kChoiceListEnd) break;
      cc::AddNamedItem(page, combo, cc::NameOf(kModeNames, c.stringId), c.value);
    }
  }
  if (cc::SelectCurrent(page, combo, record)) FallBackChanged(page, sheet, record);
  ReportAdvColourPageChanged(page, sheet);
}

// The setting's value as the slider shows it: a signed byte within -100..100, or tenths
// within 0..40.
int SliderValue(const SettingRecordHeader* record, Slider kind) {
  // For a signed slider only the low byte counts: 0xFF9C and 0x009C both give 0x9C, which is -100.
  // A byte of 0x80 gives -128 and is raised to -100.
  WORD raw = cc::Current(record);
  int v = kind == Slider::Signed ? int(static_cast<signed char>(raw & 0xFF)) : int(static_cast<SHORT>(raw));
  int low = kind == Slider::Signed ? kSignedLow : kFactorLow, high = kind == Slider::Signed ? kSignedHigh : kFactorHigh;
  return v < low ? low : v > high ? high : v;
}

// A factor is kept in tenths, so 25 is shown as 2.5. The callers pass a clamped, non-negative
// factor, which keeps the remainder from printing a minus sign.
void WriteSliderLabel(HWND page, int label, int v, Slider kind) {
  char text[16];
  if (kind == Slider::Signed)
    snprintf(text, sizeof text, "%d", v);
  else
    snprintf(text, sizeof text, "%d.%d", v / 10, v % 10);
  SetDlgItemTextA(page, label, text);
}

// Showing a slider also normalises its record: the clamped value is written back sign-extended, so
// 0x009C becomes 0xFF9C. This neither marks the record changed nor starts a refresh.
void ShowSlider(HWND page, SheetState* sheet, int slider, int label, WORD setting, Slider kind) {
  SettingRecordHeader* record = WorkingSetting(sheet, setting);
  HWND bar = GetDlgItem(page, slider);
  if (!record) return;
  int v = SliderValue(record, kind);
  if (bar) {
    // The range has to be set before the position, because Windows limits a position to the range
    // in force. Redrawing is left to the second call.
    SetScrollRange(bar, SB_CTL, kind == Slider::Signed ? kSignedLow : kFactorLow,
                   kind == Slider::Signed ? kSignedHigh : kFactorHigh, FALSE);
    SetScrollPos(bar, SB_CTL, v, TRUE);
  }
  WriteSliderLabel(page, label, v, kind);
  cc::SetCurrent(record, WORD(SHORT(v)));
}

void ShowSignedSlider(HWND page, SheetState* sheet, int slider, int label, WORD setting) {
  ShowSlider(page, sheet, slider, label, setting, Slider::Signed);
}
void ShowFactorSlider(HWND page, SheetState* sheet, int slider, int label, WORD setting) {
  ShowSlider(page, sheet, slider, label, setting, Slider::Factor);
}

void ShowGroup(HWND page, SheetState* sheet, const ObjectGroup& g) {
  FillObjectCombo(page, sheet, g.modeList, g.modeSetting, false);
  ShowSignedSlider(page, sheet, g.sliderA, g.labelA, g.settingA);
  ShowSignedSlider(page, sheet, g.sliderB, g.labelB, g.settingB);
  ShowFactorSlider(page, sheet, g.factorSlider, g.factorLabel, g.factorSetting);
}

void RefreshAdvColourPage(HWND page, SheetState* sheet) {
  // The previous handle is put back at the end instead of null, so a refresh started inside
  // another one does not lift the outer guard.
  HWND outer = PageGuard::refreshing;
  PageGuard::refreshing = page;
  // Runs before the controls are filled, since they must show the settings as the refresh export
  // leaves them.
  CallSheetRefresh(sheet);
  for (const ObjectGroup& g : kGroups) ShowGroup(page, sheet, g);
  for (const ObjectGroup& g : kGroups) FillObjectCombo(page, sheet, g.manualList, g.manualSetting, true);
  PageGuard::refreshing = outer;
}

// The image-enhancement level of the current resolution; an index past the five entries
// (5 is "none") has none.
WORD CurrentEnhancement(const SheetState* sheet) {
  const SettingRecordHeader* record = setting_records::Working(sheet, setting_records::kResolution);
  if (!record) return 0;
  WORD index = cc::Current(record), level = 0;
  if (index >= 5) return 0;
  // The entries are six bytes long from offset 14, with the level four bytes in: index 2 reads the
  // WORD at 14 + 12 + 4 = 30. If the record is too short for that, the level is meant to stay 0.
  setting_records::WordAt(record, 14 + size_t(index) * 6 + 4, &level);
  return level;
}

void ActivateAdvColourPage(HWND page, SheetState* sheet) {
  for (const ObjectGroup& g : kGroups) {
    ShowGroup(page, sheet, g);
    FillObjectCombo(page, sheet, g.manualList, g.manualSetting, true);
  }
  // The mode lists can be used only at level 0, which is also the answer for a missing resolution
  // record and for an index of 5 or more.
  bool modes = CurrentEnhancement(sheet) == 0;
  WORD correction = 0;
  // A model without setting 42 has its manual lists enabled, just as if the setting held 5.
  bool manual = !SettingValue(sheet, kCorrection, &correction) || correction == kManualCorrection;
  for (const ObjectGroup& g : kGroups) {
    EnableWindow(GetDlgItem(page, g.modeList), modes);
    EnableWindow(GetDlgItem(page, g.manualList), manual);
  }
  // This has to follow the enabling above, so that a sheet that may not be changed ends with its
  // controls disabled whatever the settings say.
  if (sheet->mayChange) return;
  // 6317 and 6329 lie between the groups' id ranges and appear in none of the tables here. The
  // manual lists, their neighbouring ids and the defaults button fall outside the range and are
  // disabled separately.
  for (int id = 6306; id <= 6340; ++id)
    if (id != 6317 && id != 6329)
      if (HWND control = GetDlgItem(page, id)) EnableWindow(control, FALSE);
  constexpr int kOthers[] = {6740, 6742, 6744, 6739, 6741, 6743, 6283};
  cc::EnableControls(page, kOthers, std::size(kOthers), false);
}

// Call this after the new value is stored, because the refresh works on the working settings. A
// record without dependencies causes no refresh.
void Changed(HWND page, SheetState* sheet, WORD setting) {
  if (MarkSettingChanged(WorkingSetting(sheet, setting))) RefreshAdvColourPage(page, sheet);
}

// Answers FALSE for a scroll bar that is not a slider of this page, for a setting without a record
// and for codes such as SB_ENDSCROLL that carry no movement.
BOOL OnSlider(HWND page, SheetState* sheet, int code, int thumb, HWND control) {
  SliderOf s;
  if (!FindSlider(page, control, &s)) return FALSE;
  SettingRecordHeader* record = WorkingSetting(sheet, s.setting);
  if (!record) return FALSE;
  int low = s.kind == Slider::Signed ? kSignedLow : kFactorLow, high = s.kind == Slider::Signed ? kSignedHigh : kFactorHigh;
  int current = SliderValue(record, s.kind), v;
  switch (code) {
    case SB_LINELEFT: v = current - kLineStep; break;
    case SB_LINERIGHT: v = current + kLineStep; break;
    case SB_PAGELEFT: v = current - kPageStep; break;
    case SB_PAGERIGHT: v = current + kPageStep; break;
    // Tracking is treated like the final position, so the setting and its label follow the thumb
    // during a drag, with a refresh at each new value if other settings depend on it.
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: v = thumb; break;
    case SB_LEFT: v = low; break;
    case SB_RIGHT: v = high; break;
    default: return FALSE;
  }
  // Steps may overshoot: a page step from 98 gives 102 and is cut to 100.
  v = v < low ? low : v > high ? high : v;
  WORD stored = WORD(SHORT(v));
  // Stepping further at an end of the range stops here, with no store, refresh or report.
  if (stored == cc::Current(record)) return TRUE;
  SetScrollPos(control, SB_CTL, v, TRUE);
  cc::SetCurrent(record, stored);
  Changed(page, sheet, s.setting);
  WriteSliderLabel(page, s.label, v, s.kind);
  ReportAdvColourPageChanged(page, sheet);
  return TRUE;
}

void ShowSettingControl(HWND page, SheetState* sheet, WORD setting) {
  for (const ObjectGroup& g : kGroups) {
    if (setting == g.modeSetting) FillObjectCombo(page, sheet, g.modeList, setting, false);
    if (setting == g.manualSetting) FillObjectCombo(page, sheet, g.manualList, setting, true);
    if (setting == g.settingA) ShowSignedSlider(page, sheet, g.sliderA, g.labelA, setting);
    if (setting == g.settingB) ShowSignedSlider(page, sheet, g.sliderB, g.labelB, setting);
    if (setting == g.factorSetting) ShowFactorSlider(page, sheet, g.factorSlider, g.factorLabel, setting);
  }
}

void RestoreDefaults(HWND page, SheetState* sheet) {
  // The difference is taken before the value is overwritten. A default already in place is still
  // shown again, but starts no refresh; if a refresh alters a setting later in the order, that
  // setting's own turn puts its default back.
  for (WORD id : kDefaultOrder) {
    SettingRecordHeader* record = WorkingSetting(sheet, id);
    if (!record) continue;
    bool differs = cc::Current(record) != cc::Default(record);
    cc::SetCurrent(record, cc::Default(record));
    ShowSettingControl(page, sheet, id);
    if (differs) Changed(page, sheet, id);
  }
  ReportAdvColourPageChanged(page, sheet);
  SetFocus(GetDlgItem(page, kDefaults));
}

// TRUE means that the control belongs to this page, even when the notification is one it ignores,
// such as a list dropping down.
BOOL OnCommand(HWND page, SheetState* sheet, int id, int code) {
  if (id == kDefaults) {
    RestoreDefaults(page, sheet);
    return TRUE;
  }
  for (const ObjectGroup& g : kGroups)
    for (auto [list, setting] : {std::pair{g.modeList, g.modeSetting}, std::pair{g.manualList, g.manualSetting}}) {
      if (id != list) continue;
      if (code != CBN_SELCHANGE) return TRUE;
      SettingRecordHeader* record = WorkingSetting(sheet, setting);
      if (!record) return TRUE;
      // The value sits at offset 6 of the record and is written there directly. Picking the item
      // already in force answers false, so no refresh follows.
      if (ApplyComboSelection(page, list, reinterpret_cast<BYTE*>(record) + 6, 2)) Changed(page, sheet, setting);
      ReportAdvColourPageChanged(page, sheet);
      return TRUE;
    }
  return FALSE;
}

BOOL OnNotify(HWND page, SheetState* sheet, const NMHDR* header) {
  switch (header->code) {
    case PSN_SETACTIVE:
      // Done at each activation and not at WM_INITDIALOG, so the page picks up what other pages
      // changed in the shared working settings, such as the resolution.
      ActivateAdvColourPage(page, sheet);
      SetWindowLongW(page, DWL_MSGRESULT, 0);
      return TRUE;
    case PSN_KILLACTIVE:
    // A result of 0 lets the sheet leave the page.
    case PSN_RESET: SetWindowLongW(page, DWL_MSGRESULT, 0); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

// WM_INITDIALOG goes first because the frame stores the SheetState there; messages that reach the
// dialog earlier find none and are declined. After that the shared document handler gets each
// message before the page does, and notifications pass through the frame, which keeps apply and
// help, before OnNotify sees them.
ZB_PAGE_PROC(AdvColorDlgProc) {
  INT_PTR result = FALSE;
  if (message == WM_INITDIALOG) {
    if (!HandlePageFrameMessage(page, message, wParam, lParam, PageRole::Document, &result)) return FALSE;
    EnsureSummaryWindow(page, PageSheetState(page));
    return result;
  }
  SheetState* sheet = PageSheetState(page);
  if (!sheet) return FALSE;
  if (HandleDocumentPageMessage(message, wParam, lParam, sheet, kHelpTable, &result)) return result;
  switch (message) {
    case WM_NOTIFY:
      if (HandlePageFrameMessage(page, message, wParam, lParam, PageRole::Document, &result)) return result;
      return lParam ? OnNotify(page, sheet, reinterpret_cast<const NMHDR*>(lParam)) : FALSE;
    case WM_COMMAND: return OnCommand(page, sheet, LOWORD(wParam), HIWORD(wParam));
    // The thumb position is 16 bits, signed: -100 arrives as 0xFF9C.
    case WM_HSCROLL: {
      BOOL handled = OnSlider(page, sheet, LOWORD(wParam), int(SHORT(HIWORD(wParam))), HWND(lParam));
      SetWindowLongW(page, DWL_MSGRESULT, 0);
      return handled;
    }
    // Nothing is drawn, but answering TRUE stops the default handling, so BeginPaint has to
    // validate the update region here or Windows would keep sending WM_PAINT.
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(page, &ps);
      EndPaint(page, &ps);
      return TRUE;
    }
    default: return FALSE;
  }
}
