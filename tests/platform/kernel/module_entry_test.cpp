// The loader runs a module's entry: attach at the first load, detach after the last
// free, and a refused attach fails the load.
#include "support/machine.h"

#include <standin/system.h>
#include <win/kernel.h>

#include <cstdlib>
#include <filesystem>

namespace {

class ModuleEntryTest : public zbtest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    unsetenv("ZB_ENTRY_CALLS");
    unsetenv("ZB_ENTRY_REFUSE");
    path_ = std::string(standin::kSystemFolder) + "\\ENTRYPRB.DLL";
    std::filesystem::copy_file(zbtest::BinDir() + "/ENTRYPRB.DLL", standin::MapPath(std::string_view(path_)));
  }
  void TearDown() override {
    unsetenv("ZB_ENTRY_CALLS");
    unsetenv("ZB_ENTRY_REFUSE");
    MachineTest::TearDown();
  }
  static std::string Calls() {
    const char* calls = getenv("ZB_ENTRY_CALLS");
    return calls ? calls : "";
  }
  std::string path_;
};

TEST_F(ModuleEntryTest, AttachAtTheFirstLoadAndDetachAfterTheLastFree) {
  HMODULE first = LoadLibraryA(path_.c_str());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Calls(), "A");
  HMODULE second = LoadLibraryA("ENTRYPRB.DLL");  // found in the system folder
  EXPECT_EQ(second, first);
  EXPECT_EQ(Calls(), "A");
  EXPECT_TRUE(FreeLibrary(second));
  EXPECT_EQ(Calls(), "A");
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(Calls(), "AD");
  // Loaded again, it starts up again.
  HMODULE again = LoadLibraryA(path_.c_str());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Calls(), "ADA");
  EXPECT_TRUE(FreeLibrary(again));
  EXPECT_EQ(Calls(), "ADAD");
}

TEST_F(ModuleEntryTest, ARefusedAttachFailsTheLoadAfterDetaching) {
  setenv("ZB_ENTRY_REFUSE", "1", 1);
  SetLastError(0);
  EXPECT_EQ(LoadLibraryA(path_.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_DLL_INIT_FAILED));
  EXPECT_EQ(Calls(), "AD");  // the entry is told to undo what it did
  unsetenv("ZB_ENTRY_REFUSE");
  HMODULE module = LoadLibraryA(path_.c_str());
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(Calls(), "ADA");
  EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(ModuleEntryTest, ADataFileLoadRunsNothingOfTheModule) {
  HMODULE data = LoadLibraryExA(path_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(data) & 1, 1u);
  EXPECT_EQ(Calls(), "");  // no entry ran
  EXPECT_TRUE(FreeLibrary(data));
  EXPECT_FALSE(FreeLibrary(data));  // gone
  EXPECT_EQ(Calls(), "");
  // A missing file and a file that is no module image are refused.
  SetLastError(0);
  EXPECT_EQ(LoadLibraryExA("C:\\NOWHERE\\MISSING.EXE", nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
  WriteMachineFile("C:\\WINDOWS\\TEXT.EXE", "MZ not an image");
  EXPECT_EQ(LoadLibraryExA("C:\\WINDOWS\\TEXT.EXE", nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_BAD_EXE_FORMAT));
}

}  // namespace
