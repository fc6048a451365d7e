// The disk-options and option dialogs of the Setup page. Both change only the working
// settings, except the status-program switch, which is stored in the printer at once
// (CallBackAccess operation 25) on OK and around a start of the status monitor.
//
// The held job's PIN stays in clear in the settings, as the printer's job needs it; the
// dialog's PIN edit hides what is typed, the PIN is never shown in a warning, and a
// stored PIN is shown only to the user whose logon name it was stored under.
#include <dialogs/setup_dialogs.h>

#include <common/callback_access.h>
#include <dialogs/dialog_messages.h>
#include <dialogs/language_library.h>
#include <dialogs/page_frame.h>
#include <dialogs/page_settings.h>
#include <dialogs/window_helpers.h>
#include <ui/settings/spooler_lock.h>
#include <win/controls.h>
#include <win/dialog.h>
#include <win/handles.h>
#include <win/help.h>
#include <win/images.h>
#include <win/kernel.h>
#include <win/memory.h>
#include <win/messages.h>
#include <win/paint.h>
#include <win/process.h>
#include <win/spooler.h>
#include <win/system_info.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <strings.h>

namespace {

constexpr WORD kDuplexCaps = 23, kPaperHandling = 81, kTakeover = 72, kHeldJob = 77, kStatusSwitch = 86,
               kTakeoverNumber = 90, kAccounting = 95;
// Either of the two bits is enough, as DuplexPossible only tests for a nonzero result.
constexpr WORD kBuiltInDuplex = 0x1800;

constexpr int kHelpButton = 9;
// Disk options.
constexpr int kFirstMode = 6556, kPinMode = 6558, kLastMode = 6560, kNameLabel = 6561, kNameEdit = 6562,
              kPinLabel = 6563, kPinEdit = 6564, kReplaceBox = 6747;
constexpr int kNameChars = 24, kPinChars = 4;
constexpr UINT kNameWarning = 6565, kPinWarning = 6566;
constexpr int kLogonNameBuffer = 24;  // characters with the terminator
// Option dialog.
constexpr int kStatusLabel = 6589, kStatusBox = 6590, kStartMonitor = 6422, kAccountingBox = 6692,
              kTakeoverLabel = 6706, kTakeoverBox = 6702, kNumberLabel = 6703, kNumberSpin = 6704,
              kNumberEdit = 6705, kPictureFrame = 5245;
constexpr WORD kOptionsPicture = 5246;
constexpr int kLowestNumber = 1, kHighestNumber = 32;

constexpr char kStatusProgram[] = "ZBQRSTAT.EXE";

// Pairs of control id and help topic, ended by a pair of zeros. A control added to the dialog
// needs its pair before that end.
const DWORD kDiskHelp[] = {6556, 1091, 6557, 1092, 6559, 1094, 6560, 1097, 6561, 1095, 6562, 1095,
                           6558, 0,    6747, 0,    6563, 0,    6564, 0,    0,    0};
const DWORD kOptionsHelp[] = {6589, DWORD(-1), 6422, 1013, 6590, 1014, 6692, 1151, 6706, 1154, 6702, 1154,
                              5245, 1154,      6703, 1155, 6705, 1155, 0,    0};

// What each dialog keeps while it is open.
struct DialogRecord {
  SheetState* sheet;
  // The result of the last WinHelp call from the help button; nonzero makes the closing paths send
  // HELP_QUIT.
  DWORD helpOpened;
};

// Null until StartDialog has stored the record and again after WM_DESTROY, so every message
// handler has to test it: a dialog gets messages before WM_INITDIALOG too.
DialogRecord* RecordOf(HWND dialog) { return reinterpret_cast<DialogRecord*>(GetWindowLongW(dialog, DWL_USER)); }

void Enable(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE); }
void Show(HWND dialog, int id, bool on) { ShowWindow(GetDlgItem(dialog, id), on ? SW_SHOW : SW_HIDE); }
void Check(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// Bit 0 of setting 23 or one of the built-in bits of setting 81 suffices. A model without either
// setting reads as 0 and counts as having no duplex.
bool DuplexPossible(const SheetState* sheet) {
  return (SettingValueOr(sheet, kDuplexCaps, 0) & 0x1) || (SettingValueOr(sheet, kPaperHandling, 0) & kBuiltInDuplex);
}

// Allocates the dialog's record, gives the controls the dialog's font and centres it;
// false when there is no memory (the dialog has ended then).
bool StartDialog(HWND dialog, LPARAM parameter) {
  auto* sheet = reinterpret_cast<SheetState*>(parameter);
  auto* record = static_cast<DialogRecord*>(LocalAlloc(LPTR, sizeof(DialogRecord)));
  // An invalid sheet state ends the dialog in the same way as a failed allocation.
  if (!record || !IsValidSheetState(sheet)) {
    // The record is not yet attached to the window, so WM_DESTROY would not find it to free it.
    if (record) LocalFree(record);
    EndDialog(dialog, IDCANCEL);
    return false;
  }
  record->sheet = sheet;
  SetWindowLongW(dialog, DWL_USER, LONG(reinterpret_cast<uintptr_t>(record)));
  InheritParentFont(dialog);
  CentreOnParent(dialog);
  return true;
}

// The record is only read here. It stays allocated until WM_DESTROY, which frees it for OK and
// Cancel alike.
void EndWith(HWND dialog, DialogRecord* record, INT_PTR result) {
  if (record->helpOpened) WinHelpW(dialog, record->sheet->helpFile, HELP_QUIT, 0);
  EndDialog(dialog, result);
}

// Messages both dialogs answer alike; true when `message` was one of them.
bool CommonMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, const DWORD* help, INT_PTR* result) {
  DialogRecord* record = RecordOf(dialog);
  // Without a record nothing is answered here, and the dialog procedures then find the same null
  // and return FALSE.
  if (!record) return false;
  *result = TRUE;
  switch (message) {
    case WM_DESTROY:
      // The window's pointer is cleared before the record is freed, so a message that arrives
      // later finds null and not freed memory.
      SetWindowLongW(dialog, DWL_USER, 0);
      LocalFree(record);
      return true;
    case WM_HELP:
    case WM_CONTEXTMENU: return ShowContextHelp(message, wParam, lParam, record->sheet->helpFile, help);
    case WM_COMMAND:
      // Cancel ends the dialog without storing any control's state; the working settings are
      // written from the controls only on the OK path.
      if (LOWORD(wParam) == IDCANCEL) {
        if (record->helpOpened) WinHelpW(dialog, record->sheet->helpFile, HELP_QUIT, 0);
        EndDialog(dialog, IDCANCEL);
        return true;
      }
      if (LOWORD(wParam) == kHelpButton) {
        record->helpOpened = WinHelpW(dialog, record->sheet->helpFile, HELP_FINDER, 0);
        return true;
      }
      return false;
    default: return false;
  }
}

// The size test covers the whole HoldSetting, so callers may use each of its fields without a
// further check. Null means that the model has no held-job setting or that its record is too
// short.
HoldSetting* HeldJob(const SheetState* sheet) {
  SettingRecordHeader* record = WorkingSetting(sheet, kHeldJob);
  return record && record->size >= sizeof(HoldSetting) ? reinterpret_cast<HoldSetting*>(record) : nullptr;
}

// A NUL-ended copy of a fixed field that may lack its terminator.
std::string FieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

void SetField(char* field, size_t size, const std::string& text) {
  // Clearing the whole field first leaves no tail of a longer old value behind, and the copy stops
  // at size - 1, so the last byte stays a terminator.
  memset(field, 0, size);
  memcpy(field, text.data(), text.size() < size - 1 ? text.size() : size - 1);
}

std::string DialogText(HWND dialog, int id, int chars) {
  // One character more than `chars` for the terminator. A longer text in the control is cut to
  // `chars`, and an empty control or a failed read gives an empty string.
  std::string text(size_t(chars) + 1, '\0');
  int n = GetDlgItemTextA(dialog, id, text.data(), chars + 1);
  text.resize(n > 0 ? size_t(n) : 0);
  return text;
}

std::u16string Widen(const std::string& text) {
  std::u16string wide(text.size() + 1, u'\0');
  // The length -1 makes the call convert and count the terminator as well, so "abc" returns 4 and
  // the string is cut to 3. A failure returns 0 and gives an empty string.
  int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), int(wide.size()));
  wide.resize(n > 0 ? size_t(n - 1) : 0);
  return wide;
}

// The PIN's label and the replace box follow the PIN edit, as they have a meaning only in PIN
// mode.
void EnableModeFields(HWND dialog, bool name, bool pin) {
  Enable(dialog, kNameEdit, name);
  for (int id : {kPinEdit, kPinLabel, kReplaceBox}) Enable(dialog, id, pin);
}

void InitDiskOptions(HWND dialog, const SheetState* sheet) {
  HoldSetting* held = HeldJob(sheet);
  if (!held) return;
  WORD mode = held->current;
  // Modes 0 to 3 map to the buttons 6556 to 6559 by simple addition, so mode 2 checks 6558, the
  // PIN button. Every higher value checks the last button, 6560, which FinishDiskOptions stores
  // back as 4.
  CheckRadioButton(dialog, kFirstMode, kLastMode, mode <= 3 ? kFirstMode + mode : kLastMode);
  if (mode == 2) Check(dialog, kReplaceBox, held->duplicateHeldJobs != 0);
  EnableModeFields(dialog, mode != 0, mode == 2);
  SendDlgItemMessageW(dialog, kNameEdit, EM_LIMITTEXT, kNameChars, 0);
  SendDlgItemMessageW(dialog, kPinEdit, EM_LIMITTEXT, kPinChars, 0);
  // A logon name that does not fit the buffer is as good as unknown.
  char logon[kLogonNameBuffer] = {};
  DWORD size = sizeof logon;
  // `size` goes in as the buffer's size, terminator included. If the call fails, the name counts
  // as unknown and the buffer is cleared, so that no partial name reaches the edit.
  bool known = GetUserNameA(logon, &size) && logon[0] != 0;
  if (!known) memset(logon, 0, sizeof logon);
  std::string stored = FieldText(held->userName, sizeof held->userName);
  // A stored name goes first; the logon name is only the suggestion for an empty one.
  SetDlgItemTextA(dialog, kNameEdit, stored.empty() ? logon : stored.c_str());
  // Upper and lower case do not matter here. Without a known logon name or a stored name nobody is
  // the owner, and the PIN edit starts empty.
  bool owner = known && !stored.empty() && strcasecmp(stored.c_str(), logon) == 0;
  SetDlgItemTextA(dialog, kPinEdit, owner ? FieldText(held->pin, sizeof held->pin).c_str() : "");
}

// The length test is needed beside the digit test, since CheckTextKind accepts the empty text for
// kind 64.
bool FourDigits(const std::string& pin) { return pin.size() == size_t(kPinChars) && CheckTextKind(pin.c_str(), 64); }

// Checks the name and the PIN and takes both, or neither: a refused field warns, keeps
// the dialog open and changes nothing.
bool ValidateDiskOptions(HWND dialog, SheetState* sheet) {
  HoldSetting* held = HeldJob(sheet);
  // With no held-job record there is nothing to check, and true lets OK close the dialog.
  if (!held) return true;
  bool plain = Checked(dialog, kFirstMode), pinMode = Checked(dialog, kPinMode);
  std::string name = DialogText(dialog, kNameEdit, kNameChars);
  // Kind 67 asks for a character other than a blank, so a name of blanks only counts as blank.
  // That is accepted only with the first mode.
  bool blank = !CheckTextKind(name.c_str(), 67);
  if (blank && !plain) {
    ShowWarningBox(dialog, kNameWarning, Widen(name).c_str());
    return false;
  }
  // Read past the edit's limit, so that a longer text is refused rather than cut.
  std::string pin = DialogText(dialog, kPinEdit, 16);
  // Both refusals come before the first write to the record, which is what keeps the "both or
  // neither" rule. A new check belongs above the writes too.
  if (pinMode && !FourDigits(pin)) {
    // The warning never shows what was typed in the PIN field.
    ShowWarningBox(dialog, kPinWarning, std::u16string(pin.size(), u'*').c_str());
    return false;
  }
  bool changed = false;
  // A blank name gets this far only in the first mode, and it leaves the stored name as it was.
  if (!blank) {
    changed = strcasecmp(name.c_str(), FieldText(held->userName, sizeof held->userName).c_str()) != 0;
    SetField(held->userName, sizeof held->userName, name);
  }
  // In the other modes the PIN was not checked above. An empty one clears the stored PIN, four
  // digits replace it, and anything else, such as "12a", is passed over and the stored PIN stays.
  if (pin.empty() || FourDigits(pin)) {
    changed = changed || FieldText(held->pin, sizeof held->pin) != pin;
    SetField(held->pin, sizeof held->pin, pin);
  }
  if (pinMode) held->duplicateHeldJobs = Checked(dialog, kReplaceBox) ? 1 : 0;
  // Name and PIN are written straight into the record, so the change has to be marked by hand; the
  // mode goes through StoreSetting in FinishDiskOptions.
  if (changed) MarkSettingChanged(&held->h);
  return true;
}

void FinishDiskOptions(HWND dialog, DialogRecord* record) {
  SheetState* sheet = record->sheet;
  // A refused field has shown its warning already. Returning here keeps the dialog open with the
  // mode not yet stored.
  if (!ValidateDiskOptions(dialog, sheet)) return;
  if (HeldJob(sheet)) {
    WORD mode = 0;
    // The inverse of the mapping in InitDiskOptions: 6558 gives 2. The first button is left out,
    // because mode 0 is what remains when no other button is checked.
    for (int id = kFirstMode + 1; id <= kLastMode; ++id)
      if (Checked(dialog, id)) mode = WORD(id - kFirstMode);
    StoreSetting(sheet, kHeldJob, mode);
  }
  EndWith(dialog, record, IDOK);
}

// The status monitor beside this library, or its bare name when the library's own path
// cannot be read.
std::string StatusProgramPath() {
  char own[kModulePathLimit + 1] = {};
  // A successful call need not reset the last error, so an old ERROR_INSUFFICIENT_BUFFER would
  // otherwise be taken for a cut path.
  SetLastError(ERROR_SUCCESS);
  DWORD n = GetModuleFileNameA(DialogLibraryModule(), own, kModulePathLimit);
  if (n == 0 || GetLastError() == ERROR_INSUFFICIENT_BUFFER) return kStatusProgram;
  std::string path(own, n);
  size_t cut = path.find_last_of("\\:");
  // The separator stays in the folder part: "C:\drv\own.dll" gives "C:\drv\" and then the
  // program's name. A path with no separator leaves the bare name.
  return (cut == std::string::npos ? std::string() : path.substr(0, cut + 1)) + kStatusProgram;
}

// Writes the switch through the interface library's callback and does not touch the working
// setting, so callers that want both must also call StoreSetting. Without the callback nothing
// happens.
void StoreSwitchNow(SheetState* sheet, BYTE on) {
  DWORD value = on;
  if (PFN_CallBackAccess access = FindCallBackAccess(sheet)) access(sheet, kCbaSetStatusMonitorSwitch, &value, nullptr);
}

// The first port of the printer's port list, empty when it cannot be read.
std::string FirstPort(const SheetState* sheet) {
  DWORD needed = 0;
  // The first call has no buffer and serves only to learn the size. A value smaller than the
  // structure means that the size could not be read.
  LockedGetPrinterA(sheet->printer, 2, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_2A)) return "";
  BYTE* block = static_cast<BYTE*>(LocalAlloc(LPTR, needed));
  if (!block) return "";
  std::string port;
  if (LockedGetPrinterA(sheet->printer, 2, block, needed, &needed)) {
    auto* info = reinterpret_cast<PRINTER_INFO_2A*>(block);
    // The spooler lists several ports with commas between them: "LPT1:,LPT2:" gives "LPT1:". The
    // name points into the block, so it is copied before the block is freed.
    if (info->pPortName) port = std::string(info->pPortName).substr(0, strcspn(info->pPortName, ","));
  }
  LocalFree(block);
  return port;
}

// Starts the status monitor for the printer's first port, shown and not waited for. The
// program is named as the application and quoted, so a folder with blanks cannot start
// a shorter path.
void StartStatusMonitor(const SheetState* sheet) {
  std::string port = FirstPort(sheet);
  if (port.empty()) return;
  std::string program = StatusProgramPath();
  // The arguments are the printer name, the port and "UI", each closed by a semicolon, as in:
  // "folder\program" Printer;LPT1:;UI; with a missing printer name left empty.
  std::string line = "\"" + program + "\" " + (sheet->printerNameA ? sheet->printerNameA : "") + ";" + port + ";UI;";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    // Closing the two handles does not end the monitor; it only gives up this process's hold on
    // it.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
}

// The order matters: the steps for the single settings may enable controls, so the pass for a user
// who may not change settings comes last and switches them off again.
void InitOptions(HWND dialog, SheetState* sheet) {
  if (WorkingSetting(sheet, kAccounting))
    ShowAccountTracking(dialog, sheet);
  else
    Enable(dialog, kAccountingBox, false);
  if (WorkingSetting(sheet, kStatusSwitch)) ShowStatusProgramSwitch(dialog, sheet);
  if (sheet->dataWriteFailed) Enable(dialog, kStatusBox, false);
  if (WorkingSetting(sheet, kTakeover)) {
    // Two different cases: a model with setting 72 but no duplex shows these controls greyed,
    // while a model without the setting hides them.
    bool possible = DuplexPossible(sheet);
    Check(dialog, kTakeoverBox, SettingValueOr(sheet, kTakeover, 0) != 0);
    Enable(dialog, kTakeoverLabel, possible);
    Enable(dialog, kTakeoverBox, possible);
    SendDlgItemMessageW(dialog, kNumberEdit, EM_LIMITTEXT, 2, 0);
    WORD number = SettingValueOr(sheet, kTakeoverNumber, kLowestNumber);
    SetDlgItemInt(dialog, kNumberEdit, number, FALSE);
    // The spin control takes scroll bar messages. Its position is set once here; later steps are
    // worked out from the edit's text in the WM_VSCROLL branch.
    SendDlgItemMessageW(dialog, kNumberSpin, SBM_SETRANGE, kLowestNumber, kHighestNumber);
    SendDlgItemMessageW(dialog, kNumberSpin, SBM_SETPOS, number, TRUE);
    Enable(dialog, kNumberLabel, possible);
    Enable(dialog, kNumberEdit, possible);
    Enable(dialog, kNumberSpin, possible);
  } else {
    for (int id : {kTakeoverLabel, kTakeoverBox, kNumberLabel, kNumberEdit, kNumberSpin}) Show(dialog, id, false);
  }
  // The frame control itself stays hidden; PaintOptions draws the picture for it on WM_PAINT.
  Show(dialog, kPictureFrame, false);
  if (!sheet->mayChange)
    for (int id : {kStatusLabel, kStatusBox, kStartMonitor, kAccountingBox, kTakeoverLabel, kTakeoverBox, kNumberLabel,
                   kNumberEdit, kNumberSpin})
      Enable(dialog, id, false);
}

// The number of setting 90 from its edit: 1 to 32, or false after the warning, with the
// edit showing the stored number again.
bool TakeOverNumber(HWND dialog, const SheetState* sheet, WORD* number) {
  BOOL isNumber = FALSE;
  UINT typed = GetDlgItemInt(dialog, kNumberEdit, &isNumber, FALSE);
  // `isNumber` is false for an empty edit, for text that is no number and for a value too large.
  // The read is unsigned, so a minus sign is refused as well. `number` is set only on success.
  if (isNumber && typed >= UINT(kLowestNumber) && typed <= UINT(kHighestNumber)) {
    *number = WORD(typed);
    return true;
  }
  WCHAR label[49];
  // The field's own label goes into the warning, without its mnemonic marks, to tell the user
  // which field is meant.
  LabelWithoutMnemonics(dialog, kNumberLabel, label, 49);
  ShowWarningBox(dialog, kNumberRangeString, label);
  SetDlgItemInt(dialog, kNumberEdit, SettingValueOr(sheet, kTakeoverNumber, kLowestNumber), FALSE);
  return false;
}

void FinishOptions(HWND dialog, DialogRecord* record) {
  SheetState* sheet = record->sheet;
  if (WorkingSetting(sheet, kTakeover)) {
    if (WorkingSetting(sheet, kTakeoverNumber)) {
      WORD number;
      // This is the only check that can refuse OK, and it runs before the first StoreSetting, so a
      // refusal leaves all settings unchanged and the dialog open.
      if (!TakeOverNumber(dialog, sheet, &number)) return;
      StoreSetting(sheet, kTakeoverNumber, number);
      SetDlgItemInt(dialog, kNumberEdit, number, FALSE);
    }
    StoreSetting(sheet, kTakeover, Checked(dialog, kTakeoverBox) ? 1 : 0);
    // The box is set again from the working setting, so it shows what was stored and not merely
    // what was clicked.
    Check(dialog, kTakeoverBox, SettingValueOr(sheet, kTakeover, 0) != 0);
  }
  // Comes after settings 72 and 90 are stored, so that the preview is updated with their new
  // values.
  UpdateLayoutPreview(sheet->summaryWindow, sheet);
  if (WorkingSetting(sheet, kAccounting)) StoreSetting(sheet, kAccounting, Checked(dialog, kAccountingBox) ? 1 : 0);
  if (WorkingSetting(sheet, kStatusSwitch)) {
    BYTE on = Checked(dialog, kStatusBox) ? 1 : 0;
    StoreSetting(sheet, kStatusSwitch, on);
    // The working setting and the printer get the same value here, while StartMonitorPressed
    // changes only the printer.
    StoreSwitchNow(sheet, on);
    ShowStatusProgramSwitch(dialog, sheet);
  }
  EndWith(dialog, record, IDOK);
}

// The printer gets the state shown by the box before the monitor starts; afterwards the working
// setting's value is put back if it differs. With the box checked and a working value of 0, the
// printer is given 1, the monitor is started, and the printer is given 0 again. The working
// setting is not touched, so Cancel still drops the click.
void StartMonitorPressed(HWND dialog, SheetState* sheet) {
  BYTE stored = Checked(dialog, kStatusBox) ? 1 : 0;
  StoreSwitchNow(sheet, stored);
  StartStatusMonitor(sheet);
  WORD value;
  if (SettingValue(sheet, kStatusSwitch, &value) && LOBYTE(value) != stored) StoreSwitchNow(sheet, LOBYTE(value));
}

void PaintOptions(HWND dialog, const SheetState* sheet) {
  PAINTSTRUCT ps;
  // BeginPaint and EndPaint run even when there is no picture to draw, since they clear the update
  // region; otherwise WM_PAINT would keep coming.
  HDC dc = BeginPaint(dialog, &ps);
  if (!dc) return;
  if (WorkingSetting(sheet, kTakeover)) DrawFramePicture(dialog, dc, kPictureFrame, kOptionsPicture, false);
  EndPaint(dialog, &ps);
}

}  // namespace

bool CheckTextKind(const char* text, int kind) {
  // A null text is treated like an empty one: it passes every kind except 67.
  if (!text) return kind != 67;
  switch (kind) {
    case 64:
    case 66:
      for (const char* c = text; *c; ++c)
        if (*c < '0' || *c > '9') return false;
      return true;
    case 65:
      for (const char* c = text; *c; ++c)
        if (!((*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9'))) return false;
      return true;
    case 67:
      while (*text == ' ') ++text;
      // Only blanks are skipped, so "  a" passes, "   " fails, and a tab counts as a character.
      return *text != 0;
    default: return true;
  }
}

void ShowAccountTracking(HWND dialog, const SheetState* sheet) {
  if (WorkingSetting(sheet, kAccounting) && GetDlgItem(dialog, kAccountingBox))
    Check(dialog, kAccountingBox, SettingValueOr(sheet, kAccounting, 0) != 0);
}

void ShowStatusProgramSwitch(HWND dialog, SheetState* sheet) {
  // The Setup page calls this too and lacks the box, so the function ends before the program file
  // is looked up.
  if (!GetDlgItem(dialog, kStatusBox)) return;
  // Only whether the program is there: it is mapped as data, none of it runs.
  HMODULE program = LoadLibraryExA(StatusProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  WORD value;
  bool hasSwitch = SettingValue(sheet, kStatusSwitch, &value);
  // Only the low byte is the switch: a value of 0x0100 counts as off.
  bool on = hasSwitch && LOBYTE(value) != 0;
  if (hasSwitch) Check(dialog, kStatusBox, on);
  if (program) {
    Enable(dialog, kStartMonitor, on);
    FreeLibrary(program);
  } else {
    // Without the program the box still shows the stored state, but neither it nor the start
    // button can be used.
    Enable(dialog, kStatusBox, false);
    Enable(dialog, kStartMonitor, false);
  }
}

ZB_EXPORT INT_PTR CALLBACK DiskOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // If StartDialog fails, the dialog has ended and has no record, so RecordOf must not be used
    // then.
    if (StartDialog(dialog, lParam)) InitDiskOptions(dialog, RecordOf(dialog)->sheet);
    return TRUE;
  }
  INT_PTR result = FALSE;
  // Runs first, so Cancel, help and the freeing of the record never reach the code below.
  if (CommonMessage(dialog, message, wParam, lParam, kDiskHelp, &result)) return result;
  DialogRecord* record = RecordOf(dialog);
  if (!record || message != WM_COMMAND) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK: FinishDiskOptions(dialog, record); return TRUE;
    // The same rule as in InitDiskOptions: no fields for the first mode, name and PIN for PIN
    // mode, the name alone for the other three.
    case kFirstMode: EnableModeFields(dialog, false, false); return TRUE;
    case kPinMode: EnableModeFields(dialog, true, true); return TRUE;
    case kFirstMode + 1:
    case kFirstMode + 3:
    case kLastMode: EnableModeFields(dialog, true, false); return TRUE;
    default: return FALSE;
  }
}

INT_PTR CALLBACK OptionsSubDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    if (StartDialog(dialog, lParam)) InitOptions(dialog, RecordOf(dialog)->sheet);
    return TRUE;
  }
  INT_PTR result = FALSE;
  if (CommonMessage(dialog, message, wParam, lParam, kOptionsHelp, &result)) return result;
  DialogRecord* record = RecordOf(dialog);
  if (!record) return FALSE;
  SheetState* sheet = record->sheet;
  if (message == WM_PAINT) {
    PaintOptions(dialog, sheet);
    return TRUE;
  }
  if (message == WM_VSCROLL && HWND(lParam) == GetDlgItem(dialog, kNumberSpin)) {
    BOOL isNumber = FALSE;
    int number = int(GetDlgItemInt(dialog, kNumberEdit, &isNumber, FALSE));
    // With no number in the edit, stepping starts from the stored one.
    if (!isNumber) number = SettingValueOr(sheet, kTakeoverNumber, kLowestNumber);
    int code = LOWORD(wParam);
    if (code == SB_LINEUP) ++number;
    else if (code == SB_LINEDOWN) --number;
    else return FALSE;
    // Applied after the step, so 32 stays 32 on an up step, and a typed 99 goes to 98 on a down
    // step and is then set to 32.
    number = number < kLowestNumber ? kLowestNumber : number > kHighestNumber ? kHighestNumber : number;
    SetDlgItemInt(dialog, kNumberEdit, UINT(number), FALSE);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK: FinishOptions(dialog, record); return TRUE;
    case kStatusBox: Enable(dialog, kStartMonitor, Checked(dialog, kStatusBox)); return TRUE;
    case kStartMonitor: StartMonitorPressed(dialog, sheet); return TRUE;
    case kNumberEdit:
      // The call is made for its side effect: a bad number brings the warning and the stored
      // number back as soon as the edit loses the focus. A good one is stored only on OK.
      if (HIWORD(wParam) == EN_KILLFOCUS) {
        WORD number;
        TakeOverNumber(dialog, sheet, &number);
      }
      return TRUE;
    default: return FALSE;
  }
}
