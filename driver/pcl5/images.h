// PCL5 image output: the images of monochrome and colour PCL5 jobs. The gray levels of a
// source's palette are shared with the monochrome pattern brushes.
#pragma once

#include "driver/pdev.h"

inline constexpr ULONG kMaxPaletteGrays = 256;

// One gray byte per palette entry of a 1-, 4- or 8-bit source (2, 16 or 256 entries into
// `out`, which holds kMaxPaletteGrays): each entry's colour through the translation, its
// gray level and the record's brightness table. An entry the translation lacks is black.
// Returns the number of entries written, 0 for other formats.
ULONG GrayOfPaletteEntries(const DriverPdev* pdev, const SURFOBJ* source, XLATEOBJ* xlate, BYTE* out);
