// The overlay macro table ("Macro"): ids 1 to 32,767, new ones taken from the top of the
// range in groups of 16; a record without a type counts as type 5 (overlays of PCL5),
// type 6 being the overlays of PCL XL.
#include <ui/settings/tables/typed_tables.h>

#include <ui/settings/tables/printer_data_table.h>
#include <ui/settings/tables/table_access.h>

#include <string_view>

using namespace table_access;

namespace {

// The shared helpers look up id and name by the fixed keys 1 and 2, so kId and kName must keep
// these numbers.
enum MacroKey : WORD { kId = 1, kName, kValue, kType };

// The stored type of a record absent its field, as the current-record reader hands it out.
constexpr BYTE kDefaultTypeBytes[2] = {BYTE(kDefaultMacroType), 0};

// The default is set before the read and stays when the record has no type field.
WORD TypeOf(PrinterDataTable* table) {
  WORD type = kDefaultMacroType;
  TableGetWordField(table, kType, &type);
  return type;
}

// The result is 0 when no id is left, which AddMacroRecord turns into kTableFull.
WORD HighestGroupFreeId(PrinterDataTable* table) {
  RecordIdBitmap used;
  BuildRecordIdBitmap(table, &used);
  return HighestGroupFreeRecordId(&used);
}

// Fills `lowestFree` whether or not `id` is free, so one scan of the table gives ChooseMacroId
// both answers.
bool IdIsFree(PrinterDataTable* table, WORD id, WORD* lowestFree) {
  RecordIdBitmap used;
  BuildRecordIdBitmap(table, &used);
  *lowestFree = LowestFreeRecordId(&used);
  return !RecordIdUsed(&used, id);
}

}  // namespace

PrinterDataTable* OpenMacroTable(const char* printer) { return OpenPrinterDataTable(printer, kMacroTable); }

WORD GetMacroFields(PrinterDataTable* table, const BYTE** id, const BYTE** name, const BYTE** type) {
  if (!table) return 0;
  const BYTE** const slots[] = {id, name};
  WORD all = GetFieldAddresses(table, slots, 2);
  // A missing type does not make the result 0 while the cursor is on a record, because the default
  // bytes stand in for it. A missing id or name does.
  if (type && !TableGetField(table, kType, type)) {
    *type = TableOnRecord(table) ? kDefaultTypeBytes : nullptr;
    if (!*type) all = 0;
  }
  return all;
}

WORD AddMacroRecord(const char* printer, WORD id, const char* name, WORD value, WORD type) {
  // Ids from 0x8000 up turn negative here: 40,000 becomes -25,536 and is refused.
  if (SHORT(id) < 0) return kTableNotStored;
  // Id 0 asks for an automatic id, which only the PCL XL type may do; other types must bring their
  // own.
  if (id == 0 && type != kPclXlMacroType) return kTableNotStored;
  ScopedTable table(printer, kMacroTable);
  PrinterDataTable* t = table.get();
  if (!t) return kTableNotStored;
  if (id == 0) {
    id = HighestGroupFreeId(t);
    if (!id) return kTableFull;
  }
  if (!name) return kTableNotStored;
  // The new record replaces the one with its id and, below, possibly one with its name. Both go
  // before the append, so a single add can remove two old records.
  DeleteFirstWithId(t, id);
  // Only the first record of the name is looked at; it goes when its type is the one given.
  for (WORD more = TableFirstRecord(t); more; more = TableNextRecord(t)) {
    if (!TextEquals(t, kName, name)) continue;
    if (TypeOf(t) == type) TableDeleteRecord(t);
    break;
  }
  RecordBuilder record;
  record.Word(kId, id);
  record.Text(kName, name);
  // Zero value and type are left out of the record. One added with type 0 therefore reads back
  // through TypeOf as the default type.
  if (value) record.Word(kValue, value);
  if (type) record.Word(kType, type);
  if (record.AppendTo(t)) return kTableStored;
  // The old records are already gone from the opened table, so after a failed append it must not
  // be written back.
  table.Discard();
  return kTableNotStored;
}

// Id 0 and a null name each match any record; the type counts only together with a name. With
// neither given the first record would go, which is why operation 2 of MacroTableOperation checks
// for that before it calls.
WORD DeleteMacroRecord(const char* printer, WORD id, const char* name, WORD type) {
  ScopedTable table(printer, kMacroTable);
  PrinterDataTable* t = table.get();
  for (WORD more = TableFirstRecord(t); more; more = TableNextRecord(t)) {
    WORD stored;
    if (id != 0 && !(TableGetWordField(t, kId, &stored) && stored == id)) continue;
    if (name && !(TextEquals(t, kName, name) && TypeOf(t) == type)) continue;
    TableDeleteRecord(t);
    return 1;
  }
  return 0;
}

// Operation 1 adds, 2 deletes and 3 searches. The pointers are inputs for the first two; in a
// search a slot holding zero or an empty text is an output, and a filled one is a condition.
WORD MacroTableOperation(const char* printer, WORD operation, WORD* id, char* name, WORD nameSize, WORD* value,
                         WORD* type) {
  switch (operation) {
    case 1: {
      if (!name) return 0;
      WORD stored = AddMacroRecord(printer, id ? *id : 0, name, value ? *value : 0, type ? *type : 0);
      // Only a full table is told apart; 1 does not prove that the record was stored.
      return stored == kTableFull ? kTableFull : 1;
    }
    case 2: {
      const char* byName = IsEmpty(name) ? nullptr : name;
      WORD byId = id ? *id : 0;
      if (!byId && !byName) return 0;
      DeleteMacroRecord(printer, byId, byName, type ? *type : 0);
      return 1;
    }
    case 3: {
      ScopedTable table(printer, kMacroTable);
      PrinterDataTable* t = table.get();
      for (WORD more = TableFirstRecord(t); more; more = TableNextRecord(t)) {
        WORD stored;
        // Id 0 and 0xFFFF both match any record, but only 0 is later overwritten with the id
        // found; 0xFFFF stays in the slot.
        if (id && *id && *id != 0xFFFF && !(TableGetWordField(t, kId, &stored) && stored == *id)) continue;
        if (!IsEmpty(name) && !TextEquals(t, kName, name)) continue;
        if (type && *type && TypeOf(t) != *type) continue;
        if (value && *value && !(TableGetWordField(t, kValue, &stored) && stored == *value)) continue;
        // The first match fills every slot left empty.
        if (id && *id == 0 && !TableGetWordField(t, kId, id)) return 0;
        if (name && !*name && !CopyText(t, kName, {name, nameSize})) return 0;
        if (type && *type == 0) *type = TypeOf(t);
        // AddMacroRecord stores no field for value 0, so asking for the value of such a record
        // ends with 0. The id, name and type slots have been filled by then.
        if (value && *value == 0 && !TableGetWordField(t, kValue, value)) return 0;
        return 1;
      }
      return 0;
    }
    default: return 0;
  }
}

// Proposes an id without storing or reserving it. A requested id from 1 to 32,767 is kept when
// free; otherwise the lowest free one is taken. With 1 to 5 in use, a request for 5 gives 6, and
// so does a request for 0.
WORD ChooseMacroId(const char* printer, WORD requested, const char* name, WORD type) {
  ScopedTable table(printer, kMacroTable);
  PrinterDataTable* t = table.get();
  if (!t) return 0;
  WORD lowestFree;
  bool requestedFree = IdIsFree(t, requested, &lowestFree);
  WORD id = SHORT(requested) > 0 && requestedFree ? requested : lowestFree;
  if (name) {
    if (!*name) return 0;
    // Every record is checked here, while AddMacroRecord stops at the first one with the name. The
    // same name under another type is no conflict.
    for (WORD more = TableFirstRecord(t); more; more = TableNextRecord(t))
      if (TextEquals(t, kName, name) && TypeOf(t) == type) return 0;
  }
  return id;
}

WORD ListMacros(const char* printer, WORD** ids, char** names, WORD** types) {
  ListSlots slots;
  slots.ids = ids;
  slots.names = names;
  slots.types = types;
  // ListRecords reads id and name itself; the callback adds just the type.
  return ListRecords(printer, kMacroTable, slots,
                     [](PrinterDataTable* t, ListedRecord* record) { TableGetWordField(t, kType, &record->type); });
}

// The table is closed again before the id is used, so two calls without an add between them can
// give the same id.
WORD NextFreeMacroId(const char* printer) {
  ScopedTable table(printer, kMacroTable);
  return table ? HighestGroupFreeId(table.get()) : 0;
}

void ClearMacroTable(const char* printer) { ClearNamedTable(printer, kMacroTable); }
