// Realization of the engine's brushes for the printer-language path and the journal path,
// and the brush a drawing call paints with.
#pragma once

#include "driver/draw/realized_brush.h"

// Converts a pattern surface into a RealizedBrush of the brush object: the pattern's bits
// (formats 1 to 3, as the surface holds them) or its colours (formats 4 to 6, converted
// to {red, green, blue, 0} pixels, top-down), behind the record with the translation's
// colour table. In PCL5 outside journal mode the pattern is cut to 16 x 16. FALSE with
// last error 87 for a pattern the record cannot describe, 8 when the record cannot be had.
BOOL RealizeBrushPattern(DriverPdev* pdev, BRUSHOBJ* brush, SURFOBJ* pattern, XLATEOBJ* xlate, ULONG hatch);

// The RealizedBrush a drawing call paints with: the brush's realization (made by the
// engine on demand when the brush has none yet), or for a solid colour a record built in
// `temporary`. Null for no brush, or one the engine could not realize.
const RealizedBrush* BrushOfCall(DriverPdev* pdev, BRUSHOBJ* brush, RealizedBrush* temporary);

// Fills a solid record of a colour: kind 0, the colour, its gray level as the brush code,
// and for a monochrome job the dithered cell of a gray.
void MakeSolidBrush(DriverPdev* pdev, DWORD rgb, RealizedBrush* brush);
