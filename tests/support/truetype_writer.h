// TrueType files for tests: a small font built from a design (glyphs, metrics, a
// character map of format 0 or 4 on (3, 1) or (3, 0), PCLT or not, composites, a
// double-byte code page), collections of such fonts, and the means to break any field
// of the result. Installing a file makes it an engine face of the machine.
#pragma once

#include <win/base.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zbtest {

struct TtComponent {
  TtComponent(WORD g, WORD f = 0x0001 | 0x0002) : glyph(g), flags(f) {}  // default: word x/y offsets
  WORD glyph;
  WORD flags;
};

struct TtGlyphDesign {
  TtGlyphDesign(int s = 0, std::vector<TtComponent> parts = {}, WORD a = 1200, SHORT lsb = 100)
      : size(s), components(std::move(parts)), advance(a), leftSideBearing(lsb) {}
  int size = 0;                          // 0: an empty glyph; else a simple glyph padded to this size
  std::vector<TtComponent> components;   // non-empty: a composite glyph
  WORD advance = 1200;
  SHORT leftSideBearing = 100;
};

struct TrueTypeDesign {
  std::string family = "Fixture Sans";
  std::string style = "Regular";
  WORD unitsPerEm = 2048;
  SHORT xMin = -100, yMin = -400, xMax = 1800, yMax = 1900;
  std::vector<TtGlyphDesign> glyphs;     // empty: .notdef, space and 'A'..'Z' (glyphs 3..28)
  std::map<WORD, WORD> cmap;             // character -> glyph; empty: ' ' -> 2, 'A'.. -> 3..
  int cmapFormat = 4;                    // 4 or 0
  int cmapEncoding = 1;                  // 1 (Unicode) or 0 (symbol)
  bool pclt = false;
  bool fixedPitch = false;
  bool longLoca = false;
  WORD numberOfHMetrics = 0;             // 0: one per glyph
  WORD weightClass = 400;
  BYTE panose[10] = {2, 11, 6, 4, 2, 2, 2, 2, 2, 4};
  DWORD codePageRange1 = 1;              // bit 0: Latin 1; bit 17: Japanese (a double-byte face)
  std::string cvt = std::string(4, '\x01'), fpgm = "\xB0\x01\x21\xB0\x01\x21",
              prep = "\xB1\x01\x02\x21\x21\xB1\x01\x02\x21\x21";
};

// The table directory of a file (of the font at `fontOffset`): tag -> {offset, length}.
struct TtTable {
  uint32_t offset = 0, length = 0;
};
std::map<std::string, TtTable> TrueTypeTables(const std::string& file, uint32_t fontOffset = 0);

std::string TrueTypeFile(const TrueTypeDesign& design);
// A collection ("ttcf") of whole font files.
std::string TrueTypeCollection(const std::vector<std::string>& fonts);

// Big-endian writes into a file: at an absolute offset, or into a table at an offset.
void Poke16(std::string& file, uint32_t at, uint16_t value);
void Poke32(std::string& file, uint32_t at, uint32_t value);
void PokeTable16(std::string& file, const std::string& tag, uint32_t at, uint16_t value, uint32_t fontOffset = 0);
void PokeTable32(std::string& file, const std::string& tag, uint32_t at, uint32_t value, uint32_t fontOffset = 0);
// The directory entry of a table: its offset (field 2) or length (field 3) set.
void PokeDirectory(std::string& file, const std::string& tag, int field, uint32_t value, uint32_t fontOffset = 0);
uint16_t Peek16(const std::string& file, uint32_t at);
uint32_t Peek32(const std::string& file, uint32_t at);

// The glyph bytes a design's glyph has in the file.
std::string GlyphBytes(const std::string& file, uint16_t glyph, uint32_t fontOffset = 0);

// The font of the download tests. Glyphs: 0 .notdef, 1 space, 2..27 'A'..'Z', 28 ('&')
// a composite of 2 and 3, 29 ('#') 40,000 bytes, 30 ('!') for a test to break, 31 ('%')
// a composite with a part past numGlyphs, 32 ('*') a composite that contains itself,
// 33 (U+AC00) and 34 (U+0E01) for double-byte codes, 230 ('~', on glyph page 1); 240 in all.
TrueTypeDesign GlyphTestDesign(const std::string& family);

// Writes the file into the machine's Fonts folder as `fileName` and registers it under
// the given face names (several for a collection), then re-reads the engine's font list.
void InstallTrueTypeFace(const std::vector<std::string>& faces, const std::string& fileName, const std::string& bytes);

}  // namespace zbtest
