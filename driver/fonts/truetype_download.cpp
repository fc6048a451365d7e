// TrueType outline download. Outlines are not downloaded yet: no file counts as usable,
// so every engine font goes as bitmaps, and nothing here sends anything.
#include "driver/fonts/truetype_download.h"

int HasTrueTypeTables(DriverPdev*, FONTOBJ*) { return 0; }

BYTE* GetTrueTypeData(DownloadedFont*, FONTOBJ*) { return nullptr; }

ULONG BuildPclTrueTypeHeader(BYTE*, BYTE*, const BYTE*, FONTOBJ*) { return 0; }

void SendTrueTypeHeader15(DriverPdev*, const BYTE*, const BYTE*, const BYTE*, WORD, ULONG) {}

void SendTrueTypeHeader16(DriverPdev*, const BYTE*, const BYTE*, const BYTE*, WORD, ULONG) {}

int DownloadTrueTypeGlyph(DriverPdev*, FONTOBJ*, ULONG, DownloadedFont*, WORD, STROBJ*) { return 0; }

int DownloadXlTrueTypeFont(DriverPdev*, FONTOBJ*, DownloadedFont*) { return 0; }

int DownloadXlTrueTypeGlyph(DriverPdev*, FONTOBJ*, ULONG, DownloadedFont*, WCHAR, STROBJ*) { return 0; }

int MapDbcsGlyphToCode(DriverPdev*, FONTOBJ*, HGLYPH, WCHAR, WORD*, int, STROBJ*) { return 0; }

int GlyphIndexFromCmap(const BYTE*, WCHAR, STROBJ*, ULONG*) { return 0; }

int CharCodesForGlyphs(FONTOBJ*, ULONG, const HGLYPH*, WCHAR*) { return 0; }
