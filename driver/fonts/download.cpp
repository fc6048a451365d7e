// The soft-font download table and its records, the printer-memory budget with its
// eviction, the user symbol sets of PCL5 outline glyph pages, and what the text output
// asks of the download: the outline-or-bitmap decision, the codes of glyphs and the
// selection of the soft font that holds them.
#include "driver/fonts/download.h"

#include "driver/alloc.h"
#include "driver/fonts/bitmap_download.h"
#include "driver/fonts/device_faces.h"
#include "driver/fonts/device_fonts.h"
#include "driver/fonts/truetype_download.h"
#include "driver/output/format.h"
#include "driver/output/spool.h"
#include "driver/pclxl/pclxl_encoder.h"
#include "driver/text/font_selection.h"

namespace {

// Ends the least-recently-used list in both directions, and also stands for no selected font, no
// text record and no cached height.
constexpr SHORT kNone = -1;
constexpr ULONG kGrowth = 10;

// While this is false, charges and evictions leave freeMemory unchanged; the records still collect
// their own charges.
bool Tracking(const DriverPdev* p) { return p->devByte452 != 0; }

// No range check is made, so the index must be known to be good. The pointer lasts only until the
// table grows.
DownloadedFont* Rec(DriverPdev* p, int index) { return &DownloadTableOf(p)->records[index]; }

bool ValidIndex(DriverPdev* p, int index) {
  DownloadTable* t = DownloadTableOf(p);
  return t && index >= 0 && ULONG(index) < t->count;
}

// A new block with room for ten more records; the records move, so pointers into the
// old block die here.
bool GrowTable(DriverPdev* p) {
  DownloadTable* t = DownloadTableOf(p);
  // The 4 bytes are those ahead of the records. With 10 records in use, 4 bytes and 10 records are
  // copied into a block with room for 20.
  ULONG used = 4 + ULONG(t->count) * sizeof(DownloadedFont);
  ULONG size = used + kGrowth * sizeof(DownloadedFont);
  auto* grown = static_cast<DownloadTable*>(DriverAlloc(size));
  // On failure the old table is still in place and usable, because it is freed only after the
  // copy.
  if (!grown) return false;
  memset(grown, 0, size);
  memcpy(grown, t, used);
  grown->freeSlots = WORD(kGrowth);
  DriverFree(t);
  p->downloadTable = grown;
  return true;
}

// A cleared record in a new slot; its id is handed out with the slot.
int NewRecord(DriverPdev* p) {
  DownloadTable* t = DownloadTableOf(p);
  if (!t || t->count >= kMaxDownloadedFonts) return -1;
  if (t->freeSlots == 0) {
    if (!GrowTable(p)) return -1;
    t = DownloadTableOf(p);
  }
  int index = t->count;
  t->count = WORD(t->count + 1);
  t->freeSlots = WORD(t->freeSlots - 1);
  DownloadedFont* r = &t->records[index];
  memset(r, 0, sizeof *r);
  r->fontId = WORD(index + kFirstSoftFontId);
  // A new record is a page list of its own: nextPage leads back to itself. AddFontPageRecord and
  // the page searches rely on the list being a ring.
  r->nextPage = WORD(index);
  r->lruNext = r->lruPrev = kNone;
  // Holds the id handed out last, not the next free one.
  p->nextFontId = r->fontId;
  return index;
}

// A record that is in no list has both links at kNone and is neither head nor tail, so unlinking
// it changes nothing. TouchDownloadedFont relies on this for records it adds for the first time.
void Unlink(DriverPdev* p, int index) {
  DownloadedFont* r = Rec(p, index);
  SHORT prev = r->lruPrev, next = r->lruNext;
  if (prev >= 0)
    Rec(p, prev)->lruNext = next;
  else if (p->lruHead == index)
    p->lruHead = next;
  if (next >= 0)
    Rec(p, next)->lruPrev = prev;
  else if (p->lruTail == index)
    p->lruTail = prev;
  r->lruNext = r->lruPrev = kNone;
}

// Frees a record's TrueType data copy when no other record holds it, and clears the
// record's pointer.
void ReleaseTrueTypeData(DriverPdev* p, DownloadedFont* r) {
  BYTE* data = r->trueTypeData;
  if (!data) return;
  // The record's own pointer is cleared before the scan; otherwise the scan would find this record
  // as a holder and the copy would never be freed.
  r->trueTypeData = nullptr;
  DownloadTable* t = DownloadTableOf(p);
  for (ULONG i = 0; i < t->count; ++i)
    if (t->records[i].trueTypeData == data) return;
  DriverFree(data);
}

// With the maps empty, the next use of each glyph sends it to the printer again.
void ForgetGlyphs(DownloadedFont* r) {
  memset(r->glyphMap, 0, sizeof r->glyphMap);
  memset(r->codeMap, 0, sizeof r->codeMap);
  memset(r->componentMap, 0, sizeof r->componentMap);
}

bool PclLike(const DriverPdev* p) { return p->outputLanguage != kLanguagePclXl; }

// The record of a glyph page in a font's page list, the first record taking the page
// when it has none, else a new page record; -1 when none can be had.
int PageRecord(DriverPdev* p, int first, WORD page, BYTE dbcs) {
  DownloadTable* t = DownloadTableOf(p);
  int j = first;
  // The step limit ends the walk even if the page links never lead back to the first record.
  for (ULONG steps = 0; steps < t->count; ++steps) {
    if (Rec(p, j)->glyphPage == page) return j;
    j = Rec(p, j)->nextPage;
    if (j == first || !ValidIndex(p, j)) break;
  }
  // Page numbers start at 1, so 0 marks a record that has not been given a page yet.
  if (Rec(p, first)->glyphPage == 0) {
    Rec(p, first)->glyphPage = page;
    return first;
  }
  // Adding a record can move the whole table, so records are looked up again by index afterwards.
  int n = AddFontPageRecord(p, ULONG(first));
  if (n < 0) return -1;
  Rec(p, n)->glyphPage = page;
  Rec(p, n)->dbcs = dbcs;
  return n;
}

// Comparing squared lengths needs no root. The squares are taken in 64 bits because 100000 squared
// is already too large for 32.
bool SameLength(LONG ax, LONG ay, LONG bx, LONG by) {
  return LONGLONG(ax) * ax + LONGLONG(ay) * ay == LONGLONG(bx) * bx + LONGLONG(by) * by;
}

// PCL5 prints outlines only under a pure scale or a quarter turn of one.
bool PlainTransform(DriverPdev* p, FONTOBJ* font) {
  XFORMOBJ* xform = FONTOBJ_pxoGetXform(font);
  if (!xform) return false;
  // Two perpendicular vectors of 1000 units show whether the font's transform scales both axes
  // alike. If they become (2000, 0) and (0, 1000), the squares differ and the outline is refused.
  POINTL in[2] = {{1000, 0}, {0, 1000}}, out[2] = {};
  if (!XFORMOBJ_bApplyXform(xform, XF_LTOL, 2, in, out)) return false;
  if (!SameLength(out[0].x, out[0].y, out[1].x, out[1].y)) return false;
  // The text transform must also lie along the axes: a zero pair off the diagonal is a plain
  // scale, a zero pair on it is a quarter turn.
  const FLOAT* m = p->textXform;
  return (m[1] == 0.0f && m[2] == 0.0f) || (m[0] == 0.0f && m[3] == 0.0f);
}

// No soft font has the id -1, so the next selection cannot be skipped as already current and is
// written out.
void ClearSelection(DriverPdev* p) { p->selectedFontId = p->definedFontId = kNone; }

}  // namespace

// PCL XL knows a soft font by name, here the decimal digits of its id. EvictDownloadedFonts and
// RestartDownloadTable name a font the same way to remove it.
void XlSoftFontName(DriverPdev* pdev, WORD fontId) {
  char text[12];
  int n = UShortToDecimal(fontId, text);
  XlAttrUByteArray(pdev, xl::kFontName, reinterpret_cast<const BYTE*>(text), WORD(n));
}

DownloadTable* DownloadTableOf(DriverPdev* pdev) { return static_cast<DownloadTable*>(pdev->downloadTable); }

// The pointer dies when a record is added and the table grows; callers that add records should
// keep the index.
DownloadedFont* DownloadedFontAt(DriverPdev* pdev, ULONG index) {
  return ValidIndex(pdev, int(index)) ? Rec(pdev, int(index)) : nullptr;
}

// `charSet` is written only when a double-byte set is found. The font's main character set is
// tried before its list of further sets.
int IsDbcsFont(FONTOBJ* font, BYTE* charSet) {
  IFIMETRICS* ifi = font ? FONTOBJ_pifi(font) : nullptr;
  if (!ifi) return 0;
  auto found = [&](BYTE set) {
    if (charSet) *charSet = set;
    return 1;
  };
  if (IsDbcsCharset(ifi->jWinCharSet)) return found(ifi->jWinCharSet);
  // The listed sets end with DEFAULT_CHARSET (1) or at the end of the record.
  if (ifi->dpCharSets <= 0 || ULONG(ifi->dpCharSets) >= ifi->cjThis) return 0;
  const BYTE* sets = reinterpret_cast<const BYTE*>(ifi) + ifi->dpCharSets;
  for (ULONG i = 0; ULONG(ifi->dpCharSets) + i < ifi->cjThis && sets[i] != 1; ++i)
    if (IsDbcsCharset(sets[i])) return found(sets[i]);
  return 0;
}

int UseOutlineDownload(DriverPdev* pdev, FONTOBJ* font) {
  if (pdev->ttOption == 2 || !(font->flFontType & FO_TYPE_TRUETYPE)) return 0;
  const bool xl = pdev->outputLanguage == kLanguagePclXl;
  // Double-byte outlines need a model flag, and PCL XL and PCL5 each have their own bit for it.
  if (IsDbcsFont(font) && !(pdev->modelW26[0] & (xl ? 0x0100 : 0x0080))) return 0;
  if (!HasTrueTypeTables(pdev, font)) return 0;
  // PCL XL outlines pass without a transform test. A PCL5 font that PlainTransform refuses is sent
  // as bitmaps.
  return xl || PlainTransform(pdev, font) ? 1 : 0;
}

// New records go to the end of the table, so a font's first record comes before the page records
// added to it, and the scan from slot 0 finds that first one.
int FindDownloadedFont(DriverPdev* pdev, FONTOBJ* font, int outline) {
  DownloadTable* t = DownloadTableOf(pdev);
  if (!t) return -1;
  const bool dbcs = IsDbcsFont(font);
  const DWORD sims = font->flFontType & kSimulationBits;
  for (ULONG i = 0; i < t->count; ++i) {
    const DownloadedFont& r = t->records[i];
    // Outline and bitmap records of one font can exist side by side; only those of the wanted sort
    // are considered.
    if (((r.kind & kBitmapRecord) != 0) == (outline != 0)) continue;
    if (r.engineUniq == font->iUniq) return int(i);
    // Another realization of the same TrueType font can share the downloaded outlines, as these
    // are scaled by the printer. The bold and italic simulations must agree, except for
    // double-byte fonts. Bitmap records match by realization alone.
    if (outline && font->iTTUniq && r.trueTypeUniq == font->iTTUniq && (dbcs || (r.kind & kSimulationBits) == sims))
      return int(i);
  }
  return -1;
}

int NewDownloadedFont(DriverPdev* pdev, FONTOBJ* font, int outline, BYTE dbcs) {
  int index = NewRecord(pdev);
  if (index < 0) return -1;
  DownloadedFont* r = Rec(pdev, index);
  r->engineUniq = font->iUniq;
  r->trueTypeUniq = DWORD(font->iTTUniq);
  // Joins the two things FindDownloadedFont compares later: bitmap or outline, and the engine's
  // simulation bits.
  r->kind = (outline ? 0 : kBitmapRecord) | (font->flFontType & kSimulationBits);
  r->dbcs = dbcs;
  return index;
}

int AddFontPageRecord(DriverPdev* pdev, ULONG index) {
  if (!ValidIndex(pdev, int(index))) return -1;
  // The record is made before either pointer below is taken, because making it may move the table.
  int n = NewRecord(pdev);
  if (n < 0) return -1;
  DownloadedFont* from = Rec(pdev, int(index));
  DownloadedFont* r = Rec(pdev, n);
  r->trueTypeData = from->trueTypeData;
  r->engineUniq = from->engineUniq;
  r->trueTypeUniq = from->trueTypeUniq;
  r->kind = from->kind;
  // The page is a soft font with its own id, so the header sent for the source record does not
  // count for it.
  r->flags = BYTE(from->flags & ~kFontHeaderSent);
  r->dbcs = from->dbcs;
  // The new record goes into the ring right after the source. Adding record 3 to a lone record 0
  // gives 0, 3, 0; adding 5 to record 0 then gives 0, 5, 3, 0.
  r->nextPage = from->nextPage;
  from->nextPage = WORD(n);
  return n;
}

// Moves the record to the tail, the end for the most recent use; eviction starts at the head. A
// record that is already the tail needs no work.
void TouchDownloadedFont(DriverPdev* pdev, ULONG index) {
  if (!ValidIndex(pdev, int(index)) || pdev->lruTail == SHORT(index)) return;
  Unlink(pdev, int(index));
  DownloadedFont* r = Rec(pdev, int(index));
  r->lruPrev = pdev->lruTail;
  if (pdev->lruTail >= 0)
    Rec(pdev, pdev->lruTail)->lruNext = SHORT(index);
  else
    pdev->lruHead = SHORT(index);
  pdev->lruTail = SHORT(index);
}

int EvictDownloadedFonts(DriverPdev* pdev, ULONGLONG need) {
  DownloadTable* t = DownloadTableOf(pdev);
  if (!t) return 0;
  int i = pdev->lruHead;
  for (ULONG steps = 0; i >= 0 && steps < t->count && pdev->freeMemory < need; ++steps) {
    if (!ValidIndex(pdev, i)) break;
    DownloadedFont* r = Rec(pdev, i);
    // Read before the body, since Unlink resets the record's links.
    int next = r->lruNext;
    // Skips fonts that are not in the printer (lastPage 0), fonts used on the current page, and
    // fonts still flagged as selected.
    if (r->lastPage != 0 && r->lastPage != pdev->pageCount && !r->selected) {
      if (pdev->outputLanguage == kLanguagePclXl) {
        XlSoftFontName(pdev, r->fontId);
        XlOperator(pdev, xl::kRemoveFont);
      } else {
        WriteEscape(pdev, '*', 'c', 'D', SHORT(r->fontId));
        WriteSpoolText(pdev, "\x1B*c2F");
        // Naming the font to delete also makes it the printer's current font id. ReserveFontMemory
        // compares this field to see whether its own font must be named again.
        pdev->definedFontId = SHORT(r->fontId);
      }
      if (Tracking(pdev)) pdev->freeMemory += r->charge;
      r->charge = 0;
      r->lastPage = 0;
      r->selected = 0;
      // The record keeps its slot and its id. With this flag and the glyph maps cleared, the font
      // is downloaded afresh under the same id when next needed.
      r->flags = BYTE(r->flags & ~kFontHeaderSent);
      ForgetGlyphs(r);
      ReleaseTrueTypeData(pdev, r);
      Unlink(pdev, i);
    }
    i = next;
  }
  return pdev->freeMemory >= need;
}

int ReserveFontMemory(DriverPdev* pdev, DownloadedFont* record, ULONGLONG bytes) {
  // kFontMemoryReserve is kept free on top of the request, so a request is refused before the
  // memory runs out completely.
  const ULONGLONG need = bytes + kFontMemoryReserve;
  if (pdev->freeMemory >= need) return 1;
  int ok = 0;
  if (pdev->deviceFontTable) {
    WORD lastPage = record->lastPage;
    // Stamping the record with the current page keeps the eviction from removing the very font the
    // memory is for. The old value is put back because nothing has been sent for this page yet.
    record->lastPage = pdev->pageCount;
    ok = EvictDownloadedFonts(pdev, need);
    record->lastPage = lastPage;
    // The eviction's "\e*c%dD" made another font current: the download goes on in ours.
    if (PclLike(pdev) && pdev->definedFontId != SHORT(record->fontId) && (record->flags & kFontHeaderSent)) {
      WriteEscape(pdev, '*', 'c', 'D', SHORT(record->fontId));
      pdev->definedFontId = SHORT(record->fontId);
      if (ok && pdev->selectedFontId >= 0) WriteEscape(pdev, '(', '0', 'X', pdev->selectedFontId);
    }
  }
  if (!ok) pdev->fontMemoryExhausted = 1;
  return ok;
}

void ChargeFontMemory(DriverPdev* pdev, DownloadedFont* record, ULONG bytes) {
  // The charge is recorded even when freeMemory is not tracked, since RestartDownloadTable adds up
  // these charges.
  record->charge += bytes;
  // A charge larger than what is left gives 0; the unsigned subtraction would otherwise wrap to a
  // huge free amount.
  if (Tracking(pdev)) pdev->freeMemory = pdev->freeMemory > bytes ? pdev->freeMemory - bytes : 0;
}

void DefineGlyphPageSymbolSet(DriverPdev* pdev, ULONG page) {
  // One bit per page: 288 pages take 36 bytes, and page 10 is bit 2 of byte 1.
  if (page >= 288) return;
  BYTE& bits = pdev->fontDownloadState.definedPages[page / 8];
  const BYTE bit = BYTE(1u << (page % 8));
  if (bits & bit) return;
  bits = BYTE(bits | bit);
  // PCL5 writes a symbol set as a number and a letter, the value divided by 32 and the remainder
  // plus 64. The sum keeps the remainder from 1 to 16: page 0 gives 2049 (64A), page 15 gives 2064
  // (64P) and page 16 gives 2081 (65A). SelectGlyphPage uses the same formula, and the two must
  // stay equal.
  const WORD set = WORD(page + (page & 0xFFF0) + 2049);
  WriteEscape(pdev, '*', 'c', 'R', SHORT(set));
  WriteSpoolText(pdev, "\x1B(f466W");
  // 18 bytes of header and 224 two-byte codes make the 466 bytes announced in the escape.
  BYTE data[466] = {0, 18, BYTE(set >> 8), BYTE(set), 3, 2, 0, 32, 0, 255, 0, 0, 0, 0, 0, 0, 0, 1};
  for (ULONG k = 0; k < kGlyphsPerPage; ++k) {
    // The codes match the glyph + 256 under which MapGlyphToDownloadedCode sends outlines: glyph
    // 224 is the first of page 1 and has code 480. The last page ends at 64767, still within 16
    // bits.
    WORD code = WORD(256 + kGlyphsPerPage * page + k);
    data[18 + 2 * k] = BYTE(code >> 8);
    data[19 + 2 * k] = BYTE(code);
  }
  WriteSpool(pdev, data, sizeof data);
}

int DownloadFontIfNeeded(DriverPdev* pdev, FONTOBJ* font, STROBJ*) {
  int index = FindDownloadedFont(pdev, font, 1);
  if (index < 0) index = NewDownloadedFont(pdev, font, 1, BYTE(IsDbcsFont(font)));
  if (index < 0) {
    ClearSelection(pdev);
    return 0;
  }
  pdev->textFontRecord = SHORT(index);
  DownloadedFont* r = Rec(pdev, index);
  // ResetDownloadedFonts and eviction set lastPage to 0. The sent flag can outlive a reset, so it
  // is dropped here and the header goes out again.
  if (r->lastPage == 0) r->flags = BYTE(r->flags & ~kFontHeaderSent);
  BYTE* data = GetTrueTypeData(r, font);
  IFIMETRICS* ifi = FONTOBJ_pifi(font);
  if (!data || !ifi) {
    ClearSelection(pdev);
    return 0;
  }
  pdev->pageTextCache = 0;
  if (!(r->flags & kFontHeaderSent)) {
    BYTE header[kTrueTypeHeaderBufferSize] = {}, complement[kTrueTypeComplementSize] = {};
    ULONG size = BuildPclTrueTypeHeader(header, complement, data, font);
    // Memory is secured before the first byte is sent, so a refused font leaves no partial header
    // in the output.
    if (!size || !ReserveFontMemory(pdev, r, size)) {
      ClearSelection(pdev);
      return 0;
    }
    if (r->dbcs)
      SendTrueTypeHeader16(pdev, header, complement, data, r->fontId, size);
    else
      SendTrueTypeHeader15(pdev, header, complement, data, r->fontId, size);
    r->flags |= kFontHeaderSent;
    // The charge starts over with the header, as a font sent anew no longer holds its earlier
    // glyphs.
    r->charge = 0;
    ChargeFontMemory(pdev, r, size);
  }
  r->selected = 1;
  r->lastPage = pdev->pageCount;
  TouchDownloadedFont(pdev, ULONG(index));

  // Fixed-pitch fonts are sized by pitch (the H escape), all others by height (V).
  const bool pitch = ifi->jWinPitchAndFamily & 1;
  LONG h = ComputeFontHeight(pdev, font, nullptr, pitch ? 1 : 0, nullptr);
  if (h < 0) {
    ClearSelection(pdev);
    return 0;
  }
  // Heights past the cache's range are written every time.
  const SHORT cached = h > 0x7FFF ? kNone : SHORT(h);
  // The size and selection escapes are left out when both the height and the font are those last
  // written.
  if (cached == kNone || cached != pdev->fontDownloadState.softFontHeight || pdev->selectedFontId != SHORT(r->fontId)) {
    pdev->fontDownloadState.softFontHeight = cached;
    LONG value = h;
    // A zero divisor leaves the value unscaled.
    auto scale = [](LONG v, LONG a, LONG b) { return b ? EngMulDiv(v, a, b) : v; };
    // Pitch and height scale in opposite directions, since larger characters mean fewer per inch.
    // With a frame twice the printable size, a height of 1200 becomes 2400 and a pitch of 1000
    // becomes 500.
    if (!IsUnscaledPage(pdev))
      value = pitch ? scale(value, pdev->pageFormat.printableWidth, pdev->frameWidth)
                    : scale(value, pdev->frameHeight, pdev->pageFormat.printableHeight);
    char number[16];
    FormatHundredths(ULONG(value < 0 ? 0 : value), number);
    WriteSpoolFormat(pdev, "\x1B(s%s%c", number, pitch ? 'H' : 'V');
    pdev->selectedFontId = pdev->definedFontId = SHORT(r->fontId);
    WriteEscape(pdev, '*', 'c', 'D', SHORT(r->fontId));
    WriteEscape(pdev, '(', '0', 'X', SHORT(r->fontId));
  }
  return 1;
}

void PrepareTextFont(DriverPdev* pdev, FONTOBJ* font, int outline, STROBJ* text) {
  if (PclLike(pdev) && outline) {
    DownloadFontIfNeeded(pdev, font, text);
    return;
  }
  // For bitmap and PCL XL fonts nothing is sent at this point; MapGlyphToDownloadedCode finds or
  // makes their page records as glyphs come.
  pdev->textCache = 0xFFFF;
  pdev->pageTextCache = kNone;
}

int MapGlyphToDownloadedCode(DriverPdev* pdev, FONTOBJ* font, HGLYPH glyph, WCHAR character, WORD* code,
                             int forceLookup, STROBJ* text) {
  // Codes are 16 bits wide, so a larger glyph handle cannot be returned.
  if (!DownloadTableOf(pdev) || glyph > 0xFFFF) return 0;
  // The decision holds for a realization within a document: the run's record answers it
  // after its first glyph.
  const DownloadedFont* last = ValidIndex(pdev, pdev->textFontRecord) ? Rec(pdev, pdev->textFontRecord) : nullptr;
  const int outline = last && last->engineUniq == font->iUniq ? !(last->kind & kBitmapRecord)
                                                               : UseOutlineDownload(pdev, font);
  const BYTE dbcs = BYTE(IsDbcsFont(font));
  if (dbcs && outline) return MapDbcsGlyphToCode(pdev, font, glyph, character, code, forceLookup, text);
  const bool xl = pdev->outputLanguage == kLanguagePclXl;
  int index = FindDownloadedFont(pdev, font, outline);
  if (index < 0) {
    // For PCL5 outlines DownloadFontIfNeeded creates the record and sends the header, so it has to
    // run before any glyph is mapped. Without its record the mapping fails.
    if (outline && !xl) return 0;
    index = NewDownloadedFont(pdev, font, outline, dbcs);
    if (index < 0) return 0;
  }
  // This is the font's first record, not that of the glyph's page; MapGlyphRunToCodes and
  // SelectGlyphPage start their page search from it.
  pdev->textFontRecord = SHORT(index);
  ULONG g = glyph;
  // When the caller passes the character in place of a glyph index, the font's cmap supplies the
  // real index.
  if (outline && character && (forceLookup || glyph == character)) {
    BYTE* data = GetTrueTypeData(Rec(pdev, index), font);
    if (!data || !GlyphIndexFromCmap(data, character, text, &g) || g > 0xFFFF) return 0;
  }
  if (outline && !xl) {
    // Codes g + 256 reach 288 pages of symbol sets; glyphs past them cannot be addressed.
    if (g >= kPcl5OutlineGlyphLimit) return 0;
    DownloadedFont* r = Rec(pdev, index);
    if (!(r->flags & kFontHeaderSent)) return 0;
    if (!GlyphMapTest(r->glyphMap, g) && !DownloadTrueTypeGlyph(pdev, font, g, r, WORD(g + 256), text)) return 0;
    *code = WORD(g);
    return 1;
  }
  // Each page holds 224 glyphs at codes 32 to 255. Glyph 500 is on page 3 (500 / 224 = 2, plus 1)
  // at code 84 (remainder 52, plus 32).
  const int page = PageRecord(pdev, index, WORD(g / kGlyphsPerPage + 1), dbcs);
  if (page < 0) return 0;
  // Looked up only after PageRecord, which can grow the table and move the records.
  DownloadedFont* r = Rec(pdev, page);
  const ULONG c = g % kGlyphsPerPage + 32;
  if (!CodeMapTest(r->codeMap, c)) {
    int sent = outline ? DownloadXlTrueTypeGlyph(pdev, font, g, r, character, text)
                       : DownloadBitmapGlyph(pdev, font, g, r);
    if (!sent) return 0;
  }
  *code = WORD(g);
  return 1;
}

ULONG MapGlyphRunToCodes(DriverPdev* pdev, BYTE* codes, const WORD* glyphs, ULONG count, FONTOBJ*) {
  if (!count || !ValidIndex(pdev, pdev->textFontRecord)) return 0;
  const WORD page = WORD(glyphs[0] / kGlyphsPerPage + 1);
  ULONG n = 0;
  // Only the leading glyphs on the first glyph's page are taken, because a single soft font holds
  // just that page. For glyphs 222, 223 and 224 the result is 2, and the caller has to come back
  // for the rest.
  while (n < count && glyphs[n] / kGlyphsPerPage + 1 == page) {
    codes[n] = BYTE(glyphs[n] % kGlyphsPerPage + 32);
    ++n;
  }
  const int first = pdev->textFontRecord;
  int j = first;
  for (ULONG steps = 0; steps < DownloadTableOf(pdev)->count; ++steps) {
    if (Rec(pdev, j)->glyphPage == page) {
      // Only the field is set here; no selection is written to the output.
      pdev->selectedFontId = SHORT(Rec(pdev, j)->fontId);
      return n;
    }
    j = Rec(pdev, j)->nextPage;
    if (j == first || !ValidIndex(pdev, j)) break;
  }
  // No record holds the page, so the result is 0 even though `codes` has already been filled.
  return 0;
}

void SelectGlyphPage(DriverPdev* pdev, FONTOBJ*, WORD glyph) {
  const int index = pdev->textFontRecord;
  if (!ValidIndex(pdev, index)) return;
  const DownloadedFont* first = Rec(pdev, index);
  // PCL5 outlines keep one font and change the symbol set for each page; bitmap pages are separate
  // fonts, so there the font itself changes.
  if (!(first->kind & kBitmapRecord)) {
    const ULONG page = glyph / kGlyphsPerPage;
    const WORD set = WORD(page + (page & 0xFFF0) + 2049);
    if (set == pdev->currentSymbolSet) return;
    pdev->currentSymbolSet = set;
    WriteSpoolFormat(pdev, "\x1B(%u%c", ULONG(set / 32), char(set % 32 + 64));
    // Dropping the selection makes DownloadFontIfNeeded write the font's size and id again after
    // the symbol set has changed.
    ClearSelection(pdev);
    return;
  }
  const WORD page = WORD(glyph / kGlyphsPerPage + 1);
  int j = index;
  for (ULONG steps = 0; steps < DownloadTableOf(pdev)->count; ++steps) {
    const DownloadedFont* r = Rec(pdev, j);
    if (r->glyphPage == page) {
      if (pdev->selectedFontId != SHORT(r->fontId)) {
        pdev->selectedFontId = SHORT(r->fontId);
        WriteEscape(pdev, '(', '0', 'X', SHORT(r->fontId));
      }
      if (pdev->deferOutput) pdev->deferredFontId = SHORT(r->fontId);
      return;
    }
    j = r->nextPage;
    if (j == index || !ValidIndex(pdev, j)) return;
  }
}

// With `quiet` set, the font is noted as selected but no escape is written. A font without an
// outline record leaves the selection as it is.
void SelectDownloadedFont(DriverPdev* pdev, FONTOBJ* font, int quiet) {
  int index = FindDownloadedFont(pdev, font, 1);
  if (index < 0) return;
  const SHORT id = SHORT(Rec(pdev, index)->fontId);
  if (!quiet && pdev->selectedFontId != id) WriteEscape(pdev, '(', '0', 'X', id);
  pdev->selectedFontId = id;
}

// Forgets what the printer holds but keeps the records with their ids, charges and TrueType
// copies. The cleared lastPage is what makes DownloadFontIfNeeded send a header again.
void ResetDownloadedFonts(DriverPdev* pdev) {
  pdev->lruHead = pdev->lruTail = kNone;
  memset(pdev->fontDownloadState.definedPages, 0, sizeof pdev->fontDownloadState.definedPages);
  pdev->fontDownloadState.softFontHeight = kNone;
  pdev->textFontRecord = kNone;
  pdev->currentSymbolSet = 0;
  ClearSelection(pdev);
  pdev->deferredFontId = kNone;
  DownloadTable* t = DownloadTableOf(pdev);
  if (!t) return;
  for (ULONG i = 0; i < t->count; ++i) {
    DownloadedFont& r = t->records[i];
    r.lastPage = 0;
    r.selected = 0;
    r.lruNext = r.lruPrev = kNone;
    ForgetGlyphs(&r);
  }
}

// After this, a font not used on the current page can be evicted again.
void ClearSelectedFlags(DriverPdev* pdev) {
  DownloadTable* t = DownloadTableOf(pdev);
  if (!t) return;
  for (ULONG i = 0; i < t->count; ++i) t->records[i].selected = 0;
}

void FreeDownloadedFonts(DriverPdev* pdev) {
  DownloadTable* t = DownloadTableOf(pdev);
  if (t) {
    for (ULONG i = 0; i < t->count; ++i) {
      BYTE* data = t->records[i].trueTypeData;
      if (!data) continue;
      // Page records share one data copy, so every pointer to it is cleared before it is freed; a
      // later pass would otherwise free it a second time. Starting at i is enough, as earlier
      // records are already cleared.
      for (ULONG j = i; j < t->count; ++j)
        if (t->records[j].trueTypeData == data) t->records[j].trueTypeData = nullptr;
      DriverFree(data);
    }
    DriverFree(t);
  }
  pdev->downloadTable = nullptr;
  pdev->lruHead = pdev->lruTail = kNone;
}

void RestartDownloadTable(DriverPdev* pdev) {
  DownloadTable* t = DownloadTableOf(pdev);
  if (!t) return;
  // The budget is worked out only while it is 0 and is then kept.
  if (pdev->dbcsFontMemory == 0 && pdev->keptDevmode) {
    DWORD mb = pdev->keptDevmode->priv.pdMemoryMB;
    if (pdev->modelW26[0] & 0x0200) mb /= 2;
    // The budget is an eighth of the memory: 16 gives 2097152 bytes, or half of that when the
    // model flag halves the 16 to 8.
    pdev->dbcsFontMemory = mb * 131072u;
  }
  ULONGLONG charged = 0;
  bool dbcs = false;
  for (ULONG i = 0; i < t->count; ++i) {
    charged += t->records[i].charge;
    dbcs = dbcs || t->records[i].dbcs;
  }
  // The table is rebuilt only when it holds a double-byte font and the charges of all records
  // together have reached the budget.
  if (!dbcs || charged < pdev->dbcsFontMemory) return;
  // Removals go only into a job that is open: a new job starts with none of the old
  // fonts, and nothing may precede its header.
  if (pdev->pageFlags & kJobHeaderWritten) {
    if (pdev->outputLanguage == kLanguagePclXl) {
      for (ULONG i = 0; i < t->count; ++i) {
        if (t->records[i].lastPage == 0) continue;
        XlSoftFontName(pdev, t->records[i].fontId);
        XlOperator(pdev, xl::kRemoveFont);
      }
    } else {
      // One PCL5 command deletes all soft fonts, while PCL XL has to remove them one by one by
      // name. Both come before the table is freed, since the names are taken from the records.
      WriteSpoolText(pdev, "\x1B*c0F");
    }
  }
  FreeDownloadedFonts(pdev);
  // Without a new table nothing is downloaded: every mapping fails and text goes another
  // way.
  auto* fresh = static_cast<DownloadTable*>(DriverAlloc(kDownloadTableSize));
  if (fresh) {
    memset(fresh, 0, kDownloadTableSize);
    fresh->freeSlots = WORD(kGrowth);
  }
  pdev->downloadTable = fresh;
  // The ids start over with the empty table, so the selection, text record and list ends are reset
  // below; they would otherwise refer to records that are gone.
  pdev->nextFontId = kSoftFontIdBase;
  ClearSelection(pdev);
  pdev->deferredFontId = kNone;
  pdev->textFontRecord = kNone;
  pdev->lruHead = pdev->lruTail = kNone;
}
