// Driver functions that live outside the dispatch file, in the files of their parts.
#pragma once

#include <win/engine.h>

// Device record life (pdev.cpp, surface.cpp).
DHPDEV WINAPI DrvEnablePDEV(DEVMODEW* devmode, LPWSTR logicalAddress, ULONG patternCount, HSURF* patterns,
                            ULONG gdiInfoSize, ULONG* gdiInfo, ULONG devInfoSize, DEVINFO* devInfo, HDEV device,
                            LPWSTR deviceName, HANDLE printer);
void WINAPI DrvCompletePDEV(DHPDEV pdev, HDEV device);
void WINAPI DrvDisablePDEV(DHPDEV pdev);
BOOL WINAPI DrvResetPDEV(DHPDEV oldPdev, DHPDEV newPdev);
HSURF WINAPI DrvEnableSurface(DHPDEV pdev);
void WINAPI DrvDisableSurface(DHPDEV pdev);

// Banding (banding.cpp).
BOOL WINAPI DrvStartBanding(SURFOBJ* surface, POINTL* origin);
BOOL WINAPI DrvNextBand(SURFOBJ* surface, POINTL* origin);

// Brushes and dithering (brushes.cpp).
ULONG WINAPI DrvDitherColor(DHPDEV pdev, ULONG mode, ULONG rgb, ULONG* dither);

// Device-font queries (fonts/font_queries.cpp).
IFIMETRICS* WINAPI DrvQueryFont(DHPDEV pdev, ULONG_PTR file, ULONG face, ULONG_PTR* id);
PVOID WINAPI DrvQueryFontTree(DHPDEV pdev, ULONG_PTR file, ULONG face, ULONG mode, ULONG_PTR* id);
LONG WINAPI DrvQueryFontData(DHPDEV pdev, FONTOBJ* font, ULONG mode, HGLYPH glyph, GLYPHDATA* data, PVOID buffer,
                             ULONG size);
BOOL WINAPI DrvQueryAdvanceWidths(DHPDEV pdev, FONTOBJ* font, ULONG mode, HGLYPH* glyphs, PVOID widths, ULONG count);
ULONG WINAPI DrvGetGlyphMode(DHPDEV pdev, FONTOBJ* font);
void WINAPI DrvFree(PVOID block, ULONG_PTR id);
// Builds the engine-wide glyph set of 256 characters once (fonts/font_queries.cpp).
BOOL InitDefaultGlyphSet();
