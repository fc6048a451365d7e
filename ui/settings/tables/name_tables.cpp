// The name tables: {1 id, 2 text} records under any table name the dialogs pass
// ("Ptype", "Bin"), ids 1 to 32,767, texts unique without regard to case.
#include <ui/settings/tables/typed_tables.h>

#include <ui/settings/tables/table_access.h>

using namespace table_access;

namespace {

// On success the cursor stays on the record found; DeleteCustomName and GetCustomName then work on
// that current record.
bool FindId(PrinterDataTable* table, WORD id) {
  for (WORD more = TableFirstRecord(table); more; more = TableNextRecord(table)) {
    WORD stored;
    if (TableGetWordField(table, 1, &stored) && stored == id) return true;
  }
  return false;
}

bool ValidId(WORD id) { return id >= 1 && id <= kRecordIdMaximum; }

}  // namespace

WORD SetCustomName(const char* printer, const char* tableName, WORD id, const char* text) {
  if (!ValidId(id) || !text || !tableName) return 0;
  ScopedTable table(printer, tableName);
  if (!table) return 0;
  // Both the id and the text must stay unique, so either match is removed. With {3, "A"} and {4,
  // "B"} stored, setting 3 to "b" removes both and leaves {3, "b"}.
  DeleteFirstWithId(table.get(), id);
  DeleteFirstWithName(table.get(), text);
  RecordBuilder record;
  record.Word(1, id);
  record.Text(2, text);
  if (record.AppendTo(table.get())) return 1;
  // Keeps the deletions above from being written back without their replacement.
  table.Discard();
  return 0;
}

WORD DeleteCustomName(const char* printer, const char* tableName, WORD id) {
  if (!ValidId(id) || !tableName) return 0;
  ScopedTable table(printer, tableName);
  if (!FindId(table.get(), id)) return 0;
  TableDeleteRecord(table.get());
  return 1;
}

// A text too long for the buffer is cut to fit and still gives 1; 0 means a bad argument, an
// unknown id or a record without text.
WORD GetCustomName(const char* printer, const char* tableName, WORD id, char* buffer, size_t size) {
  if (!ValidId(id) || !tableName) return 0;
  ScopedTable table(printer, tableName);
  if (!FindId(table.get(), id)) return 0;
  return CopyText(table.get(), 2, {buffer, size}) ? 1 : 0;
}
