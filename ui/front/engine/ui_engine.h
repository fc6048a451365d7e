// The bridge to the outside property-sheet engine ZBQRN4UI, which builds the document and
// printer sheets in place of the dialog library when it lies beside the interface
// library. The engine shows a settings tree and calls back UiEngineDispatch for every
// value it shows or changes.
#pragma once

#include <common/sheet_state.h>
#include <common/ui_engine.h>
#include <win/compstui.h>

// One per SheetState, from the first INIT of its sheet to DESTROY.
struct UiEngineRecord {
  HMODULE module;
  UiEngine* engine;
  DWORD flags;  // kCallbackRegistered once SetCallback was called
};
inline constexpr DWORD kCallbackRegistered = 0x1;

// Loads the engine library of `path` and takes its interface; null (with everything it
// took given back) when the library, its getDevIC, the interface or the record's memory
// is missing.
UiEngineRecord* LoadUiEngine(LPCWSTR path);

// Hands one reason of a sheet to the engine, registering the callback the first time;
// TRUE when the engine answered 0.
BOOL UiEngineDocumentSheets(UiEngineRecord* engine, SheetState* sheet, PPROPSHEETUI_INFO info, LPARAM lParam);
BOOL UiEngineDeviceSheets(UiEngineRecord* engine, SheetState* sheet, PPROPSHEETUI_INFO info, LPARAM lParam);

// Releases the interface and frees the library and the record; nothing for null.
void UnloadUiEngine(UiEngineRecord* engine);

// The callback the engine calls with each request.
DWORD WINAPI UiEngineDispatch(UiEngineRequest* request);

// The printer driver's data file path into `buffer` (`size` characters): up to ten tries,
// sleeping a random time of up to 3,276 ms after each failed one. False (an empty
// buffer) when every try failed or the path does not fit.
bool GetDriverDataFile(SheetState* sheet, WCHAR* buffer, DWORD size);
