// Image output at 600 dpi into a printer that takes every write, in image rows and
// target pixels per second: PclImageHalftoned of a 24-bit 2,400 x 3,000 photo onto a
// mono page at twice its size, PclImage1bpp of 4,800-pixel one-bit rows, and of 24-bit
// rows PclColorImageScaled (the printer scales) and XlImage to RGB and to gray.
#include <driver/draw/bitmap_output.h>
#include <driver/pcl5/images.h>
#include <driver/pclxl/xl_image.h>
#include <driver/pdev.h>

#include "null_printer_machine.h"

#include <standin/engine.h>
#include <standin/system.h>

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstring>
#include <filesystem>

using namespace standin::engine;

namespace {

struct Record {
  Record(BYTE language, bool colour, WORD w30 = 0) {
    // Static, so the first Record sets up the machine for all of them and the null printer stays
    // in force until the program exits.
    static NullPrinterMachine machine("image");
    // The pdev keeps a raw pointer to this buffer. The vector must not be resized afterwards, and
    // a copied Record would still point at the buffer of the first.
    spool.assign(kSpoolBufferSize, 0);
    // The pdev is filled in by hand instead of by the driver, so everything not set below must
    // start as 0.
    memset(&pdev, 0, sizeof pdev);
    pdev.pdevMark = kPdevMarkPortrait;
    pdev.spoolBuffer = spool.data();
    pdev.docState = 3;
    pdev.resolution = 600;
    pdev.brightness = 2;
    pdev.outputLanguage = language;
    pdev.ditherMode = 1;
    pdev.colorJob = colour;
    pdev.modelW26[4] = w30;
    // The frame equals the printable area, 8 by 10.5 inches at 600 dpi.
    pdev.pageFormat.printableWidth = pdev.frameWidth = 4800;
    pdev.pageFormat.printableHeight = pdev.frameHeight = 6300;
    pdev.pagesPerSheet = 1;
  }
  DriverPdev pdev;
  std::vector<BYTE> spool;
};

// An engine bitmap of a photo-like gradient, or of text-like one-bit rows.
struct Source {
  Source(ULONG format, LONG w, LONG h) {
    handle = EngCreateBitmap(SIZEL{w, h}, 0, format, BMF_TOPDOWN, nullptr);
    so = EngLockSurface(handle);
    auto* bits = static_cast<BYTE*>(so->pvBits);
    for (LONG y = 0; y < h; ++y) {
      BYTE* row = bits + int64_t(y) * so->lDelta;
      // Runs over the full stride, so the padding at the end of a row is filled too. In the first
      // one-bit row, bytes 0 to 2 are 0x81, bytes 3 to 14 are 0xFF, and byte 15 starts the pattern
      // again. In the other formats the value wraps at 256: x = 100, y = 10 gives 310, stored as
      // 54.
      for (LONG x = 0; x < LONG(so->lDelta); ++x)
        row[x] = format == BMF_1BPP ? BYTE((x / 3 + y / 7) % 5 ? 0xFF : 0x81) : BYTE(x * 3 + y);
    }
  }
  // The surface is unlocked before the bitmap behind it is deleted.
  ~Source() {
    EngUnlockSurface(so);
    EngDeleteSurface(handle);
  }
  HBITMAP handle;
  SURFOBJ* so;
};

// Both numbers are for one round, and they count different things: rows of the source and pixels
// of the target. The halftoned photo has 3,000 rows but 28.8 million pixels.
void Report(benchmark::State& state, double rows, double pixels) {
  state.counters["rows/s"] = benchmark::Counter(rows, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["pixels/s"] = benchmark::Counter(pixels, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PclImageHalftoned(benchmark::State& state) {
  Record r(kLanguagePcl5, false);
  Source photo(BMF_24BPP, 2400, 3000);
  XLATEOBJ* xlate = CreateDirectXlate(PAL_BGR);
  // The target is twice the source in both directions, so a source pixel covers four on the page.
  RECTL target{0, 0, 4800, 6000}, source{0, 0, 2400, 3000};
  for (auto _ : state) {
    if (PclImageHalftoned(&r.pdev, photo.so, nullptr, xlate, &target, &source, COLORONCOLOR, true, 0xCCCC, false,
                          false, false) < 0)
      state.SkipWithError("no work bitmap");
    // Drops what the call left in the spool buffer, so that every round starts with an empty one.
    r.pdev.spoolCount = 0;
  }
  DeleteXlate(xlate);
  Report(state, 3000, 4800.0 * 6000);
}
BENCHMARK(BM_PclImageHalftoned)->Unit(benchmark::kMillisecond);

void BM_PclImage1bpp(benchmark::State& state) {
  Record r(kLanguagePcl5, false);
  Source logo(BMF_1BPP, 4800, 1000);
  // Maps a 0 bit to black and a 1 bit to white.
  XLATEOBJ* xlate = CreateXlate({0x000000, 0xFFFFFF});
  RECTL target{0, 0, 4800, 1000};
  POINTL from{0, 0};
  for (auto _ : state) {
    // Takes a start point in place of a source rectangle: the rows are output at their own size,
    // one source pixel for one target pixel.
    PclImage1bpp(&r.pdev, logo.so, nullptr, xlate, &target, &from, nullptr, 0xCCCC, false);
    r.pdev.spoolCount = 0;
  }
  DeleteXlate(xlate);
  Report(state, 1000, 4800.0 * 1000);
}
BENCHMARK(BM_PclImage1bpp)->Unit(benchmark::kMillisecond);

void BM_PclColorImageScaled(benchmark::State& state) {
  // Differs from the PCL5 records above in being a colour job and in the model word 0x0020.
  Record r(kLanguagePcl5, true, 0x0020);
  Source photo(BMF_24BPP, 2400, 1000);
  XLATEOBJ* xlate = CreateDirectXlate(PAL_BGR);
  RECTL target{0, 0, 4800, 2000}, source{0, 0, 2400, 1000};
  for (auto _ : state) {
    PclColorImageScaled(&r.pdev, photo.so, nullptr, xlate, &target, &source, COLORONCOLOR, true, 0xCCCC, false,
                        false);
    r.pdev.spoolCount = 0;
  }
  DeleteXlate(xlate);
  Report(state, 1000, 4800.0 * 2000);
}
BENCHMARK(BM_PclColorImageScaled)->Unit(benchmark::kMillisecond);

// range(0): 1 RGB (a colour job of a model with RGB images), 0 gray.
void BM_XlImage(benchmark::State& state) {
  bool rgb = state.range(0) != 0;
  // The colour flag and the model word change together: 1 gives a colour job with 0x0200, 0 clears
  // both.
  Record r(kLanguagePclXl, rgb, rgb ? 0x0200 : 0);
  Source photo(BMF_24BPP, 2400, 1000);
  XLATEOBJ* xlate = CreateDirectXlate(PAL_BGR);
  // Doubled in both directions, so 1,000 source rows fill 2,000 rows of the page; the report still
  // counts the 1,000.
  RECTL target{0, 0, 4800, 2000}, source{0, 0, 2400, 1000};
  for (auto _ : state) {
    if (XlImage(&r.pdev, photo.so, nullptr, nullptr, xlate, nullptr, nullptr, &target, &source, nullptr,
                COLORONCOLOR, true) < 0)
      state.SkipWithError("no row buffer");
    r.pdev.spoolCount = 0;
  }
  DeleteXlate(xlate);
  Report(state, 1000, 4800.0 * 2000);
}
BENCHMARK(BM_XlImage)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
