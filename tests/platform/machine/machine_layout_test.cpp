// What a new machine holds: the seeded version and shell-folder values with their
// folders, the spooler's folders, and the processor architecture behind the emulation
// query.
#include <standin/machine_layout.h>
#include <standin/registry_store.h>
#include <standin/system.h>
#include <win/kernel.h>
#include <win/registry.h>
#include <win/spooler.h>

#include <filesystem>
#include <string>

#include "support/machine.h"

namespace {

// Checks what a fresh machine contains by reading it back through the registry store and the Win32
// calls. Folders are named in Windows form and go through MapPath before the host's file system is
// asked about them. Two of the tests also change a registry value and ask again, to show that a
// repeated set-up keeps the change and that the emulation query follows it.
class MachineLayoutTest : public zbtest::MachineTest {
 protected:
  static std::string Text(const std::string& key, const char* name) {
    auto value = standin::registry::GetValue(key, name);
    if (!value || value->type != REG_SZ) return "<none>";
    std::u16string wide;
    // Each UTF-16 unit is stored low byte first, and zero units are dropped so that the terminator
    // stays out of the text: 35 00 2E 00 31 00 00 00 becomes "5.1". An odd last byte is ignored.
    for (size_t i = 0; i + 1 < value->data.size(); i += 2)
      if (char16_t c = char16_t(value->data[i] | (value->data[i + 1] << 8))) wide.push_back(c);
    return standin::WideToUtf8(wide);
  }
};

TEST_F(MachineLayoutTest, ANewMachineIsAnNtSystemWithItsShellFolders) {
  EXPECT_EQ(Text(standin::kNtVersionKey, "CurrentVersion"), "5.1");
  EXPECT_EQ(Text(standin::kNtVersionKey, "CSDVersion"), "Service Pack 2");
  EXPECT_EQ(Text(standin::kWindowsVersionKey, "VersionNumber"), "<none>");  // only the 9x family has it
  EXPECT_EQ(Text(standin::kWindowsVersionKey, "ProgramFilesDir"), "C:\\Program Files");
  EXPECT_TRUE(standin::registry::KeyExists(std::string(standin::kWindowsVersionKey) + "\\RunOnce"));
  // The same relative path is read under three roots: the current user, the whole machine and the
  // default user, each with its own folders.
  std::string shell = std::string("HKEY_CURRENT_USER\\") + standin::kShellFoldersPath;
  EXPECT_EQ(Text(shell, "Desktop"), "C:\\Documents and Settings\\User\\Desktop");
  EXPECT_EQ(Text(std::string("HKEY_LOCAL_MACHINE\\") + standin::kShellFoldersPath, "Common Programs"),
            "C:\\Documents and Settings\\All Users\\Start Menu\\Programs");
  EXPECT_EQ(Text(std::string("HKEY_USERS\\.Default\\") + standin::kShellFoldersPath, "Programs"),
            "C:\\Documents and Settings\\Default User\\Start Menu\\Programs");
  // The loop walks the layout's own table, so a folder added there is checked without a change
  // here.
  for (const standin::ShellFolder& folder : standin::ShellFolders())
    EXPECT_TRUE(std::filesystem::is_directory(standin::MapPath(std::string_view(folder.folder)))) << folder.folder;

  // Values changed on purpose survive the next set-up of the same machine.
  standin::registry::SetString(standin::kNtVersionKey, "CurrentVersion", "4.0");
  // A set-up that wrote its defaults over existing values would bring "5.1" back.
  standin::EnsureSystemRoot();
  EXPECT_EQ(Text(standin::kNtVersionKey, "CurrentVersion"), "4.0");
}

TEST_F(MachineLayoutTest, SpoolerFoldersPerEnvironment) {
  char folder[MAX_PATH] = "";
  DWORD needed = 0;
  // A null environment selects the machine's own, which is w32x86 here.
  ASSERT_TRUE(GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), MAX_PATH, &needed));
  EXPECT_STREQ(folder, "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86");
  // The size includes the terminator: the path has 40 characters, so 41 bytes are needed.
  EXPECT_EQ(needed, strlen(folder) + 1);
  EXPECT_TRUE(std::filesystem::is_directory(standin::MapPath(std::string_view(folder))));
  char win40[] = "Windows 4.0";
  ASSERT_TRUE(GetPrinterDriverDirectoryA(nullptr, win40, 1, reinterpret_cast<LPBYTE>(folder), MAX_PATH, &needed));
  EXPECT_STREQ(folder, "C:\\WINDOWS\\system32\\spool\\drivers\\win40");
  ASSERT_TRUE(GetPrintProcessorDirectoryA(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), MAX_PATH, &needed));
  EXPECT_STREQ(folder, "C:\\WINDOWS\\system32\\spool\\prtprocs\\w32x86");
  EXPECT_TRUE(std::filesystem::is_directory(standin::MapPath(std::string_view(folder))));

  char other[] = "Windows IA64";
  EXPECT_FALSE(GetPrinterDriverDirectoryA(nullptr, other, 1, reinterpret_cast<LPBYTE>(folder), MAX_PATH, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_ENVIRONMENT));
  // The environment is valid in this call, so only the level can be refused.
  EXPECT_FALSE(GetPrinterDriverDirectoryA(nullptr, nullptr, 2, reinterpret_cast<LPBYTE>(folder), MAX_PATH, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
  // Ten bytes can't hold the path, yet the size needed is still reported, the same 41 as for the
  // successful call.
  EXPECT_FALSE(GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), 10, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(needed, 41u);
}

TEST_F(MachineLayoutTest, TheEmulationQueryIsFoundByNameAndFollowsTheProcessor) {
  HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
  ASSERT_NE(kernel, nullptr);
  // The function is looked up at run time, so its type is spelled out here and must match the real
  // one, calling convention included.
  typedef BOOL(WINAPI * Query)(HANDLE, BOOL*);
  // The step through void* keeps compilers from warning about a cast between unrelated function
  // types.
  auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")));
  ASSERT_NE(query, nullptr);
  // Starts as TRUE so that the FALSE expected below must come from the call.
  BOOL wow64 = TRUE;
  ASSERT_TRUE(query(GetCurrentProcess(), &wow64));
  EXPECT_FALSE(wow64);
  // The query isn't looked up again, so its changed answer shows that the architecture is read at
  // the time of the call and not remembered from the first one.
  standin::registry::SetString(standin::kEnvironmentKey, "PROCESSOR_ARCHITECTURE", "AMD64");
  ASSERT_TRUE(query(GetCurrentProcess(), &wow64));
  EXPECT_TRUE(wow64);
}

}  // namespace
