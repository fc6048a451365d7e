// Escapes of the printer-language path. Escapes this driver does not answer return 0,
// as the engine expects for an unsupported escape.
#include "driver/bodies.h"

ULONG PclEscape(DriverPdev*, SURFOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID) { return 0; }
