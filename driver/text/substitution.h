// Device fonts in place of TrueType fonts, and the symbol sets of device fonts bound to
// none (character set 1). A TrueType font is printed with a device font that the printer
// data value FontSubstitutes pairs with it, that has its face name and style, or that has
// its PANOSE bytes, when the transform lets a device font be used and the font can print
// every character; double-byte fonts also need every character in the printer's code
// ranges. A character of a character-set-1 font is printed as the byte of the first
// allowed symbol set whose map holds it.
#pragma once

#include "driver/pdev.h"

// 1-based index of the device font to print the string with, 0 none. Strings without
// Unicode text are never substituted.
ULONG FindSubstituteDeviceFont(DriverPdev* pdev, FONTOBJ* font, STROBJ* text);
// The device face name FontSubstitutes pairs with `name` (exact, case-sensitive), or null.
const char* LookupFontSubstitute(const DriverPdev* pdev, const char* name);
// The first entry (1-based, table order) with the face name and a fitting style; 0 none.
ULONG FindDeviceFontByName(const DriverPdev* pdev, const char* name, USHORT fsSelection);
// The first entry with these 10 PANOSE bytes and a fitting style, for Latin text and
// hand-written families of culture 0; 0 none.
ULONG FindDeviceFontByPanose(const DriverPdev* pdev, USHORT fsSelection, ULONG culture, const BYTE* panose);
// 1 when every character of the string can be printed with the device font.
int CanPrintWithDeviceFont(DriverPdev* pdev, ULONG fontIndex, STROBJ* text);
// 1 for turned text with italic simulation while no shear is in force (PCL XL).
int NeedsXlItalicShear(DriverPdev* pdev, FONTOBJ* font, const XFORML& xform);

// The code-range tests of the double-byte fonts, over the string's Unicode text; a string
// without one passes none.
int HasNonBig5Char(STROBJ* text);
int HasNonGb2312Char(STROBJ* text);
int HasNonShiftJisChar(STROBJ* text);
int AllJohabChars(STROBJ* text);
int HasKsc5601OnlyChar(STROBJ* text);

// Writes characters of a character-set-1 device font (PCL5), selecting the symbol set of
// each character when it differs from the one in force; a character no allowed symbol
// set holds writes nothing.
void EmitSymbolSetText(DriverPdev* pdev, const WCHAR* chars, ULONG count, ULONG fontIndex);
// Codes the longest run of characters from the first that lie in one symbol set (PCL XL):
// their bytes into `out` and the set's PCL XL value into `set`; the count coded. A
// character no allowed set holds is coded as byte 0, which prints nothing in every set,
// inside the run it falls in, so every counted character has a byte and a run of at least
// one character is coded whenever `count` is not 0.
ULONG MapToSymbolSet(DriverPdev* pdev, BYTE* out, WORD* set, const WCHAR* chars, ULONG count, ULONG fontIndex);
