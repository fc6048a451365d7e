// The interface library's property sheets: its image entry, the spooler's sheet and
// document-properties exports, and the routines behind them. A sheet's SheetState lives
// from the INIT reason of its callback to its DESTROY reason; the settings are stored
// at SET_RESULT with OK, or at DESTROY while applied changes are still unsaved.
#pragma once

#include <common/sheet_state.h>
#include <win/base.h>
#include <win/compstui.h>
#include <win/document_properties.h>
#include <win/sync.h>

// Sheet kinds: the number of page slots DialogControl walks, handed to the settings
// block builder too.
inline constexpr WORD kDocumentSheetKind = 10;
inline constexpr WORD kPrinterSheetKind = 3;
inline constexpr LONG kDevmodeSize = LONG(sizeof(DriverDevmode));

extern "C" {
// Image entry: attach keeps the module handle and makes the critical section of printer
// initialisation and upgrade; detach deletes it.
ZB_API BOOL WINAPI DllInitialize(HMODULE module, DWORD reason, LPVOID reserved);

// The document sheet's callback, or with a null info record the unprompted document
// properties of the DOCUMENTPROPERTYHEADER in `lParam`: 1 handled, -1 refused or failed.
ZB_API LONG WINAPI DrvDocumentPropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam);
// The printer sheet's callback (lParamInit a DEVICEPROPERTYHEADER): 1 or -1.
ZB_API LONG WINAPI DrvDevicePropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam);
// The record size for mode 0 or a null output; else IDOK, IDCANCEL or a negative error.
ZB_API LONG WINAPI DrvDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output,
                                         DEVMODEW* input, DWORD mode);
// The record size for a null output; else 1 when the prompted sheet was confirmed, else 0.
ZB_API LONG WINAPI DrvAdvancedDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output,
                                                 DEVMODEW* input);
// The printer sheet; TRUE when its stored result is non-zero. Shares its name with the
// spooler's function and is reached through the library's module only.
ZB_API BOOL WINAPI PrinterProperties(HWND window, HANDLE printer);
}

// The critical section that serialises printer initialisation and upgrade.
CRITICAL_SECTION* PrinterSetupLock();

// The document sheet's header filled for the call; with DM_PROMPT the sheet is run and
// its stored result returned (-1 when it could not run), else MergeDocumentProperties.
LONG RunDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output, DEVMODEW* input,
                           DWORD mode);
// The caller's record merged into the printer's and copied out without a sheet; nothing
// of the settings is stored. 1256 for mode 0 or a null output, -1 without a state.
LONG MergeDocumentProperties(DOCUMENTPROPERTYHEADER* header);
// CommonPropertySheetUIW of the common property-sheet library in the system folder; -1
// when the library or its entry cannot be had.
LONG RunCommonPropertySheetUI(HWND window, PFNPROPSHEETUI callback, LPARAM parameter, DWORD* result);
// The dialog library's pages for the sheet of `kind`, through its DialogControl; a
// missing library or entry opens the sheet without them. 1 (UserData := the state,
// Result := 0) or 0 when the page list is missing or a page was refused.
WORD OpenDialogPages(SheetState* sheet, PPROPSHEETUI_INFO info, WORD kind);
// Records as DCDPrtPropOK whether the printer sheet was confirmed.
void WritePropertiesConfirmed(HANDLE printer, DWORD confirmed);
