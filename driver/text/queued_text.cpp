// Queued text of halftoned-tile pages (see queued_text.h): the runs of a colour page kept
// with the glyph bitmaps the engine renders, written after each band as PCL text over the
// raster (in the device font that stands in for a TrueType font, else in PCL bitmap soft
// fonts), or drawn into the band when a later drawing overlaps them.
#include "driver/text/queued_text.h"

#include <cstring>

#include "driver/alloc.h"
#include "driver/bodies.h"
#include "driver/draw/brush_selection.h"
#include "driver/draw/brushes.h"
#include "driver/fonts/device_faces.h"
#include "driver/fonts/device_fonts.h"
#include "driver/fonts/download.h"
#include "driver/fonts/lengths.h"
#include "driver/output/spool.h"
#include "driver/pcl5/print_model.h"
#include "driver/raster/banding.h"
#include "driver/services.h"
#include "driver/text/font_selection.h"
#include "driver/text/glyph_clip.h"
#include "driver/text/pcl5_text.h"
#include "driver/text/substitution.h"

namespace {

// Text runs wait in a linked list on the device state, and each realized font has a record holding
// its rendered glyph bitmaps. QueueDeviceText adds runs, ReplayQueuedText writes out those not yet
// drawn into a band and removes them, and RasterizeOverlappedText draws runs into the current band
// before another drawing reaches them. Runs refer to their font record by id. Positions are stored
// in page rows, so band-relative input has bandTop added on entry and subtracted again when drawn.
// FreeQueuedText releases both lists.
constexpr WORD kUnknown = 0xFFFF;
constexpr WORD kBandDrawn = 0x0004;
// The 32 header words of four bytes each; the extra rectangles start here.
constexpr ULONG kHeaderBytes = 128;
// Upper limit for one character-data escape, its 16-byte or 2-byte header included, so the byte
// count always fits the SHORT that WriteEscape takes.
constexpr ULONG kPieceBytes = 16384;

// The node and its pixel rows are one allocation, and Bits() counts from the node's own address,
// so a copy of the struct alone would lose its pixels. Rows are one bit per dot, leftmost dot in
// the high bit, padded to whole bytes.
struct QueuedGlyphBitmap {
  DWORD handle;
  LONG originX, originY;
  LONG width, height;
  LONG advance;
  DWORD bitsOffset;  // 32: the rows follow the node
  QueuedGlyphBitmap* next;
  const BYTE* Bits() const { return reinterpret_cast<const BYTE*>(this) + bitsOffset; }
  // Rounds up to whole bytes: a width of 9 gives 2.
  ULONG RowBytes() const { return (ULONG(width) + 7) / 8; }
};
// Holds only where pointers take four bytes, like the list links kept in DWORDs below.
static_assert(sizeof(QueuedGlyphBitmap) == 32);

// One per font id, shared by the runs of that font. It keeps what replay needs, since the engine's
// FONTOBJ is not stored. The lengths are in device dots, after the font's transform.
struct RealizedFontRecord {
  DWORD fontId;
  WORD ascent, maxIncrement, descent, width, em;
  FLOAT xform[6];
  // Goes into the selection string when the run is written in a device font.
  LONG height;
  char faceName[16];
  DWORD dbcs;
  QueuedGlyphBitmap* glyphs;
  RealizedFontRecord* next;
};
static_assert(sizeof(RealizedFontRecord) == 72);

// QueuedTextItem: a header of 32 words, then the extra rectangles, the glyph placements
// and the codes of device text. Its y coordinates are page rows.
enum Word : ULONG {
  kFontId = 0,
  // Rectangles take four consecutive words, left, top, right, bottom, so this one covers words 1
  // to 4 and the next starts at 5.
  kBackground = 1,
  // The background cut to the clip; its bottom decides when a run drawn into bands is finished.
  kClipped = 5,
  kClip = 9,
  kOpaque = 13,
  kOpaqueColor = 17,
  kForeColor = 18,
  kExtraCount = 19,
  kGlyphCount = 20,
  // Nonzero once the run is in the raster. Replay then skips it, and later bands draw the rest of
  // it.
  kRasterized = 21,
  // The band that last drew the run, so it is not drawn twice in one band; 0xFFFFFFFF means none
  // yet.
  kLastBand = 22,
  kDeviceText = 23,
  kFontIndex = 24,
  kItalic = 25,
  kBold = 26,
  kPlaceholder = 27,
  // This and the next two are byte offsets from the start of the item. The extra offset stays 0
  // when there are no extras.
  kExtraOffset = 28,
  kPlacementOffset = 29,
  kCodeOffset = 30,
  kNext = 31,
};
struct QueuedTextItem {
  DWORD w[32];
  // Treats the last header word as a pointer, which again needs four-byte pointers.
  QueuedTextItem*& Next() { return *reinterpret_cast<QueuedTextItem**>(&w[kNext]); }
  RECTL& Rect(ULONG word) { return *reinterpret_cast<RECTL*>(&w[word]); }
  RECTL* Extras() { return reinterpret_cast<RECTL*>(reinterpret_cast<BYTE*>(this) + w[kExtraOffset]); }
  DWORD* Placements() { return reinterpret_cast<DWORD*>(reinterpret_cast<BYTE*>(this) + w[kPlacementOffset]); }
  BYTE* Codes() { return reinterpret_cast<BYTE*>(this) + w[kCodeOffset]; }
};
static_assert(sizeof(QueuedTextItem) == kHeaderBytes);

// An all-zero rectangle stands for no rectangle throughout: it ends the caller's list of extras
// and marks an absent opaque rectangle.
bool AllZero(const RECTL& r) { return !r.left && !r.top && !r.right && !r.bottom; }
// Works on a copy of the first rectangle and relies on the intersection being all zero when the
// two share nothing.
bool Meets(RECTL a, const RECTL& b) {
  IntersectRectInPlace(&a, &b);
  return !AllZero(a);
}
// A shared edge does not count as inside.
bool StrictlyInside(const RECTL& a, const RECTL& in) {
  return a.left > in.left && a.top > in.top && a.right < in.right && a.bottom < in.bottom;
}

RealizedFontRecord* FindRecord(DriverPdev* p, DWORD id) {
  for (auto* r = static_cast<RealizedFontRecord*>(p->realizedFonts); r; r = r->next)
    if (r->fontId == id) return r;
  return nullptr;
}

const QueuedGlyphBitmap* FindBitmap(const RealizedFontRecord* r, DWORD handle) {
  for (const QueuedGlyphBitmap* g = r->glyphs; g; g = g->next)
    if (g->handle == handle) return g;
  return nullptr;
}

// Measures a font-unit vector after the transform, so rotated text gives the same positive length
// as upright text. The result is held to 0 to 65535, and a failed transform gives 0.
WORD Length(XFORMOBJ* xform, LONG x, LONG y) {
  POINTL in{x, y}, out{0, 0};
  if (!XFORMOBJ_bApplyXform(xform, XF_LTOL, 1, &in, &out)) return 0;
  LONG n = IntHypot(out.x, out.y);
  return WORD(n < 0 ? 0 : n > 0xFFFF ? 0xFFFF : n);
}

RealizedFontRecord* MakeRecord(DriverPdev* p, FONTOBJ* font, IFIMETRICS* ifi, XFORMOBJ* xform,
                               const TextRunInfo* run) {
  // Running out of memory is the only failure; the steps below leave zeros where the engine gives
  // nothing.
  auto* r = static_cast<RealizedFontRecord*>(DriverAlloc(sizeof(RealizedFontRecord)));
  if (!r) return nullptr;
  memset(r, 0, sizeof *r);
  r->fontId = font->iUniq;
  r->ascent = Length(xform, 0, ifi->fwdWinAscender);
  r->maxIncrement = Length(xform, 0, ifi->fwdMaxCharInc);
  r->descent = Length(xform, 0, ifi->fwdWinDescender);
  r->em = Length(xform, 0, ifi->fwdUnitsPerEm);
  r->width = Length(xform, ifi->fwdAveCharWidth, 0);
  // For a fixed-pitch font the advance of one real glyph replaces the average width. fxD counts
  // sixteenths of a dot, so 600 becomes 37.
  if (ifi->jWinPitchAndFamily & 1) {
    HGLYPH g = 3;
    GLYPHDATA* d = nullptr;
    if (FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &g, reinterpret_cast<PVOID*>(&d)) == 1 && d)
      r->width = WORD(d->fxD / 16);
  }
  XFORML m{};
  // On failure the matrix stays zero. The printing loops then see xform[0] as not positive and set
  // the vertical position anew for each glyph.
  if (XFORMOBJ_iGetXform(xform, &m) != DDI_ERROR) {
    r->xform[0] = m.eM11, r->xform[1] = m.eM12, r->xform[2] = m.eM21;
    r->xform[3] = m.eM22, r->xform[4] = m.eDx, r->xform[5] = m.eDy;
  }
  // The height computation is handed the live textXform, so its six values are put back afterwards
  // and measuring leaves the text state as it was.
  FLOAT saved[6];
  memcpy(saved, p->textXform, sizeof saved);
  r->height = ComputeFontHeight(p, font, p->textXform, 0, run);
  memcpy(p->textXform, saved, sizeof saved);
  if (ifi->dpwszFaceName) {
    // dpwszFaceName is a byte offset from the start of the metrics, not an index of characters.
    const auto* name = reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFaceName);
    WCHAR face[16] = {};
    // At most 15 characters are taken so that the last element stays zero and the name is always
    // terminated.
    for (int k = 0; k < 15 && name[k]; ++k) face[k] = name[k];
    UnicodeToAnsi(r->faceName, face, 16);
    r->faceName[15] = 0;
  }
  r->dbcs = DWORD(IsDbcsFont(font));
  r->next = static_cast<RealizedFontRecord*>(p->realizedFonts);
  p->realizedFonts = r;
  return r;
}

// The glyph's bitmap in the record (made from the engine's bits the first time). A glyph
// whose size or origin the soft-font descriptor's 16-bit fields cannot carry is refused:
// the run is then drawn by the engine.
bool AddQueuedGlyphBitmap(RealizedFontRecord* r, FONTOBJ* font, HGLYPH handle) {
  // A glyph used again, in this run or a later one, costs no second bitmap.
  if (FindBitmap(r, handle)) return true;
  GLYPHDATA* d = nullptr;
  if (FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &handle, reinterpret_cast<PVOID*>(&d)) != 1 || !d || !d->gdf.pgb)
    return false;
  const GLYPHBITS* gb = d->gdf.pgb;
  // Only double-byte fonts with simulated bold are thickened here, and a glyph without pixels
  // stays empty instead of growing to 2 by 2.
  const bool bold = r->dbcs && (font->flFontType & FO_SIM_BOLD) && gb->sizlBitmap.cx > 0 && gb->sizlBitmap.cy > 0;
  const LONG grow = bold ? 2 : 0;
  // The sums are made in 64 bits so that adding the bold margin cannot overflow before the range
  // check. A bold 10 by 12 glyph becomes 12 by 14.
  const int64_t w = int64_t(gb->sizlBitmap.cx) + grow, h = int64_t(gb->sizlBitmap.cy) + grow;
  if (gb->sizlBitmap.cx < 0 || gb->sizlBitmap.cy < 0 || w > 0x7FFF || h > 0x7FFF || gb->ptlOrigin.x < -0x7FFF ||
      gb->ptlOrigin.x > 0x7FFF || gb->ptlOrigin.y < -0x7FFF || gb->ptlOrigin.y > 0x7FFF)
    return false;
  // With both sides at most 32767 this is at most 4096 times 32767 bytes, so the cast to ULONG
  // below loses nothing.
  const uint64_t rowBytes = (uint64_t(w) + 7) / 8, size = rowBytes * uint64_t(h);
  auto* g = static_cast<QueuedGlyphBitmap*>(DriverAlloc(ULONG(sizeof(QueuedGlyphBitmap) + size)));
  if (!g) return false;
  // The copy loops only set bits, so the rows must start out zero.
  memset(g, 0, size_t(sizeof(QueuedGlyphBitmap) + size));
  g->handle = handle;
  g->originX = gb->ptlOrigin.x;
  g->originY = gb->ptlOrigin.y;
  g->width = LONG(w);
  g->height = LONG(h);
  g->advance = d->fxD / 16;
  g->bitsOffset = sizeof(QueuedGlyphBitmap);
  BYTE* out = reinterpret_cast<BYTE*>(g) + g->bitsOffset;
  const ULONG inRow = (ULONG(gb->sizlBitmap.cx) + 7) / 8;
  // Double-byte bold: the OR of the glyph at the nine offsets 0 to 2 dots apart.
  for (LONG dy = 0; dy <= grow; ++dy)
    for (LONG dx = 0; dx <= grow; ++dx)
      for (LONG y = 0; y < gb->sizlBitmap.cy; ++y)
        for (LONG x = 0; x < gb->sizlBitmap.cx; ++x)
          if (gb->aj[y * inRow + x / 8] & (0x80 >> (x % 8))) {
            // Without bold there is one pass at offset 0, a plain copy. With bold, a dot in column
            // 7 shifted by 2 lands in column 9: byte 1, bit 0x40.
            LONG ox = x + dx, oy = y + dy;
            out[oy * rowBytes + ox / 8] |= BYTE(0x80 >> (ox % 8));
          }
  g->next = r->glyphs;
  r->glyphs = g;
  return true;
}

// iSolidColor is 0xFFFFFFFF for a brush that is not solid; that case and a missing brush both give
// colour 0.
ULONG ColorOf(BRUSHOBJ* brush) { return brush && brush->iSolidColor != 0xFFFFFFFF ? brush->iSolidColor : 0; }

void FreeItem(QueuedTextItem* item) { DriverFree(item); }

// Takes the item out of the queue; the item that followed it.
QueuedTextItem* Unlink(DriverPdev* p, QueuedTextItem* item) {
  // Walking the address of each link lets the head and a middle item be removed the same way.
  auto** link = reinterpret_cast<QueuedTextItem**>(&p->queuedText);
  while (*link && *link != item) link = &(*link)->Next();
  // Must be read before the item is freed.
  QueuedTextItem* next = item->Next();
  if (*link) *link = next;
  FreeItem(item);
  return next;
}

}  // namespace

// Frees every item and record, and clears both heads so that a second call finds nothing. Since
// items name their record by id, neither list needs the other while it is freed.
void FreeQueuedText(DriverPdev* pdev) {
  for (auto* r = static_cast<RealizedFontRecord*>(pdev->realizedFonts); r;) {
    RealizedFontRecord* next = r->next;
    for (QueuedGlyphBitmap* g = r->glyphs; g;) {
      QueuedGlyphBitmap* following = g->next;
      DriverFree(g);
      g = following;
    }
    DriverFree(r);
    r = next;
  }
  for (auto* item = static_cast<QueuedTextItem*>(pdev->queuedText); item;) {
    QueuedTextItem* next = item->Next();
    FreeItem(item);
    item = next;
  }
  pdev->realizedFonts = pdev->queuedText = nullptr;
}

// TRUE means the run is dealt with here; FALSE leaves it to the engine. The glyphs are walked
// twice: first to render and count them, then, once the item's size is known, to store their
// positions.
BOOL QueueDeviceText(DriverPdev* p, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                     BRUSHOBJ* fore, BRUSHOBJ* back, const TextRunInfo* run) {
  // Only colour pages replay their queue: the engine draws the text of any other.
  if (!p->colorJob || !text || !font || !p->bandSurfObj) return FALSE;
  IFIMETRICS* ifi = FONTOBJ_pifi(font);
  XFORMOBJ* xform = FONTOBJ_pxoGetXform(font);
  if (!ifi || !xform) return FALSE;
  const LONG bandRows = p->bandSurfObj->sizlBitmap.cy;
  const RECTL b = text->rclBkGround;
  RECTL clipBounds{0, 0, 0, 0};
  const bool clipRect = clip && (clip->iDComplexity == DC_RECT || clip->iDComplexity == DC_COMPLEX);
  // A rectangular clip that cuts the run at the left or right is refused. A cut at the top or
  // bottom is accepted only at a band edge, where the neighbouring band carries the rest.
  if (clip && clip->iDComplexity == DC_RECT) {
    RECTL c = b;
    IntersectRectInPlace(&c, &clip->rclBounds);
    if (c.left != b.left || c.right != b.right) return FALSE;
    // In band 3 with bandTop 200, a run starting at row -5 and cut at 0 is accepted, since those
    // rows belong to the band above. In the first band the same run is refused.
    if (c.top != b.top &&
        !(b.top < 0 && p->currentBand != 0 && p->currentBand != 1 && b.top >= -LONG(p->bandTop)))
      return FALSE;
    if (c.bottom != b.bottom && !(c.bottom == bandRows && p->currentBand != 0 && p->currentBand != p->bandCount &&
                                  b.bottom <= LONG(p->bandTop) + bandRows))
      return FALSE;
  }
  if (clipRect) clipBounds = clip->rclBounds;

  // A record made here stays in the list even if the run is refused further down, and serves the
  // font's next run.
  RealizedFontRecord* record = FindRecord(p, font->iUniq);
  if (!record && !(record = MakeRecord(p, font, ifi, xform, run))) return FALSE;

  // The caller's rectangles stay as they are for the engine, should queuing fail: the
  // clip works on copies.
  ULONG extras = 0;
  while (extra && !AllZero(extra[extras])) ++extras;
  // Bounds 16 * extras, so the size arithmetic below cannot overflow on it.
  if (extras > 0xFFFF) return FALSE;
  RECTL opaqueCopy = opaque ? *opaque : RECTL{0, 0, 0, 0};
  // One element more than needed, zeroed, keeps the list's end marker in the copy and gives a
  // valid block when there are no extras.
  auto* extraCopy = static_cast<RECTL*>(DriverAlloc((extras + 1) * sizeof(RECTL)));
  if (!extraCopy) return FALSE;
  memset(extraCopy, 0, (extras + 1) * sizeof(RECTL));
  if (extras) memcpy(extraCopy, extra, extras * sizeof(RECTL));

  // The glyphs: one array, or the engine's batches.
  ULONG glyphs = 0;
  bool ok = true;
  // Bounds the batch, then makes sure each of its glyphs has a bitmap. The first refused glyph
  // clears ok, which ends the work and sends the whole run back to the engine.
  auto batch = [&](STROBJ* s, ULONG n, GLYPHPOS* gp, bool rects) {
    ULONG first = 1, last = n;
    ComputeTextBounds(p, clip, s, font, rects ? extraCopy : nullptr, rects && opaque ? &opaqueCopy : nullptr, &first,
                      &last, run);
    for (ULONG k = 0; k < n && ok; ++k) ok = AddQueuedGlyphBitmap(record, font, gp[k].hg);
    glyphs += n;
  };
  if (text->pgp) {
    batch(text, text->cGlyphs, text->pgp, true);
  } else {
    // Each batch needs a STROBJ with its own glyph count and positions, while the original must
    // stay untouched as the object being enumerated.
    STROBJ copy = *text;
    STROBJ_vEnumStart(text);
    bool rects = true;
    for (bool more = true; more && ok;) {
      ULONG n = 0;
      GLYPHPOS* gp = nullptr;
      more = STROBJ_bEnum(text, &n, &gp);
      if (!n || !gp) break;
      copy.cGlyphs = n;
      copy.pgp = gp;
      batch(&copy, n, gp, rects);
      // Only the first batch gets the rectangles, so they are processed once per run.
      rects = false;
    }
  }
  // Each glyph takes 14 bytes, 12 for the placement and 2 for the code; the limit keeps the item's
  // size within 32 bits.
  if (!ok || glyphs > (0xFFFFFFFFu - kHeaderBytes - 16 * extras) / 14) {
    DriverFree(extraCopy);
    return FALSE;
  }
  if (glyphs == 0) {
    DriverFree(extraCopy);
    return TRUE;
  }

  // Device text: the run goes in the device font that stands in for its TrueType font,
  // with the value the font's selection string takes for its size.
  DeviceFontTableView view;
  // Stays null for a run that goes out as bitmaps; below it decides whether codes are stored.
  const DeviceFontEntry* entry = nullptr;
  LONG placeholder = 0;
  if (run && run->substituted) {
    entry = RunFontEntry(p, run->fontIndex, &view);
    char selection[kSelectStringSize];
    if (entry &&
        GetFontSelectString(p, selection, sizeof selection, kSelectionString, LONG(run->fontIndex) - 1, record->height)) {
      const SelectionTemplate t = ParseSelection(selection, entry->charSet);
      // The mode comes from the parsed selection string. A negative mode means no value has to be
      // filled in, and the placeholder stays 0.
      if (t.mode >= 0) placeholder = ComputeFontHeight(p, font, nullptr, t.mode, run);
    }
    if (!entry || placeholder < 0) {
      DriverFree(extraCopy);
      return FALSE;
    }
  }

  // With one extra rectangle and three glyphs this is 128 + 16 + 36 + 6 = 186 bytes. Two bytes per
  // code are reserved even if the font takes single bytes.
  const ULONG size = kHeaderBytes + 16 * extras + 12 * glyphs + 2 * glyphs;
  auto* item = static_cast<QueuedTextItem*>(DriverAlloc(size));
  if (!item) {
    DriverFree(extraCopy);
    return FALSE;
  }
  memset(item, 0, size);
  const LONG top = LONG(p->bandTop);
  // Moves a rectangle from band rows to page rows. An all-zero one is returned as it is, or adding
  // bandTop would turn the mark for "none" into a real rectangle.
  auto page = [&](RECTL r) {
    if (AllZero(r)) return r;
    r.top += top, r.bottom += top;
    return r;
  };
  item->w[kFontId] = font->iUniq;
  item->Rect(kBackground) = page(b);
  RECTL clipped = b;
  if (clipRect) IntersectRectInPlace(&clipped, &clipBounds);
  item->Rect(kClipped) = page(clipped);
  if (clipRect) {
    RECTL c = page(clipBounds);
    // A clip ending exactly on the band's last row is taken to continue in later bands, so it is
    // extended to the end of the printable page.
    if (p->bandCount > 1 && clipBounds.bottom == p->bandSurfObj->sizlBitmap.cy)
      c.bottom = LONG(p->pageFormat.printableHeight);
    item->Rect(kClip) = c;
  }
  if (opaque) item->Rect(kOpaque) = page(opaqueCopy);
  item->w[kOpaqueColor] = ColorOf(back);
  item->w[kForeColor] = ColorOf(fore);
  item->w[kExtraCount] = extras;
  item->w[kGlyphCount] = glyphs;
  item->w[kLastBand] = 0xFFFFFFFF;
  if (extras) item->w[kExtraOffset] = kHeaderBytes;
  item->w[kPlacementOffset] = kHeaderBytes + 16 * extras;
  item->w[kCodeOffset] = item->w[kPlacementOffset] + 12 * glyphs;
  RECTL* outExtra = reinterpret_cast<RECTL*>(reinterpret_cast<BYTE*>(item) + kHeaderBytes);
  for (ULONG k = 0; k < extras; ++k) outExtra[k] = page(extraCopy[k]);
  DriverFree(extraCopy);
  DWORD* place = item->Placements();
  ULONG at = 0;
  auto placeBatch = [&](ULONG n, GLYPHPOS* gp) {
    for (ULONG k = 0; k < n; ++k, ++at) {
      // With a fixed increment only the batch's first position is used: a start at 100 and an
      // increment of 12 put the third glyph at 124.
      LONG x = text->ulCharInc ? gp[0].ptl.x + LONG(k * text->ulCharInc) : gp[k].ptl.x;
      LONG y = text->ulCharInc ? gp[0].ptl.y : gp[k].ptl.y;
      // Three words per glyph: handle, x and page row. Signed positions go through DWORD and are
      // cast back to LONG when read.
      place[3 * at] = gp[k].hg;
      place[3 * at + 1] = DWORD(x);
      place[3 * at + 2] = DWORD(y + top);
    }
  };
  if (text->pgp) {
    placeBatch(text->cGlyphs, text->pgp);
  } else {
    // The first pass used up the enumeration, so it must be restarted.
    STROBJ_vEnumStart(text);
    for (bool more = true; more && at < glyphs;) {
      ULONG n = 0;
      GLYPHPOS* gp = nullptr;
      more = STROBJ_bEnum(text, &n, &gp);
      if (!n || !gp) break;
      // Holds the second pass to the counted number, so it cannot write past the placements.
      placeBatch(n < glyphs - at ? n : glyphs - at, gp);
    }
  }
  if (entry) {
    item->w[kDeviceText] = 1;
    item->w[kFontIndex] = run->fontIndex;
    item->w[kItalic] = (font->flFontType & FO_SIM_ITALIC) ? 1 : 0;
    item->w[kBold] = run->simulatedBold ? 1 : 0;
    item->w[kPlaceholder] = DWORD(placeholder);
    // The codes: characters of a font bound to no symbol set and double-byte codes (first
    // byte low) as 16-bit values, else bytes.
    BYTE* codes = item->Codes();
    const WCHAR* chars = text->pwszOrg;
    for (ULONG k = 0; k < glyphs; ++k) {
      // Without source characters, or beyond their number, the glyph handle itself is used as the
      // character.
      const WCHAR ch = chars && k < text->cGlyphs ? chars[k] : WCHAR(place[3 * k]);
      WORD code = 0;
      if (entry->charSet == 1) {
        code = ch;
      } else if (IsDbcsCharset(entry->charSet)) {
        code = DbcsDeviceCode(entry->charSet, ch);
      } else {
        // Single-byte codes are packed at k and 16-bit ones at 2 * k, so PrintQueuedDeviceText
        // must pick its stride by the same character-set test.
        codes[k] = DeviceByteCode(p, ch);
        continue;
      }
      memcpy(codes + 2 * k, &code, 2);
    }
  }
  // Added at the tail, because replay and rasterizing keep the order in which the runs were drawn.
  auto** link = reinterpret_cast<QueuedTextItem**>(&p->queuedText);
  while (*link) link = &(*link)->Next();
  *link = item;

  // The same glyphs at the same places already drawn into the band: this run is too.
  for (auto* other = static_cast<QueuedTextItem*>(p->queuedText); other && other != item && !item->w[kRasterized];
       other = other->Next()) {
    if (other->w[kFontId] != item->w[kFontId] || !other->w[kRasterized]) continue;
    const DWORD* theirs = other->Placements();
    bool all = true;
    // Order does not matter and the other run may hold more glyphs: each glyph of this run must be
    // found there with the same handle, x and page row.
    for (ULONG k = 0; k < glyphs && all; ++k) {
      bool found = false;
      for (ULONG j = 0; j < other->w[kGlyphCount] && !found; ++j)
        found = !memcmp(&place[3 * k], &theirs[3 * j], 12);
      all = found;
    }
    if (all) item->w[kRasterized] = 1;
  }
  return TRUE;
}

namespace {

// The bitmap soft font of a record's page: made and its 68-byte descriptor sent when the
// printer does not hold it; then selected. -1 when no record can be made.
int PageFont(DriverPdev* p, const RealizedFontRecord* r, int index) {
  DownloadedFont* d = DownloadedFontAt(p, ULONG(index));
  if (!d) return -1;
  // The font is already in force, so nothing is selected again; only its page and use marks are
  // renewed.
  if (d->lastPage && p->selectedFontId == SHORT(d->fontId)) {
    // The id that later download escapes act on and the font that prints are separate printer
    // states, so each is tracked by itself.
    if (p->definedFontId != SHORT(d->fontId)) {
      WriteEscape(p, '*', 'c', 'D', SHORT(d->fontId));
      p->definedFontId = SHORT(d->fontId);
    }
    d->lastPage = p->pageCount;
    d->selected = 1;
    return index;
  }
  // A record without a last page counts as not held by the printer, so its descriptor goes out
  // again.
  if (!d->lastPage) d->flags = BYTE(d->flags & ~kFontHeaderSent);
  if (!(d->flags & kFontHeaderSent)) {
    // A new descriptor starts an empty font, so every glyph must be marked as not sent.
    memset(d->codeMap, 0, sizeof d->codeMap);
    WriteEscape(p, '*', 'c', 'D', SHORT(d->fontId));
    // The announced 68 must equal the size of the array written below, or the printer would read
    // the following data wrongly.
    WriteSpoolText(p, "\x1B)s68W");
    BYTE h[68] = {};
    // Descriptor words go out high byte first.
    auto put16 = [&](int at, LONG v) {
      h[at] = BYTE(v >> 8);
      h[at + 1] = BYTE(v);
    };
    const LONG res = p->resolution ? p->resolution : 300;
    put16(0, 68);
    h[2] = 20;
    h[3] = 2;
    put16(6, r->ascent);
    put16(8, r->maxIncrement);
    put16(10, r->ascent + r->descent);
    h[13] = 1;
    put16(14, 629);
    // The pitch is given in quarter dots.
    put16(16, r->width * 4);
    // Converts the em from dots to whole points before scaling: 50 dots at 300 per inch are 12
    // points, so this field gets 48 and the next 36.
    put16(18, (LONG(r->em) * 72 / res) * 4);
    put16(20, (LONG(r->em) * 72 / res) * 3);
    h[25] = 254;
    put16(38, 255);
    memcpy(h + 48, r->faceName, strnlen(r->faceName, 16));
    put16(64, res);
    put16(66, res);
    WriteSpool(p, h, sizeof h);
    d->flags = BYTE(d->flags | kFontHeaderSent);
    ChargeFontMemory(p, d, 64);
  }
  p->selectedFontId = p->definedFontId = SHORT(d->fontId);
  d->lastPage = p->pageCount;
  d->selected = 1;
  TouchDownloadedFont(p, ULONG(index));
  WriteEscape(p, '*', 'c', 'D', SHORT(d->fontId));
  WriteEscape(p, '(', '0', 'X', SHORT(d->fontId));
  // The soft font has replaced whatever was selected, so the next device-font run must not take
  // its own font as still in force.
  p->textCache = kUnknown;
  p->selectedDeviceFont = -1;
  return index;
}

// The first record of a realized font's download, made when there is none.
int FontDownload(DriverPdev* p, const RealizedFontRecord* r) {
  DownloadTable* t = DownloadTableOf(p);
  if (t)
    for (ULONG i = 0; i < t->count; ++i)
      if (t->records[i].engineUniq == r->fontId && (t->records[i].kind & kBitmapRecord)) return int(i);
  // The queue keeps only the font's id, so a zeroed FONTOBJ carrying that id is enough to open the
  // download.
  FONTOBJ stand{};
  stand.iUniq = r->fontId;
  return NewDownloadedFont(p, &stand, 0, BYTE(r->dbcs));
}

// The page record of a glyph page, made after the first when none holds it; -1 when the
// table cannot grow.
int PageRecord(DriverPdev* p, int first, const RealizedFontRecord* r, WORD page) {
  int j = first;
  // The page records of a font form a ring through nextPage. The step limit ends the walk even if
  // the ring never returns to its start.
  for (ULONG steps = 0; DownloadTableOf(p) && steps <= DownloadTableOf(p)->count; ++steps) {
    DownloadedFont* d = DownloadedFontAt(p, ULONG(j));
    if (!d) break;
    if (d->glyphPage == page) return j;
    j = d->nextPage;
    if (j == first) break;
  }
  DownloadedFont* f = DownloadedFontAt(p, ULONG(first));
  // Page numbers start at 1, so 0 means the first record has no page yet. It takes this one and
  // becomes a ring of one.
  if (f && f->glyphPage == 0) {
    f->glyphPage = page;
    f->nextPage = WORD(first);
    return PageFont(p, r, first);
  }
  int n = AddFontPageRecord(p, ULONG(first));
  if (n < 0) return -1;
  // Looked up by index after the table has grown, instead of keeping a pointer across that call.
  DownloadedFontAt(p, ULONG(n))->glyphPage = page;
  return PageFont(p, r, n);
}

// The caller must already have made d's font the one that character escapes act on. A glyph
// without pixels sends nothing and is only marked in the code map.
void WriteGlyph(DriverPdev* p, DownloadedFont* d, const QueuedGlyphBitmap* g, BYTE code) {
  const ULONG size = g->RowBytes() * ULONG(g->height);
  if (size) {
    ChargeFontMemory(p, d, size + 16);
    WriteEscape(p, '*', 'c', 'E', code);
    const BYTE landscape = p->pdevMark == kPdevMarkLandscape ? 1 : 0;
    const BYTE* bits = g->Bits();
    for (ULONG sent = 0; sent < size;) {
      const bool first = sent == 0;
      const ULONG head = first ? 16 : 2;
      // 20000 bytes go as 16368 behind the 16-byte header and then 3632 behind the 2-byte one; the
      // escapes announce 16384 and 3634.
      const ULONG n = size - sent < kPieceBytes - head ? size - sent : kPieceBytes - head;
      WriteEscape(p, '(', 's', 'W', SHORT(n + head));
      if (first) {
        // The engine's y grows downward and PCL's top offset upward, hence the sign change. The
        // advance is in quarter dots.
        const SHORT left = SHORT(g->originX), topOffset = SHORT(-g->originY), dx = SHORT(g->advance * 4);
        BYTE h[16] = {4, 0, 14, 1, landscape, 0, BYTE(left >> 8), BYTE(left), BYTE(topOffset >> 8), BYTE(topOffset),
                      BYTE(g->width >> 8), BYTE(g->width), BYTE(g->height >> 8), BYTE(g->height), BYTE(dx >> 8),
                      BYTE(dx)};
        WriteSpool(p, h, 16);
      } else {
        // The second byte marks the block as a continuation of the character begun before.
        BYTE h[2] = {4, 1};
        WriteSpool(p, h, 2);
      }
      WriteSpool(p, bits + sent, n);
      sent += n;
    }
  }
  CodeMapSet(d->codeMap, code);
}

int DownloadQueuedGlyphs(DriverPdev* p, const RealizedFontRecord* r, QueuedTextItem* item, int first) {
  const DWORD* place = item->Placements();
  for (ULONG k = 0; k < item->w[kGlyphCount]; ++k) {
    const DWORD handle = place[3 * k];
    // Splits a glyph handle into a font page and a code: handle 0 is page 1, code 32.
    // PrintQueuedGlyphs repeats this split, so the two must change together.
    const BYTE code = BYTE(handle % kGlyphsPerPage + 32);
    const WORD page = WORD(handle / kGlyphsPerPage + 1);
    int j = PageRecord(p, first, r, page);
    if (j < 0) return 0;
    DownloadedFont* d = DownloadedFontAt(p, ULONG(j));
    // PageRecord may return an existing record without making it current, so the id is set here
    // before any character data.
    if (p->definedFontId != SHORT(d->fontId)) {
      WriteEscape(p, '*', 'c', 'D', SHORT(d->fontId));
      p->definedFontId = SHORT(d->fontId);
    }
    // Already in the printer from an earlier run or an earlier glyph of this one.
    if (CodeMapTest(d->codeMap, code)) continue;
    if (const QueuedGlyphBitmap* g = FindBitmap(r, handle)) WriteGlyph(p, d, g, code);
  }
  return 1;
}

// Fills a page rectangle with whatever colour or pattern is selected at the time, so callers
// choose that first.
void Rule(DriverPdev* p, const RECTL& rect) {
  SetCursorX(p, SHORT(rect.left));
  SetCursorY(p, SHORT(rect.top));
  WriteEscape(p, '*', 'c', 'A', SHORT(rect.right - rect.left));
  WriteEscape(p, '*', 'c', 'B', SHORT(rect.bottom - rect.top));
  WriteSpoolText(p, "\x1B*c5P");
}

// What comes before a replayed run's glyphs: the logical operation, the opaque rectangle
// in its colour (a fill, not text: white stays opaque) and the text colour.
void BeginReplayedRun(DriverPdev* p, QueuedTextItem* item) {
  SetPclRop(p, p->watermarkPending ? 0xA8 : 0xFC);
  if (!AllZero(item->Rect(kOpaque))) {
    RealizedBrush brush;
    MakeSolidBrush(p, item->w[kOpaqueColor], &brush);
    if (p->colorJob)
      SelectPclColorBrush(p, &brush, false, 0xCCCC);
    else
      SelectPclMonoBrush(p, &brush, false);
    Rule(p, item->Rect(kOpaque));
  }
  // Comes last because filling the opaque rectangle selects a brush of its own.
  SelectTextColor(p, item->w[kForeColor], p->engineDevice, nullptr);
}

// The extra rectangles follow the glyphs and take the text colour still in force. Forgetting the
// cursor first makes the next positioning explicit.
void EndReplayedRun(DriverPdev* p, QueuedTextItem* item) {
  p->cursorX = p->cursorY = kUnknown;
  RECTL* extras = item->Extras();
  for (ULONG k = 0; k < item->w[kExtraCount]; ++k)
    if (!AllZero(extras[k])) Rule(p, extras[k]);
}

// DownloadQueuedGlyphs must have run for the same item, so that the ring holds every page needed
// here.
void PrintQueuedGlyphs(DriverPdev* p, const RealizedFontRecord* r, QueuedTextItem* item, int first) {
  BeginReplayedRun(p, item);
  const DWORD* place = item->Placements();
  for (ULONG k = 0; k < item->w[kGlyphCount]; ++k) {
    const DWORD handle = place[3 * k];
    SetCursorX(p, SHORT(LONG(place[3 * k + 1])));
    SetCursorY(p, SHORT(LONG(place[3 * k + 2])));
    const WORD page = WORD(handle / kGlyphsPerPage + 1);
    int j = first;
    for (ULONG steps = 0; steps <= DownloadTableOf(p)->count; ++steps) {
      DownloadedFont* d = DownloadedFontAt(p, ULONG(j));
      if (!d || d->glyphPage == page) break;
      j = d->nextPage;
      if (j == first) break;
    }
    // The font escape is written only when the glyph's page differs from the one in force.
    if (DownloadedFont* d = DownloadedFontAt(p, ULONG(j)); d && p->selectedFontId != SHORT(d->fontId)) {
      p->selectedFontId = SHORT(d->fontId);
      WriteEscape(p, '(', '0', 'X', SHORT(d->fontId));
      if (p->deferOutput) p->deferredFontId = SHORT(d->fontId);
    }
    const BYTE code = BYTE(handle % kGlyphsPerPage + 32);
    WriteSpool(p, &code, 1);
    // Printing moves the printer's cursor by the glyph's advance, so the tracked x no longer
    // holds. Unless the transform's first element is positive, y is given up too.
    p->cursorX = kUnknown;
    if (!(r->xform[0] > 0)) p->cursorY = kUnknown;
  }
  EndReplayedRun(p, item);
}

// Selects the device font of a device-text item at the record's height, unless it is in
// force; the selection string takes the item's placeholder value.
void SelectQueuedDeviceFont(DriverPdev* p, QueuedTextItem* item, const RealizedFontRecord* r,
                            const DeviceFontEntry& e) {
  const SHORT index = SHORT(item->w[kFontIndex]);
  // For a font of fixed size the index alone decides; a scalable one must match in height as well.
  if (p->selectedDeviceFont == index && (!e.scalable || p->selectedFontHeight == SHORT(r->height))) return;
  p->selectedFontHeight = SHORT(r->height);
  char selection[kSelectStringSize];
  if (GetFontSelectString(p, selection, sizeof selection, kSelectionString, index - 1, r->height))
    WriteSelection(p, ParseSelection(selection, e.charSet), LONG(item->w[kPlaceholder]));
  // Clears the soft-font ids so that the next bitmap run selects its font again.
  p->selectedFontId = p->definedFontId = p->deferredFontId = -1;
  p->textCache = 0;
  p->selectedDeviceFont = index;
  if (e.charSet != 1) p->currentSymbolSet = 0;
}

// A device-text item written in its device font, glyph by glyph at its placements.
void PrintQueuedDeviceText(DriverPdev* p, const RealizedFontRecord* r, QueuedTextItem* item) {
  DeviceFontTableView view;
  const DeviceFontEntry* e = RunFontEntry(p, item->w[kFontIndex], &view);
  if (!e) return;
  BeginReplayedRun(p, item);
  SelectQueuedDeviceFont(p, item, r, *e);
  const bool dbcs = IsDbcsCharset(e->charSet) != 0;
  const bool italic = item->w[kItalic] != 0, bold = item->w[kBold] != 0;
  // Tracks whether two-byte parsing is switched on, so the escape goes out only when the kind of
  // character changes.
  bool method = false;
  const DWORD* place = item->Placements();
  const BYTE* codes = item->Codes();
  for (ULONG k = 0; k < item->w[kGlyphCount]; ++k) {
    SetCursorX(p, SHORT(LONG(place[3 * k + 1])));
    SetCursorY(p, SHORT(LONG(place[3 * k + 2])));
    PrintDirection(p, r->xform);
    WORD code = 0;
    if (e->charSet == 1 || dbcs) memcpy(&code, codes + 2 * k, 2);
    if (e->charSet == 1) {
      const WCHAR ch = code;
      EmitSymbolSetText(p, &ch, 1, item->w[kFontIndex]);
    } else if (dbcs) {
      if (italic) WriteSpoolText(p, "\x1B(s1S");
      if (bold) WriteSpoolText(p, "\x1B(s5B");
      // The low byte goes first, as stored: code 0xA1B0 is sent as B0 A1. A first byte below 0x80
      // means a single-byte character.
      const BYTE bytes[2] = {BYTE(code), BYTE(code >> 8)};
      const bool twoByte = bytes[0] >= 0x80;
      if (twoByte && !method) WriteSpoolText(p, "\x1B&t38P");
      if (!twoByte && method) WriteSpoolText(p, "\x1B&t0P");
      method = twoByte;
      WriteSpool(p, bytes, twoByte ? 2 : 1);
    } else {
      WriteSpool(p, codes + k, 1);
    }
    // The printer's cursor moved on by the glyph's advance.
    p->cursorX = kUnknown;
    if (!(r->xform[0] > 0)) {
      // Turns the print direction back to 0; PrintDirection sets it again before the next glyph.
      WriteSpoolText(p, "\x1B&a0P");
      p->cursorY = kUnknown;
    }
  }
  // Leaves single-byte parsing on for whatever text follows.
  if (method) WriteSpoolText(p, "\x1B&t0P");
  if (italic) WriteSpoolText(p, "\x1B(s0S");
  if (bold) WriteSpoolText(p, "\x1B(s0B");
  EndReplayedRun(p, item);
}

}  // namespace

// Returns 0 if any run had to be dropped and 1 otherwise. The runs behind a dropped one are still
// written.
int ReplayQueuedText(DriverPdev* p) {
  int result = 1;
  for (auto* item = static_cast<QueuedTextItem*>(p->queuedText); item;) {
    // These are in the raster already, but stay queued because later bands may still need their
    // remaining rows.
    if (item->w[kRasterized]) {
      item = item->Next();
      continue;
    }
    // A run that cannot be written now never can (its band has gone): it is dropped so
    // that it holds up none of the runs behind it.
    const RealizedFontRecord* r = FindRecord(p, item->w[kFontId]);
    bool ok = r != nullptr;
    if (ok && item->w[kDeviceText]) {
      PrintQueuedDeviceText(p, r, item);
    } else if (ok) {
      int first = FontDownload(p, r);
      // Glyphs are downloaded before anything of the run is printed, so a failed download leaves
      // no half-written run.
      ok = first >= 0 && DownloadQueuedGlyphs(p, r, item, first) != 0;
      if (ok) PrintQueuedGlyphs(p, r, item, first);
    }
    if (!ok) result = 0;
    item = Unlink(p, item);
  }
  return result;
}

namespace {

// No clip is passed on, so callers must cut the target to the band first. The page is marked as
// drawn before the outcome is known.
bool Blit(DriverPdev* p, RECTL target, POINTL* source, SURFOBJ* bits, ULONG color, ROP4 rop) {
  BRUSHOBJ brush{};
  brush.iSolidColor = color;
  POINTL origin{0, 0};
  p->pageMarks |= kBandDrawn;
  return EngBitBlt(p->bandSurfObj, bits, nullptr, nullptr, nullptr, &target, source, nullptr, &brush, &origin, rop) !=
         FALSE;
}

// A rectangle in page rows drawn into the band, cut to the band; nothing when none of it
// lies there.
void FillInBand(DriverPdev* p, RECTL r, ULONG color, LONG bandBottom) {
  const LONG top = LONG(p->bandTop);
  r.top -= top, r.bottom -= top;
  RECTL band{0, 0, p->bandSurfObj->sizlBitmap.cx, bandBottom};
  IntersectRectInPlace(&r, &band);
  if (AllZero(r) || r.right <= r.left || r.bottom <= r.top) return;
  // 0xF0F0 copies the brush alone, so no source is needed.
  Blit(p, r, nullptr, nullptr, color, 0xF0F0);
}

// Draws the item into the band; the item to visit next (the queue's first after the item
// was finished and freed).
QueuedTextItem* RasterizeQueuedItem(DriverPdev* p, QueuedTextItem* item, LONG b) {
  const RealizedFontRecord* r = FindRecord(p, item->w[kFontId]);
  if (!r) return item->Next();
  const LONG top = LONG(p->bandTop);
  // A negative b means there is a single band and the whole surface counts; otherwise b is the
  // page row where the band ends.
  const LONG bandBottom = b < 0 ? p->bandSurfObj->sizlBitmap.cy : b - top;
  if (!AllZero(item->Rect(kOpaque))) FillInBand(p, item->Rect(kOpaque), item->w[kOpaqueColor], bandBottom);
  const DWORD* place = item->Placements();
  for (ULONG k = 0; k < item->w[kGlyphCount]; ++k) {
    const QueuedGlyphBitmap* g = FindBitmap(r, place[3 * k]);
    if (!g || g->width <= 0 || g->height <= 0) continue;
    RECTL t{LONG(place[3 * k + 1]) + g->originX, LONG(place[3 * k + 2]) + g->originY - top, 0, 0};
    t.right = t.left + g->width;
    t.bottom = t.top + g->height;
    if (t.bottom <= 0 || t.top >= bandBottom) continue;
    // Every edge is cut to the band, the source point moving with the target.
    POINTL src{0, 0};
    // With bandTop 200, a glyph whose top is page row 195 has t.top -5, so drawing starts at its
    // row 5.
    if (t.top < 0) src.y = -t.top, t.top = 0;
    if (t.left < 0) src.x = -t.left, t.left = 0;
    if (t.bottom > bandBottom) t.bottom = bandBottom;
    if (t.right > p->bandSurfObj->sizlBitmap.cx) t.right = p->bandSurfObj->sizlBitmap.cx;
    if (t.right <= t.left || t.bottom <= t.top) continue;
    HSURF handle = reinterpret_cast<HSURF>(
        EngCreateBitmap(SIZEL{g->width, g->height}, LONG(((g->width + 31) / 8) & ~3), BMF_1BPP, BMF_TOPDOWN, nullptr));
    SURFOBJ* so = handle ? EngLockSurface(handle) : nullptr;
    bool drawn = false;
    if (so) {
      // Copied row by row because glyph rows are padded to bytes and surface rows to four: a width
      // of 33 takes 5 bytes here and 8 there.
      for (LONG y = 0; y < g->height; ++y)
        memcpy(static_cast<BYTE*>(so->pvScan0) + y * so->lDelta, g->Bits() + y * g->RowBytes(), g->RowBytes());
      drawn = Blit(p, t, &src, so, item->w[kForeColor], 0xAAF0);
      EngUnlockSurface(so);
    }
    if (handle) EngDeleteSurface(handle);
    // The item stays unmarked if this was its first band, so replay can still write it.
    if (!drawn) return item->Next();
  }
  RECTL* extras = item->Extras();
  for (ULONG k = 0; k < item->w[kExtraCount]; ++k)
    if (!AllZero(extras[k])) FillInBand(p, extras[k], item->w[kForeColor], bandBottom);
  // Once the band reaches the run's clipped bottom no later band needs it, and it can be freed.
  // The caller's position is then gone, so the queue's head is returned.
  if (b < 0 || b >= item->Rect(kClipped).bottom) {
    Unlink(p, item);
    return static_cast<QueuedTextItem*>(p->queuedText);
  }
  // Rows remain below this band; the mark makes later bands draw them even if nothing overlaps the
  // run there.
  item->w[kRasterized] = 1;
  item->w[kLastBand] = p->currentBand;
  return item->Next();
}

}  // namespace

// Both rectangles are in band rows. A run lying strictly within inner is passed over by the main
// walk.
void RasterizeOverlappedText(DriverPdev* p, const RECTL* rect, const RECTL* inner) {
  if (!p->queuedText || !rect || !p->bandSurfObj) return;
  LONG b = -1;
  if (p->bandCount > 1) {
    POINTL origin;
    TileBandOffset(&origin, p, p->currentBand);
    b = p->bandSurfObj->sizlBitmap.cy + origin.y;
  }
  const LONG top = LONG(p->bandTop);
  RECTL area{rect->left, rect->top + top, rect->right, rect->bottom + top};
  RECTL in{0, 0, 0, 0};
  if (inner) in = RECTL{inner->left, inner->top + top, inner->right, inner->bottom + top};
  auto wants = [&](QueuedTextItem* it) {
    // A run already begun in an earlier band is wanted without any overlap, so it gets completed.
    // The band test keeps restarted walks from drawing it twice and lets them end.
    return (Meets(it->Rect(kClipped), area) || it->w[kRasterized]) && it->w[kLastBand] != p->currentBand;
  };
  // The walk goes on only from the position each drawing returns: a finished item is freed
  // and the walk starts again at the queue's head, which it has shortened.
  for (auto* item = static_cast<QueuedTextItem*>(p->queuedText); item;) {
    if ((inner && StrictlyInside(item->Rect(kClipped), in)) || !wants(item)) {
      item = item->Next();
      continue;
    }
    // The runs queued before it that the drawing also reaches go first, in their order.
    for (auto* before = static_cast<QueuedTextItem*>(p->queuedText); before && before != item;)
      before = wants(before) ? RasterizeQueuedItem(p, before, b) : before->Next();
    item = RasterizeQueuedItem(p, item, b);
  }
}
