// The input script of a started program: read, when the program loads, from the file
// that ZB_INPUT_SCRIPT names (a path of the machine or of the host), and the variable
// taken so that the program's own children do not run it again.
#include "support/machine.h"

#include <gtest/gtest.h>
#include <standin/input_script.h>
#include <standin/system.h>
#include <win/handles.h>
#include <win/kernel.h>
#include <win/messagebox.h>
#include <win/process.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class ScriptFileTest : public zbtest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    fs::copy_file(zbtest::BinDir() + "/script_probe", standin::MapPath(std::string_view(kProbe)));
  }
  void TearDown() override {
    unsetenv(standin::kInputScriptVariable);
    MachineTest::TearDown();
  }
  // Runs the probe with the variable set to `script` (unset when empty); its exit code.
  DWORD Run(const std::string& script) {
    if (script.empty()) unsetenv(standin::kInputScriptVariable);
    else setenv(standin::kInputScriptVariable, script.c_str(), 1);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    std::string line = kProbe;
    bool started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info);
    unsetenv(standin::kInputScriptVariable);
    EXPECT_TRUE(started);
    if (!started) return 12345;
    EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
    DWORD code = 12345;
    EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return code;
  }
  static void Write(const std::string& hostPath, const std::string& text) { std::ofstream(hostPath) << text; }

  static inline const std::string kProbe = "C:\\WINDOWS\\system32\\SCRIPTPR.EXE";
};

TEST_F(ScriptFileTest, AStartedProgramRunsTheScriptItsVariableNames) {
  const std::string machineScript = "C:\\WINDOWS\\TEMP\\ok.txt";
  Write(standin::MapPath(std::string_view(machineScript)), "# the question\nanswer cancel\n");
  const std::string hostScript = standin::MapPath(std::string_view("C:\\WINDOWS\\TEMP\\press.txt"));
  Write(hostScript, "press cancel\n");
  Write(standin::MapPath(std::string_view("C:\\WINDOWS\\TEMP\\bad.txt")), "answer cancel\nfly away\n");
  const struct {
    const char* what;
    std::string script;
    DWORD answer;
    std::string error;  // the start of the one error expected, empty for none
  } cases[] = {
      {"a path of the machine", machineScript, IDCANCEL, ""},
      {"a path of the host", hostScript, IDCANCEL, ""},
      // Without a script the box takes its first button.
      {"no script", "", IDOK, ""},
      {"a file that cannot be read", "C:\\WINDOWS\\TEMP\\missing.txt", IDOK,
       "0 cannot read the script C:\\WINDOWS\\TEMP\\missing.txt"},
      {"a bad line refuses the whole script", "C:\\WINDOWS\\TEMP\\bad.txt", IDOK, "0 line 2:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Run(c.script), c.answer);
    std::string report = ReadMachineFile("C:\\WINDOWS\\TEMP\\script.txt");
    std::string expected = "answer=" + std::to_string(c.answer) + "\nvariable=taken\n";
    ASSERT_EQ(report.substr(0, expected.size()), expected) << report;
    std::string errors = report.substr(expected.size());
    if (c.error.empty()) {
      EXPECT_EQ(errors, "");
    } else {
      EXPECT_EQ(errors.rfind("error=" + c.error, 0), 0u) << errors;
      EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    }
  }
}

}  // namespace
