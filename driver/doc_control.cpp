// Document control of the printer-language path: the document start and end and the
// start of each page. The job header and the page set-up are written here as the output
// stream grows; until then a document only moves the record's document state and keeps
// its name.
#include "alloc.h"
#include "bodies.h"

BOOL PclStartDoc(DriverPdev* pdev, SURFOBJ*, LPWSTR docName, DWORD) {
  pdev->docState = 1;
  if (docName && !pdev->docName) pdev->docName = AllocationListCopyText(pdev->allocList, docName);
  return TRUE;
}

BOOL PclStartPage(DriverPdev* pdev, SURFOBJ*) {
  ++pdev->pageCount;
  pdev->docState = SHORT(pdev->docState | 0x02);
  return TRUE;
}

BOOL PclEndDoc(DriverPdev* pdev, SURFOBJ*, FLONG) {
  pdev->docState = 0;
  return TRUE;
}
