// The device's table of printer-resident, cartridge and installed fonts.
#pragma once

#include <common/devmode.h>
#include <win/engine.h>

struct DriverPdev;

// Builds the device-font table of a device; null on failure.
void* LoadDeviceFonts(HDEV device, LPWSTR deviceName, DriverDevmode* devmode, HANDLE module, HANDLE printer);
void FreeDeviceFontTable(void* table);
ULONG DeviceFontCount(const void* table);
// The two code-page words (offsets 16 and 20) of a font's 24-byte font signature.
void DeviceFontCodePages(const void* table, ULONG index, DWORD* first, DWORD* second);

// At document start: every font's use counter -1, its used mark 0, its driver block freed.
void ResetDeviceFontTableUse(void* table);
// Printer memory of the fonts that stay in the printer (no download file, or in use);
// clears their used marks.
DWORD ResidentDeviceFontMemory(void* table);

// Soft-font download table (download.cpp): frees the table with its per-font blocks.
void FreeDownloadedFonts(DriverPdev* pdev);
// At document start: nothing is downloaded yet.
void ResetDownloadedFonts(DriverPdev* pdev);
// Queued text of halftoned-tile pages (queued_text.cpp): frees both lists.
void FreeQueuedText(DriverPdev* pdev);
