// The raster band senders and the mono rescaling. Padding bits past a row's width are
// made white before a row is encoded, whatever the bitmap held there: the engine draws
// and erases only within the bitmap's width.
#include "driver/raster/raster_band.h"

#include <algorithm>

#include "driver/alloc.h"
#include "driver/output/spool.h"
#include "driver/pcl5/print_model.h"
#include "driver/raster/packbits.h"
#include "driver/raster/raster_block.h"
#include "driver/raster/row_encoders.h"

namespace {

// Sends the finished band as PCL raster graphics in adaptive compression blocks. Mono bands go
// straight to SendMonoRows, or first through ScaleBand1bpp in chunks when the page frame has
// another size; colour bands have their own loop and leave scaling to the printer. Both loops run
// a small state machine per row, choosing between a delta against the row above, a repeat and a
// PackBits row, and carry the state and the previous length on. An encoded row reserves its space,
// is written straight into the spool buffer and is then committed by its row command.
constexpr ULONG kWorkBufferSize = 65536;

enum class RowState { kPackBits, kDelta, kDuplicate };

bool PageSkipped(const DriverPdev* p) { return p->skipThisPage != 0; }

// x * y / z rounded half up, in 64 bits.
LONG MulDivRound(int64_t x, int64_t y, int64_t z) { return z ? LONG((x * y * 2 + z) / (2 * z)) : 0; }

// Sets the bits and bytes past `width` pixels of a band row to white (1).
void WhitenPadding(BYTE* row, LONG width, LONG stride) {
  // A width of 10 uses 2 bytes: the second is ORed with 0x3F, and the bytes from index 2 up to the
  // stride become 0xFF.
  LONG used = (width + 7) / 8;
  if (width % 8) row[width / 8] |= BYTE(0xFF >> (width % 8));
  for (LONG i = used; i < stride; ++i) row[i] = 0xFF;
}

// With the 16-bit method each written row leads back to the PackBits state, so a delta is tried
// only for a blank row after the first.
bool PackBitsState(BYTE method) { return method == kRowPackBits16; }

// One pass of rows of a mono view: the compression method, one or more blocks of row
// commands, the end of the raster graphic.
void SendMonoRows(DriverPdev* p, const BandView& view) {
  BYTE method = ChooseRowCompression(p, ULONG(view.stride));
  WriteSpoolFormat(p, "\x1B*b%dM", LONG(CompressionMethodOf(method)));
  RasterBlock block;
  OpenCompressedBlock(p, &block, true);
  ULONG reserve = RowReserve(ULONG(view.stride));
  RowState state = RowState::kPackBits;
  int previousLength = 0;
  for (LONG y = 0; y < view.height; ++y) {
    BYTE* row = view.Row(y);
    // The padding must be white before the row is inverted, or stray bits there would count as
    // black and lengthen the row. Each row is inverted once, in order, so the row above is already
    // in its inverted form when a delta is taken against it.
    WhitenPadding(row, view.width, view.stride);
    int m = TrimAndInvertRow(row, view.stride);
    if (m == 0) {
      // The first row has no row above it for a delta, so a blank one is sent at full stride.
      if (y == 0)
        m = view.stride;
      else
        state = RowState::kDelta;
    }
    // Whole 16-bit units are needed, so 5 bytes become 6. This stays within the stride, because
    // the method is chosen only for an even one.
    if (method == kRowPackBits16) m = (m + 1) & ~1;
    for (bool done = false; !done;) {
      BYTE* data = nullptr;
      switch (state) {
        case RowState::kDelta: {
          // When EnsureRowSpace had to open a new block, the delta is passed over and the row goes
          // out as PackBits. The comparison spans the longer of the two rows, so that black which
          // only the row above has is also cleared: lengths 3 and 10 compare 10 bytes.
          int t = EnsureRowSpace(p, &block, reserve, &data)
                      ? EncodeDeltaRow(row, view.Row(y - 1), data, std::max(m, previousLength), int(reserve))
                      : -1;
          if (t > 0) {
            WriteRowCommand(p, &block, kRowDelta, ULONG(t));
            state = PackBitsState(method) ? RowState::kPackBits : RowState::kDelta;
            done = true;
          } else {
            // A length of 0 means nothing changed, so the row joins a repeat run; a negative one
            // falls back to PackBits.
            state = t == 0 ? RowState::kDuplicate : RowState::kPackBits;
          }
          break;
        }
        case RowState::kDuplicate:
          AddRunRow(p, &block);
          m = std::max(m, previousLength);
          state = PackBitsState(method) ? RowState::kPackBits : RowState::kDelta;
          done = true;
          break;
        case RowState::kPackBits: {
          EnsureRowSpace(p, &block, reserve, &data);
          // A blank row gets here when its delta could not be used. Encoding 0 bytes would give an
          // empty command, so the whole stride is sent.
          if (m == 0) m = view.stride;
          int t = method == kRowPackBits16 ? EncodePackBits16(row, data, m / 2) : EncodePackBits(row, data, m);
          WriteRowCommand(p, &block, method, ULONG(t));
          state = PackBitsState(method) ? RowState::kPackBits : RowState::kDelta;
          done = true;
          break;
        }
      }
    }
    previousLength = m;
  }
  CloseCompressedBlock(p, &block);
  WriteSpoolText(p, "\x1B*rB");
}

// The band reduced or enlarged into the frame, chunk by chunk through a 64 KB work
// bitmap; false when the work buffer cannot be had.
bool SendRescaledRows(DriverPdev* p, const BandView& band) {
  LONG frameWidth = p->frameWidth, frameHeight = p->frameHeight, printableHeight = p->pageFormat.printableHeight;
  // Rows are padded to 4 bytes: a width of 33 gives 64 / 8 = 8. A frame width of 0 gives a stride
  // of 0, which is turned away below.
  LONG workStride = LONG(((ULONG(frameWidth) + 31) / 8) & ~3u);
  if (!workStride || !frameHeight || !printableHeight || band.height <= 0) return false;
  LONG maxRows = std::min<LONG>(LONG(kWorkBufferSize) / workStride, frameHeight);
  if (maxRows < 1) return false;
  auto* buffer = static_cast<BYTE*>(DriverAlloc(kWorkBufferSize));
  if (!buffer) return false;
  // A large enlargement would round the source rows of a chunk to 0: at least one row.
  LONG sourcePerChunk = std::max<LONG>(1, MulDivRound(printableHeight, maxRows, frameHeight));
  // With a printable height of 6600, a frame height of 3300 and a stride of 600, maxRows is 109, a
  // chunk takes 218 source rows and yields 109 work rows.
  LONG workRows = std::clamp<LONG>(MulDivRound(frameHeight, sourcePerChunk, printableHeight), 1, maxRows);
  // The band's total output, which caps the chunks so that their separate rounding cannot add up
  // to more rows.
  LONG toProduce = MulDivRound(band.height, frameHeight, printableHeight);
  BandView work{buffer, workStride, frameWidth, 0};
  for (LONG done = 0, produced = 0; done < band.height && p->docState > 0;) {
    LONG sourceRows = std::min(sourcePerChunk, band.height - done);
    LONG rows = std::min(workRows, toProduce - produced);
    if (rows > 0) {
      work.height = rows;
      // ScaleBand1bpp paints only black, and SendMonoRows has inverted the previous chunk in this
      // buffer, so it is made white again for each chunk.
      std::fill(buffer, buffer + int64_t(rows) * workStride, BYTE(0xFF));
      ScaleBand1bpp(band, &work, RECTL{0, done, band.width, done + sourceRows}, RECTL{0, 0, frameWidth, rows});
      // Each chunk is a raster graphic of its own, since SendMonoRows ends the one it writes.
      WriteSpoolText(p, "\x1B*r1A");
      SendMonoRows(p, work);
      produced += rows;
    }
    // The source advances even when a chunk yields no rows, or the loop would not end.
    done += sourceRows;
  }
  DriverFree(buffer);
  // Also true when docState stopped the loop early, so the caller does not send the band again
  // unscaled.
  return true;
}

// The raster graphic starts at the current cursor column, so this must come before the start
// command.
void SetCursorXToBandStart(DriverPdev* p) {
  if (p->cursorX != 0 && p->outputLanguage == kLanguageRaster) SetCursorX(p, 0);
}

}  // namespace

bool BandNeedsRescaling(const DriverPdev* p) {
  return p->outputLanguage == kLanguageRaster &&
         (p->pagesPerSheet > 1 || p->frameWidth != p->pageFormat.printableWidth ||
          p->frameHeight != p->pageFormat.printableHeight);
}

void ScaleBand1bpp(const BandView& source, BandView* work, const RECTL& s, const RECTL& w) {
  LONG sw = s.right - s.left, sh = s.bottom - s.top, dw = w.right - w.left, dh = w.bottom - w.top;
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  auto black = [](const BYTE* row, LONG x) { return !(row[x >> 3] & (0x80 >> (x & 7))); };
  auto paint = [](BYTE* row, LONG x) { row[x >> 3] = BYTE(row[x >> 3] & ~(0x80 >> (x & 7))); };
  for (LONG k = 0; k < dh; ++k) {
    // Takes the last source row of each slice: 10 rows into 5 picks 1, 3, 5, 7 and 9, and 2 rows
    // into 4 picks 0, 0, 1 and 1.
    LONG sy = s.top + LONG((int64_t(k + 1) * sh + dh - 1) / dh) - 1;
    if (sy < 0 || sy >= source.height || w.top + k >= work->height) continue;
    const BYTE* from = source.Row(sy);
    BYTE* to = work->Row(w.top + k);
    if (dw < sw) {
      // Every source pixel is visited, so a black line one pixel wide survives the reduction. With
      // 8 pixels into 4, pixels 1 and 2 both land on 1, and pixel 7 is held to 3.
      for (LONG x = 0; x < sw; ++x) {
        LONG sx = s.left + x;
        if (sx < 0 || sx >= source.width || !black(from, sx)) continue;
        LONG j = std::min<LONG>(dw - 1, LONG(int64_t(x + 1) * dw / sw));
        if (w.left + j < work->width) paint(to, w.left + j);
      }
    } else {
      for (LONG j = 0; j < dw && w.left + j < work->width; ++j) {
        // Enlarging repeats source pixels: 2 into 4 reads 0, 0, 1 and 1.
        LONG sx = s.left + LONG(int64_t(j) * sw / dw);
        if (sx >= 0 && sx < source.width && black(from, sx)) paint(to, w.left + j);
      }
    }
  }
}

void SendRasterBand(DriverPdev* p, bool noPresentation) {
  BandView band = ViewOf(p->bandSurfObj);
  if (PageSkipped(p) || !band.bits || !p->spoolBuffer || p->docState <= 0) return;
  if (!noPresentation) WriteSpoolText(p, "\x1B*r0F");
  SetCursorXToBandStart(p);
  // A work buffer that cannot be had sends the band unscaled.
  if (BandNeedsRescaling(p) && SendRescaledRows(p, band)) return;
  WriteSpoolText(p, "\x1B*r1A");
  SendMonoRows(p, band);
}

void SendColorRasterBand(DriverPdev* p) {
  BandView band = ViewOf(p->bandSurfObj);
  if (PageSkipped(p) || !band.bits || !p->spoolBuffer || p->docState <= 0) return;
  SelectPaletteSlot(p, kGroupDirect, nullptr, 0, false, true, 0);
  WriteSpoolText(p, "\x1B*r0F");
  WriteSpoolText(p, "\x1B*v0S");
  WriteSpoolText(p, "\x1B*v0T");
  SetPclRop(p, 136);  // the band is ANDed onto the page: its white keeps what is printed
  SetCursorXToBandStart(p);
  // Without this model bit the colour band is sent at its own size, even into a frame of another
  // size.
  bool scaled = BandNeedsRescaling(p) && (p->modelW26[4] & 0x0020);
  LONG rows = band.height;
  if (!scaled) {
    WriteSpoolFormat(p, "\x1B*r%dt%dS", rows, band.width);
    WriteSpoolText(p, "\x1B*r1A");
  } else {
    LONG res = p->resolution ? p->resolution : 600;
    // The destination size is in 1/720 inch: 600 rows into a half-height frame at 600 dpi give
    // 300, then 360, plus 2 is 362.
    LONG height = EngMulDiv(EngMulDiv(rows, p->frameHeight, p->pageFormat.printableHeight), 720, res) + 2;
    LONG width = EngMulDiv(p->frameWidth, 720, res);
    WriteSpoolFormat(p, "\x1B*r0f%dt%dS", rows + 1, band.width);
    WriteSpoolFormat(p, "\x1B*t%dv%dH", height, width);
    WriteSpoolText(p, "\x1B*r3A");
  }
  WriteSpoolText(p, "\x1B*b5M");
  RasterBlock block;
  OpenCompressedBlock(p, &block, true);
  // The row's pixels: the stride's padding bytes are not sent.
  int length = int(band.width) * 3;
  ULONG reserve = RowReserve(ULONG(length));
  RowState state = RowState::kPackBits;
  // A scaled band stays in the PackBits state, so each of its rows is sent whole and no delta or
  // repeat is tried between them.
  RowState afterRow = scaled ? RowState::kPackBits : RowState::kDelta;
  int previousLength = 0;
  for (LONG y = 0; y < rows; ++y) {
    const BYTE* row = band.Row(y);
    // White is 0xFF here and rows are not inverted, so a PackBits row keeps its full length; only
    // the delta comparison uses the trimmed one.
    int m = state == RowState::kPackBits ? length : TrimWhite24(row, length);
    for (bool done = false; !done;) {
      BYTE* data = nullptr;
      switch (state) {
        case RowState::kDelta: {
          int t = EnsureRowSpace(p, &block, reserve, &data)
                      ? EncodeDeltaRow(row, band.Row(y - 1), data, std::max(m, previousLength), int(reserve))
                      : -1;
          if (t > 0) {
            WriteRowCommand(p, &block, kRowDelta, ULONG(t));
            done = true;
          } else if (t == 0) {
            state = RowState::kDuplicate;
          } else {
            state = RowState::kPackBits;
            // The trimmed length may even be 0, so the full length is restored before the row is
            // sent whole.
            m = length;
          }
          break;
        }
        case RowState::kDuplicate:
          AddRunRow(p, &block);
          m = std::max(m, previousLength);
          state = afterRow;
          done = true;
          break;
        case RowState::kPackBits:
          EnsureRowSpace(p, &block, reserve, &data);
          WriteRowCommand(p, &block, kRowPackBits, ULONG(EncodePackBits(row, data, m)));
          state = afterRow;
          done = true;
          break;
      }
    }
    previousLength = m;
  }
  if (scaled) AddRunRow(p, &block);  // the extra declared row
  CloseCompressedBlock(p, &block);
  WriteSpoolText(p, "\x1B*rB");
}
