// What the Colour and Advanced colour pages share: lists whose items carry the setting
// value they stand for, named from the language library through a bounded table, the
// current value of a setting record taken as a WORD, and the test that tells the sheet
// frame whether any of a page's settings differs from the saved ones.
#pragma once

#include <common/sheet_state.h>
#include <win/base.h>
#include <win/window.h>

#include <cstddef>

namespace colour_controls {

inline constexpr size_t kNameChars = 64;

// The string id of `index` in `table`; 0 (no item) past it.
template <size_t N>
WORD NameOf(const WORD (&table)[N], size_t index) {
  return index < N ? table[index] : 0;
}

// Adds an item named by string `nameId` with `value` as its data; false (and nothing
// added) when the string is missing.
bool AddNamedItem(HWND page, int combo, WORD nameId, WORD value);
// The item whose data is `value`, or -1.
int FindValue(HWND page, int combo, WORD value);

// Selects the item of the current value; when there is none, the default's, which then
// becomes the current value. True when that changed the current value.
bool SelectCurrent(HWND page, int combo, SettingRecordHeader* record);

// The record's current (offset 6) and default (offset 8) values, as WORDs.
WORD Current(const SettingRecordHeader* record);
WORD Default(const SettingRecordHeader* record);
void SetCurrent(SettingRecordHeader* record, WORD value);

// PSM_CHANGED for the page when a setting of `ids` has a current value other than the
// saved block's, else PSM_UNCHANGED. Settings missing from either block take no part.
void ReportChanged(HWND page, const SheetState* sheet, const WORD* ids, size_t count);

// Enables or disables every control of `ids` the page has.
void EnableControls(HWND page, const int* ids, size_t count, bool enabled);

}  // namespace colour_controls
