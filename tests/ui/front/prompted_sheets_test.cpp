// The document and printer sheets as a user sees them: opened through the spooler and the
// interface library's exports with a prompt, shown by the common property-sheet library
// with the fixture dialog library's pages, and driven by an input script. What each call
// answers for OK, Cancel and a sheet that cannot open; what each sheet stores for each
// way of closing it; and a user who may not change the printer.
#include "sheet_fixture.h"

#include <standin/input_script.h>
#include <standin/machine_settings.h>
#include <standin/window.h>

#include <filesystem>
#include <functional>
#include <vector>

namespace {

class PromptedSheetsTest : public zbtest::SheetFixture {
 protected:
  void SetUp() override {
    SheetFixture::SetUp();
    UseFixtureDialogs();
    drvDocumentProperties_ = Export<DrvDocumentPropertiesFn>("DrvDocumentProperties");
    drvAdvanced_ = Export<DrvAdvancedFn>("DrvAdvancedDocumentProperties");
    libraryPrinterProperties_ = Export<PrinterPropertiesFn>("PrinterProperties");
  }
  void TearDown() override {
    standin::ClearInputScript();
    EXPECT_EQ(standin::LiveWindows(), 0u);
    SheetFixture::TearDown();
  }
  void Script(const std::string& text) {
    std::string error;
    ASSERT_TRUE(standin::LoadInputScript(text, &error)) << error;
  }
  std::vector<standin::ScriptEvent> Errors() { return standin::InputScriptErrors(); }

  using DrvDocumentPropertiesFn = LONG(WINAPI*)(HWND, HANDLE, LPWSTR, DEVMODEW*, DEVMODEW*, DWORD);
  using DrvAdvancedFn = LONG(WINAPI*)(HWND, HANDLE, LPWSTR, DEVMODEW*, DEVMODEW*);
  using PrinterPropertiesFn = BOOL(WINAPI*)(HWND, HANDLE);
  DrvDocumentPropertiesFn drvDocumentProperties_ = nullptr;
  DrvAdvancedFn drvAdvanced_ = nullptr;
  PrinterPropertiesFn libraryPrinterProperties_ = nullptr;
};

// The sheet's frame while it is open, taken by a timer of the sheet's thread.
standin::WindowImage g_frame;
std::u16string g_caption;
std::string g_framePicture;
void CALLBACK TakeFrame(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  HWND frame = GetActiveWindow();
  WCHAR caption[64] = {};
  GetWindowTextW(frame, caption, 64);
  g_caption = caption;
  standin::CaptureWindow(frame, &g_frame);
  standin::SaveWindowPng(frame, g_framePicture);
}

TEST_F(PromptedSheetsTest, TheFrameShowsTheDialogLibrarysPagesUnderThePrintersName) {
  g_framePicture = root_ + "/document-sheet.png";
  Script("wait 100\npress ok\n");
  SetTimer(nullptr, 0, 50, TakeFrame);
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, name_.data(), nullptr, nullptr, DM_PROMPT), IDOK);
  EXPECT_EQ(g_caption, u"Office Properties");
  EXPECT_GT(g_frame.width, 0);
  EXPECT_TRUE(std::filesystem::exists(g_framePicture));
  EXPECT_EQ(Errors(), std::vector<standin::ScriptEvent>());
}

enum class Outcome { Ok, Cancel, Failed };

TEST_F(PromptedSheetsTest, WhatEachCallAnswersForOkCancelAndASheetThatCannotOpen) {
  DriverDevmode out, in = *StoredDevmode();
  std::vector<BYTE> ansi(sizeof(DriverDevmode) - 64);
  char ansiName[] = "Office";
  struct Call {
    const char* what;
    bool printerSheet;
    std::function<LONG()> run;
    LONG ok, cancel, failed;
  };
  const Call calls[] = {
      {"DocumentPropertiesW", false,
       [&] { return DocumentPropertiesW(nullptr, printer_, name_.data(), &out.pub, &in.pub, DM_PROMPT | DM_COPY | DM_MODIFY); },
       IDOK, IDCANCEL, -1},
      {"DocumentPropertiesA", false,
       [&] { return DocumentPropertiesA(nullptr, printer_, ansiName, reinterpret_cast<DEVMODEA*>(ansi.data()), nullptr, DM_PROMPT | DM_COPY); },
       IDOK, IDCANCEL, -1},
      {"DrvDocumentProperties", false,
       [&] { return drvDocumentProperties_(nullptr, printer_, name_.data(), &out.pub, nullptr, DM_PROMPT | DM_COPY); },
       IDOK, IDCANCEL, -1},
      {"DrvAdvancedDocumentProperties", false,
       [&] { return drvAdvanced_(nullptr, printer_, name_.data(), &out.pub, &in.pub); }, 1, 0, 0},
      {"AdvancedDocumentPropertiesW", false,
       [&] { return AdvancedDocumentPropertiesW(nullptr, printer_, name_.data(), &out.pub, &in.pub); }, 1, 0, 0},
      {"PrinterProperties of the spooler", true, [&] { return LONG(PrinterProperties(nullptr, printer_)); }, TRUE,
       FALSE, FALSE},
      {"PrinterProperties of the library", true, [&] { return LONG(libraryPrinterProperties_(nullptr, printer_)); },
       TRUE, FALSE, FALSE},
  };
  for (const Call& c : calls) {
    for (Outcome outcome : {Outcome::Ok, Outcome::Cancel, Outcome::Failed}) {
      standin::SetMachineSetting("fixture_dialogs.third_page", outcome == Outcome::Failed ? 1 : 0);
      Script(outcome == Outcome::Cancel ? "press cancel\n" : "press ok\n");
      LONG expected = outcome == Outcome::Ok ? c.ok : outcome == Outcome::Cancel ? c.cancel : c.failed;
      EXPECT_EQ(c.run(), expected) << c.what << " " << int(outcome);
      if (outcome != Outcome::Failed) {
        EXPECT_EQ(Errors(), std::vector<standin::ScriptEvent>()) << c.what;
      }
      standin::ClearInputScript();
    }
  }
}

enum class Script { Cancel, Ok, ApplyCancel, ApplyOk };

struct WriteCase {
  bool printerSheet;
  DWORD mode;  // document sheet: the mode flags besides DM_PROMPT
  bool withOutput;
  Script script;
  int currentDevmode, printerConfig, swEnable, dcd, confirmed;  // writes after the sheet's INIT
  bool outputCopied;
  LONG answer;
};

TEST_F(PromptedSheetsTest, WhatEachSheetStoresForEachWayOfClosingIt) {
  constexpr DWORD kStore = DM_UPDATE | DM_COPY;
  // The XL 4500 has the status-monitor setting, so each commit writes the switch too.
  const WriteCase cases[] = {
      // Document sheet, asked to update and copy the settings.
      {false, kStore, true, Script::Cancel, 0, 0, 1, 0, 0, false, IDCANCEL},
      {false, kStore, true, Script::Ok, 1, 1, 0, 1, 0, true, IDOK},
      {false, kStore, true, Script::ApplyCancel, 1, 2, 2, 1, 0, true, IDOK},
      // OK after Apply: the commit stored at SET_RESULT, and the pages' OK leaves
      // changes unsaved again, so DESTROY stores the same settings once more.
      {false, kStore, true, Script::ApplyOk, 2, 3, 1, 2, 0, true, IDOK},
      // Not asked to update or copy: only the software switch, and the commit's
      // configuration.
      {false, 0, true, Script::Ok, 0, 0, 1, 0, 0, false, IDOK},
      {false, 0, true, Script::ApplyOk, 0, 1, 2, 0, 0, false, IDOK},
      // Asked to update without an output record: stored, nothing copied.
      {false, DM_UPDATE, false, Script::Ok, 1, 1, 0, 1, 0, false, IDOK},
      // Printer sheet: every page commits, on OK too; never CurrentDevmode.
      {true, 0, false, Script::Cancel, 0, 0, 0, 0, 1, false, FALSE},
      {true, 0, false, Script::Ok, 0, 2, 1, 1, 1, false, TRUE},
      {true, 0, false, Script::ApplyCancel, 0, 2, 1, 1, 1, false, TRUE},
      {true, 0, false, Script::ApplyOk, 0, 4, 2, 2, 1, false, TRUE},
  };
  // The writes of the switch that a sheet's INIT makes, measured on a sheet closed at
  // once (the document sheet writes it once more when it closes without storing).
  auto initWrites = [&](bool printerSheet) {
    writes_.clear();
    Script("press cancel\n");
    if (printerSheet)
      PrinterProperties(nullptr, printer_);
    else
      DocumentPropertiesW(nullptr, printer_, name_.data(), nullptr, nullptr, DM_PROMPT);
    return Writes(printer_data::kSwEnable) - (printerSheet ? 0 : 1);
  };
  const int initDocument = initWrites(false), initPrinter = initWrites(true);
  for (const WriteCase& c : cases) {
    const char* endings[] = {"press cancel\n", "press ok\n", "press apply\npress cancel\n", "press apply\npress ok\n"};
    std::string what = std::string(c.printerSheet ? "printer sheet " : "document sheet ") + std::to_string(c.mode) +
                       " " + endings[int(c.script)];
    // Both pages shown, each changing its setting.
    Script(std::string(c.printerSheet ? "click 1110\npage 2\nclick 1111\n" : "click 1100\npage 2\nclick 1101\n") +
           endings[int(c.script)]);
    DriverDevmode output;
    memset(&output, 0xEE, sizeof output);
    writes_.clear();
    LONG answer = c.printerSheet ? LONG(PrinterProperties(nullptr, printer_))
                                 : DocumentPropertiesW(nullptr, printer_, name_.data(),
                                                       c.withOutput ? &output.pub : nullptr, nullptr, DM_PROMPT | c.mode);
    EXPECT_EQ(Errors(), std::vector<standin::ScriptEvent>()) << what;
    EXPECT_EQ(answer, c.answer) << what;
    EXPECT_EQ(Writes(printer_data::kCurrentDevmode), c.currentDevmode) << what;
    EXPECT_EQ(Writes(printer_data::kPrinterConfig), c.printerConfig) << what;
    EXPECT_EQ(Writes(printer_data::kSwEnable), (c.printerSheet ? initPrinter : initDocument) + c.swEnable) << what;
    EXPECT_EQ(Writes(printer_data::kDefDrvCfgData), c.dcd) << what;
    EXPECT_EQ(Writes(printer_data::kDcdPrtPropOk), c.confirmed) << what;
    if (c.printerSheet) {
      EXPECT_EQ(StoredDword(printer_data::kDcdPrtPropOk), DWORD(c.answer)) << what;
    }
    if (c.currentDevmode) {
      auto stored = StoredDevmode();
      ASSERT_TRUE(stored) << what;
      EXPECT_EQ(stored->pub.dmCopies, 4) << what;
      EXPECT_EQ(stored->pub.dmOrientation, DMORIENT_LANDSCAPE) << what;
    }
    if (c.printerSheet && c.printerConfig) {
      auto config = standin::spooler::GetData("Office", printer_data::kPrinterConfig);
      ASSERT_TRUE(config && config->data.size() == sizeof(PrinterConfigRecord)) << what;
      PrinterConfigRecord record;
      memcpy(&record, config->data.data(), sizeof record);
      EXPECT_EQ(record.words[2], 0x5A5Au) << what;
      EXPECT_EQ(record.words[3], 0x0102u) << what;
    }
    if (c.outputCopied) {
      EXPECT_TRUE(IsFullDriverDevmode(&output)) << what;
      EXPECT_EQ(output.pub.dmCopies, 4) << what;
      EXPECT_EQ(output.pub.dmOrientation, DMORIENT_LANDSCAPE) << what;
    } else {
      EXPECT_EQ(reinterpret_cast<BYTE*>(&output)[0], 0xEE) << what;
    }
    // Put the settings back for the next case.
    DriverDevmode reset = *StoredDevmode();
    reset.pub.dmCopies = 1;
    reset.pub.dmOrientation = DMORIENT_PORTRAIT;
    StampDevmodeCrc(&reset);
    standin::spooler::SetData("Office", printer_data::kCurrentDevmode, REG_BINARY, &reset, sizeof reset);
  }
}

TEST_F(PromptedSheetsTest, AUserWhoMayNotChangeThePrinterFindsThePagesDisabled) {
  // The spooler opens the sheet of a handle that may not administer the printer, the
  // library's PrinterProperties that of a printer whose data cannot be written; a
  // document sheet asked without permission likewise.
  standin::spooler::SetPlainUser("Office", true);
  HANDLE use = nullptr;
  PRINTER_DEFAULTSA defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
  ASSERT_TRUE(OpenPrinterA(const_cast<LPSTR>("Office"), &use, &defaults));
  struct Case {
    const char* what;
    std::function<LONG()> run;
    const char* button;
  };
  const Case cases[] = {
      {"spooler", [&] { return LONG(PrinterProperties(nullptr, use)); }, "1110"},
      {"library", [&] { return LONG(libraryPrinterProperties_(nullptr, printer_)); }, "1110"},
      {"document sheet",
       [&] { return DocumentPropertiesW(nullptr, printer_, name_.data(), nullptr, nullptr, DM_PROMPT | DM_NOPERMISSION); },
       "1100"},
  };
  for (const Case& c : cases) {
    Script(std::string("click ") + c.button + "\npress ok\n");
    c.run();
    auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u) << c.what;
    EXPECT_EQ(errors[0].line, 1) << c.what;
    standin::ClearInputScript();
  }
  ClosePrinter(use);
  // With the rights back, the same button works.
  standin::spooler::SetPlainUser("Office", false);
  Script("click 1110\npress ok\n");
  EXPECT_TRUE(PrinterProperties(nullptr, printer_));
  EXPECT_EQ(Errors(), std::vector<standin::ScriptEvent>());
}

}  // namespace
