// The command framework and the command list: ZBQRN4PI.EXE run as a process on machines
// seeded with drivers and printers (the context masks, labelled and plain lines, missing
// and repeated sections, the list's order, update mode over the drivers that fit each
// system, the selection of drivers and printers, a failing driver enumeration), and the
// engine driven in this process for the records the commands hold.
#include <standin/database.h>
#include <standin/machine_layout.h>
#include <standin/registry_store.h>
#include <standin/spooler_store.h>
#include <standin/system.h>

#include <algorithm>
#include <functional>

#include "install/engine/commands/driver_commands.h"
#include "install/engine/commands/registry_commands.h"
#include "install/engine/engine.h"
#include "program_test.h"

namespace {

using Lines = std::vector<std::string>;

Lines Concat(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// One command's lines: "Processing", what it logged, "Finished".
Lines Command(const std::string& keyword, const Lines& body = {}) {
  return Concat({{"GenericInfo::Process: Processing " + keyword}, body,
                 {"GenericInfo::Process: Finished.  (Elapsed time: <t> seconds.)"}});
}

Lines NotParsed(const std::string& section, const std::string& keyword, const std::string& line) {
  return {"GenericInfo::ReadINF: Error parsing command:", "\t\tSection: " + section, "\t\tCommand Name: " + keyword,
          "\t\tCommand: " + line};
}

// What a driver's dependent-file check logs when its install section has no CopyFiles.
Lines NoScriptFiles(const std::string& driver, const std::string& section) {
  return {"UpdateDepFilesInfo::Process: no inf dependent files found:", "\tDriver name: " + driver,
          "\tINF section: " + section};
}

// What a local printer's print-processor set-up logs when its install section has no
// DataSection.
Lines NoDataSection(const std::string& printer, const std::string& driver, const std::string& section) {
  return {"ProcessorInfo Status", "\t\tPrinter name:    " + printer, "\t\tDriver name:     " + driver,
          "\t\tInstall section: " + section, "\t\tNo data section!"};
}

// The commands of the list's fixed frame around the per-driver and per-printer ones,
// when the script names none of their keywords.
Lines Before() { return Concat({Command("ZemUnZipZipFile"), Command("ZemUnZipEXEFile"), Command("ZemInstallFile")}); }
Lines After() {
  return Concat({Command("UpdateInis"), Command("ZemAddGroup"), Command("ZemRunApps"), Command("ZemDelFiles"),
                 Command("ZemUninstall")});
}

class CommandListTest : public zbtest::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    script_ = std::string(standin::kDriverFolder) + "\\TEST.ALL";
  }

  void WriteScript(const std::string& sections) {
    WriteMachineFile(script_,
                     "[Manufacturer]\r\nModels\r\n"
                     "[Models]\r\n"
                     "Test Driver = Inst\r\n"
                     "Other Driver = Other\r\n" +
                         sections);
  }
  static void AddDriver(const std::string& name, DWORD version, const std::string& helpFile = "",
                        const std::string& environment = "Windows NT x86") {
    standin::spooler::Driver driver;
    driver.name = name;
    driver.version = version;
    driver.helpFile = helpFile;
    driver.environment = environment;
    standin::spooler::AddDriver(driver);
  }
  int Run(const std::string& printer) { return RunProgram("-i " + script_ + " -n \"" + printer + "\""); }
  // A fresh machine within the test, for a case of its own.
  void SetUpMachine() {
    standin::CloseDatabase();
    SetUp();
  }

  static void PlayNt4() { standin::registry::SetString(standin::kNtVersionKey, "CurrentVersion", "4.0"); }
  static void Play2000() { standin::registry::SetString(standin::kNtVersionKey, "CurrentVersion", "5.0"); }
  static void Play9x() { standin::registry::SetString(standin::kWindowsVersionKey, "VersionNumber", "4.10.2222"); }

  std::string script_;
};

TEST_F(CommandListTest, ContextMasksForALocalPrinterAndAConnection) {
  WriteScript(
      "[Inst]\r\nZemInstallFile = Files\r\n"
      "[Files]\r\n"
      "both, 3, a\r\n"
      "local, 1, b\r\n"
      "connection, 2, c\r\n"
      "never, 0, d\r\n"
      "text, x, e\r\n"
      "digits, 2abc, f\r\n"
      "labelonly\r\n");
  AddDriver("Test Driver", 3, "T.HLP");
  AddPrinterRecord("Office", "Test Driver");
  AddPrinterRecord("\\\\PRINTSRV\\Colour", "Test Driver", "\\\\PRINTSRV");
  struct Case {
    std::string printer;
    std::vector<std::string> applying;
  } cases[] = {
      {"Office", {"both, 3, a", "local, 1, b"}},
      {"\\\\PRINTSRV\\Colour", {"both, 3, a", "connection, 2, c", "digits, 2abc, f"}},
  };
  const char* lines[] = {"both, 3, a", "local, 1, b", "connection, 2, c", "never, 0, d", "text, x, e", "digits, 2abc, f"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    ClearProgramLog();
    EXPECT_EQ(Run(c.printer), 0);
    // A line that applies reaches the command, which finds too few fields.
    Lines body;
    for (const char* line : lines) {
      if (std::count(c.applying.begin(), c.applying.end(), line))
        body.push_back("InstFileInfo::HandleCommand: not enough arguments!");
      body = Concat({body, NotParsed("Inst", "ZemInstallFile", line)});
    }
    body = Concat({body, {"GenericInfo::ParseCommand: command labelonly is invalid!"},
                   NotParsed("Inst", "ZemInstallFile", "labelonly")});
    Lines log = ProgramLogOfCommands();
    Lines installFile = Command("ZemInstallFile", body);
    auto at = std::search(log.begin(), log.end(), installFile.begin(), installFile.end());
    EXPECT_NE(at, log.end()) << ::testing::PrintToString(log);
  }
}

TEST_F(CommandListTest, ListedSectionsRepeatedAndMissing) {
  WriteScript(
      "[Inst]\r\n"
      "ZemDelFiles = Del, Missing, Del\r\n"
      "ZemUnZipZipFile =\r\n"  // listed, but empty
      "[Del]\r\nold, 0, file.txt\r\n");
  AddDriver("Test Driver", 3, "T.HLP");
  AddPrinterRecord("Office", "Test Driver");
  EXPECT_EQ(Run("Office"), 0);
  Lines del = NotParsed("Inst", "ZemDelFiles", "old, 0, file.txt");
  Lines expected = Concat({{" Driver found: Test Driver"}, Before(), NoScriptFiles("Test Driver", "Inst"),
                           Command("DelReg"), Command("AddReg"), Command("ZemPrtDrvData"),
                           Command("ZemAssociateMonitor"), NoDataSection("Office", "Test Driver", "Inst"),
                           Command("UpdateInis"),
                           Command("ZemAddGroup"), Command("ZemRunApps"),
                           Command("ZemDelFiles",
                                   Concat({del, {"GenericInfo::ReadINF: Section Missing not found"}, del})),
                           Command("ZemUninstall")});
  EXPECT_EQ(ProgramLogOfCommands(), expected);
}

TEST_F(CommandListTest, EveryKeywordReadsItsSectionInListOrder) {
  // Each labelled keyword's section holds a line that does not apply, so that the
  // reading shows; plain lines (AddReg, DelReg, UpdateInis) are never logged.
  std::string sections = "[Inst]\r\n";
  const char* labelled[] = {"ZemUnZipZipFile", "ZemUnZipEXEFile", "ZemInstallFile", "ZemPrtDrvData",
                            "ZemAssociateMonitor", "ZemAddGroup", "ZemRunApps", "ZemDelFiles", "ZemUninstall"};
  for (const char* keyword : labelled) sections += std::string(keyword) + " = S." + keyword + "\r\n";
  sections += "AddReg = Plain\r\nDelReg = Plain\r\nUpdateInis = Ini\r\n[Plain]\r\nHKLM, Software\\x, v, 0, 1\r\n"
              "[Ini]\r\nC:\\WINDOWS\\TEMP\\t.ini, S, , k=v\r\n";
  for (const char* keyword : labelled) sections += std::string("[S.") + keyword + "]\r\nl, 0, " + keyword + "\r\n";
  WriteScript(sections);
  AddDriver("Test Driver", 3, "T.HLP");
  AddPrinterRecord("Office", "Test Driver");
  EXPECT_EQ(Run("Office"), 0);
  auto read = [](const std::string& keyword) {
    return Command(keyword, NotParsed("Inst", keyword, "l, 0, " + keyword));
  };
  Lines expected = Concat({{" Driver found: Test Driver"}, read("ZemUnZipZipFile"), read("ZemUnZipEXEFile"),
                           read("ZemInstallFile"), NoScriptFiles("Test Driver", "Inst"), Command("DelReg"),
                           Command("AddReg"), read("ZemPrtDrvData"), read("ZemAssociateMonitor"),
                           NoDataSection("Office", "Test Driver", "Inst"), Command("UpdateInis"), read("ZemAddGroup"),
                           read("ZemRunApps"), read("ZemDelFiles"), read("ZemUninstall")});
  EXPECT_EQ(ProgramLogOfCommands(), expected);
}

TEST_F(CommandListTest, UpdateModeCoversEveryFittingDriverAndEveryPrinter) {
  // The per-driver commands read the install section of their own driver: Test Driver's
  // and Other Driver's lists name a section that shows which one read it.
  Lines testData = NotParsed("Inst", "ZemPrtDrvData", "l, 0, data of Test Driver");
  Lines otherData = NotParsed("Other", "ZemPrtDrvData", "l, 0, data of Other Driver");
  const std::string skip = "\tSkipping: this driver is not for this OS version";
  // Windows 2000 and later: level 6, version 3 only.
  const Lines ntDrivers = {" Driver found: Test Driver", " Driver found: Old Driver", skip,
                           " Driver found: Other Driver", " WARNING!! Missing RegKey: HelpFile is empty for: Other Driver",
                           " Driver found: Unknown Driver"};
  const Lines ntPerDriver =
      Concat({NoScriptFiles("Test Driver", "Inst"), Command("DelReg"), Command("AddReg"),
              NoScriptFiles("Other Driver", "Other"), Command("DelReg"), Command("AddReg"), Command("DelReg"),
              Command("AddReg")});
  struct Case {
    const char* system;
    std::function<void()> play;
    Lines drivers;  // the list's lines while it is built
    Lines perDriver;
  } cases[] = {
      {"XP", [] {}, ntDrivers, ntPerDriver},
      {"2000", Play2000, ntDrivers, ntPerDriver},
      // Level 3: no help-file warning; version 2 only.
      {"NT 4",
       PlayNt4,
       {" Driver found: Test Driver", skip, " Driver found: Old Driver", " Driver found: Other Driver", skip,
        " Driver found: Unknown Driver", skip},
       Concat({Command("DelReg"), Command("AddReg")})},
      // The 9x environment's drivers, any version.
      {"9x",
       Play9x,
       {" Driver found: Nine Driver", " Driver found: Other Driver"},
       Concat({Command("DelReg"), Command("AddReg"), NoScriptFiles("Other Driver", "Other"), Command("DelReg"),
               Command("AddReg")})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.system);
    SetUpMachine();
    c.play();
    WriteScript(
        "[Inst]\r\nZemPrtDrvData = PD.Test\r\n"
        "[Other]\r\nZemPrtDrvData = PD.Other\r\n"
        "[PD.Test]\r\nl, 0, data of Test Driver\r\n"
        "[PD.Other]\r\nl, 0, data of Other Driver\r\n");
    AddDriver("Test Driver", 3, "T.HLP");
    AddDriver("Old Driver", 2, "O.HLP");
    AddDriver("Other Driver", 3);
    AddDriver("Unknown Driver", 3, "U.HLP");
    AddDriver("Nine Driver", 0, "", "Windows 4.0");
    AddDriver("Other Driver", 0, "", "Windows 4.0");
    AddPrinterRecord("Office", "Test Driver");
    AddPrinterRecord("Second", "Other Driver");
    AddPrinterRecord("\\\\PRINTSRV\\Colour", "Test Driver", "\\\\PRINTSRV");
    SetSetting("ZemdrvinUpdateAllPrinters", "1");
    EXPECT_EQ(Run(std::string(c.system) == "9x" ? "Test Driver" : "Office"), 0);
    // Every printer, locals first: its printer data (from its driver's section) and its
    // monitor command.
    Lines expected =
        Concat({c.drivers, Before(), c.perDriver, Command("ZemPrtDrvData", testData), Command("ZemAssociateMonitor"),
                NoDataSection("Office", "Test Driver", "Inst"), Command("ZemPrtDrvData", otherData),
                Command("ZemAssociateMonitor"), NoDataSection("Second", "Other Driver", "Other"),
                Command("ZemPrtDrvData", testData), Command("ZemAssociateMonitor"),
                // The 9x family has no connections of that kind: every printer is local.
                std::string(c.system) == "9x" ? NoDataSection("\\\\PRINTSRV\\Colour", "Test Driver", "Inst") : Lines{},
                After()});
    EXPECT_EQ(ProgramLogOfCommands(), expected);
  }
}

TEST_F(CommandListTest, OutsideUpdateModeOnlyThePrintersOwnDriverAndPrinterByExactName) {
  WriteScript("[Inst]\r\nZemPrtDrvData = PD\r\n[PD]\r\nl, 0, data\r\n");
  Lines data = NotParsed("Inst", "ZemPrtDrvData", "l, 0, data");
  AddDriver("test driver", 3, "T.HLP");  // another letter case than the printer names
  AddDriver("Other Driver", 3, "O.HLP");
  AddPrinterRecord("Office", "Test Driver");
  AddPrinterRecord("Second", "Test Driver");
  EXPECT_EQ(Run("Office"), 0);
  EXPECT_EQ(ProgramLogOfCommands(),
            Concat({{" Driver found: test driver", " Driver found: Other Driver"}, Before(),
                    NoScriptFiles("test driver", "Inst"), NoScriptFiles("Other Driver", "Other"),
                    Command("ZemPrtDrvData", data), Command("ZemAssociateMonitor"),
                    NoDataSection("Office", "Test Driver", "Inst"), After()}));

  // On the 9x family the printers are chosen by their driver's name, letter case
  // counting.
  SetUpMachine();
  Play9x();
  WriteScript("[Inst]\r\nZemPrtDrvData = PD\r\n[PD]\r\nl, 0, data\r\n");
  AddDriver("Test Driver", 0, "", "Windows 4.0");
  AddPrinterRecord("Nine A", "Test Driver");
  AddPrinterRecord("Nine B", "TEST DRIVER");
  AddPrinterRecord("Nine C", "Test Driver");
  EXPECT_EQ(Run("Test Driver"), 0);
  EXPECT_EQ(ProgramLogOfCommands(),
            Concat({{" Driver found: Test Driver"}, Before(), NoScriptFiles("Test Driver", "Inst"), Command("DelReg"),
                    Command("AddReg"), Command("ZemPrtDrvData", data), Command("ZemAssociateMonitor"),
                    NoDataSection("Nine A", "Test Driver", "Inst"), Command("ZemPrtDrvData", data),
                    Command("ZemAssociateMonitor"), NoDataSection("Nine C", "Test Driver", "Inst"), After()}));
}

TEST_F(CommandListTest, AFailingDriverEnumerationBuildsNoPerDriverCommands) {
  WriteScript("[Inst]\r\n");
  AddDriver("Test Driver", 3, "T.HLP");
  AddPrinterRecord("Office", "Test Driver");
  standin::spooler::FailDriverEnumeration(ERROR_ACCESS_DENIED);
  EXPECT_EQ(Run("Office"), 0);
  EXPECT_EQ(ProgramLogOfCommands(),
            Concat({{"SetupMultipleDrivers: EnumPrinterDrivers failed with code 5"}, Before(),
                    Command("ZemPrtDrvData"), Command("ZemAssociateMonitor"),
                    NoDataSection("Office", "Test Driver", "Inst"), After()}));
}

TEST_F(CommandListTest, EmptyNamesInDriverAndPrinterRecords) {
  WriteScript("[Inst]\r\n");
  AddDriver("", 3);
  AddPrinterRecord("Office", "");
  SetSetting("ZemdrvinUpdateAllPrinters", "1");
  // The printer has no driver, which no model section names: the run ends with code 4
  // before the list; a script that names the empty driver runs.
  EXPECT_EQ(Run("Office"), 4);
  WriteMachineFile(script_, "[Manufacturer]\r\nModels\r\n[Models]\r\n\"\" = Inst\r\n[Inst]\r\n");
  ClearProgramLog();
  EXPECT_EQ(Run("Office"), 0);
  EXPECT_EQ(ProgramLogOfCommands(),
            Concat({{" Driver found: ", " WARNING!! Missing RegKey: HelpFile is empty for: "}, Before(),
                    Command("DelReg"), Command("AddReg"), Command("ZemPrtDrvData"), Command("ZemAssociateMonitor"),
                    NoDataSection("Office", "", "Inst"), After()}));
}

// ---- the engine in this process: what the commands hold ----

TEST_F(CommandListTest, CommandsPointIntoTheEnginesTables) {
  WriteScript("[Inst]\r\n");
  AddDriver("Test Driver", 3, "T.HLP");
  AddDriver("Other Driver", 3, "O.HLP");
  AddPrinterRecord("Office", "Test Driver");
  AddPrinterRecord("Elsewhere", "Missing Driver");
  AddPrinterRecord("\\\\PRINTSRV\\Colour", "Other Driver", "\\\\PRINTSRV");
  SetSetting("ZemdrvinUpdateAllPrinters", "1");
  ZemdrvinEngine engine;
  ASSERT_EQ(engine.Run("-i " + script_ + " -n Office"), 0);
  EXPECT_EQ(engine.getInstalledDriverCount(), 2);
  EXPECT_EQ(engine.getPrinterCount(), 3);

  std::vector<const MonitorInfo*> monitors;
  std::vector<const ProcessorInfo*> processors;
  std::vector<const UpdateDepFilesInfo*> updates;
  for (const auto& command : engine.getCommands()) {
    if (auto* m = dynamic_cast<const MonitorInfo*>(command.get())) monitors.push_back(m);
    if (auto* p = dynamic_cast<const ProcessorInfo*>(command.get())) processors.push_back(p);
    if (auto* u = dynamic_cast<const UpdateDepFilesInfo*>(command.get())) updates.push_back(u);
  }
  ASSERT_EQ(updates.size(), 2u);
  EXPECT_STREQ(updates[0]->getDriver()->pName, "Test Driver");
  EXPECT_EQ(updates[0]->getLevel(), 6);
  EXPECT_STREQ(reinterpret_cast<DRIVER_INFO_6A*>(updates[1]->getDriver())->pHelpFile, "O.HLP");
  ASSERT_EQ(monitors.size(), 3u);
  // The monitor command shares the driver record of the per-driver command.
  EXPECT_EQ(monitors[0]->getDriver(), updates[0]->getDriver());
  EXPECT_EQ(monitors[1]->getDriver(), nullptr);  // its driver is not installed
  EXPECT_EQ(monitors[1]->getLevel(), 6);
  EXPECT_EQ(monitors[2]->getDriver(), updates[1]->getDriver());
  EXPECT_STREQ(monitors[2]->getPrinter()->pServerName, "\\\\PRINTSRV");
  // No print processor for the connection.
  ASSERT_EQ(processors.size(), 2u);
  EXPECT_STREQ(processors[0]->getPrinter()->pPrinterName, "Office");
  EXPECT_STREQ(processors[1]->getPrinter()->pPrinterName, "Elsewhere");

  int32_t level = 0;
  EXPECT_EQ(engine.findInstalledDriver("OTHER DRIVER", level), updates[1]->getDriver());
  EXPECT_EQ(level, 6);
  PlayNt4();
  EXPECT_EQ(engine.findInstalledDriver("Other Driver", level), nullptr);  // the level-3 table was never read
  EXPECT_EQ(level, 3);
}

TEST(CommandFramework, ContextMasks) {
  struct Mask {
    int32_t mask;
    bool local, connection;
  } masks[] = {{3, true, true}, {1, true, false}, {2, false, true}, {0, false, false}, {-1, true, true}, {4, false, false}};
  for (const Mask& m : masks) {
    SCOPED_TRACE(m.mask);
    EXPECT_EQ(AppliesToContext(m.mask, false), m.local);
    EXPECT_EQ(AppliesToContext(m.mask, true), m.connection);
  }
}

TEST_F(CommandListTest, DriverVersionsAndEnvironmentPerSystem) {
  struct Case {
    const char* system;
    std::function<void()> play;
    std::vector<DWORD> fitting;
    const char* environment;
  } cases[] = {
      {"XP", [] {}, {3}, "Windows NT x86"},
      {"2000", Play2000, {3}, "Windows NT x86"},
      {"NT 4", PlayNt4, {2}, "Windows NT x86"},
      {"9x", Play9x, {0, 1, 2, 3, 4}, "Windows 4.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.system);
    SetUpMachine();
    c.play();
    for (DWORD version : {0u, 1u, 2u, 3u, 4u})
      EXPECT_EQ(IsDriverForThisOS(version), std::count(c.fitting.begin(), c.fitting.end(), version) > 0) << version;
    EXPECT_EQ(GetDriverEnvironment(), c.environment);
  }
  // A 64-bit system keeps the x86 environment: this family's drivers are registered there.
  SetUpMachine();
  standin::registry::SetString(standin::kEnvironmentKey, "PROCESSOR_ARCHITECTURE", "AMD64");
  EXPECT_EQ(GetDriverEnvironment(), "Windows NT x86");
}

}  // namespace
