// OSInfo by the version values of the registry, and SystemPath's codes on the NT and 9x
// families.
#include "install/lib/os_info.h"
#include "install/lib/files/system_path.h"

#include <standin/machine_layout.h>
#include <standin/registry_store.h>
#include <standin/system.h>

#include <filesystem>

#include "install/install_test.h"

namespace {

namespace reg = standin::registry;

class SystemPathTest : public zbtest::InstallTest {
 protected:
  // Plays a system by its version values; a null text removes the value.
  static void Play(const char* version9x, const char* sub9x, const char* versionNt, const char* csd,
                   const char* architecture = "x86") {
    auto set = [](const char* key, const char* name, const char* text) {
      if (text)
        reg::SetString(key, name, text);
      else
        reg::DeleteValue(key, name);
    };
    set(standin::kWindowsVersionKey, "VersionNumber", version9x);
    set(standin::kWindowsVersionKey, "SubVersionNumber", sub9x);
    set(standin::kNtVersionKey, "CurrentVersion", versionNt);
    set(standin::kNtVersionKey, "CSDVersion", csd);
    set(standin::kEnvironmentKey, "PROCESSOR_ARCHITECTURE", architecture);
  }

  static std::string Path(int code, bool allUsers = false) { return SystemPath(code, allUsers).GetFullPath(); }
};

TEST_F(SystemPathTest, VersionCodesFromTheRegistry) {
  struct Case {
    const char *version9x, *sub9x, *versionNt, *csd, *architecture;
    int code, servicePack;
    bool is64;
    const char* log;
  } cases[] = {
      {"4.00.950", nullptr, nullptr, nullptr, "x86", OSInfo::kWin95, 0, false, ""},
      {"4.10.1998", " ", nullptr, nullptr, "x86", OSInfo::kWin98, 0, false, ""},
      {"4.10.2222", " a ", nullptr, nullptr, "x86", OSInfo::kWin98SE, 0, false, ""},
      {"4.90.3000", nullptr, "5.1", nullptr, "x86", OSInfo::kWinMe, 0, false, ""},  // the 9x value wins
      {"3.95", nullptr, nullptr, nullptr, "x86", OSInfo::kUnknown, 0, false,
       "OSInfo::initialize: invalid 9X version (major: 3, minor: 95)\r\n"},
      {nullptr, nullptr, "4.0", "Service Pack 6", "AMD64", OSInfo::kWinNT4, 6, false, ""},  // never tested for 64 bits
      {nullptr, nullptr, "5.0", "Service Pack 4", "x86", OSInfo::kWin2000, 4, false, ""},
      {nullptr, nullptr, "5.1", "Service Pack 2", "x86", OSInfo::kWinXP, 2, false, ""},
      {nullptr, nullptr, "5.2", "Service Pack 1, v.1433", "AMD64", OSInfo::kWinServer2003, 1, true, ""},
      {nullptr, nullptr, "5.3", nullptr, "x86", OSInfo::kUnknown, 0, false, ""},
      {nullptr, nullptr, "6.1", "", "AMD64", OSInfo::kNT6, 0, true, ""},
      {nullptr, nullptr, "10.0", "Service Pack 1", "AMD64", OSInfo::kUnknown, 0, false,
       "OSInfo::initialize: invalid NT version (major: 10, minor 0)\r\n"},
      {nullptr, nullptr, nullptr, nullptr, "x86", OSInfo::kUnknown, 0, false,
       "OSInfo::initialize: could not locate version info in the registry!\r\n"},
  };
  for (const Case& c : cases) {
    Play(c.version9x, c.sub9x, c.versionNt, c.csd, c.architecture);
    size_t logBefore = LogText().size();
    OSInfo os;
    std::string what = std::string(c.version9x ? c.version9x : "-") + "/" + (c.versionNt ? c.versionNt : "-");
    EXPECT_EQ(os.GetVersionCode(), c.code) << what;
    EXPECT_EQ(os.GetServicePack(), c.servicePack) << what;
    EXPECT_EQ(os.Is64Bit(), c.is64) << what;
    EXPECT_EQ(LogText().substr(logBefore), c.log) << what;
    EXPECT_EQ(os.Is9x(), c.code >= 0 && c.code <= 3) << what;
    EXPECT_EQ(os.IsNT(), (c.code >= 4 && c.code <= 7) || c.code == 9) << what;
    EXPECT_EQ(os.IsWin2000OrLater(), (c.code >= 5 && c.code <= 7) || c.code == 9) << what;
  }
}

TEST_F(SystemPathTest, CodesOnTheNtFamily) {
  const std::string user = standin::kUserProfileFolder, all = standin::kAllUsersProfileFolder;
  struct Case {
    int code;
    bool allUsers;
    std::string path;
  } cases[] = {
      {1, false, "C:\\Program Files\\Common Files"},
      {2, false, "C:\\WINDOWS"},
      {3, false, user + "\\Desktop"},
      {3, true, all + "\\Desktop"},
      {4, false, "C:\\WINDOWS\\Driver Cache\\i386\\driver.CAB"},
      {5, false, "C:\\WINDOWS\\Driver Cache\\i386"},
      {6, false, "C:\\WINDOWS\\Driver Cache\\i386"},
      {7, false, "C:\\WINDOWS\\Driver Cache\\amd64"},
      {8, false, "C:\\WINDOWS\\Driver Cache\\x64"},
      {9, false, "C:\\WINDOWS\\Fonts"},
      {11, false, "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86"},
      {12, false, "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3"},
      {13, false, "C:\\WINDOWS\\system32\\spool\\prtprocs\\w32x86"},
      {14, false, "C:\\Program Files"},
      {15, false, user + "\\SendTo"},
      {16, false, "C:\\WINDOWS\\system32\\spool"},
      {17, false, "C:\\WINDOWS\\system32\\spool\\drivers"},
      {18, false, user + "\\Start Menu\\Programs"},
      {18, true, all + "\\Start Menu\\Programs"},
      {19, false, "C:\\WINDOWS\\system32"},
      {20, false, "C:\\WINDOWS\\Inf"},
      {21, false, "C:"},
      {22, false, "C:\\WINDOWS\\TEMP"},
      {23, false, "C:\\WINDOWS"},
      {24, false, "C:\\WINDOWS\\system32\\spool\\drivers\\Win40\\0"},
      {25, false, "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3"},
      {26, false, "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2"},
      {27, false, all + "\\Application Data"},
      {29, false, ""},
      {-1, false, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Path(c.code, c.allUsers), c.path) << "code " << c.code;
  EXPECT_EQ(LogText(), "SystemPath::ctor: invalid path code 29\r\nSystemPath::ctor: invalid path code -1\r\n");

  // The program's own folder, and two levels above it.
  SystemPath program(10);
  EXPECT_FALSE(program.HasFileName());
  EXPECT_EQ(Path(0), program.GetParent().GetParent().GetFullPath());
  EXPECT_EQ(Path(28), Path(0));

  Play(nullptr, nullptr, "4.0", nullptr);
  EXPECT_EQ(Path(12), "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2");
}

TEST_F(SystemPathTest, CodesThatDependOnTheFamilyOn9x) {
  Play("4.10.2222", "A", nullptr, nullptr);
  const std::string defaultUser = standin::kDefaultUserProfileFolder;
  EXPECT_EQ(Path(3, true), defaultUser + "\\Desktop");
  EXPECT_EQ(Path(18, true), defaultUser + "\\Start Menu\\Programs");
  EXPECT_EQ(Path(3, false), std::string(standin::kUserProfileFolder) + "\\Desktop");
  EXPECT_EQ(Path(12), "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86");
  EXPECT_EQ(Path(16), "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86");
  EXPECT_EQ(Path(17), "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86");
  EXPECT_EQ(Path(24), "C:\\WINDOWS\\system32\\spool\\drivers\\Win40\\0");
  // A missing shell-folder value gives an empty directory.
  reg::DeleteValue(std::string("HKEY_CURRENT_USER\\") + standin::kShellFoldersPath, "SendTo");
  EXPECT_EQ(Path(15), "");
}

TEST_F(SystemPathTest, DriverCabinetOnA64BitSystem) {
  Play(nullptr, nullptr, "5.2", nullptr, "AMD64");
  EXPECT_EQ(Path(5), "C:\\WINDOWS\\Driver Cache\\x64");
  // No cabinet at all: the last candidate.
  EXPECT_EQ(Path(4), "C:\\WINDOWS\\Driver Cache\\i386\\driver32.CAB");
  std::filesystem::create_directories(standin::MapPath(std::string_view("C:\\WINDOWS\\Driver Cache\\amd64")));
  WriteMachineFile("C:\\WINDOWS\\Driver Cache\\amd64\\driver.CAB", "cab");
  EXPECT_EQ(Path(4), "C:\\WINDOWS\\Driver Cache\\amd64\\driver.CAB");
  std::filesystem::create_directories(standin::MapPath(std::string_view("C:\\WINDOWS\\Driver Cache\\x64")));
  WriteMachineFile("C:\\WINDOWS\\Driver Cache\\x64\\driver.CAB", "cab");
  EXPECT_EQ(Path(4), "C:\\WINDOWS\\Driver Cache\\x64\\driver.CAB");
}

}  // namespace
