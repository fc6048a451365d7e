// A band as the raster senders read it: the bits of a top-down bitmap with its row
// stride, width and height. Every read of a sender stays inside these bounds.
#pragma once

#include <win/engine.h>

struct BandView {
  BYTE* bits = nullptr;
  LONG stride = 0;
  LONG width = 0;
  LONG height = 0;

  BYTE* Row(LONG y) const { return bits + int64_t(y) * stride; }
};

// The view of a locked engine bitmap (rows top-down); empty without bits.
inline BandView ViewOf(const SURFOBJ* so) {
  if (!so || !so->pvScan0 || so->lDelta <= 0) return {};
  return BandView{static_cast<BYTE*>(so->pvScan0), so->lDelta, so->sizlBitmap.cx, so->sizlBitmap.cy};
}
