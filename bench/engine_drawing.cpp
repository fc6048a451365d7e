// The stand-in engine's own drawing at 600 dpi page width: blits into a 4,800 x 1,000
// band of 1 and 24 bits per pixel, fills of a page-size ellipse and a 1,000-vertex
// polygon, and glyphs at 12 and 72 points, rendered first and taken from the cache.
#include <standin/engine.h>
#include <standin/system.h>
#include <win/engine.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <unistd.h>

using namespace standin::engine;

namespace {

// At 600 dpi the width is 8 inches and the page height 11 inches.
constexpr LONG kWidth = 4800, kBand = 1000, kPage = 6600;

struct Machine {
  Machine() {
    root = (std::filesystem::temp_directory_path() / ("zbqrn4-bench-" + std::to_string(getpid()))).string();
    standin::UseSystemRoot(root);
  }
  ~Machine() { std::filesystem::remove_all(root); }
  std::string root;
};
Machine& TheMachine() {
  static Machine m;
  return m;
}

struct Bitmap {
  // A stride of 0 and null bits leave the row size and the memory to the engine. The surface stays
  // locked so that the benchmarks can use its SURFOBJ and write to its bits directly.
  Bitmap(ULONG format, LONG w, LONG h) {
    handle = EngCreateBitmap(SIZEL{w, h}, 0, format, BMF_TOPDOWN, nullptr);
    so = EngLockSurface(handle);
  }
  ~Bitmap() { EngDeleteSurface(handle); }
  HSURF handle;
  SURFOBJ* so;
};

// Takes the pixels of a single round; the counter kind multiplies by the rounds and divides by the
// time. A 4,800 x 1,000 band counts as 4.8 Mpixels a round.
void Rate(benchmark::State& state, double pixels) {
  state.counters["Mpixels/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Blit1bpp(benchmark::State& state) {
  // 0xF0F0 paints the brush and needs no source, so it is passed null; 0xCCCC copies the source;
  // 0xAAF0 pairs the brush for the foreground with an untouched destination for the background.
  ROP4 rop = ROP4(state.range(0));
  Bitmap band(BMF_1BPP, kWidth, kBand), source(BMF_1BPP, kWidth, kBand);
  memset(source.so->pvBits, 0x5A, source.so->cjBits);
  BRUSHOBJ* black = CreateSolidBrush(nullptr, 0);
  RECTL rect{0, 0, kWidth, kBand};
  POINTL zero{0, 0};
  for (auto _ : state)
    EngBitBlt(band.so, rop == 0xF0F0 ? nullptr : source.so, nullptr, nullptr, nullptr, &rect, &zero, nullptr, black,
              &zero, rop);
  Rate(state, double(kWidth) * kBand);
  DeleteBrush(black);
}
BENCHMARK(BM_Blit1bpp)->Arg(0xF0F0)->Arg(0xCCCC)->Arg(0xAAF0)->Unit(benchmark::kMillisecond);

void BM_Gray8Source(benchmark::State& state) {
  // The argument is the target's depth: 1 gives a one-bit band, anything else 24 bits.
  ULONG format = state.range(0) == 1 ? BMF_1BPP : BMF_24BPP;
  Bitmap band(format, kWidth, kBand), gray(BMF_8BPP, kWidth, kBand);
  // As 7 is odd, 256 bytes in a row take all 256 values, so the whole translation table is used.
  for (ULONG i = 0; i < gray.so->cjBits; ++i) static_cast<BYTE*>(gray.so->pvBits)[i] = BYTE(i * 7);
  std::vector<ULONG> grays(256);
  // Repeats the gray level in all three colour bytes: 128 becomes 0x808080.
  for (ULONG i = 0; i < 256; ++i) grays[i] = i * 0x010101u;
  XLATEOBJ* xlate = CreateXlate(grays);
  RECTL rect{0, 0, kWidth, kBand};
  POINTL zero{0, 0};
  for (auto _ : state) EngCopyBits(band.so, gray.so, nullptr, xlate, &rect, &zero);
  Rate(state, double(kWidth) * kBand);
  DeleteXlate(xlate);
}
BENCHMARK(BM_Gray8Source)->Arg(1)->Arg(24)->Unit(benchmark::kMillisecond);

// Takes over the path and deletes it, so callers must not use it afterwards. The rate is based on
// the whole page, not on the area the shape covers.
void Fill(benchmark::State& state, PATHOBJ* path) {
  Bitmap page(BMF_1BPP, kWidth, kPage);
  BRUSHOBJ* black = CreateSolidBrush(nullptr, 0);
  for (auto _ : state) EngFillPath(page.so, path, nullptr, black, nullptr, 0x0D0D, FP_WINDINGMODE);
  Rate(state, double(kWidth) * kPage);
  DeleteBrush(black);
  EngDeletePath(path);
}

void BM_FillPageEllipse(benchmark::State& state) {
  PATHOBJ* path = CreatePath();
  // Path coordinates have four fraction bits, hence the factor 16: the right edge of 4,800 pixels
  // is 76,800.
  PathAddEllipse(path, RECTFX{0, 0, kWidth * 16, kPage * 16});
  Fill(state, path);
}
BENCHMARK(BM_FillPageEllipse)->Unit(benchmark::kMillisecond);

void BM_FillPolygon1000(benchmark::State& state) {
  std::vector<POINTFIX> points;
  for (int i = 0; i < 1000; ++i) {
    // Odd vertices lie on the larger radius and even ones on the smaller, which makes a star with
    // 1,000 slanted edges. Around the centre (2400, 3300) it reaches at most 2,300 across and 2300
    // * 1.4 = 3,220 down, so it stays on the page.
    double a = i * 2 * M_PI / 1000, r = (i & 1) ? 2300 : 1800;
    points.push_back(POINTFIX{FIX((2400 + r * std::cos(a)) * 16), FIX((3300 + r * 1.4 * std::sin(a)) * 16)});
  }
  PATHOBJ* path = CreatePath();
  PathAddPolygon(path, points);
  Fill(state, path);
}
BENCHMARK(BM_FillPolygon1000)->Unit(benchmark::kMillisecond);

// Glyphs of the printable ASCII range at a point size (600 dpi); "first" realizes the font
// anew each round, so every glyph is rendered; "cached" asks a font that has them all.
void BM_Glyphs(benchmark::State& state) {
  // Called for its effect alone: the system root has to be set before a font is realized.
  TheMachine();
  LONG points = LONG(state.range(0));
  bool cached = state.range(1);
  LOGFONTW lf{};
  // Points to pixels at 600 dpi: 12 points give -100 and 72 give -600. The minus sign asks for the
  // character height instead of the cell height.
  lf.lfHeight = -points * 600 / 72;
  // 32 bytes are exactly the 15 letters and spaces of the name and its terminator, at two bytes
  // each.
  memcpy(lf.lfFaceName, u"Times New Roman", 32);
  FONTOBJ* kept = RealizeFont(lf);
  std::vector<HGLYPH> glyphs;
  // Characters 33 to 126, which leaves out the space and makes 94 glyphs.
  for (char16_t c = 33; c < 127; ++c) glyphs.push_back(GlyphOfCharacter(kept, c));
  auto all = [&](FONTOBJ* font) {
    for (HGLYPH g : glyphs) {
      PVOID out;
      benchmark::DoNotOptimize(FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &g, &out));
    }
  };
  // Renders every glyph once before the clock starts, so the cached case finds them all in this
  // font.
  all(kept);
  for (auto _ : state) {
    if (cached) {
      all(kept);
    } else {
      // Realizing and deleting the font are inside the timing of the uncached case.
      FONTOBJ* font = RealizeFont(lf);
      all(font);
      DeleteFont(font);
    }
  }
  state.counters["glyphs/s"] =
      benchmark::Counter(double(glyphs.size()), benchmark::Counter::kIsIterationInvariantRate);
  DeleteFont(kept);
}
BENCHMARK(BM_Glyphs)->ArgsProduct({{12, 72}, {0, 1}})->ArgNames({"points", "cached"});

}  // namespace
