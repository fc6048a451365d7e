/*
 * Fills drop-down lists whose items carry a setting value as their data, and moves 16-bit values
 * in and out of setting records by byte offset. A page adds its items first and then has the
 * current value selected, a step that may rewrite the record when the list has no such value. The
 * functions hold no state of their own: the list's items and the record are all they work on. The
 * last two report to the property sheet whether a page differs and switch groups of controls.
 */
#include <dialogs/pages/colour_controls.h>

#include <dialogs/language_library.h>
#include <dialogs/page_settings.h>
#include <win/controls.h>
#include <win/dialog.h>
#include <win/kernel.h>
#include <win/propsheet.h>

#include <cstring>

namespace colour_controls {

bool AddNamedItem(HWND page, int combo, WORD nameId, WORD value) {
  char name[kNameChars] = {};
  if (nameId == 0 || !LanguageLibrary() || LoadStringA(LanguageLibrary(), nameId, name, int(sizeof name)) <= 0)
    return false;
  auto item = int(SendDlgItemMessageA(page, combo, CB_ADDSTRING, 0, LPARAM(name)));
  if (item < 0) return false;
  // A sorted list may insert the item anywhere, so the data goes to the index the add returned.
  SendDlgItemMessageA(page, combo, CB_SETITEMDATA, WPARAM(item), value);
  return true;
}

int FindValue(HWND page, int combo, WORD value) {
  auto count = int(SendDlgItemMessageA(page, combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i)
    if (SendDlgItemMessageA(page, combo, CB_GETITEMDATA, WPARAM(i), 0) == LRESULT(value)) return i;
  return -1;
}

WORD Current(const SettingRecordHeader* record) {
  WORD v = 0;
  // Two bytes at offset 6 end at byte 8, hence the size test; a shorter or null record reads as 0.
  if (record && record->size >= 8) memcpy(&v, reinterpret_cast<const BYTE*>(record) + 6, sizeof v);
  return v;
}

WORD Default(const SettingRecordHeader* record) {
  WORD v = 0;
  if (record && record->size >= 10) memcpy(&v, reinterpret_cast<const BYTE*>(record) + 8, sizeof v);
  return v;
}

void SetCurrent(SettingRecordHeader* record, WORD value) {
  if (record && record->size >= 8) memcpy(reinterpret_cast<BYTE*>(record) + 6, &value, sizeof value);
}

bool SelectCurrent(HWND page, int combo, SettingRecordHeader* record) {
  int item = FindValue(page, combo, Current(record));
  bool changed = false;
  if (item < 0) {
    WORD def = Default(record);
    changed = Current(record) != def;
    SetCurrent(record, def);
    item = FindValue(page, combo, def);
  }
  // When the default has no item either, item is -1, which clears the selection.
  SendDlgItemMessageA(page, combo, CB_SETCURSEL, WPARAM(item), 0);
  return changed;
}

void ReportChanged(HWND page, const SheetState* sheet, const WORD* ids, size_t count) {
  bool changed = false;
  for (size_t i = 0; i < count && !changed; ++i) changed = SettingDiffers(sheet, ids[i]);
  SendMessageW(GetParent(page), changed ? PSM_CHANGED : PSM_UNCHANGED, WPARAM(page), 0);
}

void EnableControls(HWND page, const int* ids, size_t count, bool enabled) {
  for (size_t i = 0; i < count; ++i)
    if (HWND control = GetDlgItem(page, ids[i])) EnableWindow(control, enabled);
}

}  // namespace colour_controls
