// The table of settings: for each setting id of the settings block, its record kind, the
// field of the settings record that gives its value (and that applying the block writes
// back), where its choices come from, and the rule when it is more than one field.
#pragma once

#include <common/devmode.h>
#include <win/base.h>

#include <cstddef>

// How a field is stored in the settings record.
enum class FieldType : BYTE { None, Short, Byte, SignedByte, Word, Dword };

enum class SettingRule : BYTE {
  Field,            // the field's value, applied back
  NoField,          // 25, 48, 49, 56, 61: values 0, limits from the list, nothing applied
  AlwaysOn,         // 55: current 1, default 0, nothing applied
  ModelWord,        // 81, 107: a model word, read only
  EconoMode,        // 17: pdEconoMode, or pdColorEconoMode on colour models
  Memory,           // 20: limits from model words w0 and w1
  NUp,              // 47: pdNupOrder * 256 + pdNupCode
  InstalledOption,  // 51, 52: a model word, with the installed flag at offset 10
  Darkness,         // 79: density and toner saving in one value
  ColorScreening,   // 98: pdColorScreening with the image enhancement
  OutputBin,        // 57: the bin, with its attribute
};

struct SettingDefinition {
  BYTE id;
  BYTE kind;
  SettingRule rule;
  FieldType type;
  WORD offset;     // of the field in the settings record (or of the model word, for ModelWord)
  WORD listType;   // resource type of the choices, 0 for none
  BYTE listWord;   // the model word that indexes the choices (or the installed flag's model word)
};

// The definition of a setting id, or null for an id the table does not know.
const SettingDefinition* FindSettingDefinition(WORD id);

// A field's value, widened as its type says (a signed byte is sign-extended).
LONG ReadSettingField(const DriverDevmode& devmode, FieldType type, WORD offset);
// Writes a field; a byte field takes the low byte.
void WriteSettingField(DriverDevmode& devmode, FieldType type, WORD offset, LONG value);

// Copies a text of at most `textSize` bytes (it may lack its NUL) into a field of
// `fieldSize` bytes: cut to the field with a NUL, the rest of the field cleared.
void CopySettingText(char* field, size_t fieldSize, const char* text, size_t textSize);
template <size_t N, size_t M>
void CopySettingText(char (&field)[N], const char (&text)[M]) {
  CopySettingText(field, N, text, M);
}

// The field of setting 17 on this model: pdColorEconoMode when w30 has 0x8 without 0x800
// or w11 is 3, else pdEconoMode.
WORD EconoModeOffset(const DriverDevmode& devmode);
