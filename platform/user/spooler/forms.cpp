// The spooler's forms over the forms table of the machine database: one list for the
// whole machine, the built-in forms (put in place on first use) followed by the user
// forms in the order they were added. Enumeration lays the records out in the caller's
// buffer with their names packed behind them, with the platform's size protocol.
#include <standin/database.h>
#include <standin/spooler_store.h>
#include <standin/system.h>
#include <win/files.h>
#include <win/spooler.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

using namespace standin;

namespace {

// Sizes are thousandths of a millimetre: Letter's 8.5 inches are 8.5 * 25.4 = 215.9 mm, written
// 215900.
struct BuiltinForm {
  const char* name;
  LONG width;  // micrometres
  LONG height;
};

// The standard papers every machine knows, in the spooler's order.
constexpr BuiltinForm kBuiltinForms[] = {
    {"Letter", 215900, 279400},
    {"Letter Small", 215900, 279400},
    {"Tabloid", 279400, 431800},
    {"Ledger", 431800, 279400},
    {"Legal", 215900, 355600},
    {"Statement", 139700, 215900},
    {"Executive", 184150, 266700},
    {"A3", 297000, 420000},
    {"A4", 210000, 297000},
    {"A4 Small", 210000, 297000},
    {"A5", 148000, 210000},
    {"B4 (JIS)", 257000, 364000},
    {"B5 (JIS)", 182000, 257000},
    {"Folio", 215900, 330200},
    {"Quarto", 215000, 275000},
    {"10x14", 254000, 355600},
    {"11x17", 279400, 431800},
    {"Note", 215900, 279400},
    {"Envelope #9", 98425, 225425},
    {"Envelope #10", 104775, 241300},
    {"Envelope #11", 114300, 263525},
    {"Envelope #12", 120650, 279400},
    {"Envelope #14", 127000, 292100},
    {"C size sheet", 431800, 558800},
    {"D size sheet", 558800, 863600},
    {"E size sheet", 863600, 1117600},
    {"Envelope DL", 110000, 220000},
    {"Envelope C5", 162000, 229000},
    {"Envelope C3", 324000, 458000},
    {"Envelope C4", 229000, 324000},
    {"Envelope C6", 114000, 162000},
    {"Envelope C65", 114000, 229000},
    {"Envelope B4", 250000, 353000},
    {"Envelope B5", 176000, 250000},
    {"Envelope B6", 176000, 125000},
    {"Envelope", 110000, 230000},
    {"Envelope Monarch", 98425, 190500},
    {"6 3/4 Envelope", 92075, 165100},
    {"US Std Fanfold", 377825, 279400},
    {"German Std Fanfold", 215900, 304800},
    {"German Legal Fanfold", 215900, 330200},
    {"B4 (ISO)", 250000, 353000},
    {"Japanese Postcard", 100000, 148000},
    {"A6", 105000, 148000},
    {"B6 (JIS)", 128000, 182000},
    {"12x11", 304800, 279400},
};

// One row of the forms table. Flags are 1 for a built-in form and 0 for a user form; area is the
// printable part of the sheet, in the units of size.
struct Form {
  DWORD flags;
  std::string name;  // UTF-8
  SIZEL size;
  RECTL area;
};

// Puts the built-in forms in place when the machine has none yet. Safe to race: a form
// that another process inserted meanwhile is left alone.
void EnsureBuiltinForms() {
  sqlite3* db = Database();
  {
    // One built-in row proves that the whole list is there, as it is inserted by a single
    // statement. User forms alone do not count.
    Statement any(db, "SELECT 1 FROM forms WHERE flags = 1 LIMIT 1");
    if (any.Step()) return;
  }
  // One statement, so that the list goes in whole or not at all.
  std::string sql =
      "INSERT OR IGNORE INTO forms (name, flags, width, height, left_edge, top_edge, right_edge, bottom_edge, "
      "ordinal) VALUES ";
  // Parameters are numbered, four to a form: name, width, height, ordinal. Width and height are
  // used twice, as the right and bottom edges too, so a built-in form is printable up to its
  // edges. A4 is at index 8, so n is 32: ?33 is the name, ?34 and ?35 are 210000 and 297000, and
  // its area becomes 0, 0, 210000, 297000.
  int n = 0;
  for (size_t i = 0; i < std::size(kBuiltinForms); ++i, n += 4) {
    if (i) sql += ", ";
    sql += "(?" + std::to_string(n + 1) + ", 1, ?" + std::to_string(n + 2) + ", ?" + std::to_string(n + 3) +
           ", 0, 0, ?" + std::to_string(n + 2) + ", ?" + std::to_string(n + 3) + ", ?" + std::to_string(n + 4) + ")";
  }
  Statement insert(db, sql);
  // Starts over so that the bindings run through the same numbers as the text built above.
  n = 0;
  for (size_t i = 0; i < std::size(kBuiltinForms); ++i, n += 4) {
    const BuiltinForm& f = kBuiltinForms[i];
    insert.Bind(n + 1, f.name).Bind(n + 2, int64_t(f.width)).Bind(n + 3, int64_t(f.height));
    // Ordinals start at 1 and follow the table, 46 forms in all; on a machine with just these, the
    // first user form gets 47.
    insert.Bind(n + 4, int64_t(i + 1));
  }
  insert.Run();
}

std::vector<Form> AllForms() {
  EnsureBuiltinForms();
  std::vector<Form> forms;
  // The order of the columns here is what the numbered reads below rely on. The rowid settles the
  // order of rows with equal ordinals.
  Statement query(Database(),
                  "SELECT flags, name, width, height, left_edge, top_edge, right_edge, bottom_edge FROM forms "
                  "ORDER BY ordinal, rowid");
  while (query.Step()) {
    Form f;
    f.flags = DWORD(query.Int(0));
    f.name = query.Text(1);
    f.size = {LONG(query.Int(2)), LONG(query.Int(3))};
    f.area = {LONG(query.Int(4)), LONG(query.Int(5)), LONG(query.Int(6)), LONG(query.Int(7))};
    forms.push_back(std::move(f));
  }
  return forms;
}

// Forms belong to the machine, not to a printer, so the handle is checked for being open and then
// not used further.
bool ValidPrinter(HANDLE printer) {
  if (spooler::FromHandle(printer)) return true;
  SetLastErrorValue(ERROR_INVALID_HANDLE);
  return false;
}

// Text in the form of one side of the interface.
struct Wide {
  using Char = char16_t;
  // Cannot fail; the bool and the out parameter are there to match the ANSI side, so that the
  // templates can use either.
  static bool From(const std::string& utf8, std::u16string& out) {
    out = Utf8ToWide(utf8);
    return true;
  }
  static bool ToUtf8(const char16_t* text, std::string& out) {
    out = WideToUtf8(WideFrom(text));
    return true;
  }
};
struct Ansi {
  using Char = char;
  static bool From(const std::string& utf8, std::string& out) {
    // A name the active code page cannot hold goes out as its UTF-8 bytes, so one such form does
    // not make the enumeration fail.
    if (EncodeCodePage(ActiveCodePage(), Utf8ToWide(utf8), out)) return true;
    out = utf8;
    return true;
  }
  static bool ToUtf8(const char* text, std::string& out) {
    std::u16string wide;
    // Here a failure is passed on: Add and DeleteFormA answer it with ERROR_INVALID_FORM_NAME
    // instead of storing or looking up a damaged name.
    if (!DecodeCodePage(ActiveCodePage(), text, wide)) return false;
    out = WideToUtf8(wide);
    return true;
  }
};

// Works in two passes: the first converts the names and adds up the size, the second writes. The
// converted names are kept between them, so the size reported is exactly the size written. The
// count is cleared before the checks, so a failed call reports no records.
template <class Side, class Info>
BOOL Enumerate(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned) {
  if (returned) *returned = 0;
  if (!ValidPrinter(printer)) return FALSE;
  if (level != 1) {
    SetLastErrorValue(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  if (!needed || !returned) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<Form> forms = AllForms();
  using Char = typename Side::Char;
  std::vector<std::basic_string<Char>> names(forms.size());
  DWORD total = DWORD(forms.size() * sizeof(Info));
  for (size_t i = 0; i < forms.size(); ++i) {
    Side::From(forms[i].name, names[i]);
    // Counted after conversion and with the ending zero: "A4" takes 3 bytes on the ANSI side and 6
    // on the wide one.
    total += DWORD((names[i].size() + 1) * sizeof(Char));
  }
  *needed = total;
  // A null buffer is a plain question for the size, whatever size says. Nothing is written unless
  // the whole list fits.
  if (!buffer || size < total) {
    SetLastErrorValue(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // Records first, then the names from the end of the records on.
  auto* records = reinterpret_cast<Info*>(buffer);
  BYTE* text = buffer + forms.size() * sizeof(Info);
  for (size_t i = 0; i < forms.size(); ++i) {
    Info info{};
    info.Flags = forms[i].flags;
    info.Size = forms[i].size;
    info.ImageableArea = forms[i].area;
    size_t bytes = (names[i].size() + 1) * sizeof(Char);
    memcpy(text, names[i].c_str(), bytes);
    // Points into the caller's buffer, so the records are good for as long as that buffer stays
    // where it is.
    info.pName = reinterpret_cast<Char*>(text);
    text += bytes;
    memcpy(&records[i], &info, sizeof info);
  }
  *returned = DWORD(forms.size());
  return TRUE;
}

// Checks the record from the outside in (handle, level, pointer, flags, name, size) and touches
// the database after the last check has passed.
template <class Side, class Info>
BOOL Add(HANDLE printer, DWORD level, LPBYTE data) {
  if (!ValidPrinter(printer)) return FALSE;
  if (level != 1) {
    SetLastErrorValue(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  if (!data) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Info info;
  // The record is copied, but its name still lies in the caller's memory and is converted below.
  memcpy(&info, data, sizeof info);
  // A caller cannot pass a form off as built-in, which Delete would then refuse to remove.
  if (info.Flags != FORM_USER) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string name;
  if (!info.pName || !Side::ToUtf8(info.pName, name) || name.empty()) {
    SetLastErrorValue(ERROR_INVALID_FORM_NAME);
    return FALSE;
  }
  const RECTL& a = info.ImageableArea;
  // The printable area must lie within the sheet and must not be empty. On a sheet 100000 wide,
  // left 0 and right 100000 pass; right 100001 or left equal to right fails.
  if (info.Size.cx <= 0 || info.Size.cy <= 0 || a.left < 0 || a.top < 0 || a.left >= a.right ||
      a.top >= a.bottom || a.right > info.Size.cx || a.bottom > info.Size.cy) {
    SetLastErrorValue(ERROR_INVALID_FORM_SIZE);
    return FALSE;
  }
  // The built-in forms must be in first: a user form named "A4" has to meet the built-in one, and
  // new ordinals have to come after theirs.
  EnsureBuiltinForms();
  // The next ordinal is worked out inside the insert, so no other process can take it in between.
  // MAX gives one row even for an empty table, with null, which COALESCE turns into 0.
  Statement insert(Database(),
                   "INSERT OR IGNORE INTO forms (name, flags, width, height, left_edge, top_edge, right_edge, "
                   "bottom_edge, ordinal) SELECT ?1, 0, ?2, ?3, ?4, ?5, ?6, ?7, COALESCE(MAX(ordinal), 0) + 1 "
                   "FROM forms");
  insert.Bind(1, name)
      .Bind(2, int64_t(info.Size.cx))
      .Bind(3, int64_t(info.Size.cy))
      .Bind(4, int64_t(a.left))
      .Bind(5, int64_t(a.top))
      .Bind(6, int64_t(a.right))
      .Bind(7, int64_t(a.bottom));
  if (!insert.Run()) {
    SetLastErrorValue(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  // OR IGNORE lets a name already taken pass as a successful run, so the count of changed rows
  // tells. It must be read before anything else writes on this connection.
  if (sqlite3_changes(Database()) == 0) {
    SetLastErrorValue(ERROR_FILE_EXISTS);
    return FALSE;
  }
  return TRUE;
}

BOOL Delete(const std::string& name) {
  // Without this, a built-in name on a fresh machine would be reported as unknown instead of
  // protected.
  EnsureBuiltinForms();
  Statement find(Database(), "SELECT flags FROM forms WHERE name = ?1");
  find.Bind(1, name);
  if (!find.Step()) {
    SetLastErrorValue(ERROR_INVALID_FORM_NAME);
    return FALSE;
  }
  if (find.Int(0) != FORM_USER) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The flags are tested again in the statement itself, so a built-in form stays even if the row
  // changed after the lookup.
  Statement remove(Database(), "DELETE FROM forms WHERE name = ?1 AND flags = 0");
  remove.Bind(1, name);
  if (!remove.Run()) {
    SetLastErrorValue(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  return TRUE;
}

}  // namespace

extern "C" {

BOOL WINAPI EnumFormsA(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned) {
  return Enumerate<Ansi, FORM_INFO_1A>(printer, level, buffer, size, needed, returned);
}

BOOL WINAPI EnumFormsW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned) {
  return Enumerate<Wide, FORM_INFO_1W>(printer, level, buffer, size, needed, returned);
}

BOOL WINAPI AddFormA(HANDLE printer, DWORD level, LPBYTE form) { return Add<Ansi, FORM_INFO_1A>(printer, level, form); }

BOOL WINAPI AddFormW(HANDLE printer, DWORD level, LPBYTE form) { return Add<Wide, FORM_INFO_1W>(printer, level, form); }

BOOL WINAPI DeleteFormA(HANDLE printer, LPSTR formName) {
  if (!ValidPrinter(printer)) return FALSE;
  std::string name;
  if (!formName || !Ansi::ToUtf8(formName, name)) {
    // A null name and one that does not decode get the same answer as a form that does not exist.
    SetLastErrorValue(ERROR_INVALID_FORM_NAME);
    return FALSE;
  }
  return Delete(name);
}

BOOL WINAPI DeleteFormW(HANDLE printer, LPWSTR formName) {
  if (!ValidPrinter(printer)) return FALSE;
  if (!formName) {
    SetLastErrorValue(ERROR_INVALID_FORM_NAME);
    return FALSE;
  }
  return Delete(WideToUtf8(WideFrom(formName)));
}

}  // extern "C"
