// The output-option slots of PrinterConfig: ten 3-bit slots, 1 to 6 in bits 14-31 of word
// 1 and 7 to 10 in bits 0-11 of word 2, each 0 (empty) or a value 1 to 4; and how the
// output options of a driver-configuration import are encoded into them and decoded
// from them for the models of the two groups.
#pragma once

#include <ui/settings/printer_config.h>

inline constexpr WORD kOutputOptionSlots = 21;  // entries of the option arrays, index 0 unused

// Slot `slot` (1 to 10) of words 1 and 2.
DWORD GetOutputOptionSlot(const PrinterConfigRecord& config, int slot);
void SetOutputOptionSlot(PrinterConfigRecord* config, int slot, DWORD value);

// The values the slots of word 1 give the first `count` options (out has 21 entries).
void DecodeOutputOptions(DWORD word1, WORD count, WORD out[kOutputOptionSlots], WORD model);

// The options an import recorded, by index (the low 16 bits of their DCD code).
struct RecordedOutputOptions {
  LONG kind[kOutputOptionSlots];
  LONG code[kOutputOptionSlots];
  WORD installed[kOutputOptionSlots];
  LONG value[kOutputOptionSlots];
};
// Clears the slots (and the low 12 bits of word 3) and sets them from `recorded`.
void EncodeOutputOptions(PrinterConfigRecord* config, const RecordedOutputOptions& recorded, WORD model);
// One rule of the encoding: slot values of `type` for an option at `position`.
void SetOutputOptionSlots(PrinterConfigRecord* config, int type, int position);
