// Soft-font glyphs mapped and downloaded through MapGlyphToDownloadedCode at 600 dpi, as
// TrueType outlines (PCL5: one format-15 font, symbol sets per glyph page; PCL XL: a page
// font per 224 glyphs) and as bitmaps (PCL5 format-20 page fonts, PCL XL bitmap page
// fonts): cold, a new document each time (headers and every glyph sent), and warm (every
// glyph already on the printer). Glyphs per second, and the bytes each glyph cost cold
// (headers included).
#include "null_printer_machine.h"

#include <driver/alloc.h>
#include <driver/fonts/device_fonts.h>
#include <driver/fonts/download.h>
#include <driver/output/spool.h>
#include <driver/pdev.h>

#include <standin/machine_layout.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

struct Setup {
  NullPrinterMachine machine{"soft-fonts"};
  FONTOBJ* font = nullptr;
  std::vector<HGLYPH> glyphs;  // the glyphs of U+0020 to U+024F the face has
  Setup() {
    standin::SeedFonts(true);
    standin::engine::ReloadFontList();
    const float s = 100.0f / 2048;  // 12 points at 600 dpi
    font = standin::engine::RealizeFont(u"Liberation Sans", XFORML{s, 0, 0, s, 0, 0});
    for (char16_t c = 0x20; c < 0x250; ++c)
      if (HGLYPH g = standin::engine::GlyphOfCharacter(font, c)) glyphs.push_back(g);
  }
};
Setup& Machine() {
  static Setup setup;
  return setup;
}

struct Device {
  std::unique_ptr<DriverPdev> pdev = std::make_unique<DriverPdev>();
  std::vector<BYTE> spool = std::vector<BYTE>(kSpoolBufferSize);
  const bool outlines;
  Device(BYTE language, bool asOutlines) : outlines(asOutlines) {
    DriverPdev* p = pdev.get();
    p->spoolBuffer = spool.data();
    p->docState = 1;
    p->outputLanguage = language;
    p->ttOption = outlines ? DMTT_DOWNLOAD_OUTLINE : 2;  // 2: every font as bitmaps
    p->resolution = 600;
    p->pageCount = 1;
    p->pagesPerSheet = 1;
    p->freeMemory = 64u << 20;
    p->cursorX = p->cursorY = 0xFFFF;
    NewTable();
  }
  ~Device() { FreeDownloadedFonts(pdev.get()); }
  // A new document on a new device: nothing on the printer.
  void NewTable() {
    DriverPdev* p = pdev.get();
    FreeDownloadedFonts(p);
    p->nextFontId = kSoftFontIdBase;
    p->lruHead = p->lruTail = -1;
    p->freeMemory = 64u << 20;
    p->downloadTable = DriverAlloc(kDownloadTableSize);
    memset(p->downloadTable, 0, kDownloadTableSize);
    static_cast<DownloadTable*>(p->downloadTable)->freeSlots = 10;
    ResetDownloadedFonts(p);
  }
  void MapAll(const Setup& s) {
    DriverPdev* p = pdev.get();
    if (outlines && p->outputLanguage == kLanguagePcl5) DownloadFontIfNeeded(p, s.font, nullptr);
    for (HGLYPH g : s.glyphs) {
      WORD code = 0;
      benchmark::DoNotOptimize(MapGlyphToDownloadedCode(p, s.font, g, 0, &code, 0, nullptr));
    }
  }
};

void BM_SoftFontGlyphs(benchmark::State& state) {
  Setup& s = Machine();
  const bool outlines = state.range(0) != 0;
  const BYTE language = BYTE(state.range(1));
  const bool warm = state.range(2) != 0;
  Device device(language, outlines);
  // One cold pass for the bytes per glyph (and, warm, to put every glyph on the printer).
  uint64_t before = standin::engine::NullPrinterBytes();
  device.MapAll(s);
  FlushSpool(device.pdev.get());
  double coldBytes = double(standin::engine::NullPrinterBytes() - before) / double(s.glyphs.size());
  for (auto _ : state) {
    if (!warm) device.NewTable();
    device.MapAll(s);
    if (device.pdev->spoolCount > kSpoolBufferSize / 2) FlushSpool(device.pdev.get());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(s.glyphs.size()));
  state.counters["glyphs per second"] =
      benchmark::Counter(double(state.iterations()) * double(s.glyphs.size()), benchmark::Counter::kIsRate);
  state.counters["bytes per glyph cold"] = coldBytes;
}
BENCHMARK(BM_SoftFontGlyphs)
    ->ArgNames({"outlines", "language", "warm"})
    ->ArgsProduct({{1, 0}, {kLanguagePcl5, kLanguagePclXl}, {0, 1}});

}  // namespace
