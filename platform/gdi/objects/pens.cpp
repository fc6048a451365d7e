// Pens, and the line attributes a pen gives the engine on a context. A cosmetic pen draws
// one pixel wide with styles in the device's style units; a geometric pen has a width in
// logical units (taken through the context's transform), joins, end caps and styles in
// logical units. A plain pen wider than one device pixel is geometric, solid, with round
// joins and caps.
#include "platform/gdi/objects/pens.h"

#include "platform/gdi/objects/dib.h"

#include <standin/system.h>

#include <cmath>

using namespace standin;
using namespace standin::gdi;

namespace standin::gdi {
namespace {

// The standard styles, as runs of on and off: cosmetic pens in style units, geometric
// pens in pen widths.
const std::vector<LONG>& StandardStyle(DWORD lineStyle) {
  static const std::vector<LONG> kNone;
  static const std::vector<LONG> kDash{6, 2}, kDot{2, 2}, kDashDot{6, 2, 2, 2}, kDashDotDot{6, 2, 2, 2, 2, 2};
  switch (lineStyle) {
    case PS_DASH:
      return kDash;
    case PS_DOT:
      return kDot;
    case PS_DASHDOT:
      return kDashDot;
    case PS_DASHDOTDOT:
      return kDashDotDot;
    default:
      return kNone;
  }
}

ULONG JoinOf(DWORD style) {
  switch (style & PS_JOIN_MASK) {
    case PS_JOIN_BEVEL:
      return JOIN_BEVEL;
    case PS_JOIN_MITER:
      return JOIN_MITER;
    default:
      return JOIN_ROUND;
  }
}

ULONG CapOf(DWORD style) {
  switch (style & PS_ENDCAP_MASK) {
    case PS_ENDCAP_SQUARE:
      return ENDCAP_SQUARE;
    case PS_ENDCAP_FLAT:
      return ENDCAP_BUTT;
    default:
      return ENDCAP_ROUND;
  }
}

}  // namespace

bool PenIsGeometric(const Pen& pen, const Mapping& mapping) {
  if (pen.Extended()) return (pen.style & PS_TYPE_MASK) == PS_GEOMETRIC;
  return pen.width > 0 && mapping.DeviceLengthX(pen.width) > 1.0;
}

LineSpec LineSpecOf(const Pen& pen, const Mapping& mapping) {
  LineSpec line;
  DWORD lineStyle = pen.LineStyle();
  if (PenIsGeometric(pen, mapping)) {
    line.fl = LA_GEOMETRIC;
    line.width.e = FLOATL(pen.width);
    line.join = pen.Extended() ? JoinOf(pen.style) : JOIN_ROUND;
    line.cap = pen.Extended() ? CapOf(pen.style) : ENDCAP_ROUND;
    if (!pen.Extended()) return line;  // a wide plain pen draws solid
    if (lineStyle == PS_USERSTYLE) {
      for (DWORD entry : pen.userStyles) line.styles.push_back(FLOAT_LONG{FLOATL(entry)});
    } else {
      for (LONG entry : StandardStyle(lineStyle)) line.styles.push_back(FLOAT_LONG{FLOATL(entry * pen.width)});
    }
  } else {
    line.width.l = 1;
    if (lineStyle == PS_ALTERNATE) {
      line.fl |= LA_ALTERNATE;
    } else if (lineStyle == PS_USERSTYLE) {
      for (DWORD entry : pen.userStyles) {
        FLOAT_LONG v;
        v.l = LONG(entry);
        line.styles.push_back(v);
      }
    } else {
      for (LONG entry : StandardStyle(lineStyle)) {
        FLOAT_LONG v;
        v.l = entry;
        line.styles.push_back(v);
      }
    }
  }
  if (!line.styles.empty()) line.fl |= LA_STYLED;
  return line;
}

double PenDeviceWidth(const Pen& pen, const Mapping& mapping) {
  return PenIsGeometric(pen, mapping) ? std::fabs(mapping.DeviceLengthX(pen.width)) : 1.0;
}

}  // namespace standin::gdi

extern "C" {

ZB_API HPEN WINAPI CreatePen(int style, int width, COLORREF color) {
  if (style < int(PS_SOLID) || style > int(PS_INSIDEFRAME) || width < 0) return Refuse<HPEN>();
  auto pen = std::make_shared<Pen>(OBJ_PEN);
  pen->style = DWORD(style);
  pen->width = width;
  pen->color = color;
  pen->logBrush = {BS_SOLID, color, 0};
  pen->paint = MakePaint(LOGBRUSH{style == int(PS_NULL) ? BS_NULL : BS_SOLID, color, 0});
  return reinterpret_cast<HPEN>(Register(pen));
}

ZB_API HPEN WINAPI CreatePenIndirect(const LOGPEN* pen) {
  if (!pen || !Readable(pen, sizeof *pen)) return Refuse<HPEN>();
  return CreatePen(int(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

ZB_API HPEN WINAPI ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount,
                                const DWORD* styles) {
  if (!brush || !Readable(brush, sizeof *brush)) return Refuse<HPEN>();
  DWORD type = style & PS_TYPE_MASK, lineStyle = style & PS_STYLE_MASK;
  DWORD cap = style & PS_ENDCAP_MASK, join = style & PS_JOIN_MASK;
  if (style & ~(PS_TYPE_MASK | PS_STYLE_MASK | PS_ENDCAP_MASK | PS_JOIN_MASK)) return Refuse<HPEN>();
  if (type != PS_COSMETIC && type != PS_GEOMETRIC) return Refuse<HPEN>();
  if (lineStyle > PS_ALTERNATE) return Refuse<HPEN>();
  if (cap != PS_ENDCAP_ROUND && cap != PS_ENDCAP_SQUARE && cap != PS_ENDCAP_FLAT) return Refuse<HPEN>();
  if (join != PS_JOIN_ROUND && join != PS_JOIN_BEVEL && join != PS_JOIN_MITER) return Refuse<HPEN>();
  if (type == PS_COSMETIC) {
    if (width != 1 || brush->lbStyle != BS_SOLID || lineStyle == PS_INSIDEFRAME) return Refuse<HPEN>();
  } else if (lineStyle == PS_ALTERNATE || width > 0x7FFFFFF) {
    return Refuse<HPEN>();
  }
  std::vector<DWORD> entries;
  if (lineStyle == PS_USERSTYLE) {
    if (styleCount == 0 || styleCount > 16 || !styles || !Readable(styles, styleCount * sizeof(DWORD)))
      return Refuse<HPEN>();
    entries.assign(styles, styles + styleCount);
    for (DWORD e : entries)
      if (e > 0x7FFFFFF) return Refuse<HPEN>();
  } else if (styleCount != 0 || styles) {
    return Refuse<HPEN>();
  }
  auto paint = MakePaint(*brush);
  if (!paint) return nullptr;
  auto pen = std::make_shared<Pen>(OBJ_EXTPEN);
  pen->style = style;
  pen->width = type == PS_COSMETIC ? 0 : LONG(width);
  pen->color = brush->lbColor;
  pen->logBrush = *brush;
  pen->userStyles = std::move(entries);
  // A null brush draws nothing, as a null pen.
  if (paint->Null()) pen->style = (style & ~PS_STYLE_MASK) | PS_NULL;
  pen->paint = paint;
  return reinterpret_cast<HPEN>(Register(pen));
}

}  // extern "C"
