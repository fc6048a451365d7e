// TrueType outline download: whether a font's file can go as outlines, the data copy a
// download reads, the PCL5 and PCL XL font headers, the glyphs with their composite
// parts, and the codes of double-byte fonts. A glyph is checked whole (its location, its
// parts, their sizes) and budgeted whole before any byte of it is sent; one that cannot
// go is not marked, so its mapping fails and the text goes another way.
#include "driver/fonts/truetype_download.h"

#include "driver/alloc.h"
#include "driver/fonts/truetype_headers.h"
#include "driver/fonts/truetype_tables.h"
#include "driver/output/spool.h"
#include "driver/pclxl/pclxl_encoder.h"

#include <cstring>

namespace {

const WCHAR* FamilyName(FONTOBJ* font) {
  const IFIMETRICS* ifi = FONTOBJ_pifi(font);
  if (!ifi || ifi->dpwszFamilyName <= 0 || ULONG(ifi->dpwszFamilyName) + 2 > ifi->cjThis) return nullptr;
  const auto* name = reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFamilyName);
  // The name must end inside the record.
  for (ULONG at = ULONG(ifi->dpwszFamilyName); at + 2 <= ifi->cjThis; at += 2)
    if (!name[(at - ULONG(ifi->dpwszFamilyName)) / 2]) return name;
  return nullptr;
}

struct FontFile {
  const BYTE* data = nullptr;
  ULONG size = 0;
  ULONG fontOffset = 0;
};

// The engine's file of the font and the offset of its face; false when the face cannot
// be found in it.
bool OpenFontFile(FONTOBJ* font, FontFile* f) {
  f->data = static_cast<const BYTE*>(FONTOBJ_pvTrueTypeFontFile(font, &f->size));
  if (!f->data || !f->size) return false;
  int64_t at = FindCollectionFont(f->data, f->size, FamilyName(font));
  if (at < 0) return false;
  f->fontOffset = ULONG(at);
  return true;
}

}  // namespace

int HasTrueTypeTables(DriverPdev* pdev, FONTOBJ* font) {
  FontFile f;
  if (!font || !OpenFontFile(font, &f)) return 0;
  TrueTypeIndexEntry index[kTtIndexEntries];
  if (!FillTrueTypeTableIndex(index, f.data, f.size, f.fontOffset, 0)) return 0;
  bool dbcs = IsDbcsFont(font);
  bool collection = Be32(f.data) == MakeTag("ttcf");
  if (dbcs && !collection && !FontNameMatches(f.data, f.size, 0, FamilyName(font))) return 0;
  if (dbcs) return DbcsCopySize(index, f.data) ? 1 : 0;
  // A single-byte header carries the GT size (PCL5) or its own length (PCL XL) in 16
  // bits: a font whose header would not fit goes as bitmaps.
  TrueTypeView tt{index, f.data};
  uint64_t gt = GtSegmentSize(tt, false);
  if (pdev && pdev->outputLanguage == kLanguagePclXl) return kXlTrueTypeHeaderSize + 6 + gt + 6 <= 0xFFFF ? 1 : 0;
  return gt <= 0xFFFF ? 1 : 0;
}

BYTE* GetTrueTypeData(DownloadedFont* record, FONTOBJ* font) {
  if (!record || !font) return nullptr;
  if (record->trueTypeData) return record->trueTypeData;
  FontFile f;
  if (!OpenFontFile(font, &f)) return nullptr;
  BYTE* copy = nullptr;
  if (record->dbcs) {
    TrueTypeIndexEntry index[kTtIndexEntries];
    if (!FillTrueTypeTableIndex(index, f.data, f.size, f.fontOffset, 0)) return nullptr;
    ULONG size = DbcsCopySize(index, f.data);
    if (!size || !(copy = static_cast<BYTE*>(DriverAlloc(size)))) return nullptr;
    BuildDbcsCopy(copy, index, f.data);
  } else {
    if (f.size > 0x7FFFFFFF - kTrueTypeIndexSize) return nullptr;
    if (!(copy = static_cast<BYTE*>(DriverAlloc(kTrueTypeIndexSize + f.size)))) return nullptr;
    memcpy(copy + kTrueTypeIndexSize, f.data, f.size);
    // A collection is copied whole; the index is its face's, from the face's own offset table.
    if (!FillTrueTypeTableIndex(reinterpret_cast<TrueTypeIndexEntry*>(copy), f.data, f.size, f.fontOffset,
                                kTrueTypeIndexSize)) {
      DriverFree(copy);
      return nullptr;
    }
  }
  record->trueTypeData = copy;
  return copy;
}

ULONG BuildPclTrueTypeHeader(BYTE* header, BYTE* complement, const BYTE* data, FONTOBJ* font) {
  if (!header || !complement || !data || !font) return 0;
  bool dbcs = IsDbcsFont(font);
  TrueTypeView tt = CopyView(data, nullptr, 0, true);
  GtSegment gt;
  uint64_t size = FillPclTrueTypeHeader(header, complement, &gt, tt, font, dbcs, 0);
  if ((!dbcs && gt.size > 0xFFFF) || size > 0x7FFFFFFF) return 0;
  memcpy(header + kPclTrueTypeHeaderSize, gt.directory, gt.directoryLength);
  return ULONG(size);
}

void SendTrueTypeHeader15(DriverPdev* pdev, const BYTE* header, const BYTE* complement, const BYTE* data,
                          WORD fontId, ULONG size) {
  TrueTypeView tt = CopyView(data, nullptr, 0, true);
  GtSegment gt;
  BuildGtSegment(tt, false, &gt);
  WriteTrueTypeHeader15(pdev, header, complement, tt, gt, fontId, size);
}

void SendTrueTypeHeader16(DriverPdev* pdev, const BYTE* header, const BYTE* complement, const BYTE* data,
                          WORD fontId, ULONG size) {
  TrueTypeView tt = CopyView(data, nullptr, 0, true);
  GtSegment gt;
  BuildGtSegment(tt, false, &gt);
  BYTE h[kPclTrueTypeHeaderSize];
  memcpy(h, header, sizeof h);
  h[2] = 16, h[3] = 3;
  h[25] = BYTE(fontId), h[26] = BYTE(fontId >> 8);
  if (!h[25] && !h[26]) h[25] = 254;
  WriteTrueTypeHeader16(pdev, h, complement, tt, gt, fontId, size);
}

int GlyphIndexFromCmap(const BYTE* data, WCHAR character, STROBJ*, ULONG* index) {
  if (!data || !index) return 0;
  HGLYPH glyph = 0;
  if (!CmapGlyphIndex(CopyView(data, nullptr, 0, true), character, &glyph)) return 0;
  *index = glyph;
  return 1;
}

int CharCodesForGlyphs(FONTOBJ* font, ULONG count, const HGLYPH* glyphs, WCHAR* codes) {
  FontFile f;
  if (!font || !OpenFontFile(font, &f)) return 0;
  TrueTypeIndexEntry index[kTtIndexEntries];
  if (!FillTrueTypeTableIndex(index, f.data, f.size, f.fontOffset, 0)) return 0;
  TrueTypeView tt{index, f.data};
  if (!codes || !glyphs) return CharCodesFromCmap(tt, 0, nullptr, nullptr);
  for (ULONG i = 0; i < count; ++i)
    if (glyphs[i] > 0xFFFF) return 0;
  return CharCodesFromCmap(tt, count, glyphs, codes);
}

WORD TrueTypeAdvanceWidth(const BYTE* data, FONTOBJ*, WCHAR character) {
  if (!data) return 0;
  TrueTypeView tt = CopyView(data, nullptr, 0, true);
  HGLYPH glyph = 0;
  WORD advance = 0;
  SHORT lsb = 0;
  if (!CmapGlyphIndex(tt, character, &glyph) || !GlyphMetrics(tt, glyph, &advance, &lsb)) return 0;
  return advance;
}
