// The tile senders. The compression method in force is known only within a band, so each
// band starts with it unknown and its first tile always selects its method.
#include "driver/raster/band_tiles.h"

#include <algorithm>
#include <cstring>

#include "driver/alloc.h"
#include "driver/output/spool.h"
#include "driver/pcl5/print_model.h"
#include "driver/raster/band_view.h"
#include "driver/raster/halftone.h"
#include "driver/raster/tile_deflate.h"
#include "driver/raster/tile_geometry.h"

namespace {

// Spare bytes behind the tile's pixels; they also enter the size of the compressed buffer.
constexpr ULONG kTileSlack = 10;
constexpr int kMethodUnknown = -1, kMethodRaw = 0, kMethodDeflate = 1009;

using HalftoneFn = bool (*)(const HalftoneRun&);

// One halftoning routine for each way a tile is walked: row for orientation 1, reverse for -1, up
// for -2, down for the remaining case. Both tables below must keep this order.
struct Routines {
  HalftoneFn row, reverse, up, down;
};
constexpr Routines kRoutines2{HalftoneRow2, HalftoneRowReverse2, HalftoneColumnUp2, HalftoneColumnDown2};
constexpr Routines kRoutines4{HalftoneRow4, HalftoneRowReverse4, HalftoneColumnUp4, HalftoneColumnDown4};

// One band's reads: the band bitmap and the page rows and columns it can give.
struct Source {
  BandView band;
  LONG bandY = 0;
  LONG rowLow = 0, rowHigh = 0;  // page rows [rowLow, rowHigh) inside the band and the page
  LONG columns = 0;              // page columns [0, columns) inside the band and the page
  // Takes page coordinates already clipped to the bounds above: with bandY 832, page row 900 is
  // band row 68. The factor 3 needs a 24-bit band.
  const BYTE* Pixel(LONG column, LONG row) const { return band.Row(row - bandY) + int64_t(column) * 3; }
};

// Fills the tile at (u, v) in the grid's direction; true when a pixel of it prints.
bool FillTile(const Source& s, const Routines& r, LONG o, LONG u, LONG v, BYTE* tile) {
  bool prints = false;
  HalftoneRun run;
  run.tile = tile;
  run.stride = s.band.stride;
  // The call stands left of the || so that it still runs once an earlier run has printed; swapped,
  // the rest of the tile would stay unfilled.
  auto go = [&](HalftoneFn fn) { prints = fn(run) || prints; };
  if (o == 1 || o == -1) {
    for (LONG j = 0; j < kTileHeight; ++j) {
      LONG row = o == 1 ? v + j : v - j;
      if (row < s.rowLow || row >= s.rowHigh) continue;
      // With 1000 columns, orientation 1 and u = 512 give i from 0 to 487; orientation -1 and u =
      // 100 give i from 0 to 100, which reads columns 100 down to 0.
      LONG i0 = o == 1 ? std::max<LONG>(0, -u) : std::max<LONG>(0, u - (s.columns - 1));
      LONG i1 = o == 1 ? std::min<LONG>(kTileWidth, s.columns - u) : std::min<LONG>(kTileWidth, u + 1);
      if (i1 <= i0) continue;
      run.column = o == 1 ? u + i0 : u - i0;
      run.row = row;
      run.first = s.Pixel(run.column, row);
      run.count = i1 - i0;
      run.index = j * kTileWidth + i0;
      go(o == 1 ? r.row : r.reverse);
    }
  } else if (o == -2) {
    for (LONG j = 0; j < kTileHeight; ++j) {
      LONG column = v + j;
      if (column < 0 || column >= s.columns) continue;
      LONG i0 = std::max<LONG>(0, u - (s.rowHigh - 1)), i1 = std::min<LONG>(kTileWidth, u - s.rowLow + 1);
      if (i1 <= i0) continue;
      run.column = column;
      run.row = u - i0;
      run.first = s.Pixel(column, run.row);
      run.count = i1 - i0;
      run.index = j * kTileWidth + i0;
      go(r.up);
    }
  } else {
    // Here a run goes down a tile column: i fixes the page row while j walks the page columns
    // leftwards from v. Page rows grow with i, so the first one at rowHigh ends the loop.
    LONG j0 = std::max<LONG>(0, v - (s.columns - 1)), j1 = std::min<LONG>(kTileHeight, v + 1);
    for (LONG i = 0; i < kTileWidth && j1 > j0; ++i) {
      LONG row = u + i;
      if (row < s.rowLow) continue;
      if (row >= s.rowHigh) break;
      run.column = v - j0;
      run.row = row;
      run.first = s.Pixel(run.column, row);
      run.count = j1 - j0;
      run.index = j0 * kTileWidth + i;
      go(r.down);
    }
  }
  return prints;
}

void SendTile(DriverPdev* p, LONG o, LONG u, LONG v, const TileBuffers& b, int& method) {
  // Overwriting the recorded position first keeps a stale value from matching the new one.
  auto x = [p](LONG value) {
    p->cursorX = 0xFFFF;
    SetCursorX(p, SHORT(value));
  };
  auto y = [p](LONG value) {
    p->cursorY = 0xFFFF;
    SetCursorY(p, SHORT(value));
  };
  // For 1 and -1, u is a page column; otherwise it is a page row. The position goes out before the
  // print direction, because a PCL rotation also turns the axes of later cursor moves.
  if (o == 1 || o == -1) {
    x(u);
    y(v);
  } else {
    y(u);
    x(v);
  }
  if (o == -1) WriteSpoolText(p, "\x1B&a180P");
  if (o == -2) WriteSpoolText(p, "\x1B&a90P");
  if (o == 2) WriteSpoolText(p, "\x1B&a270P");
  WriteSpoolText(p, "\x1B*r128t512S");
  WriteSpoolText(p, "\x1B*r1A");
  ULONG packed = CompressTile(b.tile, b.tileBytes, b.compressed, b.compressedSize);
  // A result of 0, or one no smaller than the tile (16384 bytes at 2 bits), sends the tile raw.
  bool deflated = packed && packed < b.tileBytes;
  int wanted = deflated ? kMethodDeflate : kMethodRaw;
  // Tiles that go deflate, deflate, raw write two selections, 1009 and then 0.
  if (method != wanted) WriteSpoolFormat(p, "\x1B*b%dM", LONG(wanted));
  method = wanted;
  ULONG n = deflated ? packed : b.tileBytes;
  WriteSpoolFormat(p, "\x1B*b%uW", n);
  WriteSpool(p, deflated ? b.compressed : b.tile, n);
  WriteSpoolText(p, "\x1B*rB");
  if (o != 1) WriteSpoolText(p, "\x1B&a0P");
}

void SendTiles(DriverPdev* p, LONG bandY, TileBuffers* b, const Routines& routines) {
  BandView band = ViewOf(p->bandSurfObj);
  const PaperFormat& f = p->pageFormat;
  SelectPaletteSlot(p, kGroupDevice, nullptr, 0, false, true, 0);
  for (const char* command : {"\x1B*r0F", "\x1B*v0S", "\x1B*v0T", "\x1B*v1O", "\x1B*v1N"}) WriteSpoolText(p, command);
  p->pclPatternState.patternOpaque = 1;
  SetPclRop(p, 204);

  LONG o = TileOrientation(p);
  Source s;
  s.band = band;
  s.bandY = bandY;
  // A band of 928 rows starting at page row -32 gives page rows 0 to 895.
  s.rowLow = std::max<LONG>(0, bandY);
  s.rowHigh = std::min<LONG>(f.printableHeight, bandY + band.height);
  s.columns = std::min<LONG>(f.printableWidth, band.width);
  TileGrid g = LayTileGrid(p, o, bandY, p->bandHeight);
  int method = kMethodUnknown;
  // A job that stops midway or a band without bits only ends the loops; the buffers are still
  // freed and the transparency modes still put back.
  for (LONG a = 0; a < g.vCount && p->docState > 0 && band.bits; ++a) {
    LONG v = g.vFirst + a * g.vStep;
    for (LONG c = 0; c < g.uCount && p->docState > 0; ++c) {
      LONG u = g.uFirst + c * g.uStep;
      memset(b->tile, 0, b->tileBytes);
      if (FillTile(s, routines, o, u, v, b->tile)) SendTile(p, o, u, v, *b, method);
    }
  }
  FreeTileBuffers(b);
  WriteSpoolText(p, "\x1B*v0O");
  WriteSpoolText(p, "\x1B*v0N");
  p->pclPatternState.patternOpaque = 0;
}

}  // namespace

bool AllocateTileBuffers(bool enhanced, TileBuffers* b) {
  *b = TileBuffers{};
  b->bits = enhanced ? 4 : 2;
  b->tileBytes = ULONG(kTileWidth * b->bits / 8 * kTileHeight);
  ULONG tileBuffer = b->tileBytes + kTileSlack;
  // Room for data that grows when packed: at 2 bits, 16384 + 10 + 163 = 16557 bytes.
  b->compressedSize = tileBuffer + tileBuffer / 100;
  b->tile = static_cast<BYTE*>(DriverAlloc(tileBuffer));
  b->compressed = b->tile ? static_cast<BYTE*>(DriverAlloc(b->compressedSize)) : nullptr;
  if (b->compressed) return true;
  FreeTileBuffers(b);
  return false;
}

void FreeTileBuffers(TileBuffers* b) {
  DriverFree(b->tile);
  DriverFree(b->compressed);
  b->tile = b->compressed = nullptr;
}

// The routines must match the depth the buffers were allocated for: a 4-bit tile needs 32768
// bytes, twice the 2-bit size.
void SendBandTiles(DriverPdev* p, LONG bandY, TileBuffers* b) { SendTiles(p, bandY, b, kRoutines2); }
void SendBandTilesEnhanced(DriverPdev* p, LONG bandY, TileBuffers* b) { SendTiles(p, bandY, b, kRoutines4); }
