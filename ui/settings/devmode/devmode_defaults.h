// The model defaults of the settings record, built from the model description
// resources, and the small services that the defaults and the merge rely on.
#pragma once

#include <common/devmode.h>
#include <win/base.h>

// Overwrites `devmode` with the defaults of the model of its driver. The record's
// dmDeviceName, pdDriverName and pdPrinterName must be set and are kept. `library` is the
// module whose resources describe the models; `oemName` is the name for the OEM test
// (the driver name; the printer name when a tag list is turned back into a record).
void FillDefaultDevmode(HMODULE library, DriverDevmode* devmode, HANDLE printer, LPCWSTR oemName);

// Fills the eleven tray slots from the paper-source table and the tray paper-type map,
// for the sources in pdSourceMask; the slots are empty when it runs.
void FillTrayTable(HMODULE library, DriverDevmode* devmode);
// Sets each tray slot's paper type from its paper-type list.
void FillTrayPaperTypes(HMODULE library, DriverDevmode* devmode);


// Restricts pdFontMask1 and pdFontMask2 to the code pages of the model's code-page table
// that are valid on this system.
void RestrictFontMasks(HMODULE library, DriverDevmode* devmode);
