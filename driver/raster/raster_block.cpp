// The adaptive-compression block writer, over the device record's primary buffer.
#include "driver/raster/raster_block.h"

#include <cstring>

#include "driver/output/format.h"
#include "driver/output/spool.h"
#include "driver/raster/packbits.h"

namespace {

// Builds adaptive-compression blocks in place in the spool buffer. Opening a block writes a
// command with a zero-filled byte count, rows are added behind it, and closing patches the real
// count in. For each encoded row, EnsureRowSpace comes first, the caller encodes at the pointer it
// gives, and WriteRowCommand adds the header and moves spoolCount on. Repeated rows share one
// command whose count is filled in when the run closes, so the buffer must not be flushed while a
// block is open.
constexpr char kPlaceholder[] = "\x1B*b00000W";
constexpr ULONG kPlaceholderSize = sizeof kPlaceholder - 1;
constexpr ULONG kDigits = 5;
constexpr ULONG kHeader = 3;
constexpr ULONG kBlockLimit = 0x7FFF;
// The most a fresh block holds for one row's data.
constexpr ULONG kFreshRoom = kMaxSpoolOutput - kPlaceholderSize - kHeader;
static_assert(kMaxSpoolOutput - kPlaceholderSize <= 99999, "a block's count fits the placeholder");

ULONG Room(const DriverPdev* p) { return kMaxSpoolOutput - p->spoolCount; }
// blockStart points at the first count digit, 3 bytes after the start of the command.
ULONG BlockBytes(const DriverPdev* p, const RasterBlock* b) { return p->spoolCount - (b->blockStart - 3); }

// High byte first: 300 is written as 1, 44.
void PutCount(BYTE* at, ULONG count) {
  at[0] = BYTE(count >> 8);
  at[1] = BYTE(count);
}

void CloseRun(DriverPdev* p, RasterBlock* b) {
  if (!b->runCount) return;
  PutCount(p->spoolBuffer + b->runPosition + 1, b->runCount);
  b->runCount = 0;
}

}  // namespace

BYTE ChooseRowCompression(const DriverPdev* p, ULONG rowBytes) {
  return (p->modelW26[4] & 0x0002) && rowBytes % 2 == 0 && rowBytes >= 4 ? kRowPackBits16 : kRowPackBits;
}

ULONG RowReserve(ULONG rowBytes) {
  // Five quarters of the row, rounded up to an even number: 602 bytes reserve 754. The 64-bit
  // product cannot overflow.
  uint64_t reserve = ((5 * uint64_t(rowBytes) + 3) / 4 + 1) / 2 * 2;
  return reserve < kFreshRoom ? ULONG(reserve) : kFreshRoom;
}

bool RowFitsABlock(ULONG rowBytes) { return PackBitsBound(rowBytes) <= kFreshRoom && PackBitsBound(rowBytes) <= 0xFFFF; }

void OpenCompressedBlock(DriverPdev* p, RasterBlock* b, bool resetRun) {
  if (p->spoolCount) FlushSpool(p);
  b->blockStart = p->spoolCount + 3;
  memcpy(p->spoolBuffer + p->spoolCount, kPlaceholder, kPlaceholderSize);
  p->spoolCount += kPlaceholderSize;
  b->commandPosition = p->spoolCount;
  if (resetRun) {
    b->runCount = 0;
    b->runPosition = 0;
  }
}

void CloseCompressedBlock(DriverPdev* p, RasterBlock* b) {
  CloseRun(p, b);
  char digits[12];
  ULONG count = p->spoolCount - (b->blockStart + kDigits + 1);
  ULONG n = ULONG(ULongToDecimal(count, digits));
  // The digits are right-aligned over the zeros: 750 becomes 00750.
  memcpy(p->spoolBuffer + b->blockStart + kDigits - n, digits, n);
}

bool EnsureRowSpace(DriverPdev* p, RasterBlock* b, ULONG reserve, BYTE** data) {
  // A block holding only its placeholder may pass the block limit, so a large row can still be
  // sent alone.
  bool fits = reserve + kHeader <= Room(p) &&
              (BlockBytes(p, b) + kHeader + reserve <= kBlockLimit || BlockBytes(p, b) <= kPlaceholderSize);
  if (!fits) {
    CloseCompressedBlock(p, b);
    OpenCompressedBlock(p, b, false);
  }
  // Nothing is committed yet: spoolCount stays put, so a caller may drop its encoding and ask
  // again.
  b->commandPosition = p->spoolCount;
  *data = p->spoolBuffer + p->spoolCount + kHeader;
  return fits;
}

void WriteRowCommand(DriverPdev* p, RasterBlock* b, BYTE command, ULONG count) {
  // The pending repeat count must be final before another command follows it.
  CloseRun(p, b);
  b->commandPosition = p->spoolCount;
  BYTE* header = p->spoolBuffer + b->commandPosition;
  header[0] = command;
  PutCount(header + 1, count);
  p->spoolCount += count + kHeader;
}

void AddRunRow(DriverPdev* p, RasterBlock* b) {
  if (b->runCount == 0xFFFF) CloseRun(p, b);  // the count is 16 bits
  if (!b->runCount) {
    if (kHeader > Room(p) || BlockBytes(p, b) + kHeader > kBlockLimit) {
      CloseCompressedBlock(p, b);
      OpenCompressedBlock(p, b, false);
    }
    b->runPosition = p->spoolCount;
    p->spoolBuffer[p->spoolCount] = kRowRepeat;
    // The count stays 0 until CloseRun patches it.
    PutCount(p->spoolBuffer + p->spoolCount + 1, 0);
    p->spoolCount += kHeader;
  }
  ++b->runCount;
}
