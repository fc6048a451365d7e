// The shell's special folders: item lists from the shell allocator, their paths as the
// registry names them, and the virtual folders that have none.
#include <standin/machine_layout.h>
#include <standin/registry_store.h>
#include <standin/shell_folders.h>
#include <win/shell_folders.h>

#include "support/machine.h"

namespace {

class ShellFoldersTest : public zbtest::MachineTest {
 protected:
  // The path of a folder id; "-" when the shell gives a list without a path, "?" when it
  // gives no list.
  static std::string PathOf(int folder) {
    LPITEMIDLIST list = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, folder, &list))) return "?";
    char path[MAX_PATH];
    std::string out = SHGetPathFromIDListA(list, path) ? path : "-";
    IMalloc* allocator = nullptr;
    SHGetMalloc(&allocator);
    allocator->Free(list);
    allocator->Release();
    return out;
  }
};

TEST_F(ShellFoldersTest, FoldersByIdAndVirtualFolders) {
  struct Case {
    int folder;
    const char* path;
  } cases[] = {
      {0, "C:\\Documents and Settings\\User\\Desktop"},
      {2, "C:\\Documents and Settings\\User\\Start Menu\\Programs"},
      {23, "C:\\Documents and Settings\\All Users\\Start Menu\\Programs"},
      {20, "C:\\WINDOWS\\Fonts"},
      {3, "-"}, {4, "-"}, {10, "-"}, {17, "-"}, {18, "-"},
      {99, "?"}, {-1, "?"},
  };
  for (const Case& c : cases) EXPECT_EQ(PathOf(c.folder), c.path) << c.folder;
  EXPECT_EQ(standin::shell::LiveShellBlocks(), 0);

  // The registry's value decides, as on a machine whose folders were moved.
  standin::registry::SetString("HKEY_LOCAL_MACHINE\\" + std::string(standin::kShellFoldersPath), "Common Programs",
                               "D:\\Menu");
  EXPECT_EQ(PathOf(23), "D:\\Menu");

  EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, 2, nullptr), E_INVALIDARG);
  char path[MAX_PATH];
  const BYTE foreign[] = {4, 0, 1, 2, 0, 0};
  EXPECT_FALSE(SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(foreign), path));
}

}  // namespace
