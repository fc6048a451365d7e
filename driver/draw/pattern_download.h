// Pattern downloads of the brush selectors: PCL5 user patterns ("\e*c%dW" with the
// pattern header of the PCL 5 standard) of the monochrome cell, of 8 x 8 patterns scaled
// to the device, of coloured hatches and of coloured patterns, and PCL XL raster
// patterns. A download that needs memory takes it before anything is written, so a
// failure leaves the job as it was.
#pragma once

#include "driver/draw/realized_brush.h"

inline constexpr int kHatchStyles = 6;
// PCL cross-hatch pattern number (and HP-GL/2 fill type 21 parameter) of a hatch style.
inline constexpr BYTE kHatchNumbers[kHatchStyles] = {1, 2, 4, 3, 5, 6};
// The number of a hatch brush code (512 + style), 1 for a code out of range.
int HatchNumber(LONG code);

// True for the brushes that download through SendScaledPattern8x8.
inline bool Is8x8(const RealizedBrush* b) { return b->width == 8 && b->height == 8; }

// The row buffer SendScaledPattern8x8 needs, from the pool; null (last error 8) when the
// pool has none.
BYTE* PrepareScaledPattern8x8(DriverPdev* pdev, const RealizedBrush* brush, bool colour);
// Downloads an 8 x 8 pattern scaled up by a whole factor (2, 4 or 8 at 300, 600 and 1200
// dpi in monochrome jobs, half that in colour jobs, at least 1): set pixels where the cell
// is black (monochrome) or the pattern's index is 1 (colour). Frees the row buffer.
void SendScaledPattern8x8(DriverPdev* pdev, const RealizedBrush* brush, bool colour, BYTE* row);
// The monochrome cell as a 32 x 32 pattern of format 20 at the device's resolution.
void SendCellPattern(DriverPdev* pdev, const RealizedBrush* brush);
// The 16 x 16 pattern of a hatch (palette index 1 on the lines).
void SendHatchPattern(DriverPdev* pdev, int hatchNumber);
// A coloured pattern of format 1 as indices of one bit, and of formats 2, 3 and 5 as
// indices of 8 bits (format 5: the pixel's number, into the palette of its pixels).
void SendColorPattern1Bit(DriverPdev* pdev, const RealizedBrush* brush);
void SendColorPattern8Bit(DriverPdev* pdev, const RealizedBrush* brush);

// PCL XL raster pattern 257 from a pattern brush, with its colour set-up. Answers TRUE;
// FALSE (last error 8, nothing written) when its row buffer cannot be had.
BOOL XlDefinePatternBrush(DriverPdev* pdev, const RealizedBrush* brush, ROP4 rop4);
// True when a brush holds pattern rows XlDefinePatternBrush can send.
bool HasXlPattern(const RealizedBrush* brush);
