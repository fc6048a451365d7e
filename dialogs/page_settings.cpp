/*
 * Finds a setting's record in the sheet's working or saved index and reads or writes the WORD
 * directly behind its header. The lookups answer null for a null sheet or an id past the index,
 * and the readers turn that into false, so callers can chain them unchecked. Values are written
 * only to working records.
 */
#include <dialogs/page_settings.h>

#include <cstring>

namespace {

constexpr size_t kValueOffset = sizeof(SettingRecordHeader);

bool ReadValue(const SettingRecordHeader* record, WORD* value) {
  if (!record || record->size < kValueOffset + sizeof(WORD)) return false;
  memcpy(value, reinterpret_cast<const BYTE*>(record) + kValueOffset, sizeof *value);
  return true;
}

}  // namespace

SettingRecordHeader* WorkingSetting(const SheetState* sheet, WORD id) {
  return sheet && id < kSettingSlots ? sheet->settingIndex[id] : nullptr;
}

SettingRecordHeader* SavedSetting(const SheetState* sheet, WORD id) {
  return sheet && id < kSettingSlots ? sheet->savedSettingIndex[id] : nullptr;
}

bool SettingValue(const SheetState* sheet, WORD id, WORD* value) { return ReadValue(WorkingSetting(sheet, id), value); }

WORD SettingValueOr(const SheetState* sheet, WORD id, WORD fallback) {
  WORD value = fallback;
  return SettingValue(sheet, id, &value) ? value : fallback;
}

bool MarkSettingChanged(SettingRecordHeader* record) {
  if (!record || record->flags == 0) return false;
  record->changed = 1;
  return true;
}

// False does not mean that nothing was stored: a record with flags 0 takes the new value too, but
// is not marked and asks for no refresh.
bool StoreSetting(SheetState* sheet, WORD id, WORD value) {
  SettingRecordHeader* record = WorkingSetting(sheet, id);
  WORD current;
  if (!ReadValue(record, &current) || current == value) return false;
  memcpy(reinterpret_cast<BYTE*>(record) + kValueOffset, &value, sizeof value);
  return MarkSettingChanged(record);
}

bool SettingDiffers(const SheetState* sheet, WORD id) {
  WORD working, saved;
  return ReadValue(WorkingSetting(sheet, id), &working) && ReadValue(SavedSetting(sheet, id), &saved) &&
         working != saved;
}
