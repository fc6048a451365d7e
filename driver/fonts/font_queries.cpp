// Device-font queries of the engine, and the engine-wide default glyph set.
#include "../driver_functions.h"

namespace {
// Made once in DrvEnableDriver and kept while the driver is loaded. The engine calls no
// entry of the driver before it unloads it, so the module's unload frees it.
struct DefaultGlyphSet {
  FD_GLYPHSET* set = nullptr;
  ~DefaultGlyphSet() { EngFreeMem(set); }
} g_defaultGlyphSet;
}  // namespace

BOOL InitDefaultGlyphSet() {
  if (!g_defaultGlyphSet.set) g_defaultGlyphSet.set = EngComputeGlyphSet(0, 0, 256);
  return g_defaultGlyphSet.set != nullptr;
}

IFIMETRICS* WINAPI DrvQueryFont(DHPDEV, ULONG_PTR, ULONG, ULONG_PTR*) { return nullptr; }
PVOID WINAPI DrvQueryFontTree(DHPDEV, ULONG_PTR, ULONG, ULONG, ULONG_PTR*) { return nullptr; }
LONG WINAPI DrvQueryFontData(DHPDEV, FONTOBJ*, ULONG, HGLYPH, GLYPHDATA*, PVOID, ULONG) { return -1; }
BOOL WINAPI DrvQueryAdvanceWidths(DHPDEV, FONTOBJ*, ULONG, HGLYPH*, PVOID, ULONG) { return FALSE; }
ULONG WINAPI DrvGetGlyphMode(DHPDEV, FONTOBJ*) { return 1; }
void WINAPI DrvFree(PVOID, ULONG_PTR) {}
