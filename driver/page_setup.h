// The set-up of every page on the printer-language path.
#pragma once

#include "pdev.h"

// The page's resets, its frame, the job header on a document's first page, then the
// page set-up of the language; always 0.
int WriteJobHeader(DriverPdev* pdev);
// PCL custom size and page size commands; 1 for an envelope size, else 0.
int WritePaperSize(DriverPdev* pdev);
// The end of a page: the sheet ends when its last frame is done; 1.
int EndPage(DriverPdev* pdev);
