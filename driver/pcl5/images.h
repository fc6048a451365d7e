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

// Every PCL5 image but the one-bit fast path. A mono job (or a colour job without the
// printer's raster scaling) gets the source scaled to the target, halftoned with the
// record's dither matrix into a 64 KB work bitmap and sent in pieces as mono raster; a
// colour job with scaling gets the source rows with a palette, scaled by the printer
// (PclColorImageScaled), or sampled to the target by the driver under a clip enumeration
// (`sampled`, PclColorImageSampled). `enumerating`: a clip enumeration wrote the prologue
// and the image ends with "\e*rC" alone; `callerPrologue`: the caller wrote the push and
// its logical operation. Returns the source rows sent, -1 when the work bitmap or a row
// buffer cannot be had (nothing of the image's rows is written then).
int PclImageHalftoned(DriverPdev* pdev, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* target,
                      RECTL* sourceRect, ULONG mode, bool eraseFirst, ROP4 rop4, bool sampled, bool enumerating,
                      bool callerPrologue);
int PclColorImageScaled(DriverPdev* pdev, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* target,
                        RECTL* sourceRect, ULONG mode, bool eraseFirst, ROP4 rop4, bool enumerating,
                        bool callerPrologue);
int PclColorImageSampled(DriverPdev* pdev, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* target,
                         RECTL* sourceRect, ULONG mode, bool eraseFirst, ROP4 rop4, bool enumerating,
                         bool callerPrologue);
