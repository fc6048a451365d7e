// Vector output and brushes at 600 dpi, on a device record whose printer takes every
// write: SendPathOutline in points per second for a 100,000-point polyline and a
// 30,000-segment Bezier path, in HP-GL/2 and PCL XL; DrvDitherColor in cells per second;
// PclRealizeBrush of a 32 x 32 pattern of 24 bits per pixel into the monochrome cell and
// for PCL XL, in brushes per second.
#include <driver/bodies.h>
#include <driver/draw/vector_path.h>
#include <driver/driver_functions.h>
#include <driver/pdev.h>

#include "null_printer_machine.h"

#include <standin/engine.h>
#include <standin/system.h>

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cmath>
#include <cstring>
#include <filesystem>

using namespace standin::engine;

namespace {

struct Record {
  explicit Record(BYTE language) {
    static NullPrinterMachine machine("vector");
    spool.assign(kSpoolBufferSize, 0);
    memset(&pdev, 0, sizeof pdev);
    pdev.pdevMark = kPdevMarkPortrait;
    pdev.spoolBuffer = spool.data();
    pdev.docState = 1;
    pdev.resolution = 600;
    pdev.brightness = 2;
    pdev.outputLanguage = language;
    pdev.ditherMode = 1;
  }
  DriverPdev pdev;
  std::vector<BYTE> spool;
};

// A zigzag polyline of n points, or a figure of n Bezier segments, within a Letter page.
PATHOBJ* MakePath(bool bezier, ULONG n) {
  PATHOBJ* path = CreatePath();
  auto at = [](ULONG i) { return POINTFIX{FIX((300 + (i * 37) % 4200) * 16), FIX((300 + (i * 91) % 6000) * 16)}; };
  PathMoveTo(path, at(0));
  std::vector<POINTFIX> points;
  for (ULONG i = 1; i <= (bezier ? 3 * n : n - 1); ++i) points.push_back(at(i));
  if (bezier)
    PathBezierTo(path, points.data(), ULONG(points.size()));
  else
    PathLineTo(path, points.data(), ULONG(points.size()));
  PathCloseFigure(path);
  return path;
}

void BM_SendPathOutline(benchmark::State& state) {
  BYTE language = BYTE(state.range(0));
  bool bezier = state.range(1) != 0;
  ULONG n = bezier ? 30000 : 100000;
  Record r(language);
  PATHOBJ* path = MakePath(bezier, n);
  for (auto _ : state) {
    if (!SendPathOutline(&r.pdev, path, nullptr, nullptr)) state.SkipWithError("outline refused");
    r.pdev.spoolCount = 0;
  }
  state.counters["points/s"] =
      benchmark::Counter(double(bezier ? 3 * n + 1 : n), benchmark::Counter::kIsIterationInvariantRate);
  EngDeletePath(path);
}
BENCHMARK(BM_SendPathOutline)
    ->ArgNames({"language", "bezier"})
    ->Args({kLanguagePcl5, 0})
    ->Args({kLanguagePcl5, 1})
    ->Args({kLanguagePclXl, 0})
    ->Args({kLanguagePclXl, 1})
    ->Unit(benchmark::kMillisecond);

void BM_DrvDitherColor(benchmark::State& state) {
  Record r(kLanguagePcl5);
  ULONG cell[32];
  ULONG color = 0;
  for (auto _ : state) {
    DrvDitherColor(reinterpret_cast<DHPDEV>(&r.pdev), DM_DEFAULT, color, cell);
    color = (color + 0x030507) & 0xFFFFFF;
    benchmark::DoNotOptimize(cell);
  }
  state.counters["cells/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DrvDitherColor);

void BM_PclRealizeBrush(benchmark::State& state) {
  BYTE language = BYTE(state.range(0));
  Record r(language);
  HSURF handle = EngCreateBitmap(SIZEL{32, 32}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr);
  SURFOBJ* pattern = EngLockSurface(handle);
  auto* bits = static_cast<BYTE*>(pattern->pvBits);
  for (ULONG i = 0; i < pattern->cjBits; ++i) bits[i] = BYTE(i * 29);
  XLATEOBJ* xlate = CreateDirectXlate(PAL_BGR);
  BRUSHOBJ* brush = CreatePatternBrush(nullptr, pattern, xlate);
  for (auto _ : state) {
    // Each realization takes a new record of the brush in place of the last.
    if (!PclRealizeBrush(&r.pdev, brush, nullptr, pattern, nullptr, xlate, HS_DDI_MAX))
      state.SkipWithError("realization refused");
  }
  state.counters["brushes/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
  DeleteBrush(brush);
  DeleteXlate(xlate);
  EngUnlockSurface(pattern);
  EngDeleteSurface(handle);
}
BENCHMARK(BM_PclRealizeBrush)->ArgNames({"language"})->Arg(kLanguagePcl5)->Arg(kLanguagePclXl);

}  // namespace
