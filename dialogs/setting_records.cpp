// Bounded reading of setting records (setting_records.h).
#include <dialogs/setting_records.h>

#include <cstring>

namespace setting_records {

namespace {

SettingRecordHeader* Indexed(SettingRecordHeader* const* index, WORD id, size_t bytes) {
  if (id >= kSettingSlots) return nullptr;
  SettingRecordHeader* record = index[id];
  return record && record->size >= bytes ? record : nullptr;
}

}  // namespace

SettingRecordHeader* Working(const SheetState* sheet, WORD id, size_t bytes) {
  return sheet ? Indexed(sheet->settingIndex, id, bytes) : nullptr;
}

const SettingRecordHeader* Saved(const SheetState* sheet, WORD id, size_t bytes) {
  return sheet ? Indexed(sheet->savedSettingIndex, id, bytes) : nullptr;
}

bool WordAt(const SettingRecordHeader* record, size_t offset, WORD* value) {
  if (!record || offset + sizeof(WORD) > record->size) return false;
  memcpy(value, reinterpret_cast<const BYTE*>(record) + offset, sizeof *value);
  return true;
}

WORD Current(const SettingRecordHeader* record) {
  WORD value = 0;
  WordAt(record, 6, &value);
  return value;
}

WORD Default(const SettingRecordHeader* record) {
  WORD value = 0;
  WordAt(record, 8, &value);
  return value;
}

void SetCurrent(SettingRecordHeader* record, WORD value) {
  if (record && record->size >= 8) memcpy(reinterpret_cast<BYTE*>(record) + 6, &value, sizeof value);
}

bool CurrentOf(const SheetState* sheet, WORD id, WORD* value) {
  const SettingRecordHeader* record = Working(sheet, id);
  if (!record) return false;
  *value = Current(record);
  return true;
}

TrayGroup* FindTray(SettingRecordHeader* record, WORD binCode) {
  for (size_t i = 0;; ++i) {
    TrayGroup* tray = TrayEntry(record, i);
    if (!tray) return nullptr;
    if (tray->binCode == binCode) return tray;
  }
}

}  // namespace setting_records
