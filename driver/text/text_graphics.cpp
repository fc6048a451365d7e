// Text as graphics (see text_graphics.h): nothing is drawn yet.
#include "driver/text/text_graphics.h"

void PclTextAsGraphics(DriverPdev*, SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*,
                       POINTL*, MIX) {}
void XlTextAsGraphics(DriverPdev*, SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*,
                      POINTL*, MIX) {}
