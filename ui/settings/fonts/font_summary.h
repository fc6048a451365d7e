// The font summary file "zem<printer>.PCL" of the driver folder: built device-font tables,
// each keyed by the settings record it was built for, most recently used first, the file
// kept near 100 KB. The interface library looks tables up and stores them during its
// document events; the graphics driver reads the file when it enables a device.
#pragma once

#include <common/devmode.h>
#include <common/fonts/font_setup_services.h>
#include <win/base.h>
#include <win/openfile.h>

// The most the records of the file may take; a larger table is stored alone.
inline constexpr DWORD kFontSummaryBudget = 102400;

// The table stored for `devmode`, as a new movable block, or null. `*work` receives the
// 128-byte work block a build needs: freed again when a table is found, else the caller's
// (CreateDeviceFontTable frees it). A table found behind the first record moves to the
// front. A stored table that fails its checks counts as no match.
FontBlock FindFontSummaryRecord(const DriverDevmode* devmode, FontBlock* work, HANDLE printer, DWORD* size);
// Stores `table` (of `size` bytes) for `devmode` as the first record, keeping the older
// records that fit the budget; creates the file when it has no valid header.
void StoreFontSummaryRecord(const void* table, DWORD size, const DriverDevmode* devmode, HMODULE module,
                            HANDLE printer);
// Looks the settings record up and, when no table is stored, builds one and stores it.
// Non-zero when a table was found or built and stored.
WORD UpdateFontSummaryFile(const DriverDevmode* devmode, HMODULE module, HANDLE printer);

// Moves `length` bytes of the file from `source` down to `destination` (< source), the
// bytes between moving up behind them, in pieces of at most 5,120 bytes. False when a
// read or write fails.
bool MoveFileBlock(HFILE file, DWORD destination, DWORD source, DWORD length);
