// Mono and colour raster bands as PCL raster graphics in adaptive compression: the
// mono band (1 bit per pixel) in method 5 or the printer's method 1008, reduced or
// enlarged into a work bitmap on n-up and scaled pages; the colour band (24 bits) in
// method 5, scaled by the printer when the model can.
#pragma once

#include "driver/pdev.h"
#include "driver/raster/band_view.h"

// The mono bitmap of bandSurfObj as PCL raster; "\e*r0F" first unless noPresentation.
// Rows are inverted in place (the band's 1 is white, PCL's 1 is black).
void SendRasterBand(DriverPdev* pdev, bool noPresentation);
// The 24-bit bitmap of bandSurfObj as PCL colour raster.
void SendColorRasterBand(DriverPdev* pdev);
// Scales the source rectangle of a 1-bit view into the work rectangle of another, writing
// only black pixels: rows are sampled, and across a reduced row black wins.
void ScaleBand1bpp(const BandView& source, BandView* work, const RECTL& sourceRect, const RECTL& workRect);
// True when the page is drawn into a frame of another size than the printable area.
bool BandNeedsRescaling(const DriverPdev* pdev);
