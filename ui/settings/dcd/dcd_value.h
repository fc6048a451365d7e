// Driver-configuration data (DCD) of a printer: the install-time configuration that is
// applied once, and the printer data value that carries the configuration as a tag
// stream. Until the configuration items exist no printer has such data: the readers
// apply nothing and the writer stores nothing.
#pragma once

#include <common/devmode.h>
#include <win/base.h>

// Applies the install-time configuration registered for the printer to `devmode` (the
// model defaults being built); 1 when one was applied.
WORD ApplyPendingDcd(DriverDevmode* devmode, HANDLE printer);

// Applies the configuration stored under `valueName` (always "DefDrvCfgData") to
// `devmode`; `applyConfiguration` non-zero also applies the installed options. 1 when
// anything was applied.
WORD ReadDcdValue(const char* printerName, const char* valueName, DriverDevmode* devmode, HANDLE printer,
                  DWORD applyConfiguration);

// Stores the configuration of `devmode` under `valueName`; 1 when something was stored.
// An export that yields nothing leaves the stored value as it was.
WORD WriteDcdValue(const char* printerName, const char* valueName, const DriverDevmode* devmode, HANDLE printer);
