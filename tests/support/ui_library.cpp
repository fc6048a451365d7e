/*
 * Gives each test a running interface library on a fresh machine and undoes that afterwards. SetUp
 * copies the library into the driver folder and loads that copy; the path it stores later becomes
 * the configuration file of the drivers AddUiPrinter registers. Handles opened through
 * OpenTestPrinter collect in printers_, which TearDown closes before unloading the library. The
 * remaining helpers place further files on the machine.
 */
#include "ui_library.h"

#include <standin/code_pages.h>
#include <standin/kernel_object.h>
#include <standin/messagebox.h>
#include <standin/spooler_store.h>
#include <standin/system.h>
#include <win/spooler.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace zbtest {

void InterfaceLibraryTest::SetUp() {
  MachineTest::SetUp();
  standin::ClearMessageBoxes();
  libraryPath_ = InstallDriverFile("ZBQRN4DA.DLL");
  InstallDriverFile("ZBQRN4D$.INI");
  library_ = LoadLibraryA(libraryPath_.c_str());
  ASSERT_NE(library_, nullptr) << "cannot load " << libraryPath_;
}

// Runs even when the load in SetUp failed, hence the check of library_. The base class goes last,
// as its SetUp went first.
void InterfaceLibraryTest::TearDown() {
  for (HANDLE p : printers_) ClosePrinter(p);
  printers_.clear();
  if (library_) FreeLibrary(library_);
  library_ = nullptr;
  standin::ClearMessageBoxes();
  standin::ResetValidCodePages();
  standin::SetActiveCodePage(1252);
  standin::SetUserLocale(standin::UserLocale{});
  MachineTest::TearDown();
}

// Needs SetUp first, for libraryPath_. The driver is added before the printer that names it.
// ZBQRN4DU.DLL is listed here but copied by InstallDialogLibraries.
std::string InterfaceLibraryTest::AddUiPrinter(const std::string& printerName, const std::string& driverName) {
  standin::spooler::Driver driver;
  driver.name = driverName;
  driver.driverPath = InstallDriverFile("ZBQRN4DD.DLL");
  InstallDriverFile("ZBQRN4F0.DFM");
  driver.configFile = libraryPath_;
  driver.dataFile = std::string(standin::kDriverFolder) + "\\ZBQRN4DA.DLL";
  driver.helpFile = std::string(standin::kDriverFolder) + "\\ZBQRN4DA.HLP";
  driver.dependentFiles = {std::string(standin::kDriverFolder) + "\\ZBQRN4DU.DLL",
                           std::string(standin::kDriverFolder) + "\\ZBQRN4D$.INI"};
  EXPECT_TRUE(standin::spooler::AddDriver(driver));
  standin::spooler::Printer printer;
  printer.name = printerName;
  printer.driver = driverName;
  printer.port = "LPT1:";
  EXPECT_TRUE(standin::spooler::AddPrinter(printer));
  return printerName;
}

HANDLE InterfaceLibraryTest::OpenTestPrinter(const std::string& printerName) {
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSA defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  EXPECT_TRUE(OpenPrinterA(const_cast<LPSTR>(printerName.c_str()), &printer, &defaults));
  // A failed open returns null and leaves nothing for TearDown to close.
  if (printer) printers_.push_back(printer);
  return printer;
}

void InterfaceLibraryTest::InstallDialogLibraries(bool withLanguageLibrary) {
  InstallDriverFile("ZBQRN4DU.DLL");
  if (withLanguageLibrary) InstallDriverFile("ZBQRN4DL.DLL");
}

void InterfaceLibraryTest::InstallPictureLibraries() {
  InstallDriverFile("ZBQRN4BT.DLL");
  InstallDriverFile("ZBQRN4B1.DLL");
}

void InterfaceLibraryTest::InstallDouble(const std::string& builtName, const std::string& windowsFolder,
                                         const std::string& fileName) {
  std::string target = standin::MapPath(std::string_view(windowsFolder + "\\" + fileName));
  fs::create_directories(fs::path(target).parent_path());
  // The machine's own modules are links to the built files: the double replaces the link,
  // never what it points to.
  fs::remove(target);
  // Without an overwrite option copy_file fails on an existing target, so the removal above is
  // needed for plain files too.
  fs::copy_file(BinDir() + "/doubles/" + builtName, target);
}

}  // namespace zbtest
