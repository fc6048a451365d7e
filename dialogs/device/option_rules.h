// The installable-option rules of the device options page in picture mode: which options
// a printer of a device class can take, how they stack, and how each is packed into the
// printer configuration words, the installed-sources value (setting 24) and the
// installed-bins value (setting 82). The rules work on plain values so that the page, the
// printer query and the tests share them; the page reads and writes the settings.
#pragma once

#include <win/base.h>

#include <string>
#include <vector>

namespace options {

inline constexpr int kNameChars = 60;

// The options, by the language library's names.
enum Option : int {
  kStandardTray,
  kDrawer1,
  kDrawer2,
  kDrawer3,
  kSecondDrawer2,
  kSecondDrawer3,
  kDoubleDrawer3,
  kDoubleDrawer2,
  kEnvelopeFeeder,
  kMpFeeder,
  kDuplexUnit,
  kExpander,
  kMailbox,
  kHighCapacity,
  kFinisher,
  kPlugIn1,
  kPlugIn2,
  kOptionCount,
};

// The string id of an option's name in a device class.
WORD NameId(Option option, WORD deviceClass);

// What the rules read of the model and the page's settings; fixed while the page is open.
struct Model {
  WORD deviceClass = 0;
  std::string driverName;  // the SheetState's driverNameA
  std::string names[kOptionCount];  // texts of NameId, each cut to 59 characters
  bool hasCaps = false;  // setting 81 exists
  WORD caps = 0;         // its value: duplex value (bits 0-1), output options (bit 7), duplex in a drawer position (bit 8)
  bool hasSources = false;          // setting 4 exists
  WORD sourceWordAfterDefault = 0;  // its word after the default
  WORD mpSourceBits = 0;            // 0x20 and 0x40 of its sources' flag words
  WORD duplexWordAfterDefault = 0;  // setting 23's word after its default
  bool hasPlugIn[2] = {};           // settings 51 and 52 exist
  bool plugInOffered[2] = {};       // their current value is not 0
};

// What the rules change.
struct State {
  DWORD word0 = 0, word1 = 0;
  WORD sources = 0;  // setting 24
  WORD bins = 0;     // setting 82
  WORD duplex = 0;   // setting 23
  BYTE plugInInstalled[2] = {};
  bool operator==(const State&) const = default;
};

struct Lists {
  std::vector<std::string> installed;  // list 6380, in order
  std::vector<std::string> available;  // list 6379
};

// Configuration fields: tray classes 1 to 5 and output slots 1 to 20.
unsigned Tray(const State& s, int tray);
void SetTray(State& s, int tray, unsigned value);
unsigned Slot(const State& s, int slot);
void SetSlot(State& s, int slot, unsigned value);

// The two lists in picture mode.
Lists FillOptionLists(const Model& model, const State& state);

// Button 6381: adds the offered option named `item`. An empty text matches nothing.
void AddOption(const Model& model, State& state, const std::string& item);
// Button 6382: inserts the offered option `item` at the installed item `selected` (its
// index in `lists.installed`), then adds it into the position freed.
void InsertOption(const Model& model, State& state, const std::string& item, int selected, const Lists& lists);
// Button 6383: removes the installed item `selected`.
void RemoveOption(const Model& model, State& state, int selected, const Lists& lists);
// Whether button 6382 is enabled for the two selections (null: none).
bool InsertEnabled(const Model& model, const std::string* offered, const std::string* installed);

// Plain mode (no printer picture): each installable paper source and output option is
// installed by its bit in setting 24 or 82, the duplex unit by setting 23.
struct PlainModel {
  struct Item {
    std::string name;  // from the language library, cut to 79 characters
    WORD bit;
  };
  std::vector<Item> sources;  // the model's installable paper sources
  std::vector<Item> outputs;  // its installable output options
  std::string duplexName;     // 6394
  std::string plugInNames[2];  // 6258, 6259
  bool hasCaps = false;
  WORD caps = 0;  // setting 81: the low two bits are the duplex value
  bool hasPlugIn[2] = {};
  bool plugInOffered[2] = {};
};
Lists FillPlainLists(const PlainModel& model, const State& state);
// Adds what the offered `item` names: every source whose name the text contains, every
// output option whose name contains the text, the duplex unit and the plug-in options
// the text contains. Names that contain one another all match.
void AddPlainOption(const PlainModel& model, State& state, const std::string& item);
// Removes every source and output option whose name contains the installed `item`, the
// duplex unit and the plug-in options when the text contains their names.
void RemovePlainOption(const PlainModel& model, State& state, const std::string& item);

}  // namespace options
