// PackBits run-length encoding of rows: on bytes (PCL compression method 2, used by the
// raster bands and the image output) and on 16-bit units (the printer's method 1008).
#pragma once

#include <win/base.h>

// The largest output EncodePackBits gives for `bytes` input bytes (one control byte
// for every 128 literal bytes).
constexpr ULONG PackBitsBound(ULONG bytes) { return bytes + (bytes + 127) / 128; }

// Encodes `count` bytes of `row` into `out` (which holds PackBitsBound(count) bytes);
// returns the encoded length, 0 for an empty row. Three or more equal bytes make a
// repeat run; a pair joins the literal run being gathered while that run holds at most
// 125 bytes (126 at the row's end); runs and literals hold at most 128 bytes.
int EncodePackBits(const BYTE* row, BYTE* out, int count);
// The same over `units` 2-byte units: a control byte counts units, a repeat run is
// followed by one unit. Returns the encoded length in bytes.
int EncodePackBits16(const BYTE* row, BYTE* out, int units);
