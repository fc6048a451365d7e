// The two encoders of the journal's image bits. Both give up (answer 0) as soon as the
// output would pass its limit, so the output buffer never needs more than the raw size.
#include "driver/journal/journal.h"

#include <cstring>

namespace {

bool SamePixel(const BYTE* a, const BYTE* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }
bool WhitePixel(const BYTE* a) { return a[0] == 0xFF && a[1] == 0xFF && a[2] == 0xFF; }

class Output {
 public:
  Output(BYTE* out, ULONG limit) : out_(out), limit_(limit) {}
  bool Put(BYTE b) {
    if (n_ + 1 > limit_) return false;
    out_[n_++] = b;
    return true;
  }
  bool Put(const BYTE* data, ULONG count) {
    if (n_ + count > limit_) return false;
    memcpy(out_ + n_, data, count);
    n_ += count;
    return true;
  }
  ULONG size() const { return n_; }

 private:
  BYTE* out_;
  ULONG limit_;
  ULONG n_ = 0;
};

}  // namespace

// Code bytes: 0x01 to 0x7F literal pixels follow; 0xC1 to 0xFF the low 6 bits count
// repeats of the one pixel that follows; 0x80 to 0xBF with the next byte a run of white
// of (code & 0x3F) x 256 + that byte pixels.
ULONG EncodeRgbRuns(const BYTE* bits, ULONG rowBytes, ULONG width, ULONG rows, BYTE* out) {
  ULONG raw = rowBytes * rows;
  if (raw <= 4) return 0;
  Output o(out, raw - 4);
  for (ULONG y = 0; y < rows; ++y) {
    const BYTE* row = bits + size_t(y) * rowBytes;
    ULONG x = 0;
    while (x < width) {
      const BYTE* px = row + 3 * x;
      ULONG run = 1;
      while (x + run < width && SamePixel(row + 3 * (x + run), px)) ++run;
      if (run >= 2) {
        if (WhitePixel(px)) {
          ULONG n = run > 16383 ? 16383 : run;
          if (!o.Put(BYTE(0x80 | (n >> 8))) || !o.Put(BYTE(n & 0xFF))) return 0;
          x += n;
        } else {
          ULONG n = run > 63 ? 63 : run;
          if (!o.Put(BYTE(0xC0 | n)) || !o.Put(px, 3)) return 0;
          x += n;
        }
        continue;
      }
      // Literal pixels up to the first that equals its successor, at most 127.
      ULONG n = 1;
      while (x + n < width && n < 127) {
        const BYTE* next = row + 3 * (x + n);
        if (x + n + 1 < width && SamePixel(next, row + 3 * (x + n + 1))) break;
        ++n;
      }
      if (!o.Put(BYTE(n)) || !o.Put(px, 3 * n)) return 0;
      x += n;
    }
  }
  return o.size();
}

// PackBits: 0 to 127 then code + 1 literal bytes; -1 to -127 then one byte repeated
// 1 - code times.
ULONG EncodeByteRuns(const BYTE* bits, ULONG length, BYTE* out) {
  if (length < 3) return 0;
  Output o(out, length - 2);
  ULONG i = 0;
  while (i < length) {
    ULONG run = 1;
    while (i + run < length && run < 128 && bits[i + run] == bits[i]) ++run;
    if (run >= 2) {
      if (!o.Put(BYTE(1 - int(run))) || !o.Put(bits[i])) return 0;
      i += run;
      continue;
    }
    ULONG n = 1;
    while (i + n < length && n < 128 && !(i + n + 1 < length && bits[i + n] == bits[i + n + 1])) ++n;
    if (!o.Put(BYTE(n - 1)) || !o.Put(bits + i, n)) return 0;
    i += n;
  }
  return o.size();
}
