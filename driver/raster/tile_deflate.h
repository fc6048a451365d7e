// Deflate compression of one halftoned tile for the printer's method 1009: raw deflate at
// level 1 with a 16 KB window and memory level 6, its state in the driver's pool, framed
// as a zlib stream whose check value is left zero (0x68 0x05, the data, four zero bytes).
#pragma once

#include <win/base.h>

inline constexpr ULONG kTileFrameBytes = 6;

// The framed length of the compressed tile in `out`, or 0 when deflate failed or did not
// finish its stream within `capacity` less the framing bytes (nothing partial is kept).
ULONG CompressTile(const BYTE* tile, ULONG size, BYTE* out, ULONG capacity);
