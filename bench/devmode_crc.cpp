// Cost of stamping and checking the settings record's checksum, which every hand-out of
// a printer's settings pays.
#include <benchmark/benchmark.h>
#include <common/devmode.h>

#include <cstring>

static void BM_DevmodeCrcMatches(benchmark::State& state) {
  DriverDevmode dm;
  memset(&dm, 0x5A, sizeof dm);
  StampDevmodeCrc(&dm);
  for (auto _ : state) benchmark::DoNotOptimize(DevmodeCrcMatches(&dm));
}
BENCHMARK(BM_DevmodeCrcMatches);
