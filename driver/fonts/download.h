// What the text output asks of the soft-font download: whether an engine font is
// double-byte, whether it goes out as outlines or bitmaps, the preparation of its soft
// font, and the codes its glyphs print with. Downloading glyphs waits for the soft-font
// download; until then no glyph of an engine font can be coded, so the text output draws
// such text another way.
#pragma once

#include "driver/pdev.h"

// 1 when the font's character set, or one of the character sets its IFIMETRICS lists,
// is double-byte; the set found goes to `charSet` when given. The engine's IFIMETRICS is
// never written.
int IsDbcsFont(FONTOBJ* font, BYTE* charSet = nullptr);
// 1: the font's TrueType outlines are downloaded; 0: bitmap glyphs.
int UseOutlineDownload(DriverPdev* pdev, FONTOBJ* font);
// Makes the soft font of an engine font current before its glyphs are written.
void PrepareTextFont(DriverPdev* pdev, FONTOBJ* font, int outline, STROBJ* text);
// The code a glyph prints with in its soft font (downloading it when needed) into
// `code`; 0 when it cannot be had.
int MapGlyphToDownloadedCode(DriverPdev* pdev, FONTOBJ* font, HGLYPH glyph, WORD* code, int symbol, STROBJ* text);
// Selects the soft font of the glyph page that holds a code.
void SelectGlyphPage(DriverPdev* pdev, WORD code);
// Selects the soft font of a double-byte outline download; `quiet` writes nothing.
void SelectDownloadedFont(DriverPdev* pdev, FONTOBJ* font, int quiet);
// 1 when the font's Windows character map gives a character for each of `count` glyph
// indexes (into `codes`).
int CharCodesForGlyphs(FONTOBJ* font, ULONG count, const HGLYPH* glyphs, WCHAR* codes);
// 1 when the font's TrueType file has the tables an outline download needs.
int HasTrueTypeTables(DriverPdev* pdev, FONTOBJ* font);
