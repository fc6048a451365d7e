// The printer option query of the device options page: a network printer's answer
// (through ZBQRN4BJ, which needs ZBQRCOMM in the system folder) read within its limits,
// and the printer configuration, installed sources, installed bins, memory and name
// tables rebuilt from it. The answer is a peer's input: it is checked before anything is
// changed.
#pragma once

#include <common/npa_records.h>
#include <common/sheet_state.h>
#include <dialogs/device/option_rules.h>
#include <win/base.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace npa {

inline constexpr DWORD kMaxEntries = 256;   // trays, bins or paper types
inline constexpr size_t kMaxNameBytes = 255;  // a name is read up to this many bytes
inline constexpr int kSourceKinds = 11;     // 0 (always installed) and 1 to 10
inline constexpr int kBinKinds = 15;

// The printer's code page for names given on the printer, from the system ANSI code page.
UINT PrinterCodePage(UINT ansiCodePage);
// A name in the printer's code page in the system ANSI code page, cut at a whole
// character to `limit` bytes; unconverted (but cut) when it cannot be converted.
std::string ConvertPrinterName(const std::string& name, size_t limit);

struct Tray {
  DWORD capacity;
  std::string name;
};
struct Bin {
  WORD type;
  std::string name, userName;
};
struct PaperType {
  WORD number;
  std::string name;
};
struct Answer {
  bool duplex = false;
  WORD memoryMB = 0;
  bool option[2] = {};
  std::vector<Tray> trays;
  std::vector<Bin> bins;
  std::vector<PaperType> paperTypes;
};

// The answer's fields; nothing when it is null, a count is above kMaxEntries or a count
// comes with a null array. A null name reads as empty.
std::optional<Answer> ReadAnswer(const NpaAnswer* answer);

// The tray class of a capacity: 1 up to 250 sheets, 2 up to 550, 3 above.
unsigned TrayClass(DWORD capacity);

// What the rebuild reads of the model and the page's settings.
struct Inputs {
  WORD deviceClass = 0;
  bool hasCaps = false;
  WORD caps = 0;  // setting 81
  struct Source {
    WORD kind;  // 0 always installed, else 1 to 10
    WORD bit;
  };
  std::vector<Source> sources;  // the model's paper sources
  struct Output {
    WORD kind;  // 0 to 14
    WORD bit;
  };
  std::vector<Output> outputs;  // the installable output options
  std::string sourceNames[kSourceKinds];  // English names by kind (strings 7000 to 7009)
  std::string binNames[kBinKinds];        // strings 7010 to 7023 and 7034
  SHORT memoryMinimum = 0, memoryMaximum = 0x7FFF;  // setting 20's range
  WORD duplexBefore = 0;                              // setting 23
  // The paper-type items of the tray entry with source code 7 in setting 29: its name id
  // and the printer number its paper-type table entry carries (0xFFFF none).
  std::vector<std::pair<WORD, WORD>> paperTypeItems;
};

struct Result {
  options::State state;  // configuration words 0 and 1, sources, bins, duplex, plug-ins
  SHORT memoryMB = 0;
  std::vector<std::pair<WORD, std::string>> paperTypeNames;  // "Ptype": name id, name
  std::vector<std::pair<WORD, std::string>> binNames;        // "Bin": i + 1, name
};

// The configuration that holds only what the printer reported.
Result Rebuild(const Inputs& inputs, const Answer& answer);

// The page's two routines: enables the query button 6378 when the printer can be asked,
// and runs the query after the user confirms.
void CanQueryPrinter(HWND page, SheetState* sheet);
void QueryPrinterOptions(HWND page, SheetState* sheet);

}  // namespace npa
