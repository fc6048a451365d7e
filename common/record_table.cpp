// The record walk, the field lookup, the record edits and the id bitmap of the record
// tables, over the memory that the building module supplies (common/table_memory.h).
//
// Every read of a stored word is bounded: a record is used only when its length word
// is at least 7 and stays inside the table, and its fields, each with a step of at least
// 5 that stays inside the record, end in a terminator inside the record. A record that
// fails this ends the walk.
#include <common/record_table.h>
#include <common/table_memory.h>

#include <cstring>

namespace {

WORD ReadWord(const BYTE* p) { return WORD(p[0] | p[1] << 8); }

void WriteWord(BYTE* p, DWORD value) {
  p[0] = BYTE(value);
  p[1] = BYTE(value >> 8);
}

// The length of the well-formed record at `offset`, or 0 when there is none.
DWORD RecordLengthAt(const BYTE* base, DWORD size, DWORD offset) {
  if (!base || offset >= size || size - offset < kTableRecordMinimum) return 0;
  DWORD length = ReadWord(base + offset);
  if (length < kTableRecordMinimum || length > size - offset) return 0;
  DWORD end = offset + length;
  DWORD at = offset + sizeof(TableRecord);
  for (;;) {
    if (end - at < sizeof(TableField)) return 0;
    if (ReadWord(base + at) == 0) return end - at >= kTableTerminatorSize ? length : 0;
    DWORD step = ReadWord(base + at + 2);
    if (step < kTableFieldOverhead || step > end - at) return 0;
    at += step;
  }
}

// The offset of the cursor when it stands on a well-formed record, with its length.
bool CurrentRecord(const PrinterDataTable* table, DWORD* offset, DWORD* length) {
  if (!table || !table->base || table->current < table->base) return false;
  DWORD at = DWORD(table->current - table->base);
  DWORD len = RecordLengthAt(table->base, table->size, at);
  if (!len) return false;
  *offset = at;
  *length = len;
  return true;
}

void StandPastTheEnd(PrinterDataTable* table) { table->current = table->base ? table->base + table->size : nullptr; }

}  // namespace

PrinterDataTable* CreateTableHandle(const char* printerName, const char* tableName) {
  if (!tableName) return nullptr;
  size_t nameLength = strlen(tableName);
  if (nameLength > kTableNameMaximum) return nullptr;
  auto* table = static_cast<PrinterDataTable*>(TableMemoryAlloc(sizeof(PrinterDataTable)));
  if (!table) return nullptr;
  if (printerName) {
    size_t length = strlen(printerName);
    table->printerName = static_cast<char*>(TableMemoryAlloc(DWORD(length + 1)));
    if (!table->printerName) {
      TableMemoryFree(table);
      return nullptr;
    }
    memcpy(table->printerName, printerName, length + 1);
  }
  memcpy(table->tableName, tableName, nameLength + 1);
  return table;
}

void FreeTableHandle(PrinterDataTable* table) {
  if (!table) return;
  TableBlockFree(table);
  TableMemoryFree(table->printerName);
  TableMemoryFree(table);
}

WORD TableLoadBytes(PrinterDataTable* table, const void* bytes, DWORD size) {
  if (!table) return 0;
  TableBlockFree(table);
  table->size = 0;
  table->current = nullptr;
  if (!size || !bytes) return 1;
  if (!TableBlockAlloc(table, size)) return 0;
  memcpy(table->base, bytes, size);
  TableFinishLoad(table, size);
  return 1;
}

void TableFinishLoad(PrinterDataTable* table, DWORD loaded) {
  if (!table) return;
  DWORD good = TableWellFormedLength(table->base, loaded);
  if (!good) {
    TableBlockFree(table);
    table->size = 0;
    table->current = nullptr;
    return;
  }
  table->size = good;
  table->current = table->base;
}

DWORD TableWellFormedLength(const BYTE* bytes, DWORD size) {
  DWORD offset = 0;
  while (offset < size) {
    DWORD length = RecordLengthAt(bytes, size, offset);
    if (!length) break;
    offset += length;
  }
  return offset;
}

WORD TableFirstRecord(PrinterDataTable* table) {
  if (!table) return 0;
  table->current = table->base;
  if (!table->size || !table->base) return 0;
  if (!RecordLengthAt(table->base, table->size, 0)) {
    StandPastTheEnd(table);
    return 0;
  }
  return 1;
}

WORD TableNextRecord(PrinterDataTable* table) {
  DWORD offset, length;
  if (!table || !table->base || table->current < table->base) return 0;
  if (DWORD(table->current - table->base) >= table->size) return 0;
  if (!CurrentRecord(table, &offset, &length)) {
    StandPastTheEnd(table);
    return 0;
  }
  table->current += length;
  if (offset + length >= table->size) return 0;
  if (!RecordLengthAt(table->base, table->size, offset + length)) {
    StandPastTheEnd(table);
    return 0;
  }
  return 1;
}

WORD TableOnRecord(PrinterDataTable* table) {
  DWORD offset, length;
  return CurrentRecord(table, &offset, &length) ? 1 : 0;
}

WORD TableGetFieldData(PrinterDataTable* table, WORD key, const BYTE** data, WORD* length) {
  if (data) *data = nullptr;
  if (length) *length = 0;
  DWORD offset, recordLength;
  if (!CurrentRecord(table, &offset, &recordLength)) return 0;
  const BYTE* field = table->base + offset + sizeof(TableRecord);
  // The record is well formed, so every step stays inside it and a terminator ends it.
  for (;;) {
    WORD stored = ReadWord(field);
    if (stored == 0) return 0;
    WORD step = ReadWord(field + 2);
    // Stored keys are compared as signed values: keys of 32,768 and up are never found.
    if (int(SHORT(stored)) == int(key)) {
      if (data) *data = field + sizeof(TableField);
      if (length) *length = WORD(step - kTableFieldOverhead);
      return 1;
    }
    field += step;
  }
}

WORD TableGetField(PrinterDataTable* table, WORD key, const BYTE** data) {
  return TableGetFieldData(table, key, data, nullptr);
}

WORD TableGetWordField(PrinterDataTable* table, WORD key, WORD* value) {
  const BYTE* data;
  WORD length;
  if (!TableGetFieldData(table, key, &data, &length) || length < 2) return 0;
  if (value) *value = ReadWord(data);
  return 1;
}

void TableDeleteRecord(PrinterDataTable* table) {
  DWORD offset, length;
  if (!CurrentRecord(table, &offset, &length)) return;
  DWORD remaining = table->size - length;
  table->modified = 1;
  if (remaining == 0) {
    TableBlockFree(table);
    table->size = 0;
    table->current = nullptr;
    return;
  }
  memmove(table->base + offset, table->base + offset + length, table->size - offset - length);
  table->size = remaining;
  // A shrink that fails keeps the larger block; the size is the new one either way.
  TableBlockResize(table, remaining);
  table->current = table->base + offset;
}

void TableClear(PrinterDataTable* table) {
  if (!table || !table->size) return;
  TableBlockFree(table);
  table->size = 0;
  table->current = nullptr;
  table->modified = 1;
}

WORD TableAddRecord(PrinterDataTable* table, WORD count, const TableFieldDesc* fields) {
  if (!table || !count || !fields) return 0;
  // Summed wide, so that fields too long for the length word are refused, not wrapped.
  DWORD length = kTableRecordMinimum;
  for (WORD i = 0; i < count; ++i) {
    if (fields[i].key == 0 || (fields[i].length && !fields[i].data)) return 0;
    length += fields[i].length + kTableFieldOverhead;
    if (length > kTableRecordMaximum) return 0;
  }
  if (table->size > 0xFFFFFFFFu - length) return 0;
  if (table->size == 0) {
    if (!TableBlockAlloc(table, length)) return 0;
  } else if (!TableBlockResize(table, table->size + length)) {
    return 0;
  }
  BYTE* record = table->base + table->size;
  WriteWord(record, length);
  BYTE* at = record + sizeof(TableRecord);
  for (WORD i = 0; i < count; ++i) {
    WriteWord(at, fields[i].key);
    WriteWord(at + 2, fields[i].length + kTableFieldOverhead);
    if (fields[i].length) memcpy(at + sizeof(TableField), fields[i].data, fields[i].length);
    at[sizeof(TableField) + fields[i].length] = 0;
    at += fields[i].length + kTableFieldOverhead;
  }
  WriteWord(at, 0);
  WriteWord(at + 2, kTableTerminatorSize);
  at[4] = 0;
  table->current = record;
  table->size += length;
  table->modified = 1;
  return 1;
}

WORD RewindTable(PrinterDataTable* table) { return TableFirstRecord(table); }

WORD AdvanceTable(PrinterDataTable* table) { return TableNextRecord(table); }

void DeleteCurrentTableRecord(PrinterDataTable* table) {
  if (table) TableDeleteRecord(table);
}

void ResetRecordIdBitmap(RecordIdBitmap* bitmap) {
  memset(bitmap, 0, sizeof *bitmap);
  bitmap->words[0] = 1;
}

void MarkRecordId(RecordIdBitmap* bitmap, WORD id) {
  if (id >= 1 && id <= kRecordIdMaximum) bitmap->words[id >> 4] |= WORD(1u << (id & 15));
}

bool RecordIdUsed(const RecordIdBitmap* bitmap, WORD id) {
  if (id > kRecordIdMaximum) return false;
  return (bitmap->words[id >> 4] >> (id & 15)) & 1;
}

void BuildRecordIdBitmap(PrinterDataTable* table, RecordIdBitmap* bitmap) {
  ResetRecordIdBitmap(bitmap);
  for (WORD more = TableFirstRecord(table); more; more = TableNextRecord(table)) {
    WORD id;
    if (!TableGetWordField(table, 1, &id)) break;
    MarkRecordId(bitmap, id);
  }
}

namespace {

WORD LowestClearBit(const RecordIdBitmap* bitmap, int word) {
  for (int bit = 0; bit < 16; ++bit)
    if (!((bitmap->words[word] >> bit) & 1)) return WORD(word * 16 + bit);
  return 0;
}

}  // namespace

WORD LowestFreeRecordId(const RecordIdBitmap* bitmap) {
  for (int word = 0; word < 2048; ++word)
    if (bitmap->words[word] != 0xFFFF) return LowestClearBit(bitmap, word);
  return 0;
}

WORD HighestGroupFreeRecordId(const RecordIdBitmap* bitmap) {
  for (int word = 2047; word >= 0; --word)
    if (bitmap->words[word] != 0xFFFF) return LowestClearBit(bitmap, word);
  return 0;
}
