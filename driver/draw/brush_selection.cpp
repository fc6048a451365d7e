// The brush selectors of PCL5, HP-GL/2 and PCL XL.
#include "driver/draw/brush_selection.h"

#include "driver/draw/pattern_download.h"
#include "driver/output/spool.h"
#include "driver/pcl5/print_model.h"
#include "driver/pclxl/pclxl_encoder.h"

namespace {

constexpr DWORD kWhite = 0xFFFFFF;
// Both realizers give a pattern brush the same code, 256. The cache therefore holds 257 after a
// pattern, so a second pattern with code 256 compares unequal and is downloaded again instead of
// being taken for the first.
constexpr LONG kPatternSelected = 257;
// Brush codes are not negative, so -1 in a cache makes the next comparison with a brush code fail
// and the selection is written again.
constexpr LONG kUnknown = -1;
constexpr SHORT kXlPatternId = 257;

// The second byte of rop4 is the background operation: 0xAAF0 >> 8 gives 0xAA, which leaves the
// destination as it is, while 0xF0F0 gives 0xF0 and paints the background.
bool TransparentBackground(ROP4 rop4) { return (rop4 >> 8 & 0xFF) == 0xAA; }
bool IsPatternCode(LONG code) { return code >= kCodePattern && code < kCodeHatch; }
bool IsHatchCode(LONG code) { return code >= kCodeHatch && code < kCodeNoBrush; }
BYTE LevelOf(const DriverPdev* p, LONG code) { return BrightnessTable(p->brightness)[code & 0xFF]; }

// Returned by reference so that the selectors can both compare and update it. Pen and fill have
// separate caches because selecting one leaves the other current in the printer.
LONG& HpglCache(DriverPdev* p, bool isPen) { return isPen ? p->hpglState.hpglPenCache : p->hpglState.hpglFillCache; }
LONG& XlCache(DriverPdev* p, bool isPen) { return isPen ? p->xlState.xlPenCache : p->xlState.xlBrushCache; }

void XlSource(DriverPdev* p, bool isPen) { XlOperator(p, isPen ? xl::kSetPenSource : xl::kSetBrushSource); }

// "SV22,256" or "FT22,256": the pen or fill is user pattern 256.
void HpglUserPattern(DriverPdev* p, bool isPen) { WriteSpoolText(p, isPen ? "SV22,256" : "FT22,256"); }

// PCL XL: pattern 257 defined from the brush and made the pen or brush source.
LONG XlPatternSource(DriverPdev* p, const RealizedBrush* b, bool isPen, ROP4 rop4) {
  LONG& cache = XlCache(p, isPen);
  // Leaves the cache alone, since nothing was written and the printer still has its former source.
  if (!HasXlPattern(b)) return kCodeNoBrush;
  if (!XlDefinePatternBrush(p, b, rop4)) {
    cache = kUnknown;
    return kSelectFailed;
  }
  cache = kPatternSelected;
  // The definition has to come first, as this attribute refers to the pattern by its id. Every
  // pattern uses the same id, so a definition must be followed by its own selection.
  XlAttrSInt16(p, xl::kPatternSelectId, kXlPatternId);
  XlSource(p, isPen);
  return b->brushCode;
}

// The monochrome pattern download behind "\e*c%dG": an 8 x 8 pattern scaled, any other
// the 32 x 32 cell. False (nothing written) when the scaled download has no row buffer.
bool PrepareMonoDownload(DriverPdev* p, const RealizedBrush* b, BYTE** row) {
  *row = nullptr;
  // A null row with a true result means the 32 x 32 cell is to be sent, so a failed allocation can
  // be told from it only by the false result. Callers must check that result before
  // SendMonoDownload, which chooses the form by the row alone.
  if (!Is8x8(b)) return true;
  *row = PrepareScaledPattern8x8(p, b, false);
  return *row != nullptr;
}
void SendMonoDownload(DriverPdev* p, const RealizedBrush* b, BYTE* row) {
  if (row)
    SendScaledPattern8x8(p, b, false, row);
  else
    SendCellPattern(p, b);
}

// The download of a coloured pattern: format 1 as one-bit indices (8 x 8 scaled), the
// others as 8-bit indices.
bool PrepareColorDownload(DriverPdev* p, const RealizedBrush* b, BYTE** row) {
  *row = nullptr;
  if (b->format != kPattern1Bit || !Is8x8(b)) return true;
  *row = PrepareScaledPattern8x8(p, b, true);
  return *row != nullptr;
}
void SendColorDownload(DriverPdev* p, const RealizedBrush* b, BYTE* row) {
  // A row exists only for an 8 x 8 one-bit pattern; one-bit patterns of other sizes take the
  // second branch, and deeper or RGB ones the third.
  if (row)
    SendScaledPattern8x8(p, b, true, row);
  else if (b->format == kPattern1Bit)
    SendColorPattern1Bit(p, b);
  else
    SendColorPattern8Bit(p, b);
}

void WritePatternId(DriverPdev* p, LONG id) {
  char command[kEscapeBufferSize];
  int n = BuildEscape(command, '*', 'c', 'G', SHORT(id));
  WriteSpool(p, command, ULONG(n));
}

// {background (white when transparent), foreground} of a hatch.
void HatchEntries(const RealizedBrush* b, ROP4 rop4, DWORD entries[2]) {
  entries[0] = TransparentBackground(rop4) ? kWhite : ColorOf(b->background);
  entries[1] = ColorOf(b->color);
}

LONG MonoHpgl(DriverPdev* p, const RealizedBrush* b, bool isPen) {
  LONG code = b->brushCode;
  LONG& cache = HpglCache(p, isPen);
  // kCodeNoBrush is handed back without touching the cache or the printer, so the caller has to
  // act on the answer.
  if (code == cache || code == kCodeNoBrush) return code;
  if (code < kCodeWhite) {
    cache = code;
    // Black is the plain solid pen or fill, which "SV" and "FT" without parameters restore. Other
    // grays send their level after the brightness table, not the raw code.
    if (code == kCodeBlack)
      WriteSpoolText(p, isPen ? "SV" : "FT");
    else
      WriteSpoolFormat(p, isPen ? "SV9,%d" : "FT9,%d", LONG(LevelOf(p, code)));
  } else if (code == kCodeWhite) {
    cache = code;
    WriteSpoolText(p, isPen ? "SV1,0" : "FT10,0");
  } else if (IsPatternCode(code)) {
    BYTE* row = nullptr;
    // The buffer is obtained before HP-GL/2 mode is left, so a failure returns with the printer
    // still in the mode the caller expects.
    if (!PrepareMonoDownload(p, b, &row)) {
      cache = kUnknown;
      return kSelectFailed;
    }
    cache = kPatternSelected;
    // The pattern id and download are PCL escape sequences, which must be sent outside HP-GL/2.
    // The mode is entered again before "SV22" or "FT22" names the pattern.
    SetHpgl2Mode(p, false);
    WriteSpoolText(p, "\x1B*c256G");
    SendMonoDownload(p, b, row);
    SetHpgl2Mode(p, true);
    HpglUserPattern(p, isPen);
  } else if (IsHatchCode(code)) {
    cache = code;
    WriteSpoolFormat(p, isPen ? "SV21,%d" : "FT21,%d", LONG(HatchNumber(code)));
  }
  return code;
}

LONG MonoXl(DriverPdev* p, const RealizedBrush* b, bool isPen, ROP4 rop4) {
  LONG code = b->brushCode;
  LONG& cache = XlCache(p, isPen);
  if (code == cache || code == kCodeNoBrush) return code;
  // Black and white need no case of their own here: both are gray levels like the others.
  if (code < kCodePattern) {
    cache = code;
    // Under a palette a gray level would be read as an index into it.
    if (p->xlPaletteCount) {
      XlAttrUByte(p, xl::kColorSpace, xl::kGray);
      XlOperator(p, xl::kSetColorSpace);
      p->xlColorSpace = xl::kGray;
      p->xlPaletteCount = 0;
    }
    XlAttrUByte(p, xl::kGrayLevel, LevelOf(p, code));
    XlSource(p, isPen);
    return code;
  }
  // A hatch also comes this way: for PCL XL it is realized as pattern bits with brush code 256,
  // not with a hatch code.
  if (code < kCodeNoBrush) return XlPatternSource(p, b, isPen, rop4);
  return code;
}

LONG ColorHpgl(DriverPdev* p, const RealizedBrush* b, bool isPen, ROP4 rop4) {
  LONG code = b->brushCode;
  LONG& cache = HpglCache(p, isPen);
  DWORD color = ColorOf(b->color);
  if (code < kCodeWhite) {
    // A two-entry palette, white at 0 and the colour at 1. "PC1" then gives pen 1 the same red,
    // green and blue, and "SV0" or "FT" makes the pen or fill solid.
    DWORD entries[2] = {kWhite, color};
    SelectPaletteSlot(p, kGroupPen, entries, 2, true, false, 0);
    WriteSpoolFormat(p, isPen ? "PC1,%d,%d,%d;SV0" : "PC1,%d,%d,%d;FT", LONG(b->color[0]), LONG(b->color[1]),
                     LONG(b->color[2]));
    cache = LONG(color);
  } else if (code == kCodeWhite) {
    WriteSpoolText(p, isPen ? "SV1,0" : "FT10,0");
    cache = LONG(color);
  } else if (IsPatternCode(code)) {
    BYTE* row;
    if (!PrepareColorDownload(p, b, &row)) {
      cache = kUnknown;
      return kSelectFailed;
    }
    SetHpgl2Mode(p, false);
    WriteSpoolText(p, "\x1B*c256G");
    // The downloaded pixels are palette indices, so the pattern's colours must be in place for
    // them to refer to.
    SelectBrushPalette(p, b, true, rop4);
    SendColorDownload(p, b, row);
    SetHpgl2Mode(p, true);
    HpglUserPattern(p, isPen);
    cache = kUnknown;
  } else if (IsHatchCode(code)) {
    DWORD entries[2];
    HatchEntries(b, rop4, entries);
    // The printer's own hatch is used only for an opaque white background. With white and rop4
    // 0xF0F0 "SV21" or "FT21" is enough; a coloured background, or 0xAAF0 with its white entry,
    // sends the hatch as user pattern 256.
    if ((entries[0] & kWhite) == kWhite && !TransparentBackground(rop4)) {
      SelectPaletteSlot(p, kGroupHatch, entries, 2, true, false, 0);
      WriteSpoolFormat(p, isPen ? "SV21,%d" : "FT21,%d", LONG(HatchNumber(code)));
    } else {
      SelectPaletteSlot(p, kGroupHatch, entries, 2, true, true, 0);
      WriteSpoolText(p, "\x1B*c256G");
      SendHatchPattern(p, HatchNumber(code));
      SetHpgl2Mode(p, true);
      HpglUserPattern(p, isPen);
    }
    cache = kUnknown;
  }
  return code;
}

LONG ColorXl(DriverPdev* p, const RealizedBrush* b, bool isPen, ROP4 rop4) {
  LONG code = b->brushCode;
  if (code >= kCodeNoBrush) return code;
  if (code >= kCodePattern) return XlPatternSource(p, b, isPen, rop4);
  // Three colour bytes need the RGB space without a palette. The record is updated along with the
  // operator, so later selections do not set the space again.
  if (p->xlColorSpace != xl::kRgb || p->xlPaletteCount) {
    XlAttrUByte(p, xl::kColorSpace, xl::kRgb);
    XlOperator(p, xl::kSetColorSpace);
    p->xlColorSpace = xl::kRgb;
    p->xlPaletteCount = 0;
  }
  LONG& cache = XlCache(p, isPen);
  // Solid colours are cached by their packed value because the brush code is only their gray: two
  // different colours can share a code and would be mistaken for each other.
  LONG packed = LONG(ColorOf(b->color));
  if (cache != packed || cache == kUnknown) {
    XlAttrUByteArray(p, xl::kRgbColor, b->color, 3);
    XlSource(p, isPen);
    cache = packed;
  }
  return code;
}

}  // namespace

LONG SelectVectorMonoBrush(DriverPdev* p, const RealizedBrush* b, bool isPen, ROP4 rop4) {
  if (!b) return kCodeNoBrush;
  // Languages other than PCL XL take the HP-GL/2 selector. The mono one gets no rop4, so its
  // patterns and hatches do not depend on the background operation.
  return p->outputLanguage == kLanguagePclXl ? MonoXl(p, b, isPen, rop4) : MonoHpgl(p, b, isPen);
}

LONG SelectVectorColorBrush(DriverPdev* p, const RealizedBrush* b, bool isPen, ROP4 rop4) {
  if (!b) return kCodeNoBrush;
  return p->outputLanguage == kLanguagePclXl ? ColorXl(p, b, isPen, rop4) : ColorHpgl(p, b, isPen, rop4);
}

LONG SelectVectorBrush(DriverPdev* p, const RealizedBrush* b, bool isPen, ROP4 rop4) {
  return p->colorJob ? SelectVectorColorBrush(p, b, isPen, rop4) : SelectVectorMonoBrush(p, b, isPen, rop4);
}

LONG SelectPclMonoBrush(DriverPdev* p, const RealizedBrush* b, bool isText) {
  if (!b) return kCodeNoBrush;
  PclPatternState& s = p->pclPatternState;
  LONG code = b->brushCode;
  if (b->kind == kBrushHatch) {
    WriteSpoolFormat(p, "\x1B*c%dG\x1B*v3T", LONG(HatchNumber(code)));
    // The hatch is written each time, but its code is still stored so that a following black,
    // white or gray brush sees that the current pattern has changed.
    s.patternCache = DWORD(code);
    return code;
  }
  if (b->kind == kBrushSolid) {
    if (code == kCodeBlack) {
      // Zero in patternCache stands for solid black, the state "\e*v0T" selects.
      if (s.patternCache != 0) {
        s.patternCache = 0;
        WriteSpoolText(p, "\x1B*v0T");
      }
      return code;
    }
    if (code == kCodeWhite) {
      if (s.patternCache != DWORD(kCodeWhite)) {
        s.patternCache = DWORD(kCodeWhite);
        WriteSpoolText(p, "\x1B*v1T");
      }
      // White pixels of a pattern are not applied while pattern transparency is on, so white text
      // would leave what lies under it showing. Fills do not change the mode here.
      if (isText && !s.patternOpaque) {
        WriteSpoolText(p, "\x1B*v1O");
        s.patternOpaque = 1;
      }
      return code;
    }
    // A gray repeats only if the opaque mode is still set as well; otherwise the full selection is
    // written again.
    if (s.patternCache == DWORD(code) && s.patternOpaque) return code;
    BYTE* row = nullptr;
    // With this model bit the test stops before any buffer is asked for, since the printer's own
    // shading needs no download.
    if (!(p->modelW26[4] & 0x0010) && !PrepareMonoDownload(p, b, &row)) {
      s.patternCache = DWORD(kUnknown);
      return kSelectFailed;
    }
    s.patternCache = DWORD(code);
    if (!s.patternOpaque) {
      WriteSpoolText(p, "\x1B*v1O");
      s.patternOpaque = 1;
    }
    if (p->hpglState.hpglFillCache == kCodePattern) p->hpglState.hpglFillCache = kCodeNoBrush;
    if (p->modelW26[4] & 0x0010) {
      // The printer's own shading.
      WriteSpoolFormat(p, "\x1B*c%dG\x1B*v9T", code);
      return code;
    }
    // Offsetting by kCodeHatch gives each gray an id of its own: grays 100 and 101 become
    // kCodeHatch + 100 and kCodeHatch + 101, apart from pattern brushes at kCodeHatch + 256.
    WritePatternId(p, code + kCodeHatch);
    SendMonoDownload(p, b, row);
    WriteSpoolText(p, "\x1B*v4T");
    return code;
  }
  if (b->kind != kBrushPattern) return kCodeNoBrush;
  BYTE* row;
  // There is no comparison with the cache, because pattern brushes share code 256 and an equal
  // code does not mean equal bits.
  if (!PrepareMonoDownload(p, b, &row)) {
    s.patternCache = DWORD(kUnknown);
    return kSelectFailed;
  }
  s.patternCache = DWORD(code);
  WritePatternId(p, code + kCodeHatch);
  SendMonoDownload(p, b, row);
  WriteSpoolText(p, "\x1B*v4T");
  return code;
}

LONG SelectPclColorBrush(DriverPdev* p, const RealizedBrush* b, bool isText, ROP4 rop4) {
  if (!b) return kCodeNoBrush;
  PclPatternState& s = p->pclPatternState;
  LONG code = b->brushCode;
  switch (b->kind) {
    case kBrushSolid: {
      DWORD color = ColorOf(b->color);
      DWORD entries[2] = {kWhite, color};
      // The colour sits at index 1 of the slot; "\e*v1S" makes that index the foreground and
      // "\e*v0T" prints it solid.
      SelectPaletteSlot(p, isText ? kGroupText : kGroupSolidFill, entries, 2, false, true, 0);
      WriteSpoolText(p, "\x1B*v1S");
      WriteSpoolText(p, "\x1B*v0T");
      if (color != 0) s.restorePending = 1;
      // Unlike the monochrome selector, this one also switches opacity off again: white text sets
      // it, and the next solid brush that is not white text clears it.
      SHORT opaque = isText && color == kWhite ? 1 : 0;
      if (s.patternOpaque != opaque) {
        WriteSpoolText(p, opaque ? "\x1B*v1O" : "\x1B*v0O");
        s.patternOpaque = opaque;
      }
      return code;
    }
    case kBrushHatch: {
      DWORD entries[2];
      HatchEntries(b, rop4, entries);
      SelectPaletteSlot(p, kGroupHatch, entries, 2, false, true, 0);
      if ((entries[0] & kWhite) == kWhite && !TransparentBackground(rop4)) {
        WriteSpoolFormat(p, "\x1B*c%dG\x1B*v3T", LONG(HatchNumber(code)));
        return code;
      }
      WriteSpoolText(p, "\x1B*c256G");
      SendHatchPattern(p, HatchNumber(code));
      WriteSpoolText(p, "\x1B*v4T");
      return code;
    }
    case kBrushPattern: {
      BYTE* row;
      // The buffer comes first, so a failure leaves the pattern id, the palette slot and the
      // current pattern as they were.
      if (!PrepareColorDownload(p, b, &row)) return kSelectFailed;
      WriteSpoolText(p, "\x1B*c256G");
      SelectBrushPalette(p, b, true, rop4);
      SendColorDownload(p, b, row);
      WriteSpoolText(p, "\x1B*v4T");
      return code;
    }
    default: return kCodeNoBrush;
  }
}

const BYTE* SelectBrushPalette(DriverPdev* p, const RealizedBrush* b, bool returnToHpgl, ROP4 rop4) {
  if (b->format == kPattern1Bit) {
    // Both colours of a two-colour pattern, the second black when the table lacks it.
    DWORD entries[2] = {BrushEntry(b, 0), BrushEntry(b, 1)};
    if (TransparentBackground(rop4)) entries[0] = kWhite;
    SelectPaletteSlot(p, kGroupBrushPalette, entries, 2, returnToHpgl, true, 0);
    return nullptr;
  }
  ULONG count = b->entryCount;
  // An RGB pattern has no colour table: its pixels themselves, four bytes each, serve as the
  // entries, and entryCount is width times height.
  const DWORD* entries = b->format == kPatternRgb ? reinterpret_cast<const DWORD*>(b->bits) : BrushTable(b);
  // The count is passed as a SHORT, so it is capped at 32767: 200 x 200 RGB pixels make 40000
  // entries, of which the first 32767 are passed.
  if (count > 0x7FFF) count = 0x7FFF;
  SelectPaletteSlot(p, kGroupBrushPalette, entries, SHORT(count), returnToHpgl, true, 0);
  return b->bits;
}

void XlNullPen(DriverPdev* p) {
  if (p->xlState.xlPenCache == kCodeNoBrush) return;
  XlAttrUByte(p, xl::kNullPen, 0);
  XlOperator(p, xl::kSetPenSource);
  // Storing kCodeNoBrush suppresses a repeated NullPen and makes a following gray or pattern
  // selection differ from the cache, so its source is written.
  p->xlState.xlPenCache = kCodeNoBrush;
}

void XlNullBrush(DriverPdev* p) {
  // Same rule as for the pen, on the brush cache; the two sources are cleared independently.
  if (p->xlState.xlBrushCache == kCodeNoBrush) return;
  XlAttrUByte(p, xl::kNullBrush, 0);
  XlOperator(p, xl::kSetBrushSource);
  p->xlState.xlBrushCache = kCodeNoBrush;
}
