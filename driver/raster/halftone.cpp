// The eight halftoning routines over one core: a run read with a step through the band,
// its screen cells followed along the page, its levels written with a step into the tile.
#include "driver/raster/halftone.h"

#include "driver/raster/tile_screens.h"

namespace {

using namespace screens;

// Turns runs of 24-bit band pixels into 2-bit or 4-bit tile pixels. Every run goes through one
// template: trailing white is cut, then each remaining pixel is reduced to a darkness, compared
// with its screen cell and packed into the tile. The row and column routines differ only in depth
// and in the steps they pass for source, screen cell and tile. No state is kept between calls.
constexpr LONG kPixelBytes = 3;

// The % operator keeps the sign of v, so a negative remainder is lifted into 0 to m - 1: -1 with m
// = 8 gives 7.
LONG Residue(LONG v, LONG m) {
  LONG r = v % m;
  return r < 0 ? r + m : r;
}

// The weights add up to 16, so white gives 0 and black 255; pure red gives 255 - 1275 / 16 = 176.
BYTE Darkness(const BYTE* px) { return BYTE(255 - (5 * px[0] + 9 * px[1] + 2 * px[2]) / 16); }

struct Depth2 {
  static constexpr int kBits = 2;
  static constexpr LONG kRows = kScreen2[0], kColumns = kScreen2[1];
  static BYTE Level(BYTE darkness, LONG cellRow, LONG cellColumn) {
    size_t cell = size_t(cellRow) * kColumns + size_t(cellColumn);
    int d = int(darkness) - kScreen2[kHeader + cell];
    if (d < 0) return 0;
    if (d > 12) return 3;
    // curve[0] is the number of entries and the levels follow it; a distance past the last entry
    // takes level 3.
    const BYTE* curve = kScreen2 + kCurveArea2 + kScreen2[kCurvePlane2 + cell];
    return d < curve[0] ? curve[1 + d] : 3;
  }
};

struct Depth4 {
  static constexpr int kBits = 4;
  static constexpr LONG kRows = kScreen4[0], kColumns = kScreen4[1];
  static BYTE Level(BYTE darkness, LONG cellRow, LONG cellColumn) {
    size_t cell = size_t(cellRow) * kColumns + size_t(cellColumn);
    BYTE level = 0;
    // The first plane sets the highest bit: passing only planes 0 and 2 gives 8 + 2 = 10.
    for (size_t plane = 0; plane < 4; ++plane)
      if (darkness >= kScreen4[kHeader + plane * kCells4 + cell]) level |= BYTE(8 >> plane);
    return level;
  }
};

// Reads `run` stepping `sourceStep` bytes, with the screen cell moving by (dColumn, dRow)
// a pixel, and writes each level `tileStep` tile pixels after the one before.
template <class D>
bool Halftone(const HalftoneRun& run, LONG sourceStep, LONG dColumn, LONG dRow, LONG tileStep) {
  LONG count = TrimWhitePixelsStep(run.first, run.count, sourceStep);
  bool prints = false;
  LONG cellRow = Residue(run.row, D::kRows), cellColumn = Residue(run.column, D::kColumns);
  const BYTE* px = run.first;
  LONG index = run.index;
  for (LONG k = 0; k < count; ++k) {
    BYTE level = D::Level(Darkness(px), cellRow, cellColumn);
    if (level) {
      prints = true;
      LONG bit = index * D::kBits;
      // The leftmost pixel takes the high bits. At 2 bits, index 5 starts at bit 10: byte 1, shift
      // 8 - 2 - 2 = 4. The OR needs the tile cleared beforehand.
      run.tile[bit >> 3] |= BYTE(level << (8 - D::kBits - (bit & 7)));
    }
    px += sourceStep;
    index += tileStep;
    // A step of -1 from cell 0 wraps to the last cell.
    cellRow = Residue(cellRow + dRow, D::kRows);
    cellColumn = Residue(cellColumn + dColumn, D::kColumns);
  }
  return prints;
}

}  // namespace

LONG TrimWhitePixels(const BYTE* row, LONG count) { return TrimWhitePixelsStep(row, count, kPixelBytes); }

LONG TrimWhitePixelsStep(const BYTE* start, LONG count, LONG step) {
  for (LONG n = count; n > 0; --n) {
    const BYTE* px = start + int64_t(n - 1) * step;
    if (px[0] != 0xFF || px[1] != 0xFF || px[2] != 0xFF) return n;
  }
  return 0;
}

BYTE HalftoneLevel2(BYTE r, BYTE g, BYTE b, LONG column, LONG row) {
  const BYTE px[3] = {r, g, b};
  return Depth2::Level(Darkness(px), Residue(row, Depth2::kRows), Residue(column, Depth2::kColumns));
}

BYTE HalftoneLevel4(BYTE r, BYTE g, BYTE b, LONG column, LONG row) {
  const BYTE px[3] = {r, g, b};
  return Depth4::Level(Darkness(px), Residue(row, Depth4::kRows), Residue(column, Depth4::kColumns));
}

bool HalftoneRow2(const HalftoneRun& r) { return Halftone<Depth2>(r, kPixelBytes, 1, 0, 1); }
bool HalftoneRow4(const HalftoneRun& r) { return Halftone<Depth4>(r, kPixelBytes, 1, 0, 1); }
bool HalftoneRowReverse2(const HalftoneRun& r) { return Halftone<Depth2>(r, -kPixelBytes, -1, 0, 1); }
bool HalftoneRowReverse4(const HalftoneRun& r) { return Halftone<Depth4>(r, -kPixelBytes, -1, 0, 1); }
bool HalftoneColumnUp2(const HalftoneRun& r) { return Halftone<Depth2>(r, -r.stride, 0, -1, 1); }
bool HalftoneColumnUp4(const HalftoneRun& r) { return Halftone<Depth4>(r, -r.stride, 0, -1, 1); }
bool HalftoneColumnDown2(const HalftoneRun& r) {
  // A tile step of 512 pixels lands in the same column one tile row lower.
  return Halftone<Depth2>(r, -kPixelBytes, -1, 0, kTilePixelsPerRow);
}
bool HalftoneColumnDown4(const HalftoneRun& r) {
  return Halftone<Depth4>(r, -kPixelBytes, -1, 0, kTilePixelsPerRow);
}
