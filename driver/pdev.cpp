// The life of the device record: DrvEnablePDEV builds it from the settings record in a
// fixed order of steps, DrvCompletePDEV and DrvResetPDEV update it, DrvDisablePDEV and
// FreePdev free it. Every failure of the enable frees what was built and returns null.
#include "pdev.h"

#include <cstring>
#include <initializer_list>

#include "alloc.h"
#include "driver/raster/banding.h"
#include "bodies.h"
#include "caps.h"
#include "driver_functions.h"
#include "fonts/device_fonts.h"
#include "fonts/download.h"
#include "driver/pcl5/print_model.h"
#include "services.h"

HANDLE g_driverModule = nullptr;

namespace {

constexpr ULONG kSmallBlockSize = 44;
constexpr ULONG kXlPaletteCacheSize = 1024;
constexpr ULONG kObjectTableSize = 3072;
constexpr ULONG kGlyphFontCacheSize = 0x80300;
constexpr ULONG kJournalPageTableSize = 65520;
constexpr ULONG kBrightnessLevels = 9;

// Palette slot groups of the PCL5 print model: {count, entry size}.
constexpr struct {
  WORD count;
  WORD entrySize;
} kSlotGroups[kPaletteSlotGroups] = {{6, 8}, {6, 256}, {1, 8}, {1, 8}, {1, 64}, {1, 1024},
                                     {1, 0}, {1, 8},   {1, 8}, {1, 8}, {1, 0}};

constexpr ULONG SlotEntriesSize() {
  ULONG total = 0;
  for (const auto& g : kSlotGroups) total += ULONG(g.count) * g.entrySize;
  return total;
}

constexpr BYTE kPagesPerSheet[8] = {1, 2, 3, 4, 6, 9, 12, 16};

WORD ModelWord(const DriverDevmode* dm, int k) { return dm->priv.pdModel.w[k]; }

bool KnownLanguage(unsigned language) { return language <= 2 || language == 4 || language == 5; }

// A settings record the enable can work with: the steps below divide by the resolution
// and by paper and printable sizes and index fixed tables with record bytes, so a record
// with such a value out of range is refused instead of taken apart.
bool UsableDevmode(const DriverDevmode* dm) {
  const auto& pf = dm->priv.pdPageFormat;
  if (dm->pub.dmPrintQuality < 50 || dm->pub.dmPrintQuality > 4800) return false;
  if (!pf.paperWidth || !pf.paperHeight || !pf.printableWidth || !pf.printableHeight) return false;
  if (!pf.resolvedPaperWidth || !pf.resolvedPaperHeight) return false;
  if (dm->priv.pdBrightness >= kBrightnessLevels) return false;
  BYTE language = dm->priv.pdLanguage;
  if (language == kLanguageAutomatic) {
    BYTE candidate = dm->priv.pdLanguageOverride;
    if (candidate == 0xFF || candidate == kLanguageAutomatic) candidate = LOBYTE(dm->priv.pdLanguageAuto);
    return KnownLanguage(candidate);
  }
  return KnownLanguage(language);
}

unsigned CountBits(DWORD v) { return unsigned(__builtin_popcount(v)); }

void CopyWideName(WCHAR (&dst)[32], const WCHAR* src) {
  memset(dst, 0, sizeof dst);
  for (int i = 0; src && i < 31 && src[i]; ++i) dst[i] = src[i];
}

// Every field of the device record that names a settings-record field (step 9).
void CopySettings(DriverPdev* p, const DriverDevmode* dm) {
  const PrivateDevmode& d = dm->priv;
  p->outputBin = d.pdOutputBin;
  p->staple = d.pdStaple;
  p->holePunch = d.pdHolePunch;
  p->jobOffset = d.pdJobOffset;
  p->overlayTiming = d.pdByte467;
  p->overlayOddUsesFirst = d.pdByte466;
  memcpy(p->devBytes671, d.pdBytes671, 4);
  p->bandMemory = d.pdBandMemory;
  p->resolution = WORD(dm->pub.dmPrintQuality);
  p->modelW26[0] = ModelWord(dm, 26);
  p->modelW26[1] = ModelWord(dm, 27);
  p->modelW26[2] = ModelWord(dm, 28);
  p->modelW26[3] = ModelWord(dm, 29);
  p->modelW26[4] = ModelWord(dm, 30);
  p->pageProtect = d.pdPageProtect;
  p->ret = d.pdRet;
  p->density = d.pdDensity;
  p->economode = d.pdEconoMode;
  p->colorEconomode = d.pdColorEconoMode;
  p->pictureGrade = d.pdPictureGrade;
  p->smallFontEnhancer = d.pdSmallFontEnhancer;
  memcpy(p->trayBins, d.pdTrayBins, sizeof p->trayBins);
  memcpy(p->trayPjlVar, d.pdTrayPjlVar, sizeof p->trayPjlVar);
  memcpy(p->trayPaperType, d.pdTrayPaperType, sizeof p->trayPaperType);
  p->colorDevice = d.pdColorDevice;
  p->objectMode1 = d.pdObjectMode1;
  memcpy(p->objectAdjust1, d.pdObjectAdjust1, 3);
  p->screening = d.pdScreening;
  p->colorScreening = d.pdColorScreening;
  p->colorCorrection = d.pdColorCorrection;
  p->manualColor[0] = d.pdManualColorText;
  p->manualColor[1] = d.pdManualColorGraphics;
  p->manualColor[2] = d.pdManualColorImage;
  p->objectMode2 = d.pdObjectMode2;
  memcpy(p->objectAdjust2, d.pdObjectAdjust2, 3);
  p->objectMode3 = d.pdObjectMode3;
  memcpy(p->objectAdjust3, d.pdObjectAdjust3, 3);
  p->colorRegistration = d.pdColorRegistration;
  p->finishQuality = d.pdFinishQuality;
  p->duplexCaps = d.pdDuplexCaps;
  p->devByte452 = d.pdByte452;
  p->devByte453 = d.pdByte453;
  p->devAlternateFormat = d.pdAlternateFormat;
  p->devFlag225 = d.pdFlag225;
  p->devFlag226 = d.pdFlag226;
  p->dbcsFonts = d.pdDbcsFonts;
  p->convertedJob = d.pdConvertedJob == 0x80 ? 1 : 0;
  p->devByte1077[0] = d.pdByte1077;
  p->devByte1077[1] = d.pdByte1078;
  p->devByte1077[2] = d.pdByte1079;
  p->devByte1077[3] = d.pdByte1080;
  p->devByte1077[4] = d.pdByte1081;
  p->devByte1077[5] = d.pdBytes1234[0];
  p->devByte1077[6] = d.pdBytes1234[1];
  p->devByte1077[7] = d.pdByte1082;
  p->devByte1077[8] = d.pdByte1083;
  p->devDword1084 = d.pdDword1084;
  p->devBytes1088[0] = d.pdByte1088;
  p->devBytes1088[1] = d.pdByte1089;
  p->devBytes1088[2] = d.pdByte1090;
  p->devBytes1088[3] = d.pdByte1091;
  p->sourceAttribute = d.pdSourceAttribute;
  p->outputBinAttribute = d.pdOutputBinAttribute;
  p->devByte1094 = d.pdByte1094;
  p->devByte1226 = d.pdByte1226;
  p->devByte1229 = d.pdByte1229;
  p->fontMask1 = d.pdFontMask1;
  p->fontMask2 = d.pdFontMask2;
  p->jobFlags = d.pdPrintBlankPages & 1;
  p->collateEnabled = d.pdCollateEnabled;
  p->devByte1236 = d.pdByte1236;
  memcpy(p->devBytes1238, d.pdBytes1238, 2);
  memcpy(p->devBytes1243, d.pdBytes1243, 6);
}

// In each half of a PaperFormat, the second printable area replaces the first (step 13).
void UseSecondPrintableArea(PaperFormat* pf) {
  pf->printableWidth = pf->secondPrintableWidth;
  pf->printableHeight = pf->secondPrintableHeight;
  pf->leftMargin = pf->secondLeftMargin;
  pf->topMargin = pf->secondTopMargin;
  pf->resolvedPrintableWidth = pf->resolvedSecondPrintableWidth;
  pf->resolvedPrintableHeight = pf->resolvedSecondPrintableHeight;
  pf->resolvedLeftMargin = pf->resolvedSecondLeftMargin;
  pf->resolvedTopMargin = pf->resolvedSecondTopMargin;
}

// Journal features in use (step 30); `starredOnly` asks for the features marked * alone.
bool JournalFeatures(const DriverPdev* p, const DriverDevmode* dm, bool starredOnly) {
  bool starred = dm->priv.pdByte1081 == 1 || (p->jobFlags & 1) || p->outputPaperSize != 0 ||
                 dm->priv.pdByte1077 == 1 || ((ModelWord(dm, 28) & 0x1800) && p->duplex != 1);
  if (starredOnly) return starred;
  return starred || p->devBytes671[2] || p->devBytes671[3] || p->devBytes808[2] || p->devBytes808[3] ||
         dm->priv.pdAccounting || p->pagesPerSheet > 1;
}

// Journal mode and the engine's own journal (step 30). Language 4 has no body on the
// printer-language path, so it always records the journal; a record that must render
// (a converted or replayed job) has had language 4 demoted before this runs.
void DecideJournalMode(DriverPdev* p, DriverDevmode* dm) {
  BYTE j = dm->priv.pdConvertedJob;
  BYTE& r = dm->priv.pdRenderSelect;
  BYTE a = dm->priv.pdRenderSelectAuto;
  BYTE language = p->outputLanguage;
  p->journalMode = j;
  p->allowEngineJournal = 0;
  if (j == 0x40) {
    if (r == 2) r = (a != 0xFF && a != 2) ? a : ((language == 0 || language == 5) ? 1 : 0);
    p->allowEngineJournal = r;
  } else if (j == 0x80) {
    p->journalMode = 1;
    p->convertedJob = 1;
  } else if (language == kLanguageJournal) {
    p->journalMode = 4;
  } else if (r == 1) {
    if (j == 2)
      p->allowEngineJournal = 1;
    else
      p->journalMode = 4;
  } else if (r == 0) {
    if (j != 4) p->journalMode = 1;
  } else if (language == kLanguageRaster) {
    p->journalMode = 4;
  } else if (language == kLanguageTiles) {
    p->journalMode = JournalFeatures(p, dm, false) ? 4 : 1;
    if (r == 2) p->allowEngineJournal = (a != 0xFF && a != 2) ? a : 1;
  } else {
    p->journalMode = JournalFeatures(p, dm, true) ? 4 : 1;
  }
}

// The printer language a record that must render uses when it asked for the journal.
BYTE RenderingLanguageFor(const DriverDevmode* dm) {
  return LOBYTE(dm->priv.pdLanguageAuto) == kLanguagePclXl ? kLanguagePclXl : kLanguagePcl5;
}

}  // namespace

bool IsValidPdev(const DriverPdev* pdev) {
  return pdev && (pdev->pdevMark == kPdevMarkPortrait || pdev->pdevMark == kPdevMarkLandscape);
}

DriverPdev* PdevOfSurface(SURFOBJ* surface) {
  return surface ? reinterpret_cast<DriverPdev*>(surface->dhpdev) : nullptr;
}

void FreePdev(DriverPdev* p) {
  if (!p) return;
  if (p->moduleHandle) EngFreeModule(p->moduleHandle);
  DriverFree(p->frameTable);
  DriverFree(p->fontSubstitutes);
  DriverFree(p->paletteSlotStore);
  DriverFree(p->xlPaletteCache);
  DriverFree(p->keptDevmode);
  DriverFree(p->settingsBlock);
  bool journal = p->journalMode == 4;
  if (journal) {
    DriverFree(p->objectTable);
    DriverFree(p->fontFamilyList);
    DriverFree(p->journalPageTable);
  } else {
    DriverFree(p->deferredBuffer);
    FreeDownloadedFonts(p);
  }
  DriverFree(p->workBuffer);
  DriverFree(p->spoolBuffer);
  if (journal) {
    if (p->outputLanguage == kLanguageJournal) DriverFree(p->glyphFontCache);
    for (int i : {2, 3, 1, 0}) DriverFree(p->imageBuffers[i].address);
  }
  FreeQueuedText(p);
  FreeDeviceFontTable(p);
  FreeAllocationList(p->allocList);
}

DHPDEV WINAPI DrvEnablePDEV(DEVMODEW* devmode, LPWSTR logicalAddress, ULONG patternCount, HSURF* patterns,
                            ULONG gdiInfoSize, ULONG* gdiInfo, ULONG devInfoSize, DEVINFO* devInfo, HDEV device,
                            LPWSTR deviceName, HANDLE printer) {
  // 1. The list, and the driver's own module for its resources.
  void** list = CreateAllocationList();
  if (!list) return nullptr;
  HANDLE module = EngLoadModule(EngGetDriverName(device));
  g_driverModule = module;

  // 2. The settings record: the private version alone decides; a record whose values
  // would make the steps below divide by zero or overrun a table is refused with 87. A
  // record too short to hold the private part is not the driver's: its version is never
  // read from beyond its end.
  auto* dm = reinterpret_cast<DriverDevmode*>(devmode);
  if (dm && DWORD(dm->pub.dmSize) + dm->pub.dmDriverExtra < kDevmodeTotalSize) dm = nullptr;
  if (!dm || dm->priv.pdVersion != kPrivateDevmodeVersion || !UsableDevmode(dm)) {
    if (dm && dm->priv.pdVersion == kPrivateDevmodeVersion) EngSetLastError(ERROR_INVALID_PARAMETER);
    if (module) EngFreeModule(module);
    FreeAllocationList(list);
    return nullptr;
  }
  PaperFormat pageCopy = dm->priv.pdPageFormat;
  PaperFormat otherCopy = dm->priv.pdPageFormatRotated;
  PaperFormat resolvedCopy = dm->priv.pdPageFormat3;

  // 3. The record, zeroed.
  auto* p = static_cast<DriverPdev*>(AllocationListAlloc(list, kPdevSize));
  if (!p) {
    if (module) EngFreeModule(module);
    FreeAllocationList(list);
    return nullptr;
  }
  memset(p, 0, kPdevSize);
  p->allocList = list;
  p->moduleHandle = module;
  auto fail = [&]() -> DHPDEV {
    FreePdev(p);
    return nullptr;
  };

  // 4. Image enhancement.
  p->modelW26[4] = ModelWord(dm, 30);
  p->imageEnhance = dm->priv.pdImageEnhance;
  p->imageEnhanceType = p->imageEnhance == 4 ? 7 : (p->imageEnhance == 1 ? 5 : 0);

  // 5. Colour.
  WORD w30 = ModelWord(dm, 30);
  p->colorJob = dm->pub.dmColor == DMCOLOR_COLOR ? 1 : 0;
  if (p->imageEnhance && !(w30 & 0x0008)) p->colorJob = 1;
  if ((w30 & 0x4000) && dm->priv.pdLanguage != kLanguagePclXl && !p->colorJob) {
    p->colorJob = 1;
    p->forcedColor = 1;
  }

  // 6. Output language.
  if (dm->priv.pdLanguage != kLanguageAutomatic) {
    p->outputLanguage = dm->priv.pdLanguage;
  } else {
    BYTE candidate = dm->priv.pdLanguageOverride;
    if (candidate == 0xFF || candidate == kLanguageAutomatic) candidate = LOBYTE(dm->priv.pdLanguageAuto);
    dm->priv.pdLanguage = candidate;
    p->outputLanguage = (p->colorJob && (w30 & 0x8000)) ? kLanguageTiles : candidate;
  }

  // 7. Handles and the small block.
  p->printerHandle = printer;
  p->docName = nullptr;
  if (!module) return fail();
  p->smallBlock = AllocationListAlloc(list, kSmallBlockSize);
  if (!p->smallBlock) return fail();
  memset(p->smallBlock, 0, kSmallBlockSize);

  // 8. Page formats and the validity mark.
  p->pageFormat = pageCopy;
  p->paperFormat3 = resolvedCopy;
  p->bandHeight = pageCopy.printableHeight;
  p->pdevMark = dm->pub.dmOrientation == DMORIENT_LANDSCAPE ? kPdevMarkLandscape : kPdevMarkPortrait;

  // 9. Printer memory, text-state caches and the settings copies.
  // A printer with less memory than the fixed reserve has none for fonts (no wrap to 4 GB).
  DWORD memory = DWORD(dm->priv.pdMemoryMB) * 0xE1000u;
  p->printerMemory = memory > 0x71000u ? memory - 0x71000u : 0;
  p->freeMemory = p->printerMemory;
  p->selectedFontId = p->definedFontId = p->deferredFontId = -1;
  p->lruHead = p->lruTail = -1;
  p->nextFontId = 0x4000;
  p->ttOption = WORD(dm->pub.dmTTOption);
  p->defaultSource = WORD(dm->pub.dmDefaultSource);
  p->paperSize = WORD(dm->pub.dmPaperSize);
  p->copies = WORD(dm->pub.dmCopies);
  p->collate = BYTE(dm->pub.dmCollate);
  p->pageSetupDirty = 0;
  CopySettings(p, dm);

  // 10. Duplex.
  BYTE caps = dm->priv.pdDuplexCaps;
  SHORT d = dm->pub.dmDuplex;
  WORD w28 = ModelWord(dm, 28);
  if (((caps & 0x02) && d == DMDUP_VERTICAL) || ((caps & 0x01) && d == DMDUP_HORIZONTAL)) {
    p->duplex = BYTE(d);
  } else if (!(w28 & 0x1800) || (d != DMDUP_VERTICAL && d != DMDUP_HORIZONTAL)) {
    p->duplex = DMDUP_SIMPLEX;
  } else {
    p->duplex = BYTE(d);
    p->jobFlags = (p->jobFlags & ~DWORD(0x19)) | (dm->priv.pdPrintBlankPages & 1) | 0x08;
    if (dm->priv.pdConvertedJob == 0x80) {
      p->copies = 1;
      p->collate = 0;
    }
  }
  p->nupCode = dm->priv.pdConvertedJob == 0x80 ? 0 : dm->priv.pdNupCode;

  // 11. Booklet-style short-edge duplex.
  if (p->outputLanguage != kLanguageJournal && dm->priv.pdByte1081 == 1 && ((caps & 0x01) || (w28 & 0x0800))) {
    p->duplex = DMDUP_HORIZONTAL;
    p->nupCode = 0;
  }

  // 12. N-up order and options.
  p->nupOrder = dm->priv.pdNupOrder == 0 ? 1 : 0;
  p->nupBorders = dm->priv.pdNupOption603;
  p->nupOption604 = dm->priv.pdNupOption604;
  p->pagesPerSheet = 1;

  // 13. PCL XL with the second printable area.
  if (p->outputLanguage == kLanguagePclXl && p->nupOption604) {
    UseSecondPrintableArea(&p->pageFormat);
    UseSecondPrintableArea(&p->paperFormat3);
    UseSecondPrintableArea(&otherCopy);
  }

  // 14. Pages per sheet.
  if (p->nupCode >= 1 && p->nupCode <= 7) {
    p->pagesPerSheet = kPagesPerSheet[p->nupCode];
  } else {
    p->pagesPerSheet = 1;
    p->nupOrder = 1;
  }

  // 15. Held jobs.
  p->holdType = dm->priv.pdHoldType;
  memcpy(p->holdUserName, dm->priv.pdHoldUserName, sizeof p->holdUserName);
  memcpy(p->holdPin, dm->priv.pdHoldPin, sizeof p->holdPin);
  p->duplicateHeldJobs = dm->priv.pdDuplicateHeldJobs;

  // 16. N-up frames.
  BOOL turned = FALSE;
  if (!ComputeNupLayout(p, &otherCopy, &turned)) return fail();

  // 17. Scaling to the output paper.
  p->scaledOrigin[0] = p->scaledOrigin[1] = 0;
  p->scaledWidth = p->pageFormat.printableWidth;
  p->scaledHeight = p->pageFormat.printableHeight;
  if (!p->scaledWidth || !p->scaledHeight) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return fail();
  }
  DWORD sx = DWORD(p->pageFormat.resolvedPrintableWidth) * 5000u / p->pageFormat.printableWidth;
  DWORD sy = DWORD(p->pageFormat.resolvedPrintableHeight) * 5000u / p->pageFormat.printableHeight;
  DWORD s = sx < sy ? sx : sy;
  if (s != 5000) {
    p->outputPaperSize = dm->priv.pdOutputPaperSize;
    p->scaledWidth = p->scaledWidth * s / 5000;
    p->scaledHeight = p->scaledHeight * s / 5000;
  }

  // 18. One page per sheet: a single frame.
  if (p->pagesPerSheet == 1) {
    p->frameWidth = WORD(p->scaledWidth);
    p->frameHeight = WORD(p->scaledHeight);
    p->frameTable[0] = NupFrame{0, 0, p->scaledWidth, p->scaledHeight};
  }
  p->currentFrame = p->frameTable;

  // 19. Turned pages take the second half of the other orientation.
  if (turned) memcpy(reinterpret_cast<BYTE*>(&p->pageFormat) + 24, reinterpret_cast<BYTE*>(&otherCopy) + 24, 30);

  // 20. Overlays and forms.
  memcpy(p->overlayMacroIds, dm->priv.pdWords596, sizeof p->overlayMacroIds);
  memcpy(p->overlayStream1, dm->priv.pdString468, sizeof p->overlayStream1);
  memcpy(p->overlayStream2, dm->priv.pdString532, sizeof p->overlayStream2);
  memcpy(p->formStreamFront, dm->priv.pdString675, sizeof p->formStreamFront);
  memcpy(p->formStreamBack, dm->priv.pdString739, sizeof p->formStreamBack);
  memcpy(p->formMacroIds, dm->priv.pdWords804, sizeof p->formMacroIds);
  memcpy(p->devBytes808, dm->priv.pdBytes808, sizeof p->devBytes808);

  // 21. Language demotion and the HP-GL/2 state.
  bool singleFrame = p->pagesPerSheet == 1 && p->frameWidth == p->pageFormat.printableWidth &&
                     p->frameHeight == p->pageFormat.printableHeight;
  BYTE& lang = p->outputLanguage;
  if (singleFrame) {
    p->hpglMode = lang == kLanguagePcl5 ? 0xFFFF : 0;
  } else if (lang == kLanguageRaster) {
    lang = kLanguagePcl5;
    p->hpglMode = 0xFFFF;
  } else if (lang == kLanguageTiles) {
    BYTE rs = dm->priv.pdRenderSelect;
    if (p->pagesPerSheet >= 2 && (rs == 2 || (rs == 1 && dm->priv.pdConvertedJob != 2))) {
      p->hpglMode = 0;
      p->ttOption = DMTT_BITMAP;
      dm->pub.dmTTOption = DMTT_BITMAP;
    } else {
      lang = kLanguagePcl5;
      p->hpglMode = 0xFFFF;
    }
  } else {
    p->hpglMode = lang == kLanguagePcl5 ? 0xFFFF : 0;
  }
  if (lang == kLanguageTiles) {
    if (dm->priv.pdByte1081 == 1) {
      p->ttOption = DMTT_BITMAP;
      dm->pub.dmTTOption = DMTT_BITMAP;
    }
    bool overlayOnTiles = (p->formMacroIds[0] && p->devBytes808[0] == 1) ||
                          (p->formMacroIds[1] && p->devBytes808[1] == 1) ||
                          ((p->overlayMacroIds[0] || p->overlayMacroIds[1] || p->overlayMacroIds[2]) &&
                           p->overlayTiming == 1);
    if (overlayOnTiles) {
      lang = kLanguagePcl5;
      p->hpglMode = 0xFFFF;
    }
  }
  // A converted or replayed job must render: it cannot record the journal again.
  BYTE converted = dm->priv.pdConvertedJob;
  if (lang == kLanguageJournal && (converted == 0x40 || converted == 0x80)) {
    lang = RenderingLanguageFor(dm);
    p->hpglMode = lang == kLanguagePcl5 ? 0xFFFF : 0;
  }

  // 22. Remaining copies and the initial PCL XL state.
  p->ditherMode = dm->pub.dmDitherType == 2 ? 2 : (dm->pub.dmDitherType == 3 ? 0 : 1);
  p->brightness = dm->priv.pdBrightness;
  memcpy(p->devBytes1240, dm->priv.pdBytes1240, sizeof p->devBytes1240);
  p->modelW33Low = LOBYTE(ModelWord(dm, 33));
  p->devByte454 = dm->priv.pdByte454;
  p->alternatePages = dm->priv.pdByte238;
  p->jobControl = dm->priv.pdJobControl;
  p->bandingSurface = 0;
  p->xlPageState.xlRopCache = 0xFC;
  p->xlPageState.xlJoin = 2;
  p->xlPageState.xlCap = 2;
  p->sourceMask = dm->priv.pdSourceMask;
  p->modelW8 = ModelWord(dm, 8);
  p->modelW2 = ModelWord(dm, 2);

  // 23. Port and device names.
  CopyWideName(p->portName, logicalAddress ? logicalAddress : u"None");
  CopyWideName(p->deviceName, deviceName);

  // 24. Device fonts. A table that cannot be loaded or built leaves the device without
  // device fonts; the enable goes on.
  p->deviceFontTable = LoadDeviceFonts(device, deviceName, dm, module, printer);

  // 25. Fonts per code page.
  if (lang != kLanguageJournal) {
    ULONG fonts = DeviceFontCount(p->deviceFontTable);
    for (ULONG i = 0; i < fonts && i < ULONG(kMaxCodePageCountFonts); ++i) {
      DWORD first = 0, second = 0;
      DeviceFontCodePages(p->deviceFontTable, i, &first, &second);
      unsigned shared = CountBits(first & dm->priv.pdFontMask1) + CountBits(second & dm->priv.pdFontMask2);
      p->fontCodePageCounts[i] = BYTE(shared == 0 ? 1 : (shared > 255 ? 255 : shared));
    }
  }

  // 26. Font substitutions: the value with its separators made NULs, ended by two NULs
  // so that a walk of its pairs ends inside the block whatever the value ends with.
  if (printer) {
    DWORD type = 0, needed = 0;
    LPWSTR name = const_cast<LPWSTR>(u"FontSubstitutes");
    if (ReadPrinterData(printer, name, &type, nullptr, 0, &needed) == ERROR_MORE_DATA && needed) {
      auto* block = static_cast<char*>(DriverAlloc(needed + 2));
      if (block) {
        DWORD got = 0;
        if (ReadPrinterData(printer, name, &type, reinterpret_cast<BYTE*>(block), needed, &got) != ERROR_SUCCESS) {
          DriverFree(block);
        } else {
          block[needed] = block[needed + 1] = '\0';
          for (DWORD i = 0; i < needed; ++i)
            if (block[i] == '=' || block[i] == ';') block[i] = '\0';
          p->fontSubstitutes = block;
        }
      }
    }
  }

  // 27. PCL5 palette slots.
  if (p->colorJob && lang != kLanguagePclXl) {
    // After the groups' entries, one byte per slot says how its palette was configured.
    static_assert(SlotEntriesSize() == kPaletteSlotStoreSize);
    p->paletteSlotStore = static_cast<BYTE*>(DriverAlloc(kPaletteSlotStoreBlockSize));
    if (!p->paletteSlotStore) return fail();
    BYTE* data = p->paletteSlotStore;
    WORD slot = 0;
    for (int i = 0; i < kPaletteSlotGroups; ++i) {
      p->paletteSlotGroups[i] = PaletteSlotGroup{data, kSlotGroups[i].count, kSlotGroups[i].entrySize, slot, 0};
      data += kSlotGroups[i].count * kSlotGroups[i].entrySize;
      slot = WORD(slot + kSlotGroups[i].count);
    }
  }

  // 28. Language-specific blocks.
  if (lang == kLanguagePclXl) {
    p->xlPaletteCache = DriverAlloc(kXlPaletteCacheSize);
    if (!p->xlPaletteCache) return fail();
  } else if (lang == kLanguageTiles) {
    if (p->ttOption == DMTT_DOWNLOAD_OUTLINE) p->ttOption = DMTT_DOWNLOAD;
    p->devFlag225 = 0;
  }

  // 29. The engine's capability record.
  FillGdiInfo(p, gdiInfoSize, gdiInfo);

  // 30. Journal mode.
  DecideJournalMode(p, dm);
  bool journal = p->journalMode == 4;

  // 31. The kept copy of the settings, with the resolved language written back.
  p->keptDevmode = static_cast<DriverDevmode*>(DriverAlloc(kDevmodeTotalSize));
  if (!p->keptDevmode) return fail();
  dm->priv.pdLanguage = lang;
  memcpy(p->keptDevmode, dm, kDevmodeTotalSize);

  // 32. Journal tables, or the soft-font download table.
  if (journal) {
    p->objectTable = DriverAlloc(kObjectTableSize);
    if (!p->objectTable) return fail();
    p->objectTableSize = kObjectTableSize;
    if (lang == kLanguageJournal) {
      p->glyphFontCache = DriverAlloc(kGlyphFontCacheSize);
      if (!p->glyphFontCache) return fail();
      p->glyphFontCacheSize = kGlyphFontCacheSize;
    }
    p->journalPageTable = DriverAlloc(kJournalPageTableSize);
    if (!p->journalPageTable) return fail();
    memset(p->journalPageTable, 0, kJournalPageTableSize);
    if (printer) {
      DWORD type = 0, needed = 0, value = 0;
      LPWSTR name = const_cast<LPWSTR>(u"Compress");
      p->compress = ReadPrinterData(printer, name, &type, reinterpret_cast<BYTE*>(&value), 4, &needed) ==
                                ERROR_SUCCESS && needed == 4
                        ? (value & 0xFF)
                        : 1;
    }
  } else {
    p->downloadTable = DriverAlloc(kDownloadTableSize);
    if (!p->downloadTable) return fail();
    memset(p->downloadTable, 0, kDownloadTableSize);
    static_cast<WORD*>(p->downloadTable)[0] = 10;
  }

  // 33. Output buffers and the device information.
  if ((lang == kLanguageRaster || lang == kLanguageTiles) && !journal) {
    p->deferredBuffer = static_cast<BYTE*>(DriverAlloc(kSpoolBufferSize));
    if (!p->deferredBuffer) return fail();
  }
  p->workBuffer = static_cast<BYTE*>(DriverAlloc(kSpoolBufferSize));
  p->spoolBuffer = static_cast<BYTE*>(DriverAlloc(kSpoolBufferSize));
  if (!p->workBuffer || !p->spoolBuffer) return fail();
  if (!FillDevInfo(p, devInfoSize, devInfo)) return fail();

  // 34. Double-byte font metrics.
  DWORD dbcsSize = 0, dbcsType = 0;
  if (printer) ReadPrinterData(printer, const_cast<LPWSTR>(u"DBCSpfm"), &dbcsType, nullptr, 0, &dbcsSize);
  if (dbcsSize) {
    p->dbcsPresent = 1;
    DWORD mb = dm->priv.pdMemoryMB;
    if (ModelWord(dm, 26) & 0x0200) mb /= 2;
    p->dbcsFontMemory = mb * 0x20000u;
  } else {
    p->dbcsPresent = 0;
  }

  // 35. The device supplies no standard patterns.
  for (ULONG i = 0; patterns && i < patternCount; ++i) patterns[i] = nullptr;

  // 36. Done.
  p->enableLanguage = lang;
  return reinterpret_cast<DHPDEV>(p);
}

void WINAPI DrvCompletePDEV(DHPDEV handle, HDEV device) {
  auto* p = reinterpret_cast<DriverPdev*>(handle);
  if (!IsValidPdev(p)) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return;
  }
  p->engineDevice = device;
}

void WINAPI DrvDisablePDEV(DHPDEV handle) {
  auto* p = reinterpret_cast<DriverPdev*>(handle);
  if (!IsValidPdev(p)) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return;
  }
  if (p->palette) EngDeletePalette(p->palette);
  p->palette = nullptr;
  FreePdev(p);
}

BOOL WINAPI DrvResetPDEV(DHPDEV oldHandle, DHPDEV newHandle) {
  auto* o = reinterpret_cast<DriverPdev*>(oldHandle);
  auto* n = reinterpret_cast<DriverPdev*>(newHandle);
  if (!IsValidPdev(o) || !IsValidPdev(n)) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (n->journalMode == 4) return JournalResetPdev(o, n);

  // 1. HP-GL/2 state, when both records use it.
  if (o->hpglMode && n->hpglMode) {
    n->hpglMode = o->hpglMode;
    n->hpglState = o->hpglState;
  }
  // 2. PCL pattern and PCL XL page state; the new record keeps its own palette cache.
  n->pclPatternState = o->pclPatternState;
  void* ownCache = n->xlPaletteCache;
  memcpy(&n->xlPageOpen, &o->xlPageOpen, kXlResetSpan);
  n->xlPaletteCache = ownCache;
  n->xlPaletteCount = 0;
  // The kept dash patterns are blocks of the old record's list, which goes with it: the
  // new record forgets them, so the next line that needs a pattern sends it again.
  n->hpglState.hpglStyles = n->xlPageState.xlStyles = nullptr;
  n->hpglState.hpglStyleCount = n->xlPageState.xlStyleCount = 0;
  // 3. Document state.
  n->pageMarks = o->pageMarks;
  n->docState = o->docState;
  n->deviceFontsUsed = o->deviceFontsUsed;
  n->modelW2 = o->modelW2;
  n->pageCount = o->pageCount;
  n->frameIndex = o->frameIndex;
  n->sideCount = o->sideCount;
  n->nextFontId = o->nextFontId;
  n->skipPages = o->skipPages;
  n->clientDword = o->clientDword;
  n->jobFlags = o->jobFlags;
  n->bandingSurface = o->bandingSurface;
  n->bandMemory = o->bandMemory;
  n->devByte1236 = o->devByte1236;
  n->realizationCounter = o->realizationCounter;
  n->wasReset = 1;
  // 4. The download table and the font state move to the new record.
  if (o->downloadTable) {
    if (n->downloadTable) FreeDownloadedFonts(n);
    n->downloadTable = o->downloadTable;
    o->downloadTable = nullptr;
  }
  n->lruHead = o->lruHead;
  n->lruTail = o->lruTail;
  n->realizedFonts = o->realizedFonts;
  n->queuedText = o->queuedText;
  o->realizedFonts = o->queuedText = nullptr;
  n->fontDownloadState = o->fontDownloadState;
  // 5. Page flags.
  n->pageFlags = WORD((o->pageFlags & 0x02FF) | (o->copies != n->copies ? kCopiesChanged : 0));
  if (o->pageSetupDirty == 1) n->pageSetupDirty = 1;
  // 6. What changed in the page set-up.
  bool orientation = o->pdevMark != n->pdevMark;
  bool source = o->defaultSource != n->defaultSource;
  bool paper = o->paperSize != n->paperSize;
  bool duplex = n->duplexCaps && o->duplex != n->duplex;
  bool nup = o->pagesPerSheet != n->pagesPerSheet;
  if (orientation || source || paper || duplex || nup) {
    n->pageSetupDirty = 1;
    if (source || paper || orientation || duplex) n->pageFlags |= kSetUpChanged;
    if (source) n->pageFlags |= kSourceChanged;
    if (paper) n->pageFlags |= kPaperChanged;
    if (orientation) n->pageFlags |= kOrientationChanged;
    if (duplex) n->pageFlags |= kDuplexChanged;
    if (nup && o->pagesPerSheet > 1) n->pageFlags |= kNupChanged;
  }
  // 7. The document name.
  if (o->docName) n->docName = AllocationListCopyText(n->allocList, o->docName);
  // 8. An orientation change still in the unflushed output counts as a set-up change.
  if (n->docState > 0 && !n->pageSetupDirty && o->spoolBuffer) {
    DWORD count = o->spoolCount < kSpoolBufferSize ? o->spoolCount : kSpoolBufferSize;
    if (memchr(o->spoolBuffer, 'o', count)) n->pageSetupDirty = 1;
  }
  return TRUE;
}
