// Text output on the printer-language path: the decision how each string reaches paper,
// the font selection, clip and colours of text that goes out as text, the writers of a
// glyph run in PCL5 (positions, print direction, the parsing of double-byte codes, the
// symbol sets of character-set-1 fonts) and the opaque, underline and strike-out
// rectangles. Every path out of a call that changed the output for deferred text puts it
// back, and frees the copy of the rectangles.
#include "driver/text/pcl5_text.h"

#include <cstring>

#include "driver/alloc.h"
#include "driver/bodies.h"
#include "driver/draw/brush_selection.h"
#include "driver/draw/brushes.h"
#include "driver/fonts/device_faces.h"
#include "driver/fonts/device_fonts.h"
#include "driver/fonts/download.h"
#include "driver/fonts/truetype_download.h"
#include "driver/fonts/font_queries.h"
#include "driver/fonts/lengths.h"
#include "driver/output/spool.h"
#include "driver/pcl5/print_model.h"
#include "driver/pclxl/pclxl_encoder.h"
#include "driver/pclxl/xl_clip.h"
#include "driver/raster/banding.h"
#include "driver/services.h"
#include "driver/text/font_selection.h"
#include "driver/text/glyph_clip.h"
#include "driver/text/queued_text.h"
#include "driver/text/substitution.h"
#include "driver/text/text_graphics.h"
#include "driver/text/xl_text.h"

// Fills the view as soon as there is a table, even when the index then turns out to be outside it,
// so callers must test the returned pointer, not the view.
const DeviceFontEntry* RunFontEntry(const DriverPdev* pdev, ULONG fontIndex, DeviceFontTableView* view) {
  if (!pdev->deviceFontTable) return nullptr;
  *view = ViewDeviceFontTable(pdev->deviceFontTable);
  // Index 0 has to be refused here: it is unsigned, so the subtraction below would wrap. Index 1
  // is entries[0] and index `count` is the last entry.
  if (fontIndex == 0 || fontIndex > view->count) return nullptr;
  return &view->entries[fontIndex - 1];
}

LONG DeviceCodeWidth(const DriverPdev* pdev, ULONG fontIndex, HGLYPH code) {
  DeviceFace face;
  face.entry = RunFontEntry(pdev, fontIndex, &face.view);
  if (!face.entry) return 0;
  face.font = WORD(fontIndex);
  const DeviceFontEntry& e = *face.entry;
  // A fixed-pitch font advances by its average width, double-byte characters too.
  if (!(e.dfPitchAndFamily & 1)) return e.dfAvgWidth;
  return DeviceGlyphWidth(face, code);
}

// Compares exactly with zero: a transform of (0, 1, -1, 0) writes 270, (0, -1, 1, 0) writes 90 and
// (-1, 0, 0, -1) writes 180. Slanted text gets no command, and the caller turns the direction back
// to 0 after the glyphs.
void PrintDirection(DriverPdev* p, const FLOAT* x) {
  if (x[0] == 0 && x[3] == 0)
    WriteSpoolText(p, x[1] >= 0 ? "\x1B&a270P" : "\x1B&a90P");
  else if (x[1] == 0 && x[2] == 0 && x[0] < 0)
    WriteSpoolText(p, "\x1B&a180P");
}

BYTE DeviceByteCode(const DriverPdev* pdev, WCHAR ch) {
  if (pdev->dbcsPresent) return BYTE(ch);
  // Stays 0 when the conversion delivers nothing, so such a character comes back as code 0.
  char b = 0;
  ULONG got = 0;
  // The input length is in bytes, so 2 is one WCHAR. The output has room for a single byte.
  EngUnicodeToMultiByteN(&b, 1, &got, &ch, 2);
  return BYTE(b);
}

WORD DbcsDeviceCode(BYTE charSet, WCHAR ch) {
  char out[2] = {0, 0};
  ULONG n = 0;
  if (charSet == 129) {
    INT got = EngWideCharToMultiByte(1361, &ch, 2, out, 2);
    // A failed conversion can answer a negative or zero count; both become 0, which leads to the
    // "no code" result below.
    n = got > 0 ? ULONG(got) : 0;
  } else {
    EngUnicodeToMultiByteN(out, 2, &n, &ch, 2);
  }
  if (n == 0) return 0;
  // The first byte goes into the low half: bytes 0x88 0x9F give 0x9F88, and a lone 0x41 gives
  // 0x0041. GlyphWriter::DbcsGlyph relies on this order when it takes the code apart again.
  return WORD(BYTE(out[0]) | (n == 2 ? BYTE(out[1]) << 8 : 0));
}

namespace {

// Put into the cached cursor position (and the text cache) when the printer's real state is no
// longer known.
constexpr WORD kUnknown = 0xFFFF;
constexpr ROP4 kCopyRop4 = 0xCCCC;

// Recognises the rectangle that ends an array of extra rectangles; the loops over such arrays have
// no other end condition.
bool AllZero(const RECTL& r) { return !r.left && !r.top && !r.right && !r.bottom; }
// Stricter than testing the first element alone: a slanted transform with a positive eM11 is not
// upright.
bool Upright(const DriverPdev* p) { return p->textXform[1] == 0 && p->textXform[2] == 0 && p->textXform[0] > 0; }

void WriteText(DriverPdev* p, const char* text) { WriteSpoolText(p, text); }

// Writes the null pen only when the cache says another pen is set. Whatever sets a pen must keep
// xlPenCache up to date, or the skip here leaves the wrong one in force.
void XlNullPenOnce(DriverPdev* p) {
  if (p->xlState.xlPenCache == kCodeNoBrush) return;
  XlAttrUByte(p, xl::kNullPen, 0);
  XlOperator(p, xl::kSetPenSource);
  p->xlState.xlPenCache = kCodeNoBrush;
}

// An opaque, underline or strike-out rectangle, in the language's own way. A rectangle
// that the clip left empty is not painted.
void PaintRect(DriverPdev* p, CLIPOBJ* clip, const RECTL& r) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  switch (p->outputLanguage) {
    case kLanguagePclXl:
      // Goes back to mode 0 only when the cache records mode 1, and updates the cache together
      // with the operator.
      if (p->xlState.xlPatternTxCache == 1) {
        XlAttrUByte(p, xl::kTxMode, 0);
        XlOperator(p, xl::kSetPatternTxMode);
        p->xlState.xlPatternTxCache = 0;
      }
      XlNullPenOnce(p);
      XlAttrSInt16Box(p, xl::kBoundingBox, SHORT(r.left), SHORT(r.top), SHORT(r.right), SHORT(r.bottom));
      XlOperator(p, xl::kRectangle);
      break;
    case kLanguagePcl5:
      SetHpgl2Mode(p, true);
      // Only a rectangular clip becomes the input window; for no clip or any other complexity null
      // is passed.
      SetHpgl2InputWindow(p, clip && clip->iDComplexity == DC_RECT ? &clip->rclBounds : nullptr);
      // The pen starts at the lower left corner and the height is negative, because y grows
      // downwards here: the rectangle 10, 20, 110, 50 becomes PUPA10,50 and RR100,-30.
      WriteSpoolFormat(p, "PUPA%d,%dRR%d,%d", r.left, r.bottom, r.right - r.left, r.top - r.bottom);
      SetHpgl2Mode(p, false);
      break;
    default:
      SetCursorX(p, SHORT(r.left));
      // Rectangles are relative to the band while the cursor is relative to the page, so the
      // band's top is added.
      SetCursorY(p, SHORT(r.top + LONG(p->bandTop)));
      WriteEscape(p, '*', 'c', 'A', SHORT(r.right - r.left));
      WriteEscape(p, '*', 'c', 'B', SHORT(r.bottom - r.top));
      // Fills with the current pattern, so the brush must have been selected before PaintRect is
      // called.
      WriteText(p, "\x1B*c5P");
  }
}

// The brush of a rectangle or of the text, selected by the job's colour mode and the
// output language.
LONG SelectBrush(DriverPdev* p, const RealizedBrush* b, bool isText, bool withVector) {
  const bool colour = p->colorJob != 0;
  auto vector = [&] {
    return colour ? SelectVectorColorBrush(p, b, false, kCopyRop4) : SelectVectorMonoBrush(p, b, false, kCopyRop4);
  };
  // PCL XL has one brush source for glyphs and rectangles, so the vector selection is all it
  // needs.
  if (p->outputLanguage == kLanguagePclXl) return vector();
  // PaintRect draws in HP-GL/2 for this language while glyphs are printed in PCL, and each keeps
  // its own colour. With `withVector` both are set; the result returned is that of the PCL
  // selection.
  if (p->outputLanguage == kLanguagePcl5 && withVector) {
    SetHpgl2Mode(p, true);
    vector();
    SetHpgl2Mode(p, false);
  }
  return colour ? SelectPclColorBrush(p, b, isText, kCopyRop4) : SelectPclMonoBrush(p, b, isText);
}

// What deferred text changes for its output and puts back afterwards.
struct Deferral {
  bool active = false;
  WORD rop = 0, symbolSet = 0;
  // Saves the raster operation and symbol set, then clears what the driver remembers as selected,
  // so that the commands for font, symbol set and position are written anew into the deferred
  // output. It must run before the font selection.
  void Begin(DriverPdev* p) {
    active = true;
    rop = p->hpglState.ropCache;
    symbolSet = p->currentSymbolSet;
    p->hpglState.ropCache = 0;
    p->currentSymbolSet = 0;
    p->selectedDeviceFont = -1;
    p->textCache = p->cursorY = kUnknown;
    p->deferOutput = 1;
  }
  void End(DriverPdev* p) {
    // Makes End harmless when Begin never ran, so every exit can call it without asking.
    if (!active) return;
    active = false;
    // Font and cursor are forgotten rather than restored, which forces a new selection; only the
    // raster operation and symbol set get their old values back.
    p->selectedDeviceFont = -1;
    p->textCache = p->cursorY = kUnknown;
    p->deferOutput = 0;
    p->hpglState.ropCache = rop;
    p->currentSymbolSet = symbolSet;
  }
};

// The state of one run's writing.
struct GlyphWriter {
  DriverPdev* p;
  FONTOBJ* font;
  const TextRunInfo* run;
  BYTE charSet;
  bool outline;
  bool italicSim = false, boldSim = false;
  // True while the printer parses two-byte codes. OutputGlyphRun must end with Method(false), or
  // the bytes that follow would be paired.
  bool methodActive = false;

  // True for a TrueType font that was not replaced by a device font, and for a pure raster font.
  // Their codes are those of the soft font, not characters.
  bool Downloaded() const {
    FLONG t = font->flFontType;
    return ((t & FO_TYPE_TRUETYPE) && !run->substituted) || ((t & FO_TYPE_RASTER) && !(t & FO_TYPE_TRUETYPE));
  }
  bool Directed() const { return run->deviceFont || run->substituted || outline; }
  void Simulations() {
    if (italicSim) WriteText(p, "\x1B(s1S");
    if (boldSim) WriteText(p, "\x1B(s5B");
  }
  // Writes a command only on a change: a run of one single-byte, two double-byte and one
  // single-byte character needs one switch to method 38 and one back to 0.
  void Method(bool twoByte) {
    if (twoByte && !methodActive) {
      WriteText(p, "\x1B&t38P");
      methodActive = true;
    } else if (!twoByte && methodActive) {
      WriteText(p, "\x1B&t0P");
      methodActive = false;
    }
  }
  // Follows the printer's own movement so the kept x stays right after a glyph. Only upright text
  // moves along x alone; for other text OutputGlyphRun marks the position unknown.
  void Advance(WORD code) {
    if (!Upright(p)) return;
    LONG a = DeviceGlyphAdvance(p, font, code, run->fontIndex, run);
    if (a > 0) p->cursorX = WORD(p->cursorX + a);
  }
  // One glyph at the cursor.
  void Glyph(BYTE byte, WORD code) {
    if (Downloaded()) {
      SelectGlyphPage(p, font, code);
      // Maps the code into the bytes 32 to 255, 224 codes to a page: code 300 gives 76 + 32 = 108,
      // the same byte as code 76. Hence the page has to be selected first.
      BYTE b = BYTE(code % 224 + 32);
      WriteSpool(p, &b, 1);
    } else if (charSet == 1) {
      Advance(code);
      WCHAR ch = code;
      EmitSymbolSetText(p, &ch, 1, run->fontIndex);
    } else if (IsDbcsCharset(charSet)) {
      Advance(code);
      DbcsGlyph(code);
    } else {
      Advance(byte);
      WriteSpool(p, &byte, 1);
    }
  }
  void DbcsGlyph(WORD code) {
    Simulations();
    BYTE bytes[2] = {BYTE(code), BYTE(code >> 8)};
    // A first byte of 0x80 or more starts a two-byte code; anything lower goes out as one byte,
    // and the high half of the code is dropped.
    bool twoByte = bytes[0] >= 0x80;
    Method(twoByte);
    WriteSpool(p, bytes, twoByte ? 2 : 1);
  }
};

}  // namespace

// Scales the code's width from the device font's em to the font's design units, sends it through
// the font transform and takes the length of the result, so it holds at any angle. Advance()
// ignores both 0 and -1.
LONG DeviceGlyphAdvance(DriverPdev* pdev, FONTOBJ* font, HGLYPH code, ULONG fontIndex, const TextRunInfo*) {
  IFIMETRICS* ifi = FONTOBJ_pifi(font);
  if (!ifi) return -1;
  XFORMOBJ* xform = FONTOBJ_pxoGetXform(font);
  DeviceFontTableView view;
  const DeviceFontEntry* e = RunFontEntry(pdev, fontIndex, &view);
  if (!xform || !e) return 0;
  LONG em = e->scalable ? e->masterUnits : e->dfPixHeight;
  if (em <= 0) return 0;
  // With a width of 500, an em of 1000 and 2048 units per em this gives 1024 design units.
  POINTL in{EngMulDiv(DeviceCodeWidth(pdev, fontIndex, code), ifi->fwdUnitsPerEm, em), 0}, out{0, 0};
  if (!XFORMOBJ_bApplyXform(xform, XF_LTOL, 1, &in, &out)) return 0;
  return IntHypot(out.x, out.y);
}

LONG SelectTextColor(DriverPdev* pdev, ULONG color, HDEV, const void* flag) {
  // A mono job dithers grays (MakeSolidBrush asks DrvDitherColor for the cell).
  RealizedBrush brush;
  MakeSolidBrush(pdev, color, &brush);
  if (pdev->outputLanguage == kLanguagePclXl) XlNullPenOnce(pdev);
  // A non-null flag tells that rectangles will follow, so on PCL5 the HP-GL/2 colour is set as
  // well.
  return SelectBrush(pdev, &brush, true, flag != nullptr);
}

// Concerns only double-byte fonts under TrueType option 4 with two or more pages per sheet. There
// the font is drawn when it lacks the TrueType tables, or when the model's flag for the current
// language is not set.
int MustDrawDbcsAsGraphics(DriverPdev* pdev, FONTOBJ* font) {
  if (!IsDbcsFont(font) || pdev->ttOption != 4 || pdev->pagesPerSheet < 2) return 0;
  if (!HasTrueTypeTables(pdev, font)) return 1;
  if (pdev->outputLanguage == kLanguagePclXl && !(pdev->modelW26[0] & 0x0100)) return 1;
  if (pdev->outputLanguage == kLanguagePcl5 && !(pdev->modelW26[0] & 0x0080)) return 1;
  return 0;
}

int OutputGlyphRun(DriverPdev* pdev, ULONG count, GLYPHPOS* glyphs, FONTOBJ* font, STROBJ* text,
                   const TextRunInfo* run, const WCHAR* unicode, ULONG first, ULONG last) {
  // The clip range is not handed on: PclTextOut does not narrow the run for PCL XL, where the
  // printer clips.
  if (pdev->outputLanguage == kLanguagePclXl) return XlTextOut(pdev, count, glyphs, font, text, run, unicode);
  // A run clipped away entirely counts as written; answering 0 would make the caller draw it as
  // graphics.
  if (count == 0 || (first == 0 && last == 0) || last < first || first == 0) return 1;
  if (last > count) last = count;
  // Without default placement the glyphs may stand anywhere, so each needs its own cursor
  // position. A single glyph is positioned anyway.
  const bool individual = count >= 2 && !(run->accel & SO_FLAG_DEFAULT_PLACEMENT);
  const ULONG n = last - first + 1;
  auto* bytes = static_cast<BYTE*>(DriverAlloc(n));
  auto* codes = static_cast<WORD*>(DriverAlloc(2 * n));
  // Every exit after the allocations goes through here, so both buffers are freed whatever the
  // result.
  auto done = [&](int result) {
    DriverFree(bytes);
    DriverFree(codes);
    return result;
  };
  if (!bytes || !codes) return done(0);
  IFIMETRICS* ifi = FONTOBJ_pifi(font);
  if (!ifi) return done(-1);
  const int symbol = ifi->jWinCharSet == 2;
  const bool dbcs = IsDbcsFont(font);
  DeviceFontTableView view;
  const DeviceFontEntry* e = RunFontEntry(pdev, run->fontIndex, &view);
  const BYTE cs = (run->deviceFont && e) ? e->charSet : 0;
  const bool scaled = !IsUnscaledPage(pdev);
  const int outline = run->deviceFont ? 0 : UseOutlineDownload(pdev, font);
  GlyphWriter w{pdev, font, run, cs, outline != 0};

  // A character of the text; without Unicode text, a device font's glyph handles are its
  // characters.
  auto character = [&](ULONG k) { return unicode ? unicode[k] : WCHAR(glyphs[first - 1 + k].hg); };
  // Codes are worked out for the whole run before any glyph is written, so a failure in these
  // branches leaves no half-printed run for the caller to draw over.
  if (!run->substituted && run->deviceFont && IsDbcsCharset(cs)) {
    for (ULONG k = 0; k < n; ++k) codes[k] = DbcsDeviceCode(cs, character(k));
  } else if (!run->substituted) {
    for (ULONG k = 0; k < n; ++k) {
      HGLYPH hg = glyphs[first - 1 + k].hg;
      bytes[k] = BYTE(hg);
      codes[k] = WORD(hg);
      // For a genuine device font the glyph handle already is the code, so nothing has to be
      // mapped or downloaded.
      if (run->deviceFont) continue;
      // A soft font that is not downloaded as outlines cannot follow a scaled page; the 0 makes
      // the caller draw the text instead.
      if (!outline && scaled) return done(0);
      DWORD deferred = pdev->deferOutput;
      // Deferral is off during the mapping, so what it writes goes to the normal output ahead of
      // the deferred text. The old value is restored before the result is tested, so a failure
      // does not lose it.
      pdev->deferOutput = 0;
      int mapped = MapGlyphToDownloadedCode(pdev, font, hg, unicode ? unicode[k] : 0, &codes[k], symbol, text);
      pdev->deferOutput = deferred;
      if (!mapped) return done(0);
    }
    // A font selected during the mapping was not selected in the deferred output, so it is
    // selected there by its id, once per change of font.
    if (!run->deviceFont && pdev->deferOutput && pdev->selectedFontId != pdev->deferredFontId) {
      WriteEscape(pdev, '(', '0', 'X', pdev->selectedFontId);
      pdev->deferredFontId = pdev->selectedFontId;
    }
  } else if (cs == 1) {
    for (ULONG k = 0; k < n; ++k) codes[k] = character(k);
  } else if (IsDbcsCharset(cs)) {
    w.italicSim = font->flFontType & FO_SIM_ITALIC;
    w.boldSim = run->simulatedBold != 0;
    for (ULONG k = 0; k < n; ++k) codes[k] = DbcsDeviceCode(cs, character(k));
  } else {
    // Both arrays are filled because Glyph() takes the byte and the code.
    for (ULONG k = 0; k < n; ++k) codes[k] = bytes[k] = DeviceByteCode(pdev, character(k));
  }
  if (dbcs && outline) {
    w.italicSim = font->flFontType & FO_SIM_ITALIC;
    w.boldSim = run->simulatedBold != 0;
  }

  // With a fixed increment only the first glyph's position is used and the others are computed:
  // for first = 3, an increment of 10 and a start at 100, x begins at 120.
  const LONG inc = LONG(text ? text->ulCharInc : 0);
  LONG x = inc ? glyphs[0].ptl.x + inc * LONG(first - 1) : glyphs[first - 1].ptl.x;
  LONG y = inc ? glyphs[0].ptl.y : glyphs[first - 1].ptl.y;
  const bool turned = !(pdev->textXform[0] > 0);
  if (individual || run->substituted || scaled) {
    for (ULONG k = 0; k < n; ++k) {
      SetCursorX(pdev, SHORT(x));
      SetCursorY(pdev, SHORT(y + LONG(pdev->bandTop)));
      if (inc) {
        x += inc;
      } else if (first + k < count) {
        x = glyphs[first + k].ptl.x;
        y = glyphs[first + k].ptl.y;
      }
      // The direction turns the printer's coordinate system, so the cursor is set before it and
      // the direction goes back to 0 before the next cursor move.
      if (w.Directed()) PrintDirection(pdev, pdev->textXform);
      w.Glyph(bytes[k], codes[k]);
      if (w.Directed()) {
        if (turned) WriteText(pdev, "\x1B&a0P");
        // Advance() is not called for downloaded glyphs and does nothing for turned ones, so the
        // kept x no longer matches the printer's and must not be trusted for the next glyph.
        if (turned || w.Downloaded() || scaled) pdev->cursorX = kUnknown;
        if (turned) pdev->cursorY = kUnknown;
      }
    }
  } else {
    // One position serves the whole run here; the printer's own advances place the remaining
    // glyphs.
    SetCursorX(pdev, SHORT(x));
    SetCursorY(pdev, SHORT(y + LONG(pdev->bandTop)));
    if (w.Directed()) PrintDirection(pdev, pdev->textXform);
    if (w.Downloaded()) {
      for (ULONG k = 0; k < n; ++k) w.Glyph(bytes[k], codes[k]);
    } else if (cs == 1) {
      EmitSymbolSetText(pdev, reinterpret_cast<const WCHAR*>(codes), n, run->fontIndex);
    } else if (IsDbcsCharset(cs)) {
      // Goes round Glyph() and its advance bookkeeping, which is not needed because the position
      // is marked unknown at the end.
      for (ULONG k = 0; k < n; ++k) w.DbcsGlyph(codes[k]);
    } else {
      WriteSpool(pdev, bytes, n);
    }
    if (w.Directed() && turned) WriteText(pdev, "\x1B&a0P");
  }
  // Parsing goes back to single bytes first, so that the escape sequences after it are read as
  // such.
  w.Method(false);
  if (w.italicSim) WriteText(pdev, "\x1B(s0S");
  if (w.boldSim) WriteText(pdev, "\x1B(s0B");
  pdev->cursorX = pdev->cursorY = kUnknown;
  return done(1);
}

BOOL PclTextOut(DriverPdev* pdev, SURFOBJ* surface, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra,
                RECTL* opaque, BRUSHOBJ* fore, BRUSHOBJ* back, POINTL* origin, MIX mix) {
  if (!surface || !text || !font || !IsValidPdev(pdev)) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (pdev->docState < 1) return FALSE;
  const BYTE lang = pdev->outputLanguage;
  // The font, cursor and glyph commands that follow are PCL, so the printer must not be left in
  // HP-GL/2.
  if (lang == kLanguagePcl5) LeaveHpgl2(pdev, false);
  const ULONG fonts = DeviceFontCount(pdev->deviceFontTable);
  const bool deviceType = font->flFontType & FO_TYPE_DEVICE;
  if (deviceType && (font->iFace < 1 || font->iFace > CountDeviceFontFaces(pdev, fonts))) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }

  TextRunInfo run{};
  run.accel = text->flAccel;
  run.fontIndex = FaceToDeviceFontIndex(pdev, font->iFace, fonts);
  const bool dbcs = IsDbcsFont(font);
  const bool glyphIndex = run.accel & SO_GLYPHINDEX_TEXTOUT;
  int codesKnown = 0;
  // A double-byte string given as glyph indices can use a device font only if its characters can
  // be recovered. No output array is passed: only the answer is wanted, and a failed allocation
  // counts as "not known".
  if (dbcs && glyphIndex && text->pgp) {
    auto* handles = static_cast<HGLYPH*>(DriverAlloc(text->cGlyphs ? 4 * text->cGlyphs : 4));
    if (handles) {
      for (ULONG k = 0; k < text->cGlyphs; ++k) handles[k] = text->pgp[k].hg;
      codesKnown = CharCodesForGlyphs(font, text->cGlyphs, handles, nullptr);
      DriverFree(handles);
    }
  }
  if ((font->flFontType & FO_TYPE_TRUETYPE) && pdev->devFlag225 && !(run.accel & SO_DO_NOT_SUBSTITUTE_DEVICE_FONT) &&
      pdev->ttOption != 1 && (dbcs || !glyphIndex)) {
    ULONG m = FindSubstituteDeviceFont(pdev, font, text);
    // Index 0 means no substitute. A double-byte font also needs device fonts of that kind, and
    // known characters when the string holds glyph indices.
    if (m && (!dbcs || (pdev->dbcsFonts && (!glyphIndex || codesKnown)))) {
      run.substituted = TRUE;
      run.fontIndex = m;
    }
  }
  run.deviceFont = run.substituted || deviceType;
  run.simulatedBold = font->flFontType & FO_SIM_BOLD;

  RealizedBrush foreTemp;
  const RealizedBrush* foreBrush = fore ? BrushOfCall(pdev, fore, &foreTemp) : nullptr;
  // Only coloured, solid, non-black text of a raster colour job is deferred. An iSolidColor of
  // 0xFFFFFFFF marks a brush that is not solid.
  const bool deferred = lang == kLanguageRaster && pdev->colorJob && fore && fore->iSolidColor != 0xFFFFFFFF &&
                        foreBrush && foreBrush->brushCode != kCodeBlack;
  const bool genuine = deviceType && !run.substituted;
  const bool complexClip = clip && clip->iDComplexity == DC_COMPLEX;
  // Genuine device-font text is never sent to graphics here, even under a complex clip, because
  // its glyphs exist only in the printer.
  const bool graphics = (!run.deviceFont && (MustDrawDbcsAsGraphics(pdev, font) || pdev->ttOption == 1)) ||
                        (!genuine && (complexClip || deferred));

  auto engineDraws = [&](RECTL* ex, RECTL* op) -> BOOL {
    if (!pdev->bandSurfObj) {
      EngSetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    if (lang == kLanguageTiles) {
      RECTL bk = text->rclBkGround;
      if (clip && (clip->iDComplexity == DC_RECT || clip->iDComplexity == DC_COMPLEX))
        IntersectRectInPlace(&bk, &clip->rclBounds);
      // Queued text under this string is rasterised first, so that the new text lands on top of
      // it. The area is cut down to the clip where there is one.
      RasterizeOverlappedText(pdev, &bk, nullptr);
    }
    pdev->pageMarks |= kBandDrawn;
    // The glyph enumeration may have been used up already, so it is rewound before the engine
    // reads the string.
    STROBJ_vEnumStart(text);
    return EngTextOut(pdev->bandSurfObj, text, font, clip, ex, op, fore, back, origin, mix);
  };
  if (graphics) {
    if (lang == kLanguageRaster || lang == kLanguageTiles) return engineDraws(extra, opaque);
    if (lang == kLanguagePcl5) {
      return PclTextAsGraphics(pdev, surface, text, font, clip, extra, opaque, fore, back, origin, mix);
    }
    // PCL XL text under a complex clip alone goes on as text, since the clip is set in the printer
    // below.
    if (MustDrawDbcsAsGraphics(pdev, font) || (!run.deviceFont && pdev->ttOption == 1)) {
      return XlTextAsGraphics(pdev, surface, text, font, clip, extra, opaque, fore, back, origin, mix);
    }
  }
  if (lang == kLanguageTiles) {
    if (QueueDeviceText(pdev, text, font, clip, extra, opaque, fore, back, &run)) return TRUE;
    return engineDraws(extra, opaque);
  }

  Deferral deferral;
  if (deferred) deferral.Begin(pdev);
  RECTL opaqueCopy{};
  RECTL* extraCopy = nullptr;
  // From here on every return has to go through finish(), which ends the deferral and frees the
  // rectangle copy.
  auto finish = [&](BOOL result) {
    deferral.End(pdev);
    DriverFree(extraCopy);
    return result;
  };
  if (lang != kLanguagePclXl && !SelectPclFont(pdev, font, text, &run)) return finish(FALSE);

  ULONG first = 1, last = text->cGlyphs;
  if (lang == kLanguagePclXl) {
    ResetXlClip(pdev, clip);
    if (!pdev->xlState.xlClipSet) SetXlClip(pdev, clip, nullptr);
  } else {
    // ComputeTextBounds clips the rectangles in place, so it works on copies and the caller's stay
    // untouched.
    if (opaque) opaqueCopy = *opaque;
    if (extra) {
      ULONG count = 0;
      while (!AllZero(extra[count])) ++count;
      extraCopy = static_cast<RECTL*>(DriverAlloc((count + 1) * sizeof(RECTL)));
      if (!extraCopy) return finish(FALSE);
      // The zeroed extra slot becomes the end mark: two rectangles take three slots, the third all
      // zero.
      memset(extraCopy, 0, (count + 1) * sizeof(RECTL));
      memcpy(extraCopy, extra, count * sizeof(RECTL));
    }
    ComputeTextBounds(pdev, clip, text, font, extraCopy, opaque ? &opaqueCopy : nullptr, &first, &last, &run);
  }
  RECTL* opaqueRect = lang == kLanguagePclXl ? opaque : (opaque ? &opaqueCopy : nullptr);
  RECTL* extraRects = lang == kLanguagePclXl ? extra : extraCopy;

  const WORD rop = pdev->watermarkPending ? 0xA8 : 0xFC;
  if (lang == kLanguagePclXl)
    SetVectorRop(pdev, true, SHORT(rop));
  else
    SetPclRop(pdev, rop);

  // Painted before the glyphs so that they lie on top of it; the extra rectangles come after the
  // glyphs.
  if (opaqueRect) {
    RealizedBrush backTemp;
    const RealizedBrush* backBrush = back ? BrushOfCall(pdev, back, &backTemp) : nullptr;
    if (!back || back->iSolidColor == 0xFFFFFFFF || !backBrush)
      SelectTextColor(pdev, 0, pdev->engineDevice, opaqueRect);
    else
      SelectBrush(pdev, backBrush, false, true);
    if (!AllZero(*opaqueRect)) PaintRect(pdev, clip, *opaqueRect);
  }
  // The extra rectangles share the text's colour, and their pointer serves as the flag that has
  // the rectangle colour selected too.
  if (!fore || fore->iSolidColor == 0xFFFFFFFF)
    SelectTextColor(pdev, 0, pdev->engineDevice, extraRects);
  else if (pdev->paletteColors == 2 && foreBrush)
    SelectBrush(pdev, foreBrush, true, extraRects != nullptr);
  else
    SelectTextColor(pdev, fore->iSolidColor, pdev->engineDevice, extraRects);

  int result = 1;
  const WCHAR* unicode = text->pwszOrg;
  if (text->pgp) {
    result = OutputGlyphRun(pdev, text->cGlyphs, text->pgp, font, text, &run, unicode, first, last);
  } else {
    // A copy of the string whose count and array are those of the current batch, so that clipping
    // and output work with indices that start at 1 in each batch.
    STROBJ batch = *text;
    STROBJ_vEnumStart(text);
    for (bool more = true; more && result > 0;) {
      ULONG n = 0;
      GLYPHPOS* gp = nullptr;
      more = STROBJ_bEnum(text, &n, &gp);
      if (!n || !gp) break;
      batch.cGlyphs = n;
      batch.pgp = gp;
      ULONG f = 1, l = n;
      // The rectangles were clipped before the loop, so only the glyph range is wanted here.
      if (lang != kLanguagePclXl) ComputeTextBounds(pdev, clip, &batch, font, nullptr, nullptr, &f, &l, &run);
      result = OutputGlyphRun(pdev, n, gp, font, &batch, &run, unicode, f, l);
      // Keeps the characters in step with the glyphs of the next batch.
      if (unicode) unicode += n;
    }
  }
  // A run without IFIMETRICS printed nothing: it is not done.
  if (result <= 0) {
    // A genuine device font has no glyphs the driver could draw instead, so the call fails.
    if (genuine) return finish(FALSE);
    BOOL fallback = TRUE;
    if (lang == kLanguageRaster)
      fallback = engineDraws(extraRects, opaqueRect);
    else if (lang == kLanguagePcl5)
      fallback = PclTextAsGraphics(pdev, surface, text, font, clip, extraRects, opaqueRect, fore, back, origin, mix);
    else
      fallback = XlTextAsGraphics(pdev, surface, text, font, clip, extraRects, opaqueRect, fore, back, origin, mix);
    return finish(fallback);
  }
  // Reached only when the glyphs went out as text; the fallbacks above are given these rectangles
  // and paint them themselves.
  for (RECTL* r = extraRects; r && !AllZero(*r); ++r) PaintRect(pdev, clip, *r);
  return finish(TRUE);
}
