// Bounded reading of the setting records the pages and the summary window show, over the
// pages' own access to the working and saved records (page_settings.h). A record
// comes from a settings block the interface library built from stored settings, so no
// walk trusts its end markers alone: every entry read lies within the record's own size,
// and an entry that would reach past it ends the walk.
#pragma once

#include <common/settings_block.h>
#include <common/sheet_state.h>
#include <win/base.h>

#include <cstddef>

namespace setting_records {

// Setting ids the pages read.
inline constexpr WORD kOrientation = 1, kPaper = 2, kCopies = 3, kSource = 4, kDuplex = 6, kCollate = 8,
                      kLanguage = 13, kInstalledSources = 24, kTrayTypes = 29, kPagesPerSheet = 47,
                      kResolution = 50, kByType = 53, kOutputBin = 57, kStaple = 58, kHolePunch = 78,
                      kPaperHandling = 81, kInstalledOutputs = 82, kOutputPaper = 91, kOffset = 101;

// The setting's record in the working (or saved) block when it holds at least `bytes`
// bytes; null when the model has no such setting.
SettingRecordHeader* Working(const SheetState* sheet, WORD id, size_t bytes = 8);
const SettingRecordHeader* Saved(const SheetState* sheet, WORD id, size_t bytes = 8);

// The choice of trays by paper type (1) or by source (0), setting 53; null when the model
// has none. On a colour model the settings record keeps its colour-device flag under the
// same id, which is not the user's to change: such a model has no by-type choice.
SettingRecordHeader* ByTypeChoice(const SheetState* sheet);
bool ByTypeValue(const SheetState* sheet, WORD* value);

// The record's current value (offset 6) and default value (offset 8).
WORD Current(const SettingRecordHeader* record);
WORD Default(const SettingRecordHeader* record);
void SetCurrent(SettingRecordHeader* record, WORD value);
// The current value of the setting in the working block; false without its record.
bool CurrentOf(const SheetState* sheet, WORD id, WORD* value);

// The WORD at `offset` of the record; false when it lies past the record.
bool WordAt(const SettingRecordHeader* record, size_t offset, WORD* value);

// Entry `index` of a run of `entrySize`-byte entries starting at `first`; null when it
// would reach past the record.
inline BYTE* EntryAt(SettingRecordHeader* record, size_t first, size_t entrySize, size_t index) {
  size_t end = first + entrySize * (index + 1);
  if (!record || end > record->size) return nullptr;
  return reinterpret_cast<BYTE*>(record) + first + entrySize * index;
}
inline const BYTE* EntryAt(const SettingRecordHeader* record, size_t first, size_t entrySize, size_t index) {
  return EntryAt(const_cast<SettingRecordHeader*>(record), first, entrySize, index);
}

// The paper sources of setting 4 (8-byte entries from offset 12, a zero mask bit ends
// them). Null past the last.
inline const SourceChoice* SourceEntry(const SettingRecordHeader* record, size_t index) {
  auto* e = reinterpret_cast<const SourceChoice*>(EntryAt(record, 12, sizeof(SourceChoice), index));
  return e && e->maskBit != 0 ? e : nullptr;
}

// The tray entries of setting 29 (120-byte entries from offset 6, a DMBIN value of 0
// ends them), and the entry of a paper source; null when none.
inline TrayGroup* TrayEntry(SettingRecordHeader* record, size_t index) {
  auto* e = reinterpret_cast<TrayGroup*>(EntryAt(record, 6, sizeof(TrayGroup), index));
  return e && e->binCode != 0 ? e : nullptr;
}
TrayGroup* FindTray(SettingRecordHeader* record, WORD binCode);
inline const TrayGroup* FindTray(const SettingRecordHeader* record, WORD binCode) {
  return FindTray(const_cast<SettingRecordHeader*>(record), binCode);
}

// The paper types of a tray entry ({value, name index, -} triples from the entry's
// offset 6, ended by 0xFFFF), within the entry's 120 bytes.
inline constexpr size_t kTrayTypeSlots = (sizeof(TrayGroup) - offsetof(TrayGroup, options)) / sizeof(ListChoice);
inline const ListChoice* TrayType(const TrayGroup* tray, size_t index) {
  if (!tray || index >= kTrayTypeSlots || tray->options[index].value == kChoiceListEnd) return nullptr;
  return &tray->options[index];
}

// The choices of a list setting ({value, name index, word} triples from offset 10,
// ended by 0xFFFF), at most `limit` of them.
inline const ListChoice* Choice(const SettingRecordHeader* record, size_t index, size_t limit = 64) {
  if (index >= limit) return nullptr;
  auto* e = reinterpret_cast<const ListChoice*>(EntryAt(record, 10, sizeof(ListChoice), index));
  return e && e->value != kChoiceListEnd ? e : nullptr;
}
inline constexpr size_t kOutputBinLimit = 17;  // setting 57 holds at most 17 bins

}  // namespace setting_records
