// TrueType outline glyphs: PCL5 characters and PCL XL characters with their composite
// parts, the PCL XL font header, and the codes of double-byte fonts. Waiting for the
// download budget: nothing is sent yet and every mapping fails.
#include "driver/fonts/truetype_download.h"

int DownloadTrueTypeGlyph(DriverPdev*, FONTOBJ*, ULONG, DownloadedFont*, WORD, STROBJ*) { return 0; }

int DownloadXlTrueTypeFont(DriverPdev*, FONTOBJ*, DownloadedFont*) { return 0; }

int DownloadXlTrueTypeGlyph(DriverPdev*, FONTOBJ*, ULONG, DownloadedFont*, WCHAR, STROBJ*) { return 0; }

int MapDbcsGlyphToCode(DriverPdev*, FONTOBJ*, HGLYPH, WCHAR, WORD*, int, STROBJ*) { return 0; }
