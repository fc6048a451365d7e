// Processes of the stand-in: a started program gets its command line exactly as written,
// its arguments, its current folder and its exit code; waiting with and without a bound;
// finding the program; the computer name.
#include <standin/kernel_object.h>
#include <standin/process.h>
#include <standin/registry_store.h>
#include <standin/system.h>
#include <win/files.h>
#include <win/handles.h>
#include <win/kernel.h>
#include <win/process.h>
#include <win/system_info.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/machine.h"

namespace {

namespace fs = std::filesystem;

class ProcessTest : public zbtest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // copy_file throws when its target exists, so this relies on each test beginning with a
    // machine that has no PROBE.EXE yet.
    fs::copy_file(zbtest::BinDir() + "/process_probe", standin::MapPath(std::string_view(kProbe)));
  }

  // Starts the probe with `line`; false when CreateProcessA refused.
  bool Start(const char* application, std::string line, const char* folder = nullptr) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    // The command line parameter is a writable buffer, hence the by-value `line` and its data().
    // An empty line is passed as null, leaving the application name to choose the program.
    return CreateProcessA(application, line.empty() ? nullptr : line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          folder, &startup, &info_);
  }
  // Ends what a successful Start() began: waits without a bound, fetches the exit code and closes
  // both handles. info_ keeps the closed values, which WaitingAndExitCodes uses afterwards.
  DWORD Finish() {
    EXPECT_EQ(WaitForSingleObject(info_.hProcess, INFINITE), WAIT_OBJECT_0);
    // No test expects this value, so a failed GetExitCodeProcess cannot pass for a real exit code.
    DWORD code = 12345;
    EXPECT_TRUE(GetExitCodeProcess(info_.hProcess, &code));
    EXPECT_TRUE(CloseHandle(info_.hThread));
    EXPECT_TRUE(CloseHandle(info_.hProcess));
    return code;
  }
  static std::string Report() { return ReadMachineFile("C:\\WINDOWS\\TEMP\\probe.txt"); }

  static inline const std::string kProbe = "C:\\WINDOWS\\system32\\PROBE.EXE";
  PROCESS_INFORMATION info_ = {};
};

TEST_F(ProcessTest, StartedProgramGetsItsCommandLineAsWritten) {
  // The double blanks, one after the program and one inside the quotes, show whether the line was
  // rebuilt from split arguments: the line must keep both and the quotes, while the arguments lose
  // the quotes and keep only the inner blanks.
  std::string line = "\"C:\\WINDOWS\\system32\\probe.exe\"  -s -i C:\\x.ALL -p \"LPT1:\" -n \"My  Printer\" exit=3";
  ASSERT_TRUE(Start(nullptr, line));
  EXPECT_EQ(Finish(), 3u);
  // "self" has the file's name as planted, PROBE.EXE, while the first argument keeps the lower
  // case of the command line.
  EXPECT_EQ(Report(), "line=" + line + "\n"
                      "wide=" + line + "\n"
                      "self=C:\\WINDOWS\\system32\\PROBE.EXE\n"
                      "arg=C:\\WINDOWS\\system32\\probe.exe\n"
                      "arg=-s\narg=-i\narg=C:\\x.ALL\narg=-p\narg=LPT1:\narg=-n\narg=My  Printer\narg=exit=3\n"
                      "cwd=C:\\WINDOWS\n"
                      "startup=flags 0 show 0 at 0,0\n"
                      "handed-over=taken\n");
  EXPECT_EQ(standin::LiveObjects("process"), 0u);
}

TEST_F(ProcessTest, ApplicationNameFolderAndSearch) {
  // The application name chooses the program; the command line goes over unchanged.
  ASSERT_TRUE(Start(kProbe.c_str(), "anything at all", "c:\\windows\\system32"));
  EXPECT_EQ(Finish(), 0u);
  EXPECT_NE(Report().find("line=anything at all\n"), std::string::npos);
  // The folder was asked for in lower case; the program sees it in the spelling the machine has.
  EXPECT_NE(Report().find("cwd=C:\\WINDOWS\\system32\n"), std::string::npos);

  // A bare name is found in the system folder, with .EXE added; the starter's current
  // folder is inherited.
  standin::SetCurrentFolder("C:\\WINDOWS\\TEMP");
  ASSERT_TRUE(Start(nullptr, "probe exit=7"));
  EXPECT_EQ(Finish(), 7u);
  EXPECT_NE(Report().find("cwd=C:\\WINDOWS\\TEMP\n"), std::string::npos);

  // Three ways to name no program: a bare name the search does not find, a missing application
  // despite a line, and a quoted path.
  for (auto [application, line] : {std::pair<const char*, const char*>{nullptr, "nosuch.exe"},
                                   {"C:\\WINDOWS\\nosuch.exe", "x"}, {nullptr, "\"C:\\no such\\probe.exe\""}}) {
    SCOPED_TRACE(line);
    // Cleared in each round, so the error of the round before cannot satisfy the check.
    SetLastError(0);
    EXPECT_FALSE(Start(application, line));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  }
  // The program exists here, so the refusal comes from the folder and has its own error.
  EXPECT_FALSE(Start(nullptr, "probe", "C:\\missing folder"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_DIRECTORY));
  // With neither an application nor a line there is nothing to start.
  EXPECT_FALSE(CreateProcessA(nullptr, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info_));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

// The blanks in the line give the candidates C:\Program, C:\Program Files\My and C:\Program
// Files\My Tools\probe.exe, with .exe added where it is lacking. The files are planted from the
// longest candidate to the shortest, so each new one has to take over from the one before.
TEST_F(ProcessTest, UnquotedProgramWithBlanksTriesEachBlankEndedPrefix) {
  auto plant = [](const char* windowsPath) {
    fs::create_directories(fs::path(standin::MapPath(std::string_view(windowsPath))).parent_path());
    fs::copy_file(zbtest::BinDir() + "/process_probe", standin::MapPath(std::string_view(windowsPath)));
  };
  plant("C:\\Program Files\\My Tools\\probe.exe");
  std::string line = "C:\\Program Files\\My Tools\\probe.exe exit=5";
  ASSERT_TRUE(Start(nullptr, line));
  EXPECT_EQ(Finish(), 5u);
  EXPECT_NE(Report().find("line=" + line + "\nwide=" + line + "\nself=C:\\Program Files\\My Tools\\probe.exe\n"),
            std::string::npos)
      << Report();

  // A program at a shorter prefix runs in its place, with the same line; the shortest
  // prefix comes first. The quoted form names the intended program alone.
  plant("C:\\Program Files\\My.exe");
  ASSERT_TRUE(Start(nullptr, line));
  // The probe looks for exit=N in all its arguments, so the code stays 5 wherever the path's
  // blanks split the line; "self" is what tells the programs apart.
  EXPECT_EQ(Finish(), 5u);
  EXPECT_NE(Report().find("self=C:\\Program Files\\My.exe\n"), std::string::npos) << Report();
  plant("C:\\Program.exe");
  ASSERT_TRUE(Start(nullptr, line));
  EXPECT_EQ(Finish(), 5u);
  EXPECT_NE(Report().find("line=" + line + "\nwide=" + line + "\nself=C:\\Program.exe\n"), std::string::npos)
      << Report();
  // All three programs exist by now, so reaching the longest path shows that quotes switch the
  // prefix search off.
  std::string quoted = "\"C:\\Program Files\\My Tools\\probe.exe\" exit=6";
  ASSERT_TRUE(Start(nullptr, quoted));
  EXPECT_EQ(Finish(), 6u);
  EXPECT_NE(Report().find("self=C:\\Program Files\\My Tools\\probe.exe\n"), std::string::npos) << Report();
}

TEST_F(ProcessTest, StartedProgramReadsItsStartupInformation) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_USEPOSITION;
  startup.wShowWindow = SW_SHOWNA;
  startup.dwX = 1;
  startup.dwY = 1;
  std::string line = kProbe;
  // The creation flags differ between the rounds; the startup information must arrive the same
  // with both.
  for (DWORD flags : {DWORD(CREATE_SEPARATE_WOW_VDM), DWORD(DETACHED_PROCESS | NORMAL_PRIORITY_CLASS)}) {
    SCOPED_TRACE(flags);
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup, &info_));
    EXPECT_EQ(Finish(), 0u);
    // Flags 5 is STARTF_USESHOWWINDOW (1) with STARTF_USEPOSITION (4), and show 8 is SW_SHOWNA.
    EXPECT_NE(Report().find("startup=flags 5 show 8 at 1,1\n"), std::string::npos) << Report();
  }
  STARTUPINFOA own = {};
  GetStartupInfoA(&own);  // started from the host
  EXPECT_EQ(own.cb, sizeof own);
  EXPECT_EQ(own.dwFlags, 0u);
}

TEST_F(ProcessTest, WaitingAndExitCodes) {
  ASSERT_TRUE(Start(nullptr, kProbe + " wait exit=4"));
  DWORD code = 0;
  // The probe cannot end yet: it polls for the "go" file 2000 times, 5 ms apart, so it stays for
  // about ten seconds unless the file appears.
  EXPECT_EQ(WaitForSingleObject(info_.hProcess, 20), WAIT_TIMEOUT);
  EXPECT_TRUE(GetExitCodeProcess(info_.hProcess, &code));
  EXPECT_EQ(code, DWORD(STILL_ACTIVE));
  EXPECT_FALSE(GetExitCodeProcess(info_.hThread, &code));  // a thread handle has no process exit code
  WriteMachineFile("C:\\WINDOWS\\TEMP\\go", "go");
  EXPECT_EQ(WaitForSingleObject(info_.hThread, INFINITE), WAIT_OBJECT_0);  // the thread ends with it
  EXPECT_EQ(Finish(), 4u);
  EXPECT_FALSE(GetExitCodeProcess(info_.hProcess, &code));  // closed
}

TEST_F(ProcessTest, WideStartsAndWinExecAreRecorded) {
  // The checks below address the starts by index, so earlier ones must be gone.
  standin::ClearProgramStarts();
  // Wide: the line reaches the program as written, in both forms.
  std::u16string application = standin::Utf8ToWide(kProbe);
  std::u16string line = u"probe \u00e9t\u00e9 exit=9";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  ASSERT_TRUE(CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, FALSE,
                             DETACHED_PROCESS | NORMAL_PRIORITY_CLASS, nullptr, u"C:\\WINDOWS\\TEMP", &startup, &info_));
  EXPECT_EQ(Finish(), 9u);
  // U+00E9 is the single byte E9 in the narrow line, but two bytes in the wide one, which the
  // probe reports in UTF-8.
  EXPECT_NE(Report().find("line=probe \xe9t\xe9 exit=9\nwide=probe \u00e9t\u00e9 exit=9\n"), std::string::npos)
      << Report();
  EXPECT_NE(Report().find("cwd=C:\\WINDOWS\\TEMP\n"), std::string::npos);
  EXPECT_NE(Report().find("startup=flags 1 show 0"), std::string::npos);

  // WinExec: the line's first text is the program, shown as asked, not waited for.
  EXPECT_EQ(WinExec((kProbe + " exit=3").c_str(), SW_SHOWNORMAL), 33u);
  // WinExec returns a value above 31 for success and an error code below that for failure.
  EXPECT_EQ(WinExec("nosuch.exe x", SW_SHOWNORMAL), UINT(ERROR_FILE_NOT_FOUND));
  // WinExec hands back no handle to wait on, so this wait has to come before the exit codes are
  // checked.
  EXPECT_TRUE(standin::WaitForStartedPrograms(10000));
  EXPECT_EQ(standin::LiveObjects("process"), 0u);

  std::vector<standin::ProgramStart> starts = standin::ListProgramStarts();
  // The failed WinExec counts too: a start is recorded even when no program was found.
  ASSERT_EQ(starts.size(), 3u);
  EXPECT_EQ(starts[0].call, "CreateProcessW");
  EXPECT_EQ(starts[0].application, kProbe);
  EXPECT_EQ(starts[0].commandLine, "probe \u00e9t\u00e9 exit=9");
  EXPECT_EQ(starts[0].folder, "C:\\WINDOWS\\TEMP");
  EXPECT_EQ(starts[0].startFlags, DWORD(STARTF_USESHOWWINDOW));
  EXPECT_EQ(starts[0].show, DWORD(SW_HIDE));
  // DETACHED_PROCESS (0x8) with NORMAL_PRIORITY_CLASS (0x20).
  EXPECT_EQ(starts[0].creationFlags, DWORD(0x28));
  EXPECT_EQ(starts[0].program, kProbe);
  EXPECT_EQ(starts[0].exitCode, 9u);
  EXPECT_EQ(starts[1].call, "WinExec");
  // WinExec takes neither an application name nor a folder, so both stay unset.
  EXPECT_FALSE(starts[1].application);
  EXPECT_FALSE(starts[1].folder);
  EXPECT_EQ(starts[1].commandLine, kProbe + " exit=3");
  EXPECT_EQ(starts[1].show, DWORD(SW_SHOWNORMAL));
  EXPECT_EQ(starts[1].exitCode, 3u);  // recorded although nobody held its handle
  EXPECT_EQ(starts[2].program, "");
  EXPECT_EQ(starts[2].error, DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(starts[2].exitCode);
}

TEST_F(ProcessTest, ProgramStartedFromTheHostJoinsItsArguments) {
  // This test program was started from the host, not by CreateProcessA.
  std::string line = GetCommandLineA();
  EXPECT_EQ(line, standin::ProcessCommandLine());
  EXPECT_NE(line.find("platform_tests"), std::string::npos);
}

TEST_F(ProcessTest, ComputerName) {
  char name[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD size = sizeof name;
  ASSERT_TRUE(GetComputerNameA(name, &size));
  EXPECT_STREQ(name, "ZBHOST");
  // On success the size leaves out the terminator: 6 for "ZBHOST".
  EXPECT_EQ(size, 6u);
  standin::registry::SetString("HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName",
                               "ComputerName", "PRINTSRV01");
  // "PRINTSRV01" has 10 characters, so 4 is too small and the call asks for 11, terminator
  // included. The retry passes that 11 straight back and gets 10.
  size = 4;
  EXPECT_FALSE(GetComputerNameA(name, &size));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_BUFFER_OVERFLOW));
  EXPECT_EQ(size, 11u);
  ASSERT_TRUE(GetComputerNameA(name, &size));
  EXPECT_STREQ(name, "PRINTSRV01");
  EXPECT_EQ(size, 10u);
}

TEST_F(ProcessTest, LogonUserName) {
  char name[24];
  DWORD size = sizeof name;
  ASSERT_TRUE(GetUserNameA(name, &size));
  EXPECT_STREQ(name, "ZBUSER");
  EXPECT_EQ(size, 7u);  // with the terminator
  // Longer than the caller's buffer: refused with the size needed.
  standin::SetLogonUserName("a-logon-name-of-thirty-chars.x");
  // Each call overwrites the size, so it is set anew. The name has 30 characters and needs 31
  // bytes, more than the 24 available.
  size = sizeof name;
  EXPECT_FALSE(GetUserNameA(name, &size));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(size, 31u);
  // 23 characters and the terminator fill the 24 bytes exactly, the longest name that fits.
  standin::SetLogonUserName("twenty-three-characters");
  size = sizeof name;
  ASSERT_TRUE(GetUserNameA(name, &size));
  EXPECT_STREQ(name, "twenty-three-characters");
  standin::SetLogonUserName("");
  size = sizeof name;
  ASSERT_TRUE(GetUserNameA(name, &size));
  EXPECT_STREQ(name, "ZBUSER");
}

}  // namespace
