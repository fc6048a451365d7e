// Text output on the printer-language path.
#include "driver/text/pcl5_text.h"

#include "driver/bodies.h"
#include "driver/fonts/device_faces.h"
#include "driver/fonts/font_queries.h"
#include "driver/fonts/lengths.h"

const DeviceFontEntry* RunFontEntry(const DriverPdev* pdev, ULONG fontIndex, DeviceFontTableView* view) {
  if (!pdev->deviceFontTable) return nullptr;
  *view = ViewDeviceFontTable(pdev->deviceFontTable);
  if (fontIndex == 0 || fontIndex > view->count) return nullptr;
  return &view->entries[fontIndex - 1];
}

LONG DeviceCodeWidth(const DriverPdev* pdev, ULONG fontIndex, HGLYPH code) {
  DeviceFace face;
  face.entry = RunFontEntry(pdev, fontIndex, &face.view);
  if (!face.entry) return 0;
  face.font = WORD(fontIndex);
  const DeviceFontEntry& e = *face.entry;
  // A fixed-pitch font advances by its average width, double-byte characters too.
  if (!(e.dfPitchAndFamily & 1)) return e.dfAvgWidth;
  return DeviceGlyphWidth(face, code);
}

BOOL PclTextOut(DriverPdev*, SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL*,
                MIX) {
  return TRUE;
}
