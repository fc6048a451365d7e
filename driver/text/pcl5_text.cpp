// Text output on the printer-language path.
#include "driver/bodies.h"

BOOL PclTextOut(DriverPdev*, SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL*,
                MIX) {
  return TRUE;
}
