// The pages' changes of settings, over the bounded record readers of setting_records.h.
#include <dialogs/page_settings.h>

#include <dialogs/setting_records.h>

SettingRecordHeader* WorkingSetting(const SheetState* sheet, WORD id) { return setting_records::Working(sheet, id); }

const SettingRecordHeader* SavedSetting(const SheetState* sheet, WORD id) { return setting_records::Saved(sheet, id); }

bool SettingValue(const SheetState* sheet, WORD id, WORD* value) { return setting_records::CurrentOf(sheet, id, value); }

WORD SettingValueOr(const SheetState* sheet, WORD id, WORD fallback) {
  WORD value = fallback;
  return SettingValue(sheet, id, &value) ? value : fallback;
}

bool MarkSettingChanged(SettingRecordHeader* record) {
  if (!record || record->flags == 0) return false;
  record->changed = 1;
  return true;
}

bool StoreSetting(SheetState* sheet, WORD id, WORD value) {
  SettingRecordHeader* record = WorkingSetting(sheet, id);
  if (!record || setting_records::Current(record) == value) return false;
  setting_records::SetCurrent(record, value);
  return MarkSettingChanged(record);
}

bool SettingDiffers(const SheetState* sheet, WORD id) {
  const SettingRecordHeader* working = WorkingSetting(sheet, id);
  const SettingRecordHeader* saved = SavedSetting(sheet, id);
  return working && saved && setting_records::Current(working) != setting_records::Current(saved);
}
