// Sizing and creation of the band bitmap of the raster languages. The band loop that
// sends each band is driven by DrvStartBanding and DrvNextBand.
#include "driver/raster/banding.h"

#include "driver/alloc.h"
#include "driver/driver_functions.h"

namespace {

constexpr ULONG kRasterBandMinimum = 1000000;

LONG TileOrientation(const DriverPdev* p) {
  LONG o = p->pageFormat.resolvedOrientation;
  WORD resolved = p->pageFormat.resolvedPaperId;
  if ((p->modelW26[3] & 0x0008) && resolved >= 19 && resolved <= 38) o = -o;
  return o;
}

ULONG TileRows(const DriverPdev* p) {
  LONG o = TileOrientation(p);
  return (o == 2 || o == -2) ? 512 : 128;
}

LONG TileAlignment(const DriverPdev* p, bool small) {
  LONG h = LONG(p->pageFormat.paperHeight) - p->pageFormat.secondTopMargin - p->pageFormat.topMargin;
  LONG unit = small ? 128 : 512;
  LONG m = h % unit;
  return m > 0 ? m - unit : m;
}

ULONG Pad32(ULONG n) { return n ? 32 - (n % 32) : 0; }

ULONG ExtraRows(const DriverPdev* p) {
  LONG o = TileOrientation(p);
  if (o < 0) {
    LONG a = TileAlignment(p, true);
    return Pad32(ULONG(a < 0 ? -a : a));
  }
  LONG diff = LONG(p->pageFormat.topMargin) - p->pageFormat.secondTopMargin;
  return o > 0 ? Pad32(ULONG(diff < 0 ? -diff : diff)) : 0;
}

LONG BandShift(const DriverPdev* p) {
  LONG o = TileOrientation(p);
  if (o < 0) return TileAlignment(p, true);
  return o > 0 ? LONG(p->pageFormat.secondTopMargin) - p->pageFormat.topMargin : 0;
}

}  // namespace

ULONG RowBytes32(ULONG bits) { return ((bits + 31) / 8) & ~3u; }

ULONG BandMemoryMinimum(const DriverPdev* p) {
  if (p->outputLanguage != kLanguageTiles) return kRasterBandMinimum;
  return RowBytes32(ULONG(p->pageFormat.printableWidth) * 24) * (TileRows(p) + ExtraRows(p));
}

void BandHeightAlign(DriverPdev* p) {
  if (p->bandHeight == p->pageFormat.printableHeight || p->outputLanguage != kLanguageTiles) return;
  ULONG rows = TileRows(p);
  ULONG aligned = (p->bandHeight / rows) * rows;
  if (!aligned) aligned = rows;
  p->bandHeight = WORD(aligned + ExtraRows(p));
}

void ComputeBandCount(DriverPdev* p, ULONG printableHeight) {
  ULONG h = printableHeight, d = p->bandHeight;
  if (p->outputLanguage == kLanguageTiles && p->bandHeight != printableHeight) {
    LONG s = BandShift(p);
    h = printableHeight + ULONG(s < 0 ? -s : s);
    d = p->bandHeight - ExtraRows(p);
  }
  p->bandCount = WORD(d ? (h + d - 1) / d : 1);
}

int CreateBandSurface(DriverPdev* p) {
  if (p->deviceSurface && p->bandSurfObj) return 0;
  ULONG width = p->pageFormat.printableWidth, height = p->pageFormat.printableHeight;
  uint64_t budget = p->bandMemory < BandMemoryMinimum(p) ? BandMemoryMinimum(p) : p->bandMemory;
  if (p->wasReset && !p->bandingSurface) budget = UINT64_MAX;
  ULONG bits = p->colorJob ? 24 : 1;
  ULONG format = p->colorJob ? BMF_24BPP : BMF_1BPP;
  ULONG rowBytes = RowBytes32(width * bits);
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

BOOL WINAPI DrvStartBanding(SURFOBJ* surface, POINTL* origin) {
  DriverPdev* p = PdevOfSurface(surface);
  if (!IsValidPdev(p)) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (p->docState <= 0 || !origin) return FALSE;
  origin->x = origin->y = 0;
  p->currentBand = 1;
  return TRUE;
}

BOOL WINAPI DrvNextBand(SURFOBJ* surface, POINTL* origin) {
  DriverPdev* p = PdevOfSurface(surface);
  if (!IsValidPdev(p)) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (p->docState <= 0 || !origin) return FALSE;
  // The band senders come with the raster output; until then every page is one band.
  origin->x = origin->y = -1;
  p->docState = SHORT(p->docState & ~0x02);
  return TRUE;
}
