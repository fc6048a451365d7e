// The profile operations of CallBackAccess (26 to 33) for the configurations page: the
// factory and installed defaults, and the personal profiles of the outside profile
// library ZBQRN4PU, which is loaded from the interface library's folder for each call
// and freed after it. Each works on a scratch settings record and brings the sheet's
// working settings block up to date only when it succeeded (the factory defaults always).
#pragma once

#include <common/devmode.h>
#include <common/profile_records.h>
#include <common/sheet_state.h>
#include <win/base.h>

inline constexpr char kProfileLibraryFile[] = "ZBQRN4PU.DLL";

// Runs operation `operation` (26 to 33) for `sheet`; the result code (kProfile*, or the
// profile library's own). A request that is null, not 36 bytes, or names another block
// than the sheet's working one gives kProfileUnavailable and changes nothing.
DWORD ProfileOperation(SheetState* sheet, WORD operation, ProfileRequest* request, void* out);

// Applies the printer data value DCD_InstalledDocDefaults to `devmode` (contexts as for
// ApplyDcdToDevmode). kProfileOk when something was applied, else kProfileUnavailable.
// The value is emptied only when the spooler refuses to read it; one that grows between
// the size query and the read is asked again, up to three times.
DWORD ApplyInstalledDefaults(const char* printerName, DWORD contexts, DriverDevmode* devmode, HANDLE printer);
