// The seam between the device-font set-up (device_font_setup.cpp), which both driver
// libraries build, and the module that builds it. Each module defines these once: the
// interface library over movable global blocks, its resources, the file API and the
// serialized spooler access (ui/settings/fonts/font_setup_services.cpp); the graphics
// driver over engine pool memory, the engine's module loading and printer data
// (driver/fonts/font_setup_services.cpp).
#pragma once

#include <common/devmode.h>
#include <common/record_table.h>
#include <win/base.h>

// What one build is for: the module that holds the font resources, the printer, and in
// the driver the engine's device (for the driver file's name). Filled by the caller.
struct FontSetupContext {
  HANDLE module = nullptr;
  HANDLE printer = nullptr;
  void* device = nullptr;
};

// Memory. A block is a movable block in the library and a pool block in the driver; it is
// reached through FontBlockLock while it is in use.
using FontBlock = void*;
// A zero-filled block, or null.
FontBlock FontBlockAlloc(DWORD size);
// The block resized to `newSize` (of which `oldSize` bytes were in use; the rest is
// zero-filled), or null with the old block unchanged. The block must not be locked.
FontBlock FontBlockResize(FontBlock block, DWORD oldSize, DWORD newSize);
void FontBlockFree(FontBlock block);
// The block's bytes, or null when it cannot be locked.
BYTE* FontBlockLock(FontBlock block);
void FontBlockUnlock(FontBlock block);

// A resource of the context's module (its bytes stay valid while the module is loaded).
const BYTE* FindFontResource(const FontSetupContext& context, WORD type, WORD id, DWORD* size);

// A whole file read into memory; Release frees it.
struct FontFileBytes {
  BYTE* bytes = nullptr;
  DWORD size = 0;
  void* owner = nullptr;
};
// The file at an ANSI path; false when it cannot be read.
bool ReadFontFile(const FontSetupContext& context, const char* path, FontFileBytes* file);
// The double-byte metrics file ZBQRN4F0.DFM of the driver family, from the folder of the
// interface library's file (library) or of the driver's file (driver).
bool ReadDbcsMetricsFile(const FontSetupContext& context, FontFileBytes* file);
void ReleaseFontFile(FontFileBytes* file);

// The printer's name (PRINTER_INFO_2), ANSI, at most 64 bytes with its NUL; empty when it
// cannot be read.
void FontPrinterName(const FontSetupContext& context, char* name, DWORD size);
// Printer data: the value's size (0 when it does not exist), and the value into a buffer
// of at least that size (false when it cannot be read).
DWORD FontPrinterDataSize(const FontSetupContext& context, const char* name);
bool ReadFontPrinterData(const FontSetupContext& context, const char* name, BYTE* buffer, DWORD size);

// The printer's soft-font and cartridge metrics tables, opened for the build (null when
// they cannot be had); CloseFontFileTable saves (library) or frees (driver) each.
PrinterDataTable* OpenSoftFontTable(const FontSetupContext& context, const char* printerName);
PrinterDataTable* OpenCartridgeTable(const FontSetupContext& context, const char* printerName);
void CloseFontFileTable(const FontSetupContext& context, PrinterDataTable* table);

// Rules that differ between the two builds.
// The face-name order, and the case-insensitive equality of pooled strings.
int CompareFontNames(const char* a, const char* b);
// Whether the double-byte step may run on this system (the model and "DBCSpfm" decide the
// rest).
bool DbcsFontsAllowed();
// Whether a new entry goes at the end of the table instead of in face-name order.
bool AppendsDeviceFont(bool fromDbcsFile);
// The resolution the fonts are scaled to.
SHORT FontDeviceResolution(const DriverDevmode* devmode);
