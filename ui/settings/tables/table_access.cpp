// Helpers of the typed record tables. Field data comes from stored bytes, so every read
// is bounded by the field's own length, and a text that lacks its NUL ends with its field.
#include <ui/settings/tables/table_access.h>

#include <ui/settings/papers/paper_list.h>

#include <strings.h>

#include <cstring>

namespace table_access {

// The view refers to the field's bytes and owns nothing, so it must be used before the table is
// changed or closed.
bool ReadText(PrinterDataTable* table, WORD key, std::string_view* text) {
  const BYTE* data;
  WORD length;
  if (!TableGetFieldData(table, key, &data, &length)) return false;
  *text = FieldText(reinterpret_cast<const char*>(data), length);
  return true;
}

// The lengths are compared first, so a stored text without a NUL is not read past its end, and
// "Bin" does not match "Bin 2".
bool SameText(std::string_view stored, const char* text) {
  size_t length = strlen(text);
  return stored.size() == length && strncasecmp(stored.data(), text, length) == 0;
}

// A missing field equals no text, not even an empty one.
bool TextEquals(PrinterDataTable* table, WORD key, const char* text) {
  std::string_view stored;
  return ReadText(table, key, &stored) && SameText(stored, text);
}

// `size` includes the NUL: ten characters into a field of 8 store seven and the NUL. An empty view
// may have a null data pointer, so memcpy is skipped for it.
void CopyIntoField(char* field, size_t size, std::string_view text) {
  if (!field || !size) return;
  size_t n = text.size() < size - 1 ? text.size() : size - 1;
  if (n) memcpy(field, text.data(), n);
  field[n] = 0;
}

// False means that the field is missing. Cutting the text, or having no buffer to copy to, still
// counts as success.
bool CopyText(PrinterDataTable* table, WORD key, TextSlot slot) {
  std::string_view text;
  if (!ReadText(table, key, &text)) return false;
  CopyIntoField(slot.buffer, slot.size, text);
  return true;
}

// A longer field is accepted and its first `size` bytes are taken; a shorter one is refused with
// `out` untouched.
bool CopyFixed(PrinterDataTable* table, WORD key, void* out, size_t size) {
  const BYTE* data;
  WORD length;
  if (!TableGetFieldData(table, key, &data, &length) || length < size) return false;
  memcpy(out, data, size);
  return true;
}

bool IsEmpty(const char* text) { return !text || !*text; }

std::string_view FieldText(const char* field, size_t size) {
  const void* end = memchr(field, 0, size);
  return std::string_view(field, end ? size_t(static_cast<const char*>(end) - field) : size);
}

// Numbers are stored low byte first whatever the processor's order: 0x1234 becomes 34 12.
void RecordBuilder::Word(WORD key, WORD value) {
  BYTE bytes[2] = {BYTE(value), BYTE(value >> 8)};
  Bytes(key, bytes, sizeof bytes);
}

void RecordBuilder::Dword(WORD key, DWORD value) {
  BYTE bytes[4] = {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)};
  Bytes(key, bytes, sizeof bytes);
}

void RecordBuilder::Text(WORD key, const char* text) { Text(key, std::string_view(text ? text : "")); }

// The NUL is stored and counts towards the field's length, so the longest text is one byte shorter
// than kTableFieldDataMaximum.
void RecordBuilder::Text(WORD key, std::string_view text) {
  std::string bytes(text);
  bytes.push_back('\0');
  Bytes(key, bytes.data(), bytes.size());
}

// One refused field marks the whole builder, and AppendTo then adds nothing. Callers can thus
// chain fields and check only the final result, and no record is stored with a field left out.
void RecordBuilder::Bytes(WORD key, const void* data, size_t length) {
  if (count_ == kMaxFields || length > kTableFieldDataMaximum) {
    refused_ = true;
    return;
  }
  keys_[count_] = key;
  bytes_[count_].assign(static_cast<const char*>(data), length);
  ++count_;
}

WORD RecordBuilder::AppendTo(PrinterDataTable* table) {
  if (refused_ || !table) return 0;
  TableFieldDesc fields[kMaxFields];
  // The descriptors point into the builder's own strings, so the builder must outlive the
  // TableAddRecord call.
  for (int i = 0; i < count_; ++i) fields[i] = {keys_[i], WORD(bytes_[i].size()), bytes_[i].data()};
  return TableAddRecord(table, WORD(count_), fields);
}

bool DeleteFirstWithId(PrinterDataTable* table, WORD id) {
  for (WORD more = TableFirstRecord(table); more; more = TableNextRecord(table)) {
    WORD stored;
    if (TableGetWordField(table, 1, &stored) && stored == id) {
      TableDeleteRecord(table);
      return true;
    }
  }
  return false;
}

bool DeleteFirstWithName(PrinterDataTable* table, const char* name) {
  if (!name) return false;
  for (WORD more = TableFirstRecord(table); more; more = TableNextRecord(table)) {
    if (TextEquals(table, 2, name)) {
      TableDeleteRecord(table);
      return true;
    }
  }
  return false;
}

// Leaves the cursor on the match. Id 0, and 0xFFFF if `minusOneIsAny` is set, match any id, and a
// null name matches any name; with both open the first record is found.
bool FindRecord(PrinterDataTable* table, WORD id, const char* name, bool minusOneIsAny) {
  bool matchesAny = id == 0 || (minusOneIsAny && id == 0xFFFF);
  for (WORD more = TableFirstRecord(table); more; more = TableNextRecord(table)) {
    WORD stored;
    if (!matchesAny && !(TableGetWordField(table, 1, &stored) && stored == id)) continue;
    if (name && !TextEquals(table, 2, name)) continue;
    return true;
  }
  return false;
}

// Looks at no more than the first `records` records; ids stored after them count as unused. For
// the range 10 to 12 with 10 and 12 taken the result is 11. 0 means that none is left or the range
// is empty or wider than 64.
WORD LowestUnusedIdIn(PrinterDataTable* table, WORD first, WORD last, int records) {
  bool used[64] = {};
  int span = last - first + 1;
  if (span <= 0 || span > 64) return 0;
  int seen = 0;
  for (WORD more = TableFirstRecord(table); more && seen < records; more = TableNextRecord(table), ++seen) {
    WORD id;
    // The range check also guards the array index; ids outside the range are ignored.
    if (TableGetWordField(table, 1, &id) && id >= first && id <= last) used[id - first] = true;
  }
  for (int i = 0; i < span; ++i)
    if (!used[i]) return WORD(first + i);
  return 0;
}

WORD FindIdByName(const char* printer, const char* tableName, const char* name) {
  if (!name) return 0;
  ScopedTable table(printer, tableName);
  for (WORD more = TableFirstRecord(table.get()); more; more = TableNextRecord(table.get())) {
    WORD id;
    // Since 0 stands for not found, a matching record with a missing or zero id is passed over and
    // the search goes on.
    if (TextEquals(table.get(), 2, name) && TableGetWordField(table.get(), 1, &id) && id != 0) return id;
  }
  return 0;
}

WORD ListRecords(const char* printer, const char* tableName, const ListSlots& slots,
                 const DescribeRecord& describe) {
  // The outputs are cleared first, so that each early return leaves the caller with null pointers
  // rather than old ones.
  if (slots.ids) *slots.ids = nullptr;
  if (slots.names) *slots.names = nullptr;
  if (slots.sizes) *slots.sizes = nullptr;
  if (slots.types) *slots.types = nullptr;
  ScopedTable table(printer, tableName);
  PrinterDataTable* t = table.get();
  if (!TableFirstRecord(t)) return 0;
  PaperListBlock ids(PaperListBlock::Kind::Ids, slots.ids != nullptr);
  PaperListBlock names(PaperListBlock::Kind::Names, slots.names != nullptr);
  PaperListBlock sizes(PaperListBlock::Kind::Sizes, slots.sizes != nullptr);
  PaperListBlock types(PaperListBlock::Kind::Ids, slots.types != nullptr);
  if (!ids.Start() || !names.Start() || !sizes.Start() || !types.Start()) return 0;
  WORD count = 0;
  // The cursor is already on the first record from the test above, so the loop starts without
  // moving it. The limit keeps the WORD count from wrapping to 0.
  for (WORD more = 1; more && count < 0xFFFF; more = TableNextRecord(t)) {
    // A fresh record on each pass, so that a missing field does not show the previous record's
    // data.
    ListedRecord record;
    TableGetWordField(t, 1, &record.id);
    ReadText(t, 2, &record.name);
    if (describe) describe(t, &record);
    // Room in every list first, so that the lists always hold the same records.
    if (!ids.Reserve(sizeof(WORD)) || !names.Reserve(DWORD(record.name.size() + 1)) ||
        !sizes.Reserve(sizeof(PaperSizeEntry)) || !types.Reserve(sizeof(WORD)))
      break;
    ids.PutId(record.id);
    names.PutName(record.name.data(), DWORD(record.name.size()));
    sizes.PutSize(record.size);
    types.PutId(record.type);
    ++count;
  }
  // The loop may have stopped early for lack of room. The records gathered until then are still
  // handed out, and the count fits every list.
  if (!count) return 0;
  if (slots.ids) *slots.ids = static_cast<WORD*>(ids.Release());
  if (slots.names) *slots.names = static_cast<char*>(names.Release());
  if (slots.sizes) *slots.sizes = static_cast<PaperSizeEntry*>(sizes.Release());
  if (slots.types) *slots.types = static_cast<WORD*>(types.Release());
  return count;
}

// Slot i receives the field with key i + 1, so the order of the slots is the order of the keys. A
// null slot is skipped; a missing field makes the result 0, but the remaining slots are still
// filled.
WORD GetFieldAddresses(PrinterDataTable* table, const BYTE** const* slots, int count) {
  if (!table) return 0;
  WORD all = 1;
  for (int i = 0; i < count; ++i) {
    if (!slots[i]) continue;
    if (!TableGetField(table, WORD(i + 1), slots[i])) all = 0;
  }
  return all;
}

}  // namespace table_access
