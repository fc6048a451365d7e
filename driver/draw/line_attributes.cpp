// Line attributes of HP-GL/2 and PCL XL. The kept copies of style arrays are blocks of
// the device record's allocation list, replaced when the application's pen changes.
#include "driver/draw/line_attributes.h"

#include <cstring>

#include "driver/alloc.h"
#include "driver/fonts/lengths.h"
#include "driver/output/spool.h"
#include "driver/pclxl/pclxl_encoder.h"

namespace {

// HP-GL/2 "LA" values of the engine's joins (round, bevel, miter) and caps (round,
// square, butt); PCL XL's LineJoinStyle and LineCapStyle values of the same.
constexpr LONG kHpglJoins[] = {4, 5, 1};
constexpr LONG kHpglCaps[] = {4, 2, 1};
constexpr BYTE kXlJoins[] = {1, 2, 0};
constexpr BYTE kXlCaps[] = {1, 2, 0};
constexpr ULONG kUnknownStyleEntry = 2;  // an unknown join or cap counts as miter or butt

// The index is unsigned, so a negative value cast to it also falls past the end. Each table needs
// at least three entries, since the fallback reads entry 2.
template <class T, size_t N>
T Lookup(const T (&table)[N], ULONG index) {
  return table[index < N ? index : kUnknownStyleEntry];
}

constexpr ULONG kHpglStyleEntries = 20;
// Caps both the number of dash entries and each entry's value, because PCL XL gets them as 16-bit
// numbers.
constexpr ULONG kXlArrayLimit = 0xFFFF;

// Pen widths below what the printer draws are raised: to 4 dots at 1200 dpi, 2 at 600.
LONG Raised(const DriverPdev* p, LONG w) {
  // At 1200 dpi widths 0 to 3 become 4 and 4 stays as it is; at other resolutions than these two,
  // even 0 passes through.
  if (p->resolution == 1200 && w < 5) return w < 4 ? 4 : w;
  if (p->resolution == 600 && w < 3) return w < 2 ? 2 : w;
  return w;
}

FLOATL MiterLimit(const LINEATTRS& a) { return a.eMiterLimit >= 1.0f ? a.eMiterLimit : 1.0f; }

// The style entries of a pen one at a time: geometric entries transformed like the
// width, cosmetic ones by `cosmeticScale`.
struct Styles {
  // Held by reference, so a Styles must not outlive the LINEATTRS or the style array it points to.
  const LINEATTRS& a;
  XFORMOBJ* xform;
  uint64_t cosmeticScale;
  uint64_t clamp;
  // A null style array counts as a solid line, whatever cstyle says.
  ULONG Count() const { return a.pstyle ? a.cstyle : 0; }
  DWORD operator[](ULONG i) const {
    // The flag decides which member of the FLOAT_LONG union is valid. With a scale of 12, a
    // cosmetic entry of 3 becomes 36; negative cosmetic entries become 0.
    uint64_t v = (a.fl & LA_GEOMETRIC) ? uint64_t(TransformedLength(a.pstyle[i].e, xform))
                                       : uint64_t(a.pstyle[i].l < 0 ? 0 : a.pstyle[i].l) * cosmeticScale;
    return DWORD(v > clamp ? clamp : v);
  }
  // Compares the computed entries, not the raw ones, so a new transform makes a geometric pen
  // differ even when its style array is the same.
  bool Equal(const DWORD* kept, ULONG keptCount) const {
    if (Count() != keptCount) return false;
    for (ULONG i = 0; i < keptCount; ++i)
      if (!kept || kept[i] != (*this)[i]) return false;
    return true;
  }
};

// Replaces a kept copy by the pen's entries; false when no block can be had.
bool Keep(DriverPdev* p, DWORD*& kept, DWORD& keptCount, const Styles& s) {
  ULONG n = s.Count();
  DWORD* copy = nullptr;
  if (n) {
    // Computed in 64 bits so that a huge entry count fails the limit below instead of wrapping to
    // a small block.
    uint64_t size = uint64_t(n) * sizeof(DWORD);
    copy = size <= 0xFFFFFFF0u ? static_cast<DWORD*>(AllocationListAlloc(p->allocList, ULONG(size))) : nullptr;
    if (!copy) {
      EngSetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return false;
    }
    for (ULONG i = 0; i < n; ++i) copy[i] = s[i];
  }
  // The old block goes only after the new one is filled, so a failed allocation leaves the kept
  // copy and its count intact.
  if (kept) AllocationListFree(p->allocList, kept);
  kept = copy;
  keptCount = n;
  return true;
}

void XlDash(DriverPdev* p, const DWORD* entries, ULONG count) {
  XlAttrUInt16Array(p, xl::kLineDashStyle, entries, WORD(count > kXlArrayLimit ? kXlArrayLimit : count));
  XlOperator(p, xl::kSetLineDash);
  p->xlState.xlDashType = 8;
}

void XlSolid(DriverPdev* p) {
  XlAttrUByte(p, xl::kSolidLine, 0);
  XlOperator(p, xl::kSetLineDash);
  p->xlState.xlDashType = 0;
}

}  // namespace

LONG TransformedLength(FLOATL value, XFORMOBJ* xform) {
  // Only eM21 and eM22 enter the result, so horizontal scaling and translation have no effect.
  // With eM21 = 3 and eM22 = 4, a length of 10 gives (30, 40) and thus 50.
  FLOATOBJ_XFORM m{1, 0, 0, 1, 0, 0};
  if (!xform || XFORMOBJ_iGetFloatObjXform(xform, &m) == DDI_ERROR) m = FLOATOBJ_XFORM{1, 0, 0, 1, 0, 0};
  FLOATOBJ a, b;
  FLOATOBJ_SetFloat(&a, value);
  FLOATOBJ_MulFloat(&a, m.eM21);
  FLOATOBJ_SetFloat(&b, value);
  FLOATOBJ_MulFloat(&b, m.eM22);
  return IntHypot(FLOATOBJ_GetLong(&a), FLOATOBJ_GetLong(&b));
}

LONG LineWidthInDots(const LINEATTRS* line, XFORMOBJ* xform) {
  if (line->fl & LA_GEOMETRIC) return TransformedLength(line->elWidth.e, xform);
  return line->elWidth.l < 0 ? 0 : line->elWidth.l;
}

void WriteHpglDecimal(DriverPdev* p, LONG integer, LONG fraction) {
  // The format supplies the leading zeros: 0 and 8467 print as 0.08467. The fraction must lie in 0
  // to 99999, as a sixth digit would shift its value.
  const char* format = fraction >= 10000  ? "%l.%l"
                       : fraction >= 1000 ? "%l.0%l"
                       : fraction >= 100  ? "%l.00%l"
                       : fraction >= 10   ? "%l.000%l"
                                          : "%l.0000%l";
  WriteSpoolFormat(p, format, integer, fraction);
}

void SendUserLineType(DriverPdev* p, const DWORD* entries, ULONG count) {
  WriteSpoolText(p, "UL8");
  ULONG n = count < kHpglStyleEntries ? count : kHpglStyleEntries;
  // A pair a, b goes out as a,b,a,b; any other count is written once.
  for (int pass = 0; pass < (count == 2 ? 2 : 1); ++pass)
    for (ULONG i = 0; i < n; ++i) WriteSpoolFormat(p, ",%l", LONG(entries[i]));
  WriteSpoolText(p, "LT8,");
  WriteSpoolText(p, "6");
  WriteSpoolText(p, ",1");
  p->hpglState.hpglLineType = 8;
}

BOOL SetHpglLineAttributes(DriverPdev* p, const LINEATTRS* line, XFORMOBJ* xform) {
  const LINEATTRS& a = *line;
  HpglState& h = p->hpglState;
  bool geometric = a.fl & LA_GEOMETRIC;
  if (geometric) {
    // Tells whether an "LA" command is already open, so that later pairs continue it with a comma.
    // A new round join and butt cap give "LA2,4,1,1".
    bool la = false;
    if (LONG(a.iJoin) != h.hpglJoin) {
      WriteSpoolFormat(p, "LA2,%d", Lookup(kHpglJoins, a.iJoin));
      h.hpglJoin = LONG(a.iJoin);
      la = true;
    }
    if (LONG(a.iEndCap) != h.hpglCap) {
      WriteSpoolFormat(p, la ? ",1,%d" : "LA1,%d", Lookup(kHpglCaps, a.iEndCap));
      h.hpglCap = LONG(a.iEndCap);
      la = true;
    }
    FLOATL miter = MiterLimit(a);
    if (miter != h.hpglMiterLimit) {
      FLOATOBJ whole = miter;
      WriteSpoolFormat(p, la ? ",3,%l" : "LA3,%l", FLOATOBJ_GetLong(&whole));
      // The unrounded limit is cached, so a change in the fraction alone writes the command again.
      h.hpglMiterLimit = miter;
    }
  }
  LONG w = Raised(p, LineWidthInDots(&a, xform));
  // Colour jobs write the width at every stroke, even when it equals the cached one.
  if (w != h.hpglPenWidth || p->colorJob) {
    // The width in millimetres, to 1/100,000.
    uint64_t dpi = p->resolution ? p->resolution : 1;
    // Dots x 25.4 / dpi in integers; the fraction is taken doubled, then halved to round to
    // nearest. For 4 dots at 1200 dpi: 1016 / 12000 gives 0, and (16933 + 1) / 2 gives 8467, so
    // 0.08467 mm.
    uint64_t scaled = uint64_t(w) * 254;
    uint64_t whole = scaled / (10 * dpi);
    uint64_t fraction = ((scaled % (10 * dpi)) * 20000 / dpi + 1) / 2;
    WriteSpoolText(p, "PW");
    WriteHpglDecimal(p, LONG(whole), LONG(fraction));
    h.hpglPenWidth = w;
  }
  if (!geometric && (a.fl & LA_ALTERNATE)) {
    // The width is already raised here, so at 600 and 1200 dpi it is at least 2 and type 2
    // results; type 1 occurs only at other resolutions.
    SHORT type = w < 2 ? 1 : 2;
    if (h.hpglLineType != type) {
      WriteSpoolText(p, type == 1 ? "LT1,0.5,1" : "LT2,2,1");
      h.hpglLineType = type;
    }
    // The kept styles stay untouched; the changed line type alone makes the next dashed or solid
    // stroke select its type again.
    return TRUE;
  }
  Styles styles{a, xform, 1, 0xFFFFFFFFu};
  ULONG count = styles.Count();
  if (!styles.Equal(h.hpglStyles, h.hpglStyleCount)) {
    // On failure the join, cap, miter limit and width may already have been written and cached;
    // only the line type is left as it was.
    if (!Keep(p, h.hpglStyles, h.hpglStyleCount, styles)) return FALSE;
    if (count) {
      SendUserLineType(p, h.hpglStyles, count);
    } else if (h.hpglLineType != 0) {
      WriteSpoolText(p, "LT");
      h.hpglLineType = 0;
    }
  } else if (count && h.hpglLineType != 8) {
    // The entries match those last sent with "UL8", but another type was selected since, so type 8
    // is chosen again without resending them.
    WriteSpoolText(p, "LT8,");
    WriteSpoolText(p, "6");
    WriteSpoolText(p, ",1");
    h.hpglLineType = 8;
  } else if (!count && h.hpglLineType != 0) {
    WriteSpoolText(p, "LT");
    h.hpglLineType = 0;
  }
  return TRUE;
}

BOOL SetXlLineAttributes(DriverPdev* p, const LINEATTRS* line, XFORMOBJ* xform) {
  const LINEATTRS& a = *line;
  XlState& x = p->xlState;
  XlPageState& g = p->xlPageState;
  bool geometric = a.fl & LA_GEOMETRIC;
  LONG w;
  if (geometric) {
    if (LONG(a.iJoin) != g.xlJoin) {
      XlAttrUByte(p, xl::kLineJoinStyle, Lookup(kXlJoins, a.iJoin));
      XlOperator(p, xl::kSetLineJoin);
      g.xlJoin = LONG(a.iJoin);
    }
    if (LONG(a.iEndCap) != g.xlCap) {
      XlAttrUByte(p, xl::kLineCapStyle, Lookup(kXlCaps, a.iEndCap));
      XlOperator(p, xl::kSetLineCap);
      g.xlCap = LONG(a.iEndCap);
    }
    FLOATL miter = MiterLimit(a);
    if (miter != g.xlMiterLimit) {
      FLOATOBJ whole = miter;
      LONG length = FLOATOBJ_GetLong(&whole);
      // The attribute is one byte, so larger limits go out as 255, while the cache keeps the real
      // value.
      XlAttrUByte(p, xl::kMiterLength, BYTE(length > 255 ? 255 : length));
      XlOperator(p, xl::kSetMiterLimit);
      g.xlMiterLimit = miter;
    }
  }
  w = Raised(p, LineWidthInDots(&a, xform));
  if (w != x.xlPenWidth) {
    XlAttrUInt16(p, xl::kPenWidth, WORD(w > 0xFFFF ? 0xFFFF : w));
    XlOperator(p, xl::kSetPenWidth);
    x.xlPenWidth = w;
  }
  // One cosmetic style unit in dots: 12 at 600 dpi, 24 at 1200.
  DWORD unit = p->resolution / 50;
  if (!geometric && (a.fl & LA_ALTERNATE)) {
    // Written at every such stroke; the kept pattern becomes the pair.
    const DWORD pair[2] = {unit, unit};
    LINEATTRS alternate{};
    FLOAT_LONG entries[2];
    entries[0].l = entries[1].l = 1;
    alternate.cstyle = 2;
    alternate.pstyle = entries;
    if (!Keep(p, g.xlStyles, g.xlStyleCount, Styles{alternate, nullptr, unit, kXlArrayLimit})) return FALSE;
    XlDash(p, pair, 2);
    return TRUE;
  }
  Styles styles{a, xform, unit, kXlArrayLimit};
  ULONG count = styles.Count();
  if (!styles.Equal(g.xlStyles, g.xlStyleCount)) {
    if (!Keep(p, g.xlStyles, g.xlStyleCount, styles)) return FALSE;
    if (count)
      XlDash(p, g.xlStyles, count);
    else if (x.xlDashType != 0)
      XlSolid(p);
  } else if (count && x.xlDashType != 8) {
    // Unlike HP-GL/2 there is no numbered line type to reselect here, so the whole kept array is
    // sent again.
    XlDash(p, g.xlStyles, count);
  } else if (!count && x.xlDashType != 0) {
    XlSolid(p);
  }
  return TRUE;
}
