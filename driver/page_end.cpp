// The end of a page on the printer-language path.
#include "bodies.h"

BOOL PclSendPage(DriverPdev* pdev, SURFOBJ*) {
  pdev->docState = SHORT(pdev->docState & ~0x02);
  return TRUE;
}
