// Brush realization and dithering: DrvDitherColor, the printer-language body of
// DrvRealizeBrush, the conversion of pattern surfaces into the brush record, and the
// monochrome pattern dithered into the record's cell. Every size is worked out in 64
// bits before the engine is asked for the record, and every colour of a pattern goes
// through the colour translation, so no pattern or translation is read past its end.
#include "driver/draw/brushes.h"

#include <cstring>

#include "driver/bodies.h"
#include "driver/draw/dither.h"
#include "driver/driver_functions.h"
#include "driver/pcl5/images.h"
#include "driver/pclxl/pclxl_encoder.h"

namespace {

constexpr ULONG kMaxHatch = HS_DDI_MAX - 1;
// Patterns of PCL5 are cut to this size, and the monochrome cell repeats at most 32.
constexpr LONG kPcl5PatternLimit = 16;
// The largest pattern side PCL XL can describe.
constexpr LONG kXlPatternLimit = 65535;

bool ValidFormat(ULONG format) { return format >= BMF_1BPP && format <= BMF_32BPP; }

ULONG BitsPerPixel(ULONG format) {
  static constexpr ULONG kBits[] = {0, 1, 4, 8, 16, 24, 32};
  return format < 7 ? kBits[format] : 0;
}

// The raw value of pixel (x, y) of a surface (row y from its first scan line).
ULONG PixelOf(const SURFOBJ* s, LONG x, LONG y) {
  const BYTE* row = static_cast<const BYTE*>(s->pvScan0) + int64_t(y) * s->lDelta;
  switch (s->iBitmapFormat) {
    case BMF_1BPP: return (row[x / 8] >> (7 - x % 8)) & 1;
    case BMF_4BPP: return (x & 1) ? row[x / 2] & 0x0F : row[x / 2] >> 4;
    case BMF_8BPP: return row[x];
    case BMF_16BPP: return ULONG(row[2 * x]) | ULONG(row[2 * x + 1]) << 8;
    case BMF_24BPP: return ULONG(row[3 * x]) | ULONG(row[3 * x + 1]) << 8 | ULONG(row[3 * x + 2]) << 16;
    default: {
      const BYTE* p = row + 4 * size_t(x);
      return ULONG(p[0]) | ULONG(p[1]) << 8 | ULONG(p[2]) << 16 | ULONG(p[3]) << 24;
    }
  }
}

bool UsablePattern(const SURFOBJ* s) {
  return s && s->pvScan0 && ValidFormat(s->iBitmapFormat) && s->sizlBitmap.cx > 0 && s->sizlBitmap.cy > 0;
}

RealizedBrush* AllocRecord(BRUSHOBJ* brush, uint64_t size) {
  if (size > 0xFFFFFFFFu) {
    EngSetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto* b = static_cast<RealizedBrush*>(BRUSHOBJ_pvAllocRbrush(brush, ULONG(size)));
  if (!b) {
    EngSetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  memset(b, 0, size_t(size));
  return b;
}

void SetCellBit(BYTE* cell, LONG x, LONG y, bool white) {
  BYTE mask = BYTE(0x80 >> (x % 8));
  BYTE& byte = cell[y * 4 + x / 8];
  byte = white ? BYTE(byte | mask) : BYTE(byte & ~mask);
}

// A monochrome pattern dithered into the cell: kind 3, brush code 256.
BOOL RealizeMonoPattern(DriverPdev* p, BRUSHOBJ* brush, SURFOBJ* pattern, XLATEOBJ* xlate) {
  RealizedBrush* b = AllocRecord(brush, kRealizedBrushSize);
  if (!b) return FALSE;
  b->kind = kBrushPattern;
  b->brushCode = WORD(kCodePattern);
  LONG w = pattern->sizlBitmap.cx, h = pattern->sizlBitmap.cy;
  // An 8 x 8 pattern of PCL5 is enlarged to its size at 150 dpi, by a whole factor of at
  // least 1 so that every pattern pixel covers whole device pixels.
  LONG factor = 1;
  if (w == 8 && h == 8 && p->outputLanguage == kLanguagePcl5) {
    LONG s = EngMulDiv(8, p->resolution, 150);
    if (s > kCellSize) s = kCellSize;
    factor = s >= 8 ? s / 8 : 1;
    w = h = 8 * factor;
  } else {
    if (w > kCellSize) w = kCellSize;
    if (h > kCellSize) h = kCellSize;
  }
  b->width = w;
  b->height = h;

  BYTE grays[kMaxPaletteGrays];
  bool palette = GrayOfPaletteEntries(p, pattern, xlate, grays) != 0;
  const BYTE* brightness = BrightnessTable(p->brightness);
  const BYTE* m = DitherMatrixOf(p);
  memset(b->cell, 0xFF, kCellBytes);
  for (LONG y = 0; y < kCellSize; ++y) {
    for (LONG x = 0; x < kCellSize; ++x) {
      LONG px = (x % w) / factor, py = (y % h) / factor;
      ULONG value = PixelOf(pattern, px, py);
      BYTE level = palette ? grays[value] : brightness[GrayOf(XLATEOBJ_iXlate(xlate, value))];
      if (DitherBlack(m, level, ULONG(x), ULONG(y))) SetCellBit(b->cell, x, y, false);
    }
  }
  return TRUE;
}

}  // namespace

ULONG WINAPI DrvDitherColor(DHPDEV handle, ULONG, ULONG rgb, ULONG* dither) {
  auto* p = reinterpret_cast<DriverPdev*>(handle);
  if (!IsValidPdev(p) || !dither) return DCR_HALFTONE;
  BYTE level = BrightnessTable(p->brightness)[GrayOf(rgb)];
  const BYTE* m = DitherMatrixOf(p);
  auto* cell = reinterpret_cast<BYTE*>(dither);
  for (LONG y = 0; y < kCellSize; ++y) {
    for (LONG x = 0; x < kCellSize; x += 8) {
      BYTE byte = 0;
      for (LONG k = 0; k < 8; ++k)
        if (!DitherBlack(m, level, ULONG(x + k), ULONG(y))) byte = BYTE(byte | (0x80 >> k));
      cell[y * 4 + x / 8] = byte;
    }
  }
  return DCR_DRIVER;
}

void MakeSolidBrush(DriverPdev* p, DWORD rgb, RealizedBrush* b) {
  memset(b, 0, kRealizedBrushSize);
  rgb &= 0xFFFFFF;
  b->kind = kBrushSolid;
  SetColor(b->color, rgb);
  b->brushCode = GrayOf(rgb);
  if (!p->colorJob && b->brushCode != kCodeBlack && b->brushCode != kCodeWhite)
    DrvDitherColor(reinterpret_cast<DHPDEV>(p), DM_MONOCHROME, rgb, reinterpret_cast<ULONG*>(b->cell));
}

BOOL PclRealizeBrush(DriverPdev* p, BRUSHOBJ* brush, SURFOBJ*, SURFOBJ* pattern, SURFOBJ*, XLATEOBJ* xlate,
                     ULONG hatch) {
  if (!brush) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (hatch & RB_DITHERCOLOR) {
    RealizedBrush* b = AllocRecord(brush, kRealizedBrushSize);
    if (!b) return FALSE;
    MakeSolidBrush(p, hatch & 0xFFFFFF, b);
    return TRUE;
  }
  if (p->outputLanguage != kLanguagePclXl && hatch <= kMaxHatch) {
    RealizedBrush* b = AllocRecord(brush, kRealizedBrushSize);
    if (!b) return FALSE;
    b->kind = kBrushHatch;
    b->brushCode = WORD(kCodeHatch + hatch);
    SetColor(b->color, XLATEOBJ_iXlate(xlate, 1));
    SetColor(b->background, XLATEOBJ_iXlate(xlate, 0));
    return TRUE;
  }
  if (!UsablePattern(pattern)) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (p->outputLanguage != kLanguagePclXl && !p->colorJob) return RealizeMonoPattern(p, brush, pattern, xlate);
  return RealizeBrushPattern(p, brush, pattern, xlate, hatch);
}

BOOL RealizeBrushPattern(DriverPdev* p, BRUSHOBJ* brush, SURFOBJ* pattern, XLATEOBJ* xlate, ULONG hatch) {
  if (!brush || !UsablePattern(pattern)) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ULONG format = pattern->iBitmapFormat;
  LONG w = pattern->sizlBitmap.cx, h = pattern->sizlBitmap.cy;
  LONG limit = (p->outputLanguage == kLanguagePcl5 && p->journalMode != 4) ? kPcl5PatternLimit : kXlPatternLimit;
  if (w > limit) w = limit;
  if (h > limit) h = limit;
  bool direct = format > BMF_8BPP;
  uint64_t rowBits = uint64_t(w) * (direct ? 32 : BitsPerPixel(format));
  uint64_t rowBytes = (rowBits + 31) / 32 * 4;
  uint64_t bitsSize = rowBytes * uint64_t(h);
  // The colour table of a palette pattern: the translation's entries, at most one per
  // pixel value (all of them through the translation when it has no table).
  uint64_t entries = 0;
  if (!direct) {
    uint64_t values = uint64_t(1) << BitsPerPixel(format);
    entries = (xlate && xlate->pulXlate) ? xlate->cEntries : values;
    if (entries > values) entries = values;
  }
  RealizedBrush* b = AllocRecord(brush, kRealizedBrushSize + bitsSize + 4 * entries);
  if (!b) return FALSE;
  b->kind = kBrushPattern;
  b->brushCode = WORD(kCodePattern);
  b->width = w;
  b->height = h;
  b->bits = reinterpret_cast<BYTE*>(b) + kRealizedBrushSize;
  b->tableOffset = DWORD(kRealizedBrushSize + bitsSize);
  auto* table = reinterpret_cast<DWORD*>(reinterpret_cast<BYTE*>(b) + b->tableOffset);
  for (ULONG i = 0; i < entries; ++i) table[i] = XLATEOBJ_iXlate(xlate, i) & 0xFFFFFF;

  if (direct) {
    b->format = kPatternRgb;
    b->patternFlags = pattern->fjBitmap | kPatternTopDown;
    b->entryCount = DWORD(uint64_t(w) * uint64_t(h));
    for (LONG y = 0; y < h; ++y) {
      BYTE* out = b->bits + size_t(y) * size_t(rowBytes);
      for (LONG x = 0; x < w; ++x) {
        DWORD c = XLATEOBJ_iXlate(xlate, PixelOf(pattern, x, y));
        out[4 * x] = BYTE(c);
        out[4 * x + 1] = BYTE(c >> 8);
        out[4 * x + 2] = BYTE(c >> 16);
      }
    }
  } else {
    // The rows keep the surface's order: a bottom-up pattern is stored bottom row first.
    // A cut pattern keeps its top rows and left columns, each row read at the surface's
    // own stride from its first scan line.
    b->format = format;
    b->patternFlags = pattern->fjBitmap;
    b->entryCount = DWORD(entries);
    bool topDown = pattern->fjBitmap & BMF_TOPDOWN;
    size_t copy = size_t((uint64_t(w) * BitsPerPixel(format) + 7) / 8);
    for (LONG y = 0; y < h; ++y) {
      const BYTE* in = static_cast<const BYTE*>(pattern->pvScan0) + int64_t(y) * pattern->lDelta;
      LONG stored = topDown ? y : h - 1 - y;
      memcpy(b->bits + size_t(stored) * size_t(rowBytes), in, copy);
    }
    // Bits of a last byte past the cut width stay clear.
    if (ULONG tail = ULONG(uint64_t(w) * BitsPerPixel(format) % 8)) {
      BYTE keep = BYTE(0xFF << (8 - tail));
      for (LONG y = 0; y < h; ++y) b->bits[size_t(y) * size_t(rowBytes) + copy - 1] &= keep;
    }
  }
  b->scaleFlag = hatch <= kMaxHatch ? 0 : 1;
  if (hatch <= kMaxHatch && p->outputLanguage == kLanguagePclXl) b->kind = kBrushHatch;
  // A number of its own for every realization, so two brushes never share a journal key.
  b->realizationNumber = ++p->realizationCounter;
  return TRUE;
}

const RealizedBrush* BrushOfCall(DriverPdev* p, BRUSHOBJ* brush, RealizedBrush* temporary) {
  if (!brush) return nullptr;
  if (brush->pvRbrush) return static_cast<const RealizedBrush*>(brush->pvRbrush);
  if (brush->iSolidColor == 0xFFFFFFFF) return static_cast<const RealizedBrush*>(BRUSHOBJ_pvGetRbrush(brush));
  MakeSolidBrush(p, brush->iSolidColor, temporary);
  return temporary;
}
