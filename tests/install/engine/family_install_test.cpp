// The family's install script from end to end: ZBQRN4PI.EXE run as the interface
// library starts it, over the install media the build makes, on a machine with the
// driver registered and the uninstall-log library in the system folder; every effect
// read back; then a restart and the uninstaller the install set up.
#include <standin/machine_layout.h>
#include <standin/registry_store.h>
#include <standin/restart.h>
#include <standin/spooler_setup.h>
#include <standin/spooler_store.h>
#include <standin/system.h>
#include <win/spooler_types.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "install/lib/uninstall/uninstall_log.h"
#include "program_test.h"
#include "support/link_reader.h"

namespace {

namespace fs = std::filesystem;

const std::string kDriver = "Zembrik Laser";
const std::string kPrinter = "Office Laser";
const std::string kVersion = std::string(standin::kDriverFolder) + "\\";
const std::string kProcessor = "C:\\WINDOWS\\system32\\spool\\prtprocs\\w32x86\\ZBQRN4PP.DLL";
const std::string kProduct = "C:\\Program Files\\Zembrik\\";
const std::string kGroup = "C:\\Documents and Settings\\All Users\\Start Menu\\Programs\\Zembrik Printers\\";
const std::string kExtracted = "C:\\WINDOWS\\TEMP\\ZBQRN4UN.ZIP_Extracted";
const std::string kSettings = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Zembrik\\DrvCfg\\Zembrik Laser";

std::string Source(const std::string& name) {
  std::ifstream in(std::string(ZB_SOURCE_DIR) + "/resources/install/payload/" + name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class FamilyInstallTest : public zbtest::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    for (const char* file : {"ZBQRN4DD.DLL", "ZBQRN4DA.DLL", "ZBQRN4DU.DLL", "ZBQRN4D$.INI", "ZBQRN4UN.ZIP", "ZBQRN4EX.ZIP", "ZBQRN4DA.HL_"})
      InstallDriverFile(file);
    fs::copy_file(zbtest::BinDir() + "/ZEMLOG.DLL", standin::MapPath(std::string_view("C:\\WINDOWS\\system32\\ZEMLOG.DLL")));
    // As the spooler lists a driver it installed: full paths in the version folder.
    standin::spooler::Driver driver;
    driver.name = kDriver;
    driver.driverPath = kVersion + "ZBQRN4DD.DLL";
    driver.configFile = driver.dataFile = kVersion + "ZBQRN4DA.DLL";
    driver.helpFile = kVersion + "ZBQRN4DA.HLP";
    driver.dependentFiles = {kVersion + "ZBQRN4DU.DLL", kVersion + "ZBQRN4D$.INI", kVersion + "ZBQRN4DA.ALL",
                             kVersion + "ZBQRN4PI.EXE"};
    standin::spooler::AddDriver(driver);
    AddPrinterRecord(kPrinter, kDriver);
  }

  static std::string Text(const std::string& key, const char* name) {
    return standin::registry::GetString(key, name).value_or("(none)");
  }
};

TEST_F(FamilyInstallTest, InstallThenUninstall) {
  ASSERT_EQ(RunProgram(InterfaceLibraryTail(kPrinter, "LPT1:", false)), 0);

  // Files: the help file expanded, the print processor and the read-me from the extras
  // archive (whose extraction folder is gone), the uninstaller from its archive.
  EXPECT_EQ(ReadMachineFile(kVersion + "ZBQRN4DA.HLP"), Source("ZBQRN4DA.HLP"));
  EXPECT_EQ(ReadMachineFile(kProduct + "ZBQRN4\\README.TXT"), Source("README.TXT"));
  EXPECT_TRUE(MachineFileExists(kProcessor));
  EXPECT_TRUE(MachineFileExists(kProduct + "Uninstall\\ZBUNINST.EXE"));
  EXPECT_FALSE(MachineFileExists("C:\\WINDOWS\\TEMP\\ZBQRN4EX"));

  // The spooler: the driver re-registered with the monitor, the processor installed and
  // assigned, the printer bidirectional, its data written.
  auto driver = standin::spooler::FindDriver(kDriver);
  ASSERT_TRUE(driver);
  EXPECT_EQ(driver->monitor, "Local Port");
  auto printer = standin::spooler::FindPrinter(kPrinter);
  ASSERT_TRUE(printer);
  EXPECT_EQ(printer->printProcessor, "ZBQRN4PP");
  EXPECT_EQ(printer->datatype, "NT EMF 1.008");
  EXPECT_EQ(printer->attributes & 0x800, 0x800u);
  ASSERT_TRUE(standin::spooler::FindPrintProcessor("ZBQRN4PP", ""));
  EXPECT_EQ(standin::spooler::FindPrintProcessor("ZBQRN4PP", "")->file, kProcessor);
  for (const char* name : {"ShowInstructionsInOwnProcess", "ConvertInOwnProcess", "InstalledModel", "InstalledMedia"})
    EXPECT_TRUE(standin::spooler::GetData(kPrinter, name)) << name;
  EXPECT_EQ(standin::spooler::GetData(kPrinter, "InstalledMedia")->type, DWORD(REG_BINARY));
  auto calls = standin::spooler::ListDocumentPropertiesCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].printer, kPrinter);

  // Registry and INI.
  EXPECT_EQ(Text(kSettings, "Language"), "en_US");
  EXPECT_EQ(Text(kSettings, "Port"), "LPT1:");
  EXPECT_EQ(Text(kSettings, "DriverFolder"), "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86");
  EXPECT_EQ(standin::registry::GetValue(kSettings, "NetworkLevel")->type, DWORD(REG_DWORD));
  EXPECT_EQ(Text("HKEY_LOCAL_MACHINE\\SOFTWARE\\Zembrik\\Uninstall", "UninstallString"),
            kProduct + "Uninstall\\ZBUNINST.EXE");
  EXPECT_EQ(ReadMachineFile("C:\\WINDOWS\\ZEMBRIK.INI"), "[Printers]\r\nZembrik Laser=LPT1:\r\n");

  // Shortcuts.
  auto link = [&](const std::string& name) {
    std::string bytes = ReadMachineFile(kGroup + name);
    return zbtest::ReadLink(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  };
  auto readme = link("Zembrik ZBQRN4 printer drivers.LNK");
  ASSERT_TRUE(readme);
  EXPECT_EQ(*readme->targetPath, kProduct + "ZBQRN4\\README.TXT");
  auto uninstall = link("Uninstall.LNK");
  ASSERT_TRUE(uninstall);
  EXPECT_EQ(*uninstall->targetPath, kProduct + "Uninstall\\ZBUNINST.EXE");
  EXPECT_EQ(*uninstall->arguments, "ZBQRN4");

  // The uninstall log, as the uninstall-log library kept it.
  {
    UninstallLog log(0);
    CStdStringList files(CStdStringList::kUnique), values(CStdStringList::kUnique), driverFiles(CStdStringList::kUnique);
    log.ListItems(kItemFile, "Uninstaller", files);
    log.ListItems(kItemRegistry, "Uninstaller", values);
    log.ListItems(kItemFile, "Driver Zembrik Laser", driverFiles);
    EXPECT_EQ(std::vector<std::string>(files.begin(), files.end()),
              (std::vector<std::string>{kProduct + "ZBQRN4\\README.TXT", kProcessor}));
    EXPECT_EQ(values.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(driverFiles.begin(), driverFiles.end()),
              std::vector<std::string>{kVersion + "ZBQRN4DA.HLP"});
    EXPECT_TRUE(log.IsInList("Uninstaller", "InstalledBy", "ZBQRN4"));
    EXPECT_EQ(log.GetSpecialValue("Driver Zembrik Laser", "NetworkLevel"), "1");
  }

  // The install engine ran from the extraction folder, which goes at the next restart.
  std::string engine = ReadMachineFile("C:\\WINDOWS\\TEMP\\engine.txt");
  EXPECT_NE(engine.find("DoInstallA|" + kExtracted + "\\Temp.isf||"), std::string::npos) << engine;
  EXPECT_TRUE(MachineFileExists(kExtracted));
  standin::SimulateRestart();
  EXPECT_FALSE(MachineFileExists(kExtracted));

  // The uninstaller removes what the log records and the driver with its printers.
  std::string line = "\"" + kProduct + "Uninstall\\ZBUNINST.EXE\" ZBQRN4";
  DWORD exitCode = 1;
  ASSERT_TRUE(zbtest::RunProcess(line, exitCode));
  EXPECT_EQ(exitCode, 0u);
  for (const std::string& file : {kVersion + "ZBQRN4DA.HLP", kProcessor, kProduct + "ZBQRN4\\README.TXT"})
    EXPECT_FALSE(MachineFileExists(file)) << file;
  for (const char* name : {"Language", "Port", "DriverFolder", "NetworkLevel"})
    EXPECT_FALSE(standin::registry::GetValue(kSettings, name)) << name;
  EXPECT_FALSE(standin::spooler::FindDriver(kDriver));
  EXPECT_FALSE(standin::spooler::FindPrinter(kPrinter));
  EXPECT_FALSE(standin::registry::KeyExists("HKEY_LOCAL_MACHINE\\SOFTWARE\\Zembrik\\Uninstall"));
  {
    // The install's document properties loaded the interface library, which made the
    // driver INI file and recorded it under a component of its own: the uninstaller of
    // the install's identifier leaves that one.
    UninstallLog log(0);
    CStdStringList children(CStdStringList::kUnique), files(CStdStringList::kUnique);
    log.ListChildren(UninstallLog::kRoot, children);
    EXPECT_EQ(std::vector<std::string>(children.begin(), children.end()), std::vector<std::string>{"Drivers"});
    log.ListItems(kItemFile, "Drivers", files);
    EXPECT_EQ(std::vector<std::string>(files.begin(), files.end()),
              std::vector<std::string>{"C:\\WINDOWS\\ZBQRN4DD.INI"});
  }
  // What the log does not record stays: the shortcuts, the INI entry and the print
  // processor's registration. The printer data went with the printer.
  EXPECT_TRUE(link("Uninstall.LNK"));
  EXPECT_EQ(ReadMachineFile("C:\\WINDOWS\\ZEMBRIK.INI"), "[Printers]\r\nZembrik Laser=LPT1:\r\n");
  EXPECT_TRUE(standin::spooler::FindPrintProcessor("ZBQRN4PP", ""));
  EXPECT_FALSE(standin::spooler::GetData(kPrinter, "InstalledModel"));
}

}  // namespace
