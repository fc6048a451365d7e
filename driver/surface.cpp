// The device surface, and for the raster languages the band bitmap behind it.
#include "alloc.h"
#include "driver/raster/banding.h"
#include "driver_functions.h"
#include "pdev.h"

namespace {
constexpr FLONG kHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_STROKEPATH | HOOK_FILLPATH |
                         HOOK_STROKEANDFILLPATH | HOOK_COPYBITS;
static_assert(kHooks == 0x4EB);

// Journal mode 4 gets the plain device surface even in a raster language.
bool RasterLanguage(const DriverPdev* p) {
  return (p->outputLanguage == kLanguageRaster || p->outputLanguage == kLanguageTiles) && p->journalMode != 4;
}
}  // namespace

HSURF WINAPI DrvEnableSurface(DHPDEV handle) {
  auto* p = reinterpret_cast<DriverPdev*>(handle);
  if (!IsValidPdev(p)) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  WORD plainHeight = p->bandHeight;
  bool needPlainSurface = true;
  if (RasterLanguage(p)) {
    // When no band fits, the job goes on as PCL5 with one band. The language changes before
    // `raster` is worked out below, which is then false.
    if (CreateBandSurface(p) == kNoBandFits) {
      p->hpglMode = 0xFFFF;
      p->outputLanguage = kLanguagePcl5;
      p->bandCount = 1;
      p->bandHeight = plainHeight;  // the last height tried does not describe the plain surface
    } else {
      needPlainSurface = false;
    }
  }
  if (needPlainSurface) {
    SIZEL size{p->pageFormat.printableWidth, plainHeight};
    // The pdev pointer itself serves as the surface's private handle.
    p->deviceSurface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(p), size, BMF_24BPP);
  }
  if (!p->deviceSurface) return nullptr;
  bool raster = p->outputLanguage == kLanguageRaster || p->outputLanguage == kLanguageTiles;
  // A raster surface is marked when the flag is already set; otherwise it takes several bands
  // outside journal mode 4.
  if ((raster && p->bandingSurface) || (p->bandCount > 1 && p->journalMode != 4)) {
    EngMarkBandingSurface(p->deviceSurface);
    p->bandingSurface = 1;
  }
  EngAssociateSurface(p->deviceSurface, p->engineDevice, kHooks);
  return p->deviceSurface;
}

void WINAPI DrvDisableSurface(DHPDEV handle) {
  auto* p = reinterpret_cast<DriverPdev*>(handle);
  if (!IsValidPdev(p)) return;
  // This sees the language as DrvEnableSurface left it, so a job that fell back to PCL5 skips the
  // band cleanup.
  if (RasterLanguage(p)) DeleteBandSurface(p);
  if (p->deviceSurface) EngDeleteSurface(p->deviceSurface);
  // Cleared so that a repeated call finds no surface to delete.
  p->deviceSurface = nullptr;
}
