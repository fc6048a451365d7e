// RealizedBrush: the driver's realization of an engine brush, kept in the block the engine
// holds with the brush (BRUSHOBJ_pvAllocRbrush) or, for a solid colour, built on the stack
// of a drawing call. Every drawing call of both paths reads it: a solid gray or colour, a
// hatch, or a pattern (a one-bit cell dithered for monochrome jobs, or the pattern's own
// bits and colour table behind the fixed 176 bytes).
#pragma once

#include "driver/pdev.h"

// Kinds.
inline constexpr BYTE kBrushSolid = 0;
inline constexpr BYTE kBrushHatch = 2;
inline constexpr BYTE kBrushPattern = 3;

// Brush codes: 0 black, 1 to 254 a gray level, 255 white, 256 a pattern (256 to 511),
// 512 + the hatch style (512 to 767), 768 and above no brush.
inline constexpr LONG kCodeBlack = 0;
inline constexpr LONG kCodeWhite = 255;
inline constexpr LONG kCodePattern = 256;
inline constexpr LONG kCodeHatch = 512;
inline constexpr LONG kCodeNoBrush = 768;

// Formats of a realized pattern: the engine's 1, 4 and 8 bits per pixel, and 5 for a
// converted colour pattern of {red, green, blue, 0} pixels.
inline constexpr DWORD kPattern1Bit = 1;
inline constexpr DWORD kPattern4Bit = 2;
inline constexpr DWORD kPattern8Bit = 3;
inline constexpr DWORD kPatternRgb = 5;
// Bit 0 of the pattern flags: rows are stored top-down.
inline constexpr DWORD kPatternTopDown = 0x0001;

inline constexpr ULONG kCellBytes = 128;
inline constexpr LONG kCellSize = 32;

#pragma pack(push, 1)
struct RealizedBrush {
  BYTE cell[kCellBytes];    // 0: 32 x 32 one-bit cell, rows of 4 bytes, bit set = white
  BYTE kind;                // 128
  BYTE pad129;              // 129
  WORD brushCode;           // 130
  BYTE color[4];            // 132: red, green, blue, 0: the solid colour or the hatch's foreground
  BYTE background[4];       // 136: the hatch's background
  DWORD scaleFlag;          // 140: 1 a bitmap pattern, 0 a hatch realized as a pattern
  DWORD realizationNumber;  // 144: the device record's nextObjectHandle at realization
  LONG width;               // 148
  LONG height;              // 152
  DWORD format;             // 156
  DWORD patternFlags;       // 160
  DWORD entryCount;         // 164: colour table entries (format 5: width x height)
  DWORD tableOffset;        // 168: from the record's start: 176 + the size of the bits
  BYTE* bits;               // 172: the pattern rows, each padded to 4 bytes, at 176
};
#pragma pack(pop)

inline constexpr ULONG kRealizedBrushSize = 176;
static_assert(sizeof(RealizedBrush) == kRealizedBrushSize);
static_assert(offsetof(RealizedBrush, kind) == 128);
static_assert(offsetof(RealizedBrush, brushCode) == 130);
static_assert(offsetof(RealizedBrush, color) == 132);
static_assert(offsetof(RealizedBrush, background) == 136);
static_assert(offsetof(RealizedBrush, scaleFlag) == 140);
static_assert(offsetof(RealizedBrush, realizationNumber) == 144);
static_assert(offsetof(RealizedBrush, width) == 148);
static_assert(offsetof(RealizedBrush, height) == 152);
static_assert(offsetof(RealizedBrush, format) == 156);
static_assert(offsetof(RealizedBrush, patternFlags) == 160);
static_assert(offsetof(RealizedBrush, entryCount) == 164);
static_assert(offsetof(RealizedBrush, tableOffset) == 168);
static_assert(offsetof(RealizedBrush, bits) == 172);

// Gray level of a colour 0x00BBGGRR: (5 red + 9 green + 2 blue) / 16.
inline BYTE GrayOf(DWORD rgb) {
  return BYTE((5u * (rgb & 0xFF) + 9u * ((rgb >> 8) & 0xFF) + 2u * ((rgb >> 16) & 0xFF)) / 16u);
}
// The colour of a record's 4 colour bytes as 0x00BBGGRR.
inline DWORD ColorOf(const BYTE c[4]) { return DWORD(c[0]) | DWORD(c[1]) << 8 | DWORD(c[2]) << 16; }
inline void SetColor(BYTE c[4], DWORD rgb) {
  c[0] = BYTE(rgb);
  c[1] = BYTE(rgb >> 8);
  c[2] = BYTE(rgb >> 16);
  c[3] = 0;
}
// The colour table behind a pattern's bits (entryCount entries).
inline const DWORD* BrushTable(const RealizedBrush* b) {
  return reinterpret_cast<const DWORD*>(reinterpret_cast<const BYTE*>(b) + b->tableOffset);
}
// Entry i of the colour table; black past its end.
inline DWORD BrushEntry(const RealizedBrush* b, ULONG i) { return i < b->entryCount ? BrushTable(b)[i] & 0xFFFFFF : 0; }
// Bytes of one stored row of a realized pattern.
inline ULONG PatternRowBytes(const RealizedBrush* b) {
  static constexpr ULONG kBits[] = {0, 1, 4, 8, 0, 32};
  ULONG bits = b->format < 6 ? kBits[b->format] : 0;
  return ULONG(((uint64_t(ULONG(b->width)) * bits + 31) / 32) * 4);
}
// Row y (0 the top) of a realized pattern, in either stored order.
inline const BYTE* PatternRow(const RealizedBrush* b, LONG y) {
  LONG stored = (b->patternFlags & kPatternTopDown) ? y : b->height - 1 - y;
  return b->bits + size_t(stored) * PatternRowBytes(b);
}
