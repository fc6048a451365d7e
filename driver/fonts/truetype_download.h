// TrueType outline download: the check and copy of a font's TrueType file, the PCL5
// (format 15 and 16) and PCL XL font headers, the glyphs with their composite parts, and
// the cmap lookups. The budget, records and selection are the download control's
// (download.h).
#pragma once

#include "driver/fonts/download.h"

// Room for the 72-byte PCL header (or the 8-byte PCL XL header) followed by the GT
// directory of up to 8 entries.
inline constexpr ULONG kTrueTypeHeaderBufferSize = 72 + 12 + 16 * 8;
// Room for the character-complement segment's data.
inline constexpr ULONG kTrueTypeComplementSize = 8;

// 1 when the font's TrueType file (in a collection, the face `FindCollectionFont`
// chooses) has what an outline download needs; a file that fails any check answers 0.
int HasTrueTypeTables(DriverPdev* pdev, FONTOBJ* font);
// The record's TrueType data copy (a driver block hung on the record and shared by its
// page records), made on first use; null when it cannot be had.
BYTE* GetTrueTypeData(DownloadedFont* record, FONTOBJ* font);
// Fills the PCL header (72 bytes, then the GT directory), the complement bytes and
// answers the size of the whole download; 0 when the font cannot go as a PCL header.
ULONG BuildPclTrueTypeHeader(BYTE* header, BYTE* complement, const BYTE* data, FONTOBJ* font);
// Sends a PCL header built above with the font id: format 15 for single-byte fonts, 16
// for double-byte fonts.
void SendTrueTypeHeader15(DriverPdev* pdev, const BYTE* header, const BYTE* complement, const BYTE* data,
                          WORD fontId, ULONG size);
void SendTrueTypeHeader16(DriverPdev* pdev, const BYTE* header, const BYTE* complement, const BYTE* data,
                          WORD fontId, ULONG size);
// PCL5: sends a glyph (and its composite parts) of the record's font and marks it; 1 when
// it is on the printer, 0 when it cannot be had (not marked).
int DownloadTrueTypeGlyph(DriverPdev* pdev, FONTOBJ* font, ULONG glyph, DownloadedFont* record, WORD code,
                          STROBJ* text);
// PCL XL: the font header of a record (budget, send, selection); 1 when it is on the
// printer.
int DownloadXlTrueTypeFont(DriverPdev* pdev, FONTOBJ* font, DownloadedFont* record);
// PCL XL: sends a glyph under its page code (single-byte) or glyph index (double-byte,
// marked by character) and marks it; 1 when it is on the printer, 0 when not.
int DownloadXlTrueTypeGlyph(DriverPdev* pdev, FONTOBJ* font, ULONG glyph, DownloadedFont* record, WCHAR character,
                            STROBJ* text);
// The code of a double-byte font's glyph, as `MapGlyphToDownloadedCode`.
int MapDbcsGlyphToCode(DriverPdev* pdev, FONTOBJ* font, HGLYPH glyph, WCHAR character, WORD* code, int forceLookup,
                       STROBJ* text);
// 1 and the glyph index the font's Windows cmap gives a character.
int GlyphIndexFromCmap(const BYTE* data, WCHAR character, STROBJ* text, ULONG* index);
// 1 when the font's Windows cmap gives a character code for each of `count` glyph
// indexes (into `codes` when given); a count of 0 only checks for the cmap.
int CharCodesForGlyphs(FONTOBJ* font, ULONG count, const HGLYPH* glyphs, WCHAR* codes);
// The hmtx advance width of the glyph the font's Windows cmap gives a character (the last
// advance past numberOfHMetrics); 0 when the character has no glyph.
WORD TrueTypeAdvanceWidth(const BYTE* data, FONTOBJ* font, WCHAR character);
