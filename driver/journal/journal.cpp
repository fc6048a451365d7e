// The journal path: the job is recorded as an EMF journal for the family's print
// processor instead of being rendered.
#include "../bodies.h"

BOOL JournalStartDoc(DriverPdev* pdev, SURFOBJ*, LPWSTR, DWORD) {
  pdev->docState = 1;
  return TRUE;
}

BOOL JournalStartPage(DriverPdev* pdev, SURFOBJ*) {
  ++pdev->pageCount;
  pdev->docState = SHORT(pdev->docState | 0x02);
  return TRUE;
}

BOOL JournalSendPage(DriverPdev* pdev, SURFOBJ*) {
  pdev->docState = SHORT(pdev->docState & ~0x02);
  return TRUE;
}

BOOL JournalEndDoc(DriverPdev* pdev, SURFOBJ*, FLONG) {
  pdev->docState = 0;
  return TRUE;
}

ULONG JournalEscape(DriverPdev*, SURFOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID) { return 0; }

BOOL JournalRealizeBrush(DriverPdev*, BRUSHOBJ*, SURFOBJ*, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG) { return FALSE; }

BOOL JournalStrokePath(DriverPdev*, SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, POINTL*, LINEATTRS*, MIX) {
  return TRUE;
}

BOOL JournalFillPath(DriverPdev*, SURFOBJ*, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG) { return TRUE; }

BOOL JournalStrokeAndFillPath(DriverPdev*, SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, LINEATTRS*, BRUSHOBJ*,
                              POINTL*, MIX, FLONG) {
  return TRUE;
}

BOOL JournalBitBlt(DriverPdev*, SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*, POINTL*,
                   BRUSHOBJ*, POINTL*, ROP4) {
  return TRUE;
}

BOOL JournalStretchBlt(DriverPdev*, SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*,
                       RECTL*, RECTL*, POINTL*, ULONG) {
  return TRUE;
}

BOOL JournalCopyBits(DriverPdev*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*) { return TRUE; }

BOOL JournalTextOut(DriverPdev*, SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL*,
                    MIX) {
  return TRUE;
}

// Hands the document state to the new record, as on the printer-language path.
BOOL JournalResetPdev(DriverPdev* oldPdev, DriverPdev* newPdev) {
  newPdev->docState = oldPdev->docState;
  newPdev->pageCount = oldPdev->pageCount;
  newPdev->pageMarks = oldPdev->pageMarks;
  newPdev->skipPages = oldPdev->skipPages;
  newPdev->clientDword = oldPdev->clientDword;
  newPdev->jobFlags = oldPdev->jobFlags;
  newPdev->wasReset = 1;
  return TRUE;
}
