// PCL5 image output.
#include "driver/pcl5/images.h"

#include "driver/draw/realized_brush.h"
#include "driver/pclxl/pclxl_encoder.h"

ULONG GrayOfPaletteEntries(const DriverPdev* p, const SURFOBJ* source, XLATEOBJ* xlate, BYTE* out) {
  ULONG n = 0;
  switch (source ? source->iBitmapFormat : 0) {
    case BMF_1BPP: n = 2; break;
    case BMF_4BPP: n = 16; break;
    case BMF_8BPP: n = 256; break;
    default: return 0;
  }
  const BYTE* table = BrightnessTable(p->brightness);
  // Through XLATEOBJ_iXlate, which answers black for an index past the table and
  // translates by the source type when there is no table.
  for (ULONG i = 0; i < n; ++i) out[i] = table[GrayOf(XLATEOBJ_iXlate(xlate, i))];
  return n;
}
