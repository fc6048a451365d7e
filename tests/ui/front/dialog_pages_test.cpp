// The family's dialog library's pages on the interface library's sheets: the apply
// protocol of the pages (made as the sheet makes them, with the sheet's state), help,
// and the sheets opened through the spooler with the common property-sheet library,
// driven by an input script: Apply commits once when the last shown page has applied,
// OK through the document pages only marks the changes, a refused page fails the sheet.
#include "sheet_fixture.h"

#include <standin/input_script.h>
#include <standin/machine_settings.h>
#include <standin/window.h>
#include <win/dialog.h>
#include <win/help.h>
#include <win/propsheet.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using zbtest::SheetHost;

constexpr WORD kStatusMonitorSetting = 86;

class DialogPagesTest : public zbtest::SheetFixture {
 protected:
  void TearDown() override {
    for (HWND page : pages_) DestroyWindow(page);
    if (parent_) DestroyWindow(parent_);
    standin::ClearInputScript();
    standin::ClearHelpCalls();
    standin::SetMachineSetting("compstui.refuse_add", 0);
    EXPECT_EQ(standin::LiveWindows(), 0u);
    SheetFixture::TearDown();
  }

  // Makes a page as the sheet does: the template of the language library as a child
  // dialog, its procedure from the dialog library, the page record with the state.
  HWND MakePage(SheetState* sheet, const char* procedure, WORD templateId) {
    if (!parent_) parent_ = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    auto proc = reinterpret_cast<DLGPROC>(reinterpret_cast<void*>(GetProcAddress(sheet->dialogLibrary, procedure)));
    EXPECT_NE(proc, nullptr) << procedure;
    PROPSHEETPAGEW record{};
    record.dwSize = PROPSHEETPAGEW_V2_SIZE;
    record.lParam = LPARAM(sheet);
    HWND page = CreateDialogParamW(GetModuleHandleA("ZBQRN4DL.DLL"), MAKEINTRESOURCEW(templateId), parent_, proc,
                                   LPARAM(&record));
    EXPECT_NE(page, nullptr) << procedure;
    pages_.push_back(page);
    return page;
  }
  LRESULT Notify(HWND page, UINT code, LPARAM lParam) {
    PSHNOTIFY n{{parent_, 0, code}, lParam};
    SendMessageW(page, WM_NOTIFY, 0, LPARAM(&n));
    return GetWindowLongW(page, DWL_MSGRESULT);
  }
  void Press(bool ok) {
    for (HWND page : pages_) EXPECT_EQ(Notify(page, PSN_APPLY, ok ? 1 : 0), PSNRET_NOERROR);
  }

  HWND parent_ = nullptr;
  std::vector<HWND> pages_;
};

struct Page {
  const char* procedure;
  WORD templateId;
};
constexpr Page kSetup{"SetupDlgProc", 5002}, kPaper{"PaperDlgProc", 5006}, kGraphics{"GraphicsDlgProc", 5011},
    kFont{"FontDlgProc", 5015}, kConfigurations{"CnfgDlgProc", 5041}, kAbout{"AboutDlgProc", 5000},
    kDevice{"DeviceDlgProc", 5021}, kUserCustomisation{"UserCustDlgProc", 5022};

TEST_F(DialogPagesTest, ThePagesCommitTogether) {
  struct Case {
    const char* what;
    bool printerSheet;
    std::vector<Page> pages;
    bool ok;
    size_t commits;
    DWORD sheetResult, unsaved;  // afterwards; the printer sheet's result stores at once
  } cases[] = {
      {"document Apply, four pages", false, {kSetup, kPaper, kGraphics, kFont}, false, 1, 1, 1},
      {"document OK, four pages", false, {kSetup, kPaper, kGraphics, kFont}, true, 0, 1, 1},
      {"document Apply with About", false, {kSetup, kAbout}, false, 1, 1, 1},
      {"Configurations on Apply", false, {kConfigurations}, false, 1, 0, 0},
      {"Configurations on OK", false, {kConfigurations}, true, 1, 0, 0},
      {"printer OK", true, {kDevice, kUserCustomisation, kAbout}, true, 1, 1, 0},
      {"printer Apply", true, {kDevice, kUserCustomisation, kAbout}, false, 1, 1, 0},
  };
  for (const Case& c : cases) {
    DOCUMENTPROPERTYHEADER document = DocumentHeader(DM_PROMPT);
    DEVICEPROPERTYHEADER device = PrinterHeader();
    auto host = c.printerSheet ? PrinterHost(&device) : DocumentHost(&document);
    ASSERT_EQ(host->Open(), 1) << c.what;
    SheetState* s = host->State();
    ASSERT_NE(s->dialogLibrary, nullptr);
    for (const Page& p : c.pages) MakePage(s, p.procedure, p.templateId);
    EXPECT_EQ(c.printerSheet ? s->prtPageCount : s->docPageCount, c.pages.size()) << c.what;
    EXPECT_EQ(c.printerSheet ? s->docPageCount : s->prtPageCount, 0u) << c.what;
    // A change the commit must carry over.
    reinterpret_cast<NumericSetting*>(s->settingIndex[3])->current = 4;
    s->printerConfig.words[1] = 0x5A5A;
    writes_.clear();
    Press(c.ok);
    EXPECT_EQ(host->resultsWhileOpen_.size(), c.commits) << c.what;
    EXPECT_EQ(s->sheetResult, c.sheetResult) << c.what;
    EXPECT_EQ(s->unsavedChanges, c.unsaved) << c.what;
    EXPECT_EQ(s->docApplyCount + s->prtApplyCount, 0) << c.what;
    if (c.commits) {
      EXPECT_EQ(memcmp(s->savedSettings, s->settings, s->settingsSize), 0) << c.what;
      EXPECT_EQ(s->savedPrinterConfig.words[1], 0x5A5Au) << c.what;
      // The switch goes with the commit where the model has the status-monitor setting.
      EXPECT_EQ(Writes(printer_data::kSwEnable), s->settingIndex[kStatusMonitorSetting] ? 1 : 0) << c.what;
      // The printer sheet's result stores the configuration once more.
      EXPECT_EQ(Writes(printer_data::kPrinterConfig), c.printerSheet ? 2 : 1) << c.what;
    } else {
      EXPECT_NE(memcmp(s->savedSettings, s->settings, s->settingsSize), 0) << c.what;
      EXPECT_EQ(Writes(printer_data::kPrinterConfig), 0) << c.what;
    }
    for (HWND page : pages_) DestroyWindow(page);
    pages_.clear();
    host->Destroy();
  }
}

TEST_F(DialogPagesTest, HelpOpensTheHelpFile) {
  DOCUMENTPROPERTYHEADER document = DocumentHeader(DM_PROMPT);
  auto host = DocumentHost(&document);
  ASSERT_EQ(host->Open(), 1);
  HWND page = MakePage(host->State(), kPaper.procedure, kPaper.templateId);
  standin::ClearHelpCalls();
  Notify(page, PSN_HELP, 0);
  auto calls = standin::RecordedHelpCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].command, HELP_FINDER);
  EXPECT_EQ(standin::Utf8ToWide(calls[0].file), standin::WideFrom(host->State()->helpFile));
  EXPECT_EQ(host->State()->helpOpened, 1u);
  DestroyWindow(page);
  pages_.clear();
  host->Destroy();
}

// Marks every page of the active sheet changed, as a page does after a change.
BOOL CALLBACK MarkChanged(HWND child, LPARAM frame) {
  SendMessageW(HWND(frame), PSM_CHANGED, WPARAM(child), 0);
  return TRUE;
}
std::string g_picture;
void CALLBACK ChangeAll(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  HWND frame = GetActiveWindow();
  EnumChildWindows(frame, MarkChanged, LPARAM(frame));
  if (!g_picture.empty()) standin::SaveWindowPng(frame, g_picture);
}

TEST_F(DialogPagesTest, TheSheetsThroughTheSpooler) {
  struct Case {
    const char* what;
    bool printerSheet;
    const char* script;
    int printerConfig;  // writes of the configuration: one per commit and one per store
    LONG answer;
  } cases[] = {
      // Four pages shown: Apply commits once (configuration and switch), its result
      // stores the configuration again; Cancel then leaves it.
      {"document Apply", false, "page 2\npage 3\npage 4\nwait 100\npress apply\npress cancel\n", 2, IDOK},
      // OK: the pages only mark the changes; the sheet stores them as it closes.
      {"document OK", false, "page 2\npage 3\npage 4\nwait 100\npress ok\n", 1, IDOK},
      {"printer OK", true, "page 2\npage 3\nwait 100\npress ok\n", 2, TRUE},
      {"printer Apply", true, "page 2\npage 3\nwait 100\npress apply\npress cancel\n", 2, TRUE},
  };
  for (const Case& c : cases) {
    std::string error;
    ASSERT_TRUE(standin::LoadInputScript(c.script, &error)) << error;
    // The sheet as it is at Apply or OK, kept where ZB_PICTURES says.
    const char* pictures = std::getenv("ZB_PICTURES");
    g_picture = (pictures ? std::string(pictures) : root_) + "/" + c.what + ".png";
    SetTimer(nullptr, 0, 50, ChangeAll);
    writes_.clear();
    LONG answer = c.printerSheet ? LONG(PrinterProperties(nullptr, printer_))
                                 : DocumentPropertiesW(nullptr, printer_, name_.data(), nullptr, nullptr,
                                                       DM_PROMPT | DM_UPDATE);
    EXPECT_EQ(standin::InputScriptErrors(), std::vector<standin::ScriptEvent>()) << c.what;
    EXPECT_EQ(answer, c.answer) << c.what;
    EXPECT_EQ(Writes(printer_data::kPrinterConfig), c.printerConfig) << c.what;
    EXPECT_TRUE(std::filesystem::exists(g_picture)) << c.what;
    standin::ClearInputScript();
  }
}

TEST_F(DialogPagesTest, ARefusedPageFailsTheSheetBeforeAnyPageRuns) {
  for (int refused : {1, 3}) {
    standin::SetMachineSetting("compstui.refuse_add", refused);
    standin::ClearHelpCalls();
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, name_.data(), nullptr, nullptr, DM_PROMPT), -1) << refused;
    EXPECT_EQ(standin::LiveWindows(), 0u);
    // No page was made, so no page procedure ran on the state that INIT freed.
    for (const std::string& fault : standin::WindowFaults())
      EXPECT_EQ(fault.find("ZBQRN4DU"), std::string::npos) << fault;
    EXPECT_EQ(standin::RecordedHelpCalls().size(), 0u);
  }
}

}  // namespace
