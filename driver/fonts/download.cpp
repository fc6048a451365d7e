// The soft-font download table and its per-font blocks, and what the text output asks of
// the download. No glyph is downloaded yet: every mapping fails, so text in engine fonts
// is drawn another way.
#include "driver/fonts/download.h"

#include "driver/alloc.h"
#include "driver/fonts/device_faces.h"
#include "driver/fonts/device_fonts.h"

void FreeDownloadedFonts(DriverPdev* pdev) {
  DriverFree(pdev->downloadTable);
  pdev->downloadTable = nullptr;
}

// Nothing is downloaded before soft fonts are: the table starts empty.
void ResetDownloadedFonts(DriverPdev*) {}

int IsDbcsFont(FONTOBJ* font, BYTE* charSet) {
  IFIMETRICS* ifi = font ? FONTOBJ_pifi(font) : nullptr;
  if (!ifi) return 0;
  auto found = [&](BYTE set) {
    if (charSet) *charSet = set;
    return 1;
  };
  if (IsDbcsCharset(ifi->jWinCharSet)) return found(ifi->jWinCharSet);
  // The listed sets end with DEFAULT_CHARSET (1) or at the end of the record.
  if (ifi->dpCharSets <= 0 || ULONG(ifi->dpCharSets) >= ifi->cjThis) return 0;
  const BYTE* sets = reinterpret_cast<const BYTE*>(ifi) + ifi->dpCharSets;
  for (ULONG i = 0; ULONG(ifi->dpCharSets) + i < ifi->cjThis && sets[i] != 1; ++i)
    if (IsDbcsCharset(sets[i])) return found(sets[i]);
  return 0;
}

int UseOutlineDownload(DriverPdev*, FONTOBJ*) { return 0; }

void PrepareTextFont(DriverPdev*, FONTOBJ*, int, STROBJ*) {}

int MapGlyphToDownloadedCode(DriverPdev*, FONTOBJ*, HGLYPH, WCHAR, WORD*, int, STROBJ*) { return 0; }

void SelectGlyphPage(DriverPdev*, FONTOBJ*, WORD) {}

void SelectDownloadedFont(DriverPdev*, FONTOBJ*, int) {}

