// Opening libraries and files beside the interface library.
#include <ui/front/module_folder.h>

#include <ui/front/library_module.h>
#include <win/kernel.h>

#include <cstring>

namespace {
// Looks for a file or library beside a module as well as by the name as given; the length
// ModuleFolderA returns is the offset at which the name is appended.
const char* LastComponent(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == ':') name = p + 1;
  return name;
}
}  // namespace

HMODULE LoadModuleFolderLibrary(HMODULE module, const char* name) {
  if (!name) return nullptr;
  char path[MAX_PATH];
  DWORD folder = ModuleFolderA(module, path, sizeof path, MAX_PATH);
  // The 1 counts the terminator: a folder of 20 characters takes a name of up to 239.
  if (folder && folder + strlen(name) + 1 <= sizeof path) {
    strcpy(path + folder, name);
    if (HMODULE loaded = LoadLibraryA(path)) return loaded;
  }
  return LoadLibraryA(name);
}

HFILE OpenModuleFolderFile(const char* path, UINT style) {
  if (!path) return 0;
  OFSTRUCT info;
  HFILE file = OpenFile(path, &info, style);
  // OpenFile reports failure as -1, hence the signed test.
  if (SHORT(file) > 0) return file;
  char joined[OFS_MAXPATHNAME];
  DWORD folder = ModuleFolderA(LibraryModule(), joined, sizeof joined, OFS_MAXPATHNAME);
  if (folder == 0) return 0;
  const char* name = LastComponent(path);
  // A folder of 100 characters leaves 27 for the name.
  if (folder + strlen(name) + 1 > sizeof joined) return 0;
  strcpy(joined + folder, name);
  return OpenFile(joined, &info, style);
}
