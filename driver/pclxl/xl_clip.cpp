// The PCL XL clip cache of the device record.
#include "driver/pclxl/xl_clip.h"

#include "driver/pclxl/pclxl_encoder.h"

void ResetXlClip(DriverPdev* p) {
  XlState& x = p->xlState;
  if (!x.xlClipSet) return;
  XlOperator(p, xl::kSetClipToPage);
  x.xlClipSet = 0;
  x.xlClipId = 0;
  x.xlClipRect = RECTL{};
}
