// The records that describe the device to the engine (GDIINFO, DEVINFO), and the layout
// of the frames into which the pages of an n-up sheet are drawn.
#pragma once

#include "pdev.h"

// Fills GDIINFO and hands over as many bytes as the engine asked for (at most 264).
void FillGdiInfo(DriverPdev* pdev, ULONG size, ULONG* gdiInfo);
// Fills DEVINFO and makes the device palette anew; FALSE when the palette cannot be made.
BOOL FillDevInfo(DriverPdev* pdev, ULONG size, DEVINFO* devInfo);
ULONG HalftonePatternSize(ULONG xResolution, ULONG yResolution, ULONG smaller);
// Allocates the frame table and, for two or more pages per sheet, lays the frames out;
// *turned tells whether the pages are turned on the sheet. FALSE when the table cannot be
// allocated (no last error) or the geometry leaves no room for a frame (last error 87).
BOOL ComputeNupLayout(DriverPdev* pdev, const PaperFormat* otherOrientation, BOOL* turned);
// a x 1000 / b with the engine's rounding.
INT Ratio1000(INT a, INT b);
