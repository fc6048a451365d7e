// Line attributes of vector output: joins, caps, miter limit, pen width and dashes, in
// HP-GL/2 ("LA", "PW", "LT", "UL") and PCL XL, each compared with its cache in the device
// record and written only when it changes.
#pragma once

#include "driver/pdev.h"

// A length of the application's pen in device dots: the transformed vector (0, v)
// measured with IntHypot, in 64 bits (at most 0x7FFFFFFF). Without a transform v itself.
LONG TransformedLength(FLOATL value, XFORMOBJ* xform);
// The width of a line in dots, before any raising: geometric widths transformed,
// cosmetic ones as given (negative widths count as 0).
LONG LineWidthInDots(const LINEATTRS* line, XFORMOBJ* xform);

// The attributes of a stroke. The caller's record is not changed. FALSE (last error 8)
// when the copy of a style array cannot be kept.
BOOL SetHpglLineAttributes(DriverPdev* pdev, const LINEATTRS* line, XFORMOBJ* xform);
BOOL SetXlLineAttributes(DriverPdev* pdev, const LINEATTRS* line, XFORMOBJ* xform);

// "UL8" with the first 20 entries (a pair written twice), then user line type 8.
void SendUserLineType(DriverPdev* pdev, const DWORD* entries, ULONG count);
// integer "." fraction, the fraction in 1/100,000 written with five digits.
void WriteHpglDecimal(DriverPdev* pdev, LONG integer, LONG fraction);
