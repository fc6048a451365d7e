// Logical palettes. Every surface of the machine's windows has 32 bits a pixel, so a
// palette maps nothing: selecting and realising one changes no colour, and animating
// one changes only its own entries.
#pragma once

#include <win/gdi.h>

#pragma pack(push, 1)
struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};
static_assert(sizeof(PALETTEENTRY) == 4);
#pragma pack(pop)
#pragma pack(push, 2)
struct LOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
};
static_assert(sizeof(LOGPALETTE) == 8);
#pragma pack(pop)

#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04

extern "C" {
// A palette of 1 to 1024 entries of version 0x300.
ZB_API HPALETTE WINAPI CreatePalette(const LOGPALETTE* palette);
ZB_API HPALETTE WINAPI SelectPalette(HDC dc, HPALETTE palette, BOOL background);
ZB_API UINT WINAPI RealizePalette(HDC dc);
ZB_API BOOL WINAPI AnimatePalette(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
ZB_API UINT WINAPI GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
ZB_API UINT WINAPI SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
}
