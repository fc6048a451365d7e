// PCL XL text output (see xl_text.h). A run is cut into Text operations where its
// characters change symbol set or downloaded glyph page, where an array would pass the
// binding's 65,535 entries, and where a gap between glyph origins does not fit the
// sint16 spacing; a cut for a gap starts the next Text with its own cursor.
#include "driver/text/xl_text.h"

#include <cmath>
#include <cstring>

#include "driver/alloc.h"
#include "driver/fonts/device_faces.h"
#include "driver/fonts/download.h"
#include "driver/fonts/lengths.h"
#include "driver/output/format.h"
#include "driver/output/spool.h"
#include "driver/pclxl/pclxl_encoder.h"
#include "driver/text/pcl5_text.h"
#include "driver/text/substitution.h"

namespace {
// tan j degrees for j = 0 to 89, rounded to six decimal places.
constexpr float kTangents[90] = {
    0.000000f, 0.017455f, 0.034921f, 0.052408f, 0.069927f, 0.087489f, 0.105104f, 0.122785f,
    0.140541f, 0.158384f, 0.176327f, 0.194380f, 0.212557f, 0.230868f, 0.249328f, 0.267949f,
    0.286745f, 0.305731f, 0.324920f, 0.344328f, 0.363970f, 0.383864f, 0.404026f, 0.424475f,
    0.445229f, 0.466308f, 0.487733f, 0.509525f, 0.531709f, 0.554309f, 0.577350f, 0.600861f,
    0.624869f, 0.649408f, 0.674509f, 0.700208f, 0.726543f, 0.753554f, 0.781286f, 0.809784f,
    0.839100f, 0.869287f, 0.900404f, 0.932515f, 0.965689f, 1.000000f, 1.035530f, 1.072369f,
    1.110613f, 1.150368f, 1.191754f, 1.234897f, 1.279942f, 1.327045f, 1.376382f, 1.428148f,
    1.482561f, 1.539865f, 1.600335f, 1.664279f, 1.732051f, 1.804048f, 1.880726f, 1.962611f,
    2.050304f, 2.144507f, 2.246037f, 2.355852f, 2.475087f, 2.605089f, 2.747477f, 2.904211f,
    3.077684f, 3.270853f, 3.487414f, 3.732051f, 4.010781f, 4.331476f, 4.704630f, 5.144554f,
    5.671282f, 6.313752f, 7.115370f, 8.144346f, 9.514364f, 11.430052f, 14.300666f, 19.081137f,
    28.636253f, 57.289962f,
};
}  // namespace

// Gives the counterclockwise angle in whole degrees. The four upright directions are matched
// exactly by sign first; other matrices go through the tangent table.
WORD XlCharAngle(const XFORML& m) {
  if (m.eM11 > 0 && m.eM12 == 0 && m.eM21 == 0 && m.eM22 > 0) return 0;
  if (m.eM11 < 0 && m.eM12 == 0 && m.eM21 == 0 && m.eM22 < 0) return 180;
  if (m.eM11 == 0 && m.eM22 == 0) {
    if (m.eM12 < 0 && m.eM21 > 0) return 90;
    if (m.eM12 > 0 && m.eM21 < 0) return 270;
  }
  // A zero eM11 makes the ratio infinite: no tangent of the table exceeds it.
  float t = m.eM11 != 0 ? std::fabs(m.eM12 / m.eM11) : INFINITY;
  // Takes the first degree whose tangent exceeds the ratio, or 90 if none does. A ratio of 0.5
  // lies between 0.487733 (26) and 0.509525 (27) and gives 27; the signs below then turn it into
  // 153, 207 or 333 for the other quadrants.
  WORD a = 90;
  for (WORD j = 0; j < 90; ++j)
    if (kTangents[j] > t) {
      a = j;
      break;
    }
  if (m.eM11 < 0 && m.eM12 > 0) return WORD(180 - a);
  if (m.eM11 < 0 && m.eM12 < 0) return WORD(a + 180);
  if (m.eM11 > 0 && m.eM12 > 0) return WORD(360 - a);
  return a;
}


// Sends shear, scale and angle only when they differ from the values recorded in textXform and
// xlShearState. NeedsXlItalicShear and IdentityTransform use the same record, so it must be
// updated with every change sent.
int SetXlCharTransform(DriverPdev* p, FONTOBJ* font, IFIMETRICS*, XFORMOBJ* xform) {
  XFORML m{};
  if (!xform || XFORMOBJ_iGetXform(xform, &m) == DDI_ERROR) return 1;
  const DWORD italic = (font->flFontType & FO_SIM_ITALIC) ? 1 : 0;
  FLOAT* t = p->textXform;
  // The translation is stored below but not compared: moved text needs no new character transform,
  // since positions travel with the cursor.
  if (italic == p->xlState.xlShearState && m.eM11 == t[0] && m.eM12 == t[1] && m.eM21 == t[2] && m.eM22 == t[3])
    return 1;
  if (italic)
    XlAttrReal32XY(p, xl::kCharShear, 0.309017f, 0);
  else
    XlAttrUInt16XY(p, xl::kCharShear, 0, 0);
  XlOperator(p, xl::kSetCharShear);
  p->xlState.xlShearState = italic;
  t[0] = m.eM11, t[1] = m.eM12, t[2] = m.eM21, t[3] = m.eM22, t[4] = m.eDx, t[5] = m.eDy;
  // The row lengths of the matrix are the scales, and the rotation goes out separately: (0, -2, 2,
  // 0) gives a scale of 2 by 2 and an angle of 90.
  XlAttrReal32XY(p, xl::kCharScale, FloatHypot(m.eM11, m.eM12), FloatHypot(m.eM21, m.eM22));
  XlOperator(p, xl::kSetCharScale);
  XlAttrUInt16(p, xl::kCharAngle, XlCharAngle(m));
  XlOperator(p, xl::kSetCharAngle);
  return 1;
}

void SwapDbcsCodes(WORD* out, const WORD* in, ULONG count) {
  // 0xB0A1 becomes 0xA1B0, while one-byte codes below 256 stay as they are.
  for (ULONG k = 0; k < count; ++k) out[k] = in[k] >= 256 ? WORD(in[k] >> 8 | in[k] << 8) : in[k];
}

namespace {

constexpr ULONG kMaxArray = 0xFFFF;

bool FitsShort(LONG v) { return v >= -32768 && v <= 32767; }

// Bitmap glyphs and fonts the printer cannot scale print upright at their own size.
void IdentityTransform(DriverPdev* p) {
  FLOAT* t = p->textXform;
  if (t[0] == 1 && t[1] == 0 && t[2] == 0 && t[3] == 1) return;
  // Recording the identity makes the next scalable font with another matrix send its own transform
  // again.
  t[0] = 1, t[1] = 0, t[2] = 0, t[3] = 1;
  XlAttrUInt16XY(p, xl::kCharScale, 1, 1);
  XlOperator(p, xl::kSetCharScale);
  XlAttrUInt16(p, xl::kCharAngle, 0);
  XlOperator(p, xl::kSetCharAngle);
  XlAttrUInt16XY(p, xl::kCharShear, 0, 0);
  XlOperator(p, xl::kSetCharShear);
  p->xlState.xlShearState = 0;
}

// The buffers of one run, freed together.
struct RunBuffers {
  BYTE* bytes = nullptr;
  WORD* codes = nullptr;
  BYTE* mapped = nullptr;
  WORD* swapped = nullptr;
  SHORT* xs = nullptr;
  SHORT* ys = nullptr;
  // Each allocation is tried only if the one before succeeded, so testing ys alone tells whether
  // all six exist.
  bool Allocate(ULONG count) {
    bytes = static_cast<BYTE*>(DriverAlloc(count));
    codes = bytes ? static_cast<WORD*>(DriverAlloc(2 * count)) : nullptr;
    mapped = codes ? static_cast<BYTE*>(DriverAlloc(count)) : nullptr;
    swapped = mapped ? static_cast<WORD*>(DriverAlloc(2 * count)) : nullptr;
    xs = swapped ? static_cast<SHORT*>(DriverAlloc(2 * count)) : nullptr;
    ys = xs ? static_cast<SHORT*>(DriverAlloc(2 * count)) : nullptr;
    return ys != nullptr;
  }
  ~RunBuffers() {
    DriverFree(bytes);
    DriverFree(codes);
    DriverFree(mapped);
    DriverFree(swapped);
    DriverFree(xs);
    DriverFree(ys);
  }
};

}  // namespace

// Answers 1 when the run was handled, 0 when it could not be printed, and -1 when the font has no
// metrics. Character codes are prepared for the whole run first; the loop at the end then cuts it
// into Text operations. A return of 0 can come after transform, bold or font data has been sent,
// but before any text.
int XlTextOut(DriverPdev* p, ULONG count, GLYPHPOS* glyphs, FONTOBJ* font, STROBJ* text, const TextRunInfo* run,
              const WCHAR* unicode) {
  if (count == 0) return 1;
  IFIMETRICS* ifi = FONTOBJ_pifi(font);
  if (!ifi) return -1;
  XFORMOBJ* xform = FONTOBJ_pxoGetXform(font);
  if (!xform || !glyphs) return 0;
  // Two-byte buffers of this many entries stay inside the address space.
  if (count > 0x3FFFFFFF) return 0;
  // Glyph origins are followed one by one only when the engine did not place them by default and
  // there are at least two.
  const bool individual = count >= 2 && !(run->accel & SO_FLAG_DEFAULT_PLACEMENT);
  RunBuffers buf;
  if (!buf.Allocate(count)) return 0;
  const int symbol = ifi->jWinCharSet == 2;
  const bool dbcsEngine = IsDbcsCharset(ifi->jWinCharSet) != 0;
  const bool scaled = !IsUnscaledPage(p);

  DeviceFontTableView view;
  const DeviceFontEntry* e = nullptr;
  char name[20];
  // The font name is a fixed-width field padded with spaces, without a terminating zero.
  memset(name, ' ', sizeof name);
  bool dbcsDevice = false;
  if (run->deviceFont) {
    e = RunFontEntry(p, run->fontIndex, &view);
    if (!e) return 0;
    if (const char* printerName = EntryString(view, e->printerFontName)) {
      size_t n = strnlen(printerName, sizeof name);
      memcpy(name, printerName, n);
    }
    dbcsDevice = IsDbcsCharset(e->charSet) != 0;
  }
  const BYTE cs = e ? e->charSet : 0;
  const FLONG type = font->flFontType;
  // Glyphs are downloaded for TrueType fonts that are not substituted and for raster fonts; any
  // other font needs a device-font entry.
  const bool downloaded = !run->deviceFont && (((type & FO_TYPE_TRUETYPE) && !run->substituted) ||
                                               ((type & FO_TYPE_RASTER) && !(type & FO_TYPE_TRUETYPE)));
  if (!downloaded && !e) return 0;
  const int outline = run->deviceFont ? 0 : UseOutlineDownload(p, font);

  // Bitmap downloads and unscalable device fonts take the identity; the rest take the font's own
  // transform. This comes before any cursor or text is sent.
  if ((!run->deviceFont && !outline) || (run->deviceFont && !e->scalable))
    IdentityTransform(p);
  else
    SetXlCharTransform(p, font, ifi, xform);

  const DWORD bold = run->simulatedBold ? 1 : 0;
  // The bold value is sent only on a change, and a run without simulated bold sets it back to 0.
  if (bold != p->xlState.xlBoldState) {
    XlAttrReal32(p, xl::kCharBoldValue, !bold ? 0.0f : dbcsEngine ? 0.01f : 0.02f);
    XlOperator(p, xl::kSetCharBoldValue);
    p->xlState.xlBoldState = bold;
  }
  if (!run->deviceFont) PrepareTextFont(p, font, outline, text);

  // Without Unicode text the glyph handle itself is taken as the character.
  auto character = [&](ULONG k) { return unicode ? unicode[k] : WCHAR(glyphs[k].hg); };
  if (run->substituted || (run->deviceFont && dbcsDevice)) {
    for (ULONG k = 0; k < count; ++k) {
      WCHAR ch = character(k);
      if (cs == 1 && run->substituted) {
        // Character-set-1 text stays Unicode here because MapToSymbolSet looks up its symbol sets
        // later, in the output loop.
        buf.codes[k] = ch;
      } else if (dbcsDevice) {
        buf.codes[k] = DbcsDeviceCode(cs, ch);
      } else {
        buf.bytes[k] = DeviceByteCode(p, ch);
      }
      if (!dbcsDevice && !(cs == 1 && run->substituted)) buf.codes[k] = buf.bytes[k];
    }
  } else {
    for (ULONG k = 0; k < count; ++k) {
      HGLYPH hg = glyphs[k].hg;
      buf.bytes[k] = BYTE(hg);
      buf.codes[k] = WORD(hg);
      if (run->deviceFont) continue;
      // A bitmap glyph cannot follow a scaled page, so the run is refused before anything is
      // mapped.
      if (!outline && scaled) return 0;
      DWORD deferred = p->deferOutput;
      // deferOutput is cleared only around this call and put back before the failure test, so the
      // caller's setting survives both outcomes.
      p->deferOutput = 0;
      int mapped = MapGlyphToDownloadedCode(p, font, hg, unicode ? unicode[k] : 0, &buf.codes[k], symbol, text);
      p->deferOutput = deferred;
      if (!mapped) return 0;
    }
  }

  const bool dbcsOutline = downloaded && dbcsEngine && outline;
  const bool individualGaps = individual || run->substituted;
  const LONG inc = LONG(text ? text->ulCharInc : 0);
  auto gapX = [&](ULONG k) -> LONG {  // from glyph k to glyph k + 1
    // The fixed increment is used only for default placement of a font that is not substituted. A
    // substituted run takes its gaps from the engine's origins, so the spacing follows the
    // original font rather than the printer's.
    if (!individualGaps && inc) return inc;
    return glyphs[k + 1].ptl.x - glyphs[k].ptl.x;
  };
  auto gapY = [&](ULONG k) -> LONG { return individualGaps ? glyphs[k + 1].ptl.y - glyphs[k].ptl.y : 0; };

  bool needCursor = true;
  for (ULONG at = 0; at < count;) {
    if (needCursor) {
      // A glyph whose origin the cursor cannot reach lies off every page: it is left out.
      if (!FitsShort(glyphs[at].ptl.x) || !FitsShort(glyphs[at].ptl.y)) {
        ++at;
        continue;
      }
      XlAttrSInt16XY(p, xl::kPoint, SHORT(glyphs[at].ptl.x), SHORT(glyphs[at].ptl.y));
      XlOperator(p, xl::kSetCursor);
      needCursor = false;
    }
    const ULONG left = count - at;
    ULONG n = 0;
    WORD set = 0;
    const BYTE* out8 = buf.bytes + at;
    if (downloaded) {
      set = 629;
      if (dbcsOutline) {
        // Double-byte outlines use their two-byte codes directly, so the whole remainder can go
        // out in one font.
        n = left;
        SelectDownloadedFont(p, font, 1);
      } else {
        // Takes only as many glyphs as share one downloaded page; the rest start another pass of
        // the loop.
        n = MapGlyphRunToCodes(p, buf.mapped + at, buf.codes + at, left, font);
        out8 = buf.mapped + at;
      }
    } else if (cs == 1) {
      // A return smaller than left means the next character lies in another symbol set and goes
      // into the next Text.
      n = MapToSymbolSet(p, buf.mapped + at, &set, reinterpret_cast<const WCHAR*>(buf.codes + at), left,
                         run->fontIndex);
      out8 = buf.mapped + at;
    } else {
      n = left;
      set = WORD(e->symbolSet);
    }
    // A glyph no chunk can take is left out; the next prints at its own origin.
    if (n == 0) {
      ++at;
      needCursor = true;
      continue;
    }
    if (n > kMaxArray) n = kMaxArray;
    // Only gaps inside the chunk are tested here. If the gap after the third glyph is 40000, n
    // becomes 3 and the gap is left to the next loop.
    for (ULONG k = 0; k + 1 < n; ++k)
      if (!FitsShort(gapX(at + k)) || !FitsShort(gapY(at + k))) {
        n = k + 1;
        break;
      }
    bool anyX = false, anyY = false;
    for (ULONG k = 0; k < n; ++k) {
      ULONG g = at + k;
      LONG x = 0, y = 0;
      // The last glyph of the chunk also carries its gap to the next one, so the cursor ends at
      // the next chunk's origin and no SetCursor is needed. The run's final glyph has no successor
      // and gets 0.
      if (g + 1 < count) {
        x = gapX(g);
        y = gapY(g);
        // A gap too wide for a SHORT is sent as 0, and the next chunk sets its own cursor. In the
        // case of 40000 above, the fourth glyph starts at its exact origin.
        if (k + 1 == n && (!FitsShort(x) || !FitsShort(y))) x = y = 0, needCursor = true;
      }
      buf.xs[k] = SHORT(x);
      buf.ys[k] = SHORT(y);
      anyX = anyX || x;
      anyY = anyY || y;
    }

    XlAttrUInt16(p, xl::kSymbolSet, set);
    XlAttrUInt16(p, xl::kCharSize, ifi->fwdUnitsPerEm);
    if (downloaded)
      XlSoftFontName(p, WORD(p->selectedFontId));
    else
      XlAttrUByteArray(p, xl::kFontName, reinterpret_cast<const BYTE*>(name), cs == 129 ? 20 : 16);
    XlOperator(p, xl::kSetFont);

    if (individualGaps) {
      // For double-byte engine fonts an array that is zero throughout is left out; other fonts
      // send both arrays. The limit of kMaxArray on n keeps the WORD count from being cut off.
      if (!dbcsEngine || anyX) XlAttrSInt16Array(p, xl::kXSpacingData, buf.xs, WORD(n));
      if (!dbcsEngine || anyY) XlAttrSInt16Array(p, xl::kYSpacingData, buf.ys, WORD(n));
    } else {
      XlAttrSInt16Array(p, xl::kXSpacingData, buf.xs, WORD(n));
    }
    // Exactly one form of text data goes out: swapped words for a double-byte device font, plain
    // words for double-byte outlines, and bytes otherwise.
    if (dbcsDevice) {
      SwapDbcsCodes(buf.swapped + at, buf.codes + at, n);
      XlAttrUInt16ArrayFromWords(p, xl::kTextData, buf.swapped + at, WORD(n));
    } else if (dbcsOutline) {
      XlAttrUInt16ArrayFromWords(p, xl::kTextData, buf.codes + at, WORD(n));
    } else {
      XlAttrUByteArray(p, xl::kTextData, out8, WORD(n));
    }
    XlOperator(p, xl::kText);
    at += n;
  }
  return 1;
}
