// Bitmap soft fonts: each 224-glyph page of a font is its own soft font whose glyphs the
// engine renders at the device resolution (PCL5 format 20 with class 1 characters; PCL
// XL bitmap fonts with a resolution segment).
#pragma once

#include "driver/fonts/download.h"

inline constexpr ULONG kBitmapHeaderSizePcl5 = 68;
inline constexpr ULONG kBitmapHeaderSizeXl = 24;
inline constexpr ULONG kBitmapPieceSize = 16384;

// Builds the page font's header for the output language into `header` (68 or 24 bytes)
// and answers its size; the em height in pixels goes to `emPixels`.
ULONG BuildBitmapFontHeader(DriverPdev* pdev, FONTOBJ* font, IFIMETRICS* ifi, XFORMOBJ* xform, BYTE* header,
                            LONG* emPixels);
// Sends the page font's header when it is not on the printer and selects the font; 1
// when it is selected, 0 when its header cannot be sent.
int SendBitmapFontHeader(DriverPdev* pdev, FONTOBJ* font, DownloadedFont* record, IFIMETRICS* ifi, XFORMOBJ* xform);
// Sends a glyph's bits under its page code and marks it; 1 when it is on the printer (an
// empty glyph only marked), 0 when it cannot be had: the engine gives no bits, it is too
// large, or the printer has no memory for it. A glyph not sent is not marked.
int DownloadBitmapGlyph(DriverPdev* pdev, FONTOBJ* font, HGLYPH glyph, DownloadedFont* record);
// The bold simulation of double-byte fonts: the OR of the glyph at the nine offsets 0-2
// down and right, into `out` ((width + 9) / 8 × (height + 2) bytes).
void WidenBitmap(const BYTE* bits, LONG width, LONG height, BYTE* out);
