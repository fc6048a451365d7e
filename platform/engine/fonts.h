// The engine's fonts, shared by the font list, the realized fonts, strings and text
// drawing: a realized font's record behind its FONTOBJ and the glyphs it has made.
#pragma once

#include "drawing_objects.h"

#include <map>
#include <memory>

namespace standin::engine::internal {

struct FaceData;  // a loaded font file and its FreeType face

struct Glyph {
  GLYPHDATA bitsData{};
  GLYPHDATA pathData{};
  std::vector<BYTE> bits;  // GLYPHBITS
  bool haveBits = false;
  bool bitsRefused = false;
  EnginePath* path = nullptr;
};

struct EngineFont {
  FONTOBJ fo{};
  uint32_t magic = kFontMagic;
  bool device = false;
  bool raster = false;  // glyph bits only: no outlines, no file
  HDEV hdev = nullptr;
  IFIMETRICS* driverIfi = nullptr;
  FD_GLYPHSET* driverGlyphSet = nullptr;
  std::shared_ptr<FaceData> face;
  void* ftFace = nullptr;  // this realization's own FreeType face
  std::vector<BYTE> ifi;   // engine faces
  XFORML xform{};
  XFORMOBJ* xo = nullptr;
  std::map<HGLYPH, Glyph> glyphs;
};

EngineFont* FontOf(FONTOBJ* font);
// The glyph's data in the asked form (FO_GLYPHBITS or FO_PATHOBJ), or null.
GLYPHDATA* GlyphFor(EngineFont* font, HGLYPH glyph, ULONG mode);

}  // namespace standin::engine::internal
