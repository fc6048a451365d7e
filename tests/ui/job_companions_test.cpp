// The job-time companions: the status monitor's and the companion program's command
// lines byte for byte, started by full path, for jobs of this computer only; the network
// conversion of a journaled job on a printer device context of the real driver, in its
// own process through the DLL runner and in the printing process.
// The window header before the process header, whose show-window macros it also declares.
#include <win/window.h>

#include "ui_test.h"
#include "support/recording/recorder.h"

#include <standin/gdi.h>
#include <standin/process.h>
#include <standin/spooler_store.h>
#include <ui/front/events/job_companions.h>
#include <ui/front/events/job_escapes.h>
#include <win/gdi.h>
#include <win/process.h>
#include <win/spooler.h>

#include <common/devmode.h>
#include <common/escapes.h>

#include <dlfcn.h>

#include <cstring>
#include <optional>
#include <string>

namespace zbtest {
namespace {

const std::string kFolder = std::string(standin::kDriverFolder) + "\\";

class JobCompanionsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    AddUiPrinter("Office", "Zembrik XL 4500");
    for (const char* file : {"ZBQRSTAT.EXE", "ZBQRN7AA.EXE", "ZBQRN4LU.DLL"}) InstallDriverFile(file);
    standin::ClearProgramStarts();
  }

  DWORD Job(const std::string& document, const std::optional<std::string>& machine = std::nullopt) {
    auto job = standin::spooler::StartJob("Office", document, "RAW");
    EXPECT_TRUE(job);
    if (job && machine) standin::spooler::SetJobMachine(job->id, *machine);
    return job ? job->id : 0;
  }

  void SetPrinter(const std::function<void(standin::spooler::Printer&)>& change) {
    auto printer = standin::spooler::FindPrinter("Office");
    ASSERT_TRUE(printer);
    change(*printer);
    ASSERT_TRUE(standin::spooler::UpdatePrinter(*printer));
  }

  // The command lines started for the job, each checked to name its program by full path.
  std::vector<std::string> Started(DWORD jobId) {
    HANDLE printer = OpenTestPrinter("Office");
    StartStatusMonitor(printer, jobId);
    StartCompanionProgram(printer, jobId);
    EXPECT_TRUE(standin::WaitForStartedPrograms(20000));
    std::vector<std::string> lines;
    for (const standin::ProgramStart& start : standin::ListProgramStarts()) {
      EXPECT_TRUE(start.application && start.application->rfind(kFolder, 0) == 0) << *start.commandLine;
      EXPECT_EQ(start.program, start.application.value_or(""));
      EXPECT_EQ(start.startFlags, DWORD(STARTF_USESHOWWINDOW));
      EXPECT_EQ(start.show, DWORD(SW_SHOW));
      EXPECT_EQ(start.exitCode, 0u);
      lines.push_back(start.commandLine.value_or("(none)"));
    }
    standin::ClearProgramStarts();
    return lines;
  }
};

TEST_F(JobCompanionsTest, CommandLinesOfTheStatusMonitorAndTheCompanion) {
  const std::string monitor = kFolder + "ZBQRSTAT.EXE Office;LPT1:;PP;";
  const std::string companion = kFolder + "ZBQRN7AA.EXE Office;";
  const std::string tail = "Zembrik XL 4500;LPT1:;PP;";
  EXPECT_EQ(Started(Job("Quarterly report")),
            (std::vector<std::string>{monitor, companion + "Quarterly report;" + tail}));
  // No name: " ;" in its place. Separators and control characters become blanks.
  EXPECT_EQ(Started(Job("")), (std::vector<std::string>{monitor, companion + " ;" + tail}));
  EXPECT_EQ(Started(Job("a;b\tc\x01")), (std::vector<std::string>{monitor, companion + "a b c ;" + tail}));
  // The machine name compares without case, trailing blanks and leading backslashes.
  EXPECT_EQ(Started(Job("x", "\\\\zbhost  ")).size(), 2u);

  // What each program journals: its line and its folder.
  EXPECT_NE(ReadMachineFile("C:\\WINDOWS\\TEMP\\zbqrstat.txt").find("started|" + monitor + "|in C:\\WINDOWS\n"),
            std::string::npos);
  EXPECT_NE(ReadMachineFile("C:\\WINDOWS\\TEMP\\zbqrn7aa.txt").find("started|" + companion + " ;" + tail + "|in "),
            std::string::npos);

  // The first port of a list.
  SetPrinter([](auto& p) { p.port = "LPT2:,LPT3:"; });
  EXPECT_EQ(Started(Job("d")), (std::vector<std::string>{kFolder + "ZBQRSTAT.EXE Office;LPT2:;PP;",
                                                         companion + "d;Zembrik XL 4500;LPT2:;PP;"}));
}

TEST_F(JobCompanionsTest, NothingStartsForOtherMachinesOrUnsafeNames) {
  // A job another computer sent to this printer.
  EXPECT_TRUE(Started(Job("x", "\\\\OTHERPC")).empty());
  // A connection to another computer's printer: this client's job.
  SetPrinter([](auto& p) { p.server = "\\\\PRINTSRV"; });
  EXPECT_EQ(Started(Job("x", "\\\\OTHERPC")).size(), 2u);
  SetPrinter([](auto& p) { p.server = "\\\\zbhost"; });
  EXPECT_TRUE(Started(Job("x", "\\\\OTHERPC")).empty());
  SetPrinter([](auto& p) { p.server.clear(); });

  for (const char* port : {"", ",LPT1:", "LP;T1:", "LPT\x02:"}) {
    SCOPED_TRACE(port);
    SetPrinter([&](auto& p) { p.port = port; });
    EXPECT_TRUE(Started(Job("x")).empty());
  }
  SetPrinter([](auto& p) { p.port = "LPT1:"; });
  // A driver name with a separator starts the monitor only (its line holds no driver).
  standin::spooler::Driver renamed = *standin::spooler::FindDriver("Zembrik XL 4500");
  renamed.name = "Zembrik;XL";
  ASSERT_TRUE(standin::spooler::AddDriver(renamed));
  SetPrinter([](auto& p) { p.driver = "Zembrik;XL"; });
  EXPECT_EQ(Started(Job("x")), (std::vector<std::string>{kFolder + "ZBQRSTAT.EXE Office;LPT1:;PP;"}));
  // Without a readable driver record nothing starts: a bare name would be searched for.
  SetPrinter([](auto& p) { p.driver = "No Such Driver"; });
  EXPECT_TRUE(Started(Job("x")).empty());
}

// The instructions after a journaled manual-duplex job: a device context of the recording
// driver plays the graphics driver's device state and job record.
TEST_F(JobCompanionsTest, ManualDuplexInstructionsFollowTheDeviceState) {
  std::string driverFile = InstallDriverFile(recording::kDriverFile);
  std::string configFile = InstallDriverFile(recording::kConfigFile);
  standin::spooler::Driver driver;
  driver.name = "Recording Printer Driver";
  driver.driverPath = driverFile;
  driver.configFile = configFile;
  ASSERT_TRUE(standin::spooler::AddDriver(driver));
  standin::spooler::Printer recording;
  recording.name = "Recording";
  recording.driver = driver.name;
  recording.port = "LPT1:";
  ASSERT_TRUE(standin::spooler::AddPrinter(recording));
  void* driverLibrary = dlopen(standin::MapPath(std::string_view(driverFile)).c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(driverLibrary, nullptr);
  recording::Recorder* recorder = reinterpret_cast<PFN_ZbRecorder>(dlsym(driverLibrary, "ZbRecorder"))();
  DWORD flags = 0;
  BYTE bin = 0, jobMode = 0;
  recorder->setup.escapeHandler = [&](ULONG code, ULONG, void*, ULONG outSize, void* out) -> ULONG {
    if (code == kEscDeviceState && out && outSize >= kDeviceStateSize) {
      memset(out, 0, outSize);
      memcpy(static_cast<BYTE*>(out) + kStateFlags, &flags, sizeof flags);
      static_cast<BYTE*>(out)[kStateOutputBin] = bin;
    } else if (code == kEscKeptDevmode && out && outSize >= sizeof(DriverDevmode)) {
      memset(out, 0, outSize);
      static_cast<DriverDevmode*>(out)->priv.pdConvertedJob = jobMode;
    }
    return 1;
  };
  HDC dc = CreateDCW(u"WINSPOOL", u"Recording", nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  HANDLE printer = OpenTestPrinter("Office");
  const std::string runner = std::string(standin::kSystemFolder) + "\\rundll32.exe";
  struct Case {
    DWORD flags;
    BYTE bin, jobMode;
    int number;  // 0: nothing shown
  } cases[] = {
      {0x21, 2, 0x80, 3},  // instruction 3 wins over bin 2
      {0x05, 2, 0x80, 2}, {0x05, 1, 0x80, 1}, {0x27, 0, 0x80, 3},
      {0x07, 2, 0x80, 0},  // bit 1 without bit 5
      {0x20, 2, 0x80, 0},  // not due
      {0x21, 2, 0x01, 0},  // not a journaled job
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    flags = c.flags, bin = c.bin, jobMode = c.jobMode;
    EXPECT_EQ(ShowManualDuplexInstructions(printer, dc), 1);
    EXPECT_TRUE(standin::WaitForStartedPrograms(20000));
    auto starts = standin::ListProgramStarts();
    standin::ClearProgramStarts();
    if (c.number == 0) {
      EXPECT_TRUE(starts.empty());
      continue;
    }
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].application, runner);
    EXPECT_EQ(starts[0].commandLine, "rundll32.exe " + kFolder + "ZBQRN4DU.DLL,showManualDuplexDlg " +
                                         std::to_string(c.number) + " ZBQRN4B1.DLL");
    EXPECT_EQ(starts[0].folder, std::string(standin::kDriverFolder));
    EXPECT_EQ(starts[0].show, 0u);
  }
  // In the printing process: nothing is started (here the dialog library is missing).
  DWORD one = 1;
  SetPrinterDataA(printer, const_cast<LPSTR>("ShowInstructionsInOwnProcess"), REG_DWORD, reinterpret_cast<BYTE*>(&one),
                  sizeof one);
  flags = 0x21, bin = 0, jobMode = 0x80;
  EXPECT_EQ(ShowManualDuplexInstructions(printer, dc), 1);
  EXPECT_TRUE(standin::ListProgramStarts().empty());
  DeleteDC(dc);
  standin::gdi::ReleaseModules();
  recorder->setup.escapeHandler = nullptr;
  dlclose(driverLibrary);
}

}  // namespace
}  // namespace zbtest
