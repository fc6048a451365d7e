// Loading the dialog library and asking it for tray names, translated strings and
// translated resources.
#include <ui/front/dialog_bridge.h>

#include <common/dialog_exports.h>
#include <ui/front/library_module.h>
#include <win/kernel.h>

#include <cstring>

namespace {
// Two names, as two builds of the library once differed; they are equal now.
constexpr const char* kDialogLibraryNames[2] = {"ZBQRN4DU.DLL", "ZBQRN4DU.DLL"};

// An export of the dialog library, looked up on every call; null without the library.
template <class F>
F DialogExport(HMODULE dialogs, const char* name) {
  return dialogs ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(dialogs, name))) : nullptr;
}
}  // namespace

// The path is built in the caller's buffer: first the folder, then the file name directly behind
// it. No separator is added, so the folder has to end with its own.
bool GetDialogDllPath(char* path, DWORD size, BYTE selector) {
  DWORD folder = ModuleFolderA(LibraryModule(), path, size, MAX_PATH);
  if (folder == 0) return false;
  const char* name = kDialogLibraryNames[selector ? 1 : 0];
  // The 1 is for the NUL. The name has 12 characters, so in a buffer of 260 a folder of 247 just
  // fits and one of 248 is refused.
  if (folder + strlen(name) + 1 > size) return false;
  strcpy(path + folder, name);
  return true;
}

HMODULE LoadDialogLibrary(BYTE selector) {
  char path[MAX_PATH];
  return GetDialogDllPath(path, sizeof path, selector) ? LoadLibraryA(path) : nullptr;
}

int CallLoadXlatedString(HMODULE dialogs, DWORD flag, WORD id, char* buffer, WORD size) {
  auto load = DialogExport<PFN_LoadXlatedString>(dialogs, "LoadXlatedString");
  if (!load) return 0;
  XlatedRequest request;
  // Cleared first, so that any field not set below reaches the library as zero and not as stack
  // contents.
  memset(&request, 0, sizeof request);
  request.recordSize = sizeof request;
  request.flag = flag;
  request.id = id;
  request.buffer = buffer;
  request.bufferSize = size;
  return load(&request);
}

WORD CallGetTrayID(HMODULE dialogs, WORD sourceCode) {
  auto get = DialogExport<PFN_GetTrayID>(dialogs, "GetTrayID");
  return get ? get(sourceCode) : 0;
}

namespace {

// Both resource calls build their request here, so the same arguments describe the same resource
// when it is loaded and when its size is asked.
XlatedResourceRequest ResourceRequest(DWORD flag, WORD id, DWORD type) {
  XlatedResourceRequest request;
  memset(&request, 0, sizeof request);
  request.recordSize = sizeof request;
  request.flag = flag;
  request.id = id;
  request.type = type;
  return request;
}

}  // namespace

// The request lives on this stack frame and is valid only during the call.
HGLOBAL CallLoadXlatedResource(HMODULE dialogs, DWORD flag, WORD id, DWORD type) {
  auto load = DialogExport<PFN_LoadXlatedResource>(dialogs, "LoadXlatedResource");
  if (!load) return nullptr;
  XlatedResourceRequest request = ResourceRequest(flag, id, type);
  return load(&request);
}

// A missing export gives 0, so a caller must take 0 as no size known.
DWORD CallGetSizeofXlatedResource(HMODULE dialogs, DWORD flag, WORD id, DWORD type) {
  auto size = DialogExport<PFN_GetSizeofXlatedResource>(dialogs, "GetSizeofXlatedResource");
  if (!size) return 0;
  XlatedResourceRequest request = ResourceRequest(flag, id, type);
  return size(&request);
}
