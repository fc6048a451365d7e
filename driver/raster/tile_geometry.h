// Where the halftoned tiles of language 5 lie: the tile orientation (with the envelope
// turn), the alignment of the tile grid, the extra rows and the shift that the band
// sizing gives each band, and the tile grid laid over one band in each of the four print
// directions. The band sizing and the tile senders take these from here alone, so bands
// and grid agree: every printable pixel of a page falls into exactly one tile.
#pragma once

#include "driver/pdev.h"

inline constexpr LONG kTileWidth = 512;
inline constexpr LONG kTileHeight = 128;

// 0 for n = 0, else 32 less the low five bits of n (a non-zero multiple of 32 gives 32).
LONG TilePad(LONG n);
// The orientation code as the tiles use it: 1, 2, -1 or -2 (any other code is portrait),
// turned half round for envelopes (paper ids 19 to 38) on models with w29 bit 0x0008.
LONG TileOrientation(const DriverPdev* pdev);
// Rows of a tile along the page's rows: 512 when the page is turned, else 128.
LONG TileRows(const DriverPdev* pdev);
// With h = paper height - second top margin - top margin and the unit 128 (small) or 512:
// h mod unit - unit when that is positive, else h mod unit.
LONG TileAlignment(const DriverPdev* pdev, bool small);
// The rows a band has beyond whole tiles, and where the tile grid starts against the
// page's first row (0 or negative).
LONG BandExtraRows(const DriverPdev* pdev);
LONG BandShift(const DriverPdev* pdev);

// The tile grid over one band: tiles at (u, v) for v = vFirst + k * vStep (k < vCount,
// the outer loop) and u = uFirst + k * uStep (k < uCount). Tile pixel (i, j), i along
// a tile row of 512 and j over its 128 rows, is the page pixel:
//   1: (u + i, v + j)   -1: (u - i, v - j)   -2: (v + j, u - i)   2: (v - j, u + i)
// in page columns and rows.
struct TileGrid {
  LONG orientation = 1;
  LONG uFirst = 0, uStep = 0, uCount = 0;
  LONG vFirst = 0, vStep = 0, vCount = 0;
};
TileGrid LayTileGrid(const DriverPdev* pdev, LONG orientation, LONG bandY, LONG bandHeight);
