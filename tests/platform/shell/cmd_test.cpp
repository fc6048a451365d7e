// The machine's command interpreter: "/C" with its rule for quotes, batch files whose
// lines are command lines, "exit", and the exit code of the last command.
#include <standin/machine_layout.h>
#include <standin/system.h>

#include <filesystem>
#include <string>

#include "support/machine.h"

namespace {

namespace fs = std::filesystem;

// "not recognized" as the host hands it over: the low 8 bits of 9009.
constexpr DWORD kNotRecognized = 9009 & 0xFF;

class CmdTest : public zbtest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    fs::create_directories(standin::MapPath(std::string_view("C:\\My Tools")));
    fs::copy_file(zbtest::BinDir() + "/process_probe", standin::MapPath(std::string_view(kProbe)));
  }

  // Runs the interpreter with `arguments` behind its name; its exit code.
  static DWORD Cmd(const std::string& arguments) {
    DWORD code = 12345;
    EXPECT_TRUE(zbtest::RunProcess(std::string(standin::kCommandInterpreter) + " " + arguments, code));
    return code;
  }
  static std::string ProbeLine() {
    std::string report = ReadMachineFile("C:\\WINDOWS\\TEMP\\probe.txt");
    return report.substr(0, report.find('\n'));
  }

  static inline const std::string kProbe = "C:\\My Tools\\probe.exe";
};

TEST_F(CmdTest, QuotedLinesAsTheInterpreterTakesThem) {
  struct Case {
    std::string arguments;
    DWORD code;
    std::string probeLine;  // what the program was given
  } cases[] = {
      // Two quotes around an existing file's name with a blank: kept.
      {"/C \"C:\\My Tools\\probe.exe\"", 0, "line=\"C:\\My Tools\\probe.exe\""},
      // Otherwise the first and the last quote go, and the text behind the last stays.
      {"/C \"\"C:\\My Tools\\probe.exe\" exit=4\"", 4, "line=\"C:\\My Tools\\probe.exe\" exit=4"},
      {"/c \"\"C:\\My Tools\\probe.exe\" exit=\"5 x", 5, "line=\"C:\\My Tools\\probe.exe\" exit=5 x"},
      {"/S /C \"\"C:\\My Tools\\probe.exe\" exit=6\"", 6, "line=\"C:\\My Tools\\probe.exe\" exit=6"},
      // Two quotes, but not around a file's name.
      {"/C \"probe exit=3\"", kNotRecognized, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    std::filesystem::remove(standin::MapPath(std::string_view("C:\\WINDOWS\\TEMP\\probe.txt")));
    EXPECT_EQ(Cmd(c.arguments), c.code);
    EXPECT_EQ(ProbeLine(), c.probeLine);
  }
  // A bare name is found in the current folder, with .EXE behind it.
  standin::SetCurrentFolder("C:\\My Tools");
  EXPECT_EQ(Cmd("/C probe exit=8"), 8u);
  EXPECT_EQ(ProbeLine(), "line=probe exit=8");
}

TEST_F(CmdTest, BatchFilesRunTheirLinesAndEndWithTheLastCode) {
  struct Case {
    std::string text;
    DWORD code;
  } cases[] = {
      {"@echo off\r\nrem a comment\r\n\r\n\"C:\\My Tools\\probe.exe\" exit=%1\r\n", 9},
      {"\"C:\\My Tools\\probe.exe\" exit=2\r\nexit 7\r\n\"C:\\My Tools\\probe.exe\" exit=1\r\n", 7},
      {":: exit /b with the code\r\nexit /b 3", 3},
      {"nosuch.exe\r\n", kNotRecognized},
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WriteMachineFile("C:\\My Tools\\setup.BAT", c.text);
    EXPECT_EQ(Cmd("/C \"\"C:\\My Tools\\setup.BAT\" 9\""), c.code);
  }
  // A batch file started through another one without "call" does not come back.
  WriteMachineFile("C:\\My Tools\\inner.bat", "exit 4\r\n");
  WriteMachineFile("C:\\My Tools\\setup.BAT", "\"C:\\My Tools\\inner.bat\"\r\nexit 2\r\n");
  EXPECT_EQ(Cmd("/C \"C:\\My Tools\\setup.BAT\""), 4u);
  WriteMachineFile("C:\\My Tools\\setup.BAT", "call \"C:\\My Tools\\inner.bat\"\r\nexit 2\r\n");
  EXPECT_EQ(Cmd("/C \"C:\\My Tools\\setup.BAT\""), 2u);
  EXPECT_EQ(Cmd("/C exit 12"), 12u);
}

}  // namespace
