// Bitmap soft fonts: page-font headers and glyph bits in PCL5 and PCL XL, within the
// printer-memory budget.
#include "driver/fonts/bitmap_download.h"

#include <cmath>

#include "driver/alloc.h"
#include "driver/output/spool.h"
#include "driver/pclxl/pclxl_encoder.h"

namespace {

// Writes the low 16 bits of v high byte first, the order used in the font data: 300 becomes 01 2C,
// and -1 becomes FF FF.
void PutU16(BYTE* at, ULONG v) {
  at[0] = BYTE(v >> 8);
  at[1] = BYTE(v);
}

// The rounded length of a font-space vector under the font transform, in pixels.
LONG Transformed(XFORMOBJ* xform, LONG x, LONG y) {
  // The origin is transformed along with the vector so that a translation cancels out in the
  // difference.
  POINTL in[2] = {{0, 0}, {x, y}}, out[2] = {};
  // A failed transform counts as length 0, which then goes into the header field being computed.
  if (!XFORMOBJ_bApplyXform(xform, XF_LTOFX, 2, in, out)) return 0;
  double dx = double(out[1].x) - out[0].x, dy = double(out[1].y) - out[0].y;
  // XF_LTOFX yields 28.4 values, hence the 16. A difference of (0, -800) gives 50 pixels; being a
  // length, it is never negative and is the same for rotated text.
  return LONG(std::lround(std::hypot(dx, dy) / 16.0));
}

// The first 16 characters of the face name in the ANSI code page, zero-filled.
void FaceName(const IFIMETRICS* ifi, BYTE* out) {
  // Cleared first, so an early return leaves an empty name and a short one is padded with zeros.
  memset(out, 0, 16);
  if (ifi->dpwszFaceName <= 0 || ULONG(ifi->dpwszFaceName) >= ifi->cjThis) return;
  const auto* name = reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFaceName);
  // The scan stops at the end of the metrics record even if the name has no terminator.
  ULONG room = (ifi->cjThis - ULONG(ifi->dpwszFaceName)) / 2, n = 0;
  while (n < 16 && n < room && name[n]) ++n;
  if (!n) return;
  WCHAR copy[16];
  memcpy(copy, name, n * 2);
  ULONG got = 0;
  // The limit of 16 counts bytes: in a double-byte code page fewer than 16 characters may fit. No
  // terminator is added.
  EngUnicodeToMultiByteN(reinterpret_cast<char*>(out), 16, &got, copy, n * 2);
}

// Ids are handed out from kFirstSoftFontId, so the difference is the index that
// TouchDownloadedFont takes.
int RecordIndex(const DownloadedFont* r) { return int(r->fontId) - kFirstSoftFontId; }

}  // namespace

// Fills h, returns the number of bytes to send and leaves the em height in pixels for the caller's
// memory estimate. The buffer must hold the header of the current language.
ULONG BuildBitmapFontHeader(DriverPdev* pdev, FONTOBJ* font, IFIMETRICS* ifi, XFORMOBJ* xform, BYTE* h,
                            LONG* emPixels) {
  const LONG em = Transformed(xform, 0, ifi->fwdUnitsPerEm);
  *emPixels = em;
  const ULONG dpi = pdev->resolution;
  if (pdev->outputLanguage == kLanguagePclXl) {
    // Only the resolution, stored twice, varies here; the face's own measures are not used in PCL
    // XL.
    const BYTE xlHeader[kBitmapHeaderSizeXl] = {0,   0,   0x02, 0x75, 254, 0,    1,    0,    'B',  'R',  0,    0,
                                                0,   4,   BYTE(dpi >> 8), BYTE(dpi), BYTE(dpi >> 8), BYTE(dpi),
                                                0xFF, 0xFF, 0, 0, 0, 0};
    memcpy(h, xlHeader, sizeof xlHeader);
    return kBitmapHeaderSizeXl;
  }
  memset(h, 0, kBitmapHeaderSizePcl5);
  const LONG baseline = Transformed(xform, 0, ifi->fwdWinAscender);
  PutU16(h + 0, kBitmapHeaderSizePcl5);
  h[2] = 20;
  h[3] = 2;
  PutU16(h + 6, ULONG(baseline));
  PutU16(h + 8, ULONG(Transformed(xform, ifi->fwdMaxCharInc, 0)));
  // The cell's height is the ascender plus the descender, each rounded on its own: 41 and 10 give
  // 51.
  PutU16(h + 10, ULONG(Transformed(xform, 0, ifi->fwdWinDescender) + baseline));
  h[13] = 1;
  PutU16(h + 14, 629);
  LONG pitch = 0;
  // For a face without the fixed-pitch bit, the advance of glyph 3 sets the pitch. It is rounded
  // from 28.4 to whole pixels, then given in quarters: 200 (12.5 pixels) becomes 13, then 52.
  if (!(ifi->jWinPitchAndFamily & 1)) {
    HGLYPH three = 3;
    GLYPHDATA* data = nullptr;
    if (FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &three, reinterpret_cast<PVOID*>(&data)) == 1 && data)
      pitch = 4 * ((data->fxD + 8) / 16);
  }
  // Used for fixed-pitch faces, and when glyph 3 cannot be had or its advance rounds to 0.
  if (!pitch) pitch = 4 * Transformed(xform, ifi->fwdAveCharWidth, 0);
  PutU16(h + 16, ULONG(pitch));
  // Truncated to whole points: an em of 50 pixels at 300 dpi gives 12, so the next two fields hold
  // 48 and 36.
  const LONG points = dpi ? LONG(LONGLONG(em) * 72 / LONG(dpi)) : 0;
  PutU16(h + 18, ULONG(4 * points));
  PutU16(h + 20, ULONG(3 * points));
  h[25] = 254;
  PutU16(h + 38, 255);
  FaceName(ifi, h + 48);
  PutU16(h + 64, dpi);
  PutU16(h + 66, dpi);
  return kBitmapHeaderSizePcl5;
}

int SendBitmapFontHeader(DriverPdev* pdev, FONTOBJ* font, DownloadedFont* r, IFIMETRICS* ifi, XFORMOBJ* xform) {
  const bool xl = pdev->outputLanguage == kLanguagePclXl;
  const SHORT id = SHORT(r->fontId);
  // Already selected with its header sent: at most the download target has to be switched back,
  // because another font may have been defined since. PCL XL names the font with each glyph, so
  // there only the id is noted.
  if (r->lastPage != 0 && pdev->selectedFontId == id && (r->flags & kFontHeaderSent)) {
    if (pdev->definedFontId != id) {
      if (!xl) WriteEscape(pdev, '*', 'c', 'D', id);
      pdev->definedFontId = id;
    }
    r->selected = 1;
    r->lastPage = pdev->pageCount;
    return 1;
  }
  // A zero lastPage forces the header out again. The code map is then cleared with it, as the new
  // definition holds no glyphs yet.
  if (r->lastPage == 0) r->flags = BYTE(r->flags & ~kFontHeaderSent);
  if (!(r->flags & kFontHeaderSent)) {
    memset(r->codeMap, 0, sizeof r->codeMap);
    BYTE header[kBitmapHeaderSizePcl5];
    LONG em = 0;
    ULONG size = BuildBitmapFontHeader(pdev, font, ifi, xform, header, &em);
    // Asked for before anything is written: an em of 50 reserves 80,000 bytes. On failure the
    // selection is reset, so a later call cannot take the early return above.
    if (!ReserveFontMemory(pdev, r, 32ull * ULONGLONG(em) * ULONGLONG(em))) {
      pdev->selectedFontId = -1;
      return 0;
    }
    if (xl) {
      XlSoftFontName(pdev, r->fontId);
      XlAttrUByte(pdev, xl::kFontFormat, 0);
      XlOperator(pdev, xl::kBeginFontHeader);
      XlAttrUInt16(pdev, xl::kFontHeaderLength, WORD(size));
      XlOperator(pdev, xl::kReadFontHeader);
      XlEmbeddedData(pdev, size);
      WriteSpool(pdev, header, size);
      XlOperator(pdev, xl::kEndFontHeader);
    } else {
      WriteEscape(pdev, '*', 'c', 'D', id);
      // The 68 is fixed text and must equal the size written next, or the printer would misread
      // the bytes that follow.
      WriteSpoolText(pdev, "\x1B)s68W");
      WriteSpool(pdev, header, size);
      pdev->definedFontId = id;
    }
    r->flags |= kFontHeaderSent;
    // The account starts afresh with the header's 64; DownloadBitmapGlyph charges each glyph on
    // top.
    r->charge = 0;
    ChargeFontMemory(pdev, r, 64);
  }
  pdev->selectedFontId = pdev->definedFontId = id;
  r->lastPage = pdev->pageCount;
  r->selected = 1;
  TouchDownloadedFont(pdev, ULONG(RecordIndex(r)));
  // In PCL5 the first command names the font that following glyphs are loaded into, the second
  // selects it for printing.
  if (!xl) {
    WriteEscape(pdev, '*', 'c', 'D', id);
    WriteEscape(pdev, '(', '0', 'X', id);
  }
  return 1;
}

// Thickens a glyph by turning each set pixel into a 3 x 3 block to its right and below, so the
// result is 2 wider and 2 higher. Rows are padded to bytes: a width of 8 takes 1 byte per row in
// and 2 out.
void WidenBitmap(const BYTE* bits, LONG width, LONG height, BYTE* out) {
  const ULONG inRow = ULONG(width + 7) / 8, outRow = ULONG(width + 9) / 8;
  memset(out, 0, size_t(outRow) * ULONG(height + 2));
  for (LONG y = 0; y < height; ++y) {
    const BYTE* row = bits + size_t(y) * inRow;
    for (LONG x = 0; x < width; ++x) {
      if (!(row[x / 8] & (0x80 >> (x % 8)))) continue;
      for (LONG dy = 0; dy < 3; ++dy) {
        BYTE* o = out + size_t(y + dy) * outRow;
        for (LONG dx = 0; dx < 3; ++dx) o[(x + dx) / 8] = BYTE(o[(x + dx) / 8] | (0x80 >> ((x + dx) % 8)));
      }
    }
  }
}

int DownloadBitmapGlyph(DriverPdev* pdev, FONTOBJ* font, HGLYPH glyph, DownloadedFont* r) {
  IFIMETRICS* ifi = FONTOBJ_pifi(font);
  XFORMOBJ* xform = FONTOBJ_pxoGetXform(font);
  if (!ifi || !xform) return 0;
  // The font must be defined before its glyph. This call may itself fetch glyph 3 from the same
  // font object, so it has to come before the fetch whose data is used below.
  if (!SendBitmapFontHeader(pdev, font, r, ifi, xform) || !(r->flags & kFontHeaderSent)) return 0;
  GLYPHDATA* data = nullptr;
  HGLYPH hg = glyph;
  if (FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &hg, reinterpret_cast<PVOID*>(&data)) != 1 || !data ||
      !data->gdf.pgb)
    return 0;
  const GLYPHBITS* gb = data->gdf.pgb;
  LONG width = gb->sizlBitmap.cx, height = gb->sizlBitmap.cy;
  // The glyph headers hold both sizes in 16 bits.
  if (width < 0 || height < 0 || width > 0xFFFF || height > 0xFFFF) return 0;
  const BYTE* bits = gb->aj;
  BYTE* widened = nullptr;
  if (width && height && IsDbcsFont(font) && (font->flFontType & FO_SIM_BOLD)) {
    widened = static_cast<BYTE*>(DriverAlloc(ULONG(width + 9) / 8 * ULONG(height + 2)));
    if (!widened) return 0;
    WidenBitmap(bits, width, height, widened);
    bits = widened;
    width += 2;
    height += 2;
  }
  // Every exit from here on goes through done, so the widened copy is released on failure as well.
  auto done = [&](int result) {
    DriverFree(widened);
    return result;
  };
  const bool xl = pdev->outputLanguage == kLanguagePclXl;
  const ULONG header = xl ? 10 : 16;
  const ULONGLONG d = ULONGLONG(width + 7) / 8 * ULONGLONG(height);
  const ULONGLONG total = header + d;
  // PCL XL sends the glyph as one block with a 16-bit size; PCL5 can split it into pieces.
  if (xl && total >= 65536) return done(0);
  // Codes start at 32 within a page of glyphs. Glyphs a whole page apart share a code, so they
  // need different font records.
  const ULONG code = glyph % kGlyphsPerPage + 32;
  // A glyph without bits sends nothing and is only marked in the code map.
  if (d > 0) {
    if (!ReserveFontMemory(pdev, r, total)) return done(0);
    ChargeFontMemory(pdev, r, ULONG(total));
    // The engine's y runs downwards, so an origin of -30 becomes a top of 30 above the baseline.
    const SHORT left = SHORT(gb->ptlOrigin.x), top = SHORT(-gb->ptlOrigin.y);
    if (xl) {
      XlSoftFontName(pdev, r->fontId);
      XlOperator(pdev, xl::kBeginChar);
      XlAttrUInt16(pdev, xl::kCharCode, WORD(code));
      XlAttrUInt16(pdev, xl::kCharDataSize, WORD(total));
      XlOperator(pdev, xl::kReadChar);
      XlEmbeddedData(pdev, DWORD(total));
      BYTE head[10] = {0, 0, BYTE(left >> 8), BYTE(left), BYTE(top >> 8), BYTE(top)};
      PutU16(head + 6, ULONG(width));
      PutU16(head + 8, ULONG(height));
      WriteSpool(pdev, head, sizeof head);
      for (ULONGLONG at = 0; at < d; at += kBitmapPieceSize)
        WriteSpool(pdev, bits + at, ULONG(d - at < kBitmapPieceSize ? d - at : kBitmapPieceSize));
      XlOperator(pdev, xl::kEndChar);
    } else {
      // From 28.4 to quarter dots, rounded: 200 gives 50, which is 12.5 dots.
      const LONG delta = (data->fxD + 2) / 4;
      WriteEscape(pdev, '*', 'c', 'E', SHORT(code));
      for (ULONGLONG at = 0; at < d; at += kBitmapPieceSize) {
        const ULONG piece = ULONG(d - at < kBitmapPieceSize ? d - at : kBitmapPieceSize);
        if (at == 0) {
          BYTE head[16] = {4, 0, 14, 1, 0, 0, BYTE(left >> 8), BYTE(left), BYTE(top >> 8), BYTE(top)};
          PutU16(head + 10, ULONG(width));
          PutU16(head + 12, ULONG(height));
          PutU16(head + 14, ULONG(SHORT(delta)));
          // The count covers the header and the bits: 60 bytes are announced as 76. It is passed
          // as a SHORT, so the piece size plus 16 must fit one.
          WriteEscape(pdev, '(', 's', 'W', SHORT(piece + 16));
          WriteSpool(pdev, head, sizeof head);
        } else {
          const BYTE head[2] = {4, 1};
          WriteEscape(pdev, '(', 's', 'W', SHORT(piece + 2));
          WriteSpool(pdev, head, sizeof head);
        }
        WriteSpool(pdev, bits + at, piece);
      }
    }
  }
  // Marked only after the glyph has been written, so a failed download leaves the code unmarked.
  CodeMapSet(r->codeMap, code);
  return done(1);
}
