// Helpers shared by the typed record tables: a table open for the length of one
// operation, bounded reads of the current record's fields, record building, and the
// walks that find or delete the first record with an id or a name.
#pragma once

#include <common/table_records.h>
#include <ui/settings/tables/printer_data_table.h>
#include <ui/settings/tables/typed_tables.h>

#include <functional>
#include <string>
#include <string_view>

namespace table_access {

// A table open for one operation, closed (and written back when changed) at the end.
class ScopedTable {
 public:
  ScopedTable(const char* printer, const char* name) : table_(OpenPrinterDataTable(printer, name)) {}
  ~ScopedTable() { ClosePrinterDataTable(table_); }
  ScopedTable(const ScopedTable&) = delete;
  ScopedTable& operator=(const ScopedTable&) = delete;
  PrinterDataTable* get() const { return table_; }
  // Drops this operation's changes: nothing is written back. An operation that removed
  // the records its new one replaces calls it when the new one cannot be appended, so
  // that a failed replace loses nothing.
  void Discard() {
    if (table_) table_->modified = 0;
  }
  explicit operator bool() const { return table_ != nullptr; }

 private:
  PrinterDataTable* table_;
};

// The text of field `key` of the current record, up to its NUL or the field's end;
// false when absent.
bool ReadText(PrinterDataTable* table, WORD key, std::string_view* text);
// Whether field `key` holds `text`, compared without regard to case; false when absent.
bool TextEquals(PrinterDataTable* table, WORD key, const char* text);
// Copies field `key` into the slot; false when absent.
bool CopyText(PrinterDataTable* table, WORD key, TextSlot slot);
// Copies fixed-size field `key`; false when absent or shorter than `size`.
bool CopyFixed(PrinterDataTable* table, WORD key, void* out, size_t size);
// Fills a fixed name field (char[64] and the like) with the text, cut and NUL-ended.
void CopyIntoField(char* field, size_t size, std::string_view text);

bool IsEmpty(const char* text);
// Case-insensitive comparison of a stored text and a caller's text.
bool SameText(std::string_view stored, const char* text);
// A caller's text read from a fixed field of `size` bytes that may lack its NUL.
std::string_view FieldText(const char* field, size_t size);

// The fields of one record being built, in key order; each field's bytes are kept here
// until the record is appended.
class RecordBuilder {
 public:
  void Word(WORD key, WORD value);
  void Dword(WORD key, DWORD value);
  // A text with its NUL (a null text is stored empty).
  void Text(WORD key, const char* text);
  void Text(WORD key, std::string_view text);
  void Bytes(WORD key, const void* data, size_t length);
  // Appends the record to the table; 1 on success, 0 when the table refused it or a field
  // was too long for the format.
  WORD AppendTo(PrinterDataTable* table);

 private:
  static constexpr int kMaxFields = 12;
  WORD keys_[kMaxFields];
  std::string bytes_[kMaxFields];
  int count_ = 0;
  bool refused_ = false;
};

// Deletes the first record whose field 1 equals `id`; true when one was deleted.
bool DeleteFirstWithId(PrinterDataTable* table, WORD id);
// Deletes the first record whose field 2 equals `name` without regard to case (records
// without a name are passed over); true when one was deleted.
bool DeleteFirstWithName(PrinterDataTable* table, const char* name);
// Moves the cursor to the first record whose id equals `id` (any when 0, and when 0xFFFF
// if `minusOneIsAny`) and whose name equals `name` (any when null); false when none.
bool FindRecord(PrinterDataTable* table, WORD id, const char* name, bool minusOneIsAny);
// The lowest id in [first, last] not used by the first `records` records; 0 when none.
WORD LowestUnusedIdIn(PrinterDataTable* table, WORD first, WORD last, int records);
// The id of the first record whose name equals `name` and whose id is non-zero.
WORD FindIdByName(const char* printer, const char* tableName, const char* name);

// One record as a list shows it: a record without a field contributes 0 or an empty name.
struct ListedRecord {
  WORD id = 0;
  std::string_view name;
  PaperSizeEntry size = {0, 0};
  WORD type = 0;
};
// The lists a caller asks for (null: not asked); each receives a locked list or null.
struct ListSlots {
  WORD** ids = nullptr;
  char** names = nullptr;
  PaperSizeEntry** sizes = nullptr;
  WORD** types = nullptr;
};
// Lists every record of the table as `describe` shows it. Result the number listed: 0,
// with no lists, for an empty table or when the lists cannot get their first memory; a
// list that cannot grow ends the listing with what it holds.
using DescribeRecord = std::function<void(PrinterDataTable* table, ListedRecord* record)>;
WORD ListRecords(const char* printer, const char* tableName, const ListSlots& slots,
                 const DescribeRecord& describe);

// Each given slot receives the address of its field's data; 1 when every given field
// exists.
WORD GetFieldAddresses(PrinterDataTable* table, const BYTE** const* slots, int count);

}  // namespace table_access
