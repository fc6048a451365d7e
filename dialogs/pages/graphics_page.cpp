// The Graphics page of the document sheet: resolution, printer language, density and
// darkness, the combined resolution-enhancement and toner-saver choice, two option bytes
// given as ranges, picture grade, halftone type and gray level. The values live in the
// sheet's working settings block and are changed in place; a change of a setting others
// depend on runs the interface library's refresh and refills every control. The page
// keeps the summary window's resolution row in step and tells the frame whether anything
// differs from the saved settings. It owns nothing but the SheetState pointer.
//
// Every record is read within its size and every index a record carries is looked up
// within its name table: an entry whose name is missing is not listed.
#include <dialogs/language_library.h>
#include <dialogs/name_tables.h>
#include <dialogs/page_frame.h>
#include <dialogs/page_procedures.h>
#include <dialogs/page_settings.h>
#include <dialogs/setting_records.h>
#include <dialogs/summary_window.h>
#include <win/controls.h>
#include <win/dialog.h>
#include <win/images.h>
#include <win/kernel.h>
#include <win/messages.h>
#include <win/paint.h>
#include <win/propsheet.h>

#include <cstring>
#include <iterator>

namespace sr = setting_records;

namespace {

// Settings.
constexpr WORD kResolution = 50, kLanguage = 13, kDensity = 15, kDarkness = 79, kEnhancement = 16,
               kTonerSaver = 17, kRendering = 87, kOptionByte = 88, kPictureGrade = 85, kHalftone = 10,
               kGrayLevel = 14, kColour = 45, kCapabilities = 107;

// Controls.
constexpr int kResolutionList = 6271, kLanguageList = 6373, kDensityList = 6413, kDarknessList = 6573,
              kCombinedList = 6415, kRenderingList = 6401, kOptionList = 6403, kGradeList = 6588;
constexpr int kHalftoneGroup = 6404, kHalftoneType2 = 6405, kHalftoneType1 = 6406, kHalftoneType3 = 6407;
constexpr int kGrayBar = 6409, kHalftonePicture = 6423, kGrayPicture = 6424, kDefaultsButton = 6283;

constexpr DWORD kHelpTable[] = {
    6270, 1200, 6271, 1200, 6372, 1201, 6373, 1201, 6402, 1202, 6403, 1202, 6412, 1203, 6413, 1203,
    6572, 1213, 6573, 1213, 6414, 1204, 6415, 1204, 6400, 1205, 6401, 1205, 6404, 1206, 6423, 1206,
    6405, 1207, 6406, 1208, 6407, 1209, 6408, 1210, 6424, 1210, 6409, 1210, 6410, 1211, 6411, 1212,
    6587, 1214, 6588, 1214, 6283, 1011, 0,    0,
};

constexpr int kLockedControls[] = {6270, 6271, 6372, 6373, 6400, 6401, 6405, 6406, 6407, 6409, 6410, 6411,
                                   6283, 6402, 6403, 6412, 6413, 6572, 6573, 6414, 6415, 6587, 6588};

constexpr WORD kOptionByteNames = 6220;  // setting 88: string 6220 + value
constexpr WORD kGrayPictureIcon = 5128;
constexpr int kGrayHighest = 8;
constexpr size_t kNameChars = 64;
constexpr WORD kNoResolution = 5;  // the resolution's current value when no entry matches
constexpr size_t kResolutionEntries = 5;
constexpr WORD kLanguageNoHalftone = 2;  // a printer language whose halftoning is the printer's
constexpr WORD kLanguageAutomatic = 6;
constexpr WORD kColourOn = 2;
constexpr WORD kGradeLocked = 0x8000, kGradeWithEnhancement = 0x0008;  // setting 107

// The page's refresh may be asked for again while it refills the page (a fill that takes
// a default); it then runs once more after the refill instead of nesting.
int g_refreshDepth = 0;
bool g_refreshAgain = false;

LRESULT Send(HWND page, int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendDlgItemMessageW(page, id, message, wParam, lParam);
}

void Enable(HWND page, int id, bool enabled) {
  if (HWND control = GetDlgItem(page, id)) EnableWindow(control, enabled ? TRUE : FALSE);
}

bool LoadName(WORD id, char (&text)[kNameChars]) {
  text[0] = 0;
  return id != 0 && LanguageLibrary() && LoadStringA(LanguageLibrary(), id, text, int(sizeof text)) > 0;
}

// Adds the string `nameId` with `data`; the item's position, or -1 when the name is
// missing or the list refuses it.
int AddNamed(HWND page, int list, WORD nameId, LPARAM data) {
  char name[kNameChars];
  if (!LoadName(nameId, name)) return -1;
  auto item = int(SendDlgItemMessageA(page, list, CB_ADDSTRING, 0, LPARAM(name)));
  if (item >= 0) Send(page, list, CB_SETITEMDATA, WPARAM(item), data);
  return item;
}

int ItemWithData(HWND page, int list, LRESULT data) {
  auto count = int(Send(page, list, CB_GETCOUNT));
  for (int i = 0; i < count; ++i)
    if (Send(page, list, CB_GETITEMDATA, WPARAM(i)) == data) return i;
  return -1;
}

template <class Record>
Record* As(SettingRecordHeader* record) {
  return record && record->size >= sizeof(Record) ? reinterpret_cast<Record*>(record) : nullptr;
}

void FillPage(HWND page, SheetState* sheet, bool activation);
void NotifyChanged(HWND page, SheetState* sheet);

// The page refresh: the interface library brings the dependants up to date, then every
// control is filled again.
void Refresh(HWND page, SheetState* sheet) {
  if (g_refreshDepth > 0) {
    g_refreshAgain = true;
    return;
  }
  ++g_refreshDepth;
  // A refill that keeps taking defaults ends after a few rounds rather than looping.
  for (int round = 0; round < 3; ++round) {
    g_refreshAgain = false;
    CallSheetRefresh(sheet);
    FillPage(page, sheet, false);
    if (!g_refreshAgain) break;
  }
  --g_refreshDepth;
}

// The common rule for a changed value: stored, and when others depend on the setting,
// marked changed and followed by the page refresh.
void Store(HWND page, SheetState* sheet, WORD id, WORD value) {
  if (StoreSetting(sheet, id, value)) Refresh(page, sheet);
}

// The current resolution entry, or null for "none" (index 5, or a record too short).
const ResolutionChoice* CurrentResolution(const SheetState* sheet) {
  auto* record = As<ResolutionSetting>(sr::Working(sheet, kResolution));
  if (!record || record->current >= kResolutionEntries) return nullptr;
  return &record->options[record->current];
}

// Settings 13, 15 and 79: the record's choices under the table's names, the current value
// selected, or the default taken when the current value is not listed.
template <size_t N>
void FillOptionList(HWND page, SheetState* sheet, WORD id, int list, const WORD (&names)[N]) {
  SettingRecordHeader* record = sr::Working(sheet, id, 10);
  if (!record) return;
  Send(page, list, CB_RESETCONTENT);
  const WORD current = sr::Current(record), def = sr::Default(record);
  int selected = -1, fallback = -1;
  for (size_t i = 0; const ListChoice* c = sr::Choice(record, i); ++i) {
    int item = AddNamed(page, list, name_tables::At(names, c->stringId), c->value);
    if (item < 0) continue;
    if (selected < 0 && c->value == current) selected = item;
    if (fallback < 0 && c->value == def) fallback = item;
  }
  if (selected < 0) {
    selected = fallback < 0 ? 0 : fallback;
    Store(page, sheet, id, def);
  }
  Send(page, list, CB_SETCURSEL, WPARAM(selected));
  NotifyChanged(page, sheet);
}

// Settings 87 and 88: every named value from the record's lowest to its highest. Both
// are bytes of the settings record, so the walk stays within 0 to 255.
void FillRangeList(HWND page, SheetState* sheet, WORD id, int list) {
  SettingRecordHeader* record = sr::Working(sheet, id, 14);
  if (!record) return;
  Send(page, list, CB_RESETCONTENT);
  WORD low = 0, high = 0;
  sr::WordAt(record, 10, &low);
  sr::WordAt(record, 12, &high);
  const WORD current = sr::Current(record), def = LOBYTE(sr::Default(record));
  int selected = -1, fallback = -1;
  for (unsigned v = low; v <= high && v <= 0xFF; ++v) {
    WORD nameId = id == kRendering ? name_tables::At(name_tables::kRenderingModes, v) : WORD(kOptionByteNames + v);
    int item = AddNamed(page, list, nameId, LPARAM(v));
    if (item < 0) continue;
    if (selected < 0 && v == current) selected = item;
    if (fallback < 0 && v == def) fallback = item;
  }
  if (selected < 0) {
    selected = fallback < 0 ? 0 : fallback;
    Store(page, sheet, id, def);
  }
  Send(page, list, CB_SETCURSEL, WPARAM(selected));
  NotifyChanged(page, sheet);
}

// Setting 50. A current value above 5 is a dpi that an older settings record kept; it
// becomes the first entry of that dpi with the current enhancement, or "none". Items
// carry their entry's index, so a left-out entry does not shift the ones after it.
void FillResolutions(HWND page, SheetState* sheet) {
  auto* record = As<ResolutionSetting>(sr::Working(sheet, kResolution));
  if (!record) return;
  Send(page, kResolutionList, CB_RESETCONTENT);
  if (record->current > kNoResolution) {
    WORD index = kNoResolution;
    for (WORD k = 0; k < kResolutionEntries && index == kNoResolution; ++k)
      if (record->options[k].dpi == record->current && record->options[k].imageEnhance == record->enhancement)
        index = k;
    record->current = index;
  }
  for (size_t k = 0; k < kResolutionEntries; ++k) {
    const ResolutionChoice& e = record->options[k];
    if (e.optionId == 0) continue;
    if (k > 0 && e.dpi == record->options[k - 1].dpi && e.imageEnhance == record->options[k - 1].imageEnhance) continue;
    AddNamed(page, kResolutionList, name_tables::ResolutionName(e.optionId), LPARAM(k));
  }
  Send(page, kResolutionList, CB_SETCURSEL, WPARAM(ItemWithData(page, kResolutionList, record->current)));
  NotifyChanged(page, sheet);
  RefreshSummaryRow(sheet, kSummaryRowResolution);
}

// Settings 16 and 17, chosen together: the pairs offered at the current resolution's dpi
// (every pair when no resolution is chosen).
void FillCombined(HWND page, SheetState* sheet) {
  auto* ret = As<RetSetting>(sr::Working(sheet, kEnhancement));
  SettingRecordHeader* toner = sr::Working(sheet, kTonerSaver);
  if (!ret || !toner || !sr::Working(sheet, kResolution)) return;
  Send(page, kCombinedList, CB_RESETCONTENT);
  const ResolutionChoice* resolution = CurrentResolution(sheet);
  const WORD dpi = resolution ? resolution->dpi : 0;
  const WORD currentToner = sr::Current(toner);
  int selected = -1, count = 0;
  const RetChoice* first = nullptr;
  for (size_t i = 0; i < std::size(ret->options) && ret->options[i].value != kChoiceListEnd; ++i) {
    const RetChoice& e = ret->options[i];
    if (dpi > e.maxResolution) continue;
    LPARAM data = LPARAM(LOBYTE(e.value)) * 256 + LOBYTE(e.tonerSaving);
    int item = AddNamed(page, kCombinedList, name_tables::At(name_tables::kCombinedEnhancements, e.nameIndex), data);
    if (item < 0) continue;
    ++count;
    if (!first) first = &e;
    if (selected < 0 && e.value == ret->current && (e.tonerSaving == currentToner || e.tonerSaving == 0))
      selected = item;
  }
  if (selected < 0) {
    selected = 0;
    if (first && (ret->current != first->value || currentToner != first->tonerSaving)) {
      ret->current = first->value;
      sr::SetCurrent(toner, first->tonerSaving);
      ret->h.changed = toner->changed = 1;
      if (ret->h.flags || toner->flags) Refresh(page, sheet);
    }
  }
  Send(page, kCombinedList, CB_SETCURSEL, WPARAM(selected));
  Enable(page, kCombinedList, count >= 2 && sheet->mayChange);
  if (count < 2) Send(page, kCombinedList, CB_SETITEMDATA, WPARAM(selected), LPARAM(-1));
  NotifyChanged(page, sheet);
}

void FillPictureGrade(HWND page, SheetState* sheet) {
  SettingRecordHeader* record = sr::Working(sheet, kPictureGrade);
  if (!record) {
    Enable(page, kGradeList, false);
    return;
  }
  Send(page, kGradeList, CB_RESETCONTENT);
  for (WORD v = 0; v < std::size(name_tables::kPictureGrades); ++v)
    AddNamed(page, kGradeList, name_tables::kPictureGrades[v], v);
  Send(page, kGradeList, CB_SETCURSEL, WPARAM(ItemWithData(page, kGradeList, sr::Current(record))));
  WORD language = 0, capabilities = 0, colour = 0;
  bool locked = false;
  if (sr::CurrentOf(sheet, kLanguage, &language) && sr::CurrentOf(sheet, kCapabilities, &capabilities) &&
      sr::CurrentOf(sheet, kColour, &colour) && language == kLanguageAutomatic && (capabilities & kGradeLocked)) {
    const ResolutionChoice* resolution = CurrentResolution(sheet);
    bool enhanced = resolution && resolution->imageEnhance != 0;
    locked = colour == kColourOn || (!(capabilities & kGradeWithEnhancement) && enhanced);
  }
  Enable(page, kGradeList, !locked && sheet->mayChange);
  NotifyChanged(page, sheet);
}

// Setting 10: type 2 and 3 have their own radios, every other value is taken as 1.
void SetHalftone(HWND page, SheetState* sheet, WORD type) {
  if (type != 2 && type != 3) type = 1;
  CheckRadioButton(page, kHalftoneType2, kHalftoneType3,
                   type == 2 ? kHalftoneType2 : type == 3 ? kHalftoneType3 : kHalftoneType1);
  WORD current = 0;
  if (sr::CurrentOf(sheet, kHalftone, &current) && current != type) Store(page, sheet, kHalftone, type);
  WORD icon = type == 2 ? 5129 : type == 3 ? 5130 : 5131;
  Send(page, kHalftonePicture, STM_SETICON, WPARAM(LoadIconW(LanguageLibrary(), MAKEINTRESOURCEW(icon))));
  bool enabled = SettingValueOr(sheet, kLanguage, 0) != kLanguageNoHalftone;
  for (int id : {kHalftoneGroup, kHalftoneType2, kHalftoneType1, kHalftoneType3})
    Enable(page, id, enabled && (id == kHalftoneGroup || sheet->mayChange));
}

// Setting 14 on the scroll bar, 0 to 8.
void FillGrayLevel(HWND page, SheetState* sheet) {
  SettingRecordHeader* record = sr::Working(sheet, kGrayLevel);
  if (!record) return;
  HWND bar = GetDlgItem(page, kGrayBar);
  SetScrollRange(bar, SB_CTL, 0, kGrayHighest, FALSE);
  if (sr::Current(record) > kGrayHighest) Store(page, sheet, kGrayLevel, kGrayHighest);
  SetScrollPos(bar, SB_CTL, int(sr::Current(record)), TRUE);
  Send(page, kGrayPicture, STM_SETICON, WPARAM(LoadIconW(LanguageLibrary(), MAKEINTRESOURCEW(kGrayPictureIcon))));
  NotifyChanged(page, sheet);
}

BOOL OnGrayScroll(HWND page, SheetState* sheet, int code, int position) {
  SettingRecordHeader* record = sr::Working(sheet, kGrayLevel);
  if (!record) return FALSE;
  const int current = sr::Current(record);
  WORD lowestWord = 0;
  sr::WordAt(record, 10, &lowestWord);
  const int lowest = SHORT(lowestWord);
  int value;
  switch (code) {
    case SB_LINELEFT: value = current - 1 < lowest ? current : current - 1; break;
    case SB_PAGELEFT: value = current - 4 < lowest ? (lowest < current ? lowest : current) : current - 4; break;
    case SB_LINERIGHT: value = current + 1; break;
    case SB_PAGERIGHT: value = current + 4; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: value = SHORT(position); break;
    case SB_LEFT: value = 0; break;
    case SB_RIGHT: value = kGrayHighest; break;
    default: return FALSE;
  }
  if (value == current) return TRUE;
  value = value < 0 ? 0 : value > kGrayHighest ? kGrayHighest : value;
  SetScrollPos(GetDlgItem(page, kGrayBar), SB_CTL, value, TRUE);
  Store(page, sheet, kGrayLevel, WORD(value));
  NotifyChanged(page, sheet);
  return TRUE;
}

void FillHalftone(HWND page, SheetState* sheet) {
  WORD type;
  if (sr::CurrentOf(sheet, kHalftone, &type)) SetHalftone(page, sheet, type);
}

// Activation fills the controls in one order, the refresh after a dependency in another.
void FillPage(HWND page, SheetState* sheet, bool activation) {
  FillResolutions(page, sheet);
  FillOptionList(page, sheet, kLanguage, kLanguageList, name_tables::kPrinterLanguages);
  FillOptionList(page, sheet, kDensity, kDensityList, name_tables::kDensities);
  if (activation) {
    FillCombined(page, sheet);
    FillOptionList(page, sheet, kDarkness, kDarknessList, name_tables::kDarkness);
    FillRangeList(page, sheet, kRendering, kRenderingList);
    FillHalftone(page, sheet);
    FillGrayLevel(page, sheet);
    FillRangeList(page, sheet, kOptionByte, kOptionList);
    FillPictureGrade(page, sheet);
  } else {
    FillOptionList(page, sheet, kDarkness, kDarknessList, name_tables::kDarkness);
    FillCombined(page, sheet);
    FillPictureGrade(page, sheet);
    FillGrayLevel(page, sheet);
    FillHalftone(page, sheet);
    FillRangeList(page, sheet, kOptionByte, kOptionList);
    FillRangeList(page, sheet, kRendering, kRenderingList);
  }
}

void NotifyChanged(HWND page, SheetState* sheet) {
  bool changed = false;
  for (WORD id : {kResolution, kLanguage, kDensity, kDarkness, kTonerSaver, kEnhancement, kRendering, kPictureGrade,
                  kHalftone, kGrayLevel, kOptionByte})
    changed = changed || SettingDiffers(sheet, id);
  SendMessageW(GetParent(page), changed ? PSM_CHANGED : PSM_UNCHANGED, WPARAM(page), 0);
}

void Activate(HWND page, SheetState* sheet) {
  FillPage(page, sheet, true);
  if (!sheet->mayChange)
    for (int id : kLockedControls) Enable(page, id, false);
}

// A setting's default as its current value, with the common rule's dependency step.
void RestoreDefault(HWND page, SheetState* sheet, WORD id) {
  if (SettingRecordHeader* record = sr::Working(sheet, id, 10)) Store(page, sheet, id, sr::Default(record));
}

void RestoreDefaults(HWND page, SheetState* sheet) {
  RestoreDefault(page, sheet, kResolution);
  FillResolutions(page, sheet);
  RestoreDefault(page, sheet, kLanguage);
  FillOptionList(page, sheet, kLanguage, kLanguageList, name_tables::kPrinterLanguages);
  RestoreDefault(page, sheet, kDensity);
  FillOptionList(page, sheet, kDensity, kDensityList, name_tables::kDensities);
  RestoreDefault(page, sheet, kDarkness);
  FillOptionList(page, sheet, kDarkness, kDarknessList, name_tables::kDarkness);
  SettingRecordHeader* toner = sr::Working(sheet, kTonerSaver, 10);
  SettingRecordHeader* ret = sr::Working(sheet, kEnhancement, 10);
  bool refresh = false;
  for (SettingRecordHeader* record : {toner, ret})
    if (record && sr::Current(record) != sr::Default(record)) {
      sr::SetCurrent(record, sr::Default(record));
      refresh = MarkSettingChanged(record) || refresh;
    }
  if (refresh) Refresh(page, sheet);
  FillCombined(page, sheet);
  RestoreDefault(page, sheet, kRendering);
  FillRangeList(page, sheet, kRendering, kRenderingList);
  RestoreDefault(page, sheet, kPictureGrade);
  FillPictureGrade(page, sheet);
  if (SettingRecordHeader* record = sr::Working(sheet, kHalftone, 10)) SetHalftone(page, sheet, sr::Default(record));
  RestoreDefault(page, sheet, kGrayLevel);
  FillGrayLevel(page, sheet);
  RestoreDefault(page, sheet, kOptionByte);
  FillRangeList(page, sheet, kOptionByte, kOptionList);
  SetFocus(GetDlgItem(page, kDefaultsButton));
  NotifyChanged(page, sheet);
}

// A list choice of a setting of 16-bit current value.
void ChooseFromList(HWND page, SheetState* sheet, int list, WORD id) {
  SettingRecordHeader* record = sr::Working(sheet, id);
  if (!record) return;
  WORD value = sr::Current(record);
  if (ApplyComboSelection(page, list, &value, sizeof value)) Store(page, sheet, id, value);
  NotifyChanged(page, sheet);
}

void ChooseCombined(HWND page, SheetState* sheet) {
  LRESULT item = Send(page, kCombinedList, CB_GETCURSEL);
  LRESULT data = item < 0 ? LRESULT(-1) : Send(page, kCombinedList, CB_GETITEMDATA, WPARAM(item));
  if (data != -1) {
    bool toner = StoreSetting(sheet, kTonerSaver, LOBYTE(data));
    bool ret = StoreSetting(sheet, kEnhancement, BYTE(LOWORD(data) >> 8));
    if (toner || ret) Refresh(page, sheet);
  }
  NotifyChanged(page, sheet);
}

BOOL OnCommand(HWND page, SheetState* sheet, int id, int code) {
  switch (id) {
    case kResolutionList:
      if (code != CBN_SELCHANGE) return TRUE;
      ChooseFromList(page, sheet, kResolutionList, kResolution);
      FillCombined(page, sheet);
      RefreshSummaryRow(sheet, kSummaryRowResolution);
      return TRUE;
    case kLanguageList: if (code == CBN_SELCHANGE) ChooseFromList(page, sheet, id, kLanguage); return TRUE;
    case kDensityList: if (code == CBN_SELCHANGE) ChooseFromList(page, sheet, id, kDensity); return TRUE;
    case kDarknessList: if (code == CBN_SELCHANGE) ChooseFromList(page, sheet, id, kDarkness); return TRUE;
    case kRenderingList: if (code == CBN_SELCHANGE) ChooseFromList(page, sheet, id, kRendering); return TRUE;
    case kOptionList: if (code == CBN_SELCHANGE) ChooseFromList(page, sheet, id, kOptionByte); return TRUE;
    case kGradeList: if (code == CBN_SELCHANGE) ChooseFromList(page, sheet, id, kPictureGrade); return TRUE;
    case kCombinedList: if (code == CBN_SELCHANGE) ChooseCombined(page, sheet); return TRUE;
    case kHalftoneType2:
    case kHalftoneType1:
    case kHalftoneType3:
      SetHalftone(page, sheet, id == kHalftoneType2 ? 2 : id == kHalftoneType3 ? 3 : 1);
      NotifyChanged(page, sheet);
      return TRUE;
    case kDefaultsButton: RestoreDefaults(page, sheet); return TRUE;
    default: return FALSE;
  }
}

BOOL OnNotify(HWND page, SheetState* sheet, const NMHDR* header) {
  switch (header->code) {
    case PSN_SETACTIVE:
      Activate(page, sheet);
      SetWindowLongW(page, DWL_MSGRESULT, 0);
      return TRUE;
    case PSN_KILLACTIVE:
      SetWindowLongW(page, DWL_MSGRESULT, FALSE);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

ZB_PAGE_PROC(GraphicsDlgProc) {
  INT_PTR result = FALSE;
  if (message == WM_INITDIALOG) {
    if (!HandlePageFrameMessage(page, message, wParam, lParam, PageRole::Document, &result)) return FALSE;
    EnsureSummaryWindow(page, PageSheetState(page));
    return result;
  }
  SheetState* sheet = PageSheetState(page);
  if (!sheet) return FALSE;
  switch (message) {
    case WM_NOTIFY:
      if (HandlePageFrameMessage(page, message, wParam, lParam, PageRole::Document, &result)) return result;
      return lParam ? OnNotify(page, sheet, reinterpret_cast<const NMHDR*>(lParam)) : FALSE;
    case WM_COMMAND: return OnCommand(page, sheet, LOWORD(wParam), HIWORD(wParam));
    case WM_HSCROLL:
      if (HWND(lParam) != GetDlgItem(page, kGrayBar)) return FALSE;
      return OnGrayScroll(page, sheet, LOWORD(wParam), HIWORD(wParam));
    default:
      return HandleDocumentPageMessage(message, wParam, lParam, sheet, kHelpTable, &result) ? result : FALSE;
  }
}
