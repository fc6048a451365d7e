// The raster output at 600 dpi Letter: SendRasterBand in MB/s of band for text-like rows
// and dithered photo rows, in methods 5 and 1008; each row encoder in MB/s; pages per
// second of a mono page sent in four bands to a printer that takes everything; tiles per
// second in 2 and 4 bits (halftoning and deflate), deflate against raw zlib level 1 of the
// same tile bytes, and a fresh deflate state per tile against a reset one.
#include <driver/output/spool.h>
#include <driver/pdev.h>
#include <driver/raster/band_tiles.h>
#include <driver/raster/halftone.h>
#include <driver/raster/packbits.h>
#include <driver/raster/raster_band.h>
#include <driver/raster/row_encoders.h>
#include <driver/raster/tile_deflate.h>

#include <standin/system.h>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <unistd.h>

namespace {

constexpr LONG kWidth = 4800, kBand = 1575;

struct Machine {
  Machine() {
    root = (std::filesystem::temp_directory_path() / ("zbqrn4-bench-raster-" + std::to_string(getpid()))).string();
    standin::UseSystemRoot(root);
  }
  ~Machine() { std::filesystem::remove_all(root); }
  std::string root;
};

// A device record with an open document and no printer: its writes go nowhere, and each
// band starts with the document open again, so only the driver's own work is measured.
struct Record {
  Record() {
    static Machine machine;
    spool.assign(kSpoolBufferSize, 0);
    memset(&pdev, 0, sizeof pdev);
    pdev.pdevMark = kPdevMarkPortrait;
    pdev.spoolBuffer = spool.data();
    pdev.docState = 1;
    pdev.resolution = 600;
    pdev.pagesPerSheet = 1;
    pdev.pageFormat.printableWidth = pdev.frameWidth = kWidth;
    pdev.pageFormat.printableHeight = pdev.frameHeight = 6300;
    pdev.cursorX = pdev.cursorY = 0xFFFF;
  }
  DriverPdev pdev;
  std::vector<BYTE> spool;
};

struct Band {
  Band(LONG w, LONG h, ULONG format) {
    handle = EngCreateBitmap(SIZEL{w, h}, 0, format, BMF_TOPDOWN, nullptr);
    so = EngLockSurface(handle);
  }
  ~Band() {
    EngUnlockSurface(so);
    EngDeleteSurface(handle);
  }
  HSURF handle;
  SURFOBJ* so;
};

// Text-like rows: white with short black words on every few rows; or a dithered photo:
// a gradient broken by noise.
void FillMono(SURFOBJ* so, bool photo, std::vector<BYTE>& copy) {
  std::mt19937 random(5);
  auto* bits = static_cast<BYTE*>(so->pvBits);
  for (LONG y = 0; y < so->sizlBitmap.cy; ++y) {
    BYTE* row = bits + y * so->lDelta;
    for (LONG i = 0; i < so->lDelta; ++i) {
      if (photo)
        row[i] = BYTE((random() & 0xFF) < BYTE(i * 255 / so->lDelta) ? random() : 0xFF);
      else
        row[i] = (y % 40 < 12 && (i / 9) % 3 != 2) ? BYTE(random() | 0x81) : 0xFF;
    }
  }
  copy.assign(bits, bits + so->cjBits);
}

void Rate(benchmark::State& state, double bytes) {
  state.counters["MB/s"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SendRasterBand(benchmark::State& state) {
  bool photo = state.range(0) != 0;
  Record r;
  r.pdev.modelW26[4] = state.range(1) ? 0x0002 : 0;
  Band band(kWidth, kBand, BMF_1BPP);
  std::vector<BYTE> copy;
  FillMono(band.so, photo, copy);
  r.pdev.bandSurfObj = band.so;
  for (auto _ : state) {
    memcpy(band.so->pvBits, copy.data(), copy.size());  // the sender inverts rows in place
    SendRasterBand(&r.pdev, false);
    r.pdev.spoolCount = 0;
    r.pdev.docState = 1;
  }
  Rate(state, double(copy.size()));
  state.SetLabel(std::string(photo ? "photo" : "text") + (state.range(1) ? ", method 1008" : ", method 5"));
}
BENCHMARK(BM_SendRasterBand)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond);

void BM_Encoder(benchmark::State& state) {
  std::mt19937 random(9);
  std::vector<BYTE> row(600), seed(600), out(2000);
  for (size_t i = 0; i < row.size(); ++i) {
    row[i] = i % 50 < 20 ? BYTE(random()) : 0;
    seed[i] = i % 7 ? row[i] : BYTE(random());
  }
  int which = int(state.range(0));
  for (auto _ : state) {
    int n = which == 0   ? EncodePackBits(row.data(), out.data(), 600)
            : which == 1 ? EncodePackBits16(row.data(), out.data(), 300)
            : which == 2 ? EncodeDeltaRow(row.data(), seed.data(), out.data(), 600, 2000)
                         : TrimWhite24(row.data(), 600);
    benchmark::DoNotOptimize(n);
  }
  Rate(state, 600);
  const char* names[] = {"PackBits", "PackBits16", "delta row", "trim white 24"};
  state.SetLabel(names[which]);
}
BENCHMARK(BM_Encoder)->DenseRange(0, 3);

void BM_MonoPageInFourBands(benchmark::State& state) {
  Record r;
  Band band(kWidth, kBand, BMF_1BPP);
  std::vector<BYTE> copy;
  FillMono(band.so, false, copy);
  r.pdev.bandSurfObj = band.so;
  for (auto _ : state) {
    for (int k = 0; k < 4; ++k) {
      memcpy(band.so->pvBits, copy.data(), copy.size());
      SendRasterBand(&r.pdev, false);
      r.pdev.spoolCount = 0;
      r.pdev.docState = 1;
    r.pdev.docState = 1;
    }
  }
  state.counters["pages/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MonoPageInFourBands)->Unit(benchmark::kMillisecond);

// One band of tile rows of a photo-like 24-bit page, through the tile sender.
void BM_TileBand(benchmark::State& state) {
  bool enhanced = state.range(0) != 0;
  Record r;
  r.pdev.outputLanguage = 5;
  r.pdev.colorJob = 1;
  r.pdev.pageFormat.resolvedOrientation = 1;
  r.pdev.bandHeight = 256;
  r.pdev.pageFormat.printableHeight = 256;
  Band band(kWidth, 256, BMF_24BPP);
  auto* bits = static_cast<BYTE*>(band.so->pvBits);
  for (LONG y = 0; y < 256; ++y)
    for (LONG x = 0; x < kWidth * 3; ++x) bits[y * band.so->lDelta + x] = BYTE((x / 3 + y * 2) % 256);
  r.pdev.bandSurfObj = band.so;
  for (auto _ : state) {
    TileBuffers buffers;
    AllocateTileBuffers(enhanced, &buffers);
    if (enhanced)
      SendBandTilesEnhanced(&r.pdev, 0, &buffers);
    else
      SendBandTiles(&r.pdev, 0, &buffers);
    r.pdev.spoolCount = 0;
    r.pdev.docState = 1;
  }
  // 10 tiles across, 2 tile rows.
  state.counters["tiles/s"] = benchmark::Counter(20, benchmark::Counter::kIsIterationInvariantRate);
  state.SetLabel(enhanced ? "4 bits" : "2 bits");
}
BENCHMARK(BM_TileBand)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

std::vector<BYTE> TileBytes() {
  std::vector<BYTE> tile(16384);
  for (size_t i = 0; i < tile.size(); ++i) tile[i] = BYTE((i % 128) < 64 ? 0x00 : (i * 37) >> 3);
  return tile;
}

// deflate of one tile as the driver does it: 0 the driver's call (a fresh state in the
// pool), 1 raw zlib level 1 with the same settings and a fresh state, 2 one state reset
// between tiles.
void BM_TileDeflate(benchmark::State& state) {
  Record r;
  std::vector<BYTE> tile = TileBytes(), out(16557);
  int kind = int(state.range(0));
  z_stream kept{};
  if (kind == 2) deflateInit2(&kept, 1, Z_DEFLATED, -14, 6, Z_DEFAULT_STRATEGY);
  for (auto _ : state) {
    if (kind == 0) {
      benchmark::DoNotOptimize(CompressTile(tile.data(), ULONG(tile.size()), out.data(), ULONG(out.size())));
      continue;
    }
    z_stream fresh{};
    z_stream& z = kind == 1 ? fresh : kept;
    if (kind == 1) deflateInit2(&z, 1, Z_DEFLATED, -14, 6, Z_DEFAULT_STRATEGY);
    z.next_in = tile.data();
    z.avail_in = uInt(tile.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    if (kind == 1)
      deflateEnd(&z);
    else
      deflateReset(&z);
  }
  if (kind == 2) deflateEnd(&kept);
  state.counters["tiles/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
  const char* names[] = {"driver (pool, fresh state)", "raw zlib, fresh state", "raw zlib, reset state"};
  state.SetLabel(names[kind]);
}
BENCHMARK(BM_TileDeflate)->DenseRange(0, 2);

}  // namespace
