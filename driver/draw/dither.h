// The ordered dither of monochrome jobs: 36 threshold matrices of 16 x 16, one per model
// family (low byte of model word w33), resolution class and dither mode. A gray level l
// prints white at device column x and row y when l is at least the matrix entry
// (x mod 16) x 16 + (y mod 16); level 0 is always black and level 255 always white.
#pragma once

#include <array>

#include "driver/pdev.h"

inline constexpr int kDitherFamilies = 4;
inline constexpr int kDitherMatrixCount = kDitherFamilies * 3 * 3;
using DitherMatrix = std::array<BYTE, 256>;
extern const std::array<DitherMatrix, kDitherMatrixCount> DitherMatrices;

// Index of a record's matrix: ((family x 3) + r) x 3 + d, r 0 at 1200 dpi, 1 at 600 dpi,
// 2 otherwise, d the record's ditherMode. A family the table does not hold (4 and above)
// uses family 0.
int DitherMatrixIndex(const DriverPdev* pdev);
const BYTE* DitherMatrixOf(const DriverPdev* pdev);

// True when a pixel of gray level `level` prints black at (x, y) under matrix m.
inline bool DitherBlack(const BYTE* m, BYTE level, ULONG x, ULONG y) {
  return level != 255 && (level == 0 || level < m[(x % 16) * 16 + (y % 16)]);
}
