// Glyph maps of device fonts.
#include "driver/fonts/glyph_maps.h"

#include <cstring>

#include "driver/alloc.h"

namespace {

// After the 28-byte header the map holds endCode[], one reserved word, startCode[] and idDelta[],
// each array with one word per segment; the readers below derive their offsets from that. With 3
// segments endCode starts at 28, startCode at 36 and idDelta at 42.
constexpr DWORD kEndCodes = 28;  // offset of endCode[] in the map

WORD WordAt(const GlyphMap& map, DWORD offset) {
  return offset + 2 <= map.size ? WORD(map.bytes[offset] | map.bytes[offset + 1] << 8) : 0;
}

}  // namespace

WORD GlyphMap::Segments() const {
  return size >= sizeof(FontGlyphMapHeader) ? WORD(WordAt(*this, offsetof(FontGlyphMapHeader, segCountX2)) / 2) : 0;
}
WORD GlyphMap::EndCode(WORD segment) const { return WordAt(*this, kEndCodes + 2u * segment); }
WORD GlyphMap::StartCode(WORD segment) const { return WordAt(*this, kEndCodes + 2u * Segments() + 2 + 2u * segment); }
WORD GlyphMap::IdDelta(WORD segment) const {
  return WordAt(*this, kEndCodes + 4u * Segments() + 2 + 2u * segment);
}

WORD GlyphMapWidth(const GlyphMap& map, const WidthTable& widths, DWORD code) {
  WORD segments = map.Segments();
  for (WORD s = 0; s < segments; ++s) {
    // End codes ascend, so the first segment that reaches the code decides; a code in the gap
    // before it gets glyph 0's width.
    if (map.EndCode(s) < code) continue;
    if (code < map.StartCode(s)) return widths.At(0);
    // The sum wraps at 16 bits, which lets idDelta act as a negative step: code 65 with 0xFFE3
    // gives glyph 36.
    return widths.At(WORD(code + map.IdDelta(s)));
  }
  return widths.At(0);
}

WCHAR GlyphMapFirstChar(const GlyphMap& map) { return map.Segments() ? WCHAR(map.StartCode(0)) : 0; }

WCHAR GlyphMapLastChar(const GlyphMap& map) {
  WORD segments = map.Segments();
  return segments >= 2 ? WCHAR(map.EndCode(WORD(segments - 2))) : WCHAR(map.EndCode(0));
}

FD_GLYPHSET* BuildGlyphSetFromRuns(const GlyphMap& map, const DeviceFontEntry& entry) {
  WORD segments = map.Segments();
  if (!segments) return nullptr;
  // The closing segment gets no run: with 4-byte pointers, 3 segments need 16 header bytes and two
  // 8-byte runs, 32 in all.
  ULONG size = 8u * segments + 8;
  auto* set = static_cast<FD_GLYPHSET*>(DriverAlloc(size));
  if (!set) return nullptr;
  memset(set, 0, size);
  set->cjThis = size;
  set->flAccel = GS_UNICODE_HANDLES;
  set->cGlyphsSupported = entry.charCount;
  set->cRuns = segments - 1u;
  for (WORD i = 0; i + 1 < segments; ++i) {
    WORD start = map.StartCode(i), end = map.EndCode(i);
    set->awcrun[i].wcLow = start;
    // A segment that ends before it starts (a damaged map) has no characters.
    set->awcrun[i].cGlyphs = end >= start ? WORD(end - start + 1) : 0;
    set->awcrun[i].phg = nullptr;
  }
  return set;
}
