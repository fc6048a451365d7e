// Vector path output: the outline of an engine path as an HP-GL/2 polygon (encoded
// polylines and Bezier commands in polygon mode) or as PCL XL path operators, and the
// HP-GL/2 edge and fill of the polygon under each rectangle of a clip. The path bodies of
// the drawing calls and the PCL XL clip build on them.
#pragma once

#include "driver/pdev.h"

// Writes the path (points in 28.4, each shifted to dots and moved by `offset` when one is
// given). `drawn`, when given, becomes TRUE when a batch had points after its moves.
// FALSE with last error 87 for a Bezier batch whose point count is not a multiple of 3
// (HP-GL/2 then closes its polygon).
BOOL SendPathOutline(DriverPdev* pdev, PATHOBJ* path, BOOL* drawn, const POINTL* offset);

// The base-64 form of a value taken as a signed 16-bit number; returns its length (at
// most 3 bytes).
int EncodePeNumber(LONG value, BYTE* out);

// Under each rectangle of the clip (none: the whole page) the input window is set and the
// polygon filled ("FP1" in winding mode, else "FP") and edged ("EP") as asked. FALSE (last
// error 8) when the rectangle buffer cannot be had.
BOOL FillHpgl2PolygonPerClip(DriverPdev* pdev, CLIPOBJ* clip, FLONG options, bool edge, bool fill);
