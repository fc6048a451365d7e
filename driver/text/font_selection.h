// PCL5 font selection: the device font's selection string with its height or pitch filled
// in for the size the engine asks, or the soft font of an engine font; the height rule
// (hundredths of a point, to the nearest quarter point) and the pitch rule (hundredths of
// characters per inch) of a font transform; the strings of the device-font table.
#pragma once

#include "driver/pdev.h"
#include "driver/text/text_run.h"

inline constexpr ULONG kSelectStringSize = 80;

// Kinds of GetFontSelectString.
inline constexpr int kFaceNameString = 1;
inline constexpr int kSelectionString = 2;
inline constexpr int kMetricsFileString = 3;
inline constexpr int kDownloadFileString = 4;

// Selects the run's font before its glyphs are written; 1, or 0 when the font's size
// cannot be had (no transform or IFIMETRICS, or an em of 0).
int SelectPclFont(DriverPdev* pdev, FONTOBJ* font, STROBJ* text, const TextRunInfo* run);
// Mode 0: the height in hundredths of a point; mode 1: the pitch in hundredths of
// characters per inch. The transform's matrix goes to `store`. -1 without transform or
// IFIMETRICS, or for a zero length or em.
LONG ComputeFontHeight(DriverPdev* pdev, FONTOBJ* font, FLOAT* store, int mode, const TextRunInfo* run);
// A device font's selection string (from GetFontSelectString): the text to write (after
// the symbol-set prefix of a character-set-1 font) and its placeholder, "#HEIGHT" (mode
// 0, at `at`) or "#PITCH" (mode 1); mode -1 for a string without one.
struct SelectionTemplate {
  const char* text;
  int at;
  size_t length;
  int mode;
};
SelectionTemplate ParseSelection(const char* selection, BYTE charSet);
// Writes the string with `value` (hundredths) in place of its placeholder, scaled to the
// frame under n-up.
void WriteSelection(DriverPdev* pdev, const SelectionTemplate& selection, LONG value);
// A string of entry `index` (0-based) into `buffer` (ended within `size`): 1, or 0 with
// an empty buffer. A selection that the table does not hold is built for a soft font
// ("\e(s" height "V" or pitch "H", then "\e(0" id "X"). Every selection answered notes
// the font's use.
int GetFontSelectString(DriverPdev* pdev, char* buffer, ULONG size, int kind, LONG index, LONG height);
