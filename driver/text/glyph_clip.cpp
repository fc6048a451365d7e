// Glyph-run clipping of the printer-language text output: the run's ink extent and
// advance, the clip rectangle (a band's own lower edge clips nothing on a page of several
// bands), the clipped rectangles, and the five direction variants that narrow the range.
#include "driver/text/glyph_clip.h"

#include "driver/fonts/lengths.h"
#include "driver/raster/banding.h"
#include "driver/services.h"
#include "driver/text/pcl5_text.h"

namespace {

// Rounds a 28.4 value to a whole dot, still in 28.4: 24 (one and a half) becomes 32, 23 becomes
// 16.
LONG Dots(LONG fix) { return (fix + 8) & ~15; }
// Takes out the factor 4096 that DeviceRunMetrics puts into its base vector, then rounds to whole
// dots as above.
LONG FromTwelve(int64_t p) { return LONG(((p >> 12) + 8) & ~int64_t(15)); }

POINTL Apply(XFORMOBJ* xform, ULONG mode, LONG x, LONG y) {
  POINTL in{x, y}, out{0, 0};
  // A failed transform counts as a zero vector, so the measures taken from it become 0.
  if (!XFORMOBJ_bApplyXform(xform, mode, 1, &in, &out)) return {0, 0};
  return out;
}

bool IsAllZero(const RECTL& r) { return !r.left && !r.top && !r.right && !r.bottom; }

// What a variant's tests read: the clip, the run's first origin, its fixed increment and
// measures, and the origin of glyph i (1-based).
struct Run {
  const STROBJ* text;
  LONG L, T, R, B;
  LONG x0, y0, c;
  // A reference, so the metrics must outlive the Run.
  const RunMetrics& m;
  LONG X(ULONG i) const { return text->pgp[Index(i)].ptl.x; }
  LONG Y(ULONG i) const { return text->pgp[Index(i)].ptl.y; }
  // Out-of-range numbers fall back to the nearest glyph: 0 gives the first, and the glyph after
  // the last gives the last. The end tests rely on this when they ask for i + 1.
  ULONG Index(ULONG i) const { return i == 0 ? 0 : (i > text->cGlyphs ? text->cGlyphs - 1 : i - 1); }
};

// One direction's tests. `sticksOut` asks whether the run ends past the far edge, `misses` whether
// its ink lies wholly beside the clip, `start` whether glyph i begins before the near edge, and
// `end` whether it ends past the far one. Tests along the run allow one dot of slack. With a fixed
// increment positions are computed from the first origin, since the other origins need not be
// filled in.
struct Variant {
  bool (*sticksOut)(const Run&, LONG last);
  bool (*misses)(const Run&);
  bool (*start)(const Run&, LONG i);
  bool (*end)(const Run&, LONG i);
};

// The tests of each direction, as the clip table gives them.
constexpr Variant kUpright{
    [](const Run& r, LONG n) { return r.c ? r.R + 1 < r.c * n + r.x0 : r.R + 1 < r.X(ULONG(n)) + r.m.advance; },
    [](const Run& r) { return r.B < r.y0 - r.m.top || r.y0 + r.m.bottom < r.T; },
    [](const Run& r, LONG i) { return r.c ? r.c * (i - 1) + r.x0 < r.L - 1 : r.X(ULONG(i)) < r.L - 1; },
    [](const Run& r, LONG i) { return r.c ? r.R + 1 < r.c * i + r.x0 : r.R + 1 < r.X(ULONG(i + 1)); },
};
// The run climbs the page, so the far edge is the clip's top, y falls from glyph to glyph and the
// ink's top lies left of the baseline.
constexpr Variant kTurned90{
    [](const Run& r, LONG n) { return r.c ? r.y0 - r.c * n < r.T - 1 : r.Y(ULONG(n)) + r.m.advanceY < r.T - 1; },
    [](const Run& r) { return r.R < r.x0 - r.m.top || r.x0 + r.m.bottom < r.L; },
    [](const Run& r, LONG i) { return r.c ? r.B + 1 < r.y0 - r.c * (i - 1) : r.B + 1 < r.Y(ULONG(i)); },
    [](const Run& r, LONG i) { return r.c ? r.y0 - r.c * i < r.T - 1 : r.Y(ULONG(i + 1)) < r.T - 1; },
};
// The run goes right to left, so the far edge is the clip's left and the ink's top lies below the
// baseline.
constexpr Variant kTurned180{
    // The last glyph ends its advance left of its origin.
    [](const Run& r, LONG n) { return r.c ? r.x0 - r.c * n < r.L - 1 : r.X(ULONG(n)) - r.m.advance < r.L - 1; },
    [](const Run& r) { return r.B < r.y0 - r.m.bottom || r.y0 + r.m.top < r.T; },
    [](const Run& r, LONG i) { return r.c ? r.R + 1 < r.x0 - r.c * (i - 1) : r.R + 1 < r.X(ULONG(i)); },
    [](const Run& r, LONG i) { return r.c ? r.x0 - r.c * i < r.L - 1 : r.X(ULONG(i + 1)) < r.L - 1; },
};
// The run goes down the page, so the far edge is the clip's bottom and the ink's top lies right of
// the baseline.
constexpr Variant kTurned270{
    [](const Run& r, LONG n) { return r.c ? r.B + 1 < r.c * n + r.y0 : r.B + 1 < r.Y(ULONG(n)) + r.m.advanceY; },
    [](const Run& r) { return r.R < r.x0 - r.m.bottom || r.x0 + r.m.top < r.L; },
    [](const Run& r, LONG i) { return r.c ? r.c * (i - 1) + r.y0 < r.T - 1 : r.Y(ULONG(i)) < r.T - 1; },
    [](const Run& r, LONG i) { return r.c ? r.B + 1 < r.c * i + r.y0 : r.B + 1 < r.Y(ULONG(i + 1)); },
};

// Glyph numbers are 1-based and inclusive. `last` is cut to the glyph count even when the answer
// is false; a `first` of 0 marks a range already emptied.
bool Usable(const STROBJ* text, ULONG* first, ULONG* last) {
  if (!text || !text->pgp || !text->cGlyphs || !first || !last) return false;
  if (*last > text->cGlyphs) *last = text->cGlyphs;
  return *first != 0 && *last >= *first;
}

Run MakeRun(const STROBJ* text, const RECTL& clip, const RunMetrics& m) {
  return Run{text, clip.left, clip.top, clip.right, clip.bottom, text->pgp[0].ptl.x, text->pgp[0].ptl.y,
             LONG(text->ulCharInc), m};
}

void Narrow(const Variant& v, const STROBJ* text, const RECTL& clip, const RunMetrics& m, ULONG* first, ULONG* last) {
  if (!Usable(text, first, last)) return;
  Run r = MakeRun(text, clip, m);
  bool endActive = false;
  // With the right edge at 100, a first origin of 50, an increment of 10 and eight glyphs, the run
  // ends at 130 and `last` drops to 7. In the loop glyph 6 ends at 110, past 101, so `last`
  // becomes 5.
  if (v.sticksOut(r, LONG(*last))) {
    // For a single glyph this leaves `last` below `first`; the loop then does not run, and callers
    // must read such a range as empty.
    --*last;
    endActive = true;
  }
  if (v.misses(r)) {
    *first = *last = 0;
    return;
  }
  for (ULONG i = *first; i <= *last; ++i) {
    // When every glyph begins before the near edge, `first` ends up one past `last`, which is
    // again an empty range.
    if (v.start(r, LONG(i))) *first = i + 1;
    // Needed only when the run's end stuck out; otherwise no glyph is dropped at the far end.
    if (endActive && v.end(r, LONG(i))) {
      *last = i - 1;
      break;
    }
  }
}

// The run's measures from the engine's glyph data: the ink over every glyph of the run
// (a short last glyph must not make a run miss the band), the advance of the last.
bool EngineRunMetrics(FONTOBJ* font, const STROBJ* text, ULONG last, RunMetrics* m) {
  LONG top = 0, bottom = 0;
  bool any = false;
  LONG fxD = 0, fxAB = 0, dy = 0;
  for (ULONG i = 0; i < text->cGlyphs; ++i) {
    HGLYPH hg = text->pgp[i].hg;
    GLYPHDATA* data = nullptr;
    // A glyph without data is passed over. If it is the last one, the advance stays 0.
    if (FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &hg, reinterpret_cast<PVOID*>(&data)) != 1 || !data) continue;
    if (!any || data->fxInkTop > top) top = data->fxInkTop;
    if (!any || data->fxInkBottom < bottom) bottom = data->fxInkBottom;
    any = true;
    // `last` is 1-based, the loop index is not.
    if (i == last - 1) {
      fxD = data->fxD;
      fxAB = data->fxAB;
      // The high half of the 28.36 advance is a 28.4 value, like the other measures here.
      dy = LONG(data->ptqD.y.HighPart);
    }
  }
  if (!any) return false;
  // The length drops the sign, so both measures are distances from the baseline: an ink bottom of
  // -48 becomes 3 dots below it.
  m->top = Dots(IntHypot(top, 0)) >> 4;
  m->bottom = Dots(IntHypot(bottom, 0)) >> 4;
  m->advance = (fxD < fxAB ? fxD : fxAB) >> 4;
  m->advanceY = dy >> 4;
  return true;
}

// The same from the device font's table entry and the font transform.
bool DeviceRunMetrics(DriverPdev* pdev, XFORMOBJ* xform, const STROBJ* text, ULONG last, const TextRunInfo* run,
                      RunMetrics* m) {
  DeviceFontTableView view;
  const DeviceFontEntry* e = RunFontEntry(pdev, run->fontIndex, &view);
  if (!e) return false;
  LONG w = DeviceCodeWidth(pdev, run->fontIndex, text->pgp[last - 1].hg);
  const bool scalable = e->scalable != 0;
  // A bitmap font gives its descent as height less ascent: 50 and 40 leave 10.
  LONG descent = scalable ? e->maxDescent : e->dfPixHeight - e->dfAscent;
  LONG ascent = scalable ? e->maxAscent : e->dfAscent;
  POINTL d = Apply(xform, XF_LTOFX, 0, descent);
  LONG descentLength = IntHypot(d.x, d.y);
  POINTL a = Apply(xform, XF_LTOFX, 0, ascent);
  POINTL lead = Apply(xform, XF_LTOFX, 0, e->dfExternalLeading);
  // The length of a vector has no sign, so the sign of the descent is put back.
  m->bottom = Dots(descent < 0 ? -descentLength : descentLength) >> 4;
  m->top = Dots(IntHypot(a.x, a.y) - IntHypot(lead.x, lead.y)) >> 4;
  // A vector of 4096 units keeps the fraction that a single unit would lose in rounding. At one
  // dot a unit its length is 65,536, and a width of 50 comes out as 50 dots.
  POINTL base = Apply(xform, XF_LTOFX, 4096, 0);
  m->advance = FromTwelve(int64_t(w) * IntHypot(base.x, base.y)) >> 4;
  // Takes the signed y rather than the length, so a run that climbs the page gets a negative
  // advance, as the tests for that direction expect.
  m->advanceY = FromTwelve(int64_t(w) * base.y) >> 4;
  return true;
}

}  // namespace

void ClipRun0(const STROBJ* t, const RECTL& c, const RunMetrics& m, ULONG* f, ULONG* l) { Narrow(kUpright, t, c, m, f, l); }
void ClipRun90(const STROBJ* t, const RECTL& c, const RunMetrics& m, ULONG* f, ULONG* l) {
  Narrow(kTurned90, t, c, m, f, l);
}
void ClipRun180(const STROBJ* t, const RECTL& c, const RunMetrics& m, ULONG* f, ULONG* l) {
  Narrow(kTurned180, t, c, m, f, l);
}
void ClipRun270(const STROBJ* t, const RECTL& c, const RunMetrics& m, ULONG* f, ULONG* l) {
  Narrow(kTurned270, t, c, m, f, l);
}

void ClipRunAnyAngle(const STROBJ* text, const RECTL& clip, const RunMetrics&, ULONG* first, ULONG* last) {
  // A fixed increment leaves the range as it is, because the test below needs each glyph's own
  // origin.
  if (!Usable(text, first, last) || text->ulCharInc) return;
  bool metInside = false;
  // Keeps the first unbroken stretch of glyphs whose origins lie within a dot of the clip. With
  // glyphs 2, 3 and 5 of five inside, the range becomes 2 to 3.
  for (ULONG i = *first; i <= *last; ++i) {
    POINTL p = text->pgp[i - 1].ptl;
    bool outside = p.x < clip.left - 1 || p.x > clip.right + 1 || p.y < clip.top - 1 || p.y > clip.bottom + 1;
    if (!outside) {
      metInside = true;
    } else if (!metInside) {
      *first = i + 1;
    } else {
      *last = i - 1;
      break;
    }
  }
}

// Clips the rectangles first and the glyph range after them, and the range only if the run can be
// measured. When the measures cannot be had the range stays as given, while the rectangles are
// already clipped.
void ComputeTextBounds(DriverPdev* pdev, CLIPOBJ* clip, STROBJ* text, FONTOBJ* font, RECTL* extra, RECTL* opaque,
                       ULONG* first, ULONG* last, const TextRunInfo* run) {
  if (!clip || (clip->iDComplexity != DC_RECT && clip->iDComplexity != DC_COMPLEX)) return;

  // A copy, so that moving the lower edge leaves the engine's clip object untouched.
  RECTL bounds = clip->rclBounds;
  if (pdev->bandCount > 1) {
    POINTL origin;
    TileBandOffset(&origin, pdev, pdev->currentBand);
    // Only a clip that ends exactly at the band's lower edge is moved down to the page's end; a
    // lower edge anywhere else still clips.
    if (bounds.bottom == origin.y - LONG(pdev->bandTop) + LONG(pdev->bandHeight))
      bounds.bottom = LONG(pdev->pageFormat.printableHeight);
  }
  if (opaque) {
    IntersectRectInPlace(opaque, &bounds);
    if (pdev->bandCount > 1 && bounds.top == 0) *opaque = RECTL{0, 0, 0, 0};
  }
  // The list ends at an all-zero rectangle, so it must have one; a null list is skipped.
  for (RECTL* r = extra; r && !IsAllZero(*r); ++r) IntersectRectInPlace(r, &bounds);

  // The rectangles need only the clip; the glyphs need their positions and the transform.
  XFORMOBJ* xform = font ? FONTOBJ_pxoGetXform(font) : nullptr;
  if (!run || !xform || !Usable(text, first, last)) return;
  RunMetrics m;
  // A substituted run is measured from the engine's glyphs, not from the device font's entry.
  bool measured = (run->deviceFont && !run->substituted) ? DeviceRunMetrics(pdev, xform, text, *last, run, &m)
                                                         : EngineRunMetrics(font, text, *last, &m);
  if (!measured) return;

  // The matrix that ComputeFontHeight stored, so the font must have been selected before its run
  // is clipped.
  const FLOAT* x = pdev->textXform;  // eM11, eM12, eM21, eM22
  // Entries on both diagonals mean a slanted run. Otherwise the sign of one entry picks the
  // quarter turn, and an all-zero matrix counts as upright.
  if ((x[1] != 0 || x[2] != 0) && (x[0] != 0 || x[3] != 0))
    ClipRunAnyAngle(text, bounds, m, first, last);
  else if (x[1] != 0 || x[2] != 0)
    (x[1] < 0 ? ClipRun90 : ClipRun270)(text, bounds, m, first, last);
  else if (x[0] <= 0 && !(x[0] == 0 && x[3] == 0))
    ClipRun180(text, bounds, m, first, last);
  else
    ClipRun0(text, bounds, m, first, last);
}
