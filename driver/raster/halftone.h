// Halftoning of 24-bit band pixels into the gray levels of a tile, with the ordered
// threshold screens: 2 bits a pixel (levels 0 to 3, through the curves of the 2-bit
// screen) or 4 bits (a bit per threshold plane). Level 0 is white. One routine per depth
// and print direction fills one tile row (for the 270-degree direction one tile column)
// from a run of band pixels and says whether any pixel of it prints.
#pragma once

#include <win/base.h>

inline constexpr LONG kTilePixelsPerRow = 512;

// A run of band pixels and where it goes. The caller has cut the run to the band's
// bitmap, the printable area and the tile; the routine trims its trailing white.
struct HalftoneRun {
  const BYTE* first = nullptr;  // the run's first pixel (red, green, blue)
  LONG count = 0;               // pixels of the run
  LONG stride = 0;              // bytes from one band row to the next
  LONG column = 0, row = 0;     // page position of the first pixel: its screen cell
  BYTE* tile = nullptr;         // the tile, cleared
  LONG index = 0;               // tile pixel (row * 512 + column) of the first pixel
};

// Band row, left to right, into a tile row (direction 0, and any code not listed).
bool HalftoneRow2(const HalftoneRun& run);
bool HalftoneRow4(const HalftoneRun& run);
// Band row, right to left, into a tile row (180 degrees).
bool HalftoneRowReverse2(const HalftoneRun& run);
bool HalftoneRowReverse4(const HalftoneRun& run);
// Band column, upwards, into a tile row (90 degrees).
bool HalftoneColumnUp2(const HalftoneRun& run);
bool HalftoneColumnUp4(const HalftoneRun& run);
// Band row, right to left, into a tile column (270 degrees).
bool HalftoneColumnDown2(const HalftoneRun& run);
bool HalftoneColumnDown4(const HalftoneRun& run);

// The pixels of a run up to and including its last pixel that is not white, reading
// forward (3 bytes a pixel) or with a step in bytes; 0 for an all-white run.
LONG TrimWhitePixels(const BYTE* row, LONG count);
LONG TrimWhitePixelsStep(const BYTE* start, LONG count, LONG step);

// The level of one pixel of the given colour at a page position, 0 when it does not print.
BYTE HalftoneLevel2(BYTE red, BYTE green, BYTE blue, LONG column, LONG row);
BYTE HalftoneLevel4(BYTE red, BYTE green, BYTE blue, LONG column, LONG row);
