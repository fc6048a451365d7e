// The set-up and the end of every page on the printer-language path: PCL paper, source,
// media type, orientation, registration, output bin, duplex and copies, or the PCL XL
// BeginPage with its media attributes, page origin and scale; n-up frames and their
// borders; the overlays due at page start and end; the end of a full sheet.
#pragma once

#include "driver/pdev.h"

// The page's resets, its frame, the job header on a document's first page, then the
// page set-up of the language and the overlays due at page start; always 0.
int WriteJobHeader(DriverPdev* pdev);
// PCL custom size and page size commands; 1 for an envelope size, else 0.
int WritePaperSize(DriverPdev* pdev);
// PCL orientation, line spacing of one dot, top margin and text length.
void WriteOrientation(DriverPdev* pdev);
// PCL registration of a custom paper on the paper it prints on, and the duplex side.
void WriteRegistration(DriverPdev* pdev);
// PCL XL page origin of a custom paper on the paper it prints on.
void WriteCustomPaperOrigin(DriverPdev* pdev);
// The end of a page: n-up frame borders, the end of HP-GL/2, the overlays due at page
// end, and the sheet's end when its last frame is done; 1.
int EndPage(DriverPdev* pdev);
// Ends the sheet side: PCL XL the open page with its copy count, PCL a form feed; then
// the output is flushed and the next side is the other one.
void EndSheet(DriverPdev* pdev);

// A custom form: paper ids 640 to 671.
bool IsCustomForm(const DriverPdev* pdev);
// A paper the printer is told the size of.
bool IsCustomPaper(const DriverPdev* pdev);
// The orientation code of the page as the printer languages number it: 0 portrait,
// 1 landscape, 2 reverse portrait, 3 reverse landscape.
BYTE PrinterOrientation(const DriverPdev* pdev);
