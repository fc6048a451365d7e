// The SheetState of a property sheet: its creation from the printer and the model
// resources, its destruction, and the routines that fill its lists, limits, masks and
// printer configuration. Counts and indexes read from a resource are bounded by the
// bytes read, so a table never names an entry it does not hold.
#include <ui/front/sheet_state.h>

#include <common/dialog_exports.h>
#include <common/printer_data.h>
#include <common/symbol_sets.h>
#include <ui/front/callback_access.h>
#include <ui/front/dialog_bridge.h>
#include <ui/front/library_module.h>
#include <ui/front/engine/ui_engine.h>
#include <ui/settings/block/settings_block.h>
#include <ui/settings/dcd/dcd_install.h>
#include <ui/settings/dcd/dcd_value.h>
#include <ui/settings/devmode/devmode_defaults.h>
#include <ui/settings/devmode/devmode_merge.h>
#include <ui/settings/locale_checks.h>
#include <ui/settings/model_resources.h>
#include <ui/settings/spooler_lock.h>
#include <win/kernel.h>
#include <win/memory.h>
#include <win/spooler.h>

#include <cstring>
#include <initializer_list>
#include <iterator>

namespace {

constexpr SIZE_T kSheetHeapSize = 8192;
constexpr char kRefreshProcName[] = "RefreshProc";
constexpr char16_t kHelpFileName[] = u"ZBQRN4DA.HLP";

// The most entries each table is read for: 272 bytes of paper sources, 48 of installable
// sources, 80 of installable output options, 88 of code pages.
constexpr WORD kPaperSourceEntries = 11;
constexpr WORD kInstallableSourceEntries = 5;
constexpr WORD kInstallableOutputEntries = 9;
constexpr WORD kCodePageEntries = 10;

// The language library's name of each kind of installable output option.
constexpr WORD kOutputOptionNameIds[10] = {6212, 6212, 6212, 6210, 6211, 6265, 6551, 6552, 6211, 6212};

// Device classes whose manual and envelope-manual feeds are their first tray.
bool ManualFeedIsFirstTray(WORD deviceClass) { return deviceClass == 35 || deviceClass == 62; }

// Paper-source codes of the printer configuration, by the tray kind of the model's
// default source and by the settings record's default source (DMBIN value).
struct SourceCodeMap {
  WORD from;
  WORD code;
};
constexpr SourceCodeMap kTrayKindCodes[] = {{9, 1}, {10, 2}, {11, 3}, {12, 4}, {13, 5}, {5, 6}, {6, 6}, {3, 7}, {8, 8}};
constexpr SourceCodeMap kDefaultSourceCodes[] = {{1, 1},     {2, 2}, {3, 3}, {0x101, 4}, {0x102, 5},
                                                 {4, 6},     {6, 6}, {5, 7}, {14, 8}};
constexpr WORD kManualTrayKinds[2] = {5, 6};
constexpr WORD kManualBins[2] = {4, 6};

template <size_t N>
WORD MapSourceCode(const SourceCodeMap (&map)[N], const WORD (&manual)[2], WORD from, WORD deviceClass) {
  if (ManualFeedIsFirstTray(deviceClass) && (from == manual[0] || from == manual[1])) return 1;
  for (const SourceCodeMap& m : map)
    if (m.from == from) return m.code;
  return 0;
}

// The bits of the first configuration word that an installed source of a tray kind
// sets: its 2-bit option code at a shift, or a flag.
struct TrayKindBits {
  WORD kind;
  int shift;   // -1: a flag
  DWORD set;   // the flag
  DWORD clear;
};
constexpr TrayKindBits kTrayKindBits[] = {
    {13, 0, 0, 0},  {12, 2, 0, 0},  {11, 4, 0, 0}, {10, 6, 0, 0}, {9, 8, 0, 0},
    {8, -1, 1u << 11, 0}, {3, -1, 1u << 12, 1u << 13},
};
// The bits an installed output option of a code sets, with those it clears.
struct OutputOptionBits {
  WORD optionCode;
  DWORD set;
  DWORD clear;
};
constexpr OutputOptionBits kOutputOptionBits[] = {
    {0, 1u << 14, (1u << 15) | (1u << 16)},
    {7, (1u << 16) | (1u << 19), (1u << 14) | (1u << 15) | (1u << 17) | (1u << 18)},
};
constexpr DWORD kDuplexUnitBit = 1u << 10;

using PaperSourceTable = ModelTable<PaperSourceHeader, PaperSourceEntry, kPaperSourceEntries>;
using InstallableSourceTable = ModelTable<OptionListHeader, InstallableSourceEntry, kInstallableSourceEntries>;
using InstallableOutputTable = ModelTable<OptionListHeader, InstallableOutputEntry, kInstallableOutputEntries>;
using CodePageTable = ModelTable<OptionListHeader, CodePageEntry, kCodePageEntries>;

template <class Table>
bool ReadTable(const DriverDevmode& devmode, WORD type, int word, Table& table) {
  return ReadModelTable(LibraryModule(), type, devmode.priv.pdModel.w[word], table);
}

void* HeapBlock(SheetState* sheet, SIZE_T size) { return HeapAlloc(sheet->heap, HEAP_ZERO_MEMORY, size); }

LPWSTR HeapString(HANDLE heap, LPCWSTR text) {
  size_t n = 0;
  while (text[n]) ++n;
  auto* copy = static_cast<LPWSTR>(HeapAlloc(heap, HEAP_ZERO_MEMORY, (n + 1) * sizeof(WCHAR)));
  if (copy) memcpy(copy, text, n * sizeof(WCHAR));
  return copy;
}

// One of the model's lists: counted, then taken from the heap and filled. False when the
// table cannot be loaded or memory is short.
template <class Load>
bool TakeLists(SheetState* sheet, DWORD* count, WORD** a, WORD** b, WORD** c, Load load) {
  int n = load(nullptr, nullptr, nullptr);
  if (n < 0) return false;
  *count = 0;
  if (n == 0) return true;
  for (WORD** list : {a, b, c}) {
    if (!list) continue;
    *list = static_cast<WORD*>(HeapBlock(sheet, SIZE_T(n) * sizeof(WORD)));
    if (!*list) return false;
  }
  *count = DWORD(load(*a, b ? *b : nullptr, c ? *c : nullptr));
  return true;
}

// Names, settings record and defaults record of the state from the printer's level-2
// information; false when it cannot be read or memory is short.
bool TakePrinterInformation(SheetState* sheet) {
  DWORD needed = 0;
  RetryGetPrinterW(sheet->printer, 2, nullptr, 0, &needed);
  if (needed == 0) return false;
  auto* info = static_cast<PRINTER_INFO_2W*>(HeapBlock(sheet, needed));
  if (!info || !RetryGetPrinterW(sheet->printer, 2, reinterpret_cast<BYTE*>(info), needed, &needed) ||
      !info->pPrinterName || !info->pDriverName)
    return false;
  sheet->driverNameW = HeapString(sheet->heap, info->pDriverName);
  sheet->printerNameW = HeapString(sheet->heap, info->pPrinterName);
  bool ok = sheet->driverNameW && sheet->printerNameW;
  if (ok) {
    int n = WideCharToMultiByte(CP_ACP, 0, sheet->printerNameW, -1, nullptr, 0, nullptr, nullptr);
    sheet->printerNameA = static_cast<char*>(HeapBlock(sheet, SIZE_T(n > 0 ? n : 1)));
    ok = sheet->printerNameA != nullptr;
    if (ok && n > 0) WideCharToMultiByte(CP_ACP, 0, sheet->printerNameW, -1, sheet->printerNameA, n, nullptr, nullptr);
  }
  sheet->defaultDevmode = ok ? static_cast<DriverDevmode*>(HeapBlock(sheet, sizeof(DriverDevmode))) : nullptr;
  sheet->devmode = sheet->defaultDevmode ? static_cast<DriverDevmode*>(HeapBlock(sheet, sizeof(DriverDevmode))) : nullptr;
  HeapFree(sheet->heap, 0, info);
  return sheet->devmode != nullptr;
}

// The printer's settings, with the caller's record merged in; false when the printer's
// own cannot be had.
bool TakeSettings(SheetState* sheet, const DEVMODEW* input) {
  if (GetPrinterDevmode(sheet->printer, sheet->devmode, nullptr, DM_OUT_BUFFER) & 0x8000) return false;
  if (!input) return true;
  auto* merged = static_cast<DriverDevmode*>(HeapBlock(sheet, sizeof(DriverDevmode)));
  if (merged && !(GetPrinterDevmode(sheet->printer, merged, input, DM_IN_BUFFER) & 0x8000)) *sheet->devmode = *merged;
  if (merged) HeapFree(sheet->heap, 0, merged);
  return true;
}

// The installed configuration as the model defaults and the stored configuration data
// give it, laid over the sheet's settings record. Skipped when memory is short.
void OverlayInstalledOptions(SheetState* sheet) {
  HGLOBAL block = GlobalAlloc(GHND, sizeof(DriverDevmode));
  if (!block) return;
  if (auto* overlay = static_cast<DriverDevmode*>(GlobalLock(block))) {
    SetDevmodeNames(overlay, sheet->driverNameW, sheet->printerNameA);
    FillDefaultDevmode(LibraryModule(), overlay, sheet->printer, sheet->printerNameW);
    ApplyPendingDcd(overlay, sheet->printer);
    ReadDcdValue(sheet->printerNameA, printer_data::kDefDrvCfgData, overlay, sheet->printer, 0);
    CopyInstalledConfiguration(*sheet->devmode, *overlay);
    GlobalUnlock(block);
  }
  GlobalFree(block);
}

// The stored configuration when it is one whole record of this version, else the model's
// defaults, which are stored.
void TakePrinterConfig(SheetState* sheet) {
  PrinterConfigRecord record;
  DWORD type = 0, needed = 0;
  DWORD read = LockedGetPrinterDataA(sheet->printer, printer_data::kPrinterConfig, &type,
                                     reinterpret_cast<BYTE*>(&record), sizeof record, &needed);
  if (read == ERROR_SUCCESS && needed == sizeof record && PrinterConfigVersion(record) == kPrinterConfigVersion) {
    sheet->printerConfig = PrinterConfigOf(record);
    return;
  }
  BuildDefaultPrinterConfig(sheet, &sheet->printerConfig);
  record = MakePrinterConfigRecord(sheet->printerConfig);
  LockedSetPrinterDataA(sheet->printer, printer_data::kPrinterConfig, REG_BINARY, reinterpret_cast<BYTE*>(&record),
                        sizeof record);
}

bool FillFromModel(SheetState* sheet) {
  const DriverDevmode& dm = *sheet->devmode;
  LoadPaperLimits(sheet);
  LoadCodePageMask(sheet);
  if (!TakeLists(sheet, &sheet->sourceCount, &sheet->sourceBits, &sheet->sourceTrayCodes, nullptr,
                 [&](WORD* a, WORD* b, WORD*) { return LoadPaperSourceLists(dm, a, b); }) ||
      !TakeLists(sheet, &sheet->optSourceCount, &sheet->optSourceNameIds, &sheet->optSourceBits,
                 &sheet->optSourceTrayCodes,
                 [&](WORD* a, WORD* b, WORD* c) { return LoadOptionalSourceLists(dm, a, b, c); }) ||
      !TakeLists(sheet, &sheet->optOutputCount, &sheet->optOutputNameIds, &sheet->optOutputBits,
                 &sheet->optOutputCodes,
                 [&](WORD* a, WORD* b, WORD* c) { return LoadOptionalOutputLists(dm, a, b, c); }))
    return false;
  sheet->metricUnits = isUSA() ? 0 : 1;
  const WORD* w = dm.priv.pdModel.w;
  sheet->deviceClass = w[kMwFamily];
  sheet->helpFile = GetHelpFilePath(sheet->printer, sheet->heap);
  if (!sheet->helpFile) return false;
  if (sheet->deviceClass < kConfigClassLimit) TakePrinterConfig(sheet);
  sheet->modelWord30 = w[kMwFeatures30];
  sheet->modelWord26 = w[kMwFeatures26];
  sheet->modelWord27 = w[kMwFeatures27];
  sheet->modelWord38 = w[kMwColorDevice];
  sheet->modelWord36 = w[kMwWord36];
  sheet->modelWord5 = w[kMwWord5];
  sheet->paperSet = w[kMwPaperSet];
  return true;
}

}  // namespace

SheetState* CreateSheetState(HANDLE printer, const DEVMODEW* input) {
  HANDLE heap = HeapCreate(HEAP_NO_SERIALIZE, kSheetHeapSize, 0);
  if (!heap) return nullptr;
  auto* sheet = static_cast<SheetState*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, sizeof(SheetState)));
  if (!sheet) {
    HeapDestroy(heap);
    return nullptr;
  }
  sheet->self = sheet->selfCheck = sheet;
  sheet->printer = printer;
  sheet->heap = heap;
  if (!TakePrinterInformation(sheet) || !TakeSettings(sheet, input)) {
    HeapDestroy(heap);
    return nullptr;
  }
  OverlayInstalledOptions(sheet);
  if (!FillFromModel(sheet)) {
    HeapDestroy(heap);
    return nullptr;
  }
  sheet->interfaceModule = LibraryModule();
  memcpy(sheet->refreshProcName, kRefreshProcName, sizeof kRefreshProcName);
  for (BYTE*& preview : sheet->previewWatermarks) {
    preview = static_cast<BYTE*>(HeapBlock(sheet, kPreviewWatermarkSize));
    if (!preview) {
      HeapDestroy(heap);
      return nullptr;
    }
  }
  sheet->adminAccess = DWORD(CanOpenPrinterW(sheet->printerNameW));
  sheet->subDialogControlsEnabled = 1;
  return sheet;
}

void DestroySheetState(SheetState* sheet) {
  if (!sheet) return;
  UnloadUiEngine(sheet->uiEngine);
  sheet->uiEngine = nullptr;
  CloseSheetTables(sheet);
  for (HMODULE module : {sheet->resourceLibrary, sheet->pictureLibrary, sheet->dialogLibrary})
    if (module) FreeLibrary(module);
  FreeSettingsBlocks(sheet);
  HeapDestroy(sheet->heap);
}

void BuildDefaultPrinterConfig(SheetState* sheet, PrinterConfigWords* target) {
  memset(target, 0, sizeof *target);
  const DriverDevmode& dm = *sheet->devmode;
  memcpy(sheet->driverNameA, dm.priv.pdDriverName, sizeof sheet->driverNameA);
  sheet->driverNameA[sizeof sheet->driverNameA - 1] = 0;
  DWORD& options = target->words[0];

  PaperSourceTable sources;
  InstallableSourceTable installable;
  if (ReadTable(dm, kPaperSourceTableType, kMwPaperSources, sources) &&
      ReadTable(dm, kPaperSourceMaskTableType, kMwSourceMask, installable)) {
    if (sources.header.defaultIndex < sources.count)
      SetConfigPaperSource(*target, MapSourceCode(kTrayKindCodes, kManualTrayKinds,
                                                  sources.entries[sources.header.defaultIndex].sourceCode,
                                                  sheet->deviceClass));
    WORD installedMask = installable.header.word1;
    for (WORD i = 0; i < sources.count; ++i) {
      const PaperSourceEntry& source = sources.entries[i];
      if (!(source.maskBit & installedMask)) continue;
      for (const TrayKindBits& bits : kTrayKindBits) {
        if (bits.kind != source.sourceCode) continue;
        if (bits.shift >= 0) {
          DWORD code = source.words3to6[2] & 0x3;  // byte 10 of the entry
          options = (options & ~(0x3u << bits.shift)) | (code << bits.shift);
        } else {
          options = (options & ~bits.clear) | bits.set;
        }
      }
    }
  }

  InstallableOutputTable outputs;
  if (ReadTable(dm, kOptionList278Type, kMwOptionList278, outputs)) {
    for (WORD i = 0; i < outputs.count; ++i) {
      const InstallableOutputEntry& option = outputs.entries[i];
      if (!(option.maskBit & outputs.header.word1)) continue;
      for (const OutputOptionBits& bits : kOutputOptionBits)
        if (bits.optionCode == option.optionCode) options = (options & ~bits.clear) | bits.set;
    }
  }
  if (dm.priv.pdModel.w[kMwFeatures29] & 0x4) options |= kDuplexUnitBit;
}

void SyncConfigPaperSource(SheetState* sheet) {
  const DriverDevmode& dm = *sheet->devmode;
  SetConfigPaperSource(sheet->printerConfig, MapSourceCode(kDefaultSourceCodes, kManualBins,
                                                           WORD(dm.pub.dmDefaultSource), sheet->deviceClass));
  SetConfigOutputBin(sheet->printerConfig, dm.priv.pdOutputBin);
}

int LoadPaperSourceLists(const DriverDevmode& devmode, WORD* bits, WORD* trayCodes) {
  PaperSourceTable table;
  if (!ReadTable(devmode, kPaperSourceTableType, kMwPaperSources, table)) return -1;
  for (WORD i = 0; i < table.count; ++i) {
    if (bits) bits[i] = table.entries[i].maskBit;
    if (trayCodes) trayCodes[i] = table.entries[i].words3to6[0];
  }
  return table.count;
}

int LoadOptionalSourceLists(const DriverDevmode& devmode, WORD* nameIds, WORD* bits, WORD* trayCodes) {
  HMODULE dialogs = LoadDialogLibrary(LOBYTE(devmode.priv.pdModel.w[kMwColorDevice]));
  if (!dialogs) return -1;
  auto trayName =
      reinterpret_cast<PFN_GetTrayID>(reinterpret_cast<void*>(GetProcAddress(dialogs, "GetTrayID")));
  InstallableSourceTable table;
  int count = -1;
  if (trayName && ReadTable(devmode, kPaperSourceMaskTableType, kMwSourceMask, table)) {
    for (WORD i = 0; i < table.count; ++i) {
      const InstallableSourceEntry& entry = table.entries[i];
      if (nameIds) nameIds[i] = trayName(entry.trayName);
      if (bits) bits[i] = entry.maskBit;
      if (trayCodes) trayCodes[i] = entry.trayCode;
    }
    count = table.count;
  }
  FreeLibrary(dialogs);
  return count;
}

int LoadOptionalOutputLists(const DriverDevmode& devmode, WORD* nameIds, WORD* bits, WORD* codes) {
  InstallableOutputTable table;
  if (!ReadTable(devmode, kOptionList278Type, kMwOptionList278, table)) return -1;
  for (WORD i = 0; i < table.count; ++i) {
    const InstallableOutputEntry& entry = table.entries[i];
    WORD kind = entry.optionCode;
    if (nameIds) nameIds[i] = kind < std::size(kOutputOptionNameIds) ? kOutputOptionNameIds[kind] : 0;
    if (bits) bits[i] = entry.maskBit;
    if (codes) codes[i] = entry.code;
  }
  return table.count;
}

void LoadPaperLimits(SheetState* sheet) {
  PaperLimits limits;
  memset(sheet->paperLimits, 0, sizeof sheet->paperLimits);
  if (LoadModelTable(LibraryModule(), kPaperLimitsType, sheet->devmode->priv.pdModel.w[kMwPaperLimits], &limits,
                     sizeof limits) != sizeof limits)
    return;
  const WORD words[4] = {limits.maxWidth, limits.minWidth, limits.maxLength, limits.minLength};
  memcpy(sheet->paperLimits, words, sizeof words);
}

void LoadCodePageMask(SheetState* sheet) {
  sheet->codePageMask = sheet->codePageMask2 = 0;
  CodePageTable table;
  if (!ReadTable(*sheet->devmode, kCodePageTableType, kMwCodePages, table)) return;
  for (WORD i = 0; i < table.count; ++i) {
    WORD row = table.entries[i].index;
    if (row >= kSymbolSetRows) continue;
    sheet->codePageMask |= kSymbolSetTable[row].codePageMask1;
    sheet->codePageMask2 |= kSymbolSetTable[row].codePageMask2;
  }
}

LPWSTR GetHelpFilePath(HANDLE printer, HANDLE heap) {
  DWORD needed = 0;
  ForwardGetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed);
  if (needed >= sizeof(DRIVER_INFO_3W)) {
    if (HGLOBAL block = GlobalAlloc(GHND, needed)) {
      LPWSTR copy = nullptr;
      auto* info = static_cast<DRIVER_INFO_3W*>(GlobalLock(block));
      if (info && ForwardGetPrinterDriverW(printer, nullptr, 3, reinterpret_cast<BYTE*>(info), needed, &needed) &&
          info->pHelpFile && info->pHelpFile[0])
        copy = HeapString(heap, info->pHelpFile);
      if (info) GlobalUnlock(block);
      GlobalFree(block);
      if (copy) return copy;
    }
  }
  WCHAR path[MAX_PATH + 1] = {};
  DWORD n = GetModuleFileNameW(LibraryModule(), path, MAX_PATH);
  DWORD cut = 0;
  for (DWORD i = 0; i < n; ++i)
    if (path[i] == u'\\') cut = i + 1;
  if (cut + std::size(kHelpFileName) > MAX_PATH + 1) cut = 0;
  memcpy(path + cut, kHelpFileName, sizeof kHelpFileName);
  return HeapString(heap, path);
}

int CanOpenPrinter(const char* printerName) {
  PRINTER_DEFAULTSA defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  if (!printerName || !OpenPrinterA(const_cast<LPSTR>(printerName), &printer, &defaults)) return 0;
  ClosePrinter(printer);
  return 1;
}

int CanOpenPrinterW(LPCWSTR printerName) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  if (!printerName || !OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, &defaults)) return 0;
  ClosePrinter(printer);
  return 1;
}
