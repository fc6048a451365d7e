// Images of the journal path: DrvBitBlt with a source, DrvCopyBits and DrvStretchBlt as
// BITBLT and STRETCHDIBITS records whose bits are copied out of the source surface (1, 4
// and 8 bits per pixel as they are, 16, 24 and 32 converted to 24-bit pixels) and
// compressed when the printer's Compress value allows. The part read always lies on the
// source surface; a part that is empty writes nothing.
#include "driver/alloc.h"
#include "driver/bodies.h"
#include "driver/journal/journal.h"

#include <cstring>

using namespace journal;

namespace {

constexpr ULONG kNoMemory = 8;
// Last error set when the source surface or a rectangle cannot be used.
constexpr ULONG kBadFormat = 2000;
// Indexes into the record's imageBuffers. Entries 2 and 3 hold bitmaps kept by the escapes, so
// these two must stay apart from them.
constexpr int kRowBuffer = 1;
constexpr int kCompressionBuffer = 0;

// The range test relies on the engine numbering the uncompressed formats in a row. Run-length and
// other compressed formats fall outside it, and a surface without readable bits has a null
// pvScan0.
bool UsableSource(const SURFOBJ* s) {
  return s && s->iBitmapFormat >= BMF_1BPP && s->iBitmapFormat <= BMF_32BPP && s->pvScan0;
}

// Returns buffer i with room for size bytes, or null. It grows but does not shrink, and growing
// discards the old contents. The device record keeps ownership, so callers must not free the
// result.
BYTE* Buffer(DriverPdev* p, int i, uint64_t size) {
  ImageBuffer& b = p->imageBuffers[i];
  if (size > 0x7FFFFFF0u) return nullptr;
  if (b.address && b.size >= size) return b.address;
  DriverFree(b.address);
  b.address = static_cast<BYTE*>(DriverAlloc(ULONG(size)));
  b.size = b.address ? DWORD(size) : 0;
  return b.address;
}

// Bytes of a row rounded up to a multiple of 4, as bitmap rows require. At 1 bit, 33 pixels give
// 64 / 8 = 8 bytes; at 24 bits, 5 pixels give 15 bytes, rounded to 16. Formats of 16 and 32 bits
// count as 24 because they are converted.
ULONG RowLength(ULONG format, ULONG w) {
  switch (format) {
    case BMF_1BPP: return ((w + 31) / 8) & ~3u;
    case BMF_4BPP: return ((4 * w + 31) / 8) & ~3u;
    case BMF_8BPP: return (w + 3) & ~3u;
    default: return (3 * w + 3) & ~3u;
  }
}
// The pixels a padded row holds, which can exceed the width asked for. Three 24-bit pixels take 9
// bytes, padded to 12, so the width becomes 4; five take 16 bytes and stay 5.
LONG BitmapWidth(ULONG format, ULONG rowLength) {
  switch (format) {
    case BMF_1BPP: return LONG(rowLength * 8);
    case BMF_4BPP: return LONG(rowLength * 2);
    case BMF_8BPP: return LONG(rowLength);
    default: return LONG(rowLength / 3);
  }
}
WORD BitCount(ULONG format) { return format == BMF_1BPP ? 1 : format == BMF_4BPP ? 4 : format == BMF_8BPP ? 8 : 24; }

// Reads one pixel's raw value. The leftmost pixel is the highest bit or nibble of its byte: at 1
// bit, x = 10 is bit 5 of byte 1. The fourth byte of a 32-bit pixel is dropped.
ULONG Pixel(const BYTE* line, ULONG format, LONG x) {
  switch (format) {
    case BMF_1BPP: return (line[x / 8] >> (7 - x % 8)) & 1;
    case BMF_4BPP: return (x & 1) ? line[x / 2] & 0x0F : line[x / 2] >> 4;
    case BMF_8BPP: return line[x];
    case BMF_16BPP: return ULONG(line[2 * x]) | ULONG(line[2 * x + 1]) << 8;
    case BMF_24BPP: return ULONG(line[3 * x]) | ULONG(line[3 * x + 1]) << 8 | ULONG(line[3 * x + 2]) << 16;
    default: return ULONG(line[4 * x]) | ULONG(line[4 * x + 1]) << 8 | ULONG(line[4 * x + 2]) << 16;
  }
}

// The bitmap info, bits and sizes of one image record.
struct Image {
  // Room for the 40-byte header and the largest colour table, 256 entries of 4 bytes.
  BYTE info[40 + 1024];
  ULONG infoSize = 0;
  // Points into one of the record's image buffers, so it holds only until the next image is built.
  const BYTE* bits = nullptr;
  ULONG bitsSize = 0;  // as stored
  ULONG rawSize = 0;
  bool compressed = false;
};

// The colour table of an indexed source: the translation's table, else the source's
// palette, else a gray ramp (black and white for one bit).
void ColourTable(DriverPdev* p, XLATEOBJ* xlate, ULONG entries, BYTE* out) {
  // Starts as all zeros, so entries beyond a table that is shorter than the bit depth allows come
  // out black.
  ULONG palette[256] = {};
  ULONG have = 0;
  if (xlate && xlate->pulXlate && xlate->cEntries) {
    have = xlate->cEntries < entries ? xlate->cEntries : entries;
    for (ULONG i = 0; i < have; ++i) palette[i] = xlate->pulXlate[i] & 0xFFFFFF;
  } else if (xlate && (have = XLATEOBJ_cGetPalette(xlate, XO_SRCPALETTE, entries, palette)) != 0) {
    for (ULONG i = 0; i < have; ++i) palette[i] &= 0xFFFFFF;
  } else {
    for (ULONG i = 0; i < entries; ++i) {
      // Spreads the levels evenly from 0 to 255: two entries give 0 and 255, and entry 5 of 16
      // gives 5 x 255 / 15 = 85.
      ULONG level = entries > 1 ? i * 255 / (entries - 1) : 0;
      palette[i] = level | level << 8 | level << 16;
    }
  }
  for (ULONG i = 0; i < entries; ++i) {
    DWORD c = palette[i];
    // The colour value has red in its low byte, while a bitmap's table stores blue, green, red,
    // zero. 0x0000FF is thus written as 00 00 FF 00.
    out[4 * i] = BYTE(c >> 16);
    out[4 * i + 1] = BYTE(c >> 8);
    out[4 * i + 2] = BYTE(c);
    out[4 * i + 3] = 0;
    // Every table entry is noted, whether or not a pixel uses it.
    NoteJournalColour(p, c);
  }
  if (entries == 256) JournalPageFlags(p) |= kPageTable256;
}

// Copies rows [top, top + h) (counted from the top of the picture) and columns [x, x + w)
// of the source into the record's rows, bottom-up for a bottom-up source, and compresses
// them. False (last error 8) when memory fails.
bool BuildImage(DriverPdev* p, SURFOBJ* src, XLATEOBJ* xlate, LONG x, LONG top, ULONG w, ULONG h, Image* image) {
  // The caller must already have cut the part to the surface; nothing below checks x, top, w or h
  // against it.
  ULONG format = src->iBitmapFormat;
  bool topDown = src->fjBitmap & BMF_TOPDOWN;
  ULONG length = RowLength(format, w);
  // Computed in 64 bits so that a large image cannot wrap to a small buffer size.
  uint64_t raw = uint64_t(length) * h;
  BYTE* rows = raw + 10 <= 0xFFFFFFFFu ? Buffer(p, kRowBuffer, raw + 10) : nullptr;
  BYTE* packed = nullptr;
  if (rows && p->compress) packed = Buffer(p, kCompressionBuffer, raw + 10);
  if (!rows || (p->compress && !packed)) {
    EngSetLastError(kNoMemory);
    return false;
  }

  journal::BITMAPINFOHEADER header{};
  header.biSize = 40;
  // The width of the padded row, not w, so that the header agrees with the row length. The extra
  // pixels are cleared below or copied from the source.
  header.biWidth = BitmapWidth(format, length);
  header.biHeight = topDown ? -LONG(h) : LONG(h);
  header.biPlanes = 1;
  header.biBitCount = BitCount(format);
  memcpy(image->info, &header, 40);
  if (header.biBitCount == 24) {
    // Direct-colour pixels need no colour table, but one zero entry still follows the header,
    // making the info 44 bytes.
    memset(image->info + 40, 0, 4);
    image->infoSize = 44;
    JournalPageFlags(p) |= kPageGray | kPageColor | kPageDirect;
  } else {
    ULONG entries = 1u << header.biBitCount;
    ColourTable(p, xlate, entries, image->info + 40);
    image->infoSize = 40 + 4 * entries;
  }

  ULONG bpp = header.biBitCount;
  // Tells whether the first pixel begins a byte. At 1 bit x = 8 does and x = 3 does not; at 4 bits
  // an odd x does not.
  bool aligned = format > BMF_8BPP || (uint64_t(x) * bpp) % 8 == 0;
  for (ULONG i = 0; i < h; ++i) {
    LONG line = topDown ? top + LONG(i) : top + LONG(h) - 1 - LONG(i);
    // pvScan0 is the top line of the picture and lDelta is negative for a bottom-up surface, so
    // one formula serves both directions.
    const BYTE* in = static_cast<const BYTE*>(src->pvScan0) + int64_t(line) * src->lDelta;
    BYTE* out = rows + size_t(i) * length;
    // Clears the padding, and the bit-shifting loop below depends on it because it ORs pixels into
    // the row.
    memset(out, 0, length);
    if (format <= BMF_8BPP && aligned) {
      // At 1 bit with x = 8 and w = 10 this copies 2 bytes from offset 1. The unused low bits of
      // the last byte then hold neighbouring source pixels.
      memcpy(out, in + size_t(uint64_t(x) * bpp / 8), size_t((uint64_t(w) * bpp + 7) / 8));
    } else if (format <= BMF_8BPP) {
      // A first pixel inside a byte: the pixels are moved to the row's start.
      for (ULONG k = 0; k < w; ++k) {
        // With x = 3, source pixel 3 lands in the highest bit of the first output byte.
        ULONG v = Pixel(in, format, x + LONG(k));
        if (bpp == 1)
          out[k / 8] = BYTE(out[k / 8] | v << (7 - k % 8));
        else
          out[k / 2] = BYTE(out[k / 2] | ((k & 1) ? v : v << 4));
      }
    } else {
      for (ULONG k = 0; k < w; ++k) {
        ULONG v = Pixel(in, format, x + LONG(k));
        BYTE* o = out + 3 * k;
        // A translated colour has red in its low byte and is stored blue first. Without a
        // translation the bytes keep their order and no colour is noted.
        if (xlate) {
          DWORD c = XLATEOBJ_iXlate(xlate, v) & 0xFFFFFF;
          o[0] = BYTE(c >> 16), o[1] = BYTE(c >> 8), o[2] = BYTE(c);
          NoteJournalColour(p, c);
        } else {
          o[0] = BYTE(v), o[1] = BYTE(v >> 8), o[2] = BYTE(v >> 16);
        }
      }
    }
  }
  image->rawSize = ULONG(raw);
  image->bits = rows;
  image->bitsSize = ULONG(raw);
  if (p->compress) {
    // The pixel encoder gets the header's width, so a row of three pixels padded to four is
    // encoded as four. Padding too short to make a pixel is left out.
    ULONG n = bpp == 24 ? EncodeRgbRuns(rows, length, ULONG(header.biWidth), h, packed)
                        : EncodeByteRuns(rows, ULONG(raw), packed);
    // A result of 0 means the encoder saved too little; the raw rows set above then stay in use
    // and the record is not marked compressed.
    if (n && n <= raw) {
      image->bits = packed;
      image->bitsSize = n;
      image->compressed = true;
    }
  }
  return true;
}

// Writes the 104-byte record, the bitmap info and the bits, in the order the offsets describe.
// With 256 colours the info is 1064 bytes, so the bits begin at 1168.
void WriteBitBltRecord(DriverPdev* p, const RECTL& dst, DWORD rop, const Image& image) {
  BitBltRecord r{};
  r.type = kBitBlt | (image.compressed ? kCompressedBit : 0);
  r.size = 104 + image.infoSize + image.bitsSize;
  r.left = dst.left;
  r.top = dst.top;
  r.width = dst.right - dst.left;
  r.height = dst.bottom - dst.top;
  r.rop = rop;
  r.infoOffset = 104;
  r.infoBytes = image.infoSize;
  r.bitsOffset = 104 + image.infoSize;
  // The size as stored; rawBytes carries the size before compression, and the two are equal for an
  // uncompressed image.
  r.bitsBytes = image.bitsSize;
  r.rawBytes = image.rawSize;
  JournalCount(p, r.size);
  JournalWrite(p, &r, sizeof r);
  JournalWrite(p, image.info, image.infoSize);
  JournalWrite(p, image.bits, image.bitsSize);
}

BOOL Fail(ULONG error) {
  EngSetLastError(error);
  return FALSE;
}

// A raster operation is a truth table indexed by pattern, source and destination bits. Moving it
// by 2 compares the entries with source 1 to those with source 0. For 0xCC that is 0x33 against 0,
// so the source matters; for 0xF0 it is 0x30 against 0x30.
bool UsesSource(DWORD r) { return ((r >> 2) & 0x33) != (r & 0x33); }
// The same test for the pattern, moving by 4: 0xF0 gives 0x0F against 0, while 0xCC gives 0x0C
// twice and needs no brush.
bool UsesPattern(DWORD r) { return ((r >> 4) & 0x0F) != (r & 0x0F); }

}  // namespace

// Writes an unscaled image. The source must be usable and the clip already selected. An image with
// nothing on the surface is a success without a record.
BOOL JournalWriteImage(DriverPdev* p, const RECTL* target, DWORD rop, const POINTL* srcPoint, SURFOBJ* src,
                       XLATEOBJ* xlate) {
  if (p->curBkMode != 2) JournalSetBkMode(p, 2);
  // The part of the source that lies on the surface, and the target that goes with it.
  RECTL dst = *target;
  LONG sx = srcPoint ? srcPoint->x : 0, sy = srcPoint ? srcPoint->y : 0;
  // A negative source start moves the target instead: sx = -5 with left 100 gives left 105 and sx
  // 0. The size is taken afterwards and so shrinks by the same 5.
  if (sx < 0) dst.left -= sx, sx = 0;
  if (sy < 0) dst.top -= sy, sy = 0;
  int64_t w = int64_t(dst.right) - dst.left, h = int64_t(dst.bottom) - dst.top;
  if (w > src->sizlBitmap.cx - int64_t(sx)) w = src->sizlBitmap.cx - int64_t(sx);
  if (h > src->sizlBitmap.cy - int64_t(sy)) h = src->sizlBitmap.cy - int64_t(sy);
  if (w <= 0 || h <= 0) return TRUE;
  dst.right = LONG(dst.left + w);
  dst.bottom = LONG(dst.top + h);
  Image image;
  if (!BuildImage(p, src, xlate, sx, sy, ULONG(w), ULONG(h), &image)) return FALSE;
  WriteBitBltRecord(p, dst, rop, image);
  return TRUE;
}

// Writes a scaled image after selecting the clip itself. The two branches choose which source part
// to copy and what the record's source rectangle refers to; the rest is shared.
BOOL JournalWriteStretchedImage(DriverPdev* p, const RECTL* d, DWORD rop, const RECTL* s, SURFOBJ* src,
                                CLIPOBJ* clip, XLATEOBJ* xlate) {
  int64_t sw = int64_t(s->right) - s->left, sh = int64_t(s->bottom) - s->top;
  int64_t dw = int64_t(d->right) - d->left, dh = int64_t(d->bottom) - d->top;
  LONG surfaceW = src->sizlBitmap.cx, surfaceH = src->sizlBitmap.cy;
  RECTL dest;
  LONG x, top, srcX;
  int64_t w, h;
  // A trivial or rectangle clip sends only the visible part; any other whole source rows.
  bool visible = clip && (clip->iDComplexity == DC_TRIVIAL || clip->iDComplexity == DC_RECT);
  if (visible) {
    // No clip is needed in the journal here, because the target is cut to the clip rectangle
    // directly.
    if (!JournalSelectClip(p, nullptr)) return FALSE;
    RECTL v = *d;
    if (clip->iDComplexity == DC_RECT) {
      v.left = v.left > clip->rclBounds.left ? v.left : clip->rclBounds.left;
      v.top = v.top > clip->rclBounds.top ? v.top : clip->rclBounds.top;
      v.right = v.right < clip->rclBounds.right ? v.right : clip->rclBounds.right;
      v.bottom = v.bottom < clip->rclBounds.bottom ? v.bottom : clip->rclBounds.bottom;
    }
    if (v.right <= v.left || v.bottom <= v.top || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return TRUE;
    int64_t left = s->left > 0 ? s->left : 0, firstRow = s->top > 0 ? s->top : 0;
    // Maps the visible target edge back to the source. A source of 100 pixels on a target of 200,
    // visible from 50, starts at 100 x 50 / 200 = 25; a visible width of 100 takes 50 source
    // pixels.
    x = LONG(left + sw * (int64_t(v.left) - d->left) * 10 / dw / 10);
    w = sw * (int64_t(v.right) - v.left) * 10 / dw / 10;
    // When enlarging, a narrow visible strip can round down to zero source pixels; one is still
    // sent.
    if (w < 1) w = 1;
    int64_t cut = (int64_t(v.top) - d->top) * sh * 10 / dh / 10;
    h = (int64_t(v.bottom) - v.top) * sh * 10 / dh / 10;
    if (h < 1) h = 1;
    top = LONG(firstRow + cut);
    dest = v;
    // The copied bits begin at x already, so the record reads them from column 0.
    srcX = 0;
  } else {
    if (!JournalSelectClip(p, clip)) return FALSE;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return TRUE;
    // Full surface rows are copied and the record picks the columns. For columns 100 to 300 of a
    // 640-pixel surface, the bits are 640 wide, srcX is 100 and srcWidth 200.
    x = 0;
    w = surfaceW;
    top = s->top > 0 ? s->top : 0;
    h = sh;
    dest = *d;
    srcX = s->left;
  }
  // A part that starts beyond the surface draws nothing and is not an error. This check also keeps
  // the subtractions below positive.
  if (x >= surfaceW || top >= surfaceH) return TRUE;
  if (x + w > surfaceW) w = surfaceW - x;
  if (top + h > surfaceH) h = surfaceH - top;
  if (w <= 0 || h <= 0) return TRUE;
  Image image;
  if (!BuildImage(p, src, xlate, x, top, ULONG(w), ULONG(h), &image)) return FALSE;
  StretchDIBitsRecord r{};
  r.type = kStretchDIBits | (image.compressed ? kCompressedBit : 0);
  r.size = 84 + image.infoSize + image.bitsSize;
  r.left = dest.left;
  r.top = dest.top;
  r.srcX = srcX;
  // In both branches the copied rows begin at top, so no further row offset is needed.
  r.srcY = 0;
  r.srcWidth = visible ? LONG(w) : LONG(sw);
  r.srcHeight = LONG(h);
  r.infoOffset = 84;
  r.infoBytes = image.infoSize;
  r.bitsOffset = 84 + image.infoSize;
  r.bitsBytes = image.bitsSize;
  r.rawBytes = image.rawSize;
  r.rop = rop;
  r.width = dest.right - dest.left;
  r.height = dest.bottom - dest.top;
  JournalCount(p, r.size);
  JournalWrite(p, &r, sizeof r);
  JournalWrite(p, image.info, image.infoSize);
  JournalWrite(p, image.bits, image.bitsSize);
  // Scaled images add their target area to the page's total; the unscaled path does not.
  p->pageImageArea += DWORD(uint64_t(r.width) * uint64_t(r.height));
  return TRUE;
}

BOOL JournalBitBlt(DriverPdev* p, SURFOBJ*, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                   RECTL* dstRect, POINTL* srcPoint, POINTL*, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop) {
  // Runs before anything is written, so that the records below fall inside a page.
  JournalImplicitPage(p);
  if (mask || !dstRect) return FALSE;
  DWORD r = rop & 0xFF;
  if (!PlainRop(r)) JournalPageFlags(p) |= kPageRop;
  // Handled before the source is checked, since such an operation may come with no source surface.
  if (!UsesSource(r)) return JournalRopRectangle(p, clip, dstRect, brush, brushOrigin, rop);
  if (!UsableSource(src)) return Fail(kBadFormat);
  if (UsesPattern(r)) {
    if (!brush) return FALSE;
    if (brushOrigin && (brushOrigin->x || brushOrigin->y))
      JournalPoint(p, kSetBrushOrgEx, brushOrigin->x, brushOrigin->y);
    // Cleared so that the next line can tell a memory failure from an older error. A brush that
    // fails for another reason ends the call as a success with no image written.
    EngSetLastError(0);
    if (!JournalSelectBrush(p, brush)) return EngGetLastError() == kNoMemory ? FALSE : TRUE;
  }
  EngSetLastError(0);
  if (!JournalSelectClip(p, clip)) return FALSE;
  if (!JournalWriteImage(p, dstRect, r, srcPoint, src, xlate)) return FALSE;
  // Set only once the image has been written or found empty, not when a step failed.
  JournalPageFlags(p) |= kPageDrawing;
  return TRUE;
}

BOOL JournalCopyBits(DriverPdev* p, SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect,
                     POINTL* srcPoint) {
  JournalImplicitPage(p);
  // A source that is not a plain bitmap is not read; the target rectangle is filled with
  // 0xFFFFFFFF instead.
  if (src && src->iType != STYPE_BITMAP) return EngEraseSurface(dst, dstRect, 0xFFFFFFFF);
  if (!dst || dst->iType != STYPE_DEVICE || !dstRect) return Fail(ERROR_INVALID_PARAMETER);
  if (dstRect->bottom < dstRect->top || dstRect->right < dstRect->left || !UsableSource(src)) return Fail(kBadFormat);
  EngSetLastError(0);
  if (!JournalSelectClip(p, clip)) return FALSE;
  // 0xCC is the plain source copy, which needs no brush.
  if (!JournalWriteImage(p, dstRect, 0xCC, srcPoint, src, xlate)) return FALSE;
  JournalPageFlags(p) |= kPageDrawing;
  return TRUE;
}

BOOL JournalStretchBlt(DriverPdev* p, SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                       COLORADJUSTMENT* adjust, POINTL* halftoneOrigin, RECTL* dstRect, RECTL* srcRect, POINTL*,
                       ULONG mode) {
  JournalImplicitPage(p);
  if (mask) return FALSE;
  if (!UsableSource(src) || !dstRect || !srcRect) return Fail(kBadFormat);
  // A mirrored target is left to the engine, since the record code handles only positive widths
  // and heights.
  if (dstRect->bottom < dstRect->top || dstRect->right < dstRect->left)
    return EngStretchBlt(dst, src, nullptr, clip, xlate, adjust, halftoneOrigin, dstRect, srcRect, nullptr, mode);
  // The mode is remembered, so the record is written only when it changes.
  if (p->curStretchMode != mode) {
    JournalRecord1(p, kSetStretchBltMode, mode);
    p->curStretchMode = mode;
  }
  if (mode == 4) {
    if (!halftoneOrigin)
      JournalPoint(p, kSetBrushOrgEx, 0, 0);
    else if (halftoneOrigin->x || halftoneOrigin->y)
      JournalPoint(p, kSetBrushOrgEx, halftoneOrigin->x, halftoneOrigin->y);
  }
  JournalSetBkMode(p, 2);
  if (adjust) {
    // An 8-byte record header followed by the 24 bytes of the adjustment structure.
    BYTE record[32];
    RecordHeader h{kSetColorAdjustment, 32};
    memcpy(record, &h, 8);
    memcpy(record + 8, adjust, 24);
    JournalWriteCounted(p, record, sizeof record);
  }
  // The source is cut on a copy, so the caller's rectangle stays unchanged.
  RECTL s = *srcRect;
  if (s.right > src->sizlBitmap.cx) s.right = src->sizlBitmap.cx;
  if (s.bottom > src->sizlBitmap.cy) s.bottom = src->sizlBitmap.cy;
  EngSetLastError(0);
  if (!JournalWriteStretchedImage(p, dstRect, 0xCC, &s, src, clip, xlate)) return FALSE;
  JournalPageFlags(p) |= kPageStretch;
  return TRUE;
}
