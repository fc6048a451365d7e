// Driver-configuration data (DCD): the portable form of a printer's settings, written
// as one tag stream of nested elements with numeric tags. This header holds the item
// table's shape (rows naming, per tag, the routine that exports an element from the
// settings record or printer data and the routine that imports it back), the
// conversion context, the parameter records of the generic routines, value maps, and
// the helpers every converter shares. The table itself is dcd_item_table.cpp; the
// engine that walks it is dcd_engine.cpp.
//
// Routine contract. Export: > 0 an element was written, 0 nothing (an element begun is
// cancelled), < 0 a stream failure, which ends the walk of the enclosing group. Import
// (the element is open, positioned at its payload): > 0 applied, 0 nothing, < 0
// failure. A routine leaves the stream's open elements as it found them.
#pragma once

#include <common/devmode.h>
#include <ui/settings/tagstream/tag_stream.h>
#include <win/base.h>

#include <cstring>

// Contexts: what a conversion carries.
inline constexpr DWORD kDcdDocument = 0x001;     // document settings of the record
inline constexpr DWORD kDcdInstalled = 0x002;    // installed options, printer-level settings
inline constexpr DWORD kDcdWatermarks = 0x004;   // the watermark collection
inline constexpr DWORD kDcdFontFiles = 0x008;    // installed soft-font and cartridge files
inline constexpr DWORD kDcdMacros = 0x010;       // overlay macros
inline constexpr DWORD kDcdPapers = 0x020;       // user papers and spooler forms
inline constexpr DWORD kDcdCustomForms = 0x100;  // custom forms
inline constexpr DWORD kDcdAll = 0x3FF;

// Import passes: collections and installed options, then custom forms (which name
// papers, watermarks and macros), then the document settings (which name all of them).
inline constexpr WORD kDcdPassCollections = 1;
inline constexpr WORD kDcdPassCustomForms = 2;
inline constexpr WORD kDcdPassDocument = 4;
inline constexpr WORD kDcdPassAll = 7;  // export, and rows of every pass

// The root element, and the tag mask of ordinary rows.
inline constexpr DWORD kDcdRootTag = 1;
inline constexpr DWORD kDcdWholeTag = 0xFFFFFFFF;
inline constexpr DWORD kDcdEntryMask = 0xFFFF0000;  // selection rows and collection entries

// Paper references met during an import, resolved after the passes.
struct DcdPendingPapers {
  DWORD paperCode;
  DWORD outputPaperCode;
  char paperName[64];
  char outputPaperName[64];
};
static_assert(sizeof(DcdPendingPapers) == 136);

struct DcdContext {
  DWORD contexts;
  WORD pass;                  // the current import pass; kDcdPassAll on export
  const char* printerName;    // opens the record tables and paper lists
  HANDLE printer;             // printer data and the spooler's forms
  DWORD applyConfiguration;   // import: installed-option items rewrite PrinterConfig
  DWORD personalData;         // export: include the held-job user name
  DriverDevmode* devmode;     // the record being converted
  const DriverDevmode* saved;  // import: the record as it was before; null on export
  DcdPendingPapers* pending;   // import only; null on export
};

using DcdRoutine = int (*)(TagStream** stream, DcdContext* context, DWORD tag, const void* parameter);

struct DriverConfigItem {
  DWORD tag;
  DWORD tagMask;      // an element matches when (its tag AND mask) = tag
  DWORD passMask;     // import passes the row is applied in
  DWORD contextMask;  // contexts the row belongs to
  DcdRoutine exportRoutine;
  const void* exportParameter;
  DcdRoutine importRoutine;
  const void* importParameter;
};

struct DriverConfigItemTable {
  DWORD count;
  const DriverConfigItem* rows;
};

// {device value, DCD value}; lookups take the first pair that matches, either way.
struct DcdValuePair {
  LONG device;
  LONG dcd;
};
struct DriverConfigValueMap {
  DWORD count;
  const DcdValuePair* pairs;
};
template <size_t N>
constexpr DriverConfigValueMap DcdMap(const DcdValuePair (&pairs)[N]) {
  return {DWORD(N), pairs};
}
const DcdValuePair* DcdPairForDevice(const DriverConfigValueMap& map, LONG device);
const DcdValuePair* DcdPairForDcd(const DriverConfigValueMap& map, LONG dcd);

// Width codes of record fields: 1 u8, -1 i8, 2 u16, -2 i16, 4 u32, -4 i32.
struct DriverConfigField {
  WORD offset;
  SHORT width;
  WORD elementSize;  // at most 4 bytes are written
  const DriverConfigValueMap* map;  // mapped rows
  LONG minimum, maximum, fallback;  // range rows
};
struct DriverConfigScaledField {
  WORD offset;
  SHORT width;
  WORD multiplier;
  WORD divisor;
  WORD elementSize;
};
// accessor(context, 0, 0) answers the current device value; accessor(context, 1, v)
// stores v and answers v when it could be stored (anything else: not stored).
using DcdAccessor = LONG (*)(DcdContext* context, DWORD set, LONG value);
struct DriverConfigAccessor {
  DcdAccessor accessor;
  WORD elementSize;
  const DriverConfigValueMap* map;
};

// The root table (one row, tag 1) and its top-level table.
const DriverConfigItemTable& DcdRootTable();
const DriverConfigItemTable& DcdTopLevelTable();

// The context a row belongs to: a row of both 0x001 and 0x002 (not the root's 0x3FF)
// belongs to 0x002 when the model keeps the account number with its installed options
// (w27 bit 0x4), else to 0x001.
DWORD DcdEffectiveContext(DWORD contextMask, const DriverDevmode* devmode);

// Record fields by offset and width code; offsets are the table's, inside the record.
LONG ReadDevmodeField(const DriverDevmode* devmode, WORD offset, SHORT width);
void WriteDevmodeField(DriverDevmode* devmode, WORD offset, SHORT width, LONG value);

// The walks: export every row of the root table whose context fits (1 written, 0
// nothing, < 0 stream failure); import in three passes with the completion (1 applied,
// 0 nothing, < 0 failure).
int WriteDcdItems(TagStream** stream, DcdContext* context);
int ApplyDcdItems(TagStream** stream, DcdContext* context);

// Generic routines (parameters: a sub-table, DriverConfigField, DriverConfigScaledField,
// DriverConfigAccessor).
int WriteDcdGroup(TagStream** stream, DcdContext* context, DWORD tag, const void* table);
int ReadDcdGroup(TagStream** stream, DcdContext* context, DWORD tag, const void* table);
int WriteDcdMapped(TagStream** stream, DcdContext* context, DWORD tag, const void* field);
int ReadDcdMapped(TagStream** stream, DcdContext* context, DWORD tag, const void* field);
int WriteDcdRange(TagStream** stream, DcdContext* context, DWORD tag, const void* field);
int ReadDcdRange(TagStream** stream, DcdContext* context, DWORD tag, const void* field);
int WriteDcdScaled(TagStream** stream, DcdContext* context, DWORD tag, const void* field);
int ReadDcdScaled(TagStream** stream, DcdContext* context, DWORD tag, const void* field);
int WriteDcdAccessorMapped(TagStream** stream, DcdContext* context, DWORD tag, const void* accessor);
int ReadDcdAccessorMapped(TagStream** stream, DcdContext* context, DWORD tag, const void* accessor);

// Payload forms. An element of raw bytes: 1, or -1 when the stream fails (a write that
// fails cancels the element).
int WriteDcdElement(TagStream** stream, DcdContext* context, DWORD tag, const void* data, DWORD length);
int WriteDcdNumber(TagStream** stream, DcdContext* context, DWORD tag, DWORD value);
// The string form {tag: {1: {1: text}, {2: u32 0}}}; an empty text writes nothing (1).
int WriteDcdString(TagStream** stream, DcdContext* context, DWORD tag, const char* text, DWORD length);
inline int WriteDcdText(TagStream** stream, DcdContext* context, DWORD tag, const char* text, size_t field) {
  return WriteDcdString(stream, context, tag, text, DWORD(strnlen(text, field)));
}
// Reads the open element as a string, nested or flat, into `buffer`: at most size - 1
// characters, one trailing NUL of the text dropped, always terminated. The nested form's
// element 2 goes to `value` when given. Result the text's length.
DWORD ReadDcdString(TagStream** stream, char* buffer, DWORD size, WORD* value = nullptr);
// Up to four payload bytes as a little-endian number (zero-extended); the bytes read.
DWORD ReadDcdNumber(TagStream** stream, DWORD* value);
// A number whose payload is exactly four bytes; false (and `value` left) otherwise.
bool ReadDcdExactNumber(TagStream** stream, DWORD* value);

// Measures: {u32 20, value, numerator, denominator, unit}, written in 1/1200 inch.
struct DcdMeasure {
  DWORD size;
  DWORD value;
  DWORD numerator;
  DWORD denominator;
  DWORD unit;
};
static_assert(sizeof(DcdMeasure) == 20);
inline constexpr DWORD kDcdUnitInch1200 = 37;
int WriteDcdMeasure(TagStream** stream, DcdContext* context, DWORD tag, DWORD inch1200);
// A measure in 1/1200 inch: 0 when it cannot be converted or does not fit 16 bits.
WORD MeasureToPrinterUnits(const DcdMeasure& measure);

// Code records {u32 12, code, 0}, carrying the option codes below.
int WriteDcdCode(TagStream** stream, DcdContext* context, DWORD tag, DWORD code);
// The code of a record of at least 8 bytes whose size word is at least 8; false otherwise.
bool ReadDcdCode(TagStream** stream, DWORD* code);
// Option values 1 to 5 and their codes 39, 40, 41, 48, 49; 0 when there is none.
DWORD DcdOptionCode(WORD option);
WORD DcdOptionFromCode(DWORD code);

// Walks the open element's children: `visit(tag)` runs with each child open; false when
// a child could not be closed (the stream failed).
template <class Visit>
bool ForEachDcdChild(TagStream** stream, Visit&& visit) {
  DWORD tag = 0;
  while (TagStreamOpenNext(stream, &tag)) {
    visit(tag);
    if (!TagStreamEnd(stream)) return false;
  }
  return true;
}
// Whether a collection entry's tag carries `entry` in its upper 16 bits.
inline bool IsDcdEntry(DWORD tag, DWORD entry) { return (tag & kDcdEntryMask) == entry; }

// The export side of an element with children: begun on construction; Close() ends it
// when something was written and cancels it otherwise; a writer destroyed open is
// cancelled. Results follow the routine contract.
class DcdElementWriter {
 public:
  DcdElementWriter(TagStream** stream, DWORD tag);
  ~DcdElementWriter();
  DcdElementWriter(const DcdElementWriter&) = delete;
  DcdElementWriter& operator=(const DcdElementWriter&) = delete;

  bool Begun() const { return open_; }
  // Takes a child routine's result: remembers a write, and answers false on a failure.
  bool Take(int result);
  bool Wrote() const { return wrote_; }
  // 1 closed, 0 cancelled (nothing written), -1 when the stream failed.
  int Close();
  int Fail();  // cancels: -1

 private:
  TagStream** stream_;
  bool open_ = false;
  bool wrote_ = false;
};
