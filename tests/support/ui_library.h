// Fixture for the printer interface library: a fresh machine with ZBQRN4DA.DLL and the
// driver INI template installed in its driver folder, the library loaded from there by
// the stand-in's loader, and printers that use it.
#pragma once

#include "machine.h"

#include <win/kernel.h>

#include <string>

namespace zbtest {

class InterfaceLibraryTest : public MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Adds a driver (the graphics driver and this library as its configuration file) and a
  // printer that uses it.
  std::string AddUiPrinter(const std::string& printerName, const std::string& driverName);
  // Opens a printer through the spooler stand-in; the fixture closes it.
  HANDLE OpenTestPrinter(const std::string& printerName);

  // An export of the loaded library, by name.
  template <class F>
  F Export(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library_, name)));
  }

  // Installs the dialog library ZBQRN4DU beside the interface library, with its language
  // library ZBQRN4DL unless `withLanguageLibrary` is false.
  void InstallDialogLibraries(bool withLanguageLibrary = true);

  // Installs the outside printer-picture and resource libraries ZBQRN4BT and ZBQRN4B1
  // beside the interface library.
  void InstallPictureLibraries();

  // Installs a test double (built under tests/) into a Windows folder under `fileName`.
  void InstallDouble(const std::string& builtName, const std::string& windowsFolder, const std::string& fileName);

  HMODULE library_ = nullptr;
  std::string libraryPath_;
  std::vector<HANDLE> printers_;
};

}  // namespace zbtest
