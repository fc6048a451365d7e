// The six generic handlers that move one setting's value between its record and a node,
// and the table of the codes that use them.
#include <ui/front/engine/handlers.h>
#include <ui/front/engine/node_access.h>

namespace ui_engine {
namespace {

// Moves simple settings between the engine's nodes and the sheet's records, driven by one table
// instead of a handler for each code. GenericSettingCode finds the table entry, resolves the
// record word it names and hands it to Load or Store, which choose the conversion by kind. Bits of
// the font code page mask take a separate path through FlagBit, because that mask is wider than
// the word the other kinds use. Once a store has been tried, the sheet's changed state is worked
// out again, even if the store failed.
enum class Kind { kBool, kWord, kShort, kValueOption, kPclidOption, kFlagBit };

struct Generic {
  WORD code;
  Kind kind;
  WORD setting;
  WORD offset;  // of the 16-bit value in the record; the flag bit for kFlagBit
};

// Byte offset of the current value in a record, the same one that Current() uses. Entries 1840 and
// 1085 give other offsets because their value lies further in.
constexpr WORD kCurrent = 6;
constexpr WORD kFontCodePages = 59;

// Codes must stay unique: the lookup runs to the end of the table, so a later duplicate would win.
constexpr Generic kGenerics[] = {
    {110, Kind::kBool, 8, kCurrent},       {1020, Kind::kBool, 68, kCurrent},    {1030, Kind::kBool, 19, kCurrent},
    {1040, Kind::kBool, 109, kCurrent},    {1070, Kind::kBool, 71, kCurrent},    {1180, Kind::kBool, 110, kCurrent},
    {1250, Kind::kBool, 83, kCurrent},     {1630, Kind::kBool, 95, kCurrent},    {1690, Kind::kBool, 88, kCurrent},
    {1703, Kind::kBool, 114, kCurrent},    {1704, Kind::kBool, 115, kCurrent},   {1807, Kind::kBool, 112, kCurrent},
    {2072, Kind::kBool, 12, kCurrent},     {2078, Kind::kBool, 60, kCurrent},    {2095, Kind::kBool, 113, kCurrent},
    {2100, Kind::kBool, 11, kCurrent},     {2110, Kind::kBool, 108, kCurrent},
    {100, Kind::kWord, 3, kCurrent},       {1540, Kind::kWord, 120, kCurrent},   {1550, Kind::kWord, 121, kCurrent},
    {1560, Kind::kWord, 122, kCurrent},    {1570, Kind::kWord, 123, kCurrent},   {1700, Kind::kWord, 14, kCurrent},
    {1701, Kind::kWord, 117, kCurrent},    {1702, Kind::kWord, 116, kCurrent},   {1720, Kind::kWord, 31, kCurrent},
    {1730, Kind::kWord, 32, kCurrent},     {1740, Kind::kWord, 33, kCurrent},    {1750, Kind::kWord, 35, kCurrent},
    {1760, Kind::kWord, 36, kCurrent},     {1770, Kind::kWord, 37, kCurrent},    {1780, Kind::kWord, 39, kCurrent},
    {1790, Kind::kWord, 40, kCurrent},     {1800, Kind::kWord, 41, kCurrent},
    {3090, Kind::kShort, 20, kCurrent},
    {120, Kind::kValueOption, 1, kCurrent},    {130, Kind::kValueOption, 6, kCurrent},
    {140, Kind::kValueOption, 2, kCurrent},    {1170, Kind::kValueOption, 90, kCurrent},
    {1190, Kind::kValueOption, 111, kCurrent}, {1390, Kind::kValueOption, 91, kCurrent},
    {1670, Kind::kValueOption, 13, kCurrent},  {1680, Kind::kValueOption, 87, kCurrent},
    {1710, Kind::kValueOption, 10, kCurrent},  {1840, Kind::kValueOption, 62, 28},
    {150, Kind::kPclidOption, 4, kCurrent},    {1090, Kind::kPclidOption, 57, kCurrent},
    {1100, Kind::kPclidOption, 78, kCurrent},  {1110, Kind::kPclidOption, 58, kCurrent},
    {1120, Kind::kPclidOption, 101, kCurrent}, {1230, Kind::kPclidOption, 124, kCurrent},
    {1235, Kind::kPclidOption, 85, kCurrent},  {1470, Kind::kPclidOption, 42, kCurrent},
    {1480, Kind::kPclidOption, 106, kCurrent}, {1490, Kind::kPclidOption, 104, kCurrent},
    {1500, Kind::kPclidOption, 105, kCurrent}, {1530, Kind::kPclidOption, 119, kCurrent},
    {1600, Kind::kPclidOption, 77, kCurrent},  {1705, Kind::kPclidOption, 125, kCurrent},
    {2070, Kind::kPclidOption, 7, kCurrent},   {1085, Kind::kPclidOption, 29, 8},
    {1140, Kind::kPclidOption, 79, kCurrent},
    {2080, Kind::kFlagBit, kFontCodePages, 0x01}, {2081, Kind::kFlagBit, kFontCodePages, 0x02},
    {2082, Kind::kFlagBit, kFontCodePages, 0x04}, {2083, Kind::kFlagBit, kFontCodePages, 0x08},
    {2084, Kind::kFlagBit, kFontCodePages, 0x10}, {2085, Kind::kFlagBit, kFontCodePages, 0x80},
};

// Setting 79 may be missing from the model: its option is then the one of number 0, and
// a store has nowhere to go.
constexpr WORD kOptionalPclidCode = 1140;

// The word may be the caller's local zero instead of a record field, so this only reads it.
DWORD Load(const Call& call, const Generic& g, WORD* word) {
  switch (g.kind) {
    case Kind::kBool:
      return WriteBool(call.value, *word != 0);
    case Kind::kWord:
      return WriteWord(call.value, *word);
    case Kind::kShort:
      // The cast to SHORT restores the sign before widening: a stored 0xFFFF is written as -1, not
      // 65535.
      return WriteLong(call.value, LONG(SHORT(*word)));
    case Kind::kValueOption:
      // Matches the option's own value, while the pclid kind matches a child leaf of the option.
      // Both fall back to the default option when no option matches.
      return SelectOptionByValue(call.node, *word);
    case Kind::kPclidOption:
      return SelectOptionByPclid(call.node, u"pclid", *word);
    case Kind::kFlagBit:
      break;
  }
  return kUiNotDone;
}

// Reads go into a local first, so a failed read leaves the record as it was.
DWORD Store(const Call& call, const Generic& g, WORD* word) {
  switch (g.kind) {
    case Kind::kBool: {
      BYTE flag = 0;
      DWORD result = ReadBool(call.value, &flag);
      if (result == kUiDone) *word = flag;
      return result;
    }
    case Kind::kWord: {
      WORD number = 0;
      DWORD result = ReadWord(call.value, &number);
      if (result == kUiDone) *word = number;
      return result;
    }
    case Kind::kShort: {
      // A number the 16-bit setting cannot hold is refused, not cut to its low bits.
      LONG number = SHORT(*word);
      DWORD result = ReadLong(call.value, &number);
      if (result != kUiDone) return result;
      // For example 40000 is refused here, while -1 passes and is stored as 0xFFFF.
      if (number < -32768 || number > 32767) return kUiNotDone;
      *word = WORD(number);
      return kUiDone;
    }
    case Kind::kValueOption: {
      SettingsNode* option = nullptr;
      // The node's value refers to an option, and the number to store is that option's own value,
      // so it takes two reads.
      if (ReadSelected(call.value, &option) != kUiDone) return kUiNotDone;
      NodeValue* optionValue = ValueOf(option);
      if (!optionValue) return kUiNotDone;
      WORD number = 0;
      DWORD result = ReadWord(optionValue, &number);
      if (result == kUiDone) *word = number;
      return result;
    }
    case Kind::kPclidOption: {
      WORD number = 0;
      if (SelectedPclid(call.node, &number) != kUiDone) return kUiNotDone;
      *word = number;
      return kUiDone;
    }
    case Kind::kFlagBit:
      break;
  }
  return kUiNotDone;
}

// Works on setting 59 directly and takes the entry's offset as a bit mask, not as a byte position.
DWORD FlagBit(const Call& call, const Generic& g) {
  // The record is packed: its mask is reached as a member, never through a DWORD pointer.
  auto* r = reinterpret_cast<FontMaskSetting*>(Record(call.sheet, kFontCodePages, sizeof(FontMaskSetting)));
  if (call.operation == kUiLoad) return r ? WriteBool(call.value, (r->currentMask1 & g.offset) != 0) : kUiNotDone;
  BYTE flag = 0;
  // A missing record gives kUiNotDone here, which also keeps the next line from using a null
  // pointer.
  DWORD result = r ? ReadBool(call.value, &flag) : kUiNotDone;
  // Only the entry's bit changes: with mask 0x05 and bit 0x04, a false flag leaves 0x01 and a true
  // one leaves 0x05.
  if (result == kUiDone) r->currentMask1 = flag ? (r->currentMask1 | g.offset) : (r->currentMask1 & ~DWORD(g.offset));
  UpdateSettingsChanged(call);
  return result == kUiDone ? kUiDone : kUiNotDone;
}

}  // namespace

Answer GenericSettingCode(const Call& call) {
  const Generic* g = nullptr;
  for (const Generic& entry : kGenerics)
    if (entry.code == call.code) g = &entry;
  // An empty answer lets the bridge try the next group; a code from the table gets a definite
  // result from here on.
  if (!g) return std::nullopt;
  if (call.operation != kUiLoad && call.operation != kUiStore) return kUiInvalidArgument;
  if (g->kind == Kind::kFlagBit) return FlagBit(call, *g);
  // Null when the setting is absent or its record is too short to hold a word at this offset.
  WORD* word = RecordAt<WORD>(call.sheet, g->setting, g->offset);
  if (call.operation == kUiLoad) {
    if (word) return Load(call, *g, word);
    // Code 1140 alone still loads without its record, using a zero that lives just for this call.
    if (g->code != kOptionalPclidCode) return kUiNotDone;
    WORD none = 0;
    return Load(call, *g, &none);
  }
  DWORD result = word ? Store(call, *g, word) : kUiNotDone;
  UpdateSettingsChanged(call);
  return result;
}

}  // namespace ui_engine
