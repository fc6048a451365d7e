// Reading and changing a sheet's settings the way every page does: a setting is shown
// only when the model has its record, its current value is the WORD at offset 6, and a
// change of a record that other settings depend on marks it changed, so the caller
// runs the refresh export and refills its controls.
#pragma once

#include <common/settings_block.h>
#include <common/sheet_state.h>

// The working (or saved) record of a setting, or null when the model has none.
SettingRecordHeader* WorkingSetting(const SheetState* sheet, WORD id);
SettingRecordHeader* SavedSetting(const SheetState* sheet, WORD id);

// The current value of the working record; false without a record.
bool SettingValue(const SheetState* sheet, WORD id, WORD* value);
// The current value, or `fallback` without a record.
WORD SettingValueOr(const SheetState* sheet, WORD id, WORD fallback);

// Stores `value` as the current value when the record exists and the value differs.
// Answers true when the record takes part in dependencies and was marked changed: the
// caller then refreshes.
bool StoreSetting(SheetState* sheet, WORD id, WORD value);
// Marks a record changed when it takes part in dependencies; true when it did.
bool MarkSettingChanged(SettingRecordHeader* record);

// Whether the working and saved current values of a setting differ (false unless both
// records exist).
bool SettingDiffers(const SheetState* sheet, WORD id);
