// PCL XL images. Rows go out PackBits-encoded in ReadImage blocks; a block is opened with
// the rows still to come and an embedded length of 0, and patched in the output buffer
// (rows and bytes so far) before the buffer is handed on, so no block is copied. A row
// larger than the whole buffer goes in a block of its own whose length is known first.
#include "driver/pclxl/xl_image.h"

#include "driver/alloc.h"
#include "driver/draw/bitmap_output.h"
#include "driver/draw/brush_selection.h"
#include "driver/draw/brushes.h"
#include "driver/output/spool.h"
#include "driver/pcl5/print_model.h"
#include "driver/pclxl/pclxl_encoder.h"
#include "driver/raster/packbits.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr DWORD kBlack = 0x000000, kWhite = 0xFFFFFF;
// An upper limit: the tokens written by Open take 5 + 5 + 4 + 1 + 5 = 20 bytes.
constexpr ULONG kBlockHeader = 32;  // StartLine, BlockHeight, CompressMode, ReadImage, data prefix

// Sets pattern and source transparency to opaque, each only if its cached mode is not already 0.
void Opaque(DriverPdev* p) {
  if (p->xlState.xlPatternTxCache != 0) {
    XlAttrUByte(p, xl::kTxMode, 0);
    XlOperator(p, xl::kSetPatternTxMode);
    p->xlState.xlPatternTxCache = 0;
  }
  if (p->xlState.xlSourceTxCache != 0) {
    XlAttrUByte(p, xl::kTxMode, 0);
    XlOperator(p, xl::kSetSourceTxMode);
    p->xlState.xlSourceTxCache = 0;
  }
}

// Overwrites a value already in the output buffer, in the same low-byte-first order that Token
// writes.
void PutU16(BYTE* at, ULONG v) {
  at[0] = BYTE(v);
  at[1] = BYTE(v >> 8);
}
void PutU32(BYTE* at, ULONG v) {
  PutU16(at, v);
  PutU16(at + 2, v >> 16);
}

// The ReadImage blocks of one image.
class ImageBlocks {
 public:
  ImageBlocks(DriverPdev* p, ULONG rows, bool compressed) : p_(p), total_(rows), compress_(compressed ? 1 : 0) {}

  // Takes one complete row, already encoded if the image is compressed. Rows must come in order
  // from the top, because done_ becomes the StartLine of the next block.
  void Row(const BYTE* data, ULONG n) {
    if (p_->docState <= 0) return;
    if (!open_) Open();
    // The order matters: Close patches the header while it is still in the buffer, FlushSpool then
    // hands the buffer on, and Open starts the next block in the emptied one.
    if (rows_ > 0 && SpoolRoom(p_) < n) {
      Close();
      FlushSpool(p_);
      Open();
    }
    // Also reached when a block was just opened near the end of the buffer and the row does not
    // fit behind its header.
    if (SpoolRoom(p_) < n) {
      // Larger than the buffer: a block of one row, its length known before it is sent.
      rows_ = 1;
      bytes_ = n;
      // Patching must precede the write, which may hand the buffer on and make the kept offsets
      // meaningless. Close also clears open_, so the next row opens a new block.
      Close();
      WriteSpool(p_, data, n);
      ++done_;
      return;
    }
    WriteSpool(p_, data, n);
    ++rows_;
    ++done_;
    bytes_ += n;
  }
  void End() {
    if (open_) Close();
  }

 private:
  void Open() {
    // The whole header must lie in one buffer, or heightAt_ and lengthAt_ would point into data
    // already gone.
    if (SpoolRoom(p_) < kBlockHeader) FlushSpool(p_);
    XlAttrUInt16(p_, xl::kStartLine, WORD(done_));
    // Provisional height. For 100 rows with 40 fitting, the first block says 0 and 100, patched to
    // 40; the second starts at 40 with 60.
    XlAttrUInt16(p_, xl::kBlockHeight, WORD(total_ - done_));
    // The token is tag, low byte, high byte, attribute tag, identifier, so the height value starts
    // four bytes before the end.
    heightAt_ = p_->spoolCount - 4;
    XlAttrUByte(p_, xl::kCompressMode, compress_);
    XlOperator(p_, xl::kReadImage);
    XlEmbeddedData(p_, 0);
    // Here the four length bytes are the last ones written.
    lengthAt_ = p_->spoolCount - 4;
    open_ = true;
    rows_ = 0;
    bytes_ = 0;
  }
  void Close() {
    if (p_->spoolBuffer && p_->docState > 0) {
      PutU16(p_->spoolBuffer + heightAt_, rows_);
      PutU32(p_->spoolBuffer + lengthAt_, bytes_);
    }
    open_ = false;
  }

  DriverPdev* p_;
  ULONG total_;
  BYTE compress_;
  // done_ counts rows over the whole image, while rows_ and bytes_ start again with each block.
  ULONG done_ = 0, rows_ = 0, bytes_ = 0, heightAt_ = 0, lengthAt_ = 0;
  bool open_ = false;
};

// Clears the bits of a row past `bits` used bits.
void ClearPast(BYTE* row, ULONG used, ULONG bytes) {
  // Pixels run from the high bit down, so the top bits of a partly used byte stay. With used = 13
  // and bytes = 4, byte 1 is masked with 0xF8 and bytes 2 and 3 are zeroed.
  ULONG whole = used / 8;
  if (whole >= bytes) return;
  if (used % 8) row[whole++] &= BYTE(0xFF << (8 - used % 8));
  memset(row + whole, 0, bytes - whole);
}

}  // namespace

int XlImage1bpp(DriverPdev* p, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* target,
                POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4) {
  (void)brushOrigin;
  if (!source || !target) return 0;
  BYTE rop3 = BYTE(rop4);
  LeaveHpgl2(p, false);
  // The brush is selected before any image token goes out, so a failed selection can still return
  // 0 with no image begun.
  if (RopUsesBrush(rop3)) {
    RealizedBrush temporary;
    memset(&temporary, 0, sizeof temporary);
    if (SelectVectorBrush(p, BrushOfCall(p, brush, &temporary), false, rop4) == kSelectFailed) return 0;
    XlNullPen(p);
  }
  POINTL point = sourcePoint ? *sourcePoint : POINTL{0, 0};
  RECTL t = OrderedRect(*target);
  // The source rectangle takes the target's size from the source point on, which makes this a copy
  // without scaling.
  RECTL s{point.x, point.y, point.x + (t.right - t.left), point.y + (t.bottom - t.top)};
  // Other depths go to XlImage with opaque false, because the transparency modes and the raster
  // operation are set here; true would replace rop3 with 204.
  if (source->iBitmapFormat != BMF_1BPP) {
    Opaque(p);
    SetVectorRop(p, true, rop3);
    return XlImage(p, source, mask, clip, xlate, nullptr, nullptr, &t, &s, maskPoint, COLORONCOLOR, false) >= 0 ? 1
                                                                                                               : 0;
  }
  if (!CutToSource(source, &s, &t, false)) return 1;
  LONG width = t.right - t.left, height = t.bottom - t.top;
  // Rows are padded to four bytes: a width of 32 gives 4 bytes, 33 gives 8.
  ULONG rowBytes = ((ULONG(width) + 31) / 8) & ~3u;
  // One block holds the plain row and, behind it, the worst case of its encoded form.
  auto* buffer = static_cast<BYTE*>(DriverAlloc(rowBytes + PackBitsBound(rowBytes)));
  if (!buffer) {
    EngSetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  BYTE* encoded = buffer + rowBytes;
  // The top byte is dropped so that the comparison with kBlack and kWhite sees colour alone.
  DWORD colours[2] = {XLATEOBJ_iXlate(xlate, 0) & 0xFFFFFF, XLATEOBJ_iXlate(xlate, 1) & 0xFFFFFF};
  // Black and white in either order need no RGB, so even a colour job sends them as a gray
  // palette.
  bool twoTone = (colours[0] == kBlack && colours[1] == kWhite) || (colours[0] == kWhite && colours[1] == kBlack);
  BYTE space = p->colorJob && !twoTone ? xl::kRgb : xl::kGray;
  if (!XlPaletteMatchesCache(p, space, 2, colours)) {
    XlAttrUByte(p, xl::kColorSpace, space);
    XlAttrUByte(p, xl::kPaletteDepth, xl::k8Bit);
    if (space == xl::kRgb)
      XlAttrRgbPalette(p, xl::kPaletteData, colours, 2);
    else
      XlAttrGrayPalette(p, xl::kPaletteData, colours, 2);
    XlOperator(p, xl::kSetColorSpace);
    XlCachePalette(p, space, 2, colours);
  }
  Opaque(p);
  SetVectorRop(p, true, rop3);
  XlAttrSInt16XY(p, xl::kPoint, SHORT(t.left), SHORT(t.top));
  XlOperator(p, xl::kSetCursor);
  // Mapping 1 makes the pixels palette indexes, and depth 0 means one bit per pixel.
  XlAttrUByte(p, xl::kColorMapping, 1);
  XlAttrUByte(p, xl::kColorDepth, 0);
  // The source size is the target's: copies are not scaled.
  XlAttrUInt16(p, xl::kSourceWidth, WORD(width));
  XlAttrUInt16(p, xl::kSourceHeight, WORD(height));
  XlAttrUInt16XY(p, xl::kDestinationSize, WORD(width), WORD(height));
  XlOperator(p, xl::kBeginImage);
  // Makes room first so that the opening block can take rows at once.
  if (SpoolRoom(p) < 2 * rowBytes + 100) FlushSpool(p);
  ImageBlocks blocks(p, ULONG(height), true);
  // The row is read from a 16-bit boundary and shifted by the rest: s.left = 37 gives byte offset
  // 4 and shift 5.
  int shift = int(s.left % 16);
  ULONG first = ULONG(s.left / 16) * 2;
  for (LONG y = 0; y < height; ++y) {
    ULONG available = 0;
    const BYTE* row = SourceRow(source, s.top + y, &available);
    // A source row that cannot be had therefore goes out as zero bits, keeping the row count equal
    // to SourceHeight.
    memset(buffer, 0, rowBytes);
    if (row) ShiftSourceRow(buffer, row + first, shift, rowBytes, false, available > first ? available - first : 0);
    ClearPast(buffer, ULONG(width), rowBytes);
    blocks.Row(encoded, ULONG(EncodePackBits(buffer, encoded, int(rowBytes))));
  }
  // The last block must be patched before EndImage is written, as that write could hand the buffer
  // on.
  blocks.End();
  XlOperator(p, xl::kEndImage);
  DriverFree(buffer);
  return 1;
}

int XlImage(DriverPdev* p, SURFOBJ* source, SURFOBJ*, CLIPOBJ*, XLATEOBJ* xlate, COLORADJUSTMENT*, POINTL*,
            RECTL* target, RECTL* sourceRect, POINTL*, ULONG, bool opaque) {
  if (!source || !target || !sourceRect) return 0;
  // A format without a bit count is an error (-1), unlike missing arguments or an empty cut, which
  // give 0 rows.
  ULONG bits = BitsOfFormat(source->iBitmapFormat);
  if (!bits) {
    EngSetLastError(ERROR_INVALID_PIXEL_FORMAT);
    return -1;
  }
  RECTL t = OrderedRect(*target);
  RECTL s = *sourceRect;
  if (!CutToSource(source, &s, &t, true)) return 0;
  LONG sw = s.right - s.left, sh = s.bottom - s.top;
  bool direct = bits > 8;
  // RGB needs both a colour job and this model bit. It governs direct images only; XlSetPalette
  // chooses the space of indexed ones from colorJob.
  BYTE space = p->colorJob && (p->modelW26[4] & 0x0200) ? xl::kRgb : xl::kGray;
  ULONG bitsOut = direct ? (space == xl::kRgb ? 24 : 8) : bits;
  // Ten RGB pixels take 30 bytes and are padded to 32.
  ULONG length = ((ULONG(sw) * bitsOut + 31) / 8) & ~3u;
  // The row buffer comes first: without it nothing of the image is written.
  auto* buffer = static_cast<BYTE*>(DriverAlloc(length + 1 + PackBitsBound(length)));
  if (!buffer) {
    EngSetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return -1;
  }
  BYTE* encoded = buffer + length + 1;
  if (opaque) {
    Opaque(p);
    // 204 is 0xCC, the plain source copy.
    SetVectorRop(p, true, 204);
  }
  XlAttrSInt16XY(p, xl::kPoint, SHORT(t.left), SHORT(t.top));
  XlOperator(p, xl::kSetCursor);
  if (!direct) {
    XlSetPalette(p, xlate, 1u << bits);
    XlAttrUByte(p, xl::kColorMapping, 1);
    XlAttrUByte(p, xl::kColorDepth, BYTE(bits == 1 ? 0 : bits == 4 ? 1 : 2));
  } else {
    // A direct space is sent unless the same space is in force without a palette; a leftover
    // palette also forces it. Caching count 0 records that.
    if (p->xlColorSpace != space || p->xlPaletteCount) {
      XlAttrUByte(p, xl::kColorSpace, space);
      XlOperator(p, xl::kSetColorSpace);
      XlCachePalette(p, space, 0, nullptr);
    }
    XlAttrUByte(p, xl::kColorMapping, 0);
    XlAttrUByte(p, xl::kColorDepth, 2);
  }
  XlAttrUInt16(p, xl::kSourceWidth, WORD(sw));
  XlAttrUInt16(p, xl::kSourceHeight, WORD(sh));
  // Unlike XlImage1bpp, source and destination sizes may differ here, and the printer does the
  // scaling.
  XlAttrUInt16XY(p, xl::kDestinationSize, WORD(t.right - t.left), WORD(t.bottom - t.top));
  XlOperator(p, xl::kBeginImage);
  if (SpoolRoom(p) < 2 * length + 100) FlushSpool(p);
  bool compressed = length > 2;
  ImageBlocks blocks(p, ULONG(sh), compressed);
  const BYTE* table = BrightnessTable(p->brightness);
  int rows = 0;
  for (LONG y = 0; y < sh; ++y) {
    ULONG available = 0;
    const BYTE* row = SourceRow(source, s.top + y, &available);
    memset(buffer, 0, length + 1);
    if (row) {
      if (!direct) {
        // With 4 bits per pixel and s.left = 5 the offset is 20 bits: byte 2, shift 4.
        ULONG bitOffset = ULONG(s.left) * bits;
        ULONG at = bitOffset / 16 * 2;
        ShiftSourceRow(buffer, row + at, int(bitOffset % 16), length, false, available > at ? available - at : 0);
        ClearPast(buffer, ULONG(sw) * bits, length);
      } else {
        BYTE* out = buffer;
        // Direct pixels are translated one by one, as red, green, blue or as one gray byte. Gray
        // passes through the brightness table here, since no palette is sent that could carry the
        // adjustment.
        for (LONG x = 0; x < sw; ++x) {
          DWORD c = SourceColour(row, bits, s.left + x, xlate);
          if (space == xl::kRgb) {
            *out++ = BYTE(c);
            *out++ = BYTE(c >> 8);
            *out++ = BYTE(c >> 16);
          } else {
            *out++ = table[GrayOf(c)];
          }
        }
      }
    }
    if (compressed)
      blocks.Row(encoded, ULONG(EncodePackBits(buffer, encoded, int(length))));
    else
      blocks.Row(buffer, length);
    // Counts rows without source data too, as they were sent as zeros.
    ++rows;
  }
  blocks.End();
  XlOperator(p, xl::kEndImage);
  DriverFree(buffer);
  return rows;
}
