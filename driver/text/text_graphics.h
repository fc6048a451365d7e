// Text as graphics: the glyphs of an engine font drawn as filled outlines (HP-GL/2
// polygons in PCL5, paths painted in PCL XL), with the opaque and extra rectangles filled
// as pattern copies. A double-byte font with simulated bold is emboldened by drawing each
// outline nine times, 0 to 2 dots apart in x and y.
#pragma once

#include "driver/pdev.h"

// TRUE when everything was drawn. A glyph without an outline, or whose outline or fill
// could not be written, is left out and the others, the extra rectangles and the return
// to PCL5 still follow; the call then answers FALSE so that the loss shows.
BOOL PclTextAsGraphics(DriverPdev* pdev, SURFOBJ* surface, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra,
                       RECTL* opaque, BRUSHOBJ* fore, BRUSHOBJ* back, POINTL* origin, MIX mix);
BOOL XlTextAsGraphics(DriverPdev* pdev, SURFOBJ* surface, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra,
                      RECTL* opaque, BRUSHOBJ* fore, BRUSHOBJ* back, POINTL* origin, MIX mix);
