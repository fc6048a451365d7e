// PackBits on bytes and on 16-bit units: one greedy encoder over a unit size.
#include "driver/raster/packbits.h"

#include <cstring>

namespace {

// Packs a row greedily into repeat and literal runs. Encode counts the equal units at each
// position, writes three or more as a repeat, and gathers shorter ones into a literal that goes
// out when it fills up, before a repeat and at the row's end. The unit size is a template
// parameter, so bytes and 16-bit units share the logic.
constexpr int kMaxRun = 128;

template <int Unit>
bool SameUnit(const BYTE* a, const BYTE* b) {
  return memcmp(a, b, Unit) == 0;
}

template <int Unit>
int Encode(const BYTE* row, BYTE* out, int n) {
  if (n <= 0) return 0;
  BYTE* o = out;
  int literalStart = 0, literal = 0;  // the literal run being gathered, in units
  auto closeLiteral = [&] {
    if (!literal) return;
    *o++ = BYTE(literal - 1);
    memcpy(o, row + size_t(literalStart) * Unit, size_t(literal) * Unit);
    o += size_t(literal) * Unit;
    literal = 0;
  };
  auto addLiteral = [&](int at, int units) {
    if (!literal) literalStart = at;
    literal += units;
    if (literal == kMaxRun) closeLiteral();
  };
  if (n < 3) {
    addLiteral(0, n);
    closeLiteral();
    return int(o - out);
  }
  for (int i = 0; i < n;) {
    int same = 1;
    while (i + same < n && same < kMaxRun && SameUnit<Unit>(row + size_t(i + same) * Unit, row + size_t(i) * Unit))
      ++same;
    // The control byte is 1 - same: 3 gives 0xFE and 128 gives 0x81.
    if (same >= 3) {
      closeLiteral();
      *o++ = BYTE(1 - same);
      memcpy(o, row + size_t(i) * Unit, Unit);
      o += Unit;
      i += same;
    } else if (same == 2) {
      bool atEnd = i + 2 == n;
      // addLiteral closes only on exactly 128, so a pair must never carry the literal past it: 126
      // + 2 is allowed at the row's end.
      if (literal > (atEnd ? 126 : 125)) closeLiteral();
      addLiteral(i, 2);
      i += 2;
    } else {
      addLiteral(i, 1);
      ++i;
    }
  }
  closeLiteral();
  return int(o - out);
}

}  // namespace

int EncodePackBits(const BYTE* row, BYTE* out, int count) { return Encode<1>(row, out, count); }
int EncodePackBits16(const BYTE* row, BYTE* out, int units) { return Encode<2>(row, out, units); }
