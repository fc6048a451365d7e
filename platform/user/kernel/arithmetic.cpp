// Integer arithmetic of the user-mode kernel.
#include <win/kernel.h>

#include <cstdint>
#include <cstdlib>

// Multiplies in 64 bits so the product cannot overflow, then rounds halves away from zero: 5*1/2
// gives 3, -5*1/2 gives -3. A zero divisor or unrepresentable result gives -1.
extern "C" int WINAPI MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  int64_t product = int64_t(a) * b;
  bool negative = (product < 0) != (c < 0);
  uint64_t magnitude = uint64_t(product < 0 ? -product : product);
  uint64_t divisor = uint64_t(c < 0 ? -int64_t(c) : int64_t(c));
  uint64_t quotient = (magnitude + divisor / 2) / divisor;
  if (quotient > (negative ? uint64_t(INT32_MAX) + 1 : uint64_t(INT32_MAX))) return -1;
  return negative ? int(-int64_t(quotient)) : int(quotient);
}
