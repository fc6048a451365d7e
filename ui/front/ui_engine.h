// The bridge to the outside property-sheet engine ZBQRN4UI, which builds the sheets in
// place of the dialog library when it lies beside the interface library. The bridge is
// not built yet: no engine is ever loaded, so the sheets always add the dialog
// library's pages.
#pragma once

#include <common/sheet_state.h>
#include <win/compstui.h>

// The engine of `path` with its interface, or null when it cannot be had (always, until
// the bridge exists).
UiEngineRecord* LoadUiEngine(LPCWSTR path);

// Hands a sheet's reason to the engine; TRUE when it took it.
BOOL UiEngineDocumentSheets(UiEngineRecord* engine, SheetState* sheet, PPROPSHEETUI_INFO info, LPARAM lParam);
BOOL UiEngineDeviceSheets(UiEngineRecord* engine, SheetState* sheet, PPROPSHEETUI_INFO info, LPARAM lParam);

// Releases the sheet's engine and clears uiEngine; nothing without one.
void UnloadUiEngine(SheetState* sheet);
