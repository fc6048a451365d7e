// Device-font queries of the engine, and the engine-wide default glyph set. Every answer
// is computed from the device's font table; blocks handed to the engine are pool blocks
// that come back through DrvFree.
#include <cstring>

#include "driver/alloc.h"
#include "driver/driver_functions.h"
#include "driver/fonts/device_faces.h"
#include "driver/fonts/font_queries.h"
#include "driver/fonts/glyph_maps.h"
#include "driver/fonts/ifimetrics.h"
#include "driver/fonts/lengths.h"

namespace {
// Made once in DrvEnableDriver and kept while the driver is loaded. The engine calls no
// entry of the driver before it unloads it, so the module's unload frees it.
struct DefaultGlyphSet {
  // Null until InitDefaultGlyphSet succeeds. DrvQueryFontTree hands this same pointer to the
  // engine, so DrvFree has to recognise it and leave it alone.
  FD_GLYPHSET* set = nullptr;
  ~DefaultGlyphSet() { EngFreeMem(set); }
} g_defaultGlyphSet;

void Invalid() { EngSetLastError(ERROR_INVALID_PARAMETER); }

// Rounds a 28.4 value to a whole pixel, halves upwards: 24 (1.5) gives 32 (2.0), and 23 gives 16
// (1.0).
LONG Dots(LONG fix) { return (fix + 8) & ~15; }
// (p >> 12) + 8 with the low 4 bits cleared: a 28.4 product of a 20.12 length.
LONG FromTwelve(int64_t p) { return LONG(((p >> 12) + 8) & ~int64_t(15)); }

// The transform applied to one point.
POINTL Apply(XFORMOBJ* xform, ULONG mode, LONG x, LONG y) {
  POINTL in{x, y}, out{0, 0};
  // A failed transform gives a zero vector, so the lengths and widths derived from it become 0.
  if (!XFORMOBJ_bApplyXform(xform, mode, 1, &in, &out)) return {0, 0};
  return out;
}
// The length of a transformed vector stays right under rotation, but it has no sign; callers that
// need one put it back.
LONG Length(POINTL v) { return IntHypot(v.x, v.y); }

}  // namespace

BOOL InitDefaultGlyphSet() {
  // A second call keeps the set already made, and a call after a failure tries again.
  if (!g_defaultGlyphSet.set) g_defaultGlyphSet.set = EngComputeGlyphSet(0, 0, 256);
  return g_defaultGlyphSet.set != nullptr;
}

FD_GLYPHSET* EngineWideGlyphSet() { return g_defaultGlyphSet.set; }

WORD DeviceGlyphWidth(const DeviceFace& face, HGLYPH glyph) {
  const DeviceFontEntry& e = *face.entry;
  // Bit 0 set means variable pitch. Without it no width table is read: with an average width of
  // 50, a double-byte font gives 50 for glyph 0xFF and 100 for glyph 0x100.
  if (!(e.dfPitchAndFamily & 1)) {
    bool doubled = IsDbcsCharset(e.charSet) && glyph > 0xFF;
    return WORD(doubled ? 2 * e.dfAvgWidth : e.dfAvgWidth);
  }
  WidthTable widths = EntryWidths(face.view, e);
  if (!widths.count) return WORD(e.dfAvgWidth);
  GlyphMap map;
  map.bytes = EntryGlyphMap(face.view, e, &map.size);
  // For these character sets the width is looked up through the glyph map; otherwise the glyph
  // handle indexes the width table directly.
  if (map.bytes && (e.charSet == 1 || IsDbcsCharset(e.charSet))) return GlyphMapWidth(map, widths, glyph);
  return widths.At(glyph);
}

void SortKerningPairs(BYTE* pairs, ULONG count) { QuickSortKerningPairs(pairs, 0, count); }

// Sorts the records in [start, end) in place, ascending by their first four bytes read as one
// DWORD. `start` must not exceed `end`, because the unsigned difference would wrap. Keys 5, 3, 8,
// 1 have pivot 5: 8 and 1 are swapped, then the pivot changes places with 1, giving 1, 3, 5, 8
// with the pivot at index 2.
void QuickSortKerningPairs(BYTE* pairs, ULONG start, ULONG end) {
  auto key = [&](ULONG i) {
    DWORD k;
    memcpy(&k, pairs + i * sizeof(FontKerningRecord), 4);
    return k;
  };
  auto swap = [&](ULONG i, ULONG j) {
    BYTE t[sizeof(FontKerningRecord)];
    memcpy(t, pairs + i * sizeof t, sizeof t);
    memcpy(pairs + i * sizeof t, pairs + j * sizeof t, sizeof t);
    memcpy(pairs + j * sizeof t, t, sizeof t);
  };
  while (end - start > 1) {
    DWORD pivot = key(start);
    ULONG i = start + 1, j = end - 1;
    for (;;) {
      // Both scans stay inside [start, end).
      while (i < end && key(i) < pivot) ++i;
      while (j > start && pivot < key(j)) --j;
      if (i >= j) break;
      swap(i, j);
      ++i;
      --j;
    }
    // `j` now stands on the last key not above the pivot, so this swap puts the pivot in its final
    // place and both remaining sides leave it out.
    swap(start, j);
    // The smaller side by recursion, the larger one in this loop.
    if (j - start < end - (j + 1)) {
      // Recursing only into the smaller side at least halves the range each time, which keeps the
      // stack depth logarithmic even for records already in order.
      QuickSortKerningPairs(pairs, start, j);
      start = j + 1;
    } else {
      QuickSortKerningPairs(pairs, j + 1, end);
      end = j;
    }
  }
}

IFIMETRICS* WINAPI DrvQueryFont(DHPDEV dhpdev, ULONG_PTR, ULONG face, ULONG_PTR* id) {
  if (id) *id = 0;
  auto* pdev = reinterpret_cast<DriverPdev*>(dhpdev);
  if (!IsValidPdev(pdev)) {
    Invalid();
    return nullptr;
  }
  // Face 0 asks for the number of faces, which travels in the pointer return value and must not be
  // dereferenced.
  if (face == 0) return reinterpret_cast<IFIMETRICS*>(ULONG_PTR(ReportedDeviceFaceCount(pdev)));
  DeviceFace found;
  if (!FindDeviceFace(pdev, face, &found)) return nullptr;
  return BuildDeviceFontIfi(pdev, found);
}

PVOID WINAPI DrvQueryFontTree(DHPDEV dhpdev, ULONG_PTR, ULONG face, ULONG mode, ULONG_PTR* id) {
  if (id) *id = 0;
  auto* pdev = reinterpret_cast<DriverPdev*>(dhpdev);
  DeviceFace found;
  if (!FindDeviceFace(pdev, face, &found)) return nullptr;
  const DeviceFontEntry& e = *found.entry;
  if (mode == QFT_KERNPAIRS) {
    ULONG count = e.etm.etmKernPairs;
    BYTE* records = EntryKerning(found.view, e);
    if (!count || !records) return nullptr;
    // One entry more than the count: the zeroed last pair ends the list for the engine, so 3 pairs
    // take 4 entries.
    ULONG size = ULONG(sizeof(FD_KERNINGPAIR)) * (count + 1);
    auto* pairs = static_cast<FD_KERNINGPAIR*>(DriverAlloc(size));
    if (!pairs) return nullptr;
    memset(pairs, 0, size);
    // Sorted before the copy, so the engine receives the pairs in ascending key order.
    SortKerningPairs(records, count);
    for (ULONG i = 0; i < count; ++i) {
      FontKerningRecord r;
      memcpy(&r, records + i * sizeof r, sizeof r);
      pairs[i].wcFirst = r.first;
      pairs[i].wcSecond = r.second;
      pairs[i].fwdKern = r.amount;
    }
    return pairs;
  }
  if (mode == QFT_GLYPHSET) {
    // Other character sets share the one default set. The same set is the fallback below when the
    // font has no glyph map or no set can be built from it.
    if (e.charSet != 1 && !IsDbcsCharset(e.charSet)) return g_defaultGlyphSet.set;
    GlyphMap map;
    map.bytes = EntryGlyphMap(found.view, e, &map.size);
    FD_GLYPHSET* set = map.bytes ? BuildGlyphSetFromRuns(map, e) : nullptr;
    return set ? set : g_defaultGlyphSet.set;
  }
  Invalid();
  return nullptr;
}

LONG WINAPI DrvQueryFontData(DHPDEV dhpdev, FONTOBJ* font, ULONG mode, HGLYPH glyph, GLYPHDATA* data, PVOID out,
                             ULONG) {
  auto* pdev = reinterpret_cast<DriverPdev*>(dhpdev);
  DeviceFace face;
  if (!font) {
    Invalid();
    return -1;
  }
  if (!FindDeviceFace(pdev, font->iFace, &face)) return -1;
  XFORMOBJ* xform = FONTOBJ_pxoGetXform(font);
  if (!xform) return -1;
  const DeviceFontEntry& e = *face.entry;
  const EXTTEXTMETRIC& x = e.etm;
  const bool scalable = e.scalable != 0;
  const bool variable = e.dfPitchAndFamily & 1;
  const LONG ascent = scalable ? e.maxAscent : e.dfAscent;
  // A bitmap font stores no descent, so it is the rest of the cell: height 50 with ascent 40 gives
  // 10.
  const LONG descent = scalable ? e.maxDescent : e.dfPixHeight - e.dfAscent;

  if (mode == QFD_GLYPHANDBITMAP) {
    if (!data) return 0;
    WORD w = DeviceGlyphWidth(face, glyph);
    memset(data, 0, sizeof *data);
    LONG bottom = Length(Apply(xform, XF_LTOFX, 0, descent));
    // Length dropped the sign, so the sign of the descent is put back before rounding.
    data->fxInkBottom = Dots(descent < 0 ? -bottom : bottom);
    data->fxInkTop = Dots(Length(Apply(xform, XF_LTOFX, 0, ascent)));
    // Transforming 4096 units instead of 1 keeps 12 more fraction bits, which FromTwelve shifts
    // out after the multiplication. At scale 0.25 the vector is 16384 long; width 50 gives 819200
    // >> 12 = 200 (12.5 pixels), rounded to 208 (13 pixels). The product needs 64 bits.
    POINTL base = Apply(xform, XF_LTOFX, 4096, 0);
    LONG length = Length(base);
    data->fxD = data->fxAB = FromTwelve(int64_t(w) * length);
    data->fxA = 0;
    data->ptqD.x.HighPart = FromTwelve(int64_t(w) * base.x);
    data->ptqD.y.HighPart = FromTwelve(int64_t(w) * base.y);
    data->hg = glyph;
    return 0;
  }
  if (mode == QFD_MAXEXTENTS) {
    // Without a buffer the call only reports the size needed.
    if (!out) return sizeof(FD_DEVICEMETRICS);
    auto* m = static_cast<FD_DEVICEMETRICS*>(out);
    memset(m, 0, sizeof *m);
    // A font whose em is 0 still has directions: they are taken of a unit em.
    LONG em = scalable ? x.etmMasterUnits : e.dfPixHeight;
    if (em <= 0) em = 1;
    auto direction = [&](LONG vx, LONG vy) {
      POINTL v = Apply(xform, XF_LTOFX, vx, vy);
      // Scaled to a unit vector; a zero vector, as after a failed transform, stays zero instead of
      // being divided by 0.
      FLOATL length = FloatHypot(FLOATL(v.x), FLOATL(v.y));
      return length > 0 ? POINTE{FLOATL(v.x) / length, FLOATL(v.y) / length} : POINTE{0, 0};
    };
    m->pteBase = direction(em, 0);
    m->pteSide = direction(0, -em);
    const LONG maxInc = variable ? e.dfMaxWidth : e.dfAvgWidth;
    // 0 tells the engine that the widths vary; a fixed-pitch font reports its average width in
    // device units.
    m->lD = variable ? 0 : Length(Apply(xform, XF_LTOL, e.dfAvgWidth, 0));
    m->cxMax = ULONG(Length(Apply(xform, XF_LTOL, maxInc, 0)));
    m->fxMaxAscender = Dots(Length(Apply(xform, XF_LTOFX, 0, ascent)));
    m->fxMaxDescender = Dots(Length(Apply(xform, XF_LTOFX, 0, descent < 0 ? -descent : descent)));
    if (scalable) {
      // The offsets are negated because they count upwards while y grows downwards here. For a
      // font that is not scalable these fields keep the zeros of the memset.
      m->ptlUnderline1 = Apply(xform, XF_LTOL, 0, -x.etmUnderlineOffset);
      m->ptlStrikeOut = Apply(xform, XF_LTOL, 0, -x.etmStrikeOutOffset);
      m->ptlULThickness = m->ptlSOThickness = Apply(xform, XF_LTOL, 0, x.etmUnderlineWidth);
    }
    m->lNonLinearExtLeading = 0;
    m->flRealizedType = 0;
    return sizeof(FD_DEVICEMETRICS);
  }
  return -1;
}

BOOL WINAPI DrvQueryAdvanceWidths(DHPDEV dhpdev, FONTOBJ* font, ULONG mode, HGLYPH* glyphs, PVOID widths,
                                  ULONG count) {
  auto* pdev = reinterpret_cast<DriverPdev*>(dhpdev);
  if ((mode != QAW_GETWIDTHS && mode != QAW_GETEASYWIDTHS) || !font) {
    Invalid();
    return FALSE;
  }
  DeviceFace face;
  if (!FindDeviceFace(pdev, font->iFace, &face)) return FALSE;
  XFORMOBJ* xform = FONTOBJ_pxoGetXform(font);
  if (!xform) return FALSE;
  // An empty request succeeds before the array pointers are checked, so they may be null then.
  if (count == 0) return TRUE;
  if (!glyphs || !widths) {
    Invalid();
    return FALSE;
  }
  const int64_t length = Length(Apply(xform, XF_LTOFX, 4096, 0));
  auto* out = static_cast<USHORT*>(widths);
  for (ULONG i = 0; i < count; ++i) {
    // The same scaling and rounding as in DrvQueryFontData, so both report the same advance for a
    // glyph while it fits in 16 bits.
    int64_t w = ((length * DeviceGlyphWidth(face, glyphs[i])) >> 12) + 8;
    w &= ~int64_t(15);
    // A 16-bit 28.4 width ends just below 4096 pixels; a larger one is held at 0xFFFF, since the
    // cast alone would wrap it to a small width.
    out[i] = USHORT(w > 0xFFFF ? 0xFFFF : w);
  }
  return TRUE;
}

ULONG WINAPI DrvGetGlyphMode(DHPDEV, FONTOBJ*) { return FO_GLYPHBITS; }

void WINAPI DrvFree(PVOID block, ULONG_PTR) {
  // The default glyph set is shared by fonts and is not a pool block, so it must survive this
  // call; the others go back to the pool.
  if (block && block != g_defaultGlyphSet.set) DriverFree(block);
}
