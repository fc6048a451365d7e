// Bounded walks over a settings block. A block carries no length of its own: a sheet's
// block is as long as the size its SheetState keeps, and a block handed in from outside
// is checked whole before anything reads it.
#pragma once

#include <common/settings_block.h>
#include <ui/settings/block/setting_table.h>

#include <type_traits>

// The block's header, or null when the first record is not one.
const SettingsBlockHeader* BlockHeader(const void* block);
// The size the owning sheet keeps for a block with a header and a sheet; 0 otherwise.
DWORD SheetBlockSize(const void* block);

// The records of `size` bytes of a block, from the first (the header): each wholly inside
// the bytes and at least a record header long. The walk ends at a size of 0 and at a
// record that breaks either rule.
template <class Record, class Visit>
void ForEachRecord(Record* block, DWORD size, Visit&& visit) {
  using Byte = std::conditional_t<std::is_const_v<Record>, const BYTE, BYTE>;
  using Header = std::conditional_t<std::is_const_v<Record>, const SettingRecordHeader, SettingRecordHeader>;
  Byte* bytes = reinterpret_cast<Byte*>(block);
  for (DWORD at = 0; bytes && at + sizeof(SettingRecordHeader) <= size;) {
    Header* record = reinterpret_cast<Header*>(bytes + at);
    if (record->size < sizeof(SettingRecordHeader) || record->size > size - at) break;
    visit(record);
    at += record->size;
  }
}

// A record seen through the layout of its kind.
template <class Record>
Record* RecordAs(SettingRecordHeader* record) {
  return reinterpret_cast<Record*>(record);
}
template <class Record>
const Record* RecordAs(const SettingRecordHeader* record) {
  return reinterpret_cast<const Record*>(record);
}

// The first setting record of `id` after the header, or null.
SettingRecordHeader* FindSettingRecord(void* block, DWORD size, WORD id);

// True when the record is large enough for everything its setting's kind holds.
inline bool RecordHoldsKind(const SettingRecordHeader* record, const SettingDefinition& definition) {
  return record->size >= SettingKindSize(definition.kind) && SettingKindSize(definition.kind) != 0;
}

// Checks a block from outside before anything is read from it as settings: the header
// (1540 bytes, id 65), at most 125 records of 6 to 1326 bytes with ids of 0 to 125, each
// at least as large as its setting's layout, then a size of 0. Result the number of
// bytes before that 0, or 0 for any other block.
DWORD CheckOutsideBlock(const void* block);
