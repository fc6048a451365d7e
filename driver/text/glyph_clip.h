// Clipping of a glyph run that goes out as printer text. PCL5 cannot clip text, so the
// glyphs that lie outside the clip rectangle are left out of the run, chosen by the run's
// print direction (from the font transform the font selection kept in textXform) and its
// ink extent, and the opaque and extra rectangles are clipped here. On a page of several
// bands, a clip bottom that is only the band's lower edge clips nothing.
#pragma once

#include "driver/pdev.h"
#include "driver/text/text_run.h"

// The run's measures, in dots: ink above and below the baseline, the advance of its last
// glyph (the smaller of fxD and fxAB) and the y part of that advance.
struct RunMetrics {
  LONG top = 0;
  LONG bottom = 0;
  LONG advance = 0;
  LONG advanceY = 0;
};

// Narrows [*first, *last] (1-based, of the STROBJ's GLYPHPOS array) to the glyphs inside
// the clip, and clips `opaque` and each `extra` rectangle (up to the all-zero one) to it;
// a range that keeps nothing becomes 0, 0. Nothing is done without a clip or for a
// trivial one; the range is kept as it is without a GLYPHPOS array or a font transform.
// Either rectangle pointer may be null.
void ComputeTextBounds(DriverPdev* pdev, CLIPOBJ* clip, STROBJ* text, FONTOBJ* font, RECTL* extra, RECTL* opaque,
                       ULONG* first, ULONG* last, const TextRunInfo* run);

// The five ways of narrowing the range: upright, turned by 90, 180 or 270 degrees, and
// any other angle. `clip` is the clip rectangle in dots.
void ClipRun0(const STROBJ* text, const RECTL& clip, const RunMetrics& m, ULONG* first, ULONG* last);
void ClipRun90(const STROBJ* text, const RECTL& clip, const RunMetrics& m, ULONG* first, ULONG* last);
void ClipRun180(const STROBJ* text, const RECTL& clip, const RunMetrics& m, ULONG* first, ULONG* last);
void ClipRun270(const STROBJ* text, const RECTL& clip, const RunMetrics& m, ULONG* first, ULONG* last);
void ClipRunAnyAngle(const STROBJ* text, const RECTL& clip, const RunMetrics& m, ULONG* first, ULONG* last);
