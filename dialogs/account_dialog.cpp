// The job-time account prompt: the user picks or types an account number; the recent
// numbers are kept, oldest first, under the user's registry key, shared by every printer,
// and the chosen one becomes the printer's current number for the user.
//
// The registry is the user's own and may hold anything: a walk of the list stops at the
// first missing, unreadable or non-text entry, entries longer than 255 characters are not
// offered, and a number is taken only as 1 to 16 of the digits '0' to '9', so that it
// always fits the sheet's account field with its terminator.
#include <dialogs/job_dialogs.h>

#include <common/sheet_state.h>
#include <dialogs/dialog_messages.h>
#include <dialogs/language_library.h>
#include <dialogs/window_helpers.h>
#include <ui/front/install_log.h>
#include <ui/settings/spooler_lock.h>
#include <win/controls.h>
#include <win/dialog.h>
#include <win/help.h>
#include <win/kernel.h>
#include <win/memory.h>
#include <win/messagebox.h>
#include <win/messages.h>
#include <win/propsheet.h>
#include <win/registry.h>
#include <win/spooler.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char kListKey[] = "Software\\Zembrik\\Printers";
constexpr char kCountValue[] = "Number of Account IDs";
constexpr char kEntryPrefix[] = "Account ID";
constexpr char kLimitValue[] = "Maximum Account ID Number";
constexpr char kCurrentValue[] = "Current Account ID";
constexpr char kInitialValue[] = "Initial Number of Account IDs";

constexpr int kCombo = 6696, kOk = 6694, kCancel = 6695, kHelpButton = 6693;
constexpr UINT kTitleText = 6698, kRefusalCaption = 6699, kNotDigits = 6700, kEmptyNumber = 6701,
               kNoMemoryCaption = 6137, kNoMemoryText = 6549;
constexpr int kDigits = 16;        // the longest number taken
constexpr int kTextLimit = 255;    // what is read of the combo box and of an entry
constexpr DWORD kTitleBytes = 257;

const DWORD kHelp[] = {6697, 1152, 6696, 1152, 6694, 1153, kHelpButton, DWORD(-1), 6695, DWORD(-1), 0, 0};

SheetState* SheetOf(HWND dialog) { return reinterpret_cast<SheetState*>(GetWindowLongW(dialog, DWL_USER)); }

std::string LanguageText(UINT id) {
  char text[256] = {};
  LoadStringA(LanguageLibrary(), id, text, sizeof text);
  return text;
}

void Refuse(HWND dialog, UINT captionId, UINT textId) {
  std::string caption = LanguageText(captionId), text = LanguageText(textId);
  MessageBoxA(dialog, text.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING);
}

void Log(const SheetState* sheet, const char* key, const char* value) {
  LogInstalledItem(nullptr, sheet->printerNameA, sheet->printer, nullptr, nullptr, "hkcu", nullptr, key, nullptr,
                   value, kLogPrinterItem);
}

std::string EntryName(DWORD n) {
  char name[32];
  snprintf(name, sizeof name, "%s%u", kEntryPrefix, unsigned(n));
  return name;
}

// A DWORD value counts only when it is one of 4 bytes.
bool ReadNumber(HKEY key, const char* name, DWORD* value) {
  DWORD type = 0, size = sizeof(DWORD), data = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof(DWORD))
    return false;
  *value = data;
  return true;
}

DWORD NumberOr0(HKEY key, const char* name) {
  DWORD value = 0;
  return ReadNumber(key, name, &value) ? value : 0;
}

void WriteNumber(HKEY key, const char* name, DWORD value) {
  RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// The raw data of text entry `n`; false when it is missing, unreadable or not text.
bool ReadEntryData(HKEY key, DWORD n, std::vector<BYTE>* data) {
  std::string name = EntryName(n);
  DWORD type = 0, size = 0;
  if (RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
    return false;
  data->assign(size_t(size), 0);
  if (size == 0) return true;
  DWORD got = size;
  if (RegQueryValueExA(key, name.c_str(), nullptr, &type, data->data(), &got) != ERROR_SUCCESS || type != REG_SZ)
    return false;
  data->resize(got);
  return true;
}

// The text of a stored entry (cut at its first NUL; one without a terminator ends with its data).
std::string EntryText(const std::vector<BYTE>& data) {
  const char* text = reinterpret_cast<const char*>(data.data());
  return std::string(text, strnlen(text, data.size()));
}

void WriteEntry(HKEY key, DWORD n, const std::string& text) {
  std::string name = EntryName(n);
  RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), DWORD(text.size() + 1));
}

// Moves the entries `from` to `to` down by `by` places, stopping at the first one that
// cannot be read; answers the number of the last entry moved into (from - by - 1 when none).
DWORD MoveEntriesDown(HKEY key, DWORD from, DWORD to, DWORD by) {
  DWORD n = from;
  std::vector<BYTE> data;
  for (; n >= from && n <= to && ReadEntryData(key, n, &data); ++n) {
    std::string name = EntryName(n - by);
    RegSetValueExA(key, name.c_str(), 0, REG_SZ, data.data(), DWORD(data.size()));
  }
  return n - by - 1;
}

void DeleteEntry(HKEY key, DWORD n) { RegDeleteValueA(key, EntryName(n).c_str()); }

// A number is 1 to 16 of the digits '0' to '9' and nothing else.
UINT NumberRefusal(const std::string& text) {
  if (text.empty()) return kEmptyNumber;
  if (text.size() > size_t(kDigits)) return kNotDigits;
  for (char c : text)
    if (c < '0' || c > '9') return kNotDigits;
  return 0;
}

HKEY OpenList(const SheetState* sheet) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kListKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition) !=
      ERROR_SUCCESS)
    return nullptr;
  if (sheet) Log(sheet, kListKey, nullptr);
  return key;
}

// The limit is set once per user, from the printer's initial number.
void SetLimit(HKEY key, const SheetState* sheet) {
  DWORD limit = 0;
  if (ReadNumber(key, kLimitValue, &limit)) return;
  DWORD type = 0, needed = 0;
  LockedGetPrinterDataA(sheet->printer, kInitialValue, &type, nullptr, 0, &needed);
  if (needed != sizeof(DWORD)) return;
  DWORD initial = 0;
  if (LockedGetPrinterDataA(sheet->printer, kInitialValue, &type, reinterpret_cast<BYTE*>(&initial), sizeof initial,
                            &needed) != ERROR_SUCCESS ||
      needed != sizeof(DWORD))
    return;
  WriteNumber(key, kLimitValue, initial);
  Log(sheet, kListKey, kLimitValue);
}

// Keeps the newest `limit` entries when there are more, numbered from 1.
void TrimList(HKEY key) {
  DWORD count = 0, limit = 0;
  if (!ReadNumber(key, kCountValue, &count) || !ReadNumber(key, kLimitValue, &limit) || limit == 0 || count <= limit)
    return;
  DWORD drop = count - limit;
  MoveEntriesDown(key, drop + 1, count, drop);
  // Delete what lies above the new end, as far as entries exist.
  for (DWORD n = limit + 1; n <= count; ++n) {
    std::vector<BYTE> data;
    if (!ReadEntryData(key, n, &data)) break;
    DeleteEntry(key, n);
  }
  WriteNumber(key, kCountValue, limit);
}

void FillList(HWND dialog, HKEY key) {
  HWND combo = GetDlgItem(dialog, kCombo);
  DWORD count = NumberOr0(key, kCountValue);
  std::vector<BYTE> data;
  for (DWORD n = 1; n <= count && ReadEntryData(key, n, &data); ++n) {
    std::string text = EntryText(data);
    if (text.size() > size_t(kTextLimit)) continue;
    SendMessageA(combo, CB_INSERTSTRING, 0, LPARAM(text.c_str()));
  }
  SendMessageW(combo, CB_LIMITTEXT, kDigits, 0);
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  SetFocus(combo);
}

// The printer's own name, from its level-2 information; empty when it cannot be read.
std::string PrinterName(HANDLE printer) {
  DWORD needed = 0;
  LockedGetPrinterA(printer, 2, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_2A)) return {};
  std::vector<BYTE> buffer(needed);
  if (!LockedGetPrinterA(printer, 2, buffer.data(), needed, &needed)) return {};
  const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
  return info->pPrinterName ? info->pPrinterName : "";
}

void StoreCurrent(const SheetState* sheet, const std::string& number) {
  std::string name = PrinterName(sheet->printer);
  // A connection's name ("\\server\queue") makes empty key components, which the
  // registry refuses as a key name: nothing is stored for it.
  if (name.empty() || name.front() == '\\' || name.back() == '\\' || name.find("\\\\") != std::string::npos) return;
  std::string path = std::string(kListKey) + "\\" + name;
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition) !=
      ERROR_SUCCESS)
    return;
  Log(sheet, path.c_str(), nullptr);
  RegSetValueExA(key, kCurrentValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(number.c_str()),
                 DWORD(number.size() + 1));
  Log(sheet, path.c_str(), kCurrentValue);
  RegCloseKey(key);
}

void Remember(const SheetState* sheet, const std::string& number) {
  StoreCurrent(sheet, number);
  HKEY key = OpenList(nullptr);
  if (!key) return;
  DWORD count = NumberOr0(key, kCountValue), limit = NumberOr0(key, kLimitValue);
  // Already listed: it moves to the end.
  std::vector<BYTE> data;
  for (DWORD n = 1; n <= count && ReadEntryData(key, n, &data); ++n) {
    if (EntryText(data) != number) continue;
    DWORD last = MoveEntriesDown(key, n + 1, count, 1);
    WriteEntry(key, last + 1, number);
    Log(sheet, kListKey, EntryName(last + 1).c_str());
    RegCloseKey(key);
    return;
  }
  if (count < limit) {
    ++count;
    WriteNumber(key, kCountValue, count);
    Log(sheet, kListKey, kCountValue);
  } else {
    DeleteEntry(key, 1);
    MoveEntriesDown(key, 2, count, 1);
  }
  if (count > 0) {
    WriteEntry(key, count, number);
    Log(sheet, kListKey, EntryName(count).c_str());
  }
  RegCloseKey(key);
}

void SetTitle(HWND dialog, const SheetState* sheet) {
  char* title = static_cast<char*>(LocalAlloc(LPTR, kTitleBytes));
  if (!title) {
    Refuse(dialog, kNoMemoryCaption, kNoMemoryText);
    return;
  }
  snprintf(title, kTitleBytes, "%s : %s", LanguageText(kTitleText).c_str(),
           sheet->printerNameA ? sheet->printerNameA : "");
  SetWindowTextA(dialog, title);
  LocalFree(title);
}

BOOL CALLBACK DigitsOnly(HWND child, LPARAM) {
  SetWindowLongW(child, GWL_STYLE, GetWindowLongW(child, GWL_STYLE) | ES_NUMBER);
  return TRUE;
}

void Init(HWND dialog, SheetState* sheet) {
  SetWindowLongW(dialog, DWL_USER, LONG(reinterpret_cast<uintptr_t>(sheet)));
  HKEY key = OpenList(sheet);
  if (key) SetLimit(key, sheet);
  SetTitle(dialog, sheet);
  CentreOnParent(dialog);
  EnumChildWindows(GetDlgItem(dialog, kCombo), DigitsOnly, 0);
  if (!key) return;
  TrimList(key);
  FillList(dialog, key);
  RegCloseKey(key);
}

void Accept(HWND dialog, SheetState* sheet) {
  char text[kTextLimit + 1] = {};
  GetDlgItemTextA(dialog, kCombo, text, sizeof text);
  std::string number = text;
  if (UINT refusal = NumberRefusal(number)) {
    Refuse(dialog, kRefusalCaption, refusal);
    if (refusal == kNotDigits) SetFocus(GetDlgItem(dialog, kCombo));
    return;
  }
  SendDlgItemMessageA(dialog, kCombo, CB_ADDSTRING, 0, LPARAM(number.c_str()));
  Remember(sheet, number);
  memset(sheet->accountNumber, 0, sizeof sheet->accountNumber);
  memcpy(sheet->accountNumber, number.c_str(), number.size());
  EndDialog(dialog, kOk);
}

void OpenHelp(HWND dialog, SheetState* sheet) { sheet->helpOpened = WinHelpW(dialog, sheet->helpFile, HELP_FINDER, 0); }

}  // namespace

ZB_EXPORT INT_PTR CALLBACK fnAcctTrackDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  SheetState* sheet = message == WM_INITDIALOG ? reinterpret_cast<SheetState*>(lParam) : SheetOf(dialog);
  if (!sheet) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      Init(dialog, sheet);
      return FALSE;  // the focus is set
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kOk: Accept(dialog, sheet); return TRUE;
        case kCancel: EndDialog(dialog, kCancel); return TRUE;
        case kHelpButton: OpenHelp(dialog, sheet); return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE: PostMessageW(dialog, WM_COMMAND, kCancel, 0); return TRUE;
    case WM_HELP:
    case WM_CONTEXTMENU: return ShowContextHelp(message, wParam, lParam, sheet->helpFile, kHelp);
    case WM_NOTIFY:
      if (reinterpret_cast<const NMHDR*>(lParam)->code == PSN_HELP) {
        OpenHelp(dialog, sheet);
        return TRUE;
      }
      return FALSE;
    default: return FALSE;
  }
}

ZB_EXPORT int WINAPI fnGetAcctTrack(HWND owner, DWORD, DWORD, SheetState* sheet) {
  if (!sheet || !LanguageLibrary()) return 0;
  INT_PTR result = DialogBoxParamW(LanguageLibrary(), MAKEINTRESOURCEW(5046), owner, fnAcctTrackDlg, LPARAM(sheet));
  return result == kCancel ? 0 : 1;
}
