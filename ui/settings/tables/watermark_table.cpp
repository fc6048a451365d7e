// The watermark table ("Watermark"): ids 1 to 32,767, the lowest free one for a new
// watermark; names unique without regard to case.
#include <ui/settings/tables/typed_tables.h>

#include <ui/settings/tables/table_access.h>

using namespace table_access;

namespace {

// Keeps watermarks as nine-field records and turns id or name lookups into copies, deletions or
// replacements. An add finds a free id through a bitmap of the ids in use, removes the records it
// replaces and appends the new one, all in one open table that is written back when its
// ScopedTable closes it. SetWatermarkRecord chooses between adding and deleting by whether there
// is a text to print.
enum WatermarkKey : WORD { kId = 1, kName, kText, kFont, kColour, kIntensity, kX, kY, kUnits };

}  // namespace

PrinterDataTable* OpenWatermarkTable(const char* printer) { return OpenPrinterDataTable(printer, kWatermarkTable); }

void CloseWatermarkTable(PrinterDataTable* table) { ClosePrinterDataTable(table); }

WORD GetWatermarkFields(PrinterDataTable* table, const BYTE** id, const BYTE** name, const BYTE** text,
                        const BYTE** font, const BYTE** colour, const BYTE** intensity, const BYTE** x,
                        const BYTE** y, const BYTE** units) {
  // Must stay in key order, 1 to 9, as the slots are passed without their keys.
  const BYTE** const slots[] = {id, name, text, font, colour, intensity, x, y, units};
  return GetFieldAddresses(table, slots, 9);
}

WORD AddWatermarkRecord(const char* printer, WORD id, const char* name, const char* text, const LOGFONTA* font,
                        COLORREF colour, WORD intensity, WORD x, WORD y, WORD units) {
  ScopedTable table(printer, kWatermarkTable);
  if (!table) return kTableNotStored;
  // Runs before the deletions below, so re-adding an existing name with id 0 moves it to a new id
  // instead of keeping the old one.
  if (id == 0) {
    RecordIdBitmap used;
    BuildRecordIdBitmap(table.get(), &used);
    id = LowestFreeRecordId(&used);
    if (!id) return kTableFull;
  }
  if (IsEmpty(name) || IsEmpty(text) || !font) return kTableNotStored;
  // The id and the name may belong to two different records; both go, so that neither value
  // appears twice.
  DeleteFirstWithId(table.get(), id);
  DeleteFirstWithName(table.get(), name);
  RecordBuilder record;
  record.Word(kId, id);
  record.Text(kName, name);
  record.Text(kText, text);
  // The whole structure is stored, because GetWatermarkRecord fails on a font field shorter than
  // LOGFONTA.
  record.Bytes(kFont, font, sizeof *font);
  record.Dword(kColour, colour);
  record.Word(kIntensity, intensity);
  record.Word(kX, x);
  record.Word(kY, y);
  record.Word(kUnits, units);
  if (record.AppendTo(table.get())) return kTableStored;
  // Keeps the old records when the new one is refused, by cancelling the write-back of their
  // deletion.
  table.Discard();
  return kTableNotStored;
}

WORD DeleteWatermarkRecord(const char* printer, WORD id, const char* name) {
  ScopedTable table(printer, kWatermarkTable);
  if (!FindRecord(table.get(), id, name, false)) return 0;
  TableDeleteRecord(table.get());
  return 1;
}

WORD SetWatermarkRecord(const char* printer, WORD id, const char* name, const char* text, const LOGFONTA* font,
                        const COLORREF* colour, const WORD* intensity, const WORD* x, const WORD* y,
                        const WORD* units) {
  if (!IsEmpty(text)) {
    // Incomplete values store nothing yet still give 1, so the result does not prove that a
    // watermark was stored.
    if (IsEmpty(name) || !font || !colour || !intensity || !x || !y || !units) return 1;
    return AddWatermarkRecord(printer, id, name, text, font, *colour, *intensity, *x, *y, *units);
  }
  // Without this test, id 0 and no name would delete the first watermark. The result is 1 whether
  // or not a record matched.
  if (id != 0 || !IsEmpty(name)) DeleteWatermarkRecord(printer, id, IsEmpty(name) ? nullptr : name);
  return 1;
}

WORD GetWatermarkRecord(const char* printer, WORD id, const char* name, TextSlot outName, TextSlot outText,
                        LOGFONTA* font, COLORREF* colour, WORD* intensity, WORD* x, WORD* y, WORD* units) {
  ScopedTable table(printer, kWatermarkTable);
  PrinterDataTable* t = table.get();
  if (!FindRecord(t, id, name, true)) return 0;
  // A missing field ends the read with 0, leaving the slots before it already filled.
  if (outName.buffer && !CopyText(t, kName, outName)) return 0;
  if (outText.buffer && !CopyText(t, kText, outText)) return 0;
  if (font && !CopyFixed(t, kFont, font, sizeof *font)) return 0;
  if (colour && !CopyFixed(t, kColour, colour, sizeof *colour)) return 0;
  const struct {
    WORD key;
    WORD* out;
  } words[] = {{kIntensity, intensity}, {kX, x}, {kY, y}, {kUnits, units}};
  for (const auto& word : words)
    if (word.out && !TableGetWordField(t, word.key, word.out)) return 0;
  return 1;
}

WORD ListWatermarks(const char* printer, WORD** ids, char** names) {
  ListSlots slots;
  slots.ids = ids;
  slots.names = names;
  // No describe function is needed, since sizes and types are not asked for.
  return ListRecords(printer, kWatermarkTable, slots, nullptr);
}

WORD FindWatermarkId(const char* printer, const char* name) { return FindIdByName(printer, kWatermarkTable, name); }

WORD NextFreeWatermarkId(const char* printer) {
  ScopedTable table(printer, kWatermarkTable);
  // 0 stands for a table that did not open as well as for no free id.
  if (!table) return 0;
  RecordIdBitmap used;
  BuildRecordIdBitmap(table.get(), &used);
  return LowestFreeRecordId(&used);
}

WORD GetWatermarkName(const char* printer, WORD id, char* buffer, WORD maximum) {
  ScopedTable table(printer, kWatermarkTable);
  PrinterDataTable* t = table.get();
  for (WORD more = TableFirstRecord(t); more; more = TableNextRecord(t)) {
    WORD stored;
    std::string_view name;
    // A matching record without a name does not end the search; a later record with the same id
    // can still supply one.
    if (!TableGetWordField(t, kId, &stored) || stored != id || !ReadText(t, kName, &name)) continue;
    if (buffer) CopyIntoField(buffer, maximum, name);
    // The full length is returned even when the copy was cut: a 20-character name with `maximum` 8
    // copies 7 characters and a NUL but returns 20, so callers can detect the cut.
    return WORD(name.size());
  }
  return 0;
}
