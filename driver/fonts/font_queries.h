// What the device-font queries share with the rest of the driver: the engine-wide default
// glyph set, the width of a glyph of a device face, and the ordering of kerning records.
#pragma once

#include "driver/fonts/device_faces.h"

// The glyph set of characters 0 to 255 of the ANSI code page that DrvEnableDriver made;
// DrvFree never frees it.
FD_GLYPHSET* EngineWideGlyphSet();
// The advance of `glyph` in the face's font units: through the glyph map or the width
// table of a variable-pitch font, the average width of a fixed-pitch one (twice that for
// the double-byte characters of a double-byte font).
WORD DeviceGlyphWidth(const DeviceFace& face, HGLYPH glyph);
// Sorts 8-byte kerning records in place by their first 32 bits (second character * 65536
// + first character).
void SortKerningPairs(BYTE* pairs, ULONG count);
void QuickSortKerningPairs(BYTE* pairs, ULONG start, ULONG end);
