// Font metric layouts that the device-font set-up reads: the aligned records of the
// font resources (type 258) and of the double-byte metrics file, the packed records that
// users install, and the parts both share (extended text metrics, driver information,
// glyph map, kerning records). The resource compiler writes the aligned layout from the
// same declarations, so the two sides cannot drift apart. All integers little-endian.
//
// These bytes come from files and resources: readers take every offset and count as
// outside input and check it against the record (FindDriverInfoItem, GlyphMapSize).
#pragma once

#include <win/base.h>

#include <cstddef>

inline constexpr WORD kFontMetricsResourceType = 258;
inline constexpr WORD kDeviceFontListType = 265;
inline constexpr WORD kFontMetricsItemCount = 59;
inline constexpr WORD kDeviceFontListEnd = 0xFFFF;

inline constexpr WORD kAlignedFontVersion = 0x200;
inline constexpr WORD kPackedFontVersion = 0x100;

#pragma pack(push, 1)

// The 26 fields of the extended text metrics, in master units where they are lengths.
struct EXTTEXTMETRIC {
  SHORT etmSize;
  SHORT etmPointSize;
  SHORT etmOrientation;
  SHORT etmMasterHeight;
  SHORT etmMinScale;
  SHORT etmMaxScale;
  SHORT etmMasterUnits;
  SHORT etmCapHeight;
  SHORT etmXHeight;
  SHORT etmLowerCaseAscent;
  SHORT etmLowerCaseDescent;
  SHORT etmSlant;
  SHORT etmSuperScript;
  SHORT etmSubScript;
  SHORT etmSuperScriptSize;
  SHORT etmSubScriptSize;
  SHORT etmUnderlineOffset;
  SHORT etmUnderlineWidth;
  SHORT etmDoubleUpperUnderlineOffset;
  SHORT etmDoubleLowerUnderlineOffset;
  SHORT etmDoubleUpperUnderlineWidth;
  SHORT etmDoubleLowerUnderlineWidth;
  SHORT etmStrikeOutOffset;
  SHORT etmStrikeOutWidth;
  WORD etmKernPairs;
  WORD etmKernTracks;
};

// The metrics proper of an aligned record (its bytes 68 to 125), which the set-up copies
// into its scratch header; packed records are copied into the same layout field by field.
struct FontHeaderPart {
  WORD dfType;               // 68
  WORD dfPoints;             // 70
  WORD dfVertRes;            // 72
  WORD dfHorizRes;           // 74
  WORD dfAscent;             // 76
  WORD dfInternalLeading;    // 78
  WORD dfExternalLeading;    // 80
  BYTE dfItalic;             // 82
  BYTE dfUnderline;          // 83
  BYTE dfStrikeOut;          // 84
  BYTE reserved85;
  WORD dfWeight;             // 86
  BYTE dfCharSet;            // 88
  BYTE reserved89;
  WORD dfPixWidth;           // 90
  WORD dfPixHeight;          // 92
  BYTE dfPitchAndFamily;     // 94: bit 0 variable pitch
  BYTE reserved95;
  WORD dfAvgWidth;           // 96
  WORD dfMaxWidth;           // 98
  WORD charCount;            // 100: last - first + 1
  WORD firstChar;            // 102
  BYTE reserved104[4];
  DWORD deviceNameOffset;    // 108
  DWORD faceNameOffset;      // 112
  DWORD bitsPointer;         // 116: not read
  DWORD extensionOffset;     // 120
  WORD reserved124;
};

// Aligned font metrics record (version 0x200): this header, then for a variable-pitch
// font charCount + 1 widths at 126, then the extension at 126 (fixed pitch) or at
// 128 + 2 * charCount. Offsets are from the start of the record.
struct AlignedFontMetrics {
  WORD version;     // 0x200
  WORD reserved2;
  DWORD size;       // bytes of the whole record
  char text[60];    // descriptive text, not read
  FontHeaderPart header;  // 68
};

inline constexpr DWORD kAlignedWidthsOffset = 126;
inline constexpr DWORD kFontScratchHeaderSize = 60;  // bytes 68 to 127 of an aligned record

// Offsets (from the record's start) of the extension's parts; 0: absent.
struct FontMetricsExtension {
  WORD size;  // 44
  WORD reserved2;
  DWORD extTextMetricOffset;
  DWORD scalableWidthsOffset;  // charCount + 1 widths in master units
  DWORD originTableOffset;     // not read
  DWORD kerningPairsOffset;
  DWORD trackKerningOffset;    // not read
  DWORD driverInfoOffset;
  DWORD reserved28;
  DWORD panoseOffset;          // 10 bytes
  DWORD signatureOffset;       // 24 bytes
  DWORD glyphMapOffset;
};

// Driver information: this header, then items {type, length with this header, data}
// up to the total size.
struct FontDriverInfo {
  WORD totalSize;
  WORD version;  // 2
};
struct FontDriverInfoItem {
  WORD type;
  WORD length;
};
inline constexpr WORD kDriverInfoVersion = 2;
inline constexpr WORD kDriverInfoMemory = 1;    // u32 printer memory, u32 selection template offset
inline constexpr WORD kDriverInfoExtent = 2;    // i16 maximum ascent, i16 maximum descent
inline constexpr WORD kDriverInfoName = 3;      // u32 printer font name offset, i16 symbol set
struct DriverInfoMemory {
  FontDriverInfoItem item;
  DWORD printerMemory;
  DWORD selectOffset;
};
struct DriverInfoExtent {
  FontDriverInfoItem item;
  SHORT maxAscent;
  SHORT maxDescent;
};
struct DriverInfoName {
  FontDriverInfoItem item;
  DWORD printerNameOffset;
  SHORT symbolSet;
};

// The older driver information of packed records (version other than 2).
struct PfmDriverInfoOld {
  WORD size;
  WORD version;
  DWORD printerMemory;
  DWORD selectOffset;
};

// Glyph map in big-range form: this header, then endCode[segCount], a pad word,
// startCode[segCount] and idDelta[segCount]; a code c of a segment maps to the glyph
// c + idDelta. Its size is 30 + 3 * segCountX2.
struct FontGlyphMapHeader {
  WORD version;        // 0
  WORD tableCount;     // 1
  WORD platform;       // 3
  WORD encoding;       // 1
  DWORD subtableOffset;  // 12
  WORD format;         // 4
  WORD length;
  WORD language;       // 0
  WORD segCountX2;
  WORD searchRange;
  WORD entrySelector;
  WORD rangeShift;
  WORD reserved26;     // 0
};

// A kerning record as metrics files hold them: the first three words go to the engine.
struct FontKerningRecord {
  WORD first;
  WORD second;
  SHORT amount;
  WORD reserved;
};

// Packed font metrics record (version 0x100): the classic printer font metrics layout.
struct PfmHeader {
  WORD dfVersion;          // 0
  DWORD dfSize;            // 2
  char dfCopyright[60];    // 6
  WORD dfType;             // 66
  WORD dfPoints;           // 68
  WORD dfVertRes;          // 70
  WORD dfHorizRes;         // 72
  WORD dfAscent;           // 74
  WORD dfInternalLeading;  // 76
  WORD dfExternalLeading;  // 78
  BYTE dfItalic;           // 80
  BYTE dfUnderline;        // 81
  BYTE dfStrikeOut;        // 82
  WORD dfWeight;           // 83
  BYTE dfCharSet;          // 85
  WORD dfPixWidth;         // 86
  WORD dfPixHeight;        // 88
  BYTE dfPitchAndFamily;   // 90
  WORD dfAvgWidth;         // 91
  WORD dfMaxWidth;         // 93
  BYTE dfFirstChar;        // 95
  BYTE dfLastChar;         // 96
  BYTE dfDefaultChar;      // 97
  BYTE dfBreakChar;        // 98
  WORD dfWidthBytes;       // 99
  DWORD dfDevice;          // 101
  DWORD dfFace;            // 105
  DWORD dfBitsPointer;     // 109
  DWORD dfBitsOffset;      // 113
};
// Behind the header (and, for variable pitch, its last - first + 2 widths).
struct PfmExtension {
  WORD dfSizeFields;
  DWORD dfExtMetricsOffset;
  DWORD dfExtentTable;
  DWORD dfOriginTable;
  DWORD dfPairKernTable;
  DWORD dfTrackKernTable;
  DWORD dfDriverInfo;
  DWORD dfReserved;
};

#pragma pack(pop)

static_assert(sizeof(EXTTEXTMETRIC) == 52);
static_assert(offsetof(EXTTEXTMETRIC, etmMasterUnits) == 12);
static_assert(offsetof(EXTTEXTMETRIC, etmKernPairs) == 48);
static_assert(sizeof(FontHeaderPart) == 58);
static_assert(sizeof(AlignedFontMetrics) == kAlignedWidthsOffset);
static_assert(offsetof(AlignedFontMetrics, header) == 68);
#define ZB_FONT_AT(field, offset) \
  static_assert(offsetof(FontHeaderPart, field) + 68 == (offset), #field " is not at " #offset)
ZB_FONT_AT(dfWeight, 86);
ZB_FONT_AT(dfCharSet, 88);
ZB_FONT_AT(dfPixWidth, 90);
ZB_FONT_AT(dfPitchAndFamily, 94);
ZB_FONT_AT(dfAvgWidth, 96);
ZB_FONT_AT(charCount, 100);
ZB_FONT_AT(firstChar, 102);
ZB_FONT_AT(deviceNameOffset, 108);
ZB_FONT_AT(faceNameOffset, 112);
ZB_FONT_AT(extensionOffset, 120);
#undef ZB_FONT_AT
static_assert(sizeof(FontMetricsExtension) == 44);
static_assert(offsetof(FontMetricsExtension, driverInfoOffset) == 24);
static_assert(offsetof(FontMetricsExtension, glyphMapOffset) == 40);
static_assert(sizeof(DriverInfoMemory) == 12);
static_assert(sizeof(DriverInfoExtent) == 8);
static_assert(sizeof(DriverInfoName) == 10);
static_assert(sizeof(PfmDriverInfoOld) == 12);
static_assert(sizeof(FontGlyphMapHeader) == 28);
static_assert(sizeof(FontKerningRecord) == 8);
static_assert(sizeof(PfmHeader) == 117);
static_assert(offsetof(PfmHeader, dfWeight) == 83);
static_assert(offsetof(PfmHeader, dfFirstChar) == 95);
static_assert(offsetof(PfmHeader, dfFace) == 105);
static_assert(sizeof(PfmExtension) == 30);

// Where the extension of an aligned record lies: 126 for fixed pitch, else behind the
// charCount + 1 widths.
inline DWORD AlignedExtensionOffset(const FontHeaderPart& header) {
  return (header.dfPitchAndFamily & 1) ? 128 + 2u * header.charCount : kAlignedWidthsOffset;
}

// The item of `type` in the driver information at `info`, of which `available` bytes
// lie inside the record; null when there is none. The walk steps by each item's length
// and ends at the total size, the record's end, or an item shorter than its header.
const FontDriverInfoItem* FindDriverInfoItem(const FontDriverInfo* info, DWORD available, WORD type);

// The value n * 32 + (L - 64) of the first "\e(" that is followed by decimal digits n
// (none counts as 0) and a capital letter L; 0 when there is none.
SHORT SymbolSetFromSelectString(const char* select);

// The size of the glyph map at `map` (30 + 3 * segCountX2), or 0 when that does not fit
// in the `available` bytes or the map has no segments.
DWORD GlyphMapSize(const BYTE* map, DWORD available);
