// Reading the printer's font files through the engine's module loading.
#include "driver/fonts/font_files.h"

#include <common/fonts/font_files.h>
#include <win/spooler_types.h>

#include <cstring>

#include "driver/alloc.h"
#include "driver/services.h"

namespace {

// Turns a printer name and a file extension into a path beside the driver's own file, loads that
// file as an engine module, and copies the mapped bytes into memory the caller owns. A module
// lives only as long as one copy: LoadTable and ReadDriverFile both free it before returning. This
// constant marks a failed load all along that path, so callers compare with it and not with null.
const HANDLE kNoModule = INVALID_HANDLE_VALUE;

HANDLE LoadModuleOf(const char* path) {
  WCHAR wide[kFontFilePathSize + 1];
  AnsiToUnicode(wide, path, int(sizeof wide / sizeof wide[0]));
  HANDLE module = EngLoadModule(wide);
  return module ? module : kNoModule;
}

HANDLE LoadFontFileModule(HANDLE printer, HDEV device, const char* extension) {
  char path[kFontFilePathSize];
  if (!DriverFontFilePath(device, printer, extension, path, sizeof path)) return kNoModule;
  return LoadModuleOf(path);
}

// The module's bytes copied into the table; the module is freed.
PrinterDataTable* LoadTable(const char* printerName, HANDLE module, const char* tableName) {
  // The table is made before the module is looked at, so a missing file gives an empty table, not
  // null. The module is freed on each path that loaded one, even when no table could be made.
  PrinterDataTable* table = CreateTableHandle(printerName, tableName);
  if (module == kNoModule) return table;
  ULONG size = 0;
  const void* bytes = table ? EngMapModule(module, &size) : nullptr;
  if (bytes && size && !TableLoadBytes(table, bytes, size)) {
    FreeTableHandle(table);
    table = nullptr;
  }
  EngFreeModule(module);
  return table;
}

}  // namespace

BYTE* ReadDriverFile(const char* path, DWORD* size) {
  *size = 0;
  HANDLE module = LoadModuleOf(path);
  if (module == kNoModule) return nullptr;
  ULONG mapped = 0;
  const void* bytes = EngMapModule(module, &mapped);
  // An empty mapping counts as a failure: nothing is allocated, the size stays 0 and null is
  // returned.
  auto* copy = bytes && mapped ? static_cast<BYTE*>(DriverAlloc(mapped)) : nullptr;
  if (copy) {
    memcpy(copy, bytes, mapped);
    *size = mapped;
  }
  EngFreeModule(module);
  return copy;
}

void DriverFontPrinterName(HANDLE printer, char* name, size_t size) {
  if (!name || !size) return;
  name[0] = 0;
  BYTE* info = printer ? GetPrinterInfoAlloc(printer, 2) : nullptr;
  if (!info) return;
  const WCHAR* printerName = reinterpret_cast<const PRINTER_INFO_2W*>(info)->pPrinterName;
  // The limit is the smaller of the caller's size and the name size, so a large buffer still gets
  // a cut name.
  if (printerName) UnicodeToAnsi(name, printerName, int(size < kFontPrinterNameSize ? size : kFontPrinterNameSize));
  DriverFree(info);
}

void DriverFolder(HDEV device, char* folder, size_t size) {
  folder[0] = 0;
  LPWSTR driver = device ? EngGetDriverName(device) : nullptr;
  if (!driver) return;
  char path[kFontFilePathSize + 1];
  UnicodeToAnsi(path, driver, int(sizeof path));
  char* cut = strrchr(path, '\\');
  // The folder needs its characters up to and including the backslash, plus the terminator. With
  // the backslash at index 4 that is 5 + 1 = 6 bytes, hence the + 2. A folder that does not fit is
  // left empty, not cut.
  if (!cut || size_t(cut - path) + 2 > size) return;
  cut[1] = 0;
  strcpy(folder, path);
}

bool DriverFontFilePath(HDEV device, HANDLE printer, const char* extension, char* path, size_t size) {
  char name[kFontPrinterNameSize + 1], file[kFontFilePathSize], folder[kFontFilePathSize];
  DriverFontPrinterName(printer, name, sizeof name);
  if (!FontFileName(name, extension, file, sizeof file)) return false;
  // An empty folder is not an error here; only a name that FontFileName refuses makes the result
  // false.
  DriverFolder(device, folder, sizeof folder);
  FontFilePath(folder, file, path, size);
  return true;
}

HANDLE LoadPfmModule(HANDLE printer, HDEV device) { return LoadFontFileModule(printer, device, kSoftFontExtension); }
HANDLE LoadPcmModule(HANDLE printer, HDEV device) { return LoadFontFileModule(printer, device, kCartridgeExtension); }

PrinterDataTable* LoadSoftFontMetricsFile(const char* printerName, HANDLE printer, HDEV device) {
  return LoadTable(printerName, LoadPfmModule(printer, device), kSoftFontTableName);
}

PrinterDataTable* LoadCartridgeMetricsFile(const char* printerName, HANDLE printer, HDEV device) {
  return LoadTable(printerName, LoadPcmModule(printer, device), kCartridgeTableName);
}

void FreeFontFileTable(PrinterDataTable* table) { FreeTableHandle(table); }

WORD NextFontFileRecord(PrinterDataTable* table) { return TableNextRecord(table); }
