// The printer-language bodies of DrvCopyBits, DrvStretchBlt and DrvBitBlt. Each call takes
// one of four roads: the engine's own drawing into the band (output languages 0 and 5),
// a rectangle fill for a call without a source (HP-GL/2, a PCL5 pattern fill, a PCL XL
// Rectangle), an image for a call with a source (the one-bit PCL5 image here, the other
// PCL5 images in pcl5/images, the PCL XL images in pclxl/xl_image), or the engine's
// fallback on the device surface (masks, inverted rectangles). Source rows are read
// only inside the source's bits.
#include "driver/draw/bitmap_output.h"

#include "driver/alloc.h"
#include "driver/bodies.h"
#include "driver/draw/brush_selection.h"
#include "driver/draw/brushes.h"
#include "driver/fonts/device_fonts.h"
#include "driver/output/format.h"
#include "driver/output/spool.h"
#include "driver/pcl5/images.h"
#include "driver/pcl5/print_model.h"
#include "driver/pclxl/pclxl_encoder.h"
#include "driver/pclxl/xl_clip.h"
#include "driver/pclxl/xl_image.h"
#include "driver/raster/banding.h"
#include "driver/raster/packbits.h"
#include "driver/services.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr ULONG kHalftoneMode = 4;  // the engine's halftone stretch mode
constexpr BYTE kRopSourceCopy = 204;
// 820 bytes hold the count (4), the 50 rectangles of a batch (800) and 16 bytes, one rectangle, to
// spare.
constexpr ULONG kEnumBufferSize = 820;
constexpr ULONG kEnumBatchBytes = 804;  // the count and 50 rectangles
constexpr ULONG kEnumBatchRects = 50;
constexpr DWORD kBlack = 0x000000, kWhite = 0xFFFFFF;

BOOL Fail(ULONG error) {
  EngSetLastError(error);
  return FALSE;
}

bool Ordered(const RECTL& r) { return r.right >= r.left && r.bottom >= r.top; }

// Cuts r to `with`; false when nothing is left.
bool Intersect(RECTL* r, const RECTL& with) {
  IntersectRectInPlace(r, &with);
  return r->left < r->right && r->top < r->bottom;
}

// The clip's rectangles in batches of at most 50 (a larger count is not trusted), each
// handed to `each` until it answers false; false then.
template <typename Each>
bool EnumerateRects(CLIPOBJ* clip, ENUMRECTS* buffer, Each each) {
  CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_ANY, 0);
  for (BOOL more = TRUE; more;) {
    // Zeroed so that an answer that writes nothing counts as an empty batch and does not replay
    // the old one.
    buffer->c = 0;
    // FALSE only says that no further batch follows; the rectangles of this last one are still in
    // the buffer and have to be handled.
    more = CLIPOBJ_bEnum(clip, kEnumBatchBytes, reinterpret_cast<ULONG*>(buffer));
    ULONG count = std::min<ULONG>(buffer->c, kEnumBatchRects);
    for (ULONG i = 0; i < count; ++i)
      if (!each(buffer->arcl[i])) return false;
  }
  return true;
}

bool ClipHasBounds(const CLIPOBJ* clip) {
  return clip && (clip->iDComplexity == DC_RECT || clip->iDComplexity == DC_COMPLEX);
}

// Queued text under the target goes into the band first on halftoned-tile pages.
void BeforeBand(DriverPdev* p, const RECTL* target, CLIPOBJ* clip) {
  if (p->outputLanguage == kLanguageTiles && target) {
    RECTL bounds = *target;
    if (ClipHasBounds(clip)) Intersect(&bounds, clip->rclBounds);
    RasterizeOverlappedText(p, &bounds, nullptr);
  }
  p->pageMarks |= kBandDrawn;
}

// The reset comes first, and a clip is set only if xlClipSet is still clear afterwards. PCL XL
// operators draw under the clip in force at that point of the stream, so callers run this before
// they write an image or a rectangle.
void XlClip(DriverPdev* p, CLIPOBJ* clip) {
  ResetXlClip(p, clip);
  if (!p->xlState.xlClipSet) SetXlClip(p, clip, nullptr);
}

// The clip's rectangles one batch at a time, each handed to `draw` as a rectangle clip
// between one push and one pop of the cursor.
template <typename Draw>
BOOL EnumerateClip(DriverPdev* p, CLIPOBJ* clip, BYTE rop3, bool restoreColor, Draw draw) {
  // Allocated before the first command is written, so a failure leaves no pushed cursor and no
  // changed raster operation in the stream.
  auto* buffer = static_cast<ENUMRECTS*>(DriverAlloc(kEnumBufferSize));
  if (!buffer) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  SetHpgl2Mode(p, false);
  WriteSpoolText(p, "\x1B*v1N");
  WriteSpoolFormat(p, "\x1B&f0S\x1B*v1O\x1B*l%dO", LONG(rop3));
  p->hpglState.ropCache = rop3;
  WriteSpoolText(p, "\x1B*r0F");
  if (p->colorJob && restoreColor) RestoreDefaultColor(p);
  // A copy, so the engine's clip keeps its complexity and bounds; only the rectangle changes from
  // one step to the next.
  CLIPOBJ one = *clip;
  one.iDComplexity = DC_RECT;
  one.iFComplexity = FC_RECT;
  BOOL ok = EnumerateRects(clip, buffer, [&](const RECTL& r) {
    one.rclBounds = r;
    return r.left >= r.right || r.top >= r.bottom || draw(&one);
  });
  // Runs after a failed draw as well: it restores transparency and raster operation 252 and pops
  // the cursor pushed above, so the commands stay paired.
  WriteSpoolText(p, "\x1B*v0n0O\x1B*l252O\x1B&f1S");
  p->hpglState.ropCache = 252;
  DriverFree(buffer);
  return ok;
}

// The halftoned PCL5 image; its -1 (no work bitmap) is a failure with last error 8.
BOOL Halftoned(DriverPdev* p, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* target, RECTL* sourceRect,
               ULONG mode, bool eraseFirst, ROP4 rop4, bool sampled, bool enumerating, bool callerPrologue) {
  int rows = PclImageHalftoned(p, source, clip, xlate, target, sourceRect, mode, eraseFirst, rop4, sampled,
                               enumerating, callerPrologue);
  return rows < 0 ? Fail(ERROR_NOT_ENOUGH_MEMORY) : TRUE;
}

// A PCL5 image of 4 to 32 bits: the visible part, directly or per clip rectangle.
BOOL PclDeepImage(DriverPdev* p, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* target, RECTL* sourceRect,
                  ULONG mode, bool sampled) {
  // For a complex clip the same whole image is handed over once per clip rectangle, and only the
  // clip differs. EnumerateClip has then written the set-up, which is why enumerating is true.
  if (clip && clip->iDComplexity == DC_COMPLEX)
    return EnumerateClip(p, clip, kRopSourceCopy, true, [&](CLIPOBJ* one) {
      return Halftoned(p, source, one, xlate, target, sourceRect, mode, true, ROP4(0xCCCC), sampled, true, false);
    });
  SetHpgl2Mode(p, false);
  WriteSpoolText(p, "\x1B*v1N");
  if (p->colorJob) RestoreDefaultColor(p);
  return Halftoned(p, source, clip, xlate, target, sourceRect, mode, true, ROP4(0xCCCC), sampled, false, false);
}

// The brush of a rectangle fill or a brush-dependent image.
const RealizedBrush* TakeBrush(DriverPdev* p, BRUSHOBJ* brush, RealizedBrush* temporary) {
  memset(temporary, 0, sizeof *temporary);
  return BrushOfCall(p, brush, temporary);
}

// --- rectangle fills ------------------------------------------------------------------

void HpglRectangle(DriverPdev* p, const RECTL& r) {
  // Starts at the lower left corner with a negative height: 10,20 to 110,70 is written as
  // PUPA10,70RR100,-50. HP-GL/2 mode must be on.
  WriteSpoolFormat(p, "PUPA%d,%dRR%d,%d", r.left, r.bottom, r.right - r.left, r.top - r.bottom);
}

void PatternRectangle(DriverPdev* p, const RECTL& r) {
  // The fill is a PCL command, so HP-GL/2 is left for it and entered again at the end, the mode
  // PclRectangleFill had set. A rectangle of 10,20 to 110,70 is written as *p10x20Y and
  // *c100a50b4P.
  SetHpgl2Mode(p, false);
  WriteSpoolFormat(p, "\x1B*p%dx%dY\x1B*c%da%db4P", r.left, r.top, r.right - r.left, r.bottom - r.top);
  p->cursorX = WORD(r.left);
  p->cursorY = WORD(r.top);
  SetHpgl2Mode(p, true);
}

// Selects operation and brush once, then draws the target whole or cut to each clip rectangle. The
// clip is kept in one of two ways: the HP-GL/2 input window for a rectangle, cutting by hand for a
// complex clip. A brush code at or above kCodeNoBrush draws nothing and counts as success.
BOOL PclRectangleFill(DriverPdev* p, CLIPOBJ* clip, RECTL target, BRUSHOBJ* brush, ROP4 rop4) {
  BYTE rop3 = BYTE(rop4);
  SetHpgl2Mode(p, true);
  SetVectorRop(p, true, rop3);
  bool needsBrush = RopUsesBrush(rop3);
  LONG code = kCodeBlack;
  if (needsBrush) {
    RealizedBrush temporary;
    code = SelectVectorBrush(p, TakeBrush(p, brush, &temporary), false, rop4);
    if (code == kSelectFailed) return FALSE;
  }
  bool noBrush = needsBrush && code >= kCodeNoBrush;
  // The high byte of rop4 is the operation for the background; 0xAA leaves the destination as it
  // is. So 0xAAF0 with a code above 255 is a pattern with a transparent background, and only a
  // colour job on an unscaled page draws it by the PCL command.
  bool pattern = needsBrush && (rop4 >> 8 & 0xFF) == 0xAA && code > 255 && p->colorJob && IsUnscaledPage(p);
  auto draw = [&](const RECTL& r) { pattern ? PatternRectangle(p, r) : HpglRectangle(p, r); };
  if (clip && clip->iDComplexity == DC_COMPLEX) {
    SetHpgl2InputWindow(p, nullptr);
    auto* buffer = static_cast<ENUMRECTS*>(DriverAlloc(kEnumBufferSize));
    if (!buffer) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    if (!noBrush)
      EnumerateRects(clip, buffer, [&](const RECTL& clipRect) {
        RECTL r = target;
        if (Intersect(&r, clipRect)) draw(r);
        return true;
      });
    DriverFree(buffer);
    return TRUE;
  }
  if (noBrush) return TRUE;
  bool rectClip = clip && clip->iDComplexity == DC_RECT;
  SetHpgl2InputWindow(p, rectClip ? &clip->rclBounds : nullptr);
  RECTL r = target;
  // The input window holds for HP-GL/2 only, so the PCL pattern rectangle is cut by hand.
  if (pattern && rectClip && !Intersect(&r, clip->rclBounds)) return TRUE;
  draw(r);
  return TRUE;
}

BOOL XlRectangleFill(DriverPdev* p, RECTL target, BRUSHOBJ* brush, ROP4 rop4) {
  BYTE rop3 = BYTE(rop4);
  SetVectorRop(p, true, rop3);
  // The PCL XL Rectangle operator strokes with the current pen as well as filling, so the pen is
  // removed to keep a border from being drawn.
  XlNullPen(p);
  if (RopUsesBrush(rop3)) {
    RealizedBrush temporary;
    LONG code = SelectVectorBrush(p, TakeBrush(p, brush, &temporary), false, rop4);
    if (code == kSelectFailed) return FALSE;
    if (code >= kCodeNoBrush) return TRUE;
    LONG transparent = (rop4 >> 8 & 0xFF) == 0xAA && code > 255 ? 1 : 0;
    if (p->xlState.xlPatternTxCache != transparent) {
      XlAttrUByte(p, xl::kTxMode, BYTE(transparent));
      XlOperator(p, xl::kSetPatternTxMode);
      p->xlState.xlPatternTxCache = transparent;
    }
  }
  XlAttrSInt16Box(p, xl::kBoundingBox, SHORT(target.left), SHORT(target.top), SHORT(target.right),
                  SHORT(target.bottom));
  XlOperator(p, xl::kRectangle);
  return TRUE;
}

// --- the band -------------------------------------------------------------------------

// The mono raster shortcut of a solid gray fill: the brush's cell made the current
// pattern (downloaded under its code + 512) and the rectangle filled with it.
bool MonoGrayShortcut(DriverPdev* p, CLIPOBJ* clip, const RECTL& target, BRUSHOBJ* brush) {
  // False sends the call on to EngBitBlt; true ends it, also when nothing of the rectangle is
  // visible. 0xFFFFFFFF in iSolidColor marks a brush that is not solid, and without a realized
  // brush there is no code to select.
  if (!brush || brush->iSolidColor == 0xFFFFFFFF || !brush->pvRbrush) return false;
  const auto* realized = static_cast<const RealizedBrush*>(brush->pvRbrush);
  if (realized->brushCode < 1 || realized->brushCode > 254) return false;
  RECTL r = target;
  if (clip && clip->iDComplexity == DC_COMPLEX) return false;
  if (clip && clip->iDComplexity == DC_RECT && !Intersect(&r, clip->rclBounds)) return true;
  if (r.left >= r.right || r.top >= r.bottom) return true;
  if (SelectPclMonoBrush(p, realized, false) == kSelectFailed) return false;
  POINTL origin;
  TileBandOffset(&origin, p, p->currentBand);
  SetCursorX(p, SHORT(r.left));
  SetCursorY(p, SHORT(r.top + origin.y));
  // Width and height have to be set before *c5P, which fills a rectangle of the size last given
  // with the current pattern.
  WriteSpoolFormat(p, "\x1B*c%dA", r.right - r.left);
  WriteSpoolFormat(p, "\x1B*c%dB", r.bottom - r.top);
  WriteSpoolText(p, "\x1B*c5P");
  return true;
}

bool SupportedSource(const SURFOBJ* source) { return source && BitsOfFormat(source->iBitmapFormat) != 0; }

}  // namespace

// --- shared pieces --------------------------------------------------------------------

void ShiftSourceRow(BYTE* out, const BYTE* row, int shift, ULONG bytes, bool invert, ULONG available) {
  // shift lies in 0 to 15 and splits into a whole byte and s bits: shift 11 skips one byte, and
  // the first output byte is row[1] << 3 | row[2] >> 5.
  ULONG skip = shift >= 8 ? 1 : 0;
  int s = shift % 8;
  // Bytes past the end of the row read as 0 and are never fetched; with invert they come out as
  // 0xFF.
  auto at = [&](ULONG i) -> BYTE { return i < available ? row[i] : 0; };
  BYTE mask = invert ? 0xFF : 0x00;
  for (ULONG i = 0; i < bytes; ++i) {
    BYTE v = s ? BYTE(at(i + skip) << s | at(i + 1 + skip) >> (8 - s)) : at(i + skip);
    out[i] = v ^ mask;
  }
}

// Returns the colour of one pixel as the translation gives it or, for 16 bits and more without a
// translation, with red in the low byte. The row is not bounds-checked here: the caller keeps x
// inside it.
DWORD SourceColour(const BYTE* row, ULONG bits, LONG x, XLATEOBJ* xlate) {
  switch (bits) {
    // The leftmost pixel is the top bit: x = 10 reads byte 1, bit 5.
    case 1: return XLATEOBJ_iXlate(xlate, (row[x >> 3] >> (7 - (x & 7))) & 1);
    case 4: return XLATEOBJ_iXlate(xlate, (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF);
    case 8: return XLATEOBJ_iXlate(xlate, row[x]);
    case 16: {
      ULONG v = ULONG(row[2 * x]) | ULONG(row[2 * x + 1]) << 8;
      if (!xlate) return ((v >> 10 & 31) * 255 / 31) | ((v >> 5 & 31) * 255 / 31) << 8 | ((v & 31) * 255 / 31) << 16;
      return XLATEOBJ_iXlate(xlate, v) & 0xFFFFFF;
    }
    case 24:
    case 32: {
      // Pixels lie in memory as blue, green, red: bytes 1, 2, 3 give 0x010203 without a
      // translation, while the index built for the translation is 0x030201.
      const BYTE* px = row + x * LONG(bits / 8);
      if (!xlate) return DWORD(px[2]) | DWORD(px[1]) << 8 | DWORD(px[0]) << 16;
      ULONG v = ULONG(px[0]) | ULONG(px[1]) << 8 | ULONG(px[2]) << 16;
      if (bits == 32) v |= ULONG(px[3]) << 24;
      return XLATEOBJ_iXlate(xlate, v) & 0xFFFFFF;
    }
    default: return 0;
  }
}

RECTL OrderedRect(const RECTL& r) {
  return RECTL{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
               std::max(r.top, r.bottom)};
}

ULONG BitsOfFormat(ULONG format) {
  switch (format) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    default: return 0;
  }
}

// pvScan0 is the top row and lDelta is negative for a bitmap stored bottom-up, so y times lDelta
// finds the row in both cases. With lDelta -100, row 3 lies 300 bytes below pvScan0 and *bytes is
// 100. A row outside the bitmap gives null and leaves *bytes alone.
const BYTE* SourceRow(const SURFOBJ* so, LONG y, ULONG* bytes) {
  if (!so || !so->pvScan0 || y < 0 || y >= so->sizlBitmap.cy) return nullptr;
  if (bytes) *bytes = ULONG(so->lDelta < 0 ? -so->lDelta : so->lDelta);
  return static_cast<const BYTE*>(so->pvScan0) + int64_t(y) * so->lDelta;
}

// Cuts the source rectangle to the bitmap and shrinks the target to match. A source of 80 to 120
// on a bitmap 100 wide with a target of 0 to 80 becomes 80 to 100 and 0 to 40 when stretching.
// False means nothing is left, and both rectangles are then unchanged.
bool CutToSource(const SURFOBJ* so, RECTL* s, RECTL* t, bool stretch) {
  if (!so) return false;
  LONG w = so->sizlBitmap.cx, h = so->sizlBitmap.cy;
  LONG sw = s->right - s->left, sh = s->bottom - s->top;
  LONG tw = t->right - t->left, th = t->bottom - t->top;
  if (sw <= 0 || sh <= 0 || tw <= 0 || th <= 0) return false;
  RECTL cut{std::max<LONG>(s->left, 0), std::max<LONG>(s->top, 0), std::min(s->right, w), std::min(s->bottom, h)};
  if (cut.left >= cut.right || cut.top >= cut.bottom) return false;
  // The product is formed in 64 bits, since two large coordinates multiplied can exceed 32 bits.
  auto scale = [](LONG v, LONG num, LONG den) { return LONG(int64_t(v) * num / den); };
  RECTL nt = *t;
  if (stretch) {
    nt.left = t->left + scale(cut.left - s->left, tw, sw);
    nt.right = t->left + scale(cut.right - s->left, tw, sw);
    nt.top = t->top + scale(cut.top - s->top, th, sh);
    nt.bottom = t->top + scale(cut.bottom - s->top, th, sh);
    if (nt.right <= nt.left || nt.bottom <= nt.top) return false;
  } else {
    nt.left = t->left + (cut.left - s->left);
    nt.top = t->top + (cut.top - s->top);
    nt.right = nt.left + (cut.right - cut.left);
    nt.bottom = nt.top + (cut.bottom - cut.top);
  }
  *s = cut;
  *t = nt;
  return true;
}

bool VisibleRect(const DriverPdev* p, const RECTL& target, CLIPOBJ* clip, RECTL* visible) {
  RECTL r = OrderedRect(target);
  if (ClipHasBounds(clip) && !Intersect(&r, clip->rclBounds)) return false;
  RECTL page{0, 0, LONG(p->pageFormat.printableWidth), LONG(p->pageFormat.printableHeight)};
  if (!Intersect(&r, page)) return false;
  *visible = r;
  return true;
}

// --- the one-bit PCL5 image -------------------------------------------------------------

namespace {

// A row header of fixed width: "\e*b", the count padded with zeros to `digits`, "W".
void WritePaddedRowHeader(DriverPdev* p, ULONG count, int digits) {
  // A count of 7 with 3 digits gives \e*b007W; a count longer than `digits` is written in full.
  char text[24] = "\x1B*b";
  char number[12];
  int n = ULongToDecimal(count, number);
  int at = 3;
  for (int i = n; i < digits; ++i) text[at++] = '0';
  memcpy(text + at, number, size_t(n));
  at += n;
  text[at++] = 'W';
  WriteSpool(p, text, ULONG(at));
}

int DigitsOf(ULONG v) {
  int d = 1;
  while (v >= 10) v /= 10, ++d;
  return d;
}

}  // namespace

void WritePackBitsRow(DriverPdev* p, const BYTE* row, ULONG bytes, BYTE* encoded, int digits) {
  // Rows of up to two bytes go out as they are. PclImage1bpp selects the PackBits method by the
  // same limit, so the two tests have to change together.
  if (bytes <= 2) {
    WritePaddedRowHeader(p, bytes, digits);
    WriteSpool(p, row, bytes);
    return;
  }
  int n = EncodePackBits(row, encoded, int(bytes));
  WritePaddedRowHeader(p, ULONG(n), digits);
  WriteSpool(p, encoded, ULONG(n));
}

// Takes the larger of two size estimates so that the field is wide enough for each row of the
// image. For 80 bytes the first is 100, so at least 3 digits.
int RowHeaderDigits(ULONG bytes) {
  ULONG largest = bytes <= 2 ? bytes : ((5 * bytes + 3) / 4 + 1) & ~1u;
  return DigitsOf(std::max<ULONG>(largest, PackBitsBound(bytes)));
}

// Returns 1 when the image was written or nothing of it is visible, 0 on failure. The direct road
// needs a one-bit source, an unscaled page, a trivial clip and, on a mono job, pure black and
// white; the rest goes to PclImageHalftoned, sources of other depths included. Clip rectangles
// from EnumerateClip are never trivial, so the direct road's own push and pop do not nest in that
// pair.
int PclImage1bpp(DriverPdev* p, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* target, POINTL* sourcePoint,
                 BRUSHOBJ* brush, ROP4 rop4, bool enumerating) {
  BYTE rop3 = BYTE(rop4);
  LeaveHpgl2(p, false);
  if (p->colorJob) RestoreDefaultColor(p);
  if (RopUsesBrush(rop3)) {
    RealizedBrush temporary;
    const RealizedBrush* b = TakeBrush(p, brush, &temporary);
    LONG code = p->colorJob ? SelectPclColorBrush(p, b, false, rop4) : SelectPclMonoBrush(p, b, false);
    if (code == kSelectFailed) return 0;
  }
  POINTL point = sourcePoint ? *sourcePoint : POINTL{0, 0};
  RECTL t = *target;
  RECTL s{point.x, point.y, point.x + (t.right - t.left), point.y + (t.bottom - t.top)};
  bool trivial = !clip || clip->iDComplexity == DC_TRIVIAL;
  if (source->iBitmapFormat == BMF_1BPP && IsUnscaledPage(p) && trivial) {
    DWORD c0 = XLATEOBJ_iXlate(xlate, 0) & 0xFFFFFF, c1 = XLATEOBJ_iXlate(xlate, 1) & 0xFFFFFF;
    bool blackWhite = c0 == kBlack && c1 == kWhite, whiteBlack = c0 == kWhite && c1 == kBlack;
    if (p->colorJob || blackWhite || whiteBlack) {
      // The target on the page and the source inside its bits, cut alike.
      if (!CutToSource(source, &s, &t, false)) return 1;
      RECTL visible;
      if (!VisibleRect(p, t, nullptr, &visible)) return 1;
      // The source start moves by as much as the target lost at its left and top edges, or the
      // image would slide.
      s.left += visible.left - t.left;
      s.top += visible.top - t.top;
      t = visible;
      LONG width = t.right - t.left, height = t.bottom - t.top;
      bool invert = false;
      if (p->colorJob) {
        DWORD entries[2] = {c0, c1};
        LONG op = rop3;
        if (rop3 == kRopSourceCopy && (blackWhite || whiteBlack)) {
          SelectPaletteSlot(p, kGroupTwoColourCopy, entries, 2, false, true, kRopSourceCopy);
          // 51 is 0x33, the inverted source copy. It takes the place of 204 when index 0 is black,
          // so the bits themselves need no inverting here, unlike on a mono job.
          op = blackWhite ? 51 : kRopSourceCopy;
        } else {
          SelectPaletteSlot(p, kGroupImage1, entries, 2, false, true, rop3);
        }
        WriteSpoolFormat(p, "\x1B&f0S\x1B*v1O\x1B*l%dO\x1B*p%dx%dY\x1B*r0f%ds%dt1A", op, t.left, t.top, width,
                         height);
      } else {
        // In a mono raster a 1 bit prints black, so a source whose 0 is black has to be inverted.
        invert = blackWhite;
        WriteSpoolFormat(p, "\x1B&f0S\x1B*v1O\x1B*l%dO\x1B*p%dx%dY\x1B*r0f%ds1A", LONG(rop3), t.left, t.top, width);
      }
      ULONG bytes = ULONG(width + 7) / 8;
      auto* encoded = static_cast<BYTE*>(DriverAlloc(PackBitsBound(bytes) + 2 * bytes + 4));
      if (!encoded) {
        // The raster was opened and the cursor pushed above, so this way out has to close both, as
        // the normal end does.
        WriteSpoolText(p, "\x1B*rC\x1B*v0n0O\x1B*l252O\x1B&f1S");
        p->hpglState.ropCache = 252;
        EngSetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
      }
      BYTE* shifted = encoded + PackBitsBound(bytes);
      if (bytes > 2) WriteSpoolText(p, "\x1B*b2M");
      int digits = RowHeaderDigits(bytes);
      // The start is split at 16-bit words: left 27 gives shift 11 and first 2, and ShiftSourceRow
      // skips one more byte, which leads to byte 3 and a shift of 3 bits.
      int shift = int(s.left % 16);
      ULONG first = ULONG(s.left / 16) * 2;
      // docState is read again for each row, so a document that ends meanwhile stops the image;
      // the trailer below is still written.
      for (LONG y = 0; y < height && p->docState > 0; ++y) {
        ULONG rowBytes = 0;
        const BYTE* row = SourceRow(source, s.top + y, &rowBytes);
        if (!row) break;
        const BYTE* data = row + first;
        // The source row is used in place when it starts on a word, needs no inverting and is long
        // enough; otherwise a copy is made, which also fills in the missing bytes.
        if (shift || invert || first + bytes > rowBytes) {
          ShiftSourceRow(shifted, row + first, shift, bytes, invert, rowBytes > first ? rowBytes - first : 0);
          data = shifted;
        }
        WritePackBitsRow(p, data, bytes, encoded, digits);
      }
      DriverFree(encoded);
      WriteSpoolText(p, "\x1B*rC\x1B*v0n0O\x1B*l252O\x1B&f1S");
      p->hpglState.ropCache = 252;
      return 1;
    }
  }
  // While enumerating, EnumerateClip has already pushed the cursor and set the operation, so
  // neither is written again.
  if (!enumerating) {
    WriteSpoolFormat(p, "\x1B&f0S\x1B*v1O\x1B*l%dO", LONG(rop3));
    p->hpglState.ropCache = rop3;
  }
  int rows = PclImageHalftoned(p, source, clip, xlate, target, &s, COLORONCOLOR, false, rop4, false, enumerating, true);
  if (rows < 0) {
    EngSetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  return 1;
}

// --- the entry points -----------------------------------------------------------------

BOOL PclCopyBits(DriverPdev* p, SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                 POINTL* sourcePoint) {
  // Anything but a plain bitmap is not read here; the target rectangle is erased instead.
  if (!source || source->iType != STYPE_BITMAP) return EngEraseSurface(target, targetRect, 0xFFFFFFFF);
  if (!target || target->iType != STYPE_DEVICE || !targetRect) return Fail(ERROR_INVALID_PARAMETER);
  POINTL point = sourcePoint ? *sourcePoint : POINTL{0, 0};
  RECTL sourceRect{point.x, point.y, point.x + (targetRect->right - targetRect->left),
                   point.y + (targetRect->bottom - targetRect->top)};
  switch (p->outputLanguage) {
    case kLanguageRaster:
    case kLanguageTiles: {
      if (!p->bandSurfObj) return Fail(ERROR_INVALID_PARAMETER);
      BeforeBand(p, targetRect, clip);
      // The stretch below copies one to one too, as both rectangles have the same size; it is
      // there for its halftone mode.
      if (p->colorJob && !(p->modelW26[4] & 0x8000))
        return EngCopyBits(p->bandSurfObj, source, clip, xlate, targetRect, &point);
      POINTL brushOrigin{0, 0};
      return EngStretchBlt(p->bandSurfObj, source, nullptr, clip, xlate, nullptr, &brushOrigin, targetRect,
                           &sourceRect, nullptr, kHalftoneMode);
    }
    case kLanguagePclXl:
    case kLanguagePcl5: break;
    default: return Fail(ERROR_INVALID_PARAMETER);
  }
  ULONG bits = BitsOfFormat(source->iBitmapFormat);
  if (bits == 0) return Fail(ERROR_INVALID_PIXEL_FORMAT);
  if (p->outputLanguage == kLanguagePclXl) XlClip(p, clip);
  if (bits == 1) {
    if (p->outputLanguage == kLanguagePclXl)
      return XlImage1bpp(p, source, nullptr, clip, xlate, targetRect, &point, nullptr, nullptr, nullptr,
                         ROP4(0xCCCC))
                 ? TRUE
                 : FALSE;
    // restoreColor is false because PclImage1bpp restores the default colour itself; PclDeepImage
    // passes true.
    if (clip && clip->iDComplexity == DC_COMPLEX)
      return EnumerateClip(p, clip, kRopSourceCopy, false, [&](CLIPOBJ* one) {
        return PclImage1bpp(p, source, one, xlate, targetRect, &point, nullptr, ROP4(0xCCCC), true) ? TRUE : FALSE;
      });
    SetHpgl2Mode(p, false);
    WriteSpoolText(p, "\x1B*v1N");
    return PclImage1bpp(p, source, clip, xlate, targetRect, &point, nullptr, ROP4(0xCCCC), false) ? TRUE : FALSE;
  }
  if (p->outputLanguage == kLanguagePclXl)
    return XlImage(p, source, nullptr, clip, xlate, nullptr, nullptr, targetRect, &sourceRect, nullptr, COLORONCOLOR,
                   true) >= 0
               ? TRUE
               : FALSE;
  return PclDeepImage(p, source, clip, xlate, targetRect, &sourceRect, COLORONCOLOR, false);
}

BOOL PclStretchBlt(DriverPdev* p, SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                   COLORADJUSTMENT* adjust, POINTL* halftoneOrigin, RECTL* targetRect, RECTL* sourceRect,
                   POINTL* maskPoint, ULONG mode) {
  if (!targetRect || !sourceRect || !source) return Fail(ERROR_INVALID_PARAMETER);
  switch (p->outputLanguage) {
    case kLanguagePcl5:
    case kLanguagePclXl: {
      if (!BitsOfFormat(source->iBitmapFormat)) return Fail(ERROR_INVALID_PIXEL_FORMAT);
      if (!Ordered(*targetRect) || mask) {
        POINTL origin{0, 0};
        return EngStretchBlt(target, source, mask, clip, xlate, adjust, halftoneOrigin ? halftoneOrigin : &origin,
                             targetRect, sourceRect, maskPoint, kHalftoneMode);
      }
      RECTL s = *sourceRect;
      s.right = std::min(s.right, source->sizlBitmap.cx);
      s.bottom = std::min(s.bottom, source->sizlBitmap.cy);
      if (p->outputLanguage == kLanguagePclXl) {
        XlClip(p, clip);
        return XlImage(p, source, mask, clip, xlate, adjust, halftoneOrigin, targetRect, &s, maskPoint, mode, true) >= 0
                   ? TRUE
                   : FALSE;
      }
      return PclDeepImage(p, source, clip, xlate, targetRect, &s, mode, clip && clip->iDComplexity == DC_COMPLEX);
    }
    case kLanguageRaster:
    case kLanguageTiles: {
      if (!p->bandSurfObj) return Fail(ERROR_INVALID_PARAMETER);
      BeforeBand(p, targetRect, clip);
      POINTL origin{0, 0};
      return EngStretchBlt(p->bandSurfObj, source, mask, clip, xlate, adjust, halftoneOrigin ? halftoneOrigin : &origin,
                           targetRect, sourceRect, maskPoint, p->colorJob ? mode : kHalftoneMode);
    }
    default: return Fail(ERROR_INVALID_PARAMETER);
  }
}

BOOL PclBitBlt(DriverPdev* p, SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
               RECTL* targetRect, POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin,
               ROP4 rop4) {
  if (!(p->docState & 0x02)) return TRUE;
  if (!targetRect) return Fail(ERROR_INVALID_PARAMETER);
  BYTE rop3 = BYTE(rop4);
  // The low byte of rop4 is the foreground operation and the next one the background; a source
  // used by either makes the call an image.
  bool usesSource = RopUsesSource(rop3) || RopUsesSource(BYTE(rop4 >> 8));
  switch (p->outputLanguage) {
    case kLanguageRaster:
    case kLanguageTiles: {
      if (!p->bandSurfObj) return Fail(ERROR_INVALID_PARAMETER);
      BeforeBand(p, targetRect, clip);
      // 0xF0F0 is the plain brush copy. FillDevInfo sets paletteColors to 2 for a one-bit band,
      // and there a printer pattern can take the place of the engine's drawing.
      if (p->paletteColors == 2 && !source && !mask && rop4 == 0xF0F0 &&
          MonoGrayShortcut(p, clip, *targetRect, brush))
        return TRUE;
      p->pageMarks |= kBandDrawn;
      return EngBitBlt(p->bandSurfObj, source, mask, clip, xlate, targetRect, sourcePoint, maskPoint, brush,
                       brushOrigin, rop4);
    }
    case kLanguagePcl5:
    case kLanguagePclXl: break;
    default: return Fail(ERROR_INVALID_PARAMETER);
  }
  // Checked before the engine fallbacks, so a call that uses a missing or compressed source fails
  // with its own error instead of reaching them.
  if (usesSource && !SupportedSource(source)) return Fail(source ? ULONG(ERROR_INVALID_PIXEL_FORMAT) : ULONG(ERROR_INVALID_PARAMETER));
  if (mask)
    return EngBitBlt(target, source, mask, clip, xlate, targetRect, sourcePoint, maskPoint, brush, brushOrigin, rop4);
  if (!Ordered(*targetRect))
    return EngBitBlt(target, source, mask, clip, xlate, targetRect, sourcePoint, maskPoint, brush, brushOrigin, rop4);
  if (p->outputLanguage == kLanguagePclXl) {
    XlClip(p, clip);
    if (usesSource)
      return XlImage1bpp(p, source, mask, clip, xlate, targetRect, sourcePoint, maskPoint, brush, brushOrigin, rop4)
                 ? TRUE
                 : FALSE;
    return XlRectangleFill(p, *targetRect, brush, rop4);
  }
  if (usesSource) {
    if (clip && clip->iDComplexity == DC_COMPLEX)
      return EnumerateClip(p, clip, rop3, false, [&](CLIPOBJ* one) {
        return PclImage1bpp(p, source, one, xlate, targetRect, sourcePoint, brush, rop4, true) ? TRUE : FALSE;
      });
    SetHpgl2Mode(p, false);
    WriteSpoolText(p, "\x1B*v1N");
    return PclImage1bpp(p, source, clip, xlate, targetRect, sourcePoint, brush, rop4, false) ? TRUE : FALSE;
  }
  // No mask and no mirrored rectangle get this far, so PclRectangleFill can rely on an ordered
  // target.
  return PclRectangleFill(p, clip, *targetRect, brush, rop4);
}
