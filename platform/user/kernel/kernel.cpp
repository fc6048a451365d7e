// Last error, module loading, resources, system folders and code pages for user-mode
// modules. Modules are ELF shared objects loaded with the host's loader; the handle the
// system sees is the loader's handle, and the module's Windows path is kept beside it.
// Loads are counted per module so that its entry runs at the first load and after the
// last free, under one loader lock that an entry may take again (it loads and frees
// modules of its own). While a module is loaded its file is marked as a mapped image, so
// that it can be renamed but not replaced or deleted. Observers (standin/modules.h) hear
// of a module's image after its first load and after its last free.
#include <standin/code_pages.h>
#include <standin/files.h>
#include <standin/modules.h>
#include <standin/resources.h>
#include <standin/system.h>
#include <win/kernel.h>

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

using namespace standin;

namespace {

std::mutex g_moduleMutex;
std::map<void*, std::string> g_modulePaths;  // loader handle -> Windows path
// Modules loaded as data files (LOAD_LIBRARY_AS_DATAFILE); their handles have the low bit
// set, as the platform's have. Under g_moduleMutex.
struct DataModule {
  std::string path;
  std::string host;  // the file the module's resources are read from
};
std::set<DataModule*> g_dataModules;

std::recursive_mutex g_loaderLock;
std::map<void*, int> g_loadCounts;  // loader handle -> loads not yet freed; under g_loaderLock
// Loader handle -> the descriptor that marks the module's file as a mapped image while the
// module is loaded (standin/files.h); under g_loaderLock.
std::map<void*, int> g_imageHolds;
std::vector<ModuleObserver> g_observers;  // under g_moduleMutex

// The addresses the module's loaded segments occupy.
ModuleImage ImageOf(void* handle, const std::string& path) {
  ModuleImage image;
  image.path = path;
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map) return image;
  struct Search {
    ElfW(Addr) base;
    ModuleImage* image;
  } search{map->l_addr, &image};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        if (info->dlpi_addr != s->base) return 0;
        uintptr_t lo = UINTPTR_MAX, hi = 0;
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const auto& ph = info->dlpi_phdr[i];
          if (ph.p_type != PT_LOAD) continue;
          lo = std::min<uintptr_t>(lo, info->dlpi_addr + ph.p_vaddr);
          hi = std::max<uintptr_t>(hi, info->dlpi_addr + ph.p_vaddr + ph.p_memsz);
        }
        if (hi > lo) {
          s->image->start = lo;
          s->image->end = hi;
        }
        return 1;
      },
      &search);
  return image;
}

void Tell(void* handle, bool loaded) {
  std::vector<ModuleObserver> observers;
  std::string path;
  {
    std::lock_guard<std::mutex> lock(g_moduleMutex);
    observers = g_observers;
    path = g_modulePaths[handle];
  }
  if (observers.empty()) return;
  ModuleImage image = ImageOf(handle, path);
  if (image.end > image.start)
    for (ModuleObserver o : observers) o(image, loaded);
}

// The module's own entry, if it exports one (the loader's look-up also searches the
// module's dependencies, whose entries are not this module's).
PFN_ModuleEntry ModuleEntry(void* handle) {
  void* symbol = dlsym(handle, ZB_MODULE_ENTRY_NAME);
  Dl_info info;
  link_map* map = nullptr;
  if (!symbol || !dladdr(symbol, &info) || !info.dli_fname || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map ||
      !map->l_name || strcmp(info.dli_fname, map->l_name) != 0)
    return nullptr;
  return reinterpret_cast<PFN_ModuleEntry>(symbol);
}

// A resource handle points at one of these; they live as long as the process, and the
// process's end frees them.
struct ResourceRef {
  const BYTE* data;
  uint32_t size;
};

bool Exists(const std::string& hostPath) {
  struct stat st;
  return stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string WindowsPathOf(void* handle) {
  {
    std::lock_guard<std::mutex> lock(g_moduleMutex);
    auto it = g_modulePaths.find(handle);
    if (it != g_modulePaths.end()) return it->second;
  }
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name) return ToWindowsPath(map->l_name);
  return {};
}

// Windows path of the module that contains `address` (the calling module).
std::string ModuleOfAddress(const void* address) {
  Dl_info info;
  if (dladdr(address, &info) && info.dli_fname) return ToWindowsPath(info.dli_fname);
  return {};
}

std::string HostPathOfModule(HMODULE module) {
  if (!module) {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    self[n] = 0;
    return self;
  }
  // A module mapped as data serves its resources from its file.
  if (uintptr_t(module) & 1) {
    std::lock_guard<std::mutex> lock(g_moduleMutex);
    auto* record = reinterpret_cast<DataModule*>(uintptr_t(module) & ~uintptr_t(1));
    return g_dataModules.count(record) ? record->host : std::string();
  }
  link_map* map = nullptr;
  if (dlinfo(module, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name) return map->l_name;
  return {};
}

std::string FolderOf(const std::string& windowsPath) {
  size_t cut = windowsPath.find_last_of("\\:");
  return cut == std::string::npos ? std::string() : windowsPath.substr(0, cut + 1);
}

// The host file of a module name: a bare name is looked for beside the calling module,
// in the system and Windows folders and in the current folder. Empty when there is none.
std::string FindModuleFile(const std::string& name, const void* caller, std::string* windowsPath) {
  std::string path = name;
  bool bare = path.find('\\') == std::string::npos && path.find('/') == std::string::npos &&
              path.find(':') == std::string::npos;
  std::string host;
  if (bare) {
    for (const std::string& folder : {FolderOf(ModuleOfAddress(caller)), std::string(kSystemFolder) + "\\",
                                      std::string(kWindowsFolder) + "\\", CurrentFolder() + "\\"}) {
      if (folder.empty()) continue;
      std::string candidate = MapPath(std::string_view(folder + path));
      if (Exists(candidate)) {
        host = candidate;
        path = folder + path;
        break;
      }
    }
  } else {
    host = MapPath(std::string_view(path));
  }
  if (host.empty() || !Exists(host)) return "";
  *windowsPath = path;
  return host;
}

HMODULE Load(const std::string& name, const void* caller) {
  std::string path;
  std::string host = FindModuleFile(name, caller, &path);
  if (host.empty()) {
    SetLastErrorValue(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  std::lock_guard<std::recursive_mutex> loader(g_loaderLock);
  void* handle = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    SetLastErrorValue(ERROR_BAD_EXE_FORMAT);
    return nullptr;
  }
  {
    std::lock_guard<std::mutex> lock(g_moduleMutex);
    g_modulePaths[handle] = path;
  }
  if (g_loadCounts[handle]++ > 0) return static_cast<HMODULE>(handle);
  PFN_ModuleEntry entry = ModuleEntry(handle);
  if (entry && !entry(static_cast<HMODULE>(handle), DLL_PROCESS_ATTACH, nullptr)) {
    entry(static_cast<HMODULE>(handle), DLL_PROCESS_DETACH, nullptr);
    g_loadCounts.erase(handle);
    dlclose(handle);
    SetLastErrorValue(ERROR_DLL_INIT_FAILED);
    return nullptr;
  }
  g_imageHolds[handle] = HoldImageFile(host);
  Tell(handle, true);
  return static_cast<HMODULE>(handle);
}

HRSRC Find(HMODULE module, ULONG_PTR id, ULONG_PTR type) {
  std::string host = HostPathOfModule(module);
  auto image = host.empty() ? nullptr : ResourceImage::ForFile(host);
  uint32_t size = 0;
  const BYTE* data = image ? image->Find(uint32_t(type), uint32_t(id), &size) : nullptr;
  if (!data) {
    SetLastErrorValue(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  // Images are cached for the life of the process, so the data stays valid.
  static std::mutex refMutex;
  static std::map<const BYTE*, ResourceRef> refs;  // nodes keep their addresses
  std::lock_guard<std::mutex> lock(refMutex);
  return &refs.try_emplace(data, ResourceRef{data, size}).first->second;
}

const char16_t* StringResource(HINSTANCE module, UINT id, uint32_t* units) {
  HRSRC found = Find(module, id, kStringResourceType);
  if (!found) return nullptr;
  auto* ref = static_cast<ResourceRef*>(found);
  *units = ref->size / 2;
  return reinterpret_cast<const char16_t*>(ref->data);
}

UINT CopyFolder(const char* folder, LPSTR buffer, UINT size) {
  UINT len = UINT(strlen(folder));
  if (!buffer || size <= len) return len + 1;
  memcpy(buffer, folder, len + 1);
  return len;
}

UINT CopyFolder(const char* folder, LPWSTR buffer, UINT size) {
  std::u16string wide = Utf8ToWide(folder);
  UINT len = UINT(wide.size());
  if (!buffer || size <= len) return len + 1;
  memcpy(buffer, wide.c_str(), (len + 1) * 2);
  return len;
}

UINT Resolve(UINT codePage) { return (codePage == CP_ACP || codePage == CP_OEMCP) ? ActiveCodePage() : codePage; }

}  // namespace

namespace standin {

void AddModuleObserver(ModuleObserver observer) {
  std::lock_guard<std::mutex> lock(g_moduleMutex);
  g_observers.push_back(observer);
}

}  // namespace standin

extern "C" {

DWORD WINAPI GetLastError() { return LastError(); }
void WINAPI SetLastError(DWORD code) { SetLastErrorValue(code); }

HMODULE WINAPI LoadLibraryA(LPCSTR fileName) {
  if (!fileName) return nullptr;
  std::u16string wide;
  if (!DecodeCodePage(ActiveCodePage(), fileName, wide)) return nullptr;
  return Load(WideToUtf8(wide), __builtin_return_address(0));
}

HMODULE WINAPI LoadLibraryExA(LPCSTR fileName, HANDLE file, DWORD flags) {
  if (!fileName || file) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!(flags & LOAD_LIBRARY_AS_DATAFILE)) return LoadLibraryA(fileName);
  std::u16string wide;
  if (!DecodeCodePage(ActiveCodePage(), fileName, wide)) return nullptr;
  std::string path;
  std::string host = FindModuleFile(WideToUtf8(wide), __builtin_return_address(0), &path);
  if (host.empty()) {
    SetLastErrorValue(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // Mapped as data only: an image file is checked by its signature and no code of it runs.
  unsigned char magic[4] = {};
  FILE* f = fopen(host.c_str(), "rb");
  bool image = f && fread(magic, 1, 4, f) == 4 && memcmp(magic, "\x7f" "ELF", 4) == 0;
  if (f) fclose(f);
  if (!image) {
    SetLastErrorValue(ERROR_BAD_EXE_FORMAT);
    return nullptr;
  }
  auto* record = new DataModule{path, host};
  std::lock_guard<std::mutex> lock(g_moduleMutex);
  g_dataModules.insert(record);
  return reinterpret_cast<HMODULE>(reinterpret_cast<uintptr_t>(record) | 1);
}

HMODULE WINAPI LoadLibraryW(LPCWSTR fileName) {
  if (!fileName) return nullptr;
  return Load(WideToUtf8(WideFrom(fileName)), __builtin_return_address(0));
}

BOOL WINAPI FreeLibrary(HMODULE module) {
  if (!module) return FALSE;
  if (reinterpret_cast<uintptr_t>(module) & 1) {
    auto* record = reinterpret_cast<DataModule*>(reinterpret_cast<uintptr_t>(module) & ~uintptr_t(1));
    std::lock_guard<std::mutex> lock(g_moduleMutex);
    if (!g_dataModules.erase(record)) {
      SetLastErrorValue(ERROR_MOD_NOT_FOUND);
      return FALSE;
    }
    delete record;
    return TRUE;
  }
  std::lock_guard<std::recursive_mutex> loader(g_loaderLock);
  auto loads = g_loadCounts.find(module);
  if (loads != g_loadCounts.end() && --loads->second == 0) {
    g_loadCounts.erase(loads);
    if (PFN_ModuleEntry entry = ModuleEntry(module)) entry(module, DLL_PROCESS_DETACH, nullptr);
    // The module counts as gone from here, whether or not the host's loader keeps its pages.
    Tell(module, false);
    {
      // An unloaded module is no longer found by name.
      std::lock_guard<std::mutex> lock(g_moduleMutex);
      g_modulePaths.erase(module);
    }
    auto hold = g_imageHolds.find(module);
    if (hold != g_imageHolds.end()) {
      if (hold->second >= 0) close(hold->second);
      g_imageHolds.erase(hold);
    }
  }
  return dlclose(module) == 0;
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name) {
  if (!module || !name || IS_INTRESOURCE(name)) return nullptr;
  void* symbol = dlsym(module, name);
  if (!symbol) SetLastErrorValue(ERROR_PROC_NOT_FOUND);
  return reinterpret_cast<FARPROC>(symbol);
}

HMODULE WINAPI GetModuleHandleA(LPCSTR name) {
  if (!name) return static_cast<HMODULE>(dlopen(nullptr, RTLD_NOW));
  std::string wanted = name;
  // The kernel library is this one, loaded in every process.
  if (strcasecmp(name, "kernel32") == 0 || strcasecmp(name, "kernel32.dll") == 0) {
    Dl_info info;
    void* self = dladdr(reinterpret_cast<void*>(&GetModuleHandleA), &info) && info.dli_fname
                     ? dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD)
                     : nullptr;
    if (self) dlclose(self);  // it stays loaded; a module handle holds no reference
    if (self) return static_cast<HMODULE>(self);
  }
  std::lock_guard<std::mutex> lock(g_moduleMutex);
  for (const auto& [handle, path] : g_modulePaths) {
    std::string file = path.substr(path.find_last_of("\\:") + 1);
    if (strcasecmp(file.c_str(), wanted.c_str()) == 0 || strcasecmp(path.c_str(), wanted.c_str()) == 0)
      return static_cast<HMODULE>(handle);
  }
  SetLastErrorValue(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
  std::string path = module ? WindowsPathOf(module) : ToWindowsPath(HostPathOfModule(nullptr));
  std::string ansi;
  if (!EncodeCodePage(ActiveCodePage(), Utf8ToWide(path), ansi)) ansi = path;
  if (!buffer || size == 0) return 0;
  DWORD n = DWORD(ansi.size()) < size ? DWORD(ansi.size()) : size - 1;
  memcpy(buffer, ansi.data(), n);
  buffer[n] = 0;
  if (n < ansi.size()) SetLastErrorValue(ERROR_INSUFFICIENT_BUFFER);
  return n;
}

DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
  std::u16string path = Utf8ToWide(module ? WindowsPathOf(module) : ToWindowsPath(HostPathOfModule(nullptr)));
  if (!buffer || size == 0) return 0;
  DWORD n = DWORD(path.size()) < size ? DWORD(path.size()) : size - 1;
  memcpy(buffer, path.data(), n * 2);
  buffer[n] = 0;
  if (n < path.size()) SetLastErrorValue(ERROR_INSUFFICIENT_BUFFER);
  return n;
}

HRSRC WINAPI FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
  if (!IS_INTRESOURCE(name) || !IS_INTRESOURCE(type)) return nullptr;
  return Find(module, ULONG_PTR(name), ULONG_PTR(type));
}

HRSRC WINAPI FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  if (!IS_INTRESOURCE(name) || !IS_INTRESOURCE(type)) return nullptr;
  return Find(module, ULONG_PTR(name), ULONG_PTR(type));
}

HGLOBAL WINAPI LoadResource(HMODULE, HRSRC resource) { return resource; }

LPVOID WINAPI LockResource(HGLOBAL resource) {
  return resource ? const_cast<BYTE*>(static_cast<ResourceRef*>(resource)->data) : nullptr;
}

DWORD WINAPI SizeofResource(HMODULE, HRSRC resource) {
  return resource ? static_cast<ResourceRef*>(resource)->size : 0;
}

BOOL WINAPI FreeResource(HGLOBAL) { return FALSE; }

int WINAPI LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int size) {
  uint32_t units = 0;
  const char16_t* text = StringResource(module, id, &units);
  if (!buffer || size <= 0) return 0;
  if (!text) {
    buffer[0] = 0;
    return 0;
  }
  int n = int(units) < size ? int(units) : size - 1;
  memcpy(buffer, text, size_t(n) * 2);
  buffer[n] = 0;
  return n;
}

int WINAPI LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int size) {
  uint32_t units = 0;
  const char16_t* text = StringResource(module, id, &units);
  if (!buffer || size <= 0) return 0;
  std::string ansi;
  if (!text || !EncodeCodePage(ActiveCodePage(), std::u16string_view(text, units), ansi)) {
    buffer[0] = 0;
    return 0;
  }
  int n = int(ansi.size()) < size ? int(ansi.size()) : size - 1;
  memcpy(buffer, ansi.data(), size_t(n));
  buffer[n] = 0;
  return n;
}

UINT WINAPI GetWindowsDirectoryA(LPSTR buffer, UINT size) { return CopyFolder(kWindowsFolder, buffer, size); }
UINT WINAPI GetWindowsDirectoryW(LPWSTR buffer, UINT size) { return CopyFolder(kWindowsFolder, buffer, size); }
UINT WINAPI GetSystemDirectoryA(LPSTR buffer, UINT size) { return CopyFolder(kSystemFolder, buffer, size); }
UINT WINAPI GetSystemDirectoryW(LPWSTR buffer, UINT size) { return CopyFolder(kSystemFolder, buffer, size); }

UINT WINAPI GetACP() { return ActiveCodePage(); }
BOOL WINAPI IsValidCodePage(UINT codePage) { return IsValidCodePageOnMachine(codePage); }

int WINAPI MultiByteToWideChar(UINT codePage, DWORD, LPCSTR text, int length, LPWSTR out, int outSize) {
  if (!text || outSize < 0) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t n = length < 0 ? strlen(text) + 1 : size_t(length);
  std::u16string wide;
  if (!DecodeCodePage(Resolve(codePage), std::string_view(text, n), wide)) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (outSize == 0) return int(wide.size());
  if (wide.size() > size_t(outSize)) {
    SetLastErrorValue(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  memcpy(out, wide.data(), wide.size() * 2);
  return int(wide.size());
}

int WINAPI WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR text, int length, LPSTR out, int outSize, LPCSTR,
                               BOOL* usedDefault) {
  if (!text || outSize < 0) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t n = length < 0 ? WideLength(text) + 1 : size_t(length);
  std::string bytes;
  if (usedDefault) *usedDefault = FALSE;
  if (!EncodeCodePage(Resolve(codePage), std::u16string_view(text, n), bytes)) {
    // Characters the code page lacks become '?', as the platform's default character.
    bytes.clear();
    for (size_t i = 0; i < n; ++i) {
      std::string one;
      if (EncodeCodePage(Resolve(codePage), std::u16string_view(text + i, 1), one)) {
        bytes += one;
      } else {
        bytes += '?';
        if (usedDefault) *usedDefault = TRUE;
      }
    }
  }
  if (outSize == 0) return int(bytes.size());
  if (bytes.size() > size_t(outSize)) {
    SetLastErrorValue(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  memcpy(out, bytes.data(), bytes.size());
  return int(bytes.size());
}

}  // extern "C"
