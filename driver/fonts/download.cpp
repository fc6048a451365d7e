// The soft-font download table and its per-font blocks.
#include "../alloc.h"
#include "../pdev.h"
#include "device_fonts.h"

void FreeDownloadedFonts(DriverPdev* pdev) {
  DriverFree(pdev->downloadTable);
  pdev->downloadTable = nullptr;
}

// Nothing is downloaded before soft fonts are: the table starts empty.
void ResetDownloadedFonts(DriverPdev*) {}
