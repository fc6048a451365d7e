// The Device options page of the printer sheet: the installed options (drawers, feeders,
// the duplex unit, output options, two plug-in options), the printer memory, page
// protection and printer collation, and the network query of what a printer has. The
// page edits the working settings and the current printer configuration in place; the
// printer sheet's commit stores them.
//
// With a device class, the resource library and both printer-picture routines the page
// shows the printer and follows the model's option rules, which keep the configuration
// words and the installed sources and bins in step; otherwise the options are the
// model's installable sources and output options, each installed by a bit.
#include <common/maker_name.h>
#include <common/settings_block.h>
#include <dialogs/controls/custom_controls.h>
#include <dialogs/device/option_rules.h>
#include <dialogs/device/printer_query.h>
#include <dialogs/dialog_messages.h>
#include <dialogs/language_library.h>
#include <dialogs/page_frame.h>
#include <dialogs/page_procedures.h>
#include <dialogs/page_settings.h>
#include <win/controls.h>
#include <win/dialog.h>
#include <win/help.h>
#include <win/kernel.h>
#include <win/messages.h>
#include <win/paint.h>
#include <win/propsheet.h>

#include <climits>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <set>
#include <string>

namespace {

// Settings of the page.
constexpr WORD kSources = 4, kProtection = 11, kMemory = 20, kDuplex = 23, kInstalledSources = 24, kPlugIn1 = 51,
               kPlugIn2 = 52, kCaps = 81, kInstalledBins = 82, kCollation = 108;

// Controls.
constexpr int kPicture = 5123, kStrip = 5124, kLogo = 5261, kMemoryLabel = 6374, kMemoryEdit = 6375,
              kMemorySpin = 6376, kProtectionBox = 6377, kCollationBox = 6750, kQuery = 6378, kDefaults = 6283,
              kAvailableLabel = 5117, kInstalledLabel = 5118, kAvailable = 6379, kInstalled = 6380, kAdd = 6381,
              kInsert = 6382, kRemove = 6383;

constexpr WORD kLogoBitmap = 5127;
constexpr int kListExtent = 250;
constexpr WORD kDuplexName = 6394, kStandardTrayName = 6392, kPlugInName1 = 6258, kPlugInName2 = 6259;
constexpr int kPlainNameChars = 80, kPlainFeatureChars = 60, kMemoryLabelChars = 48;

// Pairs of control id and help topic, ended by a pair of zeros. A label shares the topic of the
// control it names: 5117 and 6379 both lead to 1101.
const DWORD kHelpTable[] = {
    5123, 1100, 6379, 1101, 5117, 1101, 6380, 1102, 5118, 1102, 6381, 1103, 6382, 1104, 6383, 1105,
    6374, 1106, 6375, 1106, 6376, 1106, 6377, 1107, 6750, 1108, 6378, 1109, 6283, 1110, 0,    0,
};

// Settings whose difference from the saved ones marks the page changed.
constexpr WORD kReportedSettings[] = {kInstalledSources, kDuplex, kMemory, kProtection, kCollation, kInstalledBins};

// The pages whose configuration word 5 is parked: while the page is active the printer
// picture marks no source and no bin.
std::mutex g_parkedLock;
// Touch it only under g_parkedLock. While a page is in the set, the real word 5 is held in the
// sheet's parkedPaperSource and parkedOutputBin. The entry goes when the page is left or
// destroyed.
std::set<HWND> g_parked;

// Returns a pointer into the working record itself, so a write through it changes the setting at
// once. Null means that the setting is absent or its record is too short to be read as a
// NumericSetting; callers then skip that setting.
NumericSetting* Numeric(const SheetState* sheet, WORD id) {
  SettingRecordHeader* r = WorkingSetting(sheet, id);
  return r && r->size >= sizeof(NumericSetting) ? reinterpret_cast<NumericSetting*>(r) : nullptr;
}
NumericSetting* SavedNumeric(const SheetState* sheet, WORD id) {
  SettingRecordHeader* r = SavedSetting(sheet, id);
  return r && r->size >= sizeof(NumericSetting) ? reinterpret_cast<NumericSetting*>(r) : nullptr;
}

// Worked out anew at each call. Filling, adding and removing must all see the same answer, because
// the two modes build different lists and change the state by different rules.
bool PictureMode(const SheetState* sheet) {
  return sheet->deviceClass != kNoPrinterConfigClass && sheet->resourceLibrary && sheet->pfnPaintPrt &&
         sheet->pfnManagePal;
}

// The count in chars includes the terminator, so 80 yields at most 79 characters. Without a
// language library, or when the string can't be loaded, the result is an empty string.
std::string LanguageText(WORD id, int chars) {
  std::string text(size_t(chars), '\0');
  int n = LanguageLibrary() ? LoadStringA(LanguageLibrary(), id, text.data(), chars) : 0;
  text.resize(n > 0 ? size_t(n) : 0);
  return text;
}

// Gathers what the option rules need to know about the printer; what is installed at the moment
// comes separately from ReadState. The has... flags tell an absent setting from one whose value is
// zero.
options::Model ReadModel(const SheetState* sheet) {
  options::Model m;
  m.deviceClass = sheet->deviceClass;
  // strnlen stops at the end of the array, so a name that fills it without a terminator is still
  // copied within bounds.
  m.driverName.assign(sheet->driverNameA, strnlen(sheet->driverNameA, sizeof sheet->driverNameA));
  for (int o = 0; o < options::kOptionCount; ++o)
    m.names[o] = LanguageText(options::NameId(options::Option(o), m.deviceClass), options::kNameChars);
  if (NumericSetting* caps = Numeric(sheet, kCaps)) {
    m.hasCaps = true;
    m.caps = WORD(caps->current);
  }
  SettingRecordHeader* sources = WorkingSetting(sheet, kSources);
  // The record must at least reach the start of its source array before the fields ahead of that
  // array are read.
  if (sources && sources->size >= offsetof(SourceSetting, sources)) {
    auto* s = reinterpret_cast<const SourceSetting*>(sources);
    m.hasSources = true;
    m.sourceWordAfterDefault = s->largeCapacity;
    size_t entries = (sources->size - offsetof(SourceSetting, sources)) / sizeof(SourceChoice);
    // The walk ends at the first of three limits: the entries that fit in the record, the size of
    // the declared array, or an entry with a zero maskBit. Bits 5 and 6 of word3 are collected
    // over the entries: 0x0020 and 0x0041 together give 0x0060.
    for (size_t i = 0; i < entries && i < std::size(s->sources) && s->sources[i].maskBit; ++i)
      m.mpSourceBits |= WORD(s->sources[i].word3 & 0x0060);
  }
  // The duplex record's minimum is read here as a plain word for the option rules, not as the
  // lower end of a range.
  if (NumericSetting* duplex = Numeric(sheet, kDuplex)) m.duplexWordAfterDefault = WORD(duplex->minimum);
  for (int i = 0; i < 2; ++i)
    if (NumericSetting* plug = Numeric(sheet, i ? kPlugIn2 : kPlugIn1)) {
      // A plug-in record carries two facts: current says whether the option is offered, and
      // minimum says whether it is installed. ReadState, WriteState and RestoreDefaults therefore
      // work on minimum.
      m.hasPlugIn[i] = true;
      m.plugInOffered[i] = plug->current != 0;
    }
  return m;
}

// The counterpart of ReadModel for a sheet that is not in picture mode. Each source or output
// pairs a name with its bit, and a missing name or bit table gives an empty list.
options::PlainModel ReadPlainModel(const SheetState* sheet) {
  options::PlainModel m;
  for (DWORD i = 0; i < sheet->optSourceCount && sheet->optSourceNameIds && sheet->optSourceBits; ++i)
    m.sources.push_back({LanguageText(sheet->optSourceNameIds[i], kPlainNameChars), sheet->optSourceBits[i]});
  for (DWORD i = 0; i < sheet->optOutputCount && sheet->optOutputNameIds && sheet->optOutputBits; ++i)
    m.outputs.push_back({LanguageText(sheet->optOutputNameIds[i], kPlainNameChars), sheet->optOutputBits[i]});
  m.duplexName = LanguageText(kDuplexName, kPlainFeatureChars);
  m.plugInNames[0] = LanguageText(kPlugInName1, kPlainFeatureChars);
  m.plugInNames[1] = LanguageText(kPlugInName2, kPlainFeatureChars);
  if (NumericSetting* caps = Numeric(sheet, kCaps)) {
    m.hasCaps = true;
    m.caps = WORD(caps->current);
  }
  for (int i = 0; i < 2; ++i)
    if (NumericSetting* plug = Numeric(sheet, i ? kPlugIn2 : kPlugIn1)) {
      m.hasPlugIn[i] = true;
      m.plugInOffered[i] = plug->current != 0;
    }
  return m;
}

// Takes a copy, so the option rules can change it freely; the sheet sees the result when
// WriteState is called. Settings read through SettingValueOr count as 0 when absent.
options::State ReadState(const SheetState* sheet) {
  options::State s;
  s.word0 = sheet->printerConfig.words[0];
  s.word1 = sheet->printerConfig.words[1];
  s.sources = SettingValueOr(sheet, kInstalledSources, 0);
  s.bins = SettingValueOr(sheet, kInstalledBins, 0);
  s.duplex = SettingValueOr(sheet, kDuplex, 0);
  for (int i = 0; i < 2; ++i)
    if (NumericSetting* plug = Numeric(sheet, i ? kPlugIn2 : kPlugIn1)) s.plugInInstalled[i] = BYTE(plug->minimum);
  return s;
}

// Puts back what ReadState took: configuration words 0 and 1, the three settings and the plug-ins'
// minimum. The other configuration words are left alone, word 5 among them. SHORT keeps the bit
// pattern of a mask, so 0x8001 is stored as -32767.
void WriteState(SheetState* sheet, const options::State& s) {
  sheet->printerConfig.words[0] = s.word0;
  sheet->printerConfig.words[1] = s.word1;
  if (NumericSetting* r = Numeric(sheet, kInstalledSources)) r->current = SHORT(s.sources);
  if (NumericSetting* r = Numeric(sheet, kInstalledBins)) r->current = SHORT(s.bins);
  if (NumericSetting* r = Numeric(sheet, kDuplex)) r->current = SHORT(s.duplex);
  for (int i = 0; i < 2; ++i)
    if (NumericSetting* plug = Numeric(sheet, i ? kPlugIn2 : kPlugIn1)) plug->minimum = s.plugInInstalled[i];
}

options::Lists CurrentLists(const SheetState* sheet) {
  return PictureMode(sheet) ? options::FillOptionLists(ReadModel(sheet), ReadState(sheet))
                            : options::FillPlainLists(ReadPlainModel(sheet), ReadState(sheet));
}

// Speaks to the strip, not to the button. WM_USER messages belong to the control that receives
// them: the same number sent to kLogo is a different request.
void EnableStripButton(HWND page, int id, bool on) { SendDlgItemMessageW(page, kStrip, WM_USER + 5, WPARAM(id), on ? 1 : 0); }

LRESULT Selection(HWND page, int list) { return SendDlgItemMessageA(page, list, LB_GETCURSEL, 0, 0); }

// The text of the list's selected item; false when nothing is selected.
bool SelectedText(HWND page, int list, std::string* text) {
  LRESULT item = Selection(page, list);
  if (item == LB_ERR) return false;
  LRESULT length = SendDlgItemMessageA(page, list, LB_GETTEXTLEN, WPARAM(item), 0);
  if (length == LB_ERR || length < 0) return false;
  // LB_GETTEXTLEN leaves out the terminator that LB_GETTEXT writes, hence the extra byte.
  std::string buffer(size_t(length) + 1, '\0');
  LRESULT got = SendDlgItemMessageA(page, list, LB_GETTEXT, WPARAM(item), LPARAM(buffer.data()));
  // Cuts the terminator off again. If the read fails, the text is empty and the function still
  // returns true, since an item is selected.
  buffer.resize(got > 0 && got <= length ? size_t(got) : 0);
  *text = buffer;
  return true;
}

// Rebuilds both boxes from the sheet, which also drops their selections, so the buttons have to be
// updated afterwards. The boxes must keep the order in which strings are added: AddSelected and
// RemoveSelected use the position in the installed box as an index into a newly built list.
void FillLists(HWND page, const SheetState* sheet) {
  options::Lists lists = CurrentLists(sheet);
  for (int id : {kAvailable, kInstalled}) {
    SendDlgItemMessageA(page, id, LB_RESETCONTENT, 0, 0);
    for (const std::string& name : id == kAvailable ? lists.available : lists.installed)
      SendDlgItemMessageA(page, id, LB_ADDSTRING, 0, LPARAM(name.c_str()));
    SendDlgItemMessageA(page, id, LB_SETHORIZONTALEXTENT, kListExtent, 0);
  }
}

// Whether the insert button may be used for the two selections.
bool InsertAllowed(HWND page, const SheetState* sheet) {
  if (!PictureMode(sheet)) return false;
  std::string offered, installed;
  bool hasOffered = SelectedText(page, kAvailable, &offered), hasInstalled = SelectedText(page, kInstalled, &installed);
  // A null pointer tells the rule that a list has no selection, which an empty string would not.
  return options::InsertEnabled(ReadModel(sheet), hasOffered ? &offered : nullptr,
                                hasInstalled ? &installed : nullptr);
}

// Reads the selections as they are now, so it has to run after FillLists. A box that was just
// refilled has no selection, and its button goes grey.
void UpdateButtons(HWND page, const SheetState* sheet) {
  bool offered = Selection(page, kAvailable) != LB_ERR, installed = Selection(page, kInstalled) != LB_ERR;
  bool may = sheet->mayChange != 0;
  EnableStripButton(page, kAdd, may && offered);
  EnableStripButton(page, kRemove, may && installed);
  if (PictureMode(sheet)) EnableStripButton(page, kInsert, may && InsertAllowed(page, sheet));
}

void RedrawPicture(HWND page, const SheetState* sheet) {
  if (PictureMode(sheet)) InvalidateControlArea(page, kPicture);
}

// Compares the whole page with the saved state at each call instead of remembering that something
// was edited. Changing a value and then changing it back therefore withdraws the mark.
void ReportDevicePageChanged(HWND page, const SheetState* sheet) {
  bool changed = false;
  for (WORD id : kReportedSettings) changed = changed || SettingDiffers(sheet, id);
  for (WORD id : {kPlugIn1, kPlugIn2}) {
    NumericSetting *now = Numeric(sheet, id), *saved = SavedNumeric(sheet, id);
    // For the plug-ins the installed state is in minimum, so they can't go through SettingDiffers
    // with the other settings.
    changed = changed || (now && saved && now->minimum != saved->minimum);
  }
  for (int w = 0; w < 7; ++w) {
    DWORD current = sheet->printerConfig.words[w];
    // While the page is active word 5 is parked: the parked halves are what it holds.
    if (w == 5) {
      std::lock_guard<std::mutex> hold(g_parkedLock);
      // With a saved word 5 of 0x00020001, parking leaves 0 in the word and the halves 1 and 2
      // aside. Joined again they equal the saved value, so parking alone does not mark the page
      // changed.
      if (g_parked.count(page)) current = MAKELONG(sheet->parkedPaperSource, sheet->parkedOutputBin);
    }
    changed = changed || current != sheet->savedPrinterConfig.words[w];
  }
  SendMessageW(GetParent(page), changed ? PSM_CHANGED : PSM_UNCHANGED, WPARAM(page), 0);
}

// Memory: the setting's current value within its range, in the edit box and the spin bar.
void ShowMemorySetting(HWND page, const SheetState* sheet) {
  NumericSetting* memory = Numeric(sheet, kMemory);
  if (!memory) return;
  // Limits typing only; a longer number set by the program is still shown in full.
  SendDlgItemMessageW(page, kMemoryEdit, EM_LIMITTEXT, 4, 0);
  // Setting the text makes a single-line edit box send EN_CHANGE, so MemoryEdited runs inside this
  // call and stores the same number again, clamped to the range.
  SetDlgItemInt(page, kMemoryEdit, UINT(int(memory->current)), TRUE);
  SendDlgItemMessageW(page, kMemorySpin, SBM_SETRANGE, WPARAM(int(memory->minimum)), LPARAM(int(memory->maximum)));
  SendDlgItemMessageW(page, kMemorySpin, SBM_SETPOS, WPARAM(int(memory->current)), TRUE);
}

// The value clamped into the setting's range; every 32-bit number is valid input.
SHORT ClampMemory(const NumericSetting* memory, long long value) {
  // The comparison comes before the narrowing. With a range of 2 to 64, 65540 gives 64; cast to
  // SHORT first, it would become 4 and pass as a valid value.
  if (value < memory->minimum) return memory->minimum;
  if (value > memory->maximum) return memory->maximum;
  return SHORT(value);
}

// Expects a value that is already clamped. It moves the spin bar but leaves the edit box alone, so
// that text is not replaced while the user is still typing; callers update the box where that is
// wanted.
void SetMemorySetting(HWND page, SheetState* sheet, SHORT value) {
  NumericSetting* memory = Numeric(sheet, kMemory);
  if (!memory) return;
  memory->current = value;
  SendDlgItemMessageW(page, kMemorySpin, SBM_SETPOS, WPARAM(int(value)), TRUE);
  ReportDevicePageChanged(page, sheet);
}

// While typing, the clamped value is stored but the text stays; leaving the box corrects the text.
// With a range of 4 to 64, typing 100 stores 4, then 10, then 64, and the box changes to 64 when
// the focus leaves it.
void MemoryEdited(HWND page, SheetState* sheet, UINT code) {
  NumericSetting* memory = Numeric(sheet, kMemory);
  if (!memory || (code != EN_CHANGE && code != EN_KILLFOCUS)) return;
  BOOL number = FALSE;
  long long typed = int(GetDlgItemInt(page, kMemoryEdit, &number, TRUE));
  if (!number) {
    // An empty or half-typed entry is tolerated until the box is left, otherwise it could not be
    // cleared to type a new number. On leaving, the user is warned and the last stored value comes
    // back.
    if (code != EN_KILLFOCUS) return;
    WCHAR label[kMemoryLabelChars + 1];
    LabelWithoutMnemonics(page, kMemoryLabel, label, kMemoryLabelChars + 1);
    ShowWarningBox(page, kNumberRangeString, label);
    SetDlgItemInt(page, kMemoryEdit, UINT(int(memory->current)), TRUE);
    SendDlgItemMessageW(page, kMemorySpin, SBM_SETPOS, WPARAM(int(memory->current)), TRUE);
    return;
  }
  SHORT clamped = ClampMemory(memory, typed);
  if (code == EN_KILLFOCUS && clamped != typed) SetDlgItemInt(page, kMemoryEdit, UINT(int(clamped)), TRUE);
  SetMemorySetting(page, sheet, clamped);
}

BOOL MemorySpin(HWND page, SheetState* sheet, int code) {
  NumericSetting* memory = Numeric(sheet, kMemory);
  if (!memory) return FALSE;
  // The wide type lets a step go past either end of the SHORT range before ClampMemory brings it
  // back.
  long long value = memory->current;
  switch (code) {
    // Up raises the value and SB_TOP means the maximum, the reverse of an ordinary vertical scroll
    // bar, where up lowers the position.
    case SB_LINEUP: ++value; break;
    case SB_LINEDOWN: --value; break;
    case SB_PAGEUP: value += 10; break;
    case SB_PAGEDOWN: value -= 10; break;
    case SB_TOP: value = memory->maximum; break;
    case SB_BOTTOM: value = memory->minimum; break;
    // Dragging the thumb does not choose a value: the memory stays as it was and SetMemorySetting
    // puts the thumb back in its place.
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: break;
    default: return FALSE;
  }
  SHORT clamped = ClampMemory(memory, value);
  SetMemorySetting(page, sheet, clamped);
  SetDlgItemInt(page, kMemoryEdit, UINT(int(clamped)), TRUE);
  return TRUE;
}

// A box whose setting the printer lacks is left as it stands.
void ShowSwitches(HWND page, const SheetState* sheet) {
  if (Numeric(sheet, kProtection))
    CheckDlgButton(page, kProtectionBox, SettingValueOr(sheet, kProtection, 0) ? BST_CHECKED : BST_UNCHECKED);
  if (Numeric(sheet, kCollation))
    CheckDlgButton(page, kCollationBox, SettingValueOr(sheet, kCollation, 0) ? BST_CHECKED : BST_UNCHECKED);
}

// The strip's divider sits where the picture's middle is, seen from the strip's middle.
void PlaceStripDivider(HWND page) {
  RECT picture{}, strip{};
  GetWindowRect(GetDlgItem(page, kPicture), &picture);
  GetWindowRect(GetDlgItem(page, kStrip), &strip);
  // Left plus right is twice the middle, so the value sent is twice the distance between the two
  // middles. A picture from 20 to 220 and a strip from 10 to 300 give 240 - 310 = -70, which
  // travels as the WORD 65466.
  LONG divider = (picture.left + picture.right) - (strip.left + strip.right);
  SendDlgItemMessageW(page, kStrip, WM_USER + 2, WPARAM(WORD(divider)), 0);
}

void AddStripButtons(HWND page, std::initializer_list<int> buttons) {
  const WORD none[] = {0};
  for (int id : buttons) {
    SendDlgItemMessageW(page, kStrip, WM_USER + 1, WPARAM(id), LPARAM(none));
    // The buttons start disabled because the freshly filled lists have no selection yet.
    EnableStripButton(page, id, false);
  }
}

// Runs once, after the page frame has handled WM_INITDIALOG. Memory, switches and parking wait for
// ActivateDevicePage, which runs each time the page is shown.
void InitDevicePage(HWND page, SheetState* sheet) {
  SendDlgItemMessageW(page, kPicture, WM_USER, 0, LPARAM(sheet));
  FillLists(page, sheet);
  PlaceStripDivider(page);
  if (PictureMode(sheet)) {
    AddStripButtons(page, {kAdd, kInsert, kRemove});
  } else {
    // Without the model's option rules there is no picture to show and no position to insert at,
    // so both controls are hidden and the strip gets two buttons.
    ShowWindow(GetDlgItem(page, kPicture), SW_HIDE);
    ShowWindow(GetDlgItem(page, kInsert), SW_HIDE);
    AddStripButtons(page, {kAdd, kRemove});
  }
  char driver[64] = {};
  if (sheet->driverNameW)
    WideCharToMultiByte(CP_ACP, 0, sheet->driverNameW, -1, driver, sizeof driver - 1, nullptr, nullptr);
  if (HasMakerNamePrefix(driver)) {
    SendDlgItemMessageW(page, kLogo, WM_USER + 3, 0, LPARAM(kTransparentColour));
    SendDlgItemMessageW(page, kLogo, WM_USER + 1, 0, LPARAM(MAKEINTRESOURCEW(kLogoBitmap)));
    SendDlgItemMessageW(page, kLogo, WM_USER + 5, 0, 0);
  }
}

// Word 5 of the configuration (paper source and output bin) is kept aside while the page
// is active and put back when it is left or the sheet commits.
void Park(HWND page, SheetState* sheet) {
  std::lock_guard<std::mutex> hold(g_parkedLock);
  // A page that is already parked must not be parked again: word 5 is 0 by then, and a second pass
  // would overwrite both kept halves with 0.
  if (!g_parked.insert(page).second) return;
  DWORD& word5 = sheet->printerConfig.words[5];
  sheet->parkedPaperSource = LOWORD(word5);
  sheet->parkedOutputBin = HIWORD(word5);
  word5 = 0;
}

// Does nothing to word 5 when the page is not parked. The return value lets a caller that unparks
// for a moment park again only if the page was parked before.
bool Unpark(HWND page, SheetState* sheet) {
  std::lock_guard<std::mutex> hold(g_parkedLock);
  if (!g_parked.erase(page)) return false;
  sheet->printerConfig.words[5] = MAKELONG(sheet->parkedPaperSource, sheet->parkedOutputBin);
  return true;
}

// Parking comes last, so the change reports that filling the memory box sets off still compare the
// real word 5.
void ActivateDevicePage(HWND page, SheetState* sheet) {
  ShowMemorySetting(page, sheet);
  ShowSwitches(page, sheet);
  npa::CanQueryPrinter(page, sheet);
  if (!sheet->mayChange) {
    for (int id : {kMemoryLabel, kMemoryEdit, kMemorySpin, kProtectionBox, kCollationBox, kQuery, kDefaults,
                   kAvailableLabel, kAvailable, kInstalledLabel, kInstalled})
      EnableWindow(GetDlgItem(page, id), FALSE);
    // The strip governs its buttons, so they are disabled through it and not with EnableWindow.
    for (int id : {kAdd, kInsert, kRemove}) EnableStripButton(page, id, false);
  }
  Park(page, sheet);
}

// Call it after the sheet has been changed, since the lists, buttons, picture and change mark are
// all derived from the sheet. A focus of 0 leaves the keyboard focus where it is.
void AfterListChange(HWND page, SheetState* sheet, int focus) {
  FillLists(page, sheet);
  if (focus) SetFocus(GetDlgItem(page, focus));
  UpdateButtons(page, sheet);
  RedrawPicture(page, sheet);
  ReportDevicePageChanged(page, sheet);
}

// Reads a copy of the state, lets the option rules change it, then writes it back and refreshes
// the page. The insert flag matters in picture mode only.
void AddSelected(HWND page, SheetState* sheet, bool insert) {
  std::string item;
  if (!SelectedText(page, kAvailable, &item)) return;
  options::State state = ReadState(sheet);
  if (PictureMode(sheet)) {
    options::Model model = ReadModel(sheet);
    LRESULT at = Selection(page, kInstalled);
    options::Lists lists = options::FillOptionLists(model, state);
    // The position in the box is checked against a list rebuilt from the same state before it is
    // used as an index. An insert without a selected installed item leaves the state as it was.
    if (insert && at != LB_ERR && size_t(at) < lists.installed.size())
      options::InsertOption(model, state, item, int(at), lists);
    else if (!insert)
      options::AddOption(model, state, item);
    WriteState(sheet, state);
    AfterListChange(page, sheet, kAvailable);
  } else {
    options::AddPlainOption(ReadPlainModel(sheet), state, item);
    WriteState(sheet, state);
    AfterListChange(page, sheet, 0);
  }
}

// Picture mode removes by position in the installed list, the plain mode by the item's text.
void RemoveSelected(HWND page, SheetState* sheet) {
  LRESULT at = Selection(page, kInstalled);
  std::string item;
  if (at == LB_ERR || !SelectedText(page, kInstalled, &item)) return;
  options::State state = ReadState(sheet);
  if (PictureMode(sheet)) {
    options::Model model = ReadModel(sheet);
    options::Lists lists = options::FillOptionLists(model, state);
    if (size_t(at) < lists.installed.size()) options::RemoveOption(model, state, int(at), lists);
  } else {
    options::RemovePlainOption(ReadPlainModel(sheet), state, item);
  }
  WriteState(sheet, state);
  AfterListChange(page, sheet, kInstalled);
}

void RestoreDefaults(HWND page, SheetState* sheet) {
  for (WORD id : {kMemory, kProtection, kCollation, kInstalledSources, kDuplex, kInstalledBins})
    if (NumericSetting* r = Numeric(sheet, id)) r->current = r->def;
  // For a plug-in the default goes into minimum, the installed state; current, which says whether
  // it is offered, is not touched.
  for (WORD id : {kPlugIn1, kPlugIn2})
    if (NumericSetting* r = Numeric(sheet, id)) r->minimum = r->def;
  // This replaces all the configuration words, so a parked page suddenly has a real word 5 again.
  // It must be parked anew, or the picture would mark the default source and bin.
  sheet->printerConfig = sheet->defaultPrinterConfig;
  {
    // The default word 5 is what the page puts back when it is left.
    std::lock_guard<std::mutex> hold(g_parkedLock);
    if (g_parked.count(page)) {
      DWORD& word5 = sheet->printerConfig.words[5];
      sheet->parkedPaperSource = LOWORD(word5);
      sheet->parkedOutputBin = HIWORD(word5);
      word5 = 0;
    }
  }
  // The lock has to be released by this point: refreshing the page leads to
  // ReportDevicePageChanged, which takes the same mutex, and std::mutex can't be locked twice by
  // one thread.
  ShowMemorySetting(page, sheet);
  ShowSwitches(page, sheet);
  AfterListChange(page, sheet, 0);
  SetFocus(GetDlgItem(page, kDefaults));
}

void QueryPrinter(HWND page, SheetState* sheet) {
  // Keeps the button from starting a second query while this one runs.
  EnableWindow(GetDlgItem(page, kQuery), FALSE);
  // The query writes word 5 and parks it itself.
  bool parked = Unpark(page, sheet);
  npa::QueryPrinterOptions(page, sheet);
  if (parked) {
    std::lock_guard<std::mutex> hold(g_parkedLock);
    // A zero word means the halves are already aside, so the page is only entered in the set and
    // parkedPaperSource and parkedOutputBin stay as they are. Going through Park would replace
    // them with 0. A non-zero word is split and parked here.
    if (sheet->printerConfig.words[5] == 0) {
      g_parked.insert(page);
    } else {
      g_parked.insert(page);
      DWORD& word5 = sheet->printerConfig.words[5];
      sheet->parkedPaperSource = LOWORD(word5);
      sheet->parkedOutputBin = HIWORD(word5);
      word5 = 0;
    }
  }
  EnableWindow(GetDlgItem(page, kQuery), TRUE);
  ShowMemorySetting(page, sheet);
  AfterListChange(page, sheet, 0);
}

BOOL OnCommand(HWND page, SheetState* sheet, int id, UINT code) {
  switch (id) {
    case kMemoryEdit: MemoryEdited(page, sheet, code); return TRUE;
    case kProtectionBox:
    case kCollationBox:
      if (NumericSetting* r = Numeric(sheet, id == kProtectionBox ? kProtection : kCollation))
        r->current = SHORT(LOBYTE(IsDlgButtonChecked(page, id)));
      ReportDevicePageChanged(page, sheet);
      return TRUE;
    case kQuery: QueryPrinter(page, sheet); return TRUE;
    case kDefaults: RestoreDefaults(page, sheet); return TRUE;
    case kAvailable:
    case kInstalled:
      if (code == LBN_SELCHANGE) {
        // The notification itself proves that this list has a selection, so its button can be
        // enabled directly. Insert depends on both lists and has to ask the option rules.
        EnableStripButton(page, id == kAvailable ? kAdd : kRemove, sheet->mayChange != 0);
        if (PictureMode(sheet)) EnableStripButton(page, kInsert, sheet->mayChange && InsertAllowed(page, sheet));
      } else if (code == LBN_SELCANCEL) {
        EnableStripButton(page, id == kAvailable ? kAdd : kRemove, false);
        EnableStripButton(page, kInsert, false);
      }
      return TRUE;
    case kAdd:
    case kInsert:
      if (code == BN_CLICKED) AddSelected(page, sheet, id == kInsert);
      return TRUE;
    case kRemove:
      if (code == BN_CLICKED) RemoveSelected(page, sheet);
      return TRUE;
    default: return FALSE;
  }
}

// Sees the notifications that the page frame did not handle. The answer to the sheet goes through
// DWL_MSGRESULT, and TRUE only says that it was set: 0 accepts the activation, FALSE allows the
// page to be left.
BOOL OnNotify(HWND page, SheetState* sheet, const NMHDR* header) {
  switch (header->code) {
    case PSN_SETACTIVE:
      ActivateDevicePage(page, sheet);
      SetWindowLongW(page, DWL_MSGRESULT, 0);
      return TRUE;
    case PSN_KILLACTIVE:
      Unpark(page, sheet);
      SetWindowLongW(page, DWL_MSGRESULT, FALSE);
      return TRUE;
    case PSN_RESET: SetWindowLongW(page, DWL_MSGRESULT, 0); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

ZB_PAGE_PROC(DeviceDlgProc) {
  INT_PTR result = FALSE;
  if (message == WM_INITDIALOG) {
    // The frame goes first; the sheet state is fetched only after it has accepted the message.
    if (!HandlePageFrameMessage(page, message, wParam, lParam, PageRole::Printer, &result)) return FALSE;
    InitDevicePage(page, PageSheetState(page));
    return result;
  }
  SheetState* sheet = PageSheetState(page);
  // Messages that arrive before the page has its sheet state are left to the dialog manager.
  if (!sheet) return FALSE;
  switch (message) {
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header && header->code == PSN_APPLY) {
        // The commit stores word 5 as it is outside the page.
        bool parked = Unpark(page, sheet);
        HandlePageFrameMessage(page, message, wParam, lParam, PageRole::Printer, &result);
        // Apply can leave the page open, so the parked state is restored afterwards. If
        // PSN_KILLACTIVE had already put word 5 back, parked is false and the word stays as it is.
        if (parked) Park(page, sheet);
        return result;
      }
      if (HandlePageFrameMessage(page, message, wParam, lParam, PageRole::Printer, &result)) return result;
      return header ? OnNotify(page, sheet, header) : FALSE;
    }
    case WM_COMMAND: return OnCommand(page, sheet, LOWORD(wParam), HIWORD(wParam));
    case WM_VSCROLL:
      // Scroll messages from a control other than the memory spin bar are not for this page to
      // handle.
      if (HWND(lParam) != GetDlgItem(page, kMemorySpin)) return FALSE;
      return MemorySpin(page, sheet, LOWORD(wParam));
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (!item || (item->CtlID != UINT(kAdd) && item->CtlID != UINT(kInsert) && item->CtlID != UINT(kRemove)))
        return FALSE;
      // The page draws nothing itself: it tells the strip whether the button has the focus and
      // reports the item as drawn.
      SendDlgItemMessageW(page, kStrip, (item->itemState & ODS_FOCUS) ? WM_USER + 6 : WM_USER + 7, item->CtlID, 0);
      SetWindowLongW(page, DWL_MSGRESULT, 1);
      return TRUE;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Beginning and ending the paint marks the window as up to date without drawing anything.
      BeginPaint(page, &ps);
      EndPaint(page, &ps);
      return TRUE;
    }
    case WM_HELP:
    case WM_CONTEXTMENU: return ShowContextHelp(message, wParam, lParam, sheet->helpFile, kHelpTable) ? TRUE : FALSE;
    case WM_DESTROY: {
      std::lock_guard<std::mutex> hold(g_parkedLock);
      // Windows reuses window handles. An entry left behind would make Park take a later page with
      // the same handle for one already parked and skip it.
      g_parked.erase(page);
      return TRUE;
    }
    default: return FALSE;
  }
}
