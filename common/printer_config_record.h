// PrinterConfigRecord: the printer data value PrinterConfig (REG_BINARY, 32 bytes) that
// records a printer's installed options. The settings code reads it as eight u32 words;
// a property sheet sees it as {WORD version, WORD 0, seven DWORDs} and keeps the seven
// configuration words (current, saved and default copies) in its SheetState.
#pragma once

#include <win/base.h>

#include <cstring>

inline constexpr WORD kPrinterConfigVersion = 1;
inline constexpr int kPrinterConfigWords = 7;

// The seven configuration words. Word 0: the installed-option bits (bits 0 to 9 the
// 2-bit option codes of the optional paper sources of tray kinds 13, 12, 11, 10 and 9,
// bit 10 the duplex unit, bit 11 a source of tray kind 8, bits 12-13 the envelope
// feeder, bits 14 to 31 with bits 0 to 11 of word 1 the ten output-option slots); words
// 1 to 4 further option words of the device options page; word 5 the paper-source code
// 0 to 8 (low half) and the output-bin word, a copy of the settings record's output bin
// (high half); word 6 set by the device options page.
struct PrinterConfigWords {
  DWORD words[kPrinterConfigWords];
};

struct PrinterConfigRecord {
  // Word 0: the version in its low half (1; a stored record of another version is
  // rebuilt) and a reserved 0 in its high half, which the configuration code sets to 1
  // when it changes an option; words 1 to 7: the configuration words.
  DWORD words[8];
};

static_assert(sizeof(PrinterConfigWords) == 28);
static_assert(sizeof(PrinterConfigRecord) == 32);

inline WORD PrinterConfigVersion(const PrinterConfigRecord& r) { return LOWORD(r.words[0]); }
inline PrinterConfigWords PrinterConfigOf(const PrinterConfigRecord& r) {
  PrinterConfigWords c;
  memcpy(c.words, r.words + 1, sizeof c.words);
  return c;
}
// The record a sheet stores: version 1, then the configuration.
inline PrinterConfigRecord MakePrinterConfigRecord(const PrinterConfigWords& c) {
  PrinterConfigRecord r;
  r.words[0] = kPrinterConfigVersion;
  memcpy(r.words + 1, c.words, sizeof c.words);
  return r;
}

// The two halves of configuration word 5: the paper-source code (record offset 24) and
// the output-bin word (26).
inline constexpr int kConfigSourceWord = 5;
inline WORD ConfigPaperSource(const PrinterConfigWords& c) { return WORD(c.words[kConfigSourceWord] & 0xFFFF); }
inline WORD ConfigOutputBin(const PrinterConfigWords& c) { return WORD(c.words[kConfigSourceWord] >> 16); }
inline void SetConfigPaperSource(PrinterConfigWords& c, WORD code) {
  c.words[kConfigSourceWord] = (c.words[kConfigSourceWord] & 0xFFFF0000u) | code;
}
inline void SetConfigOutputBin(PrinterConfigWords& c, WORD bin) {
  c.words[kConfigSourceWord] = (c.words[kConfigSourceWord] & 0xFFFFu) | (DWORD(bin) << 16);
}
