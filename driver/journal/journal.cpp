// The journal path's escapes: none are answered yet.
#include "driver/bodies.h"

ULONG JournalEscape(DriverPdev*, SURFOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID) { return 0; }
