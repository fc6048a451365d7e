// The device's table of printer-resident, cartridge and installed fonts: loaded from the
// printer's font summary file when it holds one for the settings record, else built; the
// use marks the font selection keeps in its entries. A device whose table could not be
// had has none (null): every reader takes that as no device fonts.
#pragma once

#include <common/devmode.h>
#include <win/engine.h>

struct DriverPdev;

// The table for the settings record, or null (no device fonts).
void* LoadDeviceFonts(HDEV device, LPWSTR deviceName, DriverDevmode* devmode, HANDLE module, HANDLE printer);
// A pool copy of the table the printer's summary file holds for the record, or null. A
// stored table is used only after its checks; its driver fields start cleared.
void* LoadFontSummary(HDEV device, const DriverDevmode* devmode, HANDLE printer);
// 1 when the two records key the same summary record for the driver (equal dmFields).
int FontSummaryKeyMatches(const DriverDevmode* a, const DriverDevmode* b);
// Frees the table with every driver block its entries carry; the pointer becomes null.
void FreeDeviceFontTable(DriverPdev* pdev);
// The selection of entry `index` (0-based): its counter 0 and, at its first selection in
// the document, its used mark and one more font used; every other entry selected before
// in the document one selection older.
void NoteDeviceFontUse(DriverPdev* pdev, void* table, ULONG index);

ULONG DeviceFontCount(const void* table);
// The two code-page words (offsets 16 and 20) of a font's 24-byte font signature.
void DeviceFontCodePages(const void* table, ULONG index, DWORD* first, DWORD* second);

// At document start: every font's use counter -1, its used mark 0, its driver block 1 freed.
void ResetDeviceFontTableUse(void* table);
// At each page: every used mark 0.
void ClearDeviceFontUsedMarks(void* table);
// Printer memory of the fonts that stay in the printer (no download file, or in use);
// clears their used marks.
DWORD ResidentDeviceFontMemory(void* table);

// Queued text of halftoned-tile pages (queued_text.cpp): frees both lists.
void FreeQueuedText(DriverPdev* pdev);
// Writes the queued text of the band just sent; 1 when nothing is left waiting.
int ReplayQueuedText(DriverPdev* pdev);
// Before the engine draws into the band over `rect` (band coordinates), every queued run
// the drawing overlaps (and that lies not wholly inside `inner`, when given) is drawn into
// the band first, so that the drawing covers it.
void RasterizeOverlappedText(DriverPdev* pdev, const RECTL* rect, const RECTL* inner);
