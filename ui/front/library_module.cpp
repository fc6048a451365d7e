// The interface library's module handle and folder.
#include <ui/front/library_module.h>

#include <win/kernel.h>

#include <cstring>

namespace {
HMODULE g_library = nullptr;
}

HMODULE LibraryModule() {
  if (g_library) return g_library;
  HMODULE self = nullptr;
  // The address of g_library lies in this module, which identifies it. The reference count stays
  // unchanged, so the handle must not be freed.
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&g_library), &self);
  return self;
}

void SetLibraryModule(HMODULE module) { g_library = module; }

DWORD ModuleFolderA(HMODULE module, char* folder, DWORD size, DWORD nameLimit) {
  char path[MAX_PATH + 1];
  if (nameLimit > MAX_PATH) nameLimit = MAX_PATH;
  DWORD n = GetModuleFileNameA(module, path, sizeof path);
  // Also catches a cut name, whose length is at least the limit.
  if (n == 0 || n >= nameLimit) return 0;
  path[n] = 0;
  DWORD cut = 0;
  for (DWORD i = 0; i < n; ++i)
    if (path[i] == '\\' || path[i] == ':') cut = i + 1;
  // For C:\Drv\a.dll the cut is 7, so `folder` needs 8 bytes.
  if (cut == 0 || cut + 1 > size) return 0;
  memcpy(folder, path, cut);
  folder[cut] = 0;
  return cut;
}
