// TrueType files through the engine's font objects: the input is installed as a face of
// the machine's Fonts folder, realized by the engine at a size and turned, and its
// metrics, glyph set, glyph bitmaps and outlines are read as a driver reads them; then
// the driver's soft-font download takes the file in PCL5 and PCL XL: the check of its
// tables, the data copy, the font headers and a range of glyphs with their parts. A file
// that does not hold together leaves the face out (the engine then realizes its fallback
// face) or is refused by the download; a crash, overrun or leak is a fault.
#include "fuzz_support.h"

#include <standin/engine.h>
#include <standin/machine_layout.h>
#include <standin/registry_store.h>
#include <standin/system.h>
#include <win/engine.h>

#include <support/truetype_writer.h>

#include <driver/alloc.h>
#include <driver/fonts/download.h>
#include <driver/fonts/truetype_download.h>
#include <driver/pdev.h>

#include <memory>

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

// The soft-font download of the file in one language, on a device record of its own
// whose output goes to a printer that keeps nothing.
void Download(FONTOBJ* font, BYTE language) {
  auto pdev = std::make_unique<DriverPdev>();
  std::vector<BYTE> spool(kSpoolBufferSize);
  DriverPdev* p = pdev.get();
  p->spoolBuffer = spool.data();
  p->docState = 1;
  p->outputLanguage = language;
  p->pageCount = 1;
  p->freeMemory = 64u << 20;
  if (!HasTrueTypeTables(p, font)) return;
  p->downloadTable = DriverAlloc(kDownloadTableSize);
  if (!p->downloadTable) return;
  memset(p->downloadTable, 0, kDownloadTableSize);
  auto* table = static_cast<DownloadTable*>(p->downloadTable);
  table->count = 1;
  table->freeSlots = 9;
  DownloadedFont* record = &table->records[0];
  record->fontId = kFirstSoftFontId;
  record->nextPage = 0;
  record->lruNext = record->lruPrev = -1;
  record->dbcs = BYTE(IsDbcsFont(font));
  if (BYTE* data = GetTrueTypeData(record, font)) {
    if (language == kLanguagePcl5) {
      BYTE header[kTrueTypeHeaderBufferSize], cc[kTrueTypeComplementSize];
      if (ULONG size = BuildPclTrueTypeHeader(header, cc, data, font)) {
        if (record->dbcs) {
          SendTrueTypeHeader16(p, header, cc, data, record->fontId, size);
        } else {
          SendTrueTypeHeader15(p, header, cc, data, record->fontId, size);
        }
        record->flags |= kFontHeaderSent;
        record->lastPage = 1;
      }
    }
    for (HGLYPH glyph = 0; glyph < 300; ++glyph) {
      if (language == kLanguagePcl5) {
        DownloadTrueTypeGlyph(p, font, glyph, record, WORD(record->dbcs ? 0x8140 + glyph : glyph + 256), nullptr);
      } else {
        DownloadXlTrueTypeGlyph(p, font, glyph, record, WCHAR(0x4E00 + glyph), nullptr);
      }
    }
    WCHAR codes[2];
    HGLYPH glyphs[2] = {3, 70000};
    CharCodesForGlyphs(font, 1, glyphs, codes);
    CharCodesForGlyphs(font, 2, glyphs, codes);
    ULONG index = 0;
    for (WCHAR c : {u'A', u'\u00e9', u'\uF041', u'\uFFFF'}) GlyphIndexFromCmap(data, c, nullptr, &index);
  }
  for (ULONG i = 0; i < table->count; ++i) {
    BYTE* data = table->records[i].trueTypeData;
    for (ULONG k = i; k < table->count; ++k)
      if (table->records[k].trueTypeData == data) table->records[k].trueTypeData = nullptr;
    DriverFree(data);
  }
  DriverFree(p->downloadTable);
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
  // And written ones: composites, a double-byte face, PCLT, a symbol map of format 0.
  zbtest::TrueTypeDesign composite;
  composite.family = "Fuzz Face";
  composite.glyphs = {{32}, {0, {{2}, {3, 0x0008}}}, {40}, {0, {{2, 0x0080}}}};
  composite.cmap = {{u'A', 1}, {u'g', 3}};
  composite.pclt = true;
  zbtest::TrueTypeDesign wide;
  wide.family = "Fuzz Face";
  wide.codePageRange1 = 1u << 17;
  zbtest::TrueTypeDesign symbol;
  symbol.family = "Fuzz Face";
  symbol.cmapFormat = 0;
  symbol.cmapEncoding = 0;
  symbol.longLoca = true;
  return {std::string(std::istreambuf_iterator<char>(in), {}), zbtest::TrueTypeFile(composite),
          zbtest::TrueTypeFile(wide), zbtest::TrueTypeFile(symbol)};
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
    for (BYTE language : {kLanguagePcl5, kLanguagePclXl}) Download(font, language);
    standin::engine::DeleteFont(font);
  }
  RemoveMachineFile(kFile);
  return 0;
}
