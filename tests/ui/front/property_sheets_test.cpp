// The document and printer sheets' callbacks of the loaded interface library, driven as
// the common property-sheet library drives them, with the pages' apply protocol played
// on the sheet's state: what INIT builds and loads, the stored defaults, the models
// without a configuration, the OEM's drivers, the dialog library's pages (missing,
// refused), the libraries' folders, bad reasons and headers, and a failure at every
// allocation.
#include "sheet_fixture.h"

#include <ui/settings/model_tables.h>

#include <cstdio>
#include <vector>

namespace {

using zbtest::SheetHost;

enum class Script { Cancel, Ok, ApplyCancel, ApplyOk };

class PropertySheetsTest : public zbtest::SheetFixture {
 protected:
  // Two pages are shown; the first changes the copies before the script runs.
  void Play(SheetHost& host, Script script) {
    host.ShowPages(2);
    reinterpret_cast<NumericSetting*>(host.State()->settingIndex[3])->current = 4;
    switch (script) {
      case Script::Cancel: break;
      case Script::Ok: host.Press(true); break;
      case Script::ApplyCancel: host.Press(false); break;
      case Script::ApplyOk: host.Press(false); host.Press(true); break;
    }
  }
};

TEST_F(PropertySheetsTest, InitBuildsTheStateAndTheCaption) {
  DOCUMENTPROPERTYHEADER document = DocumentHeader(DM_PROMPT | DM_COPY);
  auto host = DocumentHost(&document);
  ASSERT_EQ(host->Open(), 1);
  SheetState* s = host->State();
  ASSERT_TRUE(IsValidSheetState(s));
  EXPECT_EQ(host->info_.Result, 0u);
  EXPECT_EQ(s->mayChange, 1u);
  EXPECT_EQ(s->isDocumentSheet, 1u);
  EXPECT_EQ(s->isPrinterSheet, 0u);
  EXPECT_EQ(s->comPropSheet, host->info_.hComPropSheet);
  EXPECT_EQ(std::vector<WORD>(s->pageFlags, s->pageFlags + 10), (std::vector<WORD>{1, 1, 1, 1, 1, 1, 1, 1, 3, 2}));
  EXPECT_NE(s->pictureLibrary, nullptr);
  EXPECT_NE(s->resourceLibrary, nullptr);
  EXPECT_NE(s->pfnPaintPrt, nullptr);
  EXPECT_NE(s->pfnManagePal, nullptr);
  EXPECT_NE(s->dialogLibrary, nullptr);
  EXPECT_EQ(host->pagesAdded_.size(), 7u);  // the model's pages, without the web page
  EXPECT_GT(s->settingsSize, 0u);
  EXPECT_EQ(s->settings->sheet, s);
  EXPECT_TRUE(IsFullDriverDevmode(s->defaultDevmode));
  EXPECT_EQ(memcmp(&s->savedPrinterConfig.words[0], &s->printerConfig.words[0], 4), 0);
  EXPECT_EQ(s->dataWriteFailed, 0u);
  EXPECT_EQ(host->headerResult_, 1);
  EXPECT_EQ(host->header_.Flags, PSUIHDRF_PROPTITLE);
  EXPECT_EQ(standin::WideFrom(host->header_.pTitle), u"Office");
  EXPECT_EQ(host->header_.hInst, library_);
  EXPECT_EQ(host->header_.IconID, 64063u);
  host->Destroy();

  DEVICEPROPERTYHEADER device = PrinterHeader(DPS_NOPERMISSION);
  auto printer = PrinterHost(&device);
  ASSERT_EQ(printer->Open(), 1);
  s = printer->State();
  EXPECT_EQ(s->mayChange, 0u);
  EXPECT_EQ(s->isDocumentSheet, 0u);
  EXPECT_EQ(s->isPrinterSheet, 1u);
  EXPECT_EQ(std::vector<WORD>(s->pageFlags, s->pageFlags + 10), (std::vector<WORD>{1, 1, 2, 0, 0, 0, 0, 0, 0, 0}));
  printer->Destroy();

  document = DocumentHeader(DM_PROMPT | DM_NOPERMISSION);
  document.pszPrinterName = nullptr;
  host = DocumentHost(&document);
  ASSERT_EQ(host->Open(), 1);
  EXPECT_EQ(host->State()->mayChange, 0u);
  EXPECT_EQ(standin::WideFrom(host->header_.pTitle), u"");
  host->Destroy();
}

TEST_F(PropertySheetsTest, StoredDefaultsCountOnlyWholeAndWithADescription) {
  // The printer's stored defaults and configuration replace the model's only with the
  // configuration description beside them, and only as whole records.
  DriverDevmode defaults = *StoredDevmode();
  defaults.pub.dmCopies = 7;
  standin::spooler::SetData("Office", printer_data::kCurrentDefaultDevmode, REG_BINARY, &defaults, sizeof defaults);
  PrinterConfigRecord config{};
  config.words[0] = 1;
  config.words[2] = 0xABCD;
  standin::spooler::SetData("Office", printer_data::kPrinterConfig, REG_BINARY, &config, sizeof config);
  struct Case {
    bool description;
    size_t defaultsBytes;
    bool taken;
  };
  for (const Case& c : {Case{false, sizeof defaults, false}, Case{true, sizeof defaults, true},
                        Case{true, sizeof defaults - 4, false}}) {
    if (c.description)
      standin::spooler::SetData("Office", printer_data::kDcdShortDesc, REG_BINARY, "Desc", 4);
    standin::spooler::SetData("Office", printer_data::kCurrentDefaultDevmode, REG_BINARY, &defaults, c.defaultsBytes);
    DOCUMENTPROPERTYHEADER document = DocumentHeader(DM_PROMPT);
    auto host = DocumentHost(&document);
    ASSERT_EQ(host->Open(), 1);
    EXPECT_EQ(host->State()->defaultDevmode->pub.dmCopies, c.taken ? 7 : 1) << c.description << c.defaultsBytes;
    host->Destroy();
    DEVICEPROPERTYHEADER device = PrinterHeader();
    auto printer = PrinterHost(&device);
    ASSERT_EQ(printer->Open(), 1);
    EXPECT_EQ(printer->State()->defaultPrinterConfig.words[1] == 0xABCD, c.description) << c.description;
    printer->Destroy();
  }
}

TEST_F(PropertySheetsTest, AModelWithoutConfigurationLoadsNoPictureAndStoresNoConfiguration) {
  DriverDevmode record = *StoredDevmode();
  record.priv.pdModel.w[kMwFamily] = kNoPrinterConfigClass;
  standin::spooler::SetData("Office", printer_data::kCurrentDevmode, REG_BINARY, &record, sizeof record);
  DOCUMENTPROPERTYHEADER document = DocumentHeader(DM_UPDATE | DM_PROMPT);
  auto host = DocumentHost(&document);
  ASSERT_EQ(host->Open(), 1);
  SheetState* s = host->State();
  EXPECT_EQ(s->deviceClass, kNoPrinterConfigClass);
  EXPECT_EQ(s->pictureLibrary, nullptr);
  EXPECT_EQ(s->resourceLibrary, nullptr);
  writes_.clear();
  Play(*host, Script::ApplyOk);
  host->Destroy();
  EXPECT_EQ(Writes(printer_data::kPrinterConfig), 0);
  EXPECT_EQ(Writes(printer_data::kCurrentDevmode), 2);
  EXPECT_EQ(host->resultsWhileOpen_, (std::vector<LRESULT>{CPSUI_OK}));
}

TEST_F(PropertySheetsTest, TheSoftwareSwitchIsThePrintersExceptForTheOemsDrivers) {
  AddUiPrinter("Partner", "Ovix Laser 12");
  HANDLE partner = OpenTestPrinter("Partner");
  // Every write of the switch fails, so that the value stored here is the one the sheet
  // reads (the configuration data applied when the settings are read writes it too).
  standin::spooler::SetDataWriteHook([](const std::string& name) -> DWORD {
    return name == printer_data::kSwEnable ? DWORD(ERROR_ACCESS_DENIED) : 0;
  });
  for (const char* name : {"Office", "Partner"}) {
    BYTE stored = 2;
    standin::spooler::SetData(name, printer_data::kSwEnable, REG_BINARY, &stored, 1);
    DOCUMENTPROPERTYHEADER document = DocumentHeader(DM_PROMPT);
    document.hPrinter = std::string(name) == "Office" ? printer_ : partner;
    auto host = DocumentHost(&document);
    ASSERT_EQ(host->Open(), 1) << name;
    BYTE kept = host->State()->devmode->priv.pdSoftwareEnable;
    if (std::string(name) == "Office") {
      EXPECT_EQ(kept, 2) << name;
    } else {
      EXPECT_NE(kept, 2) << name;
    }
    EXPECT_EQ(host->State()->dataWriteFailed, 1u);
    host->Destroy();
  }
}

TEST_F(PropertySheetsTest, APlainUsersSheetOpensWithItsWritesRefused) {
  standin::spooler::SetPlainUser("Office", true);
  DEVICEPROPERTYHEADER device = PrinterHeader(DPS_NOPERMISSION);
  auto host = PrinterHost(&device);
  ASSERT_EQ(host->Open(), 1);
  EXPECT_EQ(host->State()->mayChange, 0u);
  EXPECT_EQ(host->State()->dataWriteFailed, 1u);
  EXPECT_EQ(host->State()->adminAccess, 0u);
  host->Destroy();
}

TEST_F(PropertySheetsTest, TheDialogLibrarysPagesAreAddedOrTheSheetFails) {
  UseFixtureDialogs();
  DOCUMENTPROPERTYHEADER document = DocumentHeader(DM_PROMPT);
  auto host = DocumentHost(&document);
  ASSERT_EQ(host->Open(), 1);
  EXPECT_EQ(host->pagesAdded_.size(), 2u);
  EXPECT_NE(host->State()->dialogLibrary, nullptr);
  host->Destroy();

  // A page the sheet refuses fails INIT, which frees what it made.
  for (bool printerSheet : {false, true}) {
    DEVICEPROPERTYHEADER device = PrinterHeader();
    auto refused = printerSheet ? PrinterHost(&device) : DocumentHost(&document);
    refused->refusePages_ = true;
    EXPECT_EQ(refused->Open(), -1);
  }

  // Without the dialog library no state can be made: its tray names are needed first.
  std::remove(standin::MapPath(std::string(standin::kDriverFolder) + "\\ZBQRN4DU.DLL").c_str());
  host = DocumentHost(&document);
  EXPECT_EQ(host->Open(), -1);
}

TEST_F(PropertySheetsTest, LibrariesAreTakenFromTheirFoldersOnly) {
  // The picture and resource libraries only from the interface library's folder: not
  // from wherever a search by name would find them first.
  for (const char* file : {"ZBQRN4BT.DLL", "ZBQRN4B1.DLL"}) {
    std::string driverFolder = std::string(standin::kDriverFolder) + "\\" + file;
    std::rename(standin::MapPath(driverFolder).c_str(),
                standin::MapPath(std::string(standin::kSystemFolder) + "\\" + file).c_str());
  }
  DOCUMENTPROPERTYHEADER document = DocumentHeader(DM_PROMPT);
  auto host = DocumentHost(&document);
  ASSERT_EQ(host->Open(), 1);
  EXPECT_EQ(host->State()->pictureLibrary, nullptr);
  EXPECT_EQ(host->State()->resourceLibrary, nullptr);
  EXPECT_EQ(host->State()->pfnPaintPrt, nullptr);
  host->Destroy();

  // The common property-sheet library only from the system folder.
  InstallDouble("COMPSTUI.DLL", standin::kDriverFolder, "COMPSTUI.DLL");
  auto properties = Export<LONG(WINAPI*)(HWND, HANDLE, LPWSTR, DEVMODEW*, DEVMODEW*, DWORD)>("DrvDocumentProperties");
  DriverDevmode out;
  EXPECT_NE(properties(nullptr, printer_, name_.data(), &out.pub, nullptr, DM_PROMPT | DM_COPY), IDOK);
  EXPECT_FALSE(MachineFileExists("C:\\WINDOWS\\TEMP\\compstui.txt"));
  InstallDouble("COMPSTUI.DLL", standin::kSystemFolder, "COMPSTUI.DLL");
  EXPECT_EQ(properties(nullptr, printer_, name_.data(), &out.pub, nullptr, DM_PROMPT | DM_COPY), IDOK);
  EXPECT_TRUE(MachineFileExists("C:\\WINDOWS\\TEMP\\compstui.txt"));
}

TEST_F(PropertySheetsTest, TheEntryAnswersOnlyAttachAndDetach) {
  auto entry = Export<PFN_ModuleEntry>("DllInitialize");
  ASSERT_NE(entry, nullptr);
  for (DWORD reason : {2u, 3u, 7u}) EXPECT_EQ(entry(library_, reason, nullptr), FALSE) << reason;
}

TEST_F(PropertySheetsTest, BadHeadersStatesAndReasonsAreRefused) {
  EXPECT_EQ(documentSheets_(nullptr, 0), -1);
  EXPECT_EQ(printerSheets_(nullptr, 0), -1);
  PROPSHEETUI_INFO info{};
  info.cbSize = sizeof info;
  EXPECT_EQ(documentSheets_(&info, 0), -1);
  EXPECT_EQ(printerSheets_(&info, 0), -1);
  // A later reason whose state fails the self test touches nothing.
  DOCUMENTPROPERTYHEADER document = DocumentHeader(DM_PROMPT | DM_UPDATE);
  SheetState fake;
  memset(&fake, 0, sizeof fake);
  fake.self = &fake;
  info.lParamInit = LPARAM(&document);
  info.UserData = ULONG_PTR(&fake);
  for (WORD reason : {PROPSHEETUI_REASON_GET_INFO_HEADER, PROPSHEETUI_REASON_SET_RESULT, PROPSHEETUI_REASON_DESTROY}) {
    info.Reason = reason;
    EXPECT_EQ(documentSheets_(&info, 0), -1) << reason;
  }
  // A reason outside 0 to 3, and records missing where a reason needs one.
  auto host = DocumentHost(&document);
  ASSERT_EQ(host->Open(), 1);
  host->info_.Reason = 7;
  EXPECT_EQ(documentSheets_(&host->info_, 0), -1);
  host->info_.Reason = PROPSHEETUI_REASON_SET_RESULT;
  EXPECT_EQ(documentSheets_(&host->info_, 0), -1);
  host->info_.Reason = PROPSHEETUI_REASON_GET_INFO_HEADER;
  EXPECT_EQ(documentSheets_(&host->info_, 0), -1);
  // A cancelled result stores nothing and is handed back.
  SETRESULT_INFO cancelled{sizeof cancelled, 0, nullptr, CPSUI_CANCEL};
  host->State()->unsavedChanges = 1;
  writes_.clear();
  host->info_.Reason = PROPSHEETUI_REASON_SET_RESULT;
  EXPECT_EQ(documentSheets_(&host->info_, LPARAM(&cancelled)), 1);
  EXPECT_EQ(host->info_.Result, ULONG_PTR(CPSUI_CANCEL));
  EXPECT_EQ(Writes(printer_data::kCurrentDevmode), 0);
  host->State()->unsavedChanges = 0;
  host->Destroy();
}

TEST_F(PropertySheetsTest, AFailedAllocationAtAnyStepOfInitLeavesNothingBehind) {
  UseFixtureDialogs();
  for (bool printerSheet : {false, true}) {
    int failures = 0;
    for (int64_t n = 0;; ++n) {
      DOCUMENTPROPERTYHEADER document = DocumentHeader(DM_PROMPT | DM_UPDATE);
      DEVICEPROPERTYHEADER device = PrinterHeader();
      auto host = printerSheet ? PrinterHost(&device) : DocumentHost(&document);
      standin::memory::FailAllocationAfter(n);
      LONG opened = host->Open();
      standin::memory::FailAllocationAfter(-1);
      if (opened == 1) {
        host->Destroy();
        break;
      }
      ++failures;
      EXPECT_EQ(opened, -1) << n;
      EXPECT_EQ(standin::memory::LiveHeaps(), heaps_) << n;
      EXPECT_EQ(standin::memory::UsageOf(standin::memory::Kind::Global).liveBlocks, globals_) << n;
      for (const char* module : {"ZBQRN4DU.DLL", "ZBQRN4BT.DLL", "ZBQRN4B1.DLL"})
        EXPECT_EQ(GetModuleHandleA(module), nullptr) << module << " " << n;
      ASSERT_LT(n, 2000);
    }
    EXPECT_GT(failures, 10) << printerSheet;
  }
}

}  // namespace
