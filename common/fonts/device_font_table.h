// DeviceFontTable: every font the printer can print with for one settings record, as
// one contiguous block: a 1280-byte header with a copy of the settings record, the
// 192-byte entries sorted by face name, then the string, metric-data and kerning pools
// that the entries address by offset. The interface library stores the block as it is
// in the font summary file and the graphics driver reads it back, so its layout is a file
// format. A block read from a file is used only after CheckDeviceFontTable accepted it.
#pragma once

#include <common/devmode.h>
#include <common/fonts/font_metrics.h>
#include <win/base.h>

#include <cstddef>

inline constexpr WORD kDeviceFontTableVersion = 1;
inline constexpr DWORD kAbsentOffset = 0xFFFF;  // an offset field that names no part

#pragma pack(push, 1)

struct DeviceFontTableHeader {
  WORD version;          // 0: 1
  WORD reserved2;        // 0
  WORD entryCount;       // 4
  WORD reserved6;        // 0
  DWORD stringPoolSize;  // 8
  DWORD dataPoolSize;    // 12
  SHORT reserved16;      // -1
  WORD reserved18;       // 0
  DWORD reserved20;      // 1
  DriverDevmode devmode;  // 24: the record the table was built for
};

struct DeviceFontEntry {
  SHORT resourceId;          // 0: font resource id of a resident font, else -1
  SHORT recordId;            // 2: soft-font or cartridge record id, else -1
  DWORD faceName;            // 4: string offsets (kAbsentOffset: none)
  DWORD printerFontName;     // 8
  DWORD selectCommand;       // 12
  DWORD metricsFolder;       // 16
  DWORD downloadFolder;      // 20
  DWORD metricsFileName;     // 24
  DWORD downloadFileName;    // 28
  DWORD panose;              // 32: data offsets: 10 bytes
  DWORD signature;           // 36: 24 bytes
  DWORD widths;              // 40
  DWORD kerningPairs;        // 44: kerning pool offset
  DWORD glyphMap;            // 48
  DWORD metricsBase;         // 52: 0
  DWORD scalable;            // 56
  SHORT masterUnits;         // 60
  SHORT sourceResolution;    // 62
  SHORT useCounter;          // 64: -1 built; kept by the driver
  WORD reserved66;
  DWORD printerMemory;       // 68
  SHORT fontKind;            // 72: 1 soft font, 2 resident or double-byte, 3 to 5 others
  WORD reserved74;
  void* driverBlock1;        // 76: the driver's block, null when built
  BYTE usedInDocument;       // 80
  BYTE reserved81;
  SHORT reserved82;          // -1
  SHORT reserved84;          // -1
  SHORT dfType;              // 86
  SHORT dfPoints;
  SHORT dfVertRes;
  SHORT dfHorizRes;
  SHORT dfAscent;
  SHORT dfInternalLeading;
  SHORT dfExternalLeading;
  BYTE dfItalic;             // 100
  BYTE dfUnderline;
  BYTE dfStrikeOut;
  BYTE reserved103;
  SHORT dfWeight;            // 104
  BYTE charSet;              // 106
  BYTE reserved107;
  SHORT dfPixWidth;          // 108
  SHORT dfPixHeight;         // 110
  BYTE dfPitchAndFamily;     // 112: bit 0 variable pitch
  BYTE reserved113;
  SHORT dfAvgWidth;          // 114
  SHORT dfMaxWidth;          // 116
  WORD charCount;            // 118: aligned: character count; packed: dfFirstChar
  WORD firstChar;            // 120: aligned: first character; packed: dfDefaultChar
  SHORT maxAscent;           // 122
  SHORT maxDescent;          // 124: negative
  SHORT symbolSet;           // 126: number * 32 + letter - 64, or 0
  WORD reserved128;
  EXTTEXTMETRIC etm;         // 130: zero when the font has none
  WORD reserved182;
  void* driverBlock2;        // 184: the driver's block, null when built
  WORD reserved188[2];
};

#pragma pack(pop)

static_assert(sizeof(void*) == 4, "entries hold 32-bit addresses");
static_assert(sizeof(DeviceFontTableHeader) == 1280);
static_assert(offsetof(DeviceFontTableHeader, entryCount) == 4);
static_assert(offsetof(DeviceFontTableHeader, stringPoolSize) == 8);
static_assert(offsetof(DeviceFontTableHeader, dataPoolSize) == 12);
static_assert(offsetof(DeviceFontTableHeader, reserved16) == 16);
static_assert(offsetof(DeviceFontTableHeader, reserved20) == 20);
static_assert(offsetof(DeviceFontTableHeader, devmode) == 24);
static_assert(sizeof(DeviceFontEntry) == 192);
#define ZB_ENTRY_AT(field, offset) \
  static_assert(offsetof(DeviceFontEntry, field) == (offset), #field " is not at " #offset)
ZB_ENTRY_AT(faceName, 4);
ZB_ENTRY_AT(downloadFileName, 28);
ZB_ENTRY_AT(panose, 32);
ZB_ENTRY_AT(glyphMap, 48);
ZB_ENTRY_AT(scalable, 56);
ZB_ENTRY_AT(masterUnits, 60);
ZB_ENTRY_AT(sourceResolution, 62);
ZB_ENTRY_AT(useCounter, 64);
ZB_ENTRY_AT(printerMemory, 68);
ZB_ENTRY_AT(fontKind, 72);
ZB_ENTRY_AT(driverBlock1, 76);
ZB_ENTRY_AT(usedInDocument, 80);
ZB_ENTRY_AT(reserved82, 82);
ZB_ENTRY_AT(dfType, 86);
ZB_ENTRY_AT(dfItalic, 100);
ZB_ENTRY_AT(dfWeight, 104);
ZB_ENTRY_AT(charSet, 106);
ZB_ENTRY_AT(dfPixWidth, 108);
ZB_ENTRY_AT(dfPitchAndFamily, 112);
ZB_ENTRY_AT(dfAvgWidth, 114);
ZB_ENTRY_AT(charCount, 118);
ZB_ENTRY_AT(maxAscent, 122);
ZB_ENTRY_AT(symbolSet, 126);
ZB_ENTRY_AT(etm, 130);
ZB_ENTRY_AT(driverBlock2, 184);
#undef ZB_ENTRY_AT

inline constexpr DWORD kPanoseSize = 10;
inline constexpr DWORD kFontSignatureSize = 24;
inline constexpr DWORD kSignatureCodePagesOffset = 16;  // the two code-page words

// The parts of a table block, found from its header. Valid only for a block that was
// built or that CheckDeviceFontTable accepted.
struct DeviceFontTableView {
  DeviceFontTableHeader* header = nullptr;
  DeviceFontEntry* entries = nullptr;
  WORD count = 0;
  const char* strings = nullptr;
  DWORD stringsSize = 0;
  const BYTE* data = nullptr;
  DWORD dataSize = 0;
  BYTE* kerning = nullptr;
  DWORD kerningSize = 0;
};
DeviceFontTableView ViewDeviceFontTable(void* block, DWORD blockSize);
// The same for a table whose block size is not at hand: the kerning pool then reaches as
// far as its entries' pairs do.
DeviceFontTableView ViewDeviceFontTable(void* block);

// Whether a block of `size` bytes read from a file is a table every reader may use: the
// version, the entry count against the block, the pool sizes, every string inside the
// string pool with its NUL there, every data part with the length its entry gives
// (PANOSE, signature, glyph map, widths) inside the data pool, and every font's kerning
// pairs inside the kerning pool.
bool CheckDeviceFontTable(const void* block, DWORD size);

// Clears the fields the driver keeps in a table that came from a file: driver blocks
// and used marks 0, use counters -1; no stored word is ever taken for an address.
void ClearDriverFields(void* block, DWORD size);

// Readers of an entry's parts; null (or 0) when absent.
const char* EntryString(const DeviceFontTableView& view, DWORD offset);
const BYTE* EntryData(const DeviceFontTableView& view, DWORD offset, DWORD length);
// The two code-page words of the entry's font signature (0 when it has none).
void EntryCodePages(const DeviceFontTableView& view, const DeviceFontEntry& entry, DWORD* first, DWORD* second);
// The entry's glyph map and its size, or null.
const BYTE* EntryGlyphMap(const DeviceFontTableView& view, const DeviceFontEntry& entry, DWORD* size);
// A font's width table: indexed by glyph through the glyph map when the font has one,
// else by character code from 0. Pools need not be aligned, so words are read bytewise.
struct WidthTable {
  const BYTE* words = nullptr;
  DWORD count = 0;
  // The width at `index`, 0 outside the table.
  WORD At(DWORD index) const { return index < count ? WORD(words[2 * index] | words[2 * index + 1] << 8) : 0; }
};
// The entry's widths: charCount + 1 words for a font with a glyph map, else every word up
// to the end of the data pool (the entry does not say how many).
WidthTable EntryWidths(const DeviceFontTableView& view, const DeviceFontEntry& entry);
// The entry's kerning records (etm.etmKernPairs of them), or null.
BYTE* EntryKerning(const DeviceFontTableView& view, const DeviceFontEntry& entry);
