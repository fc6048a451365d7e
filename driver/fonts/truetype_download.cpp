// TrueType outline download: the check of a font file's tables. Outlines are not
// downloaded yet, so no file counts as usable.
#include "driver/fonts/download.h"

int HasTrueTypeTables(DriverPdev*, FONTOBJ*) { return 0; }
