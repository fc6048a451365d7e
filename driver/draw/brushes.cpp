// Brush realization and dithering.
#include "driver/bodies.h"
#include "driver/driver_functions.h"

BOOL PclRealizeBrush(DriverPdev*, BRUSHOBJ*, SURFOBJ*, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG) { return FALSE; }

// 0: the engine dithers the colour itself.
ULONG WINAPI DrvDitherColor(DHPDEV, ULONG, ULONG, ULONG*) { return 0; }
