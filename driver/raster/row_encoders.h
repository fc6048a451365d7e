// The row encoders of the raster bands besides PackBits: trailing-white trimming of
// 1-bit and 24-bit rows and the delta-row encoding against the previous row (PCL
// compression method 3).
#pragma once

#include <win/base.h>

// Inverts `count` bytes of a 1-bit band row in place (the band's 1 is white, PCL's 1
// is black); returns one past the last byte that was not 0xFF before, 0 for a white row.
int TrimAndInvertRow(BYTE* row, int count);
// The length in bytes of a 24-bit row of `count` bytes without its trailing white
// pixels (all three bytes 0xFF); 0 for a white row.
int TrimWhite24(const BYTE* row, int count);
// Encodes the first `count` bytes of `row` against `seed` into `out`: runs of at most
// eight changed bytes, each behind a command byte with its length and its offset from the
// end of the previous run. Returns the length, 0 when nothing changed (or count <= 0),
// -1 when the encoding would not fit in `capacity` bytes.
int EncodeDeltaRow(const BYTE* row, const BYTE* seed, BYTE* out, int count, int capacity);
