// TrueType outline glyphs: PCL5 characters and PCL XL characters with their composite
// parts, the PCL XL font header, and the codes of double-byte fonts. A glyph is checked
// whole (its location, its parts, their sizes) and budgeted whole before any byte of it
// is sent; one that cannot go is not marked, so its mapping fails and the text goes
// another way.
#include "driver/fonts/truetype_download.h"

#include "driver/fonts/truetype_headers.h"
#include "driver/fonts/truetype_tables.h"
#include "driver/pclxl/pclxl_encoder.h"

namespace {

TrueTypeView ViewOf(const BYTE* copy, FONTOBJ* font, bool dbcs) {
  ULONG size = 0;
  const BYTE* file = dbcs ? static_cast<const BYTE*>(FONTOBJ_pvTrueTypeFontFile(font, &size)) : nullptr;
  return CopyView(copy, file, size, dbcs);
}

// A glyph and its parts, checked: every location inside glyf, every part found.
struct CheckedGlyph {
  ULONG offset = 0, length = 0;
  CompositeParts parts;
  uint64_t total = 0;  // the glyph's bytes and its parts'
};

bool CheckGlyph(const TrueTypeView& tt, ULONG glyph, CheckedGlyph* g) {
  if (glyph > 0xFFFF) return false;
  int64_t length = GetGlyphData(tt, glyph, &g->offset);
  if (length < 0) return false;
  g->length = ULONG(length);
  if (!CollectCompositeParts(tt, glyph, &g->parts)) return false;
  g->total = g->length;
  for (int i = 0; i < g->parts.count; ++i) g->total += g->parts.length[i];
  return true;
}

DownloadedFont* RecordAt(DriverPdev* pdev, DownloadedFont* record) {
  return record && record->fontId >= kFirstSoftFontId ? DownloadedFontAt(pdev, record->fontId - kFirstSoftFontId) : nullptr;
}


// The printer code of a double-byte font's character: the character in the font's
// double-byte code page, its bytes read little-endian; 0 when the code page lacks it.
int DbcsCode(FONTOBJ* font, WCHAR character, WORD* code) {
  BYTE charSet = 0;
  IsDbcsFont(font, &charSet);
  USHORT oem = 0, ansi = 0;
  EngGetCurrentCodePage(&oem, &ansi);
  UINT codePage = charSet == 129 ? 1361 : ansi;
  char bytes[4] = {};
  WCHAR wide[1] = {character};
  INT n = EngWideCharToMultiByte(codePage, wide, 2, bytes, 2);
  if (n < 1 || n > 2) return 0;
  if (n == 1 && bytes[0] == '?' && character != u'?') return 0;  // not in the code page
  *code = WORD(BYTE(bytes[0]) | (n == 2 ? BYTE(bytes[1]) << 8 : 0));
  return 1;
}

}  // namespace

int DownloadTrueTypeGlyph(DriverPdev* pdev, FONTOBJ* font, ULONG glyph, DownloadedFont* record, WORD code,
                          STROBJ*) {
  if (!pdev || !font || !record || !(record->flags & kFontHeaderSent)) return 0;
  bool dbcs = record->dbcs;
  if (!dbcs && glyph >= kPcl5OutlineGlyphLimit) return 0;
  BYTE* data = GetTrueTypeData(record, font);
  if (!data) return 0;
  TrueTypeView tt = ViewOf(data, font, dbcs);
  CheckedGlyph g;
  if (!CheckGlyph(tt, glyph, &g)) return 0;
  // A character carries its data size (bytes + 4) in 16 bits.
  if (g.length + 4 > 0xFFFF) return 0;
  for (int i = 0; i < g.parts.count; ++i)
    if (g.parts.length[i] + 4 > 0xFFFF) return 0;
  ULONG mark = dbcs ? code : glyph;
  if (g.length == 0) {
    GlyphMapSet(record->glyphMap, mark);
    return 1;
  }
  WORD fontId = record->fontId;
  if (!ReserveFontMemory(pdev, record, g.total)) return 0;
  record = RecordAt(pdev, record);
  if (!record || record->fontId != fontId) return 0;
  if (!dbcs) DefineGlyphPageSymbolSet(pdev, glyph / kGlyphsPerPage);
  SendTrueTypeChar(pdev, code, glyph, tt.glyf + g.offset, g.length);
  for (int i = 0; i < g.parts.count; ++i)
    SendTrueTypeChar(pdev, 0xFFFF, g.parts.glyph[i], tt.glyf + g.parts.offset[i], g.parts.length[i]);
  GlyphMapSet(record->glyphMap, mark);
  ChargeFontMemory(pdev, record, ULONG(g.total));
  return 1;
}

int DownloadXlTrueTypeFont(DriverPdev* pdev, FONTOBJ* font, DownloadedFont* record) {
  if (!pdev || !font || !record) return 0;
  if (record->lastPage == 0) record->flags &= BYTE(~kFontHeaderSent);
  if (!(record->flags & kFontHeaderSent)) {
    BYTE* data = GetTrueTypeData(record, font);
    if (!data) return 0;
    bool dbcs = record->dbcs;
    TrueTypeView tt = CopyView(data, nullptr, 0, true);
    BYTE header[kXlTrueTypeHeaderSize];
    GtSegment gt;
    uint64_t size = BuildXlTrueTypeHeader(header, &gt, tt, dbcs);
    if (!dbcs && size > 0xFFFF) return 0;
    if (!ReserveFontMemory(pdev, record, size)) return 0;
    if (dbcs) {
      SendXlDbcsTrueTypeHeader(pdev, header, tt, gt, record->fontId);
    } else {
      SendXlTrueTypeHeader(pdev, header, tt, gt, record->fontId, ULONG(size));
    }
    record->flags |= kFontHeaderSent;
    ChargeFontMemory(pdev, record, ULONG(size));
  }
  record->selected = 1;
  record->lastPage = pdev->pageCount;
  TouchDownloadedFont(pdev, ULONG(record->fontId - kFirstSoftFontId));
  return 1;
}

int DownloadXlTrueTypeGlyph(DriverPdev* pdev, FONTOBJ* font, ULONG glyph, DownloadedFont* record, WCHAR character,
                            STROBJ*) {
  if (!pdev || !font || !record || glyph > 0xFFFF) return 0;
  bool dbcs = record->dbcs;
  BYTE* data = GetTrueTypeData(record, font);
  if (!data) return 0;
  TrueTypeView tt = ViewOf(data, font, dbcs);
  CheckedGlyph g;
  if (!CheckGlyph(tt, glyph, &g)) return 0;
  // CharDataSize is 16 bits: a glyph (or part) too big for it fails its mapping.
  ULONG head = dbcs ? 10 : 6;
  if (g.length + head > 0xFFFF) return 0;
  uint64_t need = g.length;
  for (int i = 0; i < g.parts.count; ++i) {
    if (g.parts.length[i] + head > 0xFFFF) return 0;
    if (!dbcs || !GlyphMapTest(record->componentMap, g.parts.glyph[i])) need += g.parts.length[i];
  }
  // Class-1 characters carry their hmtx metrics.
  WORD advance = 0, partAdvance[kMaxCompositeParts] = {};
  SHORT lsb = 0, partLsb[kMaxCompositeParts] = {};
  if (dbcs && !GlyphMetrics(tt, glyph, &advance, &lsb)) return 0;
  for (int i = 0; dbcs && i < g.parts.count; ++i)
    if (!GlyphMetrics(tt, g.parts.glyph[i], &partAdvance[i], &partLsb[i])) return 0;
  // The glyph holds together: now its font's header (a page font's first glyph) and it.
  if (!DownloadXlTrueTypeFont(pdev, font, record)) return 0;
  WORD fontId = record->fontId;
  if (!ReserveFontMemory(pdev, record, need)) return 0;
  record = RecordAt(pdev, record);
  if (!record || record->fontId != fontId) return 0;
  WORD code = dbcs ? WORD(glyph) : WORD(glyph % kGlyphsPerPage + 32);
  XlSoftFontName(pdev, fontId);
  XlOperator(pdev, xl::kBeginChar);
  XlAttrUInt16(pdev, xl::kCharCode, code);
  SendXlCharData(pdev, glyph, tt.glyf + g.offset, g.length, dbcs, lsb, advance);
  for (int i = 0; i < g.parts.count; ++i) {
    if (dbcs) {
      // Inside the parent's character, once per part.
      if (GlyphMapTest(record->componentMap, g.parts.glyph[i])) continue;
      XlAttrUInt16(pdev, xl::kCharCode, WORD(g.parts.glyph[i]));
      SendXlCharData(pdev, g.parts.glyph[i], tt.glyf + g.parts.offset[i], g.parts.length[i], true,
                     partLsb[i], partAdvance[i]);
      GlyphMapSet(record->componentMap, g.parts.glyph[i]);
    }
  }
  XlOperator(pdev, xl::kEndChar);
  for (int i = 0; !dbcs && i < g.parts.count; ++i) {
    XlSoftFontName(pdev, fontId);
    XlOperator(pdev, xl::kBeginChar);
    XlAttrUInt16(pdev, xl::kCharCode, 0xFFFF);
    SendXlCharData(pdev, g.parts.glyph[i], tt.glyf + g.parts.offset[i], g.parts.length[i], false, 0, 0);
    XlOperator(pdev, xl::kEndChar);
  }
  if (dbcs) {
    GlyphMapSet(record->glyphMap, character);
  } else {
    CodeMapSet(record->codeMap, code);
  }
  ChargeFontMemory(pdev, record, ULONG(need));
  return 1;
}

int MapDbcsGlyphToCode(DriverPdev* pdev, FONTOBJ* font, HGLYPH glyph, WCHAR character, WORD* code, int forceLookup,
                       STROBJ* text) {
  if (!pdev || !font || !code || !UseOutlineDownload(pdev, font)) return 0;
  bool xl = pdev->outputLanguage == kLanguagePclXl;
  int index = FindDownloadedFont(pdev, font, 1);
  if (index < 0 && xl) index = NewDownloadedFont(pdev, font, 1, 1);
  if (index < 0) return 0;
  DownloadedFont* record = DownloadedFontAt(pdev, ULONG(index));
  if (!record) return 0;
  BYTE* data = GetTrueTypeData(record, font);
  if (!data) return 0;
  ULONG glyphIndex = glyph;
  if (forceLookup || (glyph && glyph == character)) {
    if (!GlyphIndexFromCmap(data, character, text, &glyphIndex)) return 0;
  }
  if (glyphIndex > 0xFFFF) return 0;
  if (!character) {
    // The code comes from the character: find it when the caller does not know it.
    HGLYPH g = glyphIndex;
    if (!CharCodesForGlyphs(font, 1, &g, &character)) return 0;
  }
  if (xl) {
    *code = WORD(glyphIndex);
    if (GlyphMapTest(record->glyphMap, character)) return 1;
    return DownloadXlTrueTypeGlyph(pdev, font, glyphIndex, record, character, text);
  }
  WORD printerCode = 0;
  if (!DbcsCode(font, character, &printerCode)) return 0;
  *code = printerCode;
  if (GlyphMapTest(record->glyphMap, printerCode)) return 1;
  return DownloadTrueTypeGlyph(pdev, font, glyphIndex, record, printerCode, text);
}

