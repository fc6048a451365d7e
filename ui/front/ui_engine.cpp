// The property-sheet engine bridge while it answers that there is no engine.
#include <ui/front/ui_engine.h>

UiEngineRecord* LoadUiEngine(LPCWSTR) { return nullptr; }

BOOL UiEngineDocumentSheets(UiEngineRecord*, SheetState*, PPROPSHEETUI_INFO, LPARAM) { return FALSE; }

BOOL UiEngineDeviceSheets(UiEngineRecord*, SheetState*, PPROPSHEETUI_INFO, LPARAM) { return FALSE; }

void UnloadUiEngine(SheetState* sheet) {
  if (sheet) sheet->uiEngine = nullptr;
}
