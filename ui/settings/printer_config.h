// The small routines that read and change the printer data value PrinterConfig
// (common/printer_config_record.h), and the clearing of the driver's printer data.
//
// The configuration code reads the record as eight u32 words. Word 0 is set to 1 when it
// changes an option. Word 1: bits 0 to 9 the 2-bit states of the optional paper sources
// (codes 9 to 13), bit 10 the duplex unit, bit 11 item 32, bits 12-13 items 33 and 48;
// bits 14 to 31 of word 1 and 0 to 11 of word 2 the output-option slots. Everything else
// is carried whole.
#pragma once

#include <common/printer_config_record.h>
#include <win/base.h>

// Kinds of SetPrinterConfigOption.
inline constexpr WORD kConfigKindOption = 1;  // a paper-source or output option
inline constexpr WORD kConfigKindDuplex = 3;  // the duplex unit

// Reads PrinterConfig into `config` (which the caller zero-fills). 0 when it was read;
// 1 when the read failed, in which case the value has been reset to an empty value.
WORD ReadPrinterConfig(HANDLE printer, PrinterConfigRecord* config);

// Writes `config` as PrinterConfig (32 bytes, through the serialized write); 1 when it
// was written.
WORD WritePrinterConfig(HANDLE printer, const PrinterConfigRecord* config);

// For paper-source codes 9 to 13: stores the source's 2-bit state in `state` and returns
// 1. Other codes return 0 and leave `state` alone. The value is read (and reset when
// unreadable) in either case.
WORD GetPrinterConfigSourceBits(HANDLE printer, WORD sourceCode, WORD* state);

// Changes one field of `record` in memory; result 1 when kind and item are known, 0 when
// not or when no record is given. Word 0 takes `value` whenever a record is given.
WORD SetPrinterConfigOption(HANDLE printer, DWORD value, DWORD installed, WORD kind, WORD item, WORD optionValue,
                            const BYTE* setting, PrinterConfigRecord* record);

// Clears the driver's printer data values at the deletion of the printer, in their
// order, each as an empty REG_BINARY value; the last one's name is string 15008 of the
// library.
void ClearPrinterDataAtDeletion(HANDLE printer, HMODULE library);
