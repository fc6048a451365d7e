// Document control of the printer-language path: the document start with its font and
// memory bookkeeping, the start of each page (which writes the job header and the page
// set-up), and the document end that closes the page language and the job.
#include "driver/job/doc_control.h"

#include <cstring>

#include "driver/alloc.h"
#include "driver/bodies.h"
#include "driver/fonts/device_fonts.h"
#include "driver/fonts/download.h"
#include "driver/job/page_setup.h"
#include "driver/pclxl/pclxl_encoder.h"
#include "driver/job/pjl_header.h"
#include "driver/pcl5/print_model.h"
#include "driver/output/spool.h"
#include "driver/raster/banding.h"

namespace {

constexpr DWORD kResidentFontReserve = 0x19000;
constexpr BYTE kHoldConfidential = 2;

bool HoldsJobs(const DriverPdev* p) { return (p->modelW26[4] & 0x2400) != 0; }

}  // namespace

void ResetPrinter(DriverPdev* p) {
  WriteSpoolText(p, "\x1B" "E");
  p->pclPatternState = PclPatternState{};
  p->currentSymbolSet = 0;
}

void ResetDeviceFontUse(DriverPdev* p) {
  ResetDeviceFontTableUse(p->deviceFontTable);
  p->deviceFontsUsed = 0;
  p->fontMemoryExhausted = 0;
}

DWORD ResidentFontMemory(DriverPdev* p) {
  if (!p->devByte452) return 0;
  return ResidentDeviceFontMemory(p->deviceFontTable) + kResidentFontReserve;
}

bool IsValidHoldPin(const char* pin, size_t size) {
  size_t n = 0;
  while (n < size && pin[n]) {
    if (pin[n] < '0' || pin[n] > '9') return false;
    ++n;
  }
  return n >= 1 && n <= 4 && n < size;
}

BOOL PclStartDoc(DriverPdev* p, SURFOBJ*, LPWSTR docName, DWORD) {
  if (!IsValidPdev(p)) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (p->docState != 0) {
    EngSetLastError(ERROR_ALREADY_STARTED_DOC);
    return FALSE;
  }
  ResetDeviceFontUse(p);
  ResetDownloadedFonts(p);
  p->textCache = 0;

  p->sideCount = 0;
  DWORD resident = ResidentFontMemory(p);
  p->freeMemory = p->printerMemory > resident ? p->printerMemory - resident : 0;
  p->pageCount = 0;
  p->frameIndex = 0;
  p->pageFlags = 0;

  if (p->colorJob) ClearPaletteSlots(p);

  if (p->freeMemory < kMinimumFreeMemory) {
    EngSetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  // A confidential job is held under its PIN; one the printer cannot take is refused
  // rather than sent unprotected.
  if (HoldsJobs(p) && p->holdType == kHoldConfidential && !IsValidHoldPin(p->holdPin, sizeof p->holdPin)) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }

  AllocationListFree(p->allocList, p->docName);
  p->docName = nullptr;
  if (docName) {
    p->docName = AllocationListCopyText(p->allocList, docName);
    if (!p->docName) return FALSE;
  }
  p->docState = 1;
  return TRUE;
}

BOOL PclStartPage(DriverPdev* p, SURFOBJ*) {
  if (!IsValidPdev(p)) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if ((p->outputLanguage == kLanguageRaster || p->outputLanguage == kLanguageTiles) && p->bandSurfObj) {
    RECTL band{0, 0, LONG((p->pageFormat.printableWidth + 31u) & ~31u), LONG(p->bandHeight)};
    EngEraseSurface(p->bandSurfObj, &band, 0xFFFFFFFF);
  }
  if (p->docState <= 0) return FALSE;
  p->docState = SHORT(p->docState & ~kPageEndedByBands);
  if (!(p->docState & 0x02)) {
    ++p->pageCount;
    ++p->frameIndex;
    WriteJobHeader(p);
    // A printer write that failed during the set-up has ended the document's output; the
    // open-page bit must not bring it back.
    if (p->docState <= 0) return FALSE;
    p->docState = SHORT(p->docState | 0x02);
  }
  return TRUE;
}

BOOL PclEndDoc(DriverPdev* p, SURFOBJ*, FLONG) {
  if (!IsValidPdev(p)) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  bool pclXl = p->outputLanguage == kLanguagePclXl;
  if (pclXl) {
    if (p->xlPageOpen) {
      XlAttrUInt16(p, xl::kPageCopies, p->holdType ? 1 : p->copies);
      XlOperator(p, xl::kEndPage);
      p->xlPageOpen = 0;
    }
  } else if (p->pagesPerSheet > 1 && p->frameIndex > 1 && p->frameIndex < p->pagesPerSheet) {
    // A partly filled sheet; a full one was ended with its last page.
    WriteSpoolText(p, "\f");
  }
  FlushSpool(p);

  ULONG perSheet = p->pagesPerSheet ? p->pagesPerSheet : 1;
  ULONG sheets = (p->sideCount + perSheet - 1) / perSheet;
  if (p->duplexCaps && p->duplex != 1 && (p->pageFormat.paperFlags & 0x01) && (sheets & 1) && p->docState > 0 && !pclXl) {
    // A blank back side, so that the last sheet leaves the duplex unit whole.
    WritePaperSize(p);
    p->sideCount = p->pageCount;
    ++p->pageCount;
    FlushSpool(p);
  }

  if (p->docState > 0) {
    if (pclXl) {
      XlOperator(p, xl::kCloseDataSource);
      XlOperator(p, xl::kEndSession);
    } else {
      ResetPrinter(p);
    }
    WriteJobEnd(p);
  }
  p->docState = 0;
  return TRUE;
}
