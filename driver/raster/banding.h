// The band bitmap of the raster languages and the engine's band loop.
#pragma once

#include "driver/pdev.h"

inline constexpr int kNoBandFits = -5;

// Makes the band bitmap and the device surface for languages 0 and 5 outside journal
// mode; 0, or kNoBandFits when no band height fits the memory budget.
int CreateBandSurface(DriverPdev* pdev);
// Unlocks and deletes the band bitmap and frees the band buffer.
void DeleteBandSurface(DriverPdev* pdev);
ULONG BandMemoryMinimum(const DriverPdev* pdev);
void BandHeightAlign(DriverPdev* pdev);
void ComputeBandCount(DriverPdev* pdev, ULONG printableHeight);
ULONG RowBytes32(ULONG bits);
