// Installing drivers and print processors, removing printers and drivers, the port
// monitors, the printer-data type on a short buffer and the recorded document-properties
// call.
#include "support/machine.h"

#include <standin/spooler_setup.h>
#include <standin/spooler_store.h>
#include <win/document_properties.h>
#include <win/kernel.h>
#include <win/spooler_install.h>

#include <cstring>
#include <vector>

namespace {

// Runs the installation and removal calls over the machine's files and checks the outcome in both
// the files and the spooler store. A driver's files are staged in one folder, and AddPrinterDriver
// places them in the version folder below it and records the new paths. Print processors have a
// folder of their own and must already be there when they are added. The "3" of the version folder
// goes with the cVersion that Record sets. These strings are initialised in the order they are
// written, so kStaging has to stay ahead of kVersion.
const std::string kStaging = "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86";
const std::string kVersion = kStaging + "\\3";
const std::string kProcessors = "C:\\WINDOWS\\system32\\spool\\prtprocs\\w32x86";

class SpoolerInstallTest : public zbtest::MachineTest {
 protected:
  // Builds a level-3 record that borrows the caller's strings, so they must outlive it. Data and
  // configuration files have fixed names, and a test that expects success must provide DATA.DLL
  // and UI.DLL. The dependents are a list of terminated strings closed by an empty one, or null
  // for none; help file and environment stay null.
  static DRIVER_INFO_3A Record(const char* name, const char* driverFile, const char* dependents) {
    DRIVER_INFO_3A info = {};
    info.cVersion = 3;
    info.pName = const_cast<LPSTR>(name);
    info.pDriverPath = const_cast<LPSTR>(driverFile);
    info.pDataFile = const_cast<LPSTR>("DATA.DLL");
    info.pConfigFile = const_cast<LPSTR>("UI.DLL");
    info.pDependentFiles = const_cast<LPSTR>(dependents);
    info.pMonitorName = const_cast<LPSTR>("Local Port");
    return info;
  }
  // The access asked for here is what later calls on the handle are judged by. A failed open is
  // recorded without stopping the test, and the handle returned is then null.
  static HANDLE Open(const char* name, DWORD access) {
    HANDLE h = nullptr;
    PRINTER_DEFAULTSA defaults{nullptr, nullptr, access};
    EXPECT_TRUE(OpenPrinterA(const_cast<LPSTR>(name), &h, &defaults));
    return h;
  }
};

TEST_F(SpoolerInstallTest, AddPrinterDriverPlacesStagedFilesInTheVersionFolder) {
  WriteMachineFile(kStaging + "\\DRV.DLL", "driver");
  WriteMachineFile(kStaging + "\\DATA.DLL", "data");
  // This file is put in the version folder and not in the staging one; a file already installed
  // there is accepted.
  WriteMachineFile(kVersion + "\\UI.DLL", "ui, installed already");
  WriteMachineFile("C:\\WINDOWS\\TEMP\\EXTRA.INI", "extra");
  // The literal's own terminator closes the list after the last explicit one. HELP.TXT does not
  // exist yet, which makes the first attempt fail. A bare name is looked for among the staged
  // files, a full path is taken from where it points.
  DRIVER_INFO_3A info = Record("Test Driver", "DRV.DLL", "HELP.TXT\0C:\\WINDOWS\\TEMP\\EXTRA.INI\0");

  // A missing dependent file: refused, nothing placed.
  ASSERT_FALSE(AddPrinterDriverA(nullptr, 3, reinterpret_cast<LPBYTE>(&info)));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(MachineFileExists(kVersion + "\\DRV.DLL"));
  EXPECT_FALSE(standin::spooler::FindDriver("Test Driver"));

  WriteMachineFile(kStaging + "\\HELP.TXT", "help");
  // Level 6 begins with the level-3 record.
  std::vector<BYTE> level6(80, 0);
  // The zeroed bytes behind the copied record leave the additional level-6 fields empty.
  memcpy(level6.data(), &info, sizeof info);
  ASSERT_TRUE(AddPrinterDriverA(nullptr, 6, level6.data())) << GetLastError();
  auto driver = standin::spooler::FindDriver("Test Driver");
  ASSERT_TRUE(driver);
  EXPECT_EQ(driver->driverPath, kVersion + "\\DRV.DLL");
  EXPECT_EQ(driver->dataFile, kVersion + "\\DATA.DLL");
  EXPECT_EQ(driver->configFile, kVersion + "\\UI.DLL");
  EXPECT_EQ(driver->helpFile, "");
  // Both files are recorded in the version folder, whichever place they came from, and the order
  // of the list is kept.
  EXPECT_EQ(driver->dependentFiles, (std::vector<std::string>{kVersion + "\\HELP.TXT", kVersion + "\\EXTRA.INI"}));
  EXPECT_EQ(driver->monitor, "Local Port");
  EXPECT_EQ(ReadMachineFile(kVersion + "\\DRV.DLL"), "driver");
  EXPECT_EQ(ReadMachineFile(kVersion + "\\EXTRA.INI"), "extra");

  // The record itself is valid here, so the level alone causes the refusal.
  for (DWORD level : {2u, 4u}) {
    EXPECT_FALSE(AddPrinterDriverA(nullptr, level, reinterpret_cast<LPBYTE>(&info)));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
  }
  EXPECT_FALSE(AddPrinterDriverA(const_cast<LPSTR>("\\\\other"), 3, reinterpret_cast<LPBYTE>(&info)));
  // This spoils the record for further use, so it comes after the checks that need it intact.
  info.pEnvironment = const_cast<LPSTR>("Windows Alpha");
  EXPECT_FALSE(AddPrinterDriverA(nullptr, 3, reinterpret_cast<LPBYTE>(&info)));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_ENVIRONMENT));
}

TEST_F(SpoolerInstallTest, AFileInUseIsMovedAsideBeforeItIsReplaced) {
  std::string installed = InstallDriverFile("ZBQRN4DD.DLL");
  ASSERT_EQ(installed, kVersion + "\\ZBQRN4DD.DLL");
  // The old contents are read before the installation replaces them, to be compared with the file
  // moved aside.
  std::string old = ReadMachineFile(installed);
  // Loading the library is what puts the file in use. It stays loaded until the checks are done.
  HMODULE module = LoadLibraryA(installed.c_str());
  ASSERT_NE(module, nullptr);
  WriteMachineFile(kStaging + "\\ZBQRN4DD.DLL", "new driver");
  WriteMachineFile(kStaging + "\\DATA.DLL", "data");
  WriteMachineFile(kStaging + "\\UI.DLL", "ui");
  DRIVER_INFO_3A info = Record("Test Driver", "ZBQRN4DD.DLL", nullptr);
  ASSERT_TRUE(AddPrinterDriverA(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
  EXPECT_EQ(ReadMachineFile(installed), "new driver");
  // The replaced file keeps its name and contents in a numbered folder below "Old".
  EXPECT_EQ(ReadMachineFile(kVersion + "\\Old\\1\\ZBQRN4DD.DLL"), old);
  FreeLibrary(module);
}

TEST_F(SpoolerInstallTest, DeletePrinterAndDriver) {
  WriteMachineFile(kStaging + "\\DRV.DLL", "driver");
  WriteMachineFile(kStaging + "\\DATA.DLL", "data");
  WriteMachineFile(kStaging + "\\UI.DLL", "ui");
  DRIVER_INFO_3A info = Record("Test Driver", "DRV.DLL", nullptr);
  ASSERT_TRUE(AddPrinterDriverA(nullptr, 3, reinterpret_cast<LPBYTE>(&info)));
  standin::spooler::Printer printer;
  printer.name = "Desk";
  // The lower-case spelling still has to count as a use of "Test Driver" when its deletion is
  // refused below.
  printer.driver = "test driver";
  ASSERT_TRUE(standin::spooler::AddPrinter(printer));
  // One printer-data value is stored so that its removal together with the printer can be checked.
  standin::spooler::SetData("Desk", "Value", REG_DWORD, "\1\0\0\0", 4);

  EXPECT_FALSE(DeletePrinterDriverA(nullptr, nullptr, const_cast<LPSTR>("Test Driver")));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PRINTER_DRIVER_IN_USE));

  // The right to print does not include the right to delete, so the same call is tried with two
  // handles that differ in access.
  HANDLE user = Open("Desk", PRINTER_ACCESS_USE);
  EXPECT_FALSE(DeletePrinter(user));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  ClosePrinter(user);
  HANDLE admin = Open("Desk", PRINTER_ALL_ACCESS);
  EXPECT_TRUE(DeletePrinter(admin));
  // The handle is still closed after its printer has been deleted.
  ClosePrinter(admin);
  EXPECT_FALSE(standin::spooler::FindPrinter("Desk"));
  EXPECT_FALSE(standin::spooler::GetData("Desk", "Value"));

  // With the printer gone, nothing uses the driver any more. Naming the environment reaches the
  // same driver that the null environment did.
  EXPECT_TRUE(DeletePrinterDriverA(nullptr, const_cast<LPSTR>("Windows NT x86"), const_cast<LPSTR>("Test Driver")));
  EXPECT_FALSE(standin::spooler::FindDriver("Test Driver"));
  // Deleting the driver removes its record and leaves its files in place.
  EXPECT_TRUE(MachineFileExists(kVersion + "\\DRV.DLL"));
  EXPECT_FALSE(DeletePrinterDriverA(nullptr, nullptr, const_cast<LPSTR>("Test Driver")));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_UNKNOWN_PRINTER_DRIVER));
}

TEST_F(SpoolerInstallTest, PrintProcessors) {
  auto add = [](const char* file, const char* name) {
    return AddPrintProcessorA(nullptr, const_cast<LPSTR>("Windows NT x86"), const_cast<LPSTR>(file),
                              const_cast<LPSTR>(name));
  };
  // The file is not in the processors' folder yet, and that is reported as a missing module.
  EXPECT_FALSE(add("ZBPROC.DLL", "Zembrik Journal"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
  WriteMachineFile("C:\\WINDOWS\\TEMP\\ZBPROC.DLL", "elsewhere");
  // A file that exists elsewhere does not help, even when given by its full path.
  EXPECT_FALSE(add("C:\\WINDOWS\\TEMP\\ZBPROC.DLL", "Zembrik Journal"));
  WriteMachineFile(kProcessors + "\\ZBPROC.DLL", "processor");
  EXPECT_TRUE(add("ZBPROC.DLL", "Zembrik Journal"));
  // Processor names are compared without regard to case, so this counts as the same one.
  EXPECT_FALSE(add("ZBPROC.DLL", "zembrik journal"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PRINT_PROCESSOR_ALREADY_INSTALLED));
  // WinPrint is installed from the start: no file was written for it, yet it is reported as
  // present.
  EXPECT_FALSE(add("WINPRINT.DLL", "WinPrint"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PRINT_PROCESSOR_ALREADY_INSTALLED));

  // A printer can be switched only to an installed processor.
  standin::spooler::Printer printer;
  printer.name = "Desk";
  // The store accepts a processor that was never installed, which gives the printer a value
  // SetPrinter would refuse as a new choice.
  printer.printProcessor = "Gone";
  ASSERT_TRUE(standin::spooler::AddPrinter(printer));
  HANDLE h = Open("Desk", PRINTER_ALL_ACCESS);
  // The other fields stay null. The calls below still succeed, and the printer is found afterwards
  // under its old name.
  PRINTER_INFO_2A info = {};
  info.pPrintProcessor = const_cast<LPSTR>("Other");
  EXPECT_FALSE(SetPrinterA(h, 2, reinterpret_cast<LPBYTE>(&info), 0));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_UNKNOWN_PRINTPROCESSOR));
  info.pPrintProcessor = const_cast<LPSTR>("Gone");  // the one it has stays acceptable
  EXPECT_TRUE(SetPrinterA(h, 2, reinterpret_cast<LPBYTE>(&info), 0));
  info.pPrintProcessor = const_cast<LPSTR>("Zembrik Journal");
  info.pDatatype = const_cast<LPSTR>("NT EMF 1.008");
  EXPECT_TRUE(SetPrinterA(h, 2, reinterpret_cast<LPBYTE>(&info), 0));
  EXPECT_EQ(standin::spooler::FindPrinter("Desk")->printProcessor, "Zembrik Journal");
  ClosePrinter(h);
}

TEST_F(SpoolerInstallTest, Monitors) {
  auto names = [] {
    // The count starts at 7 so that the zero after the failed call must have been written by it.
    DWORD needed = 0, returned = 7;
    EXPECT_FALSE(EnumMonitorsA(nullptr, 1, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(returned, 0u);
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(EnumMonitorsA(nullptr, 1, buffer.data(), needed, &needed, &returned));
    std::vector<std::string> out;
    // The names are copied into strings because the records point into a buffer that ends with the
    // lambda.
    for (DWORD i = 0; i < returned; ++i) out.push_back(reinterpret_cast<MONITOR_INFO_1A*>(buffer.data())[i].pName);
    return out;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"Local Port", "Standard TCP/IP Port", "USB Monitor"}));
  // Three monitors are there from the start, and an added one is listed behind them.
  standin::spooler::AddMonitor({"Zembrik Port", "zbmon.dll"});
  EXPECT_EQ(names().back(), "Zembrik Port");
  DWORD needed = 0, returned = 0;
  // An unsupported level is reported as such even with no buffer, where a valid level would report
  // the size.
  EXPECT_FALSE(EnumMonitorsA(nullptr, 2, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
}

TEST_F(SpoolerInstallTest, PrinterDataTypeOnAShortBufferAndDocumentProperties) {
  standin::spooler::Printer printer;
  printer.name = "Desk";
  ASSERT_TRUE(standin::spooler::AddPrinter(printer));
  const char16_t text[] = u"a longer text";
  // The store receives 28 bytes: thirteen characters and a terminator, two bytes each. The ANSI
  // caller is told 14, its own size.
  standin::spooler::SetData("Desk", "Text", REG_SZ, text, sizeof text);
  HANDLE h = Open("Desk", PRINTER_ALL_ACCESS);
  BYTE small[4];
  DWORD type = 0, needed = 0;
  // The type is delivered even though the data does not fit in four bytes.
  EXPECT_EQ(GetPrinterDataA(h, const_cast<LPSTR>("Text"), &type, small, sizeof small, &needed), DWORD(ERROR_MORE_DATA));
  EXPECT_EQ(type, DWORD(REG_SZ));
  EXPECT_EQ(needed, 14u);

  // Without a driver there is no library to ask; the call is journaled all the same, a
  // call on a handle that is no printer's is not.
  EXPECT_EQ(DocumentPropertiesA(nullptr, h, const_cast<LPSTR>("Desk"), nullptr, nullptr, DM_IN_PROMPT), -1);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_UNKNOWN_PRINTER_DRIVER));
  EXPECT_EQ(DocumentPropertiesA(nullptr, nullptr, nullptr, nullptr, nullptr, DM_IN_PROMPT), -1);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  auto calls = standin::spooler::ListDocumentPropertiesCalls();
  ASSERT_EQ(calls.size(), 1u);
  // The journal keeps the printer the handle belongs to apart from the device name passed as an
  // argument; here both are "Desk".
  EXPECT_EQ(calls[0].printer, "Desk");
  EXPECT_EQ(calls[0].device, "Desk");
  EXPECT_EQ(calls[0].mode, DWORD(DM_IN_PROMPT));
  ClosePrinter(h);
}

}  // namespace
