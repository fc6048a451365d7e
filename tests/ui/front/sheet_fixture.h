// Fixture of the sheet tests: the interface library loaded from the driver folder with
// the dialog, picture and resource libraries beside it, a printer "Office" of the
// XL 4500 whose current settings and configuration have been stored once, a count of
// every printer-data write by value name, and a check at the end that every heap,
// global block and library the sheets took was given back.
#pragma once

#include "support/ui_library.h"
#include "sheet_host.h"

#include <common/callback_access.h>
#include <common/printer_data.h>
#include <common/sheet_state.h>
#include <standin/memory.h>
#include <standin/spooler_hooks.h>
#include <standin/spooler_setup.h>
#include <standin/spooler_store.h>
#include <standin/system.h>
#include <win/document_properties.h>
#include <win/kernel.h>
#include <win/spooler.h>

#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace zbtest {

class SheetFixture : public InterfaceLibraryTest {
 protected:
  void SetUp() override {
    InterfaceLibraryTest::SetUp();
    InstallDialogLibraries();
    InstallPictureLibraries();
    documentSheets_ = Export<PFNPROPSHEETUI>("DrvDocumentPropertySheets");
    printerSheets_ = Export<PFNPROPSHEETUI>("DrvDevicePropertySheets");
    callBackAccess_ = Export<PFN_CallBackAccess>("CallBackAccess");
    ASSERT_TRUE(documentSheets_ && printerSheets_ && callBackAccess_);
    AddUiPrinter("Office", "Zembrik XL 4500");
    printer_ = OpenTestPrinter("Office");
    // The first sheet stores the printer's current settings and configuration.
    DOCUMENTPROPERTYHEADER header = DocumentHeader(DM_PROMPT);
    SheetHost warmUp(documentSheets_, LPARAM(&header), callBackAccess_);
    ASSERT_EQ(warmUp.Open(), 1);
    warmUp.Destroy();
    heaps_ = standin::memory::LiveHeaps();
    globals_ = standin::memory::UsageOf(standin::memory::Kind::Global).liveBlocks;
    standin::spooler::SetDataWriteHook([this](const std::string& name) -> DWORD {
      ++writes_[name];
      return 0;
    });
  }
  void TearDown() override {
    standin::spooler::SetDataWriteHook(nullptr);
    standin::memory::FailAllocationAfter(-1);
    EXPECT_EQ(standin::memory::LiveHeaps(), heaps_);
    EXPECT_EQ(standin::memory::UsageOf(standin::memory::Kind::Global).liveBlocks, globals_);
    for (const char* module : {"ZBQRN4DU.DLL", "ZBQRN4DL.DLL", "ZBQRN4BT.DLL", "ZBQRN4B1.DLL"})
      EXPECT_EQ(GetModuleHandleA(module), nullptr) << module;
    InterfaceLibraryTest::TearDown();
  }

  DOCUMENTPROPERTYHEADER DocumentHeader(DWORD mode, DEVMODEW* output = nullptr, DEVMODEW* input = nullptr) {
    DOCUMENTPROPERTYHEADER h{};
    h.cbSize = sizeof h;
    h.hPrinter = printer_;
    h.pszPrinterName = name_.data();
    h.pdmIn = input;
    h.pdmOut = output;
    h.fMode = mode;
    return h;
  }
  DEVICEPROPERTYHEADER PrinterHeader(WORD flags = 0) {
    DEVICEPROPERTYHEADER h{};
    h.cbSize = sizeof h;
    h.Flags = flags;
    h.hPrinter = printer_;
    h.pszPrinterName = name_.data();
    return h;
  }

  std::unique_ptr<SheetHost> DocumentHost(DOCUMENTPROPERTYHEADER* header) {
    return std::make_unique<SheetHost>(documentSheets_, LPARAM(header), callBackAccess_);
  }
  std::unique_ptr<SheetHost> PrinterHost(DEVICEPROPERTYHEADER* header) {
    return std::make_unique<SheetHost>(printerSheets_, LPARAM(header), callBackAccess_);
  }

  // The fixture dialog library in place of the family's.
  void UseFixtureDialogs() { InstallDouble("pages/ZBQRN4DU.DLL", standin::kDriverFolder, "ZBQRN4DU.DLL"); }

  std::optional<DriverDevmode> StoredDevmode(const std::string& printer = "Office") {
    auto value = standin::spooler::GetData(printer, printer_data::kCurrentDevmode);
    if (!value || value->data.size() != sizeof(DriverDevmode)) return std::nullopt;
    DriverDevmode dm;
    memcpy(&dm, value->data.data(), sizeof dm);
    return dm;
  }
  std::optional<DWORD> StoredDword(const char* name) {
    auto value = standin::spooler::GetData("Office", name);
    if (!value || value->data.size() != sizeof(DWORD)) return std::nullopt;
    DWORD v;
    memcpy(&v, value->data.data(), sizeof v);
    return v;
  }
  int Writes(const char* name) { return writes_.count(name) ? writes_[name] : 0; }

  PFNPROPSHEETUI documentSheets_ = nullptr;
  PFNPROPSHEETUI printerSheets_ = nullptr;
  PFN_CallBackAccess callBackAccess_ = nullptr;
  HANDLE printer_ = nullptr;
  std::u16string name_ = u"Office";
  std::map<std::string, int> writes_;
  int64_t heaps_ = 0, globals_ = 0;
};

}  // namespace zbtest
