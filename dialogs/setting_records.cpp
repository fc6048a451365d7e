// Bounded reading of setting records (setting_records.h).
#include <dialogs/setting_records.h>

#include <dialogs/page_settings.h>

#include <cstring>

namespace setting_records {

namespace {

// A missing record and one shorter than `bytes` both come back as null, so callers need a single
// test. The template keeps the constness of the record passed in.
template <class Record>
Record* Sized(Record* record, size_t bytes) {
  return record && record->size >= bytes ? record : nullptr;
}

}  // namespace

SettingRecordHeader* Working(const SheetState* sheet, WORD id, size_t bytes) {
  return Sized(WorkingSetting(sheet, id), bytes);
}

const SettingRecordHeader* Saved(const SheetState* sheet, WORD id, size_t bytes) {
  return Sized(SavedSetting(sheet, id), bytes);
}

SettingRecordHeader* ByTypeChoice(const SheetState* sheet) {
  constexpr WORD kColourModel = 0x0008;  // model word 30
  if (!sheet || (sheet->modelWord30 & kColourModel)) return nullptr;
  return Working(sheet, kByType);
}

bool ByTypeValue(const SheetState* sheet, WORD* value) {
  const SettingRecordHeader* record = ByTypeChoice(sheet);
  if (!record) return false;
  *value = Current(record);
  return true;
}

bool WordAt(const SettingRecordHeader* record, size_t offset, WORD* value) {
  // With offset 6 a record of 8 bytes passes and one of 7 fails. On failure `value` is left alone,
  // which is why Current and Default start from 0.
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
  // Needs a record of 10 bytes, more than the 8 that Working checks by default; a shorter one
  // gives 0.
  WordAt(record, 8, &value);
  return value;
}

void SetCurrent(SettingRecordHeader* record, WORD value) {
  if (record && record->size >= 8) memcpy(reinterpret_cast<BYTE*>(record) + 6, &value, sizeof value);
}

bool CurrentOf(const SheetState* sheet, WORD id, WORD* value) { return SettingValue(sheet, id, value); }

TrayGroup* FindTray(SettingRecordHeader* record, WORD binCode) {
  // The loop has no bound of its own: TrayEntry ends it at the record's size or at a zero bin
  // code, so looking for bin code 0 finds nothing.
  for (size_t i = 0;; ++i) {
    TrayGroup* tray = TrayEntry(record, i);
    if (!tray) return nullptr;
    if (tray->binCode == binCode) return tray;
  }
}

}  // namespace setting_records
