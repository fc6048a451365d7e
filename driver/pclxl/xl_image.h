// PCL XL images: every block transfer with a source in output language 2. The image is
// sent at its source resolution with the target size as its destination size, its rows
// PackBits-compressed in ReadImage blocks that are closed and reopened as the output
// buffer fills; a block's row count and length are patched in place.
#pragma once

#include "driver/pdev.h"

// A one-bit source with the call's raster operation (and brush when the operation uses
// it) and a two-entry palette; deeper sources go to XlImage. 1, or 0 when it failed.
int XlImage1bpp(DriverPdev* pdev, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* target,
                POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4);
// Any source: 1, 4 and 8 bits through a palette, deeper pixels as RGB or gray. `opaque`
// makes both transparency modes opaque and the operation source copy first. The rows
// sent, -1 (last error 8) when the row buffer cannot be had, and then nothing of the
// image is written.
int XlImage(DriverPdev* pdev, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
            COLORADJUSTMENT* adjust, POINTL* halftoneOrigin, RECTL* target, RECTL* sourceRect, POINTL* maskPoint,
            ULONG mode, bool opaque);
