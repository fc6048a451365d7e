// Sizing and creation of the band bitmap of the raster languages, and the band loop that
// the engine drives with DrvStartBanding and DrvNextBand: each band is sent when the
// engine has drawn it, and the page ends after its last band.
#include "driver/raster/banding.h"


#include <algorithm>

#include "driver/alloc.h"
#include "driver/driver_functions.h"
#include "driver/fonts/device_fonts.h"
#include "driver/fonts/download.h"
#include "driver/job/page_setup.h"
#include "driver/output/spool.h"
#include "driver/raster/band_tiles.h"
#include "driver/raster/raster_band.h"
#include "driver/raster/raster_block.h"
#include "driver/raster/tile_geometry.h"

namespace {

constexpr ULONG kRasterBandMinimum = 1000000;

bool TileBands(const DriverPdev* p) { return p->outputLanguage == kLanguageTiles; }
bool HalftonedTiles(const DriverPdev* p) { return TileBands(p) && p->colorJob; }

// A band whose rows cannot go out as raster rows (too wide for one block) is no band.
bool RowsCanBeSent(const DriverPdev* p, ULONG rowBytes) {
  // Halftoned tiles are exempt because their rows are cut into tile widths. Other colour rows are
  // measured at 3 bytes a pixel without padding, monochrome rows with it.
  return HalftonedTiles(p) || RowFitsABlock(p->colorJob ? ULONG(p->pageFormat.printableWidth) * 3 : rowBytes);
}

// Only an invalid record sets the engine's error code; a stopped job or a null origin gives null
// without one.
DriverPdev* CheckedBandRecord(SURFOBJ* surface, POINTL* origin) {
  DriverPdev* p = PdevOfSurface(surface);
  if (!IsValidPdev(p)) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return p->docState > 0 && origin ? p : nullptr;
}

}  // namespace

// Rounds a row up to whole 32-bit words: 2400 bits give 300 bytes, 2401 give 304.
ULONG RowBytes32(ULONG bits) { return ((bits + 31) / 8) & ~3u; }

// For tiles, the least useful band is one tile's rows plus the extra rows, counted at 24 bits a
// pixel even for a monochrome job.
ULONG BandMemoryMinimum(const DriverPdev* p) {
  if (!TileBands(p)) return kRasterBandMinimum;
  return RowBytes32(ULONG(p->pageFormat.printableWidth) * 24) * ULONG(TileRows(p) + BandExtraRows(p));
}

// Makes a tile band a whole number of tiles plus the extra rows; a band of the full page stays as
// it is. With 128 tile rows and 32 extra rows, 1000 becomes 7 * 128 + 32 = 928, and 100 grows to
// 160, so the memory check has to come after this.
void BandHeightAlign(DriverPdev* p) {
  if (p->bandHeight == p->pageFormat.printableHeight || !TileBands(p)) return;
  ULONG rows = ULONG(TileRows(p));
  ULONG aligned = (p->bandHeight / rows) * rows;
  if (!aligned) aligned = rows;
  p->bandHeight = WORD(std::min<ULONG>(aligned + ULONG(BandExtraRows(p)), 0xFFFF));
}

// Must agree with TileBandOffset, where tile band k, from the second on, ends at k * (bandHeight -
// extra) + shift. The count is the smallest k that reaches the page end: for 6400 rows, height
// 928, 32 extra rows and shift -32, it is 6432 / 896 rounded up, 8.
void ComputeBandCount(DriverPdev* p, ULONG printableHeight) {
  ULONG h = printableHeight, d = p->bandHeight;
  if (TileBands(p) && p->bandHeight != printableHeight) {
    h = printableHeight + ULONG(-BandShift(p));
    d = p->bandHeight > ULONG(BandExtraRows(p)) ? p->bandHeight - ULONG(BandExtraRows(p)) : 0;
  }
  p->bandCount = WORD(d ? std::min<ULONG>((h + d - 1) / d, 0xFFFF) : 1);
}

int CreateBandSurface(DriverPdev* p) {
  if (p->deviceSurface && p->bandSurfObj) return 0;
  ULONG width = p->pageFormat.printableWidth, height = p->pageFormat.printableHeight;
  uint64_t budget = std::max(p->bandMemory, BandMemoryMinimum(p));
  // With no limit, the whole page is tried first and smaller bands follow only if the engine
  // refuses it.
  if (p->wasReset && !p->bandingSurface) budget = UINT64_MAX;
  ULONG bits = p->colorJob ? 24 : 1;
  ULONG format = p->colorJob ? BMF_24BPP : BMF_1BPP;
  ULONG rowBytes = RowBytes32(width * bits);
  if (!width || !RowsCanBeSent(p, rowBytes)) return kNoBandFits;
  // Tries the page whole, then halves, thirds and so on. Each try overwrites bandHeight and
  // bandCount, so after a failure they hold the last attempt. The product is taken in 64 bits so
  // that a large page cannot wrap below the budget.
  for (ULONG i = 1; i <= height / 128 + 1; ++i) {
    p->bandHeight = WORD(height / i);
    BandHeightAlign(p);
    ComputeBandCount(p, height);
    if (!p->bandHeight || uint64_t(rowBytes) * p->bandHeight > budget) continue;
    SIZEL size{LONG(width), LONG(p->bandHeight)};
    HBITMAP bitmap = EngCreateBitmap(size, LONG(rowBytes), format, BMF_TOPDOWN, nullptr);
    if (!bitmap) continue;
    SURFOBJ* locked = nullptr;
    HSURF device = nullptr;
    if (EngAssociateSurface(bitmap, p->engineDevice, 0) && (locked = EngLockSurface(bitmap)) &&
        (device = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(p), size, format))) {
      // The record takes the handles only when the three steps have succeeded; otherwise the
      // bitmap is unlocked, then deleted, and the next height is tried. The bitmap stays locked
      // until DeleteBandSurface.
      p->bandBitmap = bitmap;
      p->bandSurfObj = locked;
      p->deviceSurface = device;
      return 0;
    }
    if (locked) EngUnlockSurface(locked);
    EngDeleteSurface(bitmap);
  }
  return kNoBandFits;
}

void DeleteBandSurface(DriverPdev* p) {
  if (p->bandSurfObj) EngUnlockSurface(p->bandSurfObj);
  if (p->bandBitmap) EngDeleteSurface(p->bandBitmap);
  p->bandSurfObj = nullptr;
  p->bandBitmap = nullptr;
  DriverFree(p->bandBuffer);
  p->bandBuffer = nullptr;
}

// Bands count from 1. With height 928, 32 extra rows and shift -32, bands 1, 2 and 3 start at rows
// 0, 832 and 1728: later bands advance by 896 and so overlap by the extra rows.
void TileBandOffset(POINTL* origin, const DriverPdev* p, ULONG band) {
  origin->x = origin->y = 0;
  if (p->bandCount < 2) return;
  LONG k = LONG(std::clamp<ULONG>(band, 1, p->bandCount));
  origin->y = LONG(p->bandHeight) * (k - 1);
  if (TileBands(p) && k >= 2) origin->y += BandShift(p) - BandExtraRows(p) * k;
}

void DecidePageSkip(DriverPdev* p) {
  // Skips a page when its parity differs from that of alternatePages: 1 prints odd pageCount
  // values, 2 even ones, and 0 prints both.
  p->skipThisPage = p->alternatePages ? BYTE((p->pageCount ^ p->alternatePages) & 1) : 0;
}

// currentBand starts at 1, so three bands allow two steps and the third call ends the page. A
// skipped page ends at its first call.
bool BandStep(DriverPdev* p) {
  LONG k = LONG(p->bandPending) - (p->skipThisPage ? 1 : 0);
  if (p->currentBand < p->bandCount && k > 0 && !p->skipThisPage) {
    ++p->currentBand;
    p->bandActive = 1;
    return true;
  }
  p->bandActive = 0;
  return false;
}

bool NextBandOrigin(DriverPdev* p, POINTL* origin) {
  if (!BandStep(p)) {
    // An origin of (-1, -1) tells the engine that no band is left.
    origin->x = origin->y = -1;
    return false;
  }
  TileBandOffset(origin, p, p->currentBand);
  p->bandTop = WORD(std::max<LONG>(0, origin->y));
  return true;
}

bool SendBand(DriverPdev* p) {
  // Counted before the empty-band return, since BandStep advances only when bandPending is above
  // zero.
  ++p->bandPending;
  if (!(p->pageMarks & kBandDrawn)) {
    p->pageMarks |= kBandSkippedEmpty;
    return true;
  }
  if (!p->skipThisPage && p->docState > 0) {
    // The tile buffers come first: a band that cannot be sent writes nothing.
    TileBuffers buffers;
    // This depth test must stay the same as the one that picks the sender below, which takes over
    // the buffers and frees them.
    if (HalftonedTiles(p) && !AllocateTileBuffers(p->imageEnhanceType == 7, &buffers)) {
      EngSetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return false;
    }
    FlushSpool(p);
    POINTL origin;
    TileBandOffset(&origin, p, p->currentBand);
    SetCursorY(p, SHORT(origin.y));
    if (p->pagesPerSheet > 1) SetCursorX(p, SHORT(origin.x));
    // A pattern left selected would colour the raster, so solid foreground is selected again and
    // the cache follows.
    if (p->pclPatternState.patternCache) {
      p->pclPatternState.patternCache = 0;
      WriteSpoolText(p, "\x1B*v0T");
    }
    if (!p->colorJob)
      SendRasterBand(p, false);
    else if (HalftonedTiles(p) && p->imageEnhanceType == 7)
      SendBandTilesEnhanced(p, origin.y, &buffers);
    else if (HalftonedTiles(p))
      SendBandTiles(p, origin.y, &buffers);
    else
      SendColorRasterBand(p);
  }
  // Raster output moves the printer's cursor, so the recorded position no longer holds.
  p->cursorX = p->cursorY = 0xFFFF;
  if (p->bandSurfObj) {
    RECTL all{0, 0, p->bandSurfObj->sizlBitmap.cx, p->bandSurfObj->sizlBitmap.cy};
    // The same bitmap takes the next band, which must start out white.
    EngEraseSurface(p->bandSurfObj, &all, 0xFFFFFFFF);
  }
  p->pageMarks = WORD(p->pageMarks & ~(kBandDrawn | kBandSkippedEmpty));
  if (HalftonedTiles(p)) {
    // Queued text follows the tiles because they print opaque and would cover text written
    // earlier.
    ReplayQueuedText(p);
    // The band's fonts may go again to make room for the next band's.
    ClearSelectedFlags(p);
  }
  return true;
}

BOOL WINAPI DrvStartBanding(SURFOBJ* surface, POINTL* origin) {
  DriverPdev* p = CheckedBandRecord(surface, origin);
  if (!p) return FALSE;
  origin->x = origin->y = 0;
  p->currentBand = 1;
  p->bandTop = 0;
  DecidePageSkip(p);
  return TRUE;
}

// Sends the band just drawn, then moves on or ends the page. With skipPages set, neither SendBand
// nor EndPage runs, but the queued text is still freed at the end.
BOOL WINAPI DrvNextBand(SURFOBJ* surface, POINTL* origin) {
  DriverPdev* p = CheckedBandRecord(surface, origin);
  if (!p) return FALSE;
  if (!p->skipPages && !SendBand(p)) {
    origin->x = origin->y = -1;
    return FALSE;
  }
  // Sending may itself have stopped the job; the engine then gets the end-of-bands origin with
  // TRUE, without EndPage.
  if (p->docState <= 0) {
    origin->x = origin->y = -1;
    return TRUE;
  }
  if (!NextBandOrigin(p, origin)) {
    if (!p->skipPages) EndPage(p);
    // Tested again because EndPage can also stop the job, and a stopped state must not be turned
    // back into a running one.
    if (p->docState > 0) {
      FlushSpool(p);
      p->docState = SHORT((p->docState & ~0x02) | kPageEndedByBands);
    }
    FreeQueuedText(p);
  }
  return TRUE;
}
