// Loading the property-sheet engine, handing it the sheets' reasons, and the callback
// that answers its requests through the handler groups.
#include <ui/front/engine/ui_engine.h>

#include <ui/front/engine/handlers.h>
#include <ui/front/engine/node_access.h>
#include <ui/settings/spooler_lock.h>
#include <win/handles.h>
#include <win/kernel.h>
#include <win/memory.h>
#include <win/spooler.h>

#include <cstdlib>
#include <cstring>

// Connects a property sheet to the engine library, from loading to unloading. LoadUiEngine makes
// the record that the sheet calls and UnloadUiEngine share, and the first sheet call registers
// UiEngineDispatch with the SheetState as its context. Each request then brings that context back,
// and the handler groups are asked in turn until one answers. The file also holds helpers for the
// handlers: the driver's data file path, checked access to setting records and the refresh of the
// changed flag.
UiEngineRecord* LoadUiEngine(LPCWSTR path) {
  if (!path) return nullptr;
  HMODULE module = LoadLibraryW(path);
  if (!module) return nullptr;
  auto getDevIC = reinterpret_cast<PFN_getDevIC>(reinterpret_cast<void*>(GetProcAddress(module, "getDevIC")));
  UiEngine* engine = getDevIC ? getDevIC() : nullptr;
  // GPTR clears the memory, so the flags start without kCallbackRegistered and the first hand-over
  // registers.
  auto* record = engine ? static_cast<UiEngineRecord*>(GlobalAlloc(GPTR, sizeof(UiEngineRecord))) : nullptr;
  if (!record) {
    // The interface goes before the library, because its Release is code inside that library.
    if (engine) engine->table->Release(engine);
    FreeLibrary(module);
    return nullptr;
  }
  record->module = module;
  record->engine = engine;
  return record;
}

namespace {

BOOL HandOver(UiEngineRecord* record, SheetState* sheet, PPROPSHEETUI_INFO info, LPARAM lParam, bool printer) {
  if (!record || !record->engine) return FALSE;
  UiEngine* engine = record->engine;
  // Registration comes before the sheet call so that requests made during it find their callback.
  // It happens once per record: the sheet of the first call stays the context, whatever sheet
  // later calls pass.
  if (!(record->flags & kCallbackRegistered)) {
    engine->table->SetCallback(engine, &UiEngineDispatch, sheet);
    record->flags |= kCallbackRegistered;
  }
  LONG result = printer ? engine->table->DeviceSheets(engine, info, lParam)
                        : engine->table->DocumentSheets(engine, info, lParam);
  return result == 0;
}

}  // namespace

BOOL UiEngineDocumentSheets(UiEngineRecord* engine, SheetState* sheet, PPROPSHEETUI_INFO info, LPARAM lParam) {
  return HandOver(engine, sheet, info, lParam, false);
}

BOOL UiEngineDeviceSheets(UiEngineRecord* engine, SheetState* sheet, PPROPSHEETUI_INFO info, LPARAM lParam) {
  return HandOver(engine, sheet, info, lParam, true);
}

void UnloadUiEngine(UiEngineRecord* record) {
  if (!record) return;
  // Release must run while the library is still loaded, and the record goes last because both
  // pointers are read from it.
  if (record->engine) record->engine->table->Release(record->engine);
  if (record->module) FreeLibrary(record->module);
  GlobalFree(record);
}

bool GetDriverDataFile(SheetState* sheet, WCHAR* buffer, DWORD size) {
  if (!buffer || size == 0) return false;
  buffer[0] = 0;
  for (int attempt = 0; attempt < 10; ++attempt) {
    DWORD needed = 0;
    // This call has no buffer and only asks for the size; an answer smaller than DRIVER_INFO_2W
    // counts as a failed try.
    ForwardGetPrinterDriverW(sheet->printer, nullptr, 2, nullptr, 0, &needed);
    BYTE* block = needed >= sizeof(DRIVER_INFO_2W) ? static_cast<BYTE*>(GlobalAlloc(GPTR, needed)) : nullptr;
    bool read = block && ForwardGetPrinterDriverW(sheet->printer, nullptr, 2, block, needed, &needed);
    const WCHAR* dataFile = read ? reinterpret_cast<DRIVER_INFO_2W*>(block)->pDataFile : nullptr;
    if (dataFile) {
      // A path that does not fit is not one to cut: the tree files would be the wrong ones.
      size_t length = std::char_traits<char16_t>::length(dataFile);
      // The terminating zero needs room too: a buffer of 260 takes a path of up to 259 characters.
      bool fits = length < size;
      if (fits) memcpy(buffer, dataFile, (length + 1) * sizeof(WCHAR));
      GlobalFree(block);
      return fits;
    }
    if (block) GlobalFree(block);
    buffer[0] = 0;
    // The runtime's random number of 15 bits, 0 to 3,276 ms.
    Sleep(DWORD(rand() & 0x7FFF) / 10);
  }
  return false;
}

namespace ui_engine {

SettingRecordHeader* Record(SheetState* sheet, WORD id, size_t bytes) {
  if (id >= kSettingSlots) return nullptr;
  SettingRecordHeader* record = sheet->settingIndex[id];
  // A null answer covers an empty slot and a record too short for the caller's structure, so
  // callers need one test only.
  return record && record->size >= bytes ? record : nullptr;
}

void UpdateSettingsChanged(const Call& call) {
  // The result goes to the tree for the engine and to the sheet for the rest of the driver, so
  // both have to be written together.
  DWORD changed = AreSettingsChanged(call.sheet);
  WriteBoolAt(call.node, u"\\DeviceContext\\SettingsChanged", changed != 0);
  call.sheet->settingsChanged = changed;
}

}  // namespace ui_engine

DWORD WINAPI UiEngineDispatch(UiEngineRequest* request) {
  using namespace ui_engine;
  if (!request || !request->node) return kUiNotDone;
  auto* sheet = static_cast<SheetState*>(request->context);
  if (!IsValidSheetState(sheet)) return kUiNotDone;
  NodeValue* value = ValueOf(request->node);
  if (!value) return kUiNotDone;
  Call call{request->code, request->operation, sheet, request->node, value};
  // The order matters only where two groups know the same code, as the first answer wins. An empty
  // Answer passes the request on, while an answer of kUiNotDone is still an answer and ends the
  // search.
  for (Answer (*group)(const Call&) : {InformationCode, GenericSettingCode, SettingRuleCode, InstalledOptionCode, WatermarkCode, OverlayAndFormCode, UserPaperCode, ProfileCode})
    if (Answer answer = group(call)) return *answer;
  return kUiNotDone;
}
