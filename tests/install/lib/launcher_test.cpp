// The program launcher with a probe program that reports its command line, current folder
// and startup information: batch files through the command interpreter, the program's
// folder made current for the start, the show-window value, waiting and not waiting, and
// the error codes of lines that start nothing.
#include <standin/machine_layout.h>
#include <standin/registry_store.h>
#include <standin/system.h>
#include <win/files.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "install/lib/process/launcher.h"
#include "install/install_test.h"

namespace {

namespace fs = std::filesystem;

class LauncherTest : public zbtest::InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    Plant("C:\\My Tools\\probe.exe");
    Plant("C:\\WINDOWS\\system32\\PROBE.EXE");
    standin::SetCurrentFolder("C:\\WINDOWS\\TEMP");
  }
  static void Plant(const std::string& windowsPath) {
    std::string host = standin::MapPath(std::string_view(windowsPath));
    fs::create_directories(fs::path(host).parent_path());
    fs::copy_file(zbtest::BinDir() + "/process_probe", host, fs::copy_options::overwrite_existing);
  }
  static std::string Report() { return ReadMachineFile("C:\\WINDOWS\\TEMP\\probe.txt"); }
  static bool Reported(const std::string& line) { return Report().find(line + "\n") != std::string::npos; }
  static std::string CurrentFolder() {
    char folder[MAX_PATH] = "";
    GetCurrentDirectoryA(MAX_PATH, folder);
    return folder;
  }
};

TEST_F(LauncherTest, ProgramsStartFromTheirFolder) {
  struct Case {
    std::string line;
    uint16_t show;
    uint32_t error, exitCode;
    std::vector<std::string> reported;  // lines of the probe's report
  } cases[] = {
      {"\"C:\\My Tools\\probe.exe\" -x exit=3", 0, 0, 3,
       {"line=\"C:\\My Tools\\probe.exe\" -x exit=3", "cwd=C:\\My Tools", "startup=flags 5 show 8 at 1,1"}},
      {"probe.exe exit=2", 1, 0, 2, {"line=probe.exe exit=2", "cwd=C:\\WINDOWS\\TEMP", "startup=flags 5 show 1 at 1,1"}},
      {"C:\\WINDOWS\\system32\\probe.exe", 3, 0, 0, {"cwd=C:\\WINDOWS\\system32", "startup=flags 5 show 3 at 1,1"}},
      {"C:\\WINDOWS\\system32\\missing.exe", 0, ERROR_FILE_NOT_FOUND, 0, {}},
      {"", 0, ERROR_INVALID_PARAMETER, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    fs::remove(standin::MapPath(std::string_view("C:\\WINDOWS\\TEMP\\probe.txt")));
    uint32_t exitCode = 99;
    EXPECT_EQ(LaunchProgramWait(c.line, c.show, 0, exitCode), c.error);
    EXPECT_EQ(exitCode, c.exitCode);
    for (const std::string& line : c.reported) EXPECT_TRUE(Reported(line)) << line << "\n" << Report();
    EXPECT_EQ(CurrentFolder(), "C:\\WINDOWS\\TEMP");
  }
  EXPECT_EQ(LogText().find("could not change dirs"), std::string::npos) << LogText();
}

TEST_F(LauncherTest, AFolderThatCannotBeMadeCurrentIsLoggedAndTheStartGoesOn) {
  uint32_t exitCode = 0;
  EXPECT_EQ(LaunchProgramWait("\"C:\\No Such\\probe.exe\"", 0, 0, exitCode), uint32_t(ERROR_FILE_NOT_FOUND));
  // An unmatched quote stays in the program's field; the system reads the line to its end.
  EXPECT_EQ(LaunchProgramWait("\"C:\\My Tools\\probe.exe -x", 0, 0, exitCode), uint32_t(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(LogText(),
            "Launch:LaunchProgram: could not change dirs to C:\\No Such\r\n"
            "\tError code 2\r\n"
            "Launch:LaunchProgram: could not change dirs to \"C:\r\n"
            "\tError code 123\r\n");
  EXPECT_EQ(CurrentFolder(), "C:\\WINDOWS\\TEMP");
}

TEST_F(LauncherTest, BatchFilesRunThroughTheInterpreterAndAreWaitedFor) {
  WriteMachineFile("C:\\WINDOWS\\TEMP\\setup.BAT", "@echo off\r\nC:\\WINDOWS\\system32\\probe.exe %1\r\nexit 4\r\n");
  uint32_t exitCode = 0;
  EXPECT_EQ(LaunchProgramWait("setup.BAT /q", 0, 0, exitCode), 0u);
  EXPECT_EQ(exitCode, 4u);
  EXPECT_TRUE(Reported("line=C:\\WINDOWS\\system32\\probe.exe /q")) << Report();

  // Waited for also without waiting: the batch file's program has run on return.
  fs::remove(standin::MapPath(std::string_view("C:\\WINDOWS\\TEMP\\probe.txt")));
  EXPECT_EQ(LaunchProgramNoWait("setup.bat /n", 0, 0), 0u);
  EXPECT_TRUE(Reported("line=C:\\WINDOWS\\system32\\probe.exe /n")) << Report();

  // The exact line: the probe in the interpreter's place reports what it was given.
  Plant(standin::kCommandInterpreter);
  EXPECT_EQ(LaunchProgramWait("setup.BAT exit=6", 0, 0, exitCode), 0u);
  EXPECT_TRUE(Reported("line=C:\\WINDOWS\\system32\\cmd.exe /c C:\\WINDOWS\\system32\\cmd.exe /C \"setup.BAT exit=6\""))
      << Report();

  // A batch file whose interpreter cannot start answers the runtime's -1 as exit code.
  fs::remove(standin::MapPath(std::string_view(standin::kCommandInterpreter)));
  EXPECT_EQ(LaunchProgramWait("setup.BAT", 0, 0, exitCode), 0u);
  EXPECT_EQ(exitCode, 0xFFFFFFFFu);
}

TEST_F(LauncherTest, NineXFamilyRunsBatchFilesThroughCommandCom) {
  standin::registry::SetString(standin::kWindowsVersionKey, "VersionNumber", "4.10.2222");
  Plant("C:\\WINDOWS\\Command.com");
  uint32_t exitCode = 0;
  EXPECT_EQ(LaunchProgramWait("setup.BAT exit=5", 0, 0, exitCode), 0u);
  EXPECT_EQ(exitCode, 5u);
  EXPECT_TRUE(Reported("line=C:\\WINDOWS\\Command.com /C setup.BAT exit=5")) << Report();
}

TEST_F(LauncherTest, NoWaitReturnsWhileTheProgramRuns) {
  const std::string done = "C:\\WINDOWS\\TEMP\\probe.done";
  EXPECT_EQ(LaunchProgramNoWait("\"C:\\My Tools\\probe.exe\" wait", 0, 0x28), 0u);
  EXPECT_FALSE(MachineFileExists(done));  // the probe waits for the go file
  WriteMachineFile("C:\\WINDOWS\\TEMP\\go", "go");
  for (int i = 0; i < 6000 && !MachineFileExists(done); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(MachineFileExists(done));
  EXPECT_TRUE(Reported("cwd=C:\\My Tools"));
}

}  // namespace
