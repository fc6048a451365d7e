// Indexing a sheet's settings blocks by setting id.
#include <ui/front/setting_index.h>

#include <ui/settings/block/block_walk.h>

#include <cstring>

namespace {

void Index(SettingRecordHeader* (&table)[kSettingSlots], const SheetState* sheet, SettingsBlockHeader* block) {
  memset(table, 0, sizeof table);
  bool header = true;
  ForEachRecord(reinterpret_cast<BYTE*>(block), sheet->settingsSize, [&](SettingRecordHeader* record) {
    if (!header && record->id <= kHighestSettingId) table[record->id] = record;
    header = false;
  });
}

}  // namespace

void IndexWorkingSettings(SheetState* sheet, SettingsBlockHeader* block) {
  if (sheet) Index(sheet->settingIndex, sheet, block);
}

void IndexSavedSettings(SheetState* sheet, SettingsBlockHeader* block) {
  if (sheet) Index(sheet->savedSettingIndex, sheet, block);
}
