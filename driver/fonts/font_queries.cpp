// Device-font queries of the engine, and the engine-wide default glyph set.
#include "../driver_functions.h"

namespace {
// Made once in DrvEnableDriver and kept for the life of the driver.
FD_GLYPHSET* g_defaultGlyphSet = nullptr;
}  // namespace

BOOL InitDefaultGlyphSet() {
  if (!g_defaultGlyphSet) g_defaultGlyphSet = EngComputeGlyphSet(0, 0, 256);
  return g_defaultGlyphSet != nullptr;
}

IFIMETRICS* WINAPI DrvQueryFont(DHPDEV, ULONG_PTR, ULONG, ULONG_PTR*) { return nullptr; }
PVOID WINAPI DrvQueryFontTree(DHPDEV, ULONG_PTR, ULONG, ULONG, ULONG_PTR*) { return nullptr; }
LONG WINAPI DrvQueryFontData(DHPDEV, FONTOBJ*, ULONG, HGLYPH, GLYPHDATA*, PVOID, ULONG) { return -1; }
BOOL WINAPI DrvQueryAdvanceWidths(DHPDEV, FONTOBJ*, ULONG, HGLYPH*, PVOID, ULONG) { return FALSE; }
ULONG WINAPI DrvGetGlyphMode(DHPDEV, FONTOBJ*) { return 1; }
void WINAPI DrvFree(PVOID, ULONG_PTR) {}
