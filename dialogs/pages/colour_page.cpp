// The Colour page of the document sheet: colour or monochrome printing and the job's
// colour options, one list (or the screening check box) per setting the model has.
// Each list item's data is the value it stands for; a stored value the list does not
// offer gives way to the default when the list is filled.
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

#include <iterator>

namespace cc = colour_controls;

namespace {

constexpr WORD kColourMode = 45, kScreening = 46, kRendering = 63, kHalftone = 66, kColourScreening = 98,
               kGloss = 67, kRegistration = 43, kFinish = 44, kEconomy = 17, kCorrection = 42;
constexpr int kModeList = 6293, kRenderingList = 6295, kHalftoneList = 6532, kGlossList = 6571,
              kRegistrationList = 6297, kCorrectionList = 6299, kFinishList = 6301, kEconomyList = 6303,
              kScreeningBox = 6304, kDefaults = 6283;
constexpr WORD kColourItem = 6160, kMonochromeItem = 6161;
constexpr WORD kColour = 2, kMonochrome = 1;
constexpr WORD kCanPrintColour = 0x0008;  // model word 30

constexpr WORD kRenderingNames[] = {6127, 6254, 6255, 6256};
constexpr WORD kHalftoneNames[] = {6127, 6528, 6529, 6530};
constexpr WORD kColourScreeningNames[] = {6127, 6254, 6253};
constexpr WORD kGlossNames[] = {6127, 6254, 6122, 6569};
constexpr WORD kRegistrationNames[] = {6127, 6182, 6183};
// The other name tables are indexed by the setting's value; this one by the name index of a
// model's choice, so its position says nothing about the value stored.
constexpr WORD kCorrectionNames[] = {6127, 6121, 6184, 6185, 6568, 6726};  // by name index
constexpr WORD kFinishNames[] = {6127, 6186, 6187, 6188};
constexpr WORD kEconomyNames[] = {6127, 6121, 6122};

// Holds both 66 and 98 although the page shows one list for the two; a setting the model lacks
// takes no part in the comparison.
constexpr WORD kComparedSettings[] = {45, 46, 63, 66, 98, 67, 43, 44, 17, 42};
// The order in which RestoreDefaults resets the settings. It differs from the comparison order
// above only in that 46 comes before 45.
constexpr WORD kDefaultOrder[] = {46, 45, 63, 66, 98, 67, 43, 44, 17, 42};
constexpr int kLockedControls[] = {6292, 6293, 6296, 6297, 6298, 6299, 6300, 6301, 6304, 6283,
                                   6294, 6295, 6531, 6532, 6570, 6571, 6302, 6303};

// The page names no help contexts of its own; the colour range follows the other pages'.
constexpr DWORD kHelpTable[] = {
    6292, 1600, 6293, 1600, 6294, 1601, 6295, 1601, 6531, 1602, 6532, 1602, 6570, 1603, 6571, 1603,
    6296, 1604, 6297, 1604, 6298, 1605, 6299, 1605, 6300, 1606, 6301, 1606, 6302, 1607, 6303, 1607,
    6304, 1608, 6283, 1011, 0, 0,
};

// Ties a setting to its list and names. The setting's value is itself the index into names, so
// reordering a name table changes what the stored values are called.
struct RangedList {
  WORD setting;
  int combo;
  const WORD* names;
  size_t nameCount;
};
template <size_t N>
constexpr RangedList Ranged(WORD setting, int combo, const WORD (&names)[N]) {
  // N comes from the array's type, so the bound FillRangeCombo clamps to cannot drift from the
  // table.
  return {setting, combo, names, N};
}
constexpr RangedList kRangedLists[] = {
    Ranged(kRendering, kRenderingList, kRenderingNames), Ranged(kGloss, kGlossList, kGlossNames),
    Ranged(kRegistration, kRegistrationList, kRegistrationNames), Ranged(kFinish, kFinishList, kFinishNames),
};

// Setting 66 when the model has it, else setting 98, in the same list.
RangedList HalftoneList(const SheetState* sheet) {
  // Both settings share one list, so filling the list and storing a choice must both ask here
  // which record it stands for.
  return WorkingSetting(sheet, kHalftone) ? Ranged(kHalftone, kHalftoneList, kHalftoneNames)
                                          : Ranged(kColourScreening, kHalftoneList, kColourScreeningNames);
}

// One item per named value from the minimum to the maximum. A maximum below the minimum
// leaves the list empty and the default current.
void FillRangeCombo(HWND page, SheetState* sheet, const RangedList& list) {
  SettingRecordHeader* record = WorkingSetting(sheet, list.setting);
  // The size must cover a whole NumericSetting before the cast below, since the limits are read
  // through it.
  if (!record || record->size < sizeof(NumericSetting)) return;
  const auto* numeric = reinterpret_cast<const NumericSetting*>(record);
  SendDlgItemMessageA(page, list.combo, CB_RESETCONTENT, 0, 0);
  // An empty range has no item to select, so the default is written directly; the list was already
  // emptied.
  if (numeric->maximum < numeric->minimum) {
    cc::SetCurrent(record, cc::Default(record));
    return;
  }
  // The range is cut to the values that have a name. With four names, limits of 1 and 9 give items
  // 1, 2 and 3; a negative minimum starts at 0.
  int low = numeric->minimum < 0 ? 0 : numeric->minimum;
  int high = numeric->maximum < int(list.nameCount) ? numeric->maximum : int(list.nameCount) - 1;
  for (int v = low; v <= high; ++v) cc::AddNamedItem(page, list.combo, list.names[v], WORD(v));
  // A stored value outside the cut range finds no item, so the record itself changes to its
  // default here, merely by filling the list.
  cc::SelectCurrent(page, list.combo, record);
}

// The colour corrections the model offers, named by their name index.
void FillOptionCombo(HWND page, SheetState* sheet) {
  SettingRecordHeader* record = WorkingSetting(sheet, kCorrection);
  if (!record) return;
  SendDlgItemMessageA(page, kCorrectionList, CB_RESETCONTENT, 0, 0);
  // The loop ends at the first null choice. A name index past the table gives string id 0, for
  // which no item is added, so such a choice does not appear.
  for (size_t i = 0; const ListChoice* c = setting_records::Choice(record, i, kListChoices); ++i)
    cc::AddNamedItem(page, kCorrectionList, cc::NameOf(kCorrectionNames, c->stringId), c->value);
  cc::SelectCurrent(page, kCorrectionList, record);
}

void FillEconomyCombo(HWND page, SheetState* sheet) {
  SettingRecordHeader* record = WorkingSetting(sheet, kEconomy);
  if (!record) return;
  SendDlgItemMessageA(page, kEconomyList, CB_RESETCONTENT, 0, 0);
  // Values 0 to 2 are offered whatever the record holds besides its value; a value without an item
  // falls back to the default in SelectCurrent.
  for (WORD v = 0; v < std::size(kEconomyNames); ++v) cc::AddNamedItem(page, kEconomyList, kEconomyNames[v], v);
  cc::SelectCurrent(page, kEconomyList, record);
}

// The colour item only when the model prints colour; the value 2 selects it, any other
// the monochrome item.
void FillColourModeCombo(HWND page, SheetState* sheet) {
  SettingRecordHeader* record = WorkingSetting(sheet, kColourMode);
  if (!record) return;
  SendDlgItemMessageA(page, kModeList, CB_RESETCONTENT, 0, 0);
  // Unlike the other lists, the item data here is not the setting's value: 0 stands for colour (2)
  // and 1 for monochrome (1). OnCommand translates back, so the two places must change together.
  if (sheet->modelWord30 & kCanPrintColour) cc::AddNamedItem(page, kModeList, kColourItem, 0);
  cc::AddNamedItem(page, kModeList, kMonochromeItem, 1);
  int item = cc::FindValue(page, kModeList, cc::Current(record) == kColour ? 0 : 1);
  // A stored colour value on a model without colour finds no item 0, so monochrome is shown. The
  // record keeps its value, as this list does not go through SelectCurrent.
  if (item < 0) item = cc::FindValue(page, kModeList, 1);
  SendDlgItemMessageA(page, kModeList, CB_SETCURSEL, WPARAM(item), 0);
}

void ShowScreening(HWND page, const SheetState* sheet) {
  WORD v;
  // Only the low byte decides: 0x0100 shows unchecked, 0x0001 checked. Without the setting the box
  // is left as it is.
  if (SettingValue(sheet, kScreening, &v)) CheckDlgButton(page, kScreeningBox, (v & 0xFF) ? BST_CHECKED : BST_UNCHECKED);
}

// Each filler returns early when the model lacks its setting, so the page can be filled for any
// model and as often as needed.
void FillColourPage(HWND page, SheetState* sheet) {
  FillColourModeCombo(page, sheet);
  for (const RangedList& list : kRangedLists) FillRangeCombo(page, sheet, list);
  FillRangeCombo(page, sheet, HalftoneList(sheet));
  FillOptionCombo(page, sheet);
  FillEconomyCombo(page, sheet);
  ShowScreening(page, sheet);
}

void RefreshColourPage(HWND page, SheetState* sheet) {
  // The sheet refresh runs before the lists are filled, so that they show the records as it leaves
  // them.
  CallSheetRefresh(sheet);
  FillColourPage(page, sheet);
}

void ReportColourPageChanged(HWND page, const SheetState* sheet) {
  cc::ReportChanged(page, sheet, kComparedSettings, std::size(kComparedSettings));
}

// A value the user chose: a record with dependants is marked and the page refreshed,
// and the frame hears whether anything differs now.
void Changed(HWND page, SheetState* sheet, WORD id) {
  // The current value must already be stored in the record when this runs, because both the
  // refresh and the comparison read it from there.
  if (MarkSettingChanged(WorkingSetting(sheet, id))) RefreshColourPage(page, sheet);
  ReportColourPageChanged(page, sheet);
}

// Returns 0 for a control that is none of these lists, which OnCommand takes as not its own. The
// mode list is left out because its data needs translating.
WORD SettingOfList(const SheetState* sheet, int combo) {
  for (const RangedList& list : kRangedLists)
    if (list.combo == combo) return list.setting;
  switch (combo) {
    case kHalftoneList: return HalftoneList(sheet).setting;
    case kCorrectionList: return kCorrection;
    case kEconomyList: return kEconomy;
    default: return 0;
  }
}

void FillControlOf(HWND page, SheetState* sheet, WORD id) {
  switch (id) {
    case kScreening: ShowScreening(page, sheet); break;
    case kColourMode: FillColourModeCombo(page, sheet); break;
    case kHalftone:
    // Either id refills the one shared list from whichever setting the model uses, so restoring 98
    // on a model that has 66 just shows 66 again.
    case kColourScreening: FillRangeCombo(page, sheet, HalftoneList(sheet)); break;
    case kCorrection: FillOptionCombo(page, sheet); break;
    case kEconomy: FillEconomyCombo(page, sheet); break;
    default:
      for (const RangedList& list : kRangedLists)
        if (list.setting == id) FillRangeCombo(page, sheet, list);
  }
}

void RestoreDefaults(HWND page, SheetState* sheet) {
  for (WORD id : kDefaultOrder) {
    SettingRecordHeader* record = WorkingSetting(sheet, id);
    if (!record) continue;
    // Taken before the default is written; afterwards the two values would be equal and no
    // dependants would ever be refreshed.
    bool differs = cc::Current(record) != cc::Default(record);
    cc::SetCurrent(record, cc::Default(record));
    FillControlOf(page, sheet, id);
    // The refresh happens inside the loop, so settings later in the order are reset after it and
    // end at the default their record holds by then.
    if (differs && MarkSettingChanged(record)) RefreshColourPage(page, sheet);
  }
  // Reported once, after the last setting, so the frame gets one answer for the final state.
  ReportColourPageChanged(page, sheet);
  SetFocus(GetDlgItem(page, kDefaults));
}

BOOL OnCommand(HWND page, SheetState* sheet, int id, int code) {
  if (id == kDefaults) {
    RestoreDefaults(page, sheet);
    return TRUE;
  }
  if (id == kScreeningBox) {
    SettingRecordHeader* record = WorkingSetting(sheet, kScreening);
    if (!record) return TRUE;
    WORD checked = WORD(IsDlgButtonChecked(page, kScreeningBox) & 0xFF);
    // A click that leaves the stored value as it was is neither marked nor reported.
    if (cc::Current(record) == checked) return TRUE;
    cc::SetCurrent(record, checked);
    Changed(page, sheet, kScreening);
    return TRUE;
  }
  // Other notifications of the page's own lists are answered as handled without any work; those of
  // foreign controls return FALSE.
  if (code != CBN_SELCHANGE) return id == kModeList || SettingOfList(sheet, id) != 0;
  if (id == kModeList) {
    SettingRecordHeader* record = WorkingSetting(sheet, kColourMode);
    if (!record) return TRUE;
    // The item's data read as a byte: 1 the monochrome item, anything else colour.
    BYTE data = 0xFF;
    ApplyComboSelection(page, kModeList, &data, 1);
    // Item data 1 is stored as 1 and item data 0 as 2, the reverse of the mapping in
    // FillColourModeCombo.
    WORD value = data == 1 ? kMonochrome : kColour;
    if (cc::Current(record) == value) return TRUE;
    cc::SetCurrent(record, value);
    Changed(page, sheet, kColourMode);
    return TRUE;
  }
  WORD setting = SettingOfList(sheet, id);
  SettingRecordHeader* record = WorkingSetting(sheet, setting);
  if (!setting) return FALSE;
  if (!record) return TRUE;
  // The selected item's data goes straight into the record's current value, the two bytes at
  // offset 6. A false result ends the command without marking or reporting anything.
  if (!ApplyComboSelection(page, id, reinterpret_cast<BYTE*>(record) + 6, 2)) return TRUE;
  Changed(page, sheet, setting);
  return TRUE;
}

BOOL OnNotify(HWND page, SheetState* sheet, const NMHDR* header) {
  switch (header->code) {
    case PSN_SETACTIVE:
      // The lists are filled at each activation rather than once at WM_INITDIALOG, so values
      // changed while another page was showing appear here.
      FillColourPage(page, sheet);
      // Comes after the fill, and covers the defaults button as well, so a user who may not change
      // settings still sees the values.
      if (!sheet->mayChange) cc::EnableControls(page, kLockedControls, std::size(kLockedControls), false);
      SetWindowLongW(page, DWL_MSGRESULT, 0);
      return TRUE;
    case PSN_KILLACTIVE:
    // A result of 0 lets the page lose the activation.
    case PSN_RESET: SetWindowLongW(page, DWL_MSGRESULT, 0); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

ZB_PAGE_PROC(ColorDlgProc) {
  INT_PTR result = FALSE;
  if (message == WM_INITDIALOG) {
    // The frame handler has to succeed before the page's sheet state is asked for; when it fails,
    // no summary window is made.
    if (!HandlePageFrameMessage(page, message, wParam, lParam, PageRole::Document, &result)) return FALSE;
    EnsureSummaryWindow(page, PageSheetState(page));
    return result;
  }
  SheetState* sheet = PageSheetState(page);
  // Messages can reach a dialog before WM_INITDIALOG, when no sheet state is attached yet.
  if (!sheet) return FALSE;
  if (HandleDocumentPageMessage(message, wParam, lParam, sheet, kHelpTable, &result)) return result;
  switch (message) {
    case WM_NOTIFY:
      // The frame sees each notification first; OnNotify gets just those it leaves unhandled.
      if (HandlePageFrameMessage(page, message, wParam, lParam, PageRole::Document, &result)) return result;
      return lParam ? OnNotify(page, sheet, reinterpret_cast<const NMHDR*>(lParam)) : FALSE;
    case WM_COMMAND: return OnCommand(page, sheet, LOWORD(wParam), HIWORD(wParam));
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The pair validates the update region and draws nothing; the controls paint themselves.
      BeginPaint(page, &ps);
      EndPaint(page, &ps);
      return TRUE;
    }
    default: return FALSE;
  }
}
