// PCL5 image output.
#include "driver/pcl5/images.h"

#include "driver/alloc.h"
#include "driver/draw/bitmap_output.h"
#include "driver/draw/dither.h"
#include "driver/draw/realized_brush.h"
#include "driver/output/spool.h"
#include "driver/pcl5/print_model.h"
#include "driver/pclxl/pclxl_encoder.h"
#include "driver/raster/packbits.h"
#include "driver/raster/raster_band.h"

#include <algorithm>
#include <cstring>

// Turns a GDI source bitmap into PCL5 raster output and supplies the gray levels of palette
// sources. PclImageHalftoned picks the route: black-and-white dithering in pieces through a work
// bitmap, or colour rows scaled either by the printer or by the driver. On each route Place and
// SourceInside first fix the two rectangles, the row buffer is allocated, the prologue and
// position go out, and the rows follow until the image or the document ends. The routes share the
// record's logical-operation cache, which has to agree with what was last written to the stream.
ULONG GrayOfPaletteEntries(const DriverPdev* p, const SURFOBJ* source, XLATEOBJ* xlate, BYTE* out) {
  ULONG n = 0;
  // A null source counts as format 0 and so gives no entries, like a format without a palette.
  switch (source ? source->iBitmapFormat : 0) {
    case BMF_1BPP: n = 2; break;
    case BMF_4BPP: n = 16; break;
    case BMF_8BPP: n = 256; break;
    default: return 0;
  }
  const BYTE* table = BrightnessTable(p->brightness);
  // Through XLATEOBJ_iXlate, which answers black for an index past the table and
  // translates by the source type when there is no table.
  for (ULONG i = 0; i < n; ++i) out[i] = table[GrayOf(XLATEOBJ_iXlate(xlate, i))];
  return n;
}

// --- the images ---------------------------------------------------------------------

namespace {

constexpr ULONG kWorkBitmapBytes = 65536;
constexpr BYTE kRopSourceCopy = 204;
constexpr DWORD kBlack = 0x000000, kWhite = 0xFFFFFF;

// The product is formed in 64 bits because page dots times a frame size can pass 32 bits. A zero
// denominator leaves the value unscaled, and the division drops the fraction.
LONG MulDiv64(LONG v, LONG num, LONG den) { return den ? LONG(int64_t(v) * num / den) : v; }

// Where an image lies on the printer's page: the target and its visible part, scaled into
// the n-up frame on a scaled page (a non-empty extent never becomes empty), and the
// frame's offset for the positions sent.
struct Placement {
  RECTL target;   // ordered, unscaled
  RECTL visible;  // unscaled
  // The same rectangles in frame dots, without the frame's offset; on an unscaled page they equal
  // the two above.
  RECTL deviceTarget, deviceVisible;
  LONG offsetX = 0, offsetY = 0;
};

// Each edge is scaled on its own, so rectangles that share an edge still share it afterwards. With
// a 2400-dot page in a 1200-dot frame, 100 to 101 becomes 50 to 50 and is widened to 50 to 51, so
// thin lines survive.
RECTL ScaleIntoFrame(const DriverPdev* p, const RECTL& r) {
  LONG pw = p->pageFormat.printableWidth, ph = p->pageFormat.printableHeight;
  RECTL s{MulDiv64(r.left, p->frameWidth, pw), MulDiv64(r.top, p->frameHeight, ph), MulDiv64(r.right, p->frameWidth, pw),
          MulDiv64(r.bottom, p->frameHeight, ph)};
  if (s.right == s.left && r.right > r.left) ++s.right;
  if (s.bottom == s.top && r.bottom > r.top) ++s.bottom;
  return s;
}

// Returns false for an empty target or one with nothing visible, and the callers then send
// nothing. The extents that pass are at least one dot, also after scaling, which Stepper needs
// because it divides by the target extent.
bool Place(const DriverPdev* p, const RECTL* target, CLIPOBJ* clip, Placement* at) {
  at->target = OrderedRect(*target);
  if (at->target.right <= at->target.left || at->target.bottom <= at->target.top) return false;
  if (!VisibleRect(p, at->target, clip, &at->visible)) return false;
  at->deviceTarget = at->target;
  at->deviceVisible = at->visible;
  if (!IsUnscaledPage(p)) {
    at->deviceTarget = ScaleIntoFrame(p, at->target);
    at->deviceVisible = ScaleIntoFrame(p, at->visible);
    if (p->currentFrame) {
      at->offsetX = LONG(p->currentFrame->left);
      at->offsetY = LONG(p->currentFrame->top);
    }
  }
  return true;
}

// The source rectangle inside the source's bits; false when nothing of it is left.
bool SourceInside(const SURFOBJ* source, const RECTL* sourceRect, RECTL* s) {
  *s = *sourceRect;
  if (s->right < s->left) std::swap(s->left, s->right);
  if (s->bottom < s->top) std::swap(s->top, s->bottom);
  // Clipping to the bitmap keeps later row and pixel reads within it. A true result promises a
  // span of at least one, which the steppers' last index relies on.
  s->left = std::max<LONG>(s->left, 0);
  s->top = std::max<LONG>(s->top, 0);
  s->right = std::min(s->right, source->sizlBitmap.cx);
  s->bottom = std::min(s->bottom, source->sizlBitmap.cy);
  return s->left < s->right && s->top < s->bottom;
}

// Proportional stepping: index i of n target positions picks first + i * span / n,
// within [first, first + span).
struct Stepper {
  // Works like a line-drawing error term: q is the current source index and r the remainder in
  // units of 1/n, so no step needs a division. With first 10, span 3 and n 8 the values are 10,
  // 10, 10, 11, 11, 11, 12, 12.
  LONG q, r, stepQ, stepR, n, last;
  Stepper(LONG first, LONG span, LONG n, LONG start) : n(n), last(first + span - 1) {
    int64_t num = int64_t(start) * span;
    q = first + LONG(num / n);
    r = LONG(num % n);
    stepQ = span / n;
    stepR = span % n;
  }
  // The clamp matters at the edge of a scaled page. At half size a target of 0 to 9 becomes 0 to
  // 4, while its visible dot 8 to 9 is widened to 4 to 5, so the start index equals n and would
  // pick one past the source.
  LONG Value() const { return std::min(q, last); }
  void Next() {
    q += stepQ;
    r += stepR;
    if (r >= n) r -= n, ++q;
  }
};

ULONG IndexAt(const BYTE* row, ULONG bits, LONG x) {
  switch (bits) {
    // The leftmost pixel is in the top bit: x = 10 reads byte 1 shifted right by 5. With 4 bits,
    // an even x is the high half of the byte.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
    default: return row[x];
  }
}

// The translation's palette as a full table of 2, 16 or 256 entries, missing ones black.
void PaletteOf(XLATEOBJ* xlate, ULONG n, DWORD* out) {
  // The top byte is masked off because the palette slots are matched by comparing whole 32-bit
  // entries; a stray bit there would make equal colours miss.
  for (ULONG i = 0; i < n; ++i) out[i] = XLATEOBJ_iXlate(xlate, i) & 0xFFFFFF;
}

int PaletteGroupOf(ULONG bits) {
  switch (bits) {
    case 1: return kGroupImage1;
    case 4: return kGroupImage4;
    case 8: return kGroupImage8;
    default: return kGroupDirect;
  }
}

// Selects without leaving HP-GL/2 by itself, as returnToHpgl is false. The logical operation goes
// along because a black-and-white pair under source copy gets the printer's fixed palette instead
// of its own entries.
void SelectImagePalette(DriverPdev* p, ULONG bits, XLATEOBJ* xlate, ROP4 rop4) {
  if (bits <= 8) {
    DWORD entries[256];
    ULONG n = 1u << bits;
    PaletteOf(xlate, n, entries);
    SelectPaletteSlot(p, PaletteGroupOf(bits), entries, SHORT(n), false, true, SHORT(rop4 & 0xFF));
  } else {
    // With no entries, any slot of this group already in use matches, so the direct-colour
    // configuration is sent again only when none is.
    SelectPaletteSlot(p, kGroupDirect, nullptr, 0, false, true, SHORT(rop4 & 0xFF));
  }
}

// Fills the visible rectangle with a zero-percent shade, clipped to the rectangle of a simple
// clip. Entering HP-GL/2 has to come first: when the mode is not yet set up, that call clears the
// whole HP-GL/2 state, including the window and fill cache set after it.
void EraseFirst(DriverPdev* p, CLIPOBJ* clip, const Placement& at) {
  SetHpgl2Mode(p, true);
  SetHpgl2InputWindow(p, clip && clip->iDComplexity == DC_RECT ? &clip->rclBounds : nullptr);
  // The fill type is written directly below, so the cached one no longer describes the printer.
  p->hpglState.hpglFillCache = 255;
  WriteSpoolFormat(p, "FT10,0PUPA%d,%dRA%d,%d", at.visible.left, at.visible.top, at.visible.right,
                   at.visible.bottom);
  LeaveHpgl2(p, false);
}

// Pushes the cursor position and makes the pattern opaque. Epilogue pops the cursor again, so the
// two have to stay paired.
void Prologue(DriverPdev* p, CLIPOBJ* clip, const Placement& at, bool eraseFirst, bool hpglErase) {
  if (eraseFirst) {
    if (hpglErase) EraseFirst(p, clip, at);
    WriteSpoolText(p, "\x1B&f0S\x1B*v1O\x1B*l204O");
    // The operation was written as plain text, so the cache is brought in line by hand; otherwise
    // a later change of operation could be skipped as already set.
    p->hpglState.ropCache = kRopSourceCopy;
  } else {
    // The logical operation is left as the caller selected it.
    WriteSpoolText(p, "\x1B&f0S\x1B*v1O");
  }
}

void Epilogue(DriverPdev* p, bool enumerating) {
  // Under a clip enumeration only the raster is ended, because the pushed cursor and the operation
  // still serve the enumeration's other rectangles.
  if (enumerating) {
    WriteSpoolText(p, "\x1B*rC");
    return;
  }
  WriteSpoolText(p, "\x1B*rC\x1B*v0n0O\x1B*l252O\x1B&f1S");
  p->hpglState.ropCache = 252;
}

// Rounds up so that the printed size is never short of the dots asked for: 101 dots at 600 dpi are
// 121.2 decipoints and give 122.
LONG CeilDecipoints(LONG dots, LONG resolution) {
  return resolution > 0 ? LONG((int64_t(dots) * 720 + resolution - 1) / resolution) : dots;
}

// The halftoned mono image. `grays` of palette formats are computed once.
int HalftonedMono(DriverPdev* p, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, const Placement& at,
                  const RECTL& s, bool eraseFirst, bool enumerating, bool callerPrologue) {
  ULONG bits = BitsOfFormat(source->iBitmapFormat);
  const RECTL& dv = at.deviceVisible;
  const RECTL& dt = at.deviceTarget;
  LONG width = dv.right - dv.left;
  // Rows are padded to whole 32-bit words: a width of 100 takes 16 bytes, so one piece holds 4096
  // rows.
  ULONG rowBytes = ((ULONG(width) + 31) / 8) & ~3u;
  if (width <= 0 || rowBytes == 0 || rowBytes > kWorkBitmapBytes) return 0;
  LONG pieceRows = LONG(kWorkBitmapBytes / rowBytes);
  auto* buffer = static_cast<BYTE*>(DriverAlloc(kWorkBitmapBytes));
  // Allocation comes before the prologue, so a failure leaves the stream untouched.
  if (!buffer) return -1;
  // A caller that wrote its own prologue still gets the full epilogue unless it is enumerating, so
  // it must have pushed the cursor.
  if (!enumerating && !callerPrologue) Prologue(p, clip, at, eraseFirst, true);
  BYTE grays[kMaxPaletteGrays];
  if (bits <= 8) GrayOfPaletteEntries(p, source, xlate, grays);
  const BYTE* table = BrightnessTable(p->brightness);
  const BYTE* matrix = DitherMatrixOf(p);
  // The work bitmap takes the band surface's place while its pieces are sent.
  SURFOBJ work{};
  work.pvBits = work.pvScan0 = buffer;
  work.lDelta = LONG(rowBytes);
  work.iBitmapFormat = BMF_1BPP;
  work.iType = STYPE_BITMAP;
  work.fjBitmap = BMF_TOPDOWN;
  SURFOBJ* kept = p->bandSurfObj;
  p->bandSurfObj = &work;
  LONG sw = s.right - s.left, sh = s.bottom - s.top, tw = dt.right - dt.left, th = dt.bottom - dt.top;
  Stepper rowStep(s.top, sh, th, dv.top - dt.top);
  int sent = 0;
  // The inner loop advances y, and rowStep runs on across pieces, so the sampling has no break
  // where one piece ends.
  for (LONG y = dv.top; y < dv.bottom && p->docState > 0;) {
    LONG top = y, rows = std::min<LONG>(pieceRows, dv.bottom - y);
    // All bits set is white; dithering only clears bits, so a source row that cannot be had stays
    // white and is not counted.
    memset(buffer, 0xFF, size_t(rowBytes) * size_t(rows));
    for (LONG k = 0; k < rows; ++k, ++y, rowStep.Next()) {
      const BYTE* row = SourceRow(source, rowStep.Value());
      if (!row) continue;
      BYTE* out = buffer + size_t(k) * rowBytes;
      Stepper colStep(s.left, sw, tw, dv.left - dt.left);
      for (LONG x = dv.left; x < dv.right; ++x, colStep.Next()) {
        LONG sx = colStep.Value();
        BYTE gray = bits <= 8 ? grays[IndexAt(row, bits, sx)] : table[GrayOf(SourceColour(row, bits, sx, xlate))];
        // The matrix is indexed by page position, not by position in the piece, so the dither
        // pattern continues across pieces. A dot 10 from the left edge clears bit 0x20 of byte 1.
        if (DitherBlack(matrix, gray, ULONG(x), ULONG(y))) out[(x - dv.left) >> 3] &= BYTE(~(0x80 >> ((x - dv.left) & 7)));
      }
      ++sent;
    }
    WriteSpoolFormat(p, "\x1B*p%dx%dY\x1B*r%dS", dv.left + at.offsetX, top + at.offsetY, width);
    if (p->colorJob) WriteSpoolFormat(p, "\x1B*r%dT", rows);
    work.sizlBitmap = SIZEL{width, rows};
    work.cjBits = rowBytes * ULONG(rows);
    SendRasterBand(p, enumerating);
  }
  // Restored before the buffer is freed, as the record would otherwise keep pointing at a local
  // surface and released memory.
  p->bandSurfObj = kept;
  DriverFree(buffer);
  Epilogue(p, enumerating);
  return sent;
}

}  // namespace

int PclImageHalftoned(DriverPdev* p, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* target,
                      RECTL* sourceRect, ULONG mode, bool eraseFirst, ROP4 rop4, bool sampled, bool enumerating,
                      bool callerPrologue) {
  if (!source || !target || !sourceRect || !BitsOfFormat(source->iBitmapFormat)) return 0;
  if (p->colorJob && (p->modelW26[4] & 0x0020)) {
    DWORD c0 = XLATEOBJ_iXlate(xlate, 0) & 0xFFFFFF, c1 = XLATEOBJ_iXlate(xlate, 1) & 0xFFFFFF;
    // A one-bit image that comes out as pure black and white under source copy needs no colour
    // raster, so it takes the mono path even on a scaling colour printer. Either order will do,
    // since the dots come from the translated gray levels.
    bool twoColour = source->iBitmapFormat == BMF_1BPP && (rop4 & 0xFF) == kRopSourceCopy &&
                     ((c0 == kBlack && c1 == kWhite) || (c0 == kWhite && c1 == kBlack));
    if (!twoColour)
      return sampled ? PclColorImageSampled(p, source, clip, xlate, target, sourceRect, mode, eraseFirst, rop4,
                                            enumerating, callerPrologue)
                     : PclColorImageScaled(p, source, clip, xlate, target, sourceRect, mode, eraseFirst, rop4,
                                           enumerating, callerPrologue);
    SetPclRop(p, kRopSourceCopy);
    DWORD entries[2] = {c0, c1};
    SelectPaletteSlot(p, kGroupTwoColourCopy, entries, 2, false, true, kRopSourceCopy);
    // Source copy replaces what is beneath, so no erase is needed; the operation was already
    // selected above.
    eraseFirst = false;
  }
  Placement at;
  RECTL s;
  if (!Place(p, target, clip, &at) || !SourceInside(source, sourceRect, &s)) return 0;
  return HalftonedMono(p, source, clip, xlate, at, s, eraseFirst, enumerating, callerPrologue);
}

int PclColorImageScaled(DriverPdev* p, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* target,
                        RECTL* sourceRect, ULONG, bool eraseFirst, ROP4 rop4, bool enumerating, bool callerPrologue) {
  Placement at;
  RECTL s;
  if (!Place(p, target, clip, &at) || !SourceInside(source, sourceRect, &s)) return 0;
  ULONG bits = BitsOfFormat(source->iBitmapFormat);
  // The source region under the visible part, in proportion (64-bit products).
  LONG tw = at.target.right - at.target.left, th = at.target.bottom - at.target.top;
  LONG sw = s.right - s.left, sh = s.bottom - s.top;
  // For a target of 0 to 400, a visible part of 100 to 200 and a source 40 wide, this gives first
  // 10 and width 10. Five visible dots would give width 0, which is raised to one pixel; the
  // limits below then keep the region within the source.
  LONG first = s.left + MulDiv64(at.visible.left - at.target.left, sw, tw);
  LONG width = std::max<LONG>(1, MulDiv64(at.visible.right - at.visible.left, sw, tw));
  LONG top = s.top + MulDiv64(at.visible.top - at.target.top, sh, th);
  LONG rows = std::max<LONG>(1, MulDiv64(at.visible.bottom - at.visible.top, sh, th));
  first = std::min(first, s.right - 1);
  top = std::min(top, s.bottom - 1);
  width = std::min(width, s.right - first);
  rows = std::min(rows, s.bottom - top);
  bool direct = bits > 8;
  // Direct colour has room for one pixel more than the width, as the last one is repeated: a width
  // of 10 takes 33 bytes.
  ULONG rowBytes = direct ? 3 * ULONG(width) + 3 : (ULONG(width) * bits + 7) / 8;
  // The row and its encoding: had before anything of the image is written.
  auto* buffer = static_cast<BYTE*>(DriverAlloc(rowBytes + PackBitsBound(rowBytes)));
  if (!buffer) return -1;
  BYTE* encoded = buffer + rowBytes;
  // Has to precede the prologue: leaving HP-GL/2 resets the logical operation to its default and
  // would undo the one the prologue sets.
  LeaveHpgl2(p, false);
  if (!enumerating && !callerPrologue) Prologue(p, clip, at, eraseFirst, false);
  SelectImagePalette(p, bits, xlate, rop4);
  const RECTL& dv = at.deviceVisible;
  LONG res = p->resolution ? p->resolution : 600;
  LONG vw = dv.right - dv.left, vh = dv.bottom - dv.top;
  WriteSpoolFormat(p, "\x1B*p%dx%dY", dv.left + at.offsetX, dv.top + at.offsetY);
  WriteSpoolFormat(p, "\x1B*r0f%dt%dS", rows, direct ? width + 1 : width);
  // The destination size in decipoints, to which the printer scales the rows; direct colour counts
  // one dot more to go with its repeated pixel.
  WriteSpoolFormat(p, "\x1B*t%dv%dH", CeilDecipoints(vh, res), CeilDecipoints(direct ? vw + 1 : vw, res));
  WriteSpoolText(p, "\x1B*r3A");
  // PackBits cannot make a row of one or two bytes any shorter, so such rows stay in the
  // uncompressed mode.
  if (rowBytes > 2) WriteSpoolText(p, "\x1B*b2M");
  int digits = RowHeaderDigits(rowBytes);
  int sent = 0;
  for (LONG k = 0; k < rows && p->docState > 0; ++k) {
    ULONG available = 0;
    const BYTE* row = SourceRow(source, top + k, &available);
    if (!row) break;
    if (direct) {
      BYTE* out = buffer;
      for (LONG x = 0; x < width; ++x) {
        DWORD c = SourceColour(row, bits, first + x, xlate);
        *out++ = BYTE(c);
        *out++ = BYTE(c >> 8);
        *out++ = BYTE(c >> 16);
      }
      memcpy(out, out - 3, 3);  // the last pixel twice
    } else {
      ULONG bitOffset = ULONG(first) * bits;
      // Splits the start into a whole 16-bit word and a bit shift: pixel 21 at 4 bits is bit 84,
      // so the copy starts at byte 10 with a shift of 4. The bytes skipped are also taken off what
      // the row has available.
      ULONG at16 = bitOffset / 16 * 2;
      ShiftSourceRow(buffer, row + at16, int(bitOffset % 16), rowBytes, false, available > at16 ? available - at16 : 0);
    }
    WritePackBitsRow(p, buffer, rowBytes, encoded, digits);
    ++sent;
  }
  DriverFree(buffer);
  Epilogue(p, enumerating);
  return sent;
}

int PclColorImageSampled(DriverPdev* p, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* target,
                         RECTL* sourceRect, ULONG, bool eraseFirst, ROP4 rop4, bool enumerating, bool callerPrologue) {
  Placement at;
  RECTL s;
  if (!Place(p, target, clip, &at) || !SourceInside(source, sourceRect, &s)) return 0;
  ULONG bits = BitsOfFormat(source->iBitmapFormat);
  bool direct = bits > 8;
  const RECTL& dv = at.deviceVisible;
  const RECTL& dt = at.deviceTarget;
  LONG vw = dv.right - dv.left, vh = dv.bottom - dv.top;
  // Sized by visible device dots, not source pixels, because the driver does the scaling here and
  // the raster is started unscaled.
  ULONG rowBytes = direct ? 3 * ULONG(vw) : (ULONG(vw) * bits + 7) / 8;
  auto* buffer = static_cast<BYTE*>(DriverAlloc(rowBytes + PackBitsBound(rowBytes)));
  if (!buffer) return -1;
  BYTE* encoded = buffer + rowBytes;
  if (!enumerating && !callerPrologue) Prologue(p, clip, at, eraseFirst, true);
  SelectImagePalette(p, bits, xlate, rop4);
  WriteSpoolText(p, "\x1B*r0F");
  WriteSpoolFormat(p, "\x1B*p%dx%dY\x1B*r%dS", dv.left + at.offsetX, dv.top + at.offsetY, vw);
  WriteSpoolFormat(p, "\x1B*r%dT", vh);
  WriteSpoolText(p, "\x1B*r1A");
  if (rowBytes > 2) WriteSpoolText(p, "\x1B*b2M");
  int digits = RowHeaderDigits(rowBytes);
  LONG sw = s.right - s.left, sh = s.bottom - s.top, tw = dt.right - dt.left, th = dt.bottom - dt.top;
  Stepper rowStep(s.top, sh, th, dv.top - dt.top);
  int sent = 0;
  for (LONG y = dv.top; y < dv.bottom && p->docState > 0; ++y, rowStep.Next()) {
    const BYTE* row = SourceRow(source, rowStep.Value());
    // Clearing is needed because palette indexes are ORed in. A missing source row goes out as
    // zeros, which keeps the rows below it in place.
    memset(buffer, 0, rowBytes);
    if (row) {
      Stepper colStep(s.left, sw, tw, dv.left - dt.left);
      for (LONG x = 0; x < vw; ++x, colStep.Next()) {
        LONG sx = colStep.Value();
        if (direct) {
          DWORD c = SourceColour(row, bits, sx, xlate);
          buffer[3 * x] = BYTE(c);
          buffer[3 * x + 1] = BYTE(c >> 8);
          buffer[3 * x + 2] = BYTE(c >> 16);
        } else {
          ULONG index = IndexAt(row, bits, sx);
          ULONG bit = ULONG(x) * bits;
          // Packs from the high bits down: at 4 bits, x = 2 lands in the high half of byte 1 and x
          // = 3 in its low half.
          buffer[bit / 8] |= BYTE(index << (8 - bits - bit % 8));
        }
      }
    }
    WritePackBitsRow(p, buffer, rowBytes, encoded, digits);
    ++sent;
  }
  DriverFree(buffer);
  Epilogue(p, enumerating);
  return sent;
}
