// Driver-configuration data (DCD) of a printer's settings: the conversions between a
// settings record and a DCD that the exports and the profile operations use, and the
// printer data value DefDrvCfgData that follows every store of CurrentDevmode and is
// applied whenever the current settings are refreshed or rebuilt.
#pragma once

#include <common/devmode.h>
#include <win/base.h>

// Results of ConvertDevmodeToDcd.
inline constexpr WORD kDcdConverted = 0;
inline constexpr WORD kDcdNotReleased = 3;   // made, but the stream could not be released
inline constexpr WORD kDcdNothing = 0x18;    // nothing exported, or no memory

// Exports `contexts` of `devmode` (and of the printer's data and collections) as a DCD:
// kDcdConverted with a new locked, zero-initialised movable global block in `*dcd`
// (the caller frees it) and its length; on any failure `*dcd` is null and `*length` 0.
// `personalData` includes the held-job user name.
WORD ConvertDevmodeToDcd(const DriverDevmode* devmode, DWORD contexts, BYTE** dcd, DWORD* length, HANDLE printer,
                         DWORD personalData);

// Applies `contexts` of a DCD to `devmode` (and to the printer's data and collections).
// `dcd` is a locked movable global block that this takes over and frees on every path.
// `applyConfiguration` also rewrites PrinterConfig from the installed options. 1 when
// anything was applied (the record's profile marker is then cleared), else 0.
WORD ApplyDcdToDevmode(const char* printerName, BYTE* dcd, DWORD length, DWORD contexts, DriverDevmode* devmode,
                       HANDLE printer, DWORD applyConfiguration);

// Applies the configuration stored under `valueName` (always "DefDrvCfgData") to
// `devmode`, every context of it; the profile marker is left. 1 when anything was
// applied. An unreadable value is reset to an empty value.
WORD ReadDcdValue(const char* printerName, const char* valueName, DriverDevmode* devmode, HANDLE printer,
                  DWORD applyConfiguration);

// Stores the document settings and installed options of `devmode` under `valueName`;
// 1 when something was stored. An export that yields nothing, or a store that fails,
// leaves the stored value as it was.
WORD WriteDcdValue(const char* printerName, const char* valueName, const DriverDevmode* devmode, HANDLE printer);
