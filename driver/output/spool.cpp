// The output buffers of a device record and their flushing to the engine's printer write;
// the PCL escape builders and the cached cursor moves.
#include "driver/output/spool.h"

#include <cstdarg>
#include <cstring>

#include "driver/output/format.h"
#include "driver/pcl5/print_model.h"

namespace {

constexpr size_t kLineBufferSize = 512;

// Writes `count` bytes of a buffer in pieces, stopping at a piece the engine took nothing
// of. Returns the bytes handed over, or 0 when the last write took nothing; a result that
// differs from the count ends the document's output. The count becomes 0 in every case.
WORD WriteBuffer(DriverPdev* p, const BYTE* buffer, DWORD& count, ULONG piece) {
  DWORD total = count;
  count = 0;
  if (!total || p->docState <= 0 || !buffer) return 0;
  DWORD handed = 0;
  for (DWORD offset = 0; offset < total;) {
    ULONG n = total - offset < piece ? total - offset : piece;
    DWORD written = 0;
    BOOL ok = EngWritePrinter(p->printerHandle, const_cast<BYTE*>(buffer + offset), n, &written);
    if (!ok || written == 0) {
      handed = 0;
      break;
    }
    handed += n;
    offset += n;
  }
  if (handed != total) p->docState = SHORT(handed);
  return WORD(handed);
}

void WriteCursor(DriverPdev* p, char axis, LONG value) {
  char command[kEscapeBufferSize];
  int n = FormatString(command, sizeof command, "\x1B*p%d%c", value, axis);
  WriteSpool(p, command, ULONG(n));
}

LONG FrameLeft(const DriverPdev* p) { return p->currentFrame ? LONG(p->currentFrame->left) : 0; }
LONG FrameTop(const DriverPdev* p) { return p->currentFrame ? LONG(p->currentFrame->top) : 0; }

// One axis of a cursor move: the cache, the unscaled form and the frame scaling.
void MoveCursor(DriverPdev* p, WORD& cache, char axis, SHORT v, bool scaled) {
  if (SHORT(cache) == v) return;
  cache = WORD(v);
  if (!scaled) {
    // A signed PCL cursor value moves relative to the current position: go to 0 first.
    if (v < 0) WriteCursor(p, axis, 0);
    WriteCursor(p, axis, v);
    return;
  }
  LONG position = axis == 'X'
                      ? EngMulDiv(v, p->frameWidth, p->pageFormat.printableWidth) + FrameLeft(p)
                      : EngMulDiv(v, p->frameHeight, p->pageFormat.printableHeight) + FrameTop(p);
  WriteCursor(p, axis, position);
}

}  // namespace

void WriteSpool(DriverPdev* p, const void* bytes, ULONG count) {
  const auto* src = static_cast<const BYTE*>(bytes);
  while (count && p->docState > 0) {
    ULONG piece = count < kMaxSpoolOutput ? count : kMaxSpoolOutput;
    bool deferred = p->deferOutput && p->deferredBuffer;
    BYTE* buffer = deferred ? p->deferredBuffer : p->spoolBuffer;
    DWORD& used = deferred ? p->deferredCount : p->spoolCount;
    if (!buffer) return;
    bool deferredFlushed = false;
    if (used + piece >= kSpoolBufferSize) {
      if (deferred) {
        FlushDeferredSpool(p);
        deferredFlushed = true;
      } else {
        FlushSpool(p);
      }
      if (p->docState <= 0) return;
    }
    memcpy(buffer + used, src, piece);
    used += piece;
    // The deferred buffer goes out right behind the primary one, so a flush of it
    // sends the bytes of this call too.
    if (deferredFlushed) FlushDeferredSpool(p);
    src += piece;
    count -= piece;
  }
}

void WriteSpoolText(DriverPdev* p, const char* text) {
  if (text) WriteSpool(p, text, ULONG(strlen(text)));
}

void WriteSpoolFormat(DriverPdev* p, const char* format, ...) {
  char line[kLineBufferSize];
  va_list args;
  va_start(args, format);
  int n = FormatStringV(line, sizeof line, format, args);
  va_end(args);
  WriteSpool(p, line, ULONG(n));
}

void WriteFormattedNumber(DriverPdev* p, const char* format, WORD value) {
  char text[32];
  int n = FormatString(text, sizeof text, format, ULONG(value));
  WriteSpool(p, text, ULONG(n));
}

ULONG SpoolRoom(const DriverPdev* p) { return p->spoolCount < kMaxSpoolOutput ? kMaxSpoolOutput - p->spoolCount : 0; }

WORD FlushSpool(DriverPdev* p) { return WriteBuffer(p, p->spoolBuffer, p->spoolCount, kPrinterWritePiece); }

void FlushDeferredSpool(DriverPdev* p) {
  FlushSpool(p);
  bool held = p->deferredCount != 0;
  WriteBuffer(p, p->deferredBuffer, p->deferredCount, kPrinterWritePiece);
  p->deferredCount = 0;
  if (held) {
    // The deferred text changed the printer's colour and symbol-set state behind the
    // print model's back: the palettes it selected are no longer selected, and its text
    // colours must be made again.
    DemoteSelectedSlots(p);
    ClearTextColorSlots(p);
    p->currentSymbolSet = 0;
  }
}

void WriteJournal(DriverPdev* p, const void* bytes, ULONG count) {
  if (p->docState <= 0 || !p->spoolBuffer) return;
  p->journalOffset += count;
  const auto* src = static_cast<const BYTE*>(bytes);
  while (count) {
    ULONG piece = count < kJournalWritePiece ? count : kJournalWritePiece;
    if (p->spoolCount && p->spoolCount + piece >= kSpoolBufferSize) FlushJournal(p);
    memcpy(p->spoolBuffer + p->spoolCount, src, piece);
    p->spoolCount += piece;
    src += piece;
    count -= piece;
    if (count) FlushJournal(p);
  }
}

void FlushJournal(DriverPdev* p) {
  DWORD total = p->spoolCount;
  p->spoolCount = 0;
  for (DWORD offset = 0; offset < total;) {
    ULONG n = total - offset < kJournalWritePiece ? total - offset : kJournalWritePiece;
    DWORD written = 0;
    // A write that takes less than it was given loses journal bytes: the document fails.
    if (!EngWritePrinter(p->printerHandle, p->spoolBuffer + offset, n, &written) || written < n) {
      p->journalWriteFailed = 1;
      break;
    }
    offset += n;
  }
}

int BuildEscape(char* buffer, char c1, char c2, char terminator, SHORT value) {
  buffer[0] = '\x1B';
  buffer[1] = c1;
  buffer[2] = c2;
  int n = 3 + ShortToDecimal(value, buffer + 3);
  buffer[n++] = terminator;
  buffer[n] = '\0';
  return n;
}

int BuildEscapeUnsigned(char* buffer, char c1, char c2, char terminator, ULONG value) {
  buffer[0] = '\x1B';
  buffer[1] = c1;
  buffer[2] = c2;
  int n = 3 + ULongToDecimal(value, buffer + 3);
  buffer[n++] = terminator;
  buffer[n] = '\0';
  return n;
}

void WriteEscape(DriverPdev* p, char c1, char c2, char terminator, SHORT value) {
  char command[kEscapeBufferSize];
  int n = BuildEscape(command, c1, c2, terminator, value);
  WriteSpool(p, command, ULONG(n));
}

int BuildFontSizeEscape(DriverPdev* p, char* buffer, BYTE pitchAndFamily, LONG height, LONG resolution,
                        LONG averageWidth, LONG emUnits) {
  bool heightForm = pitchAndFamily & 1;
  LONG number = height;
  if (!heightForm) {
    LONG width = CharWidthInDots(averageWidth, emUnits, height, resolution);
    number = width > 0 ? EngMulDiv(resolution, 100, width) : 0;
  }
  if (!IsUnscaledPage(p)) {
    number = heightForm ? EngMulDiv(number, p->frameHeight, p->pageFormat.printableHeight)
                        : EngMulDiv(number, p->frameWidth, p->pageFormat.printableWidth);
  }
  if (number < 0) number = 0;
  memcpy(buffer, "\x1B(s", 3);
  int n = 3 + FormatHundredths(ULONG(number), buffer + 3);
  buffer[n++] = heightForm ? 'V' : 'H';
  buffer[n] = '\0';
  return n;
}

bool IsUnscaledPage(const DriverPdev* p) {
  return p->pagesPerSheet <= 1 && p->frameWidth == p->pageFormat.printableWidth &&
         p->frameHeight == p->pageFormat.printableHeight;
}

void SetCursorX(DriverPdev* p, SHORT x) { MoveCursor(p, p->cursorX, 'X', x, !IsUnscaledPage(p)); }
void SetCursorY(DriverPdev* p, SHORT y) { MoveCursor(p, p->cursorY, 'Y', y, !IsUnscaledPage(p)); }
void SetCursorXUnscaled(DriverPdev* p, SHORT x) { MoveCursor(p, p->cursorX, 'X', x, false); }
void SetCursorYUnscaled(DriverPdev* p, SHORT y) { MoveCursor(p, p->cursorY, 'Y', y, false); }
