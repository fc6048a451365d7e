// The shell's special folders (win/shell_folders.h): an item list names its folder id
// and the path the machine's registry gives that folder when the list is made; the
// shell's allocator counts its live blocks for tests (standin/shell_folders.h).
#include <standin/system.h>
#include <standin/machine_layout.h>
#include <standin/registry_store.h>
#include <standin/shell_folders.h>
#include <win/shell_folders.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr BYTE kTag[4] = {'Z', 'B', 'S', 'F'};

// Folders without a place in the file system.
constexpr int kVirtualFolders[] = {3, 4, 10, 17, 18};
constexpr int kDesktop = 0, kDesktopFolder = 16;

std::atomic<int> g_liveBlocks{0};

// The blocks carry their size in front, so GetSize and Realloc need no table.
class ShellAllocator final : public IMalloc {
 public:
  HRESULT WINAPI QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IMalloc) {
      *object = this;
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG WINAPI AddRef() override { return 1; }
  ULONG WINAPI Release() override { return 1; }
  void* WINAPI Alloc(ULONG size) override {
    auto* block = static_cast<ULONG*>(malloc(size + 8));
    if (!block) return nullptr;
    block[0] = size;
    ++g_liveBlocks;
    return reinterpret_cast<BYTE*>(block) + 8;
  }
  void* WINAPI Realloc(void* data, ULONG size) override {
    if (!data) return Alloc(size);
    if (size == 0) {
      Free(data);
      return nullptr;
    }
    auto* block = static_cast<ULONG*>(realloc(static_cast<BYTE*>(data) - 8, size + 8));
    if (!block) return nullptr;
    block[0] = size;
    return reinterpret_cast<BYTE*>(block) + 8;
  }
  void WINAPI Free(void* data) override {
    if (!data) return;
    --g_liveBlocks;
    free(static_cast<BYTE*>(data) - 8);
  }
  ULONG WINAPI GetSize(void* data) override {
    return data ? *reinterpret_cast<ULONG*>(static_cast<BYTE*>(data) - 8) : ULONG(-1);
  }
  int WINAPI DidAlloc(void* data) override { return data ? -1 : 0; }  // not known for certain
  void WINAPI HeapMinimize() override {}
};
ShellAllocator g_allocator;

bool IsVirtual(int folder) {
  for (int v : kVirtualFolders)
    if (v == folder) return true;
  return false;
}

// The folder's path as the registry names it now (its seeded default when the value is
// missing); false for an id the machine has no folder for.
bool FolderPath(int folder, std::string& path) {
  if (folder == kDesktop) folder = kDesktopFolder;
  if (folder < 0) return false;  // the default profile's folders are not the shell's
  for (const standin::ShellFolder& f : standin::ShellFolders()) {
    if (f.id != folder) continue;
    auto value = standin::registry::GetString(std::string(f.root) + "\\" + standin::kShellFoldersPath, f.valueName);
    path = value ? *value : f.folder;
    return true;
  }
  return false;
}

}  // namespace

namespace standin::shell {

int LiveShellBlocks() { return g_liveBlocks.load(); }

}  // namespace standin::shell

extern "C" {

HRESULT WINAPI SHGetMalloc(IMalloc** allocator) {
  if (!allocator) return E_POINTER;
  *allocator = &g_allocator;
  return S_OK;
}

HRESULT WINAPI SHGetSpecialFolderLocation(HWND, int folder, LPITEMIDLIST* list) {
  if (!list) return E_INVALIDARG;
  *list = nullptr;
  std::string path;
  if (!IsVirtual(folder) && !FolderPath(folder, path)) return E_INVALIDARG;
  std::string ansi;
  if (!standin::EncodeCodePage(standin::ActiveCodePage(), standin::Utf8ToWide(path), ansi)) return E_FAIL;
  // One item: the tag, the folder id, the path with its terminator; then the list's end.
  size_t itemSize = 2 + sizeof kTag + 4 + ansi.size() + 1;
  if (itemSize > 0xFFFF) return E_FAIL;
  auto* bytes = static_cast<BYTE*>(g_allocator.Alloc(ULONG(itemSize + 2)));
  if (!bytes) return E_OUTOFMEMORY;
  USHORT cb = USHORT(itemSize);
  int32_t id = folder;
  memcpy(bytes, &cb, 2);
  memcpy(bytes + 2, kTag, sizeof kTag);
  memcpy(bytes + 6, &id, 4);
  memcpy(bytes + 10, ansi.c_str(), ansi.size() + 1);
  memset(bytes + itemSize, 0, 2);
  *list = reinterpret_cast<LPITEMIDLIST>(bytes);
  return S_OK;
}

BOOL WINAPI SHGetPathFromIDListA(LPCITEMIDLIST list, LPSTR path) {
  if (!list || !path) return FALSE;
  path[0] = '\0';
  const auto* bytes = reinterpret_cast<const BYTE*>(list);
  USHORT cb;
  memcpy(&cb, bytes, 2);
  if (cb < 11 || memcmp(bytes + 2, kTag, sizeof kTag) != 0) return FALSE;
  const char* text = reinterpret_cast<const char*>(bytes + 10);
  size_t length = strnlen(text, cb - 10);
  if (length == 0 || length >= size_t(cb - 10) || length >= MAX_PATH) return FALSE;  // virtual, or no terminator
  memcpy(path, text, length + 1);
  return TRUE;
}

}  // extern "C"
