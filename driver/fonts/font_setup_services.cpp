// The device-font set-up's services in the graphics driver: engine pool memory (a block
// that grows is replaced by a larger copy), the driver's own resources, files and printer
// data through the engine, read-only font files, and the driver's rules: face names in
// ASCII order, the double-byte fonts at the end whatever the system's code page.
#include <common/fonts/font_setup_services.h>

#include <common/fonts/font_files.h>

#include <cstring>

#include "driver/alloc.h"
#include "driver/fonts/font_files.h"
#include "driver/services.h"

FontBlock FontBlockAlloc(DWORD size) {
  void* block = DriverAlloc(size ? size : 1);
  if (block) memset(block, 0, size ? size : 1);
  return block;
}

FontBlock FontBlockResize(FontBlock block, DWORD oldSize, DWORD newSize) {
  auto* grown = static_cast<BYTE*>(DriverAlloc(newSize ? newSize : 1));
  if (!grown) return nullptr;
  DWORD keep = oldSize < newSize ? oldSize : newSize;
  if (keep) memcpy(grown, block, keep);
  memset(grown + keep, 0, newSize - keep);
  DriverFree(block);
  return grown;
}

void FontBlockFree(FontBlock block) { DriverFree(block); }
BYTE* FontBlockLock(FontBlock block) { return static_cast<BYTE*>(block); }
void FontBlockUnlock(FontBlock) {}

const BYTE* FindFontResource(const FontSetupContext& context, WORD type, WORD id, DWORD* size) {
  ULONG found = 0;
  auto* bytes = static_cast<const BYTE*>(context.module ? EngFindResource(context.module, id, type, &found) : nullptr);
  *size = bytes ? found : 0;
  return bytes;
}

bool ReadFontFile(const FontSetupContext&, const char* path, FontFileBytes* file) {
  *file = FontFileBytes{};
  file->bytes = ReadDriverFile(path, &file->size);
  file->owner = file->bytes;
  return file->bytes != nullptr;
}

bool ReadDbcsMetricsFile(const FontSetupContext& context, FontFileBytes* file) {
  char path[kFontFilePathSize];
  DriverFolder(static_cast<HDEV>(context.device), path, sizeof path);
  if (!path[0] || strlen(path) + sizeof kDbcsMetricsFileName > sizeof path) return false;
  strcat(path, kDbcsMetricsFileName);
  return ReadFontFile(context, path, file);
}

void ReleaseFontFile(FontFileBytes* file) {
  DriverFree(file->owner);
  *file = FontFileBytes{};
}

void FontPrinterName(const FontSetupContext& context, char* name, DWORD size) {
  DriverFontPrinterName(context.printer, name, size);
}

namespace {
// The wide form of a printer data value's name.
struct WideName {
  explicit WideName(const char* name) { AnsiToUnicode(text, name, int(sizeof text / sizeof text[0])); }
  WCHAR text[64];
};
}  // namespace

DWORD FontPrinterDataSize(const FontSetupContext& context, const char* name) {
  if (!context.printer) return 0;
  WideName wide(name);
  DWORD type = 0, needed = 0;
  DWORD rc = ReadPrinterData(context.printer, wide.text, &type, nullptr, 0, &needed);
  return rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA ? needed : 0;
}

bool ReadFontPrinterData(const FontSetupContext& context, const char* name, BYTE* buffer, DWORD size) {
  WideName wide(name);
  DWORD type = 0, needed = 0;
  return context.printer && ReadPrinterData(context.printer, wide.text, &type, buffer, size, &needed) == ERROR_SUCCESS;
}

PrinterDataTable* OpenSoftFontTable(const FontSetupContext& context, const char* printerName) {
  return LoadSoftFontMetricsFile(printerName, context.printer, static_cast<HDEV>(context.device));
}

PrinterDataTable* OpenCartridgeTable(const FontSetupContext& context, const char* printerName) {
  return LoadCartridgeMetricsFile(printerName, context.printer, static_cast<HDEV>(context.device));
}

void CloseFontFileTable(const FontSetupContext&, PrinterDataTable* table) { FreeFontFileTable(table); }

int CompareFontNames(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char x = BYTE(*a), y = BYTE(*b);
    if (x >= 'A' && x <= 'Z') x = BYTE(x + 32);
    if (y >= 'A' && y <= 'Z') y = BYTE(y + 32);
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
}

bool DbcsFontsAllowed() { return true; }

bool AppendsDeviceFont(bool fromDbcsFile) { return fromDbcsFile; }

// The driver enables a device only with a positive resolution.
SHORT FontDeviceResolution(const DriverDevmode* devmode) { return devmode->pub.dmPrintQuality; }
