// The end of a page on the printer-language path: the border of an n-up frame, the end
// of HP-GL/2, the overlays due at page end, and the end of the sheet once its last frame
// is done; and the printer-language body of DrvSendPage.
#include "driver/bodies.h"
#include "driver/fonts/device_fonts.h"
#include "driver/job/overlays.h"
#include "driver/job/page_setup.h"
#include "driver/pclxl/pclxl_encoder.h"
#include "driver/pcl5/print_model.h"
#include "driver/output/spool.h"
#include "driver/pclxl/xl_clip.h"
#include "driver/raster/banding.h"

namespace {

// Must equal the constant of the same name in overlays.cpp, as both are compared with and stored
// in xlBrushCache.
constexpr LONG kNoBrush = 768;

// Frame-border pen width by resolution.
struct BorderWidth {
  WORD resolution;
  WORD dots;
};
constexpr BorderWidth kBorderWidths[] = {{300, 2}, {600, 4}, {1200, 6}};
constexpr WORD kDefaultBorderWidth = 2;

LONG FrameLeft(const DriverPdev* p) { return p->currentFrame ? LONG(p->currentFrame->left) : 0; }
LONG FrameTop(const DriverPdev* p) { return p->currentFrame ? LONG(p->currentFrame->top) : 0; }
bool Held(const DriverPdev* p) { return p->holdType != 0; }

// Only an exact resolution matches: 600 gives 4 dots, while 400 falls back to 2.
WORD BorderWidthOf(const DriverPdev* p) {
  for (const BorderWidth& b : kBorderWidths)
    if (b.resolution == p->resolution) return b.dots;
  return kDefaultBorderWidth;
}

// The default CTM drops the frame's origin and scale, so the pen width and the box are in unscaled
// dots of the paper. The clip is reset first because the border lies outside the frame. Each
// attribute is sent only when its cache differs, and the cache is updated with it.
void DrawXlFrameBorder(DriverPdev* p) {
  XlState& x = p->xlState;
  ResetXlClip(p, nullptr);
  XlOperator(p, xl::kSetPageDefaultCTM);
  if (x.xlBrushCache != kNoBrush) {
    XlAttrUByte(p, xl::kNullBrush, 0);
    XlOperator(p, xl::kSetBrushSource);
    x.xlBrushCache = kNoBrush;
  }
  WORD w = BorderWidthOf(p);
  if (x.xlPenWidth != w) {
    XlAttrUInt16(p, xl::kPenWidth, w);
    XlOperator(p, xl::kSetPenWidth);
    x.xlPenWidth = w;
  }
  if (x.xlPenCache != 0) {
    if (!p->colorJob) {
      XlAttrUByte(p, xl::kGrayLevel, 0);
    } else {
      // An RGB pen needs the RGB space without a palette, so that is put right before the colour
      // is sent.
      if (p->xlColorSpace != xl::kRgb || p->xlPaletteCount) {
        XlAttrUByte(p, xl::kColorSpace, xl::kRgb);
        XlOperator(p, xl::kSetColorSpace);
        p->xlColorSpace = xl::kRgb;
        p->xlPaletteCount = 0;
      }
      const DWORD black = 0;
      XlAttrRgbPalette(p, xl::kRgbColor, &black, 1);
    }
    XlOperator(p, xl::kSetPenSource);
    x.xlPenCache = 0;
  }
  if (x.xlDashType) {
    XlAttrUByte(p, xl::kSolidLine, 0);
    XlOperator(p, xl::kSetLineDash);
    x.xlDashType = 0;
  }
  SetVectorRop(p, true, 0xFC);
  const PaperFormat& P = p->pageFormat;
  // The margins are added because the origin is now the paper's corner. With left 100, width 2000
  // and a pen of 4, the box runs from 96 to 2104, and its stroke stays 2 dots clear of the frame.
  LONG left = P.resolvedLeftMargin + FrameLeft(p), top = P.resolvedTopMargin + FrameTop(p);
  XlAttrUInt16Box(p, xl::kBoundingBox, WORD(left - w), WORD(top - w), WORD(left + p->frameWidth + w),
                  WORD(top + p->frameHeight + w));
  XlOperator(p, xl::kRectangle);
}

// Fills a solid rectangle with its top left corner at the cursor; position, width and height must
// all be sent before the fill.
void Bar(DriverPdev* p, LONG x, LONG y, LONG width, LONG height) {
  SetCursorXUnscaled(p, SHORT(x));
  SetCursorYUnscaled(p, SHORT(y));
  WriteEscape(p, '*', 'c', 'A', SHORT(width));
  WriteEscape(p, '*', 'c', 'B', SHORT(height));
  WriteEscape(p, '*', 'c', 'P', 0);
}

void DrawPclFrameBorder(DriverPdev* p) {
  // The bars are PCL escapes, so HP-GL/2 has to be left first.
  SetHpgl2Mode(p, false);
  // The palette is pushed and a black and white one selected with index 1, black, as foreground.
  // The pop at the end brings the page's own colours back.
  if (p->colorJob) {
    WriteSpoolText(p, "\x1B*p0P");
    WriteSpoolText(p, "\x1B*r1U");
    WriteSpoolText(p, "\x1B*v1S");
    p->pclPatternState.restorePending = 0;
  }
  BYTE perSheet = p->pagesPerSheet;
  // Everything Bar calls sees one page per sheet. The real count must be back before returning,
  // since EndPage tests it to decide whether the sheet ends.
  p->pagesPerSheet = 1;
  LONG w = BorderWidthOf(p), fw = p->frameWidth, fh = p->frameHeight;
  LONG left = FrameLeft(p), top = FrameTop(p);
  // The bars lie outside the frame. For a frame at 0, 0 of width 1000 and a pen of 4, the top bar
  // covers y -4 to 0 and the right bar x 1004 to 1008.
  Bar(p, left - w, top - w, fw + 2 * w, w);
  Bar(p, left + fw + w, top - w, w, fh + 2 * w);
  Bar(p, left - w, top + fh + w, fw + 2 * w, w);
  Bar(p, left - 2 * w, top - w, w, fh + 2 * w);
  p->pagesPerSheet = perSheet;
  if (p->colorJob) WriteSpoolText(p, "\x1B*p1P");
}

}  // namespace

// In PCL XL the open flag keeps a second call from ending the page twice; in PCL every call ejects
// a sheet. A held job prints 1 copy here because its count was sent separately at the first page.
void EndSheet(DriverPdev* p) {
  if (p->outputLanguage == kLanguagePclXl) {
    if (p->xlPageOpen) {
      XlAttrUInt16(p, xl::kPageCopies, Held(p) ? 1 : p->copies);
      XlOperator(p, xl::kEndPage);
      p->xlPageOpen = 0;
    }
  } else {
    WriteSpoolText(p, "\f");
  }
  FlushSpool(p);
  // Flips in simplex too; FullSetUp tests duplex before it treats a page as a back side.
  p->pageFlags ^= kBackSide;
}

// Runs once for each page, so on n-up sheets the overlays play at the end of every frame. The
// border and overlays must precede EndSheet, which ejects the sheet.
int EndPage(DriverPdev* p) {
  p->bandActive = 1;
  bool xl = p->outputLanguage == kLanguagePclXl;
  bool raster = p->outputLanguage == kLanguageRaster || p->outputLanguage == kLanguageTiles;
  if (p->pagesPerSheet > 1) {
    // Either branch leaves PCL XL at the default CTM, since WriteXlFrame applies the next frame's
    // origin and scale on top of the current one.
    if (xl) {
      if (p->nupBorders)
        DrawXlFrameBorder(p);
      else
        XlOperator(p, xl::kSetPageDefaultCTM);
    } else if (p->nupBorders) {
      DrawPclFrameBorder(p);
    }
  }
  if (raster) {
    // Deferred output goes out before the ROP changes, so it still prints under the old one.
    FlushDeferredSpool(p);
    SetPclRop(p, 252);
    p->hpglState.ropCache = 252;
  }
  // Overlay macros are called by PCL escapes, which need HP-GL/2 mode off.
  if (p->outputLanguage == kLanguagePcl5) SetHpgl2Mode(p, false);
  PlayPageOverlay(p, kAtPageEnd);
  if (IsCustomForm(p)) PlayFormOverlay(p, kAtPageEnd);
  if (p->outputLanguage == kLanguagePcl5) LeaveHpgl2(p, true);
  // frameIndex counts from 1: with 4 pages per sheet, frames 1 to 3 leave the sheet open and frame
  // 4 ends it.
  if (p->pagesPerSheet < 2 || p->frameIndex == p->pagesPerSheet) EndSheet(p);
  p->sideCount = p->pageCount;
  return 1;
}

BOOL PclSendPage(DriverPdev* p, SURFOBJ*) {
  if (!IsValidPdev(p)) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // docState is signed, and zero or less means there is no document to go on with.
  if (p->docState <= 0) return FALSE;
  if (p->docState & kPageEndedByBands) {
    // The page's last band ended it: a page ends once.
    p->docState = SHORT(p->docState & ~kPageEndedByBands);
    return TRUE;
  }
  if (!(p->docState & 0x02)) {
    // A page that was never started gets no set-up, but it counts.
    ++p->pageCount;
    ++p->frameIndex;
  }
  // The raster languages send the page's one band before the page end.
  bool raster = p->outputLanguage == kLanguageRaster || p->outputLanguage == kLanguageTiles;
  if (raster && p->bandSurfObj) {
    p->currentBand = 0;
    DecidePageSkip(p);
    // A failed band returns before the page end, so docState keeps its bits and the queued text is
    // not freed here.
    if (!SendBand(p)) return FALSE;
  }
  EndPage(p);
  // EndPage returns 1 in every case, so docState is tested again to learn whether the document
  // survived its output.
  if (p->docState <= 0) return FALSE;
  FlushSpool(p);
  // With the started bit cleared, a following page that is never started is counted above.
  p->docState = SHORT(p->docState & ~0x02);
  FreeQueuedText(p);
  return TRUE;
}
