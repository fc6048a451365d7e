// The set-up of every page on the printer-language path: the page's resets and frame, the
// job header on a document's first page, and the paper command.
#include "page_setup.h"

#include "pjl_header.h"
#include "spool.h"

namespace {

// PCL page size code by paper id; envelope sizes are marked.
struct PageSize {
  WORD paperId;
  SHORT code;
  bool envelope;
};
constexpr PageSize kPageSizes[] = {
    {1, 2, false},    {3, 6, false},    {5, 3, false},    {6, 15, false},   {7, 1, false},   {8, 27, false},
    {9, 26, false},   {11, 13, false},  {12, 46, false},  {13, 12, false},  {14, 4, false},  {19, 89, true},
    {20, 81, true},   {27, 90, true},   {28, 91, true},   {34, 100, true},  {37, 80, true},  {256, 101, false},
    {257, 227, false}, {258, 101, false}, {259, 101, false}, {260, 101, false}, {261, 101, false},
    {262, 24, false}, {768, 101, false},
};
constexpr SHORT kDefaultPageSize = 2;

// A paper the printer is told the size of: a user paper or spooler form (on models that
// do not know them), or the custom paper.
bool IsCustomPaper(const DriverPdev* p) {
  WORD id = p->pageFormat.paperId;
  bool w28Custom = p->modelW26[2] & 0x8000;
  return (id >= 512 && (p->pageFormat.paperFlags & 0x1000) && !w28Custom) || id == 256;
}

LONG Decipoints(LONG dots, LONG resolution) { return (dots * 720 + resolution / 2) / resolution; }

}  // namespace

int WriteJobHeader(DriverPdev* p) {
  // The page's resets: nothing is known of the printer's cursor and text state.
  p->bandPending = 1;
  p->bandActive = 1;
  p->pageMarks = 0;
  p->selectedDeviceFont = p->selectedFontId = p->definedFontId = p->deferredFontId = -1;
  p->cursorX = p->cursorY = 0xFFFF;
  p->bandTop = 0;
  // No device font is in use on the new page (the soft-font download table restarts
  // here too, with the downloaded fonts).
  p->deviceFontsUsed = 0;

  // The frame of this page on its sheet.
  if (p->pagesPerSheet >= 2) {
    if (p->frameIndex > p->pagesPerSheet || p->frameIndex == 0) p->frameIndex = 1;
    p->currentFrame = p->frameTable ? p->frameTable + (p->frameIndex - 1) : nullptr;
  } else {
    p->currentFrame = p->frameTable;
  }

  if (!(p->pageFlags & 0x0001)) WriteJobStart(p);
  // (On later pages PCL5 leaves HP-GL/2 here, once the print model has it.)

  // The page set-up of the language follows here: PCL paper, orientation, registration,
  // source, bin, duplex and copies, or the PCL XL BeginPage with its media attributes,
  // page origin and scale; then the page overlays.
  return 0;
}

int WritePaperSize(DriverPdev* p) {
  const PaperFormat& f = p->pageFormat;
  WORD id = f.paperId;
  LONG res = p->resolution ? p->resolution : 1;
  if (IsCustomPaper(p) || (p->outputLanguage == kLanguageTiles && id == 256) ||
      ((p->modelW26[2] & 0x8000) && id >= 258 && id <= 261)) {
    LONG w = Decipoints(f.resolvedPaperWidth, res), h = Decipoints(f.resolvedPaperHeight, res);
    bool upright = f.resolvedOrientation == 1 || f.resolvedOrientation == -1;
    WriteSpoolFormat(p, "\x1B&f%dg%dF", upright ? w : h, upright ? h : w);
  }
  SHORT code = kDefaultPageSize;
  bool envelope = false;
  for (const PageSize& s : kPageSizes) {
    if (s.paperId == id) {
      code = s.code;
      envelope = s.envelope;
      break;
    }
  }
  WriteSpoolFormat(p, "\x1B&l%dA", LONG(code));
  return envelope ? 1 : 0;
}
