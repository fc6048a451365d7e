// The soft-font download: the table of downloaded fonts (one record per font, or per
// 224-glyph page of one), their glyph and code maps, ids, least-recently-used order and
// the printer-memory budget; the decision whether an engine font goes out as TrueType
// outlines or as bitmaps; the codes its glyphs print with and the selection of the soft
// font that holds them.
#pragma once

#include <cstring>

#include "driver/pdev.h"

#pragma pack(push, 1)

// One downloaded font, or one glyph page of a font that is downloaded page by page.
struct DownloadedFont {
  DWORD charge;                 // 0: printer memory of its header and glyphs
  WORD lastPage;                // 4: page count when last selected; 0 = not on the printer
  BYTE reserved6[2];            // 6
  DWORD selected;               // 8: 1 once selected in this document
  WORD fontId;                  // 12: index + 16,385
  BYTE glyphMap[8192];          // 14: glyphs sent, most significant bit first per word
  BYTE flags;                   // 8206: kFontHeaderSent
  BYTE reserved8207;            // 8207
  BYTE* trueTypeData;           // 8208: the font's data copy, shared by its page records
  SHORT lruNext;                // 8212: index, -1 none
  SHORT lruPrev;                // 8214
  BYTE codeMap[32];             // 8216: codes sent, least significant bit first per word
  WORD nextPage;                // 8248: index of the next page record (circular)
  WORD glyphPage;               // 8250: glyph / 224 + 1; 0 = none yet
  DWORD engineUniq;             // 8252: FONTOBJ iUniq
  DWORD trueTypeUniq;           // 8256: FONTOBJ iTTUniq
  DWORD kind;                   // 8260: kBitmapRecord, and the engine's simulation bits
  BYTE componentMap[8192];      // 8264: composite parts sent (PCL XL)
  BYTE dbcs;                    // 16456
  BYTE reserved16457[3];        // 16457
};

// The download table: free slots, record count, then the records.
struct DownloadTable {
  WORD freeSlots;
  WORD count;
  DownloadedFont records[1];
};

#pragma pack(pop)

static_assert(sizeof(DownloadedFont) == 16460);
#define ZB_DOWNLOAD_AT(field, offset) \
  static_assert(offsetof(DownloadedFont, field) == (offset), #field " is not at " #offset)
ZB_DOWNLOAD_AT(lastPage, 4);
ZB_DOWNLOAD_AT(selected, 8);
ZB_DOWNLOAD_AT(fontId, 12);
ZB_DOWNLOAD_AT(glyphMap, 14);
ZB_DOWNLOAD_AT(flags, 8206);
ZB_DOWNLOAD_AT(trueTypeData, 8208);
ZB_DOWNLOAD_AT(lruNext, 8212);
ZB_DOWNLOAD_AT(lruPrev, 8214);
ZB_DOWNLOAD_AT(codeMap, 8216);
ZB_DOWNLOAD_AT(nextPage, 8248);
ZB_DOWNLOAD_AT(glyphPage, 8250);
ZB_DOWNLOAD_AT(engineUniq, 8252);
ZB_DOWNLOAD_AT(trueTypeUniq, 8256);
ZB_DOWNLOAD_AT(kind, 8260);
ZB_DOWNLOAD_AT(componentMap, 8264);
ZB_DOWNLOAD_AT(dbcs, 16456);
static_assert(offsetof(DownloadTable, records) == 4);
static_assert(kDownloadTableSize == 4 + 10 * sizeof(DownloadedFont));

inline constexpr BYTE kFontHeaderSent = 0x01;
inline constexpr DWORD kBitmapRecord = 0x0001;
inline constexpr DWORD kSimulationBits = 0x2000 | 0x4000;
inline constexpr WORD kFirstSoftFontId = 16385;
inline constexpr WORD kSoftFontIdBase = 0x4000;
// Ids stay at or below 32,767: the caches that hold them are signed 16-bit values.
inline constexpr ULONG kMaxDownloadedFonts = 16383;
inline constexpr ULONG kGlyphsPerPage = 224;
// PCL5 outline glyphs print as code g + 256 through 288 pages of user symbol sets.
inline constexpr ULONG kPcl5OutlineGlyphLimit = 288 * kGlyphsPerPage;
// Memory that must stay free on the printer after any download.
inline constexpr ULONG kFontMemoryReserve = 50000;

// Glyph-map bits: bit (15 - g mod 16) of 16-bit word g / 16.
inline bool GlyphMapTest(const BYTE* map, ULONG g) {
  WORD w;
  memcpy(&w, map + 2 * (g / 16), 2);
  return (w >> (15 - g % 16)) & 1;
}
inline void GlyphMapSet(BYTE* map, ULONG g) {
  WORD w;
  memcpy(&w, map + 2 * (g / 16), 2);
  w = WORD(w | (1u << (15 - g % 16)));
  memcpy(map + 2 * (g / 16), &w, 2);
}
// Code-map bits: bit (c mod 16) of 16-bit word c / 16.
inline bool CodeMapTest(const BYTE* map, ULONG c) {
  WORD w;
  memcpy(&w, map + 2 * (c / 16), 2);
  return (w >> (c % 16)) & 1;
}
inline void CodeMapSet(BYTE* map, ULONG c) {
  WORD w;
  memcpy(&w, map + 2 * (c / 16), 2);
  w = WORD(w | (1u << (c % 16)));
  memcpy(map + 2 * (c / 16), &w, 2);
}

// The table and its records; null without a table.
DownloadTable* DownloadTableOf(DriverPdev* pdev);
DownloadedFont* DownloadedFontAt(DriverPdev* pdev, ULONG index);

// 1 when the font's character set, or one of the character sets its IFIMETRICS lists,
// is double-byte; the set found goes to `charSet` when given. The engine's IFIMETRICS is
// never written.
int IsDbcsFont(FONTOBJ* font, BYTE* charSet = nullptr);
// 1: the font's TrueType outlines are downloaded; 0: bitmap glyphs.
int UseOutlineDownload(DriverPdev* pdev, FONTOBJ* font);
// Makes the soft font of an engine font current before its glyphs are written. The
// string is passed on unused.
void PrepareTextFont(DriverPdev* pdev, FONTOBJ* font, int outline, STROBJ* text);
// The PCL5 TrueType font's record, header and selection; 1 when the font is selected.
int DownloadFontIfNeeded(DriverPdev* pdev, FONTOBJ* font, STROBJ* text);
// The glyph index under which a glyph prints (its page code is index mod 224 + 32),
// downloading it when needed, into `code`; 0 when it cannot be had (the text then goes
// another way). `character` is the glyph's character, 0 when not known.
int MapGlyphToDownloadedCode(DriverPdev* pdev, FONTOBJ* font, HGLYPH glyph, WCHAR character, WORD* code,
                             int forceLookup, STROBJ* text);
// Codes of the leading glyph indexes that share the first one's page, as page codes; the
// number taken. Makes the page's font the cached selection.
ULONG MapGlyphRunToCodes(DriverPdev* pdev, BYTE* codes, const WORD* glyphs, ULONG count, FONTOBJ* font);
// Selects the symbol set (outline) or the page font (bitmap) of a glyph index.
void SelectGlyphPage(DriverPdev* pdev, FONTOBJ* font, WORD glyph);
// Selects the soft font of a double-byte outline download; `quiet` writes nothing.
void SelectDownloadedFont(DriverPdev* pdev, FONTOBJ* font, int quiet);
// PCL XL: the FontName attribute of a soft font, its id as decimal text.
void XlSoftFontName(DriverPdev* pdev, WORD fontId);
// Defines the user symbol set of a PCL5 outline glyph page once per document.
void DefineGlyphPageSymbolSet(DriverPdev* pdev, ULONG page);

// Records. An index stays valid; a pointer only until the next call that adds a record.
// The record of a font and kind (outline or bitmap), -1 when none.
int FindDownloadedFont(DriverPdev* pdev, FONTOBJ* font, int outline);
// A new font record (id handed out with the slot); -1 when the table cannot grow or the
// ids are used up.
int NewDownloadedFont(DriverPdev* pdev, FONTOBJ* font, int outline, BYTE dbcs);
// A page record linked after `index`; -1 as above.
int AddFontPageRecord(DriverPdev* pdev, ULONG index);
// Makes the record the most recently selected.
void TouchDownloadedFont(DriverPdev* pdev, ULONG index);

// The budget: 1 when `bytes` more may be sent for the record (printer memory over
// bytes + 50,000, evicting fonts not used on this page when needed; the record itself
// stays). After an eviction on PCL5 the record's font is made current again. On failure
// the memory-exhausted flag is set. Charges nothing.
int ReserveFontMemory(DriverPdev* pdev, DownloadedFont* record, ULONGLONG bytes);
// Charges sent bytes to the record and, while tracking is on, to the printer memory.
void ChargeFontMemory(DriverPdev* pdev, DownloadedFont* record, ULONG bytes);
// At each document start: no font is on the printer (ids, charges, page lists and data
// copies stay).
void ResetDownloadedFonts(DriverPdev* pdev);
// Frees the table with each TrueType data copy once.
void FreeDownloadedFonts(DriverPdev* pdev);
// Evicts least recently selected fonts not used on this page; 1 when `need` is free.
int EvictDownloadedFonts(DriverPdev* pdev, ULONGLONG need);
// Before a later job header: clears the printer's soft fonts when the double-byte share
// is used up, and starts an empty table.
void RestartDownloadTable(DriverPdev* pdev);
// Clears the selected flags (after each band of a banded colour page).
void ClearSelectedFlags(DriverPdev* pdev);
