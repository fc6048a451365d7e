// Queued text of halftoned-tile pages: the runs of a colour page kept with the glyph
// bitmaps the engine renders, written after each band as PCL text over the raster (in the
// device font that stands in for a TrueType font, else as PCL bitmap soft fonts), or drawn
// into the band when a later drawing overlaps them (the lists are freed and replayed
// through device_fonts.h).
#pragma once

#include "driver/pdev.h"
#include "driver/text/text_run.h"

// TRUE when the run was queued; FALSE: the caller has the engine draw it into the band
// (a job without colour, whose queue is never replayed; a clip the band does not
// explain; a glyph without bits or too large for a soft font; a device font whose size
// cannot be had; no memory). The caller's rectangles are left as they are.
BOOL QueueDeviceText(DriverPdev* pdev, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                     BRUSHOBJ* fore, BRUSHOBJ* back, const TextRunInfo* run);
