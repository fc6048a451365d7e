// The document and printer sheets' callbacks of the common property-sheet library: the
// SheetState made at INIT (defaults, printer-picture and resource libraries, software
// switch, settings blocks, the dialog library's pages), the frame's caption, and the
// two store sequences, at SET_RESULT with OK or at DESTROY while changes are unsaved.
// A failed INIT frees everything it made, as DESTROY would.
#include <ui/front/property_sheets.h>

#include <common/dialog_exports.h>
#include <common/printer_data.h>
#include <ui/front/dialog_bridge.h>
#include <ui/front/library_module.h>
#include <ui/front/sheet_state.h>
#include <ui/front/engine/ui_engine.h>
#include <ui/settings/block/settings_block.h>
#include <ui/settings/dcd/dcd_value.h>
#include <ui/settings/devmode/devmode_convert.h>
#include <ui/settings/devmode/devmode_defaults.h>
#include <ui/settings/model_resources.h>
#include <ui/settings/model_tables.h>
#include <ui/settings/spooler_lock.h>
#include <win/kernel.h>
#include <win/memory.h>
#include <win/spooler.h>

#include <strings.h>

#include <cstring>
#include <iterator>

namespace {

constexpr char kPictureLibrary[] = "ZBQRN4BT.DLL";
constexpr char kResourceLibrary[] = "ZBQRN4B1.DLL";
constexpr char16_t kUiEngineLibrary[] = u"ZBQRN4UI.DLL";
constexpr char kOemDriverPrefix[] = "Ovix";
constexpr WCHAR kEmptyTitle[] = u"";

constexpr WORD kDocumentPageFlags[kPageFlagSlots] = {1, 1, 1, 1, 1, 1, 1, 1, 3, 2};
constexpr WORD kPrinterPageFlags[kPageFlagSlots] = {1, 1, 2};

bool StoresSettings(DWORD mode) { return (mode & (DM_UPDATE | DM_COPY)) != 0; }

// A library of the interface library's folder; a path that does not fit is not loaded
// at all (a bare name would take whatever the search finds first).
HMODULE LoadSiblingLibrary(const char* name) {
  char path[MAX_PATH];
  DWORD folder = ModuleFolderA(LibraryModule(), path, sizeof path, MAX_PATH);
  if (folder == 0 || folder + strlen(name) + 1 > sizeof path) return nullptr;
  strcpy(path + folder, name);
  return LoadLibraryA(path);
}

UiEngineRecord* LoadSiblingUiEngine() {
  WCHAR path[MAX_PATH + 1] = {};
  DWORD n = GetModuleFileNameW(LibraryModule(), path, MAX_PATH);
  DWORD cut = 0;
  for (DWORD i = 0; i < n; ++i)
    if (path[i] == u'\\' || path[i] == u':') cut = i + 1;
  if (cut == 0 || cut + std::size(kUiEngineLibrary) > MAX_PATH + 1) return nullptr;
  memcpy(path + cut, kUiEngineLibrary, sizeof kUiEngineLibrary);
  return LoadUiEngine(path);
}

DWORD WriteData(HANDLE printer, const char* name, DWORD type, const void* data, DWORD size) {
  return LockedSetPrinterDataA(printer, name, type, static_cast<const BYTE*>(data), size);
}

// The model defaults, replaced by the printer's stored defaults when they are one whole
// settings record and the printer carries a configuration description.
void BuildDefaultDevmode(SheetState* sheet, DriverDevmode* defaults) {
  memset(defaults, 0, sizeof *defaults);
  memcpy(defaults->pub.dmDeviceName, sheet->devmode->pub.dmDeviceName, sizeof defaults->pub.dmDeviceName);
  memcpy(defaults->priv.pdDriverName, sheet->devmode->priv.pdDriverName, sizeof defaults->priv.pdDriverName);
  memcpy(defaults->priv.pdPrinterName, sheet->devmode->priv.pdPrinterName, sizeof defaults->priv.pdPrinterName);
  FillDefaultDevmode(LibraryModule(), defaults, sheet->printer, sheet->printerNameW);
  BYTE description[64];
  DWORD type = 0, needed = 0, descriptionNeeded = 0;
  auto* stored = static_cast<DriverDevmode*>(HeapAlloc(sheet->heap, 0, sizeof(DriverDevmode)));
  if (stored &&
      LockedGetPrinterDataA(sheet->printer, printer_data::kCurrentDefaultDevmode, &type,
                            reinterpret_cast<BYTE*>(stored), sizeof *stored, &needed) == ERROR_SUCCESS &&
      LockedGetPrinterDataA(sheet->printer, printer_data::kDcdShortDesc, &type, description, sizeof description,
                            &descriptionNeeded) == ERROR_SUCCESS &&
      IsStoredDriverDevmode(stored, needed))
    *defaults = *stored;
  if (stored) HeapFree(sheet->heap, 0, stored);
  *sheet->defaultDevmode = *defaults;
}

// The printer's stored configuration as the defaults of its printer sheet, when it is one
// whole record of its version and the printer carries a configuration description.
void TakeStoredDefaultConfig(SheetState* sheet) {
  PrinterConfigRecord record;
  BYTE description[64];
  DWORD type = 0, needed = 0, descriptionNeeded = 0;
  if (LockedGetPrinterDataA(sheet->printer, printer_data::kPrinterConfig, &type, reinterpret_cast<BYTE*>(&record),
                            sizeof record, &needed) == ERROR_SUCCESS &&
      needed == sizeof record && PrinterConfigVersion(record) == kPrinterConfigVersion &&
      LockedGetPrinterDataA(sheet->printer, printer_data::kDcdShortDesc, &type, description, sizeof description,
                            &descriptionNeeded) == ERROR_SUCCESS)
    sheet->defaultPrinterConfig = PrinterConfigOf(record);
}

// The printer-picture and resource libraries, and the printer configuration's copies.
void LoadConfigurationParts(SheetState* sheet, bool printerSheet) {
  sheet->pictureLibrary = LoadSiblingLibrary(kPictureLibrary);
  if (sheet->pictureLibrary) {
    sheet->pfnPaintPrt =
        reinterpret_cast<PFN_PaintPrt>(reinterpret_cast<void*>(GetProcAddress(sheet->pictureLibrary, "PaintPrt")));
    sheet->pfnManagePal =
        reinterpret_cast<PFN_ManagePal>(reinterpret_cast<void*>(GetProcAddress(sheet->pictureLibrary, "ManagePal")));
  }
  sheet->resourceLibrary = LoadSiblingLibrary(kResourceLibrary);
  if (printerSheet) {
    sheet->savedPrinterConfig = sheet->printerConfig;
    BuildDefaultPrinterConfig(sheet, &sheet->defaultPrinterConfig);
    TakeStoredDefaultConfig(sheet);
  } else {
    BuildDefaultPrinterConfig(sheet, &sheet->defaultPrinterConfig);
    sheet->savedPrinterConfig = sheet->printerConfig;
  }
  SyncConfigPaperSource(sheet);
}

// The software switch: the printer's stored byte (0 when unreadable) into the settings
// record, unless `keepRecords` (the OEM's drivers keep their own), then written back.
void TakeSoftwareSwitch(SheetState* sheet, bool keepRecords) {
  BYTE stored[4] = {};
  DWORD type = 0, needed = 0;
  if (LockedGetPrinterDataA(sheet->printer, printer_data::kSwEnable, &type, stored, sizeof stored, &needed) !=
      ERROR_SUCCESS)
    stored[0] = 0;
  if (!keepRecords) sheet->devmode->priv.pdSoftwareEnable = stored[0];
  BYTE value = sheet->devmode->priv.pdSoftwareEnable;
  if (WriteData(sheet->printer, printer_data::kSwEnable, REG_BINARY, &value, 1) != ERROR_SUCCESS)
    sheet->dataWriteFailed = 1;
}

void WriteSoftwareSwitch(SheetState* sheet) {
  BYTE value = sheet->devmode->priv.pdSoftwareEnable;
  WriteData(sheet->printer, printer_data::kSwEnable, REG_BINARY, &value, 1);
}

void WriteConfiguration(SheetState* sheet) {
  if (sheet->deviceClass == kNoPrinterConfigClass) return;
  PrinterConfigRecord record = MakePrinterConfigRecord(sheet->printerConfig);
  WriteData(sheet->printer, printer_data::kPrinterConfig, REG_BINARY, &record, sizeof record);
}

// The document sheet's store: the working settings into the sheet's record, which goes
// to the caller's output, the configuration, CurrentDevmode and DefDrvCfgData.
void StoreDocumentSettings(SheetState* sheet, const DOCUMENTPROPERTYHEADER* header) {
  ApplySettingsBlock(sheet->settings, sheet->devmode);
  if (header->pdmOut) CopyDevmodeToOutput(&sheet->devmode->pub, header->pdmIn, header->pdmOut);
  WriteConfiguration(sheet);
  WriteData(sheet->printer, printer_data::kCurrentDevmode, REG_BINARY, sheet->devmode, sizeof(DriverDevmode));
  WriteDcdValue(sheet->devmode->priv.pdPrinterName, printer_data::kDefDrvCfgData, sheet->devmode, sheet->printer);
}

// The printer sheet's store: the configuration and DefDrvCfgData of the applied settings.
void StorePrinterSettings(SheetState* sheet) {
  ApplySettingsBlock(sheet->settings, sheet->devmode);
  WriteConfiguration(sheet);
  WriteDcdValue(sheet->printerNameA, printer_data::kDefDrvCfgData, sheet->devmode, sheet->printer);
}

LONG FillInfoHeader(LPARAM lParam, LPWSTR title) {
  auto* out = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
  if (!out) return -1;
  out->Flags = PSUIHDRF_PROPTITLE;
  out->pTitle = title ? title : const_cast<LPWSTR>(kEmptyTitle);
  out->hInst = LibraryModule();
  out->IconID = IDI_CPSUI_PRINTER;
  return 1;
}

// SET_RESULT's record: whether the sheet was confirmed. The result goes back in the
// info record's Result in every case.
const SETRESULT_INFO* SetResultOf(PPROPSHEETUI_INFO info, LPARAM lParam) {
  auto* result = reinterpret_cast<const SETRESULT_INFO*>(lParam);
  if (result) info->Result = ULONG_PTR(result->Result);
  return result;
}

void EndSheet(SheetState* sheet, PPROPSHEETUI_INFO info, LPARAM lParam, bool printerSheet) {
  if (sheet->pfnComPropSheet)
    sheet->pfnComPropSheet(sheet->comPropSheet, CPSFUNC_SET_RESULT, 0, sheet->sheetResult ? CPSUI_OK : CPSUI_CANCEL);
  if (sheet->uiEngine) {
    if (printerSheet)
      UiEngineDeviceSheets(sheet->uiEngine, sheet, info, lParam);
    else
      UiEngineDocumentSheets(sheet->uiEngine, sheet, info, lParam);
  }
  DestroySheetState(sheet);
}

// INIT of either sheet, after its own first steps: the settings blocks and the pages (or
// the engine's sheets). Everything made so far is freed when it fails.
LONG OpenSheet(SheetState* sheet, PPROPSHEETUI_INFO info, LPARAM lParam, const DriverDevmode& defaults, WORD kind,
               void* header) {
  if (BuildSettingsBlock(sheet, defaults, sheet->printer, LPARAM(header), info, kind, 1) != kSettingsBlockBuilt) {
    DestroySheetState(sheet);
    return -1;
  }
  if (!sheet->uiEngine) sheet->uiEngine = LoadSiblingUiEngine();
  if (sheet->uiEngine) {
    BOOL taken = kind == kDocumentSheetKind ? UiEngineDocumentSheets(sheet->uiEngine, sheet, info, lParam)
                                            : UiEngineDeviceSheets(sheet->uiEngine, sheet, info, lParam);
    if (taken) {
      info->UserData = ULONG_PTR(sheet);
      info->Result = 0;
      return 1;
    }
  } else if (OpenDialogPages(sheet, info, kind)) {
    return 1;
  }
  DestroySheetState(sheet);
  return -1;
}

// The first steps of either sheet's INIT: whether the user may change the settings, the
// common-UI callback, the defaults and the page flags.
void BeginInit(SheetState* sheet, PPROPSHEETUI_INFO info, bool mayChange, const WORD (&pageFlags)[kPageFlagSlots],
               DriverDevmode* defaults) {
  sheet->mayChange = mayChange ? 1 : 0;
  sheet->pfnComPropSheet = info->pfnComPropSheet;
  sheet->comPropSheet = info->hComPropSheet;
  BuildDefaultDevmode(sheet, defaults);
  memcpy(sheet->pageFlags, pageFlags, sizeof sheet->pageFlags);
}

LONG InitDocumentSheet(SheetState* sheet, PPROPSHEETUI_INFO info, LPARAM lParam, DOCUMENTPROPERTYHEADER* header) {
  DriverDevmode defaults;
  BeginInit(sheet, info, !(header->fMode & DM_NOPERMISSION), kDocumentPageFlags, &defaults);
  if (sheet->deviceClass != kNoPrinterConfigClass) LoadConfigurationParts(sheet, false);
  sheet->isDocumentSheet = 1;
  TakeSoftwareSwitch(sheet, strncasecmp(sheet->driverNameA, kOemDriverPrefix, strlen(kOemDriverPrefix)) == 0);
  return OpenSheet(sheet, info, lParam, defaults, kDocumentSheetKind, header);
}

LONG InitPrinterSheet(SheetState* sheet, PPROPSHEETUI_INFO info, LPARAM lParam, DEVICEPROPERTYHEADER* header) {
  DriverDevmode defaults;
  BeginInit(sheet, info, !(header->Flags & DPS_NOPERMISSION), kPrinterPageFlags, &defaults);
  if (sheet->deviceClass != kNoPrinterConfigClass) LoadConfigurationParts(sheet, true);
  TakeSoftwareSwitch(sheet, false);
  return OpenSheet(sheet, info, lParam, defaults, kPrinterSheetKind, header);
}

// The state of a later reason, or null when the record does not carry a valid one.
SheetState* StateOf(PPROPSHEETUI_INFO info) {
  auto* sheet = reinterpret_cast<SheetState*>(info->UserData);
  return IsValidSheetState(sheet) ? sheet : nullptr;
}

}  // namespace

extern "C" LONG WINAPI DrvDocumentPropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam) {
  auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(info ? info->lParamInit : lParam);
  if (!header) return -1;
  if (!info) return MergeDocumentProperties(header);
  SheetState* sheet =
      info->Reason == PROPSHEETUI_REASON_INIT ? CreateSheetState(header->hPrinter, header->pdmIn) : StateOf(info);
  if (!IsValidSheetState(sheet)) return -1;
  sheet->isPrinterSheet = 0;
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
      return InitDocumentSheet(sheet, info, lParam, header);
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      LONG result = FillInfoHeader(lParam, header->pszPrinterName);
      if (sheet->uiEngine) UiEngineDocumentSheets(sheet->uiEngine, sheet, info, lParam);
      return result;
    }
    case PROPSHEETUI_REASON_SET_RESULT: {
      const SETRESULT_INFO* result = SetResultOf(info, lParam);
      if (!result) return -1;
      if (result->Result == CPSUI_OK && StoresSettings(header->fMode)) {
        StoreDocumentSettings(sheet, header);
        sheet->unsavedChanges = 0;
      }
      return 1;
    }
    case PROPSHEETUI_REASON_DESTROY:
      if (sheet->unsavedChanges && StoresSettings(header->fMode))
        StoreDocumentSettings(sheet, header);
      else
        WriteSoftwareSwitch(sheet);
      EndSheet(sheet, info, lParam, false);
      return 1;
    default:
      return -1;
  }
}

extern "C" LONG WINAPI DrvDevicePropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam) {
  auto* header = info ? reinterpret_cast<DEVICEPROPERTYHEADER*>(info->lParamInit) : nullptr;
  if (!header) return -1;
  SheetState* sheet =
      info->Reason == PROPSHEETUI_REASON_INIT ? CreateSheetState(header->hPrinter, nullptr) : StateOf(info);
  if (!IsValidSheetState(sheet)) return -1;
  sheet->isPrinterSheet = 1;
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
      return InitPrinterSheet(sheet, info, lParam, header);
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
      return FillInfoHeader(lParam, header->pszPrinterName);
    case PROPSHEETUI_REASON_SET_RESULT: {
      const SETRESULT_INFO* result = SetResultOf(info, lParam);
      if (!result) return -1;
      if (result->Result == CPSUI_OK) {
        StorePrinterSettings(sheet);
        sheet->unsavedChanges = 0;
      }
      return 1;
    }
    case PROPSHEETUI_REASON_DESTROY:
      if (sheet->unsavedChanges) StorePrinterSettings(sheet);
      WritePropertiesConfirmed(sheet->printer, sheet->sheetResult);
      EndSheet(sheet, info, lParam, true);
      return 1;
    default:
      return -1;
  }
}

WORD OpenDialogPages(SheetState* sheet, PPROPSHEETUI_INFO info, WORD kind) {
  if (kind == 0) return 0;
  DialogPageList pages;
  if (LoadModelTable(LibraryModule(), kDialogPageListType, sheet->devmode->priv.pdModel.w[kMwDialogPages], &pages,
                     sizeof pages) != sizeof pages)
    return 0;
  sheet->dialogLibrary = LoadDialogLibrary(LOBYTE(sheet->modelWord38));
  auto control = sheet->dialogLibrary ? reinterpret_cast<PFN_DialogControl>(reinterpret_cast<void*>(
                                            GetProcAddress(sheet->dialogLibrary, "DialogControl")))
                                      : nullptr;
  if (control) {
    if (control(sheet, sheet->settings, pages, kind, sheet->printer) != 0) return 0;
  } else {
    if (sheet->dialogLibrary) FreeLibrary(sheet->dialogLibrary);
    sheet->dialogLibrary = nullptr;
  }
  info->Result = 0;
  info->UserData = ULONG_PTR(sheet);
  return 1;
}

void WritePropertiesConfirmed(HANDLE printer, DWORD confirmed) {
  if (!printer) return;
  DWORD value = confirmed ? 1 : 0;
  SetPrinterDataA(printer, const_cast<LPSTR>(printer_data::kDcdPrtPropOk), REG_DWORD, reinterpret_cast<BYTE*>(&value),
                  sizeof value);
}
