// Text as graphics: the glyphs of an engine font drawn as filled outlines (HP-GL/2
// polygons in PCL5, paths in PCL XL), with the opaque and extra rectangles filled. The
// outlines wait for the glyph-path output; until then nothing of such a string is drawn.
#pragma once

#include "driver/pdev.h"

void PclTextAsGraphics(DriverPdev* pdev, SURFOBJ* surface, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra,
                       RECTL* opaque, BRUSHOBJ* fore, BRUSHOBJ* back, POINTL* origin, MIX mix);
void XlTextAsGraphics(DriverPdev* pdev, SURFOBJ* surface, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra,
                      RECTL* opaque, BRUSHOBJ* fore, BRUSHOBJ* back, POINTL* origin, MIX mix);
