// GDIINFO and DEVINFO of the device, and the frames of an n-up sheet.
#include "caps.h"

#include <cstring>

#include "alloc.h"

namespace {

// A colour job is not monochrome on either raster language. The answer sets the colour count and
// halftone format in FillGdiInfo and, together with the journal mode, the dither format and
// palette in FillDevInfo, so the two records agree.
bool MonochromeRaster(const DriverPdev* p) {
  return (p->outputLanguage == kLanguageRaster || p->outputLanguage == kLanguageTiles) && !p->colorJob;
}

// Stores at most 31 characters; clearing the whole field first leaves the terminating zero in
// place even for a longer name.
void SetFace(LOGFONTW& font, const char16_t* face) {
  memset(font.lfFaceName, 0, sizeof font.lfFaceName);
  for (int i = 0; i < 31 && face[i]; ++i) font.lfFaceName[i] = face[i];
}

}  // namespace

INT Ratio1000(INT a, INT b) { return EngMulDiv(a, 1000, b); }

// The lower of the two resolutions decides: 600 dpi gives 7, 1200 gives 11, and a non-zero
// `smaller` takes 2 off, so 600 becomes 5 and anything under 180 becomes 1.
ULONG HalftonePatternSize(ULONG x, ULONG y, ULONG smaller) {
  ULONG r = x < y ? x : y;
  ULONG size = r >= 2400 ? 15 : r >= 1800 ? 13 : r >= 1200 ? 11 : r >= 900 ? 9 : r >= 400 ? 7 : r < 180 ? 3 : 5;
  return smaller ? size - 2 : size;
}

void FillGdiInfo(DriverPdev* p, ULONG size, ULONG* out) {
  if (!out) return;
  GDIINFO g{};
  ULONG res = p->resolution;
  ULONG width = p->pageFormat.printableWidth, height = p->pageFormat.printableHeight;
  g.ulVersion = 0x47B;
  g.ulTechnology = DT_RASPRINTER;
  // Whole millimetres, reached through tenths: 4800 dots at 600 dpi give 2032 tenths and then 203.
  g.ulHorzSize = ULONG(EngMulDiv(INT(width), 254, INT(res))) / 10;
  g.ulVertSize = ULONG(EngMulDiv(INT(height), 254, INT(res))) / 10;
  g.ulHorzRes = width;
  g.ulVertRes = height;
  g.cBitsPixel = p->colorJob ? 24 : 1;
  g.cPlanes = 1;
  g.ulNumColors = MonochromeRaster(p) ? 2 : 8;
  g.ulLogPixelsX = g.ulLogPixelsY = res;
  g.flTextCaps = (p->outputLanguage == kLanguagePclXl || p->outputLanguage == kLanguageJournal) ? 0x19F7 : 0x1809;
  g.ulAspectX = g.ulAspectY = res;
  g.ulAspectXY = res * 1414 / 1000;
  g.xStyleStep = g.yStyleStep = 1;
  g.denStyleStep = LONG(res / 25);
  g.ptlPhysOffset = POINTL{p->pageFormat.leftMargin, p->pageFormat.topMargin};
  g.szlPhysSize = SIZEL{p->pageFormat.paperWidth, p->pageFormat.paperHeight};
  g.ciDevice = COLORINFO{{6380, 3350, 0}, {2345, 6075, 0}, {1410, 932, 0},  {2000, 2450, 0},
                         {5210, 2100, 0}, {4750, 5100, 0}, {3127, 3290, 0}, 12500,
                         12500,           12500,           585,             120,
                         0,               0,               0,               10000};
  g.ulHTPatternSize = HalftonePatternSize(res, res, 0);
  g.ulHTOutputFormat = MonochromeRaster(p) ? 0 : 2;
  g.flHTFlags = 2;
  memcpy(out, &g, size < sizeof g ? size : sizeof g);
}

BOOL FillDevInfo(DriverPdev* p, ULONG size, DEVINFO* out) {
  DEVINFO d{};
  bool journal = p->outputLanguage == kLanguageJournal;
  bool oneBit = MonochromeRaster(p) && p->journalMode != 4;
  d.flGraphicsCaps = p->allowEngineJournal ? 0x2005FF : 0x2025FF;
  LOGFONTW base{};
  // Ten points in device units, rounded, and negative so that it means character height: 600 dpi
  // gives -6036 / 72 = -83.
  base.lfHeight = -LONG(10 * p->resolution + 36) / 72;
  base.lfWeight = 400;
  base.lfPitchAndFamily = 0x31;
  // Assigning base overwrites the face name too, so each SetFace has to follow its assignment.
  d.lfDefaultFont = base;
  SetFace(d.lfDefaultFont, journal ? u"Courier New" : u"Courier (W1)");
  d.lfAnsiVarFont = base;
  d.lfAnsiVarFont.lfPitchAndFamily = 0x22;
  SetFace(d.lfAnsiVarFont, journal ? u"Arial" : u"Arial (W1)");
  d.lfAnsiFixFont = base;
  SetFace(d.lfAnsiFixFont, journal ? u"Courier New" : u"Courier (W1)");
  d.cFonts = journal ? 0 : 0xFFFFFFFF;
  d.iDitherFormat = oneBit ? BMF_1BPP : BMF_24BPP;
  d.cxDither = d.cyDither = oneBit ? 32 : 0;
  // The record owns the palette, so the one from an earlier call is deleted before the handle is
  // replaced. paletteColors is set along with the new one, and PclBitBlt reads the value 2 as the
  // sign of a one-bit band.
  if (p->palette) EngDeletePalette(p->palette);
  p->palette = nullptr;
  if (oneBit) {
    ULONG colors[2] = {0x000000, 0xFFFFFF};
    p->palette = EngCreatePalette(PAL_INDEXED, 2, colors, 0, 0, 0);
    p->paletteColors = 2;
  } else {
    p->palette = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
    p->paletteColors = 0x1000000;
  }
  if (!p->palette) return FALSE;
  d.hpalDefault = p->palette;
  if (out) memcpy(out, &d, size < sizeof d ? size : sizeof d);
  return TRUE;
}

BOOL ComputeNupLayout(DriverPdev* p, const PaperFormat* other, BOOL* turned) {
  *turned = FALSE;
  ULONG pages = p->pagesPerSheet;
  p->frameTable = static_cast<NupFrame*>(DriverAlloc(16 * (pages ? pages : 1)));
  if (!p->frameTable) return FALSE;
  memset(p->frameTable, 0, 16 * (pages ? pages : 1));
  if (pages < 2) return TRUE;

  const PaperFormat& f = p->pageFormat;
  INT L = f.leftMargin, T = f.topMargin;
  INT PW = f.paperWidth, PH = f.paperHeight;
  INT W = f.resolvedPaperWidth, H = f.resolvedPaperHeight;
  INT w = f.resolvedPrintableWidth, h = f.resolvedPrintableHeight;
  // 2. The grid.
  INT a = 2, b = 1;
  // Any count not listed, 2 included, keeps the 2 by 1 grid.
  switch (pages) {
    case 3: a = 3, b = 1; break;
    case 4: a = 2, b = 2; break;
    case 6: a = 3, b = 2; break;
    case 9: a = 3, b = 3; break;
    case 12: a = 4, b = 3; break;
    case 16: a = 4, b = 4; break;
    default: break;
  }
  INT R = Ratio1000(PW > PH ? PW : PH, PW < PH ? PW : PH);
  auto ratio = [](INT x, INT y) { return Ratio1000(x > y ? x : y, x < y ? x : y); };
  // 3. Candidate 1: b columns, a rows; candidate 2: a columns, b rows.
  INT c1w = W / b, c1h = H / a, c2w = W / a, c2h = H / b;
  // Geometry that leaves a cell of no size is a bad record (87); an allocation failure
  // above sets no last error.
  auto badGeometry = [] {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  };
  if (c1w <= 0 || c1h <= 0 || c2w <= 0 || c2h <= 0 || R <= 0) return badGeometry();
  // The grid whose cell is closest in shape to the paper wins, and a tie keeps candidate 1. Two
  // pages on 5100 by 6600: R is 1294, cells of 5100 by 3300 give 1545 and cells of 2550 by 6600
  // give 2588, so one column of two rows is taken.
  INT d1 = ratio(c1w, c1h) - R, d2 = ratio(c2w, c2h) - R;
  if (d1 < 0) d1 = -d1;
  if (d2 < 0) d2 = -d2;
  INT cols = b, rows = a, cw = c1w, ch = c1h;
  if (d2 < d1) cols = a, rows = b, cw = c2w, ch = c2h;
  const INT maxW = cw, maxH = ch;
  // 4. Turned grid.
  bool portrait = p->pdevMark == kPdevMarkPortrait;
  bool turn = (portrait && cols > rows) || (!portrait && rows > cols);
  // 5. Fit the cell to the printable area.
  if (turn) {
    // A turned grid lies on the other orientation of the sheet: its columns run down that height
    // and its rows across that width.
    cw = cw < other->resolvedPrintableHeight / cols ? cw : other->resolvedPrintableHeight / cols;
    ch = ch < other->resolvedPrintableWidth / rows ? ch : other->resolvedPrintableWidth / rows;
  } else {
    ch = ch < h / rows ? ch : h / rows;
    cw = cw < w / cols ? cw : w / cols;
  }
  if (cw <= 0 || ch <= 0) return badGeometry();
  // 6. Aspect: reduce one side so that the cell's ratio equals the paper's.
  bool tall = PW <= PH;
  // ch is the long side when the paper is tall and upright or wide and turned. With R 1294 and a
  // cell of 5100 by 3300, r is 647, so cw shrinks to 3300 * 1000 / 1294 = 2550.
  if (tall != turn) {
    INT r = Ratio1000(ch, cw);
    if (r >= R)
      ch = WORD(R * cw / 1000);
    else
      cw = WORD(ch * 1000 / R);
  } else {
    INT r = Ratio1000(cw, ch);
    if (r >= R)
      cw = WORD(R * ch / 1000);
    else
      ch = WORD(cw * 1000 / R);
  }
  // 7. Clip to the cell maximum.
  cw = cw < maxW ? cw : maxW;
  ch = ch < maxH ? ch : maxH;
  if (cw <= 0 || ch <= 0) return badGeometry();

  // A single cell is centred; several start at the edge and share the rest as gaps: 4800 dots with
  // two cells of 2300 leave a gap of 200.
  auto place = [](INT available, INT count, INT cell, INT* offset, INT* gap) {
    if (count == 1) {
      *offset = *gap = (available - cell) / 2;
    } else {
      *offset = 0;
      *gap = (available - count * cell) / (count - 1);
    }
  };
  NupFrame* frame = p->frameTable;
  if (!turn) {
    // 8. Frames upright.
    INT hOff, hGap, vOff, vGap;
    place(w, cols, cw, &hOff, &hGap);
    place(h, rows, ch, &vOff, &vGap);
    auto put = [&](INT i, INT j) {
      // The page margin, divided by the grid count, is taken off both sides of the cell: margin
      // 100, two columns and a cell of 2300 give a frame 2200 wide, the same value as frameWidth
      // below.
      INT left = L / cols + hOff + (hGap + cw) * i;
      INT top = T / rows + vOff + (vGap + ch) * j;
      *frame++ = NupFrame{WORD(left), WORD(top), WORD(left - 2 * L / cols + cw), WORD(top + ch - 2 * T / rows)};
    };
    if (p->nupOrder == 1) {
      for (INT j = 0; j < rows; ++j)
        for (INT i = 0; i < cols; ++i) put(i, j);
    } else {
      for (INT i = 0; i < cols; ++i)
        for (INT j = 0; j < rows; ++j) put(i, j);
    }
    p->frameWidth = WORD(cw - 2 * L / cols);
    p->frameHeight = WORD(ch - 2 * T / rows);
    return TRUE;
  }
  // 9. Frames turned: the sheet is used in the other orientation.
  INT hOff, hGap, vOff, vGap;
  place(other->resolvedPrintableWidth, rows, ch, &hOff, &hGap);
  place(other->resolvedPrintableHeight, cols, cw, &vOff, &vGap);
  auto put = [&](INT i, INT j) {
    INT left = T / rows + hOff + (hGap + ch) * j;
    INT top = L / cols + vOff + (vGap + cw) * i;
    *frame++ = NupFrame{WORD(left), WORD(top), WORD(left - 2 * T / rows + ch), WORD(top + cw - 2 * L / cols)};
  };
  // Here i runs down the sheet and j across it, so the test is on 0 instead of 1: order 0 goes
  // down first and order 1 across first in both layouts.
  if (p->nupOrder == 0) {
    for (INT j = 0; j < rows; ++j)
      for (INT i = 0; i < cols; ++i) put(i, j);
  } else {
    for (INT i = 0; i < cols; ++i)
      for (INT j = 0; j < rows; ++j) put(i, j);
  }
  p->frameWidth = WORD(ch - 2 * T / rows);
  p->frameHeight = WORD(cw - 2 * L / cols);
  *turned = TRUE;
  return TRUE;
}
