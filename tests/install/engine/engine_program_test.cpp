// ZBQRN4PI.EXE run as a process on the family's install script and on scripts of the
// tests: the flight-recorder header and summary, every exit code, the command-line
// forms, the registry settings and the printer's identity.
#include <standin/registry_store.h>
#include <standin/spooler_store.h>
#include <standin/system.h>

#include <algorithm>
#include <regex>

#include "program_test.h"

namespace {

using Lines = std::vector<std::string>;

class EngineProgramTest : public zbtest::ProgramTest {
 protected:
  // A script of the tests in the driver folder.
  std::string WriteScript(const std::string& text, const std::string& name = "TEST.ALL") {
    std::string path = std::string(standin::kDriverFolder) + "\\" + name;
    WriteMachineFile(path, text);
    return path;
  }

  static Lines Summary(const std::string& driver, const std::string& printer, const std::string& section,
                       bool pointAndPrint = false, bool update = false, bool custom = false, int network = 1) {
    auto yesNo = [](bool flag) { return std::string(flag ? "yes" : "no"); };
    return {"Driver name:       " + driver,
            "Print Object Name: " + printer,
            "Point and Print:   " + yesNo(pointAndPrint),
            "Install section:   " + section,
            "Update Mode:       " + yesNo(update),
            "Custom install:    " + yesNo(custom),
            "Network level:\t\t" + std::to_string(network)};
  }

  static Lines Strings(const std::string& country, const std::string& language, const std::string& iso) {
    return {"ZemdrvinEngine::getStrings: Language Codes Found", "\tHex Country code: " + country,
            "\tHex Language code: " + language, "\tISO code: " + iso};
  }

  static Lines Concat(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  }
};

TEST_F(EngineProgramTest, InterfaceLibraryCommandLineRunsTheFamilyScript) {
  AddPrinter("Office Laser", "LPT1:");
  for (bool silent : {true, false}) {
    SCOPED_TRACE(silent);
    std::string tail = InterfaceLibraryTail("Office Laser", "LPT1:", silent);
    EXPECT_EQ(RunProgram(tail), 0);
    Lines log = ProgramLog();
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0], "---- Post install utility Flight Recorder ----");
    EXPECT_TRUE(std::regex_match(log[1], std::regex(R"((Sun|Mon|Tue|Wed|Thu|Fri|Sat) )"
                                                    R"((Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) )"
                                                    R"(\d\d \d\d:\d\d:\d\d \d{4})")))
        << log[1];
    EXPECT_EQ(log[2], "");
    EXPECT_EQ(ProgramLogUpToSummary(), Concat({{"Command line: " + tail}, Strings("0409", "0009", "en_US"),
                                               Summary("Zembrik Laser", "Office Laser", "ZBQRN4.Install")}));
    // The commands run in their fixed order over the installed driver and the printer
    // (their work is the install tests' subject).
    Lines processing;
    for (const std::string& line : ProgramLogOfCommands())
      if (line.rfind("GenericInfo::Process: Processing ", 0) == 0) processing.push_back(line.substr(33));
    EXPECT_EQ(processing, (Lines{"ZemUnZipZipFile", "ZemUnZipEXEFile", "ZemInstallFile", "DelReg", "AddReg",
                                 "ZemPrtDrvData", "ZemAssociateMonitor", "UpdateInis", "ZemAddGroup", "ZemRunApps",
                                 "ZemDelFiles", "ZemUninstall"}));
    ClearProgramLog();
  }
}

TEST_F(EngineProgramTest, ExitCodesAndTheirLogLines) {
  AddPrinter("Office Laser", "LPT1:");
  AddPrinterRecord("Unknown Model", "Other Vendor 1000");
  std::string noManufacturer = WriteScript("[Version]\r\nSignature=\"$Windows NT$\"\r\n", "NOMAKER.ALL");
  std::string family = scriptPath_;
  struct Case {
    std::string tail;
    int code;
    Lines lines;  // after the command line
  } cases[] = {
      {"-n \"Office Laser\"", 1, {"parseCommandLine: could not load INF: "}},
      {"", 1, {"parseCommandLine: could not load INF: ", "parseCommandLine: no printer name specified."}},
      {"-n \"Office Laser\" -i", 1, {"parseCommandLine: could not load INF: "}},  // -I without its value
      {"-i C:\\WINDOWS\\missing.all -n x", 1, {"parseCommandLine: could not load INF: C:\\WINDOWS\\missing.all"}},
      {"-i " + family, 1, {"parseCommandLine: no printer name specified."}},
      // The sections are looked for before the printer is opened.
      {"-i " + noManufacturer + " -n \"No Such Printer\"",
       3,
       {"ZemdrvinEngine::getManufacturers: could not find manufacturer section: Manufacturer"}},
      {"-i " + family + " -n \"No Such Printer\"",
       2,
       {"ZemdrvinApp::getPrinterInfo: OpenPrinter of No Such Printer failed with error code 1801"}},
      {"-i " + family + " -n \"Unknown Model\"", 4, {}},
      {"-i " + family + " -n \"Office Laser\"", 0,
       Concat({Strings("0409", "0009", "en_US"), Summary("Zembrik Laser", "Office Laser", "ZBQRN4.Install")})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    ClearProgramLog();
    EXPECT_EQ(RunProgram(c.tail), c.code);
    EXPECT_EQ(ProgramLogUpToSummary(), Concat({{"Command line: " + c.tail}, c.lines}));
  }
}

TEST_F(EngineProgramTest, CommandLineForms) {
  AddPrinter("Office Laser", "LPT1:");
  AddPrinterRecord("-p", "Zembrik XL 4500");
  AddPrinterRecord("My Colour Printer", "Zembrik CL 5500");
  const std::string& script = scriptPath_;
  struct Case {
    std::string tail;
    int code;
    std::string printer;  // as the summary names it; empty when the run ends before it
  } cases[] = {
      {"-S -I " + script + " -N \"Office Laser\"", 0, "Office Laser"},
      {"-s -i " + script + " -n \"Office Laser\"", 0, "Office Laser"},  // -s in front of -i
      {"-i " + script + " -n Office Laser", 2, ""},  // unquoted, the name is one token
      {"-i " + script + " -n 'My Colour Printer'", 0, "My Colour Printer"},  // single quotes group too
      {"-i " + script + " -n -p \"LPT1:\"", 0, "-p"},  // a pending switch takes the next token
      {"-i " + script + " -d \"-n\" -n \"Office Laser\"", 0, "Office Laser"},  // -d takes a value
      {"-i " + script + " -nn x -n \"Office Laser\" -x", 0, "Office Laser"},  // three characters: ignored
      {"-n first -i " + script + " -n \"Office Laser\"", 0, "Office Laser"},  // the later switch wins
      {"   -i    " + script + "    -n    \"Office Laser\"   ", 0, "Office Laser"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    ClearProgramLog();
    EXPECT_EQ(RunProgram(c.tail), c.code);
    Lines log = ProgramLogUpToSummary();
    ASSERT_FALSE(log.empty());
    // As written, quotes and inner blanks kept; the blanks behind the program's name
    // are not part of it.
    EXPECT_EQ(log[0], "Command line: " + c.tail.substr(c.tail.find_first_not_of(' ')));
    if (!c.printer.empty()) {
      EXPECT_NE(std::find(log.begin(), log.end(), "Print Object Name: " + c.printer), log.end());
    }
  }
}

TEST_F(EngineProgramTest, RegistrySettings) {
  AddPrinter("Office Laser", "LPT1:");
  std::string tail = InterfaceLibraryTail("Office Laser", "LPT1:", false);
  struct Case {
    const char* update;
    const char* running;
    bool updateMode, custom;
  } cases[] = {
      {"0", "", false, false}, {"", "abc", false, false}, {"2", "1", true, true}, {" 7x", "-1", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.update) + "/" + c.running);
    SetSetting("ZemdrvinUpdateAllPrinters", c.update);
    SetSetting("Running", c.running);
    ClearProgramLog();
    EXPECT_EQ(RunProgram(tail), 0);
    Lines log = ProgramLogUpToSummary();
    Lines summary = Summary("Zembrik Laser", "Office Laser", "ZBQRN4.Install", false, c.updateMode, c.custom);
    ASSERT_GE(log.size(), summary.size());
    EXPECT_EQ(Lines(log.end() - long(summary.size()), log.end()), summary);
  }
  // A number value reads as its decimal text.
  standin::registry::SetDword("HKEY_LOCAL_MACHINE\\SOFTWARE\\Zembrik", "ZemdrvinUpdateAllPrinters", 1);
  ClearProgramLog();
  EXPECT_EQ(RunProgram(tail), 0);
  Lines log = ProgramLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "Update Mode:       yes"), log.end());

  // Without a log file the run is the same and leaves no trace.
  standin::registry::DeleteValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\Zembrik", "ZemdrvinDebug");
  ClearProgramLog();
  EXPECT_EQ(RunProgram(tail), 0);
  EXPECT_EQ(RunProgram("-n x"), 1);
  EXPECT_FALSE(MachineFileExists(kProgramLog));
}

TEST_F(EngineProgramTest, PrinterIdentityAndPointAndPrint) {
  AddPrinterRecord("\\\\PRINTSRV\\Colour", "Zembrik CL 5500", "\\\\PRINTSRV");
  AddPrinterRecord("\\\\ZBHOST\\Mono", "Zembrik ML 1200", "\\\\zbhost");  // this machine, other case
  struct Case {
    std::string printer, driver;
    bool pointAndPrint;
  } cases[] = {
      {"\\\\PRINTSRV\\Colour", "Zembrik CL 5500", true},
      {"\\\\ZBHOST\\Mono", "Zembrik ML 1200", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    ClearProgramLog();
    EXPECT_EQ(RunProgram(InterfaceLibraryTail(c.printer, "LPT1:", false)), 0);
    Lines log = ProgramLogUpToSummary();
    Lines summary = Summary(c.driver, c.printer, "ZBQRN4.Install", c.pointAndPrint);
    ASSERT_GE(log.size(), summary.size());
    EXPECT_EQ(Lines(log.end() - long(summary.size()), log.end()), summary);
  }
}

TEST_F(EngineProgramTest, NineXFamilyTakesTheNameAsTheDriver) {
  standin::registry::SetString("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion", "VersionNumber",
                               "4.10.2222");
  // No printer of that name exists: the printer is not opened.
  EXPECT_EQ(RunProgram("-i " + scriptPath_ + " -n \"Zembrik CL 5500\""), 0);
  Lines log = ProgramLogUpToSummary();
  Lines summary = Summary("Zembrik CL 5500", "", "ZBQRN4.Install");
  ASSERT_GE(log.size(), summary.size());
  EXPECT_EQ(Lines(log.end() - long(summary.size()), log.end()), summary);
  EXPECT_EQ(RunProgram("-i " + scriptPath_ + " -n \"Zembrik CL 550\""), 4);  // misspelt
}

TEST_F(EngineProgramTest, ScriptDiscovery) {
  AddPrinterRecord("P", "Driver B");
  std::string script = WriteScript(
      "[Manufacturer]\r\n"
      "Models A\r\n"                  // a bare line names its section
      "\"Maker\" = Models B\r\n"      // a value names its section
      "= skipped\r\n"
      "Models A\r\n"                  // listed twice: still the first wins
      "[Models A]\r\n"
      "Driver A = Install A\r\n"
      "[Models B]\r\n"
      "\"Driver B\" = \"Install B\", hwid_b\r\n"
      "[Install B]\r\n"
      "ZB_DRV_NETSUPPORT = 3 levels\r\n");
  EXPECT_EQ(RunProgram("-i " + script + " -n P"), 0);
  Lines log = ProgramLogUpToSummary();
  Lines summary = Summary("Driver B", "P", "Install B", false, false, false, 3);
  ASSERT_GE(log.size(), summary.size());
  EXPECT_EQ(Lines(log.end() - long(summary.size()), log.end()), summary);

  // The first model section that names the driver wins, even with an empty install
  // section, which ends the run.
  script = WriteScript(
      "[Manufacturer]\r\nFirst\r\nSecond\r\n"
      "[First]\r\n\"Driver B\" =\r\n"
      "[Second]\r\nDriver B = Install B\r\n");
  EXPECT_EQ(RunProgram("-i " + script + " -n P"), 4);
  // An empty Manufacturer section is no model section at all.
  script = WriteScript("[Manufacturer]\r\n[Models]\r\nDriver B = Install B\r\n");
  EXPECT_EQ(RunProgram("-i " + script + " -n P"), 4);
}

}  // namespace
