// The geometry of the halftoned tiles. The grid starts at the page's first row (or above
// it, by the band shift) for the upright directions and is aligned from the bottom of the
// page area for the alternate ones; each later band starts its grid where the band before
// ended it.
#include "driver/raster/tile_geometry.h"

namespace {

LONG CeilDiv(LONG a, LONG b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }

LONG Normalized(LONG code) { return code == 2 || code == -1 || code == -2 ? code : 1; }

bool IsEnvelopeTurn(const DriverPdev* p) {
  WORD id = p->pageFormat.resolvedPaperId;
  return (p->modelW26[3] & 0x0008) && id >= 19 && id <= 38;
}

// A run of tiles over the page columns [0, width) starting at `start` (0 or left of it)
// and stepping right by `unit`.
void ColumnsRight(LONG start, LONG width, LONG unit, LONG& first, LONG& step, LONG& count) {
  first = start;
  step = unit;
  count = CeilDiv(-start + width, unit);
}

// A run of tiles over [0, width), each at its rightmost column, aligned so that a tile
// ends at column right - 1, stepping left by `unit` while a tile reaches column 0.
void ColumnsLeft(LONG right, LONG width, LONG unit, LONG& first, LONG& step, LONG& count) {
  first = right - 1;
  if (first < width - 1) first += unit * CeilDiv(width - 1 - first, unit);
  step = -unit;
  count = first >= 0 ? first / unit + 1 : 0;
}

}  // namespace

LONG TilePad(LONG n) { return n ? 32 - LONG(ULONG(n) & 31u) : 0; }

LONG TileOrientation(const DriverPdev* p) {
  LONG o = Normalized(p->pageFormat.resolvedOrientation);
  return IsEnvelopeTurn(p) ? -o : o;
}

LONG TileRows(const DriverPdev* p) {
  LONG o = TileOrientation(p);
  return o == 2 || o == -2 ? kTileWidth : kTileHeight;
}

LONG TileAlignment(const DriverPdev* p, bool small) {
  const PaperFormat& f = p->pageFormat;
  LONG h = LONG(f.paperHeight) - f.secondTopMargin - f.topMargin;
  LONG unit = small ? kTileHeight : kTileWidth;
  LONG m = h % unit;
  return m > 0 ? m - unit : m;
}

LONG BandShift(const DriverPdev* p) {
  LONG o = TileOrientation(p);
  if (o < 0) return TileAlignment(p, o == -1);
  // A second printable area that starts below the first does not move the grid: it starts
  // at the higher of the two tops.
  LONG s = LONG(p->pageFormat.secondTopMargin) - p->pageFormat.topMargin;
  return s < 0 ? s : 0;
}

LONG BandExtraRows(const DriverPdev* p) { return TilePad(-BandShift(p)); }

TileGrid LayTileGrid(const DriverPdev* p, LONG o, LONG bandY, LONG bandHeight) {
  const PaperFormat& f = p->pageFormat;
  TileGrid g;
  g.orientation = o;
  LONG width = f.printableWidth, printableHeight = f.printableHeight;
  LONG rowUnit = o == 2 || o == -2 ? kTileWidth : kTileHeight;
  LONG columnUnit = rowUnit == kTileWidth ? kTileHeight : kTileWidth;
  LONG s = BandShift(p), e = BandExtraRows(p);
  bool first = p->currentBand <= 1;
  // A page of one band covers all its rows from the grid's start.
  bool whole = p->currentBand == 0 || p->bandCount < 2;
  LONG left = LONG(f.secondLeftMargin) - f.leftMargin;
  LONG xs = left < 0 ? left : 0;
  LONG rightEdge = LONG(f.paperWidth) - f.leftMargin - f.secondLeftMargin;

  // The grid along the page's rows: its first row, step and count.
  LONG rowFirst, rowStep, rowCount;
  if (o > 0) {
    rowStep = rowUnit;
    if (first) {
      LONG rows = whole ? bandHeight : bandHeight + s - e;
      rowFirst = s;
      rowCount = CeilDiv(rows - s, rowUnit);
    } else {
      rowFirst = bandY + e;
      LONG end = bandY + bandHeight;
      while (end > printableHeight + rowUnit) end -= rowUnit;
      rowCount = CeilDiv(end - rowFirst, rowUnit);
    }
  } else {
    rowStep = -rowUnit;
    if (first) {
      LONG rows = whole ? bandHeight : bandHeight + s - e;
      rowCount = CeilDiv(rows - s, rowUnit);
      rowFirst = s + rowUnit * rowCount - 1;
    } else {
      rowFirst = bandY + bandHeight - 1;
      rowCount = CeilDiv(bandHeight - e, rowUnit);
    }
  }
  if (rowCount < 0) rowCount = 0;

  LONG colFirst, colStep, colCount;
  if (o == 1 || o == -2)
    ColumnsRight(xs, width, columnUnit, colFirst, colStep, colCount);
  else
    ColumnsLeft(rightEdge, width, columnUnit, colFirst, colStep, colCount);

  // u runs along a tile row, v across the tile rows.
  if (o == 1 || o == -1) {
    g.uFirst = colFirst, g.uStep = colStep, g.uCount = colCount;
    g.vFirst = rowFirst, g.vStep = rowStep, g.vCount = rowCount;
  } else {
    g.uFirst = rowFirst, g.uStep = rowStep, g.uCount = rowCount;
    g.vFirst = colFirst, g.vStep = colStep, g.vCount = colCount;
  }
  return g;
}
