// Printer-data record tables: the stored value of each typed table (watermarks, user
// papers, custom forms, macros, a name table) holds the input, and is opened, walked
// with every field read, listed, looked up and edited through the library's routines,
// then written back. A table written back must be well formed whole.
#include "fuzz_support.h"

#include <common/devmode.h>
#include <common/record_table.h>
#include <standin/spooler_store.h>
#include <standin/system.h>
#include <ui/front/library_module.h>
#include <ui/settings/devmode/devmode_merge.h>
#include <ui/settings/tables/printer_data_table.h>
#include <ui/settings/tables/typed_tables.h>
#include <win/spooler.h>

namespace {

constexpr const char* kPrinter = "Office";
constexpr const char* kDriver = "Zembrik XL 4500";
// The position in this array is the first byte of an input, so reordering it makes saved inputs
// drive another table. TypedReads tells the tables apart by these very pointers.
const char* const kTables[] = {kWatermarkTable, kUserDefFormsTable, kUserAssocFormsTable, kMacroTable, "Ptype"};

// A table that was written back (its stored bytes are no longer the input's) is well
// formed whole; one only read keeps its damaged tail until the next write.
void CheckStoredWellFormed(const char* table, std::string_view input) {
  // A value that is gone passes as well, since the edits may leave nothing stored. Only bytes that
  // differ from the input are held to the rule.
  auto stored = standin::spooler::GetData(kPrinter, table);
  if (!stored || std::string_view(reinterpret_cast<const char*>(stored->data.data()), stored->data.size()) == input)
    return;
  // The well-formed part has to reach the last byte: 40 good bytes in a stored value of 44 stop
  // the run.
  zbfuzz::Check(TableWellFormedLength(stored->data.data(), DWORD(stored->data.size())) == stored->data.size(),
                "a table written back is not well formed");
}

// Every record, every field asked for, and a cursor that must stay within the table.
void WalkFields(PrinterDataTable* table) {
  int records = 0;
  // The cap ends the walk quietly if the cursor never reaches an end, so damaged links cannot hang
  // a run. An empty table skips the body, and with it the cursor check, as there is no record to
  // stand on.
  for (WORD on = TableFirstRecord(table); on && records < 100000; on = TableNextRecord(table), ++records) {
    zbfuzz::Check(table->current >= table->base && table->current < table->base + table->size,
                  "the cursor left the table");
    for (WORD key = 1; key <= 14; ++key) {
      const BYTE* field = nullptr;
      WORD length = 0;
      if (TableGetFieldData(table, key, &field, &length)) {
        // A field may end exactly at the table's end, while the cursor above must lie strictly
        // before it.
        zbfuzz::Check(field >= table->base && field + length <= table->base + table->size, "a field outside the table");
        // The volatile sum keeps the compiler from dropping the reads, so every byte of the field
        // is really touched.
        volatile BYTE sum = 0;
        for (WORD i = 0; i < length; ++i) sum = BYTE(sum + field[i]);
      }
      WORD value = 0;
      TableGetWordField(table, key, &value);
    }
  }
}

// Runs the typed routines of one table with the id taken from the input: first the listings and
// look-ups over the bytes as they stand, then an add, then a delete. The branches compare
// pointers, not text, so `table` has to be an element of kTables. Results are mostly ignored,
// because a damaged table may rightly yield nothing.
void TypedReads(const char* table, zbfuzz::Input& input) {
  WORD id = input.Take<WORD>();
  char name[64] = {}, text[64] = {};
  TextSlot nameSlot{name, sizeof name}, textSlot{text, sizeof text};
  if (table == kWatermarkTable) {
    // Both pointers start null, so a listing that hands nothing out still leaves something
    // FreeHandedOut accepts.
    WORD* ids = nullptr;
    char* names = nullptr;
    ListWatermarks(kPrinter, &ids, &names);
    zbfuzz::FreeHandedOut(ids);
    zbfuzz::FreeHandedOut(names);
    LOGFONTA font{};
    COLORREF colour = 0;
    WORD intensity = 0, x = 0, y = 0, units = 0;
    GetWatermarkRecord(kPrinter, id, nullptr, nameSlot, textSlot, &font, &colour, &intensity, &x, &y, &units);
    GetWatermarkName(kPrinter, id, name, sizeof name);
    NextFreeWatermarkId(kPrinter);
    FindWatermarkId(kPrinter, "Draft");
    // `font` still holds whatever GetWatermarkRecord put there, or zeros if it wrote nothing.
    AddWatermarkRecord(kPrinter, 0, "Draft", "DRAFT", &font, 0, 50, 0, 0, 0);
    DeleteWatermarkRecord(kPrinter, id, nullptr);
  } else if (table == kUserDefFormsTable) {
    WORD* ids = nullptr;
    PaperSizeEntry* sizes = nullptr;
    char* names = nullptr;
    ListUserDefForms(kPrinter, &ids, &sizes, &names);
    zbfuzz::FreeHandedOut(ids);
    zbfuzz::FreeHandedOut(sizes);
    zbfuzz::FreeHandedOut(names);
    WORD base = 0, flags = 0, width = 0, height = 0;
    BYTE margins[32];
    GetUserDefFormRecord(kPrinter, id, nameSlot, &base, &flags, &width, &height, sizeof margins, margins);
    FindUserDefFormId(kPrinter, "Slip");
    WORD free = NextFreeUserDefFormId(kPrinter);
    // The buffer starts uninitialised and the read above may not fill it, so it is cleared before
    // its bytes are stored.
    memset(margins, 0, sizeof margins);
    AddUserDefFormRecord(kPrinter, free ? free : 512, "Slip", 1, 0, 1200, 2400, sizeof margins, margins);
    DeleteUserDefFormRecord(kPrinter, id, nullptr);
  } else if (table == kUserAssocFormsTable) {
    DriverDevmode settings{};
    GetPrinterDevmode(zbfuzz::Printer(kPrinter), &settings, nullptr, DM_OUT_BUFFER);
    WORD* ids = nullptr;
    PaperSizeEntry* sizes = nullptr;
    char* names = nullptr;
    ListUserAssocForms(kPrinter, zbfuzz::Printer(kPrinter), &ids, &sizes, &names, &settings);
    zbfuzz::FreeHandedOut(ids);
    zbfuzz::FreeHandedOut(sizes);
    zbfuzz::FreeHandedOut(names);
    CustomFormBody form{};
    ReadCustomFormDefinition(kPrinter, id, &form);
    FormIdExists(kPrinter, &settings, id, zbfuzz::Printer(kPrinter));
    // Only the name is replaced; the other members go back into the table as the definition was
    // read.
    strcpy(form.name, "Letterhead");
    WORD free = NextFreeUserAssocFormId(kPrinter);
    AddUserAssocFormRecord(kPrinter, free ? free : 640, form);
    DeleteUserAssocFormRecord(kPrinter, id, nullptr);
  } else if (table == kMacroTable) {
    WORD* ids = nullptr;
    char* names = nullptr;
    WORD* types = nullptr;
    ListMacros(kPrinter, &ids, &names, &types);
    zbfuzz::FreeHandedOut(ids);
    zbfuzz::FreeHandedOut(names);
    zbfuzz::FreeHandedOut(types);
    WORD findId = 0xFFFF, value = 0, type = 0;
    name[0] = 0;
    MacroTableOperation(kPrinter, 3, &findId, name, sizeof name, &value, &type);
    ChooseMacroId(kPrinter, id, "Logo", kDefaultMacroType);
    AddMacroRecord(kPrinter, 0, "Logo", 0, kPclXlMacroType);
    DeleteMacroRecord(kPrinter, id, nullptr, 0);
  } else {
    GetCustomName(kPrinter, table, id, name, sizeof name);
    SetCustomName(kPrinter, table, id ? id : 1, "Glossy");
    // The cast wraps, so id 0xFFFF asks to delete 0. Id 0 sets name 1 and deletes that same name
    // again.
    DeleteCustomName(kPrinter, table, WORD(id + 1));
  }
}

}  // namespace

namespace zbfuzz {

void SetUp() {
  AddPrinter(kPrinter, kDriver);
  SetLibraryModule(HoldInterfaceLibrary());
}

std::vector<std::string> Seeds() {
  // Each table as the library's own edits write it.
  std::vector<std::string> seeds;
  LOGFONTA font{};
  strcpy(font.lfFaceName, "Arial");
  AddWatermarkRecord(kPrinter, 3, "Secret", "SECRET", &font, 0xFF, 40, 10, 20, 1);
  BYTE margins[32] = {1, 2, 3};
  AddUserDefFormRecord(kPrinter, 512, "Card", 2, 1, 3600, 2400, sizeof margins, margins);
  CustomFormBody form{};
  strcpy(form.name, "Invoice");
  form.paperId = 9;
  AddUserAssocFormRecord(kPrinter, 640, form);
  AddMacroRecord(kPrinter, 100, "Seal", 7, kDefaultMacroType);
  SetCustomName(kPrinter, "Ptype", 4, "Heavy");
  for (uint8_t i = 0; i < std::size(kTables); ++i) {
    auto stored = standin::spooler::GetData(kPrinter, kTables[i]);
    if (!stored) continue;
    // The layout LLVMFuzzerTestOneInput takes apart: one byte of table index, two of id, then the
    // stored value. Put writes as many bytes as its argument's type has, so `i` must stay a
    // uint8_t. Id 3 matches the "Secret" watermark, and in "Ptype" the delete of id + 1 hits
    // "Heavy" at 4.
    seeds.push_back(SeedWriter()
                        .Put(i)
                        .Put(WORD(3))
                        .Append({reinterpret_cast<const char*>(stored->data.data()), stored->data.size()})
                        .Done());
    // Removed once copied, so that the seed records do not stay on the printer while inputs for
    // other tables run.
    standin::spooler::DeleteData(kPrinter, kTables[i]);
  }
  return seeds;
}

}  // namespace zbfuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zbfuzz;
  Input input(data, size);
  // The remainder makes every first byte valid: 7 % 5 picks index 2, the kUserAssocFormsTable
  // entry.
  const char* name = kTables[input.Take<uint8_t>() % std::size(kTables)];
  // Bytes 1 and 2 choose the id the typed routines ask for.
  size_t idAt = std::min<size_t>(size, 1), idBytes = std::min<size_t>(size - idAt, 2);
  Input reads(data + idAt, idBytes);
  // `reads` has its own position, so the id is skipped here too, or its bytes would become part of
  // the table.
  input.Take<WORD>();
  std::string_view stored = input.Rest();
  standin::spooler::SetData(kPrinter, name, REG_BINARY, stored.data(), stored.size());

  // The raw walk and an edit of each kind.
  PrinterDataTable* table = OpenPrinterDataTable(kPrinter, name);
  // Opening has to succeed whatever the bytes are, empty or damaged.
  Check(table != nullptr, "the table cannot be opened");
  WalkFields(table);
  // The walk has moved the cursor on, so it is set back to the first record, which is the one
  // deleted.
  if (TableFirstRecord(table)) TableDeleteRecord(table);
  WORD one = 1;
  // The length 4 counts the terminating zero of "abc".
  TableFieldDesc fields[] = {{1, sizeof one, &one}, {2, 4, "abc"}};
  TableAddRecord(table, 2, fields);
  WalkFields(table);
  ClosePrinterDataTable(table);
  // This looks at the printer's stored value, not at the open table, so it follows the close.
  CheckStoredWellFormed(name, stored);

  // The typed routines over what the walk left, and over the damaged input again.
  TypedReads(name, reads);
  CheckStoredWellFormed(name, stored);
  standin::spooler::SetData(kPrinter, name, REG_BINARY, stored.data(), stored.size());
  // A fresh reader, because the first round used up the id and a further Take would give zero.
  Input again(data + idAt, idBytes);
  TypedReads(name, again);
  CheckStoredWellFormed(name, stored);
  return 0;
}
