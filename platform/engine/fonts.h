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

// Bytes a driver may read but not write: page-aligned memory made read-only once filled,
// so a driver that writes into the engine's font file or IFIMETRICS faults at once.
class ReadOnlyBlock {
 public:
  ReadOnlyBlock() = default;
  ReadOnlyBlock(const ReadOnlyBlock&) = delete;
  ReadOnlyBlock& operator=(const ReadOnlyBlock&) = delete;
  ~ReadOnlyBlock();
  // Copies the bytes in and seals them; false when no memory could be had.
  bool Assign(const BYTE* bytes, size_t size);
  BYTE* data() const { return static_cast<BYTE*>(block_); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  void* block_ = nullptr;
  size_t size_ = 0, mapped_ = 0;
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
  ReadOnlyBlock ifi;       // engine faces
  XFORML xform{};
  XFORMOBJ* xo = nullptr;
  std::map<HGLYPH, Glyph> glyphs;
};

EngineFont* FontOf(FONTOBJ* font);
// The glyph's data in the asked form (FO_GLYPHBITS or FO_PATHOBJ), or null.
GLYPHDATA* GlyphFor(EngineFont* font, HGLYPH glyph, ULONG mode);

}  // namespace standin::engine::internal
