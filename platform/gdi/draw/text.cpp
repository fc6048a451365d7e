// Logical fonts, text metrics and extents, and text output. Glyph positions follow the
// font's advances along its baseline (turned by the escapement), plus the character
// extra and the justification's break extra, or the caller's spacing; text drawn with
// the font's own advances is marked as default placement. Underline and strike-out go to
// the driver as extra rectangles (filled shapes when the text is turned).
#include "platform/gdi/draw/drawing.h"

#include "platform/gdi/objects/dib.h"

#include <standin/system.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace standin;
using namespace standin::gdi;

namespace {

// Turns text plus a context's mapping into glyph positions and hands them to the driver, and
// answers measurement queries from the same arithmetic. The ANSI exports widen their input and
// join the wide ones, so drawing meets in OutputText and measuring in GetTextExtentPoint32W; both
// call Place for the advances. Work is done in device pixels as doubles, rounded late, and this
// helper turns lengths back to logical units, dropping the sign of the scale: 30 pixels at scale
// -2 give 15. A zero scale counts as 1, which avoids a division by zero.
LONG Logical(double deviceLength, double scale) {
  return RoundToLong(deviceLength / (std::fabs(scale) ? std::fabs(scale) : 1));
}

// Holds one advance per glyph and their sum. The advances are vectors, so a turned baseline needs
// no special case when the pen moves on.
struct Placement {
  std::vector<std::pair<double, double>> advances;  // device pixels
  double totalX = 0, totalY = 0;
};

// The advances of the glyphs on the context: the caller's spacing, else the font's with
// the character extra and the break extra of the justification.
Placement Place(Dc& dc, RealizedFont& font, const std::vector<HGLYPH>& glyphs, const char16_t* text, UINT count,
                const INT* dx, bool pairs) {
  // The glyph vector must hold count entries, because the loops index the advances by count. A
  // null text means that no break characters can be recognised.
  Placement out;
  const DcState& s = dc.state;
  double sx = s.mapping.ScaleX(), sy = s.mapping.ScaleY();
  auto [bx, by] = font.Baseline();
  // Spacing from the caller replaces the font's advances entirely, so neither the character extra
  // nor the break extra is added to it. Pairs are logical x and y steps that keep the signs of the
  // mapping; single values are lengths laid along the baseline, which already carries the
  // direction.
  if (dx) {
    for (UINT i = 0; i < count; ++i) {
      if (pairs)
        out.advances.push_back({dx[2 * i] * sx, dx[2 * i + 1] * sy});
      else
        out.advances.push_back({dx[i] * std::fabs(sx) * bx, dx[i] * std::fabs(sx) * by});
    }
  } else {
    font.Advances(glyphs.data(), glyphs.size(), out.advances);
    double extra = s.charExtra * std::fabs(sx);
    // A face that names no break character falls back to the space.
    char16_t breakChar = font.face.metrics.wcBreakChar ? char16_t(font.face.metrics.wcBreakChar) : u' ';
    int breaks = 0;
    // The count found here only decides whether a break extra applies. The divisor is the
    // justification's own count: with an extra of 10 for 4 breaks at scale 1, a break adds 2.5, so
    // a run holding three of them grows by 7.5.
    if (s.breakCount > 0 && text)
      for (UINT i = 0; i < count; ++i) breaks += text[i] == breakChar;
    // The break extra is shared by the break characters the justification counted.
    double breakExtra = breaks ? s.breakExtra * std::fabs(sx) / s.breakCount : 0;
    for (UINT i = 0; i < count; ++i) {
      double add = extra + ((text && text[i] == breakChar) ? breakExtra : 0);
      out.advances[i].first += add * bx;
      out.advances[i].second += add * by;
    }
  }
  // Summed after the extras are in, so alignment, the new position and measured extents include
  // them.
  for (auto& a : out.advances) out.totalX += a.first, out.totalY += a.second;
  return out;
}

// The list must not be empty, since the first corner seeds the box.
RECTL BoxOf(const std::vector<PointD>& corners) {
  double l = corners[0].x, t = corners[0].y, r = l, b = t;
  for (const PointD& p : corners) {
    l = std::min(l, p.x), r = std::max(r, p.x);
    t = std::min(t, p.y), b = std::max(b, p.y);
  }
  // Rounds outward so that partly covered pixels stay inside: a span from 10.2 to 20.1 becomes 10
  // to 21.
  return {LONG(std::floor(l)), LONG(std::floor(t)), LONG(std::ceil(r)), LONG(std::ceil(b))};
}

// A band along the baseline from `from` to `to` (the along-baseline offsets) between two
// heights above the baseline, as a closed figure.
PathData Band(PointD origin, double length, double top, double bottom, const RealizedFont& font) {
  // Plain copies: a lambda may not capture structured bindings in every compiler.
  const auto [baseX, baseY] = font.Baseline();
  const auto [downX, downY] = font.Down();
  double bx = baseX, by = baseY, dx = downX, dy = downY;
  // Heights count upwards from the baseline, hence the minus before the down vector; a negative
  // height lies below it. POINTFIX holds sixteenths of a pixel, so 2.5 pixels are stored as 40.
  auto at = [&](double along, double up) {
    return POINTFIX{RoundToLong((origin.x + along * bx - up * dx) * 16),
                    RoundToLong((origin.y + along * by - up * dy) * 16)};
  };
  PathData path;
  path.MoveTo(at(0, top));
  path.LineTo(at(length, top));
  path.LineTo(at(length, bottom));
  path.LineTo(at(0, bottom));
  path.CloseFigure();
  return path;
}

BOOL OutputText(Dc& dc, int x, int y, UINT options, const RECT* rect, const char16_t* text, UINT count, const INT* dx) {
  const DcState& s = dc.state;
  const Mapping& m = s.mapping;
  // Comes before the empty-text branch too, as that branch may still submit a fill.
  if (!BeginDrawing(dc)) return FALSE;
  std::optional<RECTL> clipRect, opaque;
  if (rect && (options & (ETO_OPAQUE | ETO_CLIPPED))) {
    RECTL r = m.DeviceRect(rect->left, rect->top, rect->right, rect->bottom);
    if (options & ETO_CLIPPED) clipRect = r;
    if (options & ETO_OPAQUE) opaque = r;
  }
  std::optional<RegionData> clip = s.clip;
  // Without a clip region the page rectangle stands in for it, so the caller's rectangle can only
  // narrow the drawing area, not widen it past the page.
  if (clipRect) clip = (clip ? *clip : RegionData(dc.PageRect())).Intersect(*clipRect);
  ULONG textColor = EngineColor(s.textColor), bkColor = EngineColor(s.bkColor);

  // Returns before a font is looked up and before the current position is touched, so an empty
  // string moves nothing even with TA_UPDATECP.
  if (count == 0) {
    // Only the opaque rectangle.
    if (!opaque || RectEmpty(*opaque)) return TRUE;
    auto call = std::make_unique<DrawCall>();
    call->op = DrawOp::BitBlt;
    call->clip = clip;
    call->bounds = call->target = *opaque;
    call->fill = dc.RealizeColor(bkColor);
    call->rop4 = 0xF0F0;
    if (!call->fill) return FALSE;
    return Submit(dc, std::move(call));
  }

  auto font = CurrentFont(dc);
  if (!font) return FALSE;
  bool glyphIndex = options & ETO_GLYPH_INDEX;
  std::vector<HGLYPH> glyphs;
  // With ETO_GLYPH_INDEX the 16-bit values are already glyph numbers and skip the character
  // lookup. Place then gets a null text, or a glyph whose number equals the break character's code
  // would be widened.
  for (UINT i = 0; i < count; ++i) glyphs.push_back(glyphIndex ? HGLYPH(text[i]) : font->GlyphOf(text[i]));
  Placement place = Place(dc, *font, glyphs, glyphIndex ? nullptr : text, count, dx, options & ETO_PDY);

  // The origin, moved by the alignment.
  bool updateCp = s.textAlign & TA_UPDATECP;
  // With TA_UPDATECP the x and y arguments are ignored and the run starts at the current position.
  POINTL start = updateCp ? s.position : POINTL{x, y};
  PointD origin = m.ToDevice(start.x, start.y);
  // TA_CENTER contains the TA_RIGHT bit, and TA_BASELINE contains the TA_BOTTOM bit. The fields
  // are therefore masked out whole and compared for equality; a plain bit test would take centred
  // text for right-aligned.
  UINT horizontal = s.textAlign & (TA_CENTER | TA_RIGHT);
  UINT vertical = s.textAlign & TA_BASELINE;
  if (horizontal == TA_CENTER)
    origin.x -= place.totalX / 2, origin.y -= place.totalY / 2;
  else if (horizontal == TA_RIGHT)
    origin.x -= place.totalX, origin.y -= place.totalY;
  // From here on the origin is brought to the baseline, which the glyph positions, the background
  // and the decorations are measured from. Top alignment moves it down by the ascent, bottom
  // alignment up by the descent, and baseline alignment leaves it alone.
  auto [downX, downY] = font->Down();
  if (vertical == TA_TOP)
    origin.x += font->ascent * downX, origin.y += font->ascent * downY;
  else if (vertical == TA_BOTTOM)
    origin.x -= font->descent * downX, origin.y -= font->descent * downY;
  if (updateCp) {
    // Maps the start point afresh, because the origin now includes the alignment shifts. Using it
    // with top alignment would lower the next run by one ascent.
    PointD end =
        m.ToLogical(m.ToDevice(start.x, start.y).x + place.totalX, m.ToDevice(start.x, start.y).y + place.totalY);
    dc.state.position = {RoundToLong(end.x), RoundToLong(end.y)};
  }

  auto call = std::make_unique<DrawCall>();
  call->op = DrawOp::TextOut;
  call->font = font;
  call->glyphs = glyphs;
  // The pen stays fractional and only the stored positions are rounded, so errors do not add up.
  // Advances of 10.4 put the glyphs at 0, 10, 21 and 31; advances rounded first would end at 30.
  double px = origin.x, py = origin.y;
  for (UINT i = 0; i < count; ++i) {
    call->positions.push_back({RoundToLong(px), RoundToLong(py)});
    px += place.advances[i].first;
    py += place.advances[i].second;
  }
  // Glyph numbers are not characters, so the call's text stays empty for them.
  if (!glyphIndex) call->text.assign(text, text + count);
  bool horizontalText = font->angle == 0;
  // True only when the positions come from the font's own advances. A break extra clears it even
  // if this run has no break character.
  bool defaultPlacement = !dx && s.charExtra == 0 && s.breakExtra == 0;
  FLONG accel = 0;
  if (defaultPlacement) accel |= SO_FLAG_DEFAULT_PLACEMENT;
  if (horizontalText) accel |= SO_HORIZONTAL;
  if (glyphIndex) accel |= SO_GLYPHINDEX_TEXTOUT;
  // ETO_PDY means something only together with a spacing array. The two extra flags below need the
  // opposite, as Place ignores the extras when the caller supplies spacing.
  if ((options & ETO_PDY) && dx) accel |= SO_DXDY;
  if (s.charExtra && !dx) accel |= SO_CHARACTER_EXTRA;
  if (s.breakExtra && !dx) accel |= SO_BREAK_EXTRA;
  call->accel = accel;
  // Upright text in a fixed-pitch device face at its own spacing steps by one increment.
  if (defaultPlacement && horizontalText && font->face.device && (font->face.pitchAndFamily & 0x03) == FIXED_PITCH &&
      count > 1) {
    // The increment is set only if the rounded positions step evenly on one line. A pitch of 9.6
    // pixels gives 0, 10, 19, with steps of 10 and 9, so it stays unset and the separate positions
    // count.
    LONG step = call->positions[1].x - call->positions[0].x;
    bool even = step > 0;
    for (UINT i = 1; even && i < count; ++i)
      even = call->positions[i].x - call->positions[i - 1].x == step && call->positions[i].y == call->positions[0].y;
    if (even) call->charInc = ULONG(step);
  }
  double downAlongX = downX, downAlongY = downY;
  // Same geometry as Band but in whole pixels instead of sixteenths; a change to the direction of
  // one must be made in the other.
  auto corner = [&](double along, double up) {
    auto [bx, by] = font->Baseline();
    return PointD{origin.x + along * bx - up * downAlongX, origin.y + along * by - up * downAlongY};
  };
  // The length along the baseline, whatever its angle: totals of 30 and 40 give 50.
  double length = std::hypot(place.totalX, place.totalY);
  call->background = BoxOf({corner(0, font->ascent), corner(length, font->ascent), corner(0, -font->descent),
                            corner(length, -font->descent)});
  // An opaque rectangle from the caller takes the place of the background behind the cells.
  // Upright text passes its box along with the call.
  bool opaqueBackground = s.bkMode == OPAQUE && !opaque;
  if (opaqueBackground && horizontalText) opaque = call->background;
  // A turned cell row cannot be described by an upright rectangle, so it is filled as a path. This
  // has to happen before the text is submitted, or the fill would cover the glyphs.
  if (opaqueBackground && !horizontalText) {
    if (!FillPathWithColor(dc, Band(origin, length, font->ascent, -font->descent, *font), bkColor)) return FALSE;
  }
  call->opaque = opaque;
  std::vector<PathData> turnedDecorations;
  // Takes the height of the line's upper edge above the baseline and its thickness. With the
  // baseline at 100, a position of -2 and a size of 0.4, the top is 102 and the height is raised
  // to 1, so thin lines do not vanish at low resolution.
  auto decorate = [&](double position, double size) {
    if (horizontalText) {
      LONG top = RoundToLong(origin.y - position), height = std::max<LONG>(1, RoundToLong(size));
      LONG left = RoundToLong(std::min(origin.x, origin.x + place.totalX));
      LONG right = RoundToLong(std::max(origin.x, origin.x + place.totalX));
      call->extra.push_back({left, top, right, top + height});
    } else {
      // Kept back until the text has been submitted, so that the lines lie over the glyphs and the
      // background.
      turnedDecorations.push_back(Band(origin, length, position, position - size, *font));
    }
  };
  if (font->logFont.lfUnderline) decorate(font->underlinePosition, font->underlineSize);
  if (font->logFont.lfStrikeOut) decorate(font->strikeOutPosition, font->strikeOutSize);
  call->fore = dc.RealizeColor(textColor);
  call->back = dc.RealizeColor(bkColor);
  if (!call->fore || !call->back) return FALSE;
  // The low byte is the foreground mix and the next byte the background mix; both overwrite what
  // is there.
  call->mix = R2_COPYPEN | R2_COPYPEN << 8;
  // A patterned text colour keeps its phase on the page, whichever band draws it.
  call->brushOrigin = s.brushOrigin;
  call->clip = clip;
  // Ink may reach past the cells (italics, overhangs).
  LONG reach = RoundToLong(font->emHeight / 2) + 2;
  RECTL bounds = call->background;
  for (const RECTL& r : call->extra) bounds = UnionRects(bounds, r);
  bounds = {bounds.left - reach, bounds.top - reach, bounds.right + reach, bounds.bottom + reach};
  // Joined after the margin is added, since a rectangle needs no room for overhanging ink.
  if (call->opaque) bounds = UnionRects(bounds, *call->opaque);
  call->bounds = bounds;
  // The call is moved away here and must not be used afterwards; the turned decorations survive
  // because they are held in a separate local.
  if (!Submit(dc, std::move(call))) return FALSE;
  for (PathData& path : turnedDecorations)
    if (!FillPathWithColor(dc, std::move(path), textColor)) return FALSE;
  return TRUE;
}

// An ANSI string in the active code page, with the spacing of its bytes summed per
// character.
bool Widen(LPCSTR text, UINT count, const INT* dx, bool pairs, std::u16string& wide, std::vector<INT>& wideDx) {
  UINT cp = ActiveCodePage();
  // Spacing entries per input byte: one, or an x and y pair.
  size_t perChar = pairs ? 2 : 1;
  for (UINT i = 0; i < count;) {
    std::u16string one;
    UINT used = 1;
    // One byte is tried first, then two, so a lead byte has to fail alone for its pair to be read.
    // A byte that decodes neither way, such as a lead byte at the very end, becomes a question
    // mark and the loop still advances.
    if (!DecodeCodePage(cp, std::string_view(text + i, 1), one) || one.empty()) {
      if (i + 1 < count && DecodeCodePage(cp, std::string_view(text + i, 2), one) && !one.empty())
        used = 2;
      else
        one = u"?";
    }
    wide += one;
    if (dx) {
      for (size_t k = 0; k < perChar; ++k) {
        // A two-byte character takes the spacing of both bytes: spacing 5, 6, 7 over one such
        // character and a single byte becomes 11, 7.
        INT sum = 0;
        for (UINT b = 0; b < used; ++b) sum += dx[(i + b) * perChar + k];
        wideDx.push_back(sum);
      }
      // A character that decodes to several UTF-16 units gets zero for the later ones, which keeps
      // the spacing array in step with the wide string.
      for (size_t extraChars = 1; extraChars < one.size(); ++extraChars)
        for (size_t k = 0; k < perChar; ++k) wideDx.push_back(0);
    }
    i += used;
  }
  return true;
}

// The unit is the size of one character in bytes. A null text passes the null test only with a
// zero count, and the products are taken in 64 bits so they cannot wrap before the range is
// checked.
bool TextArgsOk(const void* text, UINT count, size_t unit, const INT* dx, bool pairs) {
  if (count > 0x100000 || (count && !text) || !Readable(text, uint64_t(count) * unit)) return false;
  if (dx && !Readable(dx, uint64_t(count) * sizeof(INT) * (pairs ? 2 : 1))) return false;
  return true;
}

// Fills the fields that do not depend on the character width; the first, last, default and break
// characters stay zero until TextMetricsOf sets them.
template <class TM>
void FillMetrics(const Dc& dc, const RealizedFont& f, TM& tm) {
  double sx = dc.state.mapping.ScaleX(), sy = dc.state.mapping.ScaleY();
  tm = TM{};
  tm.tmAscent = Logical(f.ascent, sy);
  tm.tmDescent = Logical(f.descent, sy);
  // Adds the rounded parts, so height equals ascent plus descent exactly: 10.4 and 3.4 give 13,
  // not the 14 that rounding 13.8 would.
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  tm.tmInternalLeading = std::max<LONG>(0, Logical(f.ascent + f.descent - f.emHeight, sy));
  tm.tmExternalLeading = Logical(f.externalLeading, sy);
  tm.tmAveCharWidth = Logical(f.aveWidth, sx);
  tm.tmMaxCharWidth = Logical(f.maxWidth, sx);
  tm.tmWeight = f.weight;
  tm.tmDigitizedAspectX = LONG(dc.Caps().ulLogPixelsX);
  tm.tmDigitizedAspectY = LONG(dc.Caps().ulLogPixelsY);
  tm.tmItalic = f.italic ? 255 : 0;
  tm.tmUnderlined = f.logFont.lfUnderline ? 255 : 0;
  tm.tmStruckOut = f.logFont.lfStrikeOut ? 255 : 0;
  const FaceEntry& face = f.face;
  // TMPF_FIXED_PITCH is set for variable pitch, the reverse of its name, as Windows defines it.
  bool variable = (face.pitchAndFamily & 0x03) != FIXED_PITCH;
  tm.tmPitchAndFamily = BYTE((face.pitchAndFamily & 0xF0) | (variable ? TMPF_FIXED_PITCH : 0) |
                             (face.scalable ? TMPF_VECTOR : 0) | (face.device ? TMPF_DEVICE : TMPF_TRUETYPE));
  tm.tmCharSet = f.charset;
}

// The metrics of the context's font; the wide form names its characters in Unicode, the
// ANSI form as bytes.
template <class TM>
BOOL TextMetricsOf(HDC handle, TM* metrics) {
  auto dc = FindDc(handle);
  if (!dc) return FALSE;
  if (!metrics) return Refuse();
  auto font = CurrentFont(*dc);
  if (!font) return FALSE;
  FillMetrics(*dc, *font, *metrics);
  const IFIMETRICS& m = font->face.metrics;
  // Chosen at compile time from the field's width, so one template serves both structures. A last
  // character of zero is read as unset and reported as the highest code.
  if constexpr (sizeof metrics->tmFirstChar == 2) {
    metrics->tmFirstChar = m.wcFirstChar;
    metrics->tmLastChar = m.wcLastChar ? m.wcLastChar : 0xFFFF;
    metrics->tmDefaultChar = m.wcDefaultChar;
    metrics->tmBreakChar = m.wcBreakChar ? m.wcBreakChar : u' ';
  } else {
    metrics->tmFirstChar = m.chFirstChar;
    metrics->tmLastChar = m.chLastChar ? m.chLastChar : 0xFF;
    metrics->tmDefaultChar = m.chDefaultChar;
    metrics->tmBreakChar = m.chBreakChar ? m.chBreakChar : ' ';
  }
  return TRUE;
}

}  // namespace

extern "C" {

ZB_API HFONT WINAPI CreateFontIndirectW(const LOGFONTW* font) {
  if (!font || !Readable(font, sizeof *font)) return Refuse<HFONT>();
  auto object = std::make_shared<Font>();
  object->lf = *font;
  // Forces a terminator, because the caller's array may be completely full; later readers can
  // treat the name as a string.
  object->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  return reinterpret_cast<HFONT>(Register(object));
}

ZB_API HFONT WINAPI CreateFontIndirectA(const LOGFONTA* font) {
  if (!font || !Readable(font, sizeof *font)) return Refuse<HFONT>();
  LOGFONTW wide{};
  // The fields before the face name have the same layout in both forms, so they are copied as one
  // block.
  memcpy(&wide, font, offsetof(LOGFONTA, lfFaceName));
  std::u16string face;
  DecodeCodePage(ActiveCodePage(), std::string_view(font->lfFaceName, strnlen(font->lfFaceName, LF_FACESIZE)), face);
  // The zeroed structure supplies the terminator, since at most 31 units are copied.
  memcpy(wide.lfFaceName, face.data(), std::min<size_t>(face.size(), LF_FACESIZE - 1) * 2);
  return CreateFontIndirectW(&wide);
}

ZB_API HFONT WINAPI CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                                DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                                DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCWSTR face) {
  LOGFONTW lf{height,
              width,
              escapement,
              orientation,
              weight,
              BYTE(italic),
              BYTE(underline),
              BYTE(strikeOut),
              BYTE(charSet),
              BYTE(outPrecision),
              BYTE(clipPrecision),
              BYTE(quality),
              BYTE(pitchAndFamily),
              {}};
  // A null face leaves the name empty; a longer one is cut to 31 units before the zero that the
  // initialiser left.
  if (face) {
    size_t n = std::min<size_t>(WideLength(face), LF_FACESIZE - 1);
    memcpy(lf.lfFaceName, face, n * 2);
  }
  return CreateFontIndirectW(&lf);
}

ZB_API BOOL WINAPI GetTextMetricsW(HDC handle, TEXTMETRICW* metrics) { return TextMetricsOf(handle, metrics); }
ZB_API BOOL WINAPI GetTextMetricsA(HDC handle, TEXTMETRICA* metrics) { return TextMetricsOf(handle, metrics); }

ZB_API int WINAPI GetTextFaceW(HDC handle, int size, LPWSTR face) {
  auto dc = FindDc(handle);
  if (!dc) return 0;
  auto font = CurrentFont(*dc);
  if (!font) return 0;
  const std::u16string& name = font->face.name;
  // Lengths include the terminator. For a five-letter name a null buffer yields 6 whatever the
  // size, while a buffer of 4 receives three letters and a zero and yields 4.
  if (!face) return int(name.size() + 1);
  // Must come before the subtraction below, which would wrap to a huge length for a size of zero.
  if (size <= 0) return Refuse();
  size_t n = std::min<size_t>(name.size(), size_t(size) - 1);
  memcpy(face, name.data(), n * 2);
  face[n] = 0;
  return int(n + 1);
}

ZB_API BOOL WINAPI GetTextExtentPoint32W(HDC handle, LPCWSTR text, int count, LPSIZE size) {
  auto dc = FindDc(handle);
  if (!dc) return FALSE;
  if (count < 0 || !size || !TextArgsOk(text, UINT(count), sizeof(WCHAR), nullptr, false)) return Refuse();
  auto font = CurrentFont(*dc);
  if (!font) return FALSE;
  std::vector<HGLYPH> glyphs;
  for (int i = 0; i < count; ++i) glyphs.push_back(font->GlyphOf(text[i]));
  // Measures with the same placement as drawing, so justification and character extra are part of
  // the width.
  Placement place = Place(*dc, *font, glyphs, text, UINT(count), nullptr, false);
  size->cx = Logical(std::hypot(place.totalX, place.totalY), dc->state.mapping.ScaleX());
  // Rounds ascent and descent separately, as FillMetrics does, so the height agrees with tmHeight.
  size->cy = Logical(font->ascent, dc->state.mapping.ScaleY()) + Logical(font->descent, dc->state.mapping.ScaleY());
  return TRUE;
}

ZB_API BOOL WINAPI GetTextExtentPoint32A(HDC handle, LPCSTR text, int count, LPSIZE size) {
  // The size pointer is left to the wide form, which checks it before writing.
  if (count < 0 || !TextArgsOk(text, UINT(count), 1, nullptr, false)) return Refuse();
  std::u16string wide;
  std::vector<INT> unused;
  Widen(text, UINT(count), nullptr, false, wide, unused);
  return GetTextExtentPoint32W(handle, wide.c_str(), int(wide.size()), size);
}

ZB_API BOOL WINAPI ExtTextOutW(HDC handle, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                               const INT* dx) {
  auto dc = FindDrawingDc(handle);
  if (!dc) return FALSE;
  // ETO_PDY doubles the number of spacing entries that must be readable.
  if (!TextArgsOk(text, count, sizeof(WCHAR), dx, options & ETO_PDY)) return Refuse();
  if (rect && !Readable(rect, sizeof *rect)) return Refuse();
  return OutputText(*dc, x, y, options, rect, reinterpret_cast<const char16_t*>(text), count, dx);
}

ZB_API BOOL WINAPI ExtTextOutA(HDC handle, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                               const INT* dx) {
  bool pairs = options & ETO_PDY;
  // Glyph indices are 16-bit in both forms.
  if (options & ETO_GLYPH_INDEX)
    return ExtTextOutW(handle, x, y, options, rect, reinterpret_cast<LPCWSTR>(text), count, dx);
  if (!TextArgsOk(text, count, 1, dx, pairs)) return Refuse();
  std::u16string wide;
  std::vector<INT> wideDx;
  Widen(text, count, dx, pairs, wide, wideDx);
  // Passes the widened length, which can differ from the byte count. A null spacing must stay
  // null, because a non-null pointer switches Place away from the font's advances.
  return ExtTextOutW(handle, x, y, options, rect, wide.c_str(), UINT(wide.size()), dx ? wideDx.data() : nullptr);
}

ZB_API BOOL WINAPI TextOutW(HDC handle, int x, int y, LPCWSTR text, int count) {
  // Refused while still signed; -1 would turn into 4294967295 as a UINT.
  if (count < 0) return Refuse();
  return ExtTextOutW(handle, x, y, 0, nullptr, text, UINT(count), nullptr);
}

ZB_API BOOL WINAPI TextOutA(HDC handle, int x, int y, LPCSTR text, int count) {
  if (count < 0) return Refuse();
  return ExtTextOutA(handle, x, y, 0, nullptr, text, UINT(count), nullptr);
}

}  // extern "C"
