// Loading the dialog library and asking it for translated strings.
#include <ui/front/dialog_bridge.h>

#include <common/dialog_exports.h>
#include <ui/front/library_module.h>
#include <win/kernel.h>

#include <cstring>

namespace {
// Two names, as two builds of the library once differed; they are equal now.
constexpr const char* kDialogLibraryNames[2] = {"ZBQRN4DU.DLL", "ZBQRN4DU.DLL"};
}

HMODULE LoadDialogLibrary(BYTE selector) {
  char path[MAX_PATH];
  DWORD folder = ModuleFolderA(LibraryModule(), path, sizeof path, MAX_PATH);
  if (folder == 0) return nullptr;
  const char* name = kDialogLibraryNames[selector ? 1 : 0];
  if (folder + strlen(name) + 1 > sizeof path) return nullptr;
  strcpy(path + folder, name);
  return LoadLibraryA(path);
}

int CallLoadXlatedString(HMODULE dialogs, DWORD flag, WORD id, char* buffer, WORD size) {
  if (!dialogs) return 0;
  auto load = reinterpret_cast<PFN_LoadXlatedString>(reinterpret_cast<void*>(GetProcAddress(dialogs, "LoadXlatedString")));
  if (!load) return 0;
  XlatedRequest request;
  memset(&request, 0, sizeof request);
  request.recordSize = sizeof request;
  request.flag = flag;
  request.id = id;
  request.buffer = buffer;
  request.bufferSize = size;
  return load(&request);
}

WORD CallGetTrayID(HMODULE dialogs, WORD sourceCode) {
  if (!dialogs) return 0;
  auto get = reinterpret_cast<PFN_GetTrayID>(reinterpret_cast<void*>(GetProcAddress(dialogs, "GetTrayID")));
  return get ? get(sourceCode) : 0;
}
