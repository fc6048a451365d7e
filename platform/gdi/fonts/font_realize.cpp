// Realized fonts: a logical font made for a context's device and mapping, with its
// transform from notional units (y down) to device pixels, turned by the escapement, its
// metrics in device pixels and its glyph advances (the engine's glyph data for TrueType
// faces, the driver's advance widths for device faces).
#include "platform/gdi/context/dc.h"

#include <standin/engine.h>
#include <standin/system.h>

#include <cmath>

using namespace standin;

namespace standin::gdi {
namespace {

// Turns the font selected into a context into an engine font object with metrics and glyph
// advances, and keeps it per logical font. CurrentFont looks in dc.fonts and calls Realize when
// there is no entry or the mapping's scales differ. Realize takes a face from MapFont, builds the
// transform and asks the engine for the object, which the RealizedFont then owns and deletes.
// GlyphOf and Advances work on that finished font, and Advances fills a cache inside it.
constexpr double kPi = 3.14159265358979323846;

// Device faces: the glyph set of the face, read within its size.
void CopyGlyphSet(RealizedFont& font) {
  FD_GLYPHSET* set = FONTOBJ_pfdg(font.object);
  // The size test comes first, since a cjThis below the 16 header bytes would make the subtraction
  // wrap. Dividing the remaining bytes keeps a huge cRuns from overflowing a product. On failure
  // runs stays empty and GlyphOf falls back to character codes.
  if (!set || set->cjThis < offsetof(FD_GLYPHSET, awcrun) || set->cRuns > (set->cjThis - 16) / sizeof(WCRUN)) return;
  for (ULONG i = 0; i < set->cRuns; ++i) {
    const WCRUN& run = set->awcrun[i];
    std::vector<HGLYPH> handles;
    // A run without a handle array leaves the vector empty, which GlyphOf takes to mean that the
    // handle is the character code itself.
    if (run.phg) handles.assign(run.phg, run.phg + run.cGlyphs);
    font.runs.push_back({{run.wcLow, run.cGlyphs}, std::move(handles)});
  }
}

// Returns null when no face is found or no font object can be made. lf is a working copy that the
// device's default font may replace, while font->logFont keeps what was asked.
std::shared_ptr<RealizedFont> Realize(Dc& dc, const Font& logical) {
  LOGFONTW lf = logical.lf;
  const Mapping& m = dc.state.mapping;
  double sx = std::fabs(m.ScaleX()), sy = std::fabs(m.ScaleY());
  // The stock system fonts take the device's own default font (given in device pixels).
  const LOGFONTW& deviceDefault = dc.DevInfo().lfDefaultFont;
  if ((logical.stockIndex == SYSTEM_FONT || logical.stockIndex == DEVICE_DEFAULT_FONT) && dc.device &&
      deviceDefault.lfFaceName[0]) {
    lf = deviceDefault;
    // These heights are in device pixels already, so the mapping must not scale them again.
    sx = sy = 1;
  }
  FaceEntry face = MapFont(dc, lf);
  if (face.name.empty()) return nullptr;
  const IFIMETRICS& ifi = face.metrics;
  double units = ifi.fwdUnitsPerEm > 0 ? ifi.fwdUnitsPerEm : 2048;
  double cellUnits = double(ifi.fwdWinAscender) + double(ifi.fwdWinDescender);
  if (cellUnits <= 0) cellUnits = units;
  double em;
  // A negative height is the em itself and a positive one the whole cell. With a scale of 1, 2048
  // units per em and a cell of 2560 units, -20 gives an em of 20 pixels and 20 gives 20 * 2048 /
  // 2560 = 16.
  if (lf.lfHeight < 0) {
    em = -double(lf.lfHeight) * sy;
  } else if (lf.lfHeight > 0) {
    em = double(lf.lfHeight) * sy * units / cellUnits;
  } else {
    em = 12.0 * (dc.Caps().ulLogPixelsY ? dc.Caps().ulLogPixelsY : 96) / 72.0;  // twelve points
  }
  auto font = std::make_shared<RealizedFont>();
  font->face = face;
  font->logFont = logical.lf;
  font->scaleY = em / units;
  // A width asks for an average character width and so stretches x apart from y. Without one, x
  // takes the vertical scale and letters keep their proportions.
  font->scaleX =
      (lf.lfWidth && ifi.fwdAveCharWidth > 0) ? std::fabs(double(lf.lfWidth)) * sx / ifi.fwdAveCharWidth : font->scaleY;
  // Escapement counts tenths of a degree: 900 is 90 degrees, or pi / 2.
  font->angle = double(lf.lfEscapement) / 10.0 * kPi / 180.0;
  double c = std::cos(font->angle), s = std::sin(font->angle);
  // Right angles turn exactly, as the engine's transforms do.
  if (std::fabs(c) < 1e-9) c = 0;
  if (std::fabs(s) < 1e-9) s = 0;
  // The signs match Baseline and Down, with device y growing downwards. An escapement of 900 gives
  // {0, -scaleX, scaleY, 0}, so text runs up the page.
  XFORML xform{
      FLOATL(font->scaleX * c), FLOATL(-font->scaleX * s), FLOATL(font->scaleY * s), FLOATL(font->scaleY * c), 0, 0};
  FLONG simulations = 0;
  if (!face.device) {
    // Missing bold or italic is simulated for engine faces only; a device face is realized as the
    // driver offers it.
    if (lf.lfWeight >= FW_SEMIBOLD && face.weight < FW_SEMIBOLD) simulations |= FO_SIM_BOLD;
    if (lf.lfItalic && !face.italic) simulations |= FO_SIM_ITALIC;
    font->object = engine::RealizeFont(face.name, xform, simulations);
  } else {
    font->object = engine::RealizeDeviceFont(dc.EngineDevice(), face.iFace, xform);
    // Kept for Advances, which asks the driver for widths long after this call.
    font->pdev = dc.Pdev();
    font->advanceWidths = dc.Fn<PFN_DrvQueryAdvanceWidths>(INDEX_DrvQueryAdvanceWidths);
  }
  if (!font->object) return nullptr;
  // This reads the glyph set through font->object, so it has to follow the null check.
  if (face.device) CopyGlyphSet(*font);

  font->ascent = ifi.fwdWinAscender * font->scaleY;
  font->descent = ifi.fwdWinDescender * font->scaleY;
  if (font->descent < 0) font->descent = -font->descent;
  font->emHeight = units * font->scaleY;
  font->externalLeading = (ifi.fwdMacLineGap > 0 ? ifi.fwdMacLineGap : 0) * font->scaleY;
  font->aveWidth = ifi.fwdAveCharWidth * font->scaleX;
  font->maxWidth = ifi.fwdMaxCharInc * font->scaleX;
  if (ifi.fwdUnderscoreSize > 0) {
    font->underlinePosition = ifi.fwdUnderscorePosition * font->scaleY;
    font->underlineSize = ifi.fwdUnderscoreSize * font->scaleY;
  } else {
    // Without underline metrics the line sits halfway down the descent and is a fourteenth of the
    // em thick.
    font->underlinePosition = -font->descent / 2;
    font->underlineSize = font->emHeight / 14;
  }
  if (ifi.fwdStrikeoutSize > 0) {
    font->strikeOutPosition = ifi.fwdStrikeoutPosition * font->scaleY;
    font->strikeOutSize = ifi.fwdStrikeoutSize * font->scaleY;
  } else {
    font->strikeOutPosition = font->emHeight * 0.3;
    font->strikeOutSize = font->emHeight / 14;
  }
  // Lines never get thinner than one pixel: an em of 10 would give 10 / 14, about 0.7, and is
  // raised to 1.
  if (font->underlineSize < 1) font->underlineSize = 1;
  if (font->strikeOutSize < 1) font->strikeOutSize = 1;
  font->weight = (simulations & FO_SIM_BOLD) ? FW_BOLD : face.weight;
  font->italic = face.italic || lf.lfItalic;
  // charsets[0] exists because both face readers in fonts.cpp store at least one character set,
  // and the empty entry MapFont can return was turned away above by its name.
  font->charset = (lf.lfCharSet != DEFAULT_CHARSET && face.Supports(lf.lfCharSet)) ? lf.lfCharSet : face.charsets[0];
  return font;
}

}  // namespace

RealizedFont::~RealizedFont() {
  if (object) engine::DeleteFont(object);
}

// Device y grows downwards, hence the negated sine: at 90 degrees the baseline is (0, -1), up the
// page, and Down is (1, 0), to the right.
std::pair<double, double> RealizedFont::Baseline() const { return {std::cos(angle), -std::sin(angle)}; }
std::pair<double, double> RealizedFont::Down() const { return {std::sin(angle), std::cos(angle)}; }

HGLYPH RealizedFont::GlyphOf(char16_t character) const {
  if (!face.device) return engine::GlyphOfCharacter(object, character);
  for (const auto& run : runs) {
    WCHAR low = run.first.first;
    USHORT count = run.first.second;
    // The sum is computed as int, so a run that ends at 0xFFFF does not wrap to zero.
    if (character >= low && character < low + count)
      return run.second.empty() ? HGLYPH(character) : run.second[character - low];
  }
  // A character the face lacks prints as its default character.
  char16_t fallback = face.metrics.wcDefaultChar;
  // The comparison ends the recursion: if the default character is missing too, the second call
  // returns its plain code.
  if (fallback && fallback != character) return GlyphOf(fallback);
  return HGLYPH(character);
}

// Fills out with one vector per glyph, in order and with duplicates, in device pixels. Glyphs not
// yet cached are fetched first, so the final loop finds each of them.
bool RealizedFont::Advances(const HGLYPH* glyphs, size_t count, std::vector<std::pair<double, double>>& out) {
  auto [bx, by] = Baseline();
  std::vector<HGLYPH> missing;
  for (size_t i = 0; i < count; ++i)
    if (!advanceCache_.count(glyphs[i])) missing.push_back(glyphs[i]);
  if (!missing.empty() && face.device) {
    // The driver answers lengths along the baseline in 28.4.
    std::vector<USHORT> widths(missing.size(), 0);
    // All missing glyphs go to the driver in one call. If it fails they get the average width, and
    // that is cached too, so the driver is not asked again for them.
    BOOL ok = advanceWidths && pdev &&
              advanceWidths(pdev, object, QAW_GETWIDTHS, missing.data(), widths.data(), ULONG(missing.size()));
    for (size_t i = 0; i < missing.size(); ++i) {
      // 28.4 values have four fraction bits: a width of 200 is 12.5 pixels.
      double w = ok ? widths[i] / 16.0 : aveWidth;
      advanceCache_[missing[i]] = {w * bx, w * by};
    }
  } else {
    for (HGLYPH g : missing) {
      GLYPHDATA* data = nullptr;
      std::pair<double, double> advance{aveWidth * bx, aveWidth * by};
      if (FONTOBJ_cGetGlyphs(object, FO_GLYPHBITS, 1, &g, reinterpret_cast<PVOID*>(&data)) == 1 && data) {
        double x = data->ptqD.x.HighPart / 16.0, y = data->ptqD.y.HighPart / 16.0;
        // A zero vector falls back to the scalar advance fxD, laid along the baseline. A glyph the
        // engine cannot deliver keeps the average width set above.
        if (x == 0 && y == 0) x = data->fxD / 16.0 * bx, y = data->fxD / 16.0 * by;
        advance = {x, y};
      }
      advanceCache_[g] = advance;
    }
  }
  out.clear();
  for (size_t i = 0; i < count; ++i) out.push_back(advanceCache_[glyphs[i]]);
  return true;
}

std::shared_ptr<RealizedFont> CurrentFont(Dc& dc) {
  const Font& logical = *dc.state.font;
  double sx = dc.state.mapping.ScaleX(), sy = dc.state.mapping.ScaleY();
  auto found = dc.fonts.find(logical.uniq);
  // Both scales must match as well, since they are built into the font's transform. A mismatch
  // refills the same slot below.
  if (found != dc.fonts.end() && found->second.font && found->second.scaleX == sx && found->second.scaleY == sy)
    return found->second.font;
  if (found == dc.fonts.end() && dc.fonts.size() >= 64) {
    // Fonts that are gone keep no realization.
    for (auto it = dc.fonts.begin(); it != dc.fonts.end();)
      it = it->second.owner.expired() ? dc.fonts.erase(it) : std::next(it);
  }
  auto& slot = dc.fonts[logical.uniq];
  slot.owner = dc.state.font;
  slot.font = Realize(dc, logical);
  slot.scaleX = sx;
  slot.scaleY = sy;
  if (!slot.font) {
    // The erase ends the life of slot, so it must not be touched afterwards. Failures are not
    // remembered, and the next call tries again.
    dc.fonts.erase(logical.uniq);
    SetLastErrorValue(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return slot.font;
}

}  // namespace standin::gdi
