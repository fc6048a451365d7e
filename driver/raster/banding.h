// The band bitmap of the raster languages and the engine's band loop: the band sizing
// against the memory budget, the place of each band on the page, the stepping from band
// to band, and the sending of each finished band to the sender of its kind.
#pragma once

#include "driver/pdev.h"

inline constexpr int kNoBandFits = -5;

// Bits of DriverPdev::pageMarks.
inline constexpr WORD kBandDrawn = 0x04;
inline constexpr WORD kBandSkippedEmpty = 0x08;
// Bit of DriverPdev::docState: the page was ended by its last band, so a DrvSendPage
// after it has nothing to end.
inline constexpr SHORT kPageEndedByBands = 0x04;

// Makes the band bitmap and the device surface for languages 0 and 5 outside journal
// mode; 0, or kNoBandFits when no band height fits the memory budget or a band row
// cannot be sent.
int CreateBandSurface(DriverPdev* pdev);
// Unlocks and deletes the band bitmap and frees the band buffer.
void DeleteBandSurface(DriverPdev* pdev);
ULONG BandMemoryMinimum(const DriverPdev* pdev);
void BandHeightAlign(DriverPdev* pdev);
void ComputeBandCount(DriverPdev* pdev, ULONG printableHeight);
ULONG RowBytes32(ULONG bits);

// The origin on the page of band number `band` (1-based).
void TileBandOffset(POINTL* origin, const DriverPdev* pdev, ULONG band);
// Steps to the next band of the page; false when none follows.
bool BandStep(DriverPdev* pdev);
// BandStep, then the next band's origin, or (-1, -1) and false.
bool NextBandOrigin(DriverPdev* pdev, POINTL* origin);
// Whether this page is left out by alternatePages (1 prints odd pages, 2 even ones).
void DecidePageSkip(DriverPdev* pdev);
// Sends the finished band and erases it; false (last error 8) when the tile buffers of
// the band cannot be had, and then nothing of the band is written.
bool SendBand(DriverPdev* pdev);
