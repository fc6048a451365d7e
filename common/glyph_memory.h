// Printer memory that a downloaded bitmap font takes: built into the interface library
// and the graphics driver alike, so both budget fonts the same way.
#pragma once

#include <win/base.h>

// count × (height × ((width + 7) / 8) + 63) bytes: each glyph's rows rounded up to whole
// bytes, plus 63 bytes of header per glyph.
LONG EstimateGlyphMemory(SHORT count, LONG width, LONG height);
