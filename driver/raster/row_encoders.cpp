// Trimming and delta-row encoding of band rows.
#include "driver/raster/row_encoders.h"

namespace {
// The command byte keeps the run length less one in its top three bits, which hold 0 to 7.
constexpr int kMaxDeltaRun = 8;
// The low five bits carry offsets up to 30; the value 31 says that extension bytes follow.
constexpr int kOffsetField = 31;
}  // namespace

int TrimAndInvertRow(BYTE* row, int count) {
  int length = 0;
  for (int i = 0; i < count; ++i) {
    if (row[i] != 0xFF) length = i + 1;
    row[i] = BYTE(~row[i]);
  }
  return length;
}

int TrimWhite24(const BYTE* row, int count) {
  for (int end = count - count % 3; end >= 3; end -= 3)
    if (row[end - 3] != 0xFF || row[end - 2] != 0xFF || row[end - 1] != 0xFF) return end;
  return 0;
}

int EncodeDeltaRow(const BYTE* row, const BYTE* seed, BYTE* out, int count, int capacity) {
  int written = 0, runEnd = 0;
  for (int i = 0; i < count;) {
    if (row[i] == seed[i]) {
      ++i;
      continue;
    }
    int run = 1;
    while (run < kMaxDeltaRun && i + run < count && row[i + run] != seed[i + run]) ++run;
    int offset = i - runEnd;
    // The command byte, the offset's extension bytes and the run.
    int need = 1 + (offset >= kOffsetField ? (offset - kOffsetField) / 255 + 1 : 0) + run;
    // Checked before the group's first byte goes out, so nothing lands past `capacity`.
    if (written + need > capacity) return -1;
    out[written++] = BYTE((run - 1) << 5 | (offset < kOffsetField ? offset : kOffsetField));
    if (offset >= kOffsetField) {
      int rest = offset - kOffsetField;
      for (; rest >= 255; rest -= 255) out[written++] = 255;
      // Written even when it is 0, since a byte below 255 ends the offset. A run of 3 at offset 40
      // gives 95, 9 and its 3 bytes.
      out[written++] = BYTE(rest);
    }
    for (int k = 0; k < run; ++k) out[written++] = row[i + k];
    i += run;
    runEnd = i;
  }
  return written;
}
