// SheetState: the interface library's record of one open property sheet (and of the
// short-lived sheets of the document-properties calls), handed by address to the dialog
// library's pages, to CallBackAccess and to RefreshProc, which read and change it in
// place. It lives on a private heap of its own, with every buffer it points to; the two
// settings blocks are movable global blocks. Both libraries compile against this one
// declaration, so every offset is fixed (pointers are 32-bit).
#pragma once

#include <common/devmode.h>
#include <common/picture_library.h>
#include <common/printer_config_record.h>
#include <common/settings_block.h>
#include <win/base.h>
#include <win/compstui.h>

#include <cstddef>

inline constexpr DWORD kSheetStateSize = 1540;
inline constexpr DWORD kSettingsWorkBufferSize = 1252;  // taken from the sheet's heap while a block is built
inline constexpr WORD kNoPrinterConfigClass = 255;      // deviceClass of a model without a configuration
inline constexpr WORD kConfigClassLimit = 63;           // classes from here up have no configuration either
inline constexpr int kPageFlagSlots = 10;
inline constexpr DWORD kPreviewWatermarkSize = 204;

typedef LRESULT(CALLBACK* SheetFrameProc)(HWND, UINT, WPARAM, LPARAM);

struct UiEngineRecord;

// Every field falls on its natural alignment, so the record needs no packing.
struct SheetState {
  SheetState* self;  // 0: the record's own address; with selfCheck the validity test
  DWORD mayChange;   // 4: 1 when the caller allows changes
  HANDLE printer;    // 8
  HANDLE heap;       // 12: the sheet's private heap
  PFNCOMPROPSHEET pfnComPropSheet;  // 16: the open sheet's common-UI callback
  HANDLE comPropSheet;              // 20: the handle it takes
  LPWSTR printerNameW;              // 24
  LPWSTR driverNameW;               // 28
  char* printerNameA;               // 32
  DWORD isDocumentSheet;            // 36
  WORD docPageCount;                // 40: kept by the dialog library's pages
  WORD docApplyCount;
  WORD prtPageCount;
  WORD prtApplyCount;
  DWORD helpOpened;       // 48
  DWORD dataWriteFailed;  // 52: the sheet could not write printer data at its start
  LPWSTR helpFile;        // 56
  HMODULE resourceLibrary;  // 60: ZBQRN4B1 while a sheet is open
  HMODULE pictureLibrary;   // 64: ZBQRN4BT while a sheet is open
  PFN_PaintPrt pfnPaintPrt;    // 68
  PFN_ManagePal pfnManagePal;  // 72
  HWND summaryWindow;          // 76
  PrinterConfigWords printerConfig;         // 80: the current configuration
  PrinterConfigWords savedPrinterConfig;    // 108: as last saved
  PrinterConfigWords defaultPrinterConfig;  // 136
  WORD pageFlags[kPageFlagSlots];           // 164: read by DialogControl
  DWORD codePageMask;                       // 184
  DWORD codePageMask2;                      // 188
  DWORD sheetResult;     // 192: handed to CPSFUNC_SET_RESULT at destruction
  DWORD unsavedChanges;  // 196: applied changes not yet stored
  WORD deviceClass;      // 200: model word w34; 255 (or 63 and up) no printer configuration
  BYTE editorWatermarkId;  // 202
  BYTE reserved203;
  void* paperDialogWork;  // 204
  WORD metricUnits;       // 208: 1 outside the USA
  WORD reserved210;
  UiEngineRecord* uiEngine;  // 212
  DWORD isPrinterSheet;      // 216: set on every callback
  DWORD sourceCount;         // 220: the model's paper sources (type 259)
  WORD* sourceBits;
  WORD* sourceTrayCodes;
  DWORD optSourceCount;  // 232: installable paper sources (type 277)
  WORD* optSourceNameIds;
  WORD* optSourceBits;
  WORD* optSourceTrayCodes;
  DWORD optOutputCount;  // 248: installable output options (type 278)
  WORD* optOutputNameIds;
  WORD* optOutputBits;
  WORD* optOutputCodes;
  WORD paperLimits[4];     // 264: maximum width, minimum width, maximum height, minimum height
  WORD parkedPaperSource;  // 272
  WORD parkedOutputBin;
  char refreshProcName[128];  // 276: "RefreshProc"
  BYTE reserved404[8];        // 404: keeps the settings fields where the settings code reads them
  SettingsBlockHeader* settings;       // 412: the working block (a locked global block)
  SettingsBlockHeader* savedSettings;  // 416: the block as last committed, same size
  DWORD settingsSize;                  // 420: bytes of each block
  SettingRecordHeader* settingIndex[kSettingSlots];       // 424: working record of each setting id
  SettingRecordHeader* savedSettingIndex[kSettingSlots];  // 928
  DriverDevmode* devmode;         // 1432: the sheet's settings record
  DriverDevmode* defaultDevmode;  // 1436: the sheet's defaults
  HMODULE interfaceModule;        // 1440
  HMODULE dialogLibrary;          // 1444: ZBQRN4DU loaded for the pages
  SheetFrameProc previousFrameProc;  // 1448
  BYTE* previewWatermarks[2];        // 1452: two 204-byte WatermarkDefinition buffers
  DWORD adminAccess;                 // 1460: the printer opens with full access
  DWORD subDialogControlsEnabled;    // 1464: always 1 from the interface library
  char accountNumber[18];            // 1468
  WORD modelWord30;                  // 1486
  WORD modelWord26;
  WORD modelWord27;
  WORD modelWord38;
  WORD modelWord36;
  WORD modelWord5;
  WORD paperSet;          // 1498: model word w7
  char driverNameA[32];   // 1500
  DWORD settingsChanged;  // 1532
  SheetState* selfCheck;  // 1536: the record's own address again
};

static_assert(sizeof(SheetState) == kSheetStateSize);
static_assert(offsetof(SheetState, heap) == 12);
static_assert(offsetof(SheetState, helpFile) == 56);
static_assert(offsetof(SheetState, printerConfig) == 80 && offsetof(SheetState, savedPrinterConfig) == 108 &&
              offsetof(SheetState, defaultPrinterConfig) == 136);
static_assert(offsetof(SheetState, pageFlags) == 164 && offsetof(SheetState, sheetResult) == 192);
static_assert(offsetof(SheetState, deviceClass) == 200 && offsetof(SheetState, paperDialogWork) == 204);
static_assert(offsetof(SheetState, sourceCount) == 220 && offsetof(SheetState, optOutputCodes) == 260);
static_assert(offsetof(SheetState, paperLimits) == 264 && offsetof(SheetState, refreshProcName) == 276);
static_assert(offsetof(SheetState, settings) == 412);
static_assert(offsetof(SheetState, savedSettings) == 416);
static_assert(offsetof(SheetState, settingsSize) == 420);
static_assert(offsetof(SheetState, settingIndex) == 424);
static_assert(offsetof(SheetState, savedSettingIndex) == 928);
static_assert(offsetof(SheetState, devmode) == 1432);
static_assert(offsetof(SheetState, defaultDevmode) == 1436);
static_assert(offsetof(SheetState, interfaceModule) == 1440 && offsetof(SheetState, previewWatermarks) == 1452);
static_assert(offsetof(SheetState, accountNumber) == 1468 && offsetof(SheetState, modelWord30) == 1486);
static_assert(offsetof(SheetState, driverNameA) == 1500 && offsetof(SheetState, selfCheck) == 1536);

// The validity test of every caller: the record's address at both ends.
inline bool IsValidSheetState(const SheetState* sheet) {
  return sheet && sheet->self == sheet && sheet->selfCheck == sheet;
}
