// Record tables: small databases of variable-length records of numbered fields, stored
// as plain bytes (printer data values, the soft-font and cartridge metrics files). This
// file owns the stored format, the in-memory handle, the cursor walk, the field lookup,
// the record edits and the id bitmap. The interface library and the graphics driver both
// build it; each supplies the memory underneath (common/table_memory.h).
//
// Stored bytes are outside input: every step of a walk is checked against the record
// and the table, and a record that is not well formed ends the walk as if the table
// ended there. A table built only by the edits below is always well formed.
#pragma once

#include <win/base.h>

#include <cstddef>

#pragma pack(push, 1)

// A record: its length (this word included), one or more fields, then a terminator
// field. All integers little-endian.
struct TableRecord {
  WORD length;
};

// A field: key (never 0), step = data length + 5, the data, one pad byte. The
// terminator is key 0, step 5 and the pad byte.
struct TableField {
  WORD key;
  WORD step;
};

#pragma pack(pop)

static_assert(sizeof(TableRecord) == 2);
static_assert(sizeof(TableField) == 4);
static_assert(offsetof(TableField, step) == 2);

inline constexpr DWORD kTableFieldOverhead = 5;     // header and pad byte
inline constexpr DWORD kTableTerminatorSize = 5;    // key 0, step 5, pad
inline constexpr DWORD kTableRecordMinimum = 2 + kTableTerminatorSize;
inline constexpr DWORD kTableRecordMaximum = 0xFFFF;  // the length word
inline constexpr DWORD kTableFieldDataMaximum = 0xFFFF - kTableFieldOverhead;  // the step word

// One field handed to TableAddRecord.
struct TableFieldDesc {
  WORD key;
  WORD length;
  const void* data;
};
static_assert(sizeof(TableFieldDesc) == 8);

// The handle of an open table (one zero-filled allocation). Invariant: size is 0
// exactly when block and base are null; current lies in [base, base + size].
struct PrinterDataTable {
  char* printerName;   // own copy (ANSI), or null
  char tableName[32];  // the value's name, at most 31 characters
  HANDLE block;        // the memory of the bytes, as the module's table memory keeps it
  BYTE* base;          // the bytes' address while the table is open, or null
  BYTE* current;       // the cursor; base + size when it stands past the last record
  DWORD size;
  DWORD modified;      // non-zero once a record was added or deleted or the table cleared
};
static_assert(sizeof(PrinterDataTable) == 56);
static_assert(offsetof(PrinterDataTable, tableName) == 4);
static_assert(offsetof(PrinterDataTable, block) == 36);
static_assert(offsetof(PrinterDataTable, current) == 44);
static_assert(offsetof(PrinterDataTable, modified) == 52);

inline constexpr size_t kTableNameMaximum = sizeof(PrinterDataTable::tableName) - 1;

// A new, empty handle for a table of that printer and name, or null when it cannot be
// allocated or the name does not fit the handle. The printer name may be null.
PrinterDataTable* CreateTableHandle(const char* printerName, const char* tableName);
// Frees the table's bytes, the name copy and the handle (null allowed).
void FreeTableHandle(PrinterDataTable* table);
// Gives an empty handle a copy of `size` bytes as its table (TableFinishLoad follows);
// 0 when the memory cannot be had, the table then empty.
WORD TableLoadBytes(PrinterDataTable* table, const void* bytes, DWORD size);
// Completes the loading of `loaded` bytes into the handle's block: the table is the
// well-formed records at their start (a damaged tail is dropped, and goes from the store
// at the next write-back); the block is freed when none is left; the cursor stands on the
// first record. Not a change: the table is not marked modified.
void TableFinishLoad(PrinterDataTable* table, DWORD loaded);

// The length of the well-formed records at the start of `bytes`.
DWORD TableWellFormedLength(const BYTE* bytes, DWORD size);

// Cursor to the first record; non-zero when it stands on one.
WORD TableFirstRecord(PrinterDataTable* table);
// Advances the cursor by the current record's length; non-zero while it still stands on
// a record. A record that is not well formed ends the walk (cursor past the end).
WORD TableNextRecord(PrinterDataTable* table);
// 1 when the cursor stands on a record.
WORD TableOnRecord(PrinterDataTable* table);
// 1 and the address of the data of the first field with `key` in the current record;
// 0 (out set to null) when the key is absent or the cursor stands past the end.
WORD TableGetField(PrinterDataTable* table, WORD key, const BYTE** data);
// The same, with the data's length.
WORD TableGetFieldData(PrinterDataTable* table, WORD key, const BYTE** data, WORD* length);
// 1 and the u16 value of the field with `key` in the current record; 0 when it is absent
// or holds fewer than 2 bytes (`value` then untouched).
WORD TableGetWordField(PrinterDataTable* table, WORD key, WORD* value);
// Removes the current record; the cursor then stands on the record that followed it.
void TableDeleteRecord(PrinterDataTable* table);
// Removes all records.
void TableClear(PrinterDataTable* table);
// Appends one record of `count` fields in the given order and sets the cursor on it;
// 1 on success, 0 when refused (no fields, a key of 0, data missing, a record longer than
// 65,535 bytes) or when memory cannot be had, the table then unchanged.
WORD TableAddRecord(PrinterDataTable* table, WORD count, const TableFieldDesc* fields);

// The entry points of the typed tables and the dialog callback.
WORD RewindTable(PrinterDataTable* table);
WORD AdvanceTable(PrinterDataTable* table);
void DeleteCurrentTableRecord(PrinterDataTable* table);

// The ids in use in a table: bit i of the 32,768 is id i; id 0 always counts as used.
struct RecordIdBitmap {
  WORD words[2048];
};
static_assert(sizeof(RecordIdBitmap) == 4096);

inline constexpr WORD kRecordIdMaximum = 32767;

// Clears the bitmap and marks id 0.
void ResetRecordIdBitmap(RecordIdBitmap* bitmap);
// Marks an id; ids outside 1 to 32,767 are not entered.
void MarkRecordId(RecordIdBitmap* bitmap, WORD id);
bool RecordIdUsed(const RecordIdBitmap* bitmap, WORD id);
// Builds the bitmap from the key-1 field (a u16 id) of every record, walking from the
// first record and stopping at the first record without one. The cursor is left past
// the walked records.
void BuildRecordIdBitmap(PrinterDataTable* table, RecordIdBitmap* bitmap);
// The lowest id not in use, scanning upwards; 0 when all are used.
WORD LowestFreeRecordId(const RecordIdBitmap* bitmap);
// The lowest free id of the highest 16-id word that is not full; 0 when all are used.
WORD HighestGroupFreeRecordId(const RecordIdBitmap* bitmap);
