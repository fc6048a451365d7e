// Strings of glyphs: the STROBJ a text call hands to a driver, with its glyph positions
// (given whole, or enumerated in batches), its characters and its background rectangle.
#include "fonts.h"

#include <algorithm>
#include <cmath>

namespace standin::engine::internal {
namespace {

// CreateString registers this object but gives out the address of so, and lookups start from that
// address. Keep so as the first member so that both are the same.
struct EngineString {
  STROBJ so{};
  uint32_t magic = kStringMagic;
  std::vector<GLYPHPOS> glyphs;
  std::u16string text;
  // Most glyphs handed out per STROBJ_bEnum call; 0 means all that are left.
  ULONG batch = 0;
  size_t next = 0;
};

// Ascent and descent of a font in pixels, along its transform.
void Extent(FONTOBJ* font, LONG& ascent, LONG& descent) {
  ascent = descent = 0;
  IFIMETRICS* ifi = FONTOBJ_pifi(font);
  XFORML m{};
  if (!ifi || !XformMatrix(FONTOBJ_pxoGetXform(font), m)) return;
  // The length of the transformed vertical unit vector, so rotation does not change the height.
  // With eM21 = 0.03 and eM22 = 0.04 the scale is 0.05, and an ascender of 905 units gives 45.25,
  // rounded up to 46.
  double scale = std::hypot(double(m.eM21), double(m.eM22));
  ascent = LONG(std::ceil(ifi->fwdWinAscender * scale));
  descent = LONG(std::ceil(ifi->fwdWinDescender * scale));
}

}  // namespace
}  // namespace standin::engine::internal

using namespace standin::engine::internal;

namespace standin::engine {

// Needs at least one glyph and one origin. Without a fixed increment there must be an origin for
// each glyph, and text, if given, must match the glyphs one to one.
STROBJ* CreateString(FONTOBJ* font, const StringLayout& layout) {
  if (layout.glyphs.empty() || layout.origins.empty() || (!layout.charInc && layout.origins.size() < layout.glyphs.size()) ||
      (!layout.text.empty() && layout.text.size() != layout.glyphs.size()))
    return nullptr;
  auto* s = new EngineString;
  s->text = layout.text;
  s->batch = layout.batch;
  LONG ascent, descent;
  Extent(font, ascent, descent);
  RECTL bk{0, 0, 0, 0};
  for (size_t i = 0; i < layout.glyphs.size(); ++i) {
    // With a fixed increment only the first origin counts: start 100 and increment 8 put glyph 3
    // at x = 124.
    POINTL at = layout.charInc ? POINTL{layout.origins[0].x + LONG(i * layout.charInc), layout.origins[0].y} : layout.origins[i];
    s->glyphs.push_back(GLYPHPOS{layout.glyphs[i], nullptr, at});
    LONG advance = LONG(layout.charInc);
    if (!advance) {
      HGLYPH hg = layout.glyphs[i];
      PVOID data = nullptr;
      // fxD is in 28.4 fixed point, so the shift drops the fraction: 136 (8.5 pixels) becomes 8.
      if (FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &hg, &data)) advance = static_cast<GLYPHDATA*>(data)->fxD >> 4;
    }
    RECTL cell{std::min(at.x, at.x + advance), at.y - ascent, std::max(at.x, at.x + advance), at.y + descent};
    // Starting from the first cell keeps the point (0, 0) out of the background rectangle.
    if (i == 0) bk = cell;
    bk = RECTL{std::min(bk.left, cell.left), std::min(bk.top, cell.top), std::max(bk.right, cell.right),
               std::max(bk.bottom, cell.bottom)};
  }
  s->so.cGlyphs = ULONG(s->glyphs.size());
  s->so.flAccel = layout.accel;
  s->so.ulCharInc = layout.charInc;
  s->so.rclBkGround = bk;
  // Taken only after the last push_back, since growth would move the array. A null pgp tells the
  // driver to enumerate with STROBJ_bEnum.
  s->so.pgp = layout.glyphArray ? s->glyphs.data() : nullptr;
  s->so.pwszOrg = s->text.empty() ? nullptr : s->text.data();
  RegisterObject(s);
  return &s->so;
}

STROBJ* CreateTextString(FONTOBJ* font, const std::u16string& text, POINTL origin, FLONG accel) {
  if (text.empty()) return nullptr;
  StringLayout layout;
  layout.text = text;
  layout.accel = accel;
  LONG x = origin.x << 4, y = origin.y << 4;  // 28.4 pen position
  for (char16_t c : text) {
    HGLYPH hg = GlyphOfCharacter(font, c);
    layout.glyphs.push_back(hg);
    // Rounds a copy while the pen keeps its fraction, so errors do not add up. From x = 10 with
    // advances of 8.5 the glyphs stand at 10, 19 and 27.
    layout.origins.push_back(POINTL{(x + 8) >> 4, (y + 8) >> 4});
    PVOID data = nullptr;
    // A character without glyph data leaves the pen where it is, so the next one gets the same
    // origin.
    if (FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &hg, &data)) {
      x += static_cast<GLYPHDATA*>(data)->ptqD.x.HighPart;
      y += static_cast<GLYPHDATA*>(data)->ptqD.y.HighPart;
    }
  }
  return CreateString(font, layout);
}

void DeleteString(STROBJ* text) {
  if (auto* s = FindObject<EngineString>(text, kStringMagic)) {
    UnregisterObject(s);
    delete s;
  }
}

}  // namespace standin::engine

extern "C" ZB_API void WINAPI STROBJ_vEnumStart(STROBJ* text) {
  if (auto* s = FindObject<EngineString>(text, kStringMagic)) s->next = 0;
}

// FALSE means nothing follows this batch, not that it is empty, so callers must use the glyphs
// before testing the result. Five glyphs in batches of two come as 2 TRUE, 2 TRUE, 1 FALSE.
extern "C" ZB_API BOOL WINAPI STROBJ_bEnum(STROBJ* text, ULONG* count, GLYPHPOS** glyphs) {
  if (count) *count = 0;
  if (glyphs) *glyphs = nullptr;
  auto* s = FindObject<EngineString>(text, kStringMagic);
  if (!s || !count || !glyphs) {
    if (text && text->pgp && count && glyphs) {  // a driver's own string: its array in one batch
      *count = text->cGlyphs;
      *glyphs = text->pgp;
    }
    return FALSE;
  }
  size_t left = s->glyphs.size() - std::min(s->next, s->glyphs.size());
  size_t n = (s->batch && !s->so.pgp) ? std::min<size_t>(s->batch, left) : left;
  *count = ULONG(n);
  *glyphs = n ? s->glyphs.data() + s->next : nullptr;
  s->next += n;
  return s->next < s->glyphs.size() ? TRUE : FALSE;
}
