// PrinterConfig routines and the clearing of the driver's printer data.
#include <ui/settings/printer_config.h>

#include <common/printer_data.h>
#include <ui/settings/spooler_lock.h>
#include <win/kernel.h>

#include <cstring>

namespace {

// Where each item's (and paper-source code's) field lies in word 1.
struct ConfigField {
  WORD item;
  WORD sourceCode;  // 0 when the item is no paper source
  int shift;
  DWORD mask;
};
// Item 1 takes bits 8 and 9 of the word, item 5 bits 0 and 1. Items 33 and 48 share bits 12 and
// 13, so setting one overwrites the other.
constexpr ConfigField kConfigFields[] = {
    {1, 9, 8, 3},   {2, 10, 6, 3}, {3, 11, 4, 3}, {4, 12, 2, 3}, {5, 13, 0, 3},
    {32, 0, 11, 1}, {33, 0, 12, 3}, {48, 0, 12, 3},
};
constexpr int kDuplexUnitBit = 10;

void ResetValue(HANDLE printer, const char* name) { LockedSetPrinterDataA(printer, name, REG_BINARY, nullptr, 0); }

}  // namespace

// Returns 0 on success and 1 after a failed read, the reverse of WritePrinterConfig. A failure
// also replaces the stored value with an empty one.
WORD ReadPrinterConfig(HANDLE printer, PrinterConfigRecord* config) {
  DWORD type = 0, needed = 0;
  DWORD rc = LockedGetPrinterDataA(printer, printer_data::kPrinterConfig, &type, reinterpret_cast<BYTE*>(config),
                                   sizeof *config, &needed);
  if (rc == ERROR_SUCCESS) return 0;
  ResetValue(printer, printer_data::kPrinterConfig);
  return 1;
}

WORD WritePrinterConfig(HANDLE printer, const PrinterConfigRecord* config) {
  return LockedSetPrinterDataA(printer, printer_data::kPrinterConfig, REG_BINARY,
                               reinterpret_cast<const BYTE*>(config), sizeof *config) == ERROR_SUCCESS
             ? 1
             : 0;
}

WORD GetPrinterConfigSourceBits(HANDLE printer, WORD sourceCode, WORD* state) {
  PrinterConfigRecord config;
  // The result of the read is ignored, so the zeros stand for whatever it does not fill.
  memset(&config, 0, sizeof config);
  ReadPrinterConfig(printer, &config);
  for (const ConfigField& field : kConfigFields) {
    // The zero test keeps a sourceCode of 0 from matching items 32, 33 and 48. Code 10 selects
    // bits 6 and 7, so a word of 0xC0 gives state 3.
    if (field.sourceCode && field.sourceCode == sourceCode) {
      if (state) *state = WORD((config.words[1] >> field.shift) & field.mask);
      return 1;
    }
  }
  return 0;
}

WORD SetPrinterConfigOption(HANDLE, DWORD value, DWORD installed, WORD kind, WORD item, WORD optionValue,
                            const BYTE* setting, PrinterConfigRecord* record) {
  if (!record) return 0;
  WORD result = 0;
  if (kind == kConfigKindOption) {
    // A given setting byte wins over optionValue, even when `installed` is 0.
    DWORD v = setting ? *setting : (installed ? optionValue : 0);
    for (const ConfigField& field : kConfigFields) {
      if (field.item != item) continue;
      // The old field is cleared before the new one is merged in: item 2 with v 2 sets 0x80, and a
      // v of 5 is cut to 1 by the mask.
      record->words[1] = (record->words[1] & ~(field.mask << field.shift)) | ((v & field.mask) << field.shift);
      result = 1;
      break;
    }
  } else if (kind == kConfigKindDuplex) {
    record->words[1] = (record->words[1] & ~(1u << kDuplexUnitBit)) | (installed ? 1u << kDuplexUnitBit : 0);
    result = 1;
  }
  // Word 0 is stored even when the result is 0. Only the record in memory changes;
  // WritePrinterConfig is what stores it.
  record->words[0] = value;
  return result;
}

void ClearPrinterDataAtDeletion(HANDLE printer, HMODULE library) {
  for (const char* name : printer_data::kClearedAtDeletion) ResetValue(printer, name);
  WCHAR permission[64];
  // A length of 0 means the library has no such string, so there is no name to clear.
  if (LoadStringW(library, printer_data::kPermissionNameString, permission, 64) > 0)
    LockedSetPrinterDataW(printer, permission, REG_BINARY, nullptr, 0);
}
