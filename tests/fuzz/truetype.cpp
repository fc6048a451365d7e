// TrueType files through the engine's font objects: the input is installed as a face of
// the machine's Fonts folder, realized by the engine at a size and turned, and its
// metrics, glyph set, glyph bitmaps and outlines are read as a driver reads them. A file
// that does not hold together leaves the face out (the engine then realizes its fallback
// face); a crash, overrun or leak is a fault.
#include "fuzz_support.h"

#include <standin/engine.h>
#include <standin/machine_layout.h>
#include <standin/registry_store.h>
#include <standin/system.h>
#include <win/engine.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

const std::string kFile = "C:\\WINDOWS\\Fonts\\FUZZ.TTF";

void ReadGlyphs(FONTOBJ* font) {
  FONTOBJ_pifi(font);
  FONTOBJ_pxoGetXform(font);
  if (FD_GLYPHSET* set = FONTOBJ_pfdg(font)) (void)set->cGlyphsSupported;
  ULONG size = 0;
  FONTOBJ_pvTrueTypeFontFile(font, &size);
  for (char16_t c : {u'A', u'g', u'\u00e9', u'W', u'\u20ac'}) {
    HGLYPH glyph = standin::engine::GlyphOfCharacter(font, c);
    GLYPHDATA* bits = nullptr;
    if (FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &glyph, reinterpret_cast<PVOID*>(&bits)) && bits && bits->gdf.pgb) {
      const GLYPHBITS* g = bits->gdf.pgb;
      size_t row = (size_t(g->sizlBitmap.cx) + 7) / 8;
      volatile BYTE sum = 0;
      for (size_t i = 0; i < row * size_t(g->sizlBitmap.cy); ++i) sum = BYTE(sum + g->aj[i]);
    }
    GLYPHDATA* outline = nullptr;
    if (FONTOBJ_cGetGlyphs(font, FO_PATHOBJ, 1, &glyph, reinterpret_cast<PVOID*>(&outline)) && outline &&
        outline->gdf.ppo) {
      PATHDATA data{};
      PATHOBJ_vEnumStart(outline->gdf.ppo);
      for (int batches = 0; batches < 100000 && PATHOBJ_bEnum(outline->gdf.ppo, &data); ++batches) {
      }
    }
  }
}

}  // namespace

namespace zbfuzz {

void SetUp() {
  standin::registry::SetString(standin::kFontsKey, "Fuzz Face (TrueType)", "FUZZ.TTF");
}

std::vector<std::string> Seeds() {
  // The smallest TrueType file the machine came with.
  fs::path smallest;
  for (const auto& entry : fs::directory_iterator(standin::MapPath(std::string_view("C:\\WINDOWS\\Fonts")))) {
    std::string name = entry.path().filename().string();
    if (name.size() < 4 || (name.substr(name.size() - 4) != ".ttf" && name.substr(name.size() - 4) != ".TTF")) continue;
    if (name == "FUZZ.TTF") continue;
    if (smallest.empty() || fs::file_size(entry.path()) < fs::file_size(smallest)) smallest = entry.path();
  }
  Check(!smallest.empty(), "the machine has no TrueType file");
  std::ifstream in(smallest, std::ios::binary);
  return {std::string(std::istreambuf_iterator<char>(in), {})};
}

}  // namespace zbfuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zbfuzz;
  WriteMachineFile(kFile, {reinterpret_cast<const char*>(data), size});
  standin::engine::ReloadFontList();
  for (const XFORML& transform : {XFORML{0.02f, 0, 0, 0.02f, 0, 0}, XFORML{0.5f, 0.3f, -0.3f, 0.5f, 0, 0}}) {
    FONTOBJ* font = standin::engine::RealizeFont(u"Fuzz Face", transform);
    if (!font) continue;
    ReadGlyphs(font);
    standin::engine::DeleteFont(font);
  }
  RemoveMachineFile(kFile);
  return 0;
}
