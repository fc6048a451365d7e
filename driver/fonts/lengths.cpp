// Vector lengths.
#include "driver/fonts/lengths.h"

#include <cmath>

LONG IntHypot(LONG a, LONG b) {
  // Widening before the negation keeps the magnitude of the lowest LONG, which has no positive
  // LONG.
  uint64_t x = a < 0 ? uint64_t(-int64_t(a)) : uint64_t(a);
  uint64_t y = b < 0 ? uint64_t(-int64_t(b)) : uint64_t(b);
  if (!x || !y) {
    uint64_t n = x ? x : y;
    return n > 0x7FFFFFFFu ? 0x7FFFFFFF : LONG(n);
  }
  uint64_t square = x * x + y * y;  // below 2^63 for 32-bit operands
  // The double root is only an estimate; the loops settle it upwards: (1, 1) starts at 1 and ends
  // at 2.
  auto r = uint64_t(std::sqrt(double(square)));
  while (r * r > square) --r;
  while (r * r < square) ++r;
  return r > 0x7FFFFFFFu ? 0x7FFFFFFF : LONG(r);
}

FLOATL FloatHypot(FLOATL a, FLOATL b) {
  if (a == 0) return std::fabs(b);
  if (b == 0) return std::fabs(a);
  return FLOATL(std::sqrt(double(a) * a + double(b) * b));
}
