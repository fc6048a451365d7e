// A loaded module's file: readable and renamable, never written, deleted or replaced
// while the module is loaded; free again once the last load is freed.
#include <win/files.h>
#include <win/handles.h>
#include <win/kernel.h>

#include "support/machine.h"

namespace {

class ModuleFileTest : public zbtest::MachineTest {};

TEST_F(ModuleFileTest, LoadedModuleCanBeRenamedOnly) {
  std::string path = InstallDriverFile("ZBQRN4DD.DLL");
  const std::string other = "C:\\WINDOWS\\TEMP\\other.dll";
  WriteMachineFile(other, "new content");
  HMODULE first = LoadLibraryA(path.c_str());
  ASSERT_NE(first, nullptr);
  HMODULE second = LoadLibraryA(path.c_str());
  ASSERT_EQ(second, first);

  struct Refusal {
    const char* what;
    BOOL result;
    DWORD error;
  } refusals[] = {
      {"delete", DeleteFileA(path.c_str()), GetLastError()},
      {"copy over", CopyFileA(other.c_str(), path.c_str(), FALSE), GetLastError()},
      {"move over", MoveFileExA(other.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING), GetLastError()},
  };
  for (const Refusal& r : refusals) {
    EXPECT_FALSE(r.result) << r.what;
    EXPECT_EQ(r.error, DWORD(ERROR_ACCESS_DENIED)) << r.what;
  }
  EXPECT_EQ(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
  HANDLE reader = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE);
  CloseHandle(reader);
  EXPECT_TRUE(MachineFileExists(other));

  // Renamed, the file stays mapped under its new name; the old name is free.
  const std::string moved = path.substr(0, path.size() - 4) + ".OLD";
  ASSERT_TRUE(MoveFileExA(path.c_str(), moved.c_str(), 0));
  EXPECT_FALSE(DeleteFileA(moved.c_str()));
  EXPECT_TRUE(CopyFileA(other.c_str(), path.c_str(), FALSE));

  EXPECT_TRUE(FreeLibrary(second));
  EXPECT_FALSE(DeleteFileA(moved.c_str()));  // still loaded once
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_TRUE(DeleteFileA(moved.c_str()));
}

}  // namespace
