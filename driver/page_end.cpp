// The end of a page on the printer-language path, and the sheet it may end.
#include "bodies.h"
#include "fonts/device_fonts.h"
#include "page_setup.h"
#include "pclxl_encoder.h"
#include "spool.h"

int EndPage(DriverPdev* p) {
  p->bandActive = 1;
  // (The n-up frame borders, the end of HP-GL/2 and the overlays due at page end come
  // before the sheet end, with the page set-up.)
  if (p->outputLanguage == kLanguageRaster || p->outputLanguage == kLanguageTiles) FlushDeferredSpool(p);

  if (p->pagesPerSheet < 2 || p->frameIndex == p->pagesPerSheet) {
    if (p->outputLanguage == kLanguagePclXl) {
      if (p->xlPageOpen) {
        XlAttrUInt16(p, xl::kPageCopies, p->holdType ? 1 : p->copies);
        XlOperator(p, xl::kEndPage);
        p->xlPageOpen = 0;
      }
    } else {
      WriteSpoolText(p, "\f");
    }
    FlushSpool(p);
    p->pageFlags ^= 0x0004;
  }
  p->sideCount = p->pageCount;
  return 1;
}

BOOL PclSendPage(DriverPdev* p, SURFOBJ*) {
  if (!IsValidPdev(p)) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (p->docState <= 0) return FALSE;
  if (!(p->docState & 0x02)) {
    ++p->pageCount;
    ++p->frameIndex;
  }
  // (The raster languages send their last band here, before the page end.)
  EndPage(p);
  if (p->docState <= 0) return FALSE;
  FlushSpool(p);
  p->docState = SHORT(p->docState & ~0x02);
  FreeQueuedText(p);
  return TRUE;
}
