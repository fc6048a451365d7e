// What the drawing calls of a context share: the start of a pending page, and turning a
// path in device coordinates into a stroke, a fill or both with the context's pen, brush,
// mix and fill mode.
#pragma once

#include "platform/gdi/context/dc.h"

namespace standin::gdi {

// Starts the page an old-style document has pending; false when that fails.
bool BeginDrawing(Dc& dc);
// The mix of the context: its ROP2 for the foreground, and for the background too unless
// the background is transparent (then R2_NOP).
MIX MixOf(const DcState& state);
// Strokes (pen) and/or fills (brush) the path; TRUE without a call when the pen and brush
// needed are null.
BOOL DrawPath(Dc& dc, PathData path, bool stroke, bool fill);
// Fills the path with a plain colour (text decorations).
BOOL FillPathWithColor(Dc& dc, PathData path, ULONG color);

}  // namespace standin::gdi
