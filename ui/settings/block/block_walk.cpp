// Finding records in a settings block, and the check of a block handed in from outside.
#include <ui/settings/block/block_walk.h>

#include <common/sheet_state.h>

// Recognizes a block by the size and id of its first record, and builds the size lookup, the
// search by id and the outside check on that. The outside check steps through the records itself
// because it has no size to pass to ForEachRecord.
const SettingsBlockHeader* BlockHeader(const void* block) {
  auto* header = static_cast<const SettingsBlockHeader*>(block);
  if (!header || header->h.size != kBlockHeaderSize || header->h.id != kBlockHeaderId) return nullptr;
  return header;
}

DWORD SheetBlockSize(const void* block) {
  const SettingsBlockHeader* header = BlockHeader(block);
  return header && header->sheet ? header->sheet->settingsSize : 0;
}

SettingRecordHeader* FindSettingRecord(void* block, DWORD size, WORD id) {
  SettingRecordHeader* found = nullptr;
  bool first = true;
  ForEachRecord(static_cast<BYTE*>(block), size, [&](SettingRecordHeader* record) {
    bool header = first;
    first = false;
    // The visitor cannot stop the walk, so `found` guards the first match against later
    // duplicates.
    if (!header && !found && record->id == id) found = record;
  });
  return found;
}

DWORD CheckOutsideBlock(const void* block) {
  if (!BlockHeader(block)) return 0;
  auto* bytes = static_cast<const BYTE*>(block);
  DWORD at = kBlockHeaderSize;
  for (int records = 0;; ++records) {
    auto* record = reinterpret_cast<const SettingRecordHeader*>(bytes + at);
    WORD size = record->size;  // the first two bytes are read before the rest of the record
    if (size == 0) return at;
    // The count is tested after the end mark, so a block with exactly 125 records followed by a 0
    // still passes.
    if (records == kMaxSettingRecords || size < sizeof(SettingRecordHeader) || size > kLargestSettingRecord ||
        record->id > kHighestSettingId)
      return 0;
    const SettingDefinition* definition = FindSettingDefinition(record->id);
    if (definition && SettingKindSize(definition->kind) > size) return 0;
    at += size;
  }
}
