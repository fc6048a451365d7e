// Reading a device font's glyph map (the big-range code-to-glyph map of its metrics):
// the glyph and width of a code, the first and last code, and the engine glyph set of its
// runs. Maps come from the data pool of the device-font table and are read within the size
// their header gives.
#pragma once

#include <common/fonts/device_font_table.h>
#include <win/engine.h>

// A glyph map of `size` bytes (as EntryGlyphMap gives it).
struct GlyphMap {
  const BYTE* bytes = nullptr;
  DWORD size = 0;
  WORD Segments() const;
  WORD EndCode(WORD segment) const;
  WORD StartCode(WORD segment) const;
  // The segment's idDelta. Words past the map's size read as 0.
  WORD IdDelta(WORD segment) const;
};

// The width of `code`: its glyph through the map (0 below the start of the first segment
// that reaches it), then that glyph's entry of the width table.
WORD GlyphMapWidth(const GlyphMap& map, const WidthTable& widths, DWORD code);
// The first and the last code the map covers (its closing 0xFFFF segment left aside).
WCHAR GlyphMapFirstChar(const GlyphMap& map);
WCHAR GlyphMapLastChar(const GlyphMap& map);
// A pool block (tag 'Dzpm') holding the glyph set of the map's runs, the characters being
// the handles; null when it cannot be allocated.
FD_GLYPHSET* BuildGlyphSetFromRuns(const GlyphMap& map, const DeviceFontEntry& entry);
