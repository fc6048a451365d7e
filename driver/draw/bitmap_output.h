// Block transfers of the printer-language path: the source-row shifter every image
// writer shares, the ROP3 classes, the reading of a source surface's rows inside its
// bits, and the one-bit PCL5 image.
#pragma once

#include "driver/pdev.h"

// out[i] = (row[i + (shift >= 8)] << (shift % 8)) | (row[i + 1 + (shift >= 8)] >> (8 - shift % 8)),
// inverted when asked, for i below `bytes`; `available` bytes of `row` may be read, and
// bytes past them count as 0.
void ShiftSourceRow(BYTE* out, const BYTE* row, int shift, ULONG bytes, bool invert, ULONG available);

// A ROP3 uses the source when its result depends on S, the brush when its high nibble
// differs from its low nibble.
constexpr bool RopUsesSource(BYTE rop3) { return ((rop3 >> 2) ^ rop3) & 0x33; }
constexpr bool RopUsesBrush(BYTE rop3) { return ((rop3 >> 4) ^ rop3) & 0x0F; }

// A rectangle with its edges in order.
RECTL OrderedRect(const RECTL& r);
// The colour (0x00BBGGRR) of pixel x of a source row of `bits` per pixel, through the
// translation (a table entry, or black past it; without a translation deeper pixels are
// read as the bitmap's own BGR or 5-5-5 colours).
DWORD SourceColour(const BYTE* row, ULONG bits, LONG x, XLATEOBJ* xlate);
// Bits per pixel of an engine bitmap format (1 to 6), 0 for any other.
ULONG BitsOfFormat(ULONG format);
// Row y of a source surface (top-down or bottom-up by the sign of its stride), null when y
// lies outside its rows; `bytes` gets the bytes a row holds.
const BYTE* SourceRow(const SURFOBJ* source, LONG y, ULONG* bytes = nullptr);
// Cuts a source rectangle to the source surface and the target with it: 1:1 for a copy,
// in proportion for a stretch. False when nothing of the source is left.
bool CutToSource(const SURFOBJ* source, RECTL* sourceRect, RECTL* target, bool stretch);
// The visible part of a target: the target (ordered) cut to the clip bounds of a
// rectangle or complex clip and to the device's printable area. False when empty.
bool VisibleRect(const DriverPdev* pdev, const RECTL& target, CLIPOBJ* clip, RECTL* visible);

// The one-bit PCL5 image: the source's bits sent as they are with a palette on an
// unscaled page under no clip; otherwise halftoned. 1, or 0 when it failed (last error
// set).
int PclImage1bpp(DriverPdev* pdev, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* target,
                 POINTL* sourcePoint, BRUSHOBJ* brush, ROP4 rop4, bool enumerating);

// PCL raster rows behind a header of fixed width ("\e*b007W"): `digits` from
// RowHeaderDigits of the row's bytes; rows of more than 2 bytes PackBits-encoded through
// `encoded` (PackBitsBound(bytes) bytes), shorter ones raw.
int RowHeaderDigits(ULONG bytes);
void WritePackBitsRow(DriverPdev* pdev, const BYTE* row, ULONG bytes, BYTE* encoded, int digits);
