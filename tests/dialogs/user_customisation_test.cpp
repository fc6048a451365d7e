// The User customisation page and its custom paper size and paper association dialogs on
// the state of real printer sheets of the interface library: the list and its buttons by
// model and count, deleting, the dialogs' starts, the size fields, the name rules, what
// OK stores in the printer's tables, and the page's commit.
#include "page_fixture.h"

#include <common/callback_access.h>
#include <common/table_records.h>
#include <dialogs/custom/paper_dialogs.h>
#include <standin/input_script.h>
#include <standin/messagebox.h>
#include <standin/spooler_store.h>
#include <standin/window.h>
#include <win/controls.h>
#include <win/messagebox.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using paper_dialogs::PaperDialogParameter;

// These numbers do double duty: 6431, 6432 and 6433 are button ids on the page and also the
// command a paper dialog receives in its PaperDialogParameter, where they choose between a new
// entry and editing the selected one.
constexpr int kList = 6429, kNewPaper = 6431, kNewForm = 6432, kEdit = 6433, kDelete = 6434;
// Controls of the size dialog. kInches and kMillimetres must stay adjacent and in this order,
// because CheckRadioButton takes them as a first and last id.
constexpr int kNameEdit = 6488, kWidthEdit = 6482, kHeightEdit = 6484, kInches = 6485, kMillimetres = 6486,
              kWidthRange = 6489;
// Controls of the association dialog. kBoth to kBack form one radio group, given to
// CheckRadioButton as the range 6501 to 6503.
constexpr int kFormName = 6495, kSizeList = 6497, kTypeList = 6499, kBoth = 6501, kFront = 6502, kBack = 6503;

// Runs the page and its dialogs on a printer sheet that the fixture opens itself. OpenPrinterSheet
// fills sheet_, Page puts the page on a new frame, and Dialog opens a paper dialog over that page.
// The Store and Get helpers go through callBackAccess_ to the printer's tables, so a test can
// prepare and check records without the user interface. A record should be stored before the page
// or dialog that is to show it is made.
class UserCustomisationTest : public zbtest::PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    // With an empty model the name is not used, and the header stays as PrinterHeader() returns
    // it.
    OpenPrinterSheet("Office", "");
    // Clearing comes last so that boxes recorded while the sheet opened don't count in a test's
    // Warnings().
    standin::ClearMessageBoxes();
  }
  void TearDown() override {
    // The list is kept newest first, so dialogs go before the page they refer to. The windows must
    // go before CloseSheet, since they work on sheet_, and the printer handles come last because
    // the sheet was opened with them.
    for (HWND w : windows_) DestroyWindow(w);
    windows_.clear();
    CloseSheet();
    for (HANDLE h : printers_) ClosePrinter(h);
    PageFixture::TearDown();
  }
  // The printer sheet of a printer of `model` (the fixture's "Office" when empty).
  void OpenPrinterSheet(const std::string& name, const std::string& model) {
    // The old sheet is closed before printerHeader_ is overwritten, because its host was given the
    // address of that same header.
    CloseSheet();
    printerHeader_ = PrinterHeader();
    if (!model.empty()) {
      AddUiPrinter(name, model);
      // Widens character by character, which is right for ASCII names only. The text is kept in a
      // member because the header stores just a pointer to it.
      printerName_ = std::u16string(name.begin(), name.end());
      printerHeader_.hPrinter = OpenTestPrinter(name);
      printers_.push_back(printerHeader_.hPrinter);
      printerHeader_.pszPrinterName = printerName_.data();
    }
    host_ = PrinterHost(&printerHeader_);
    // A failed assertion here leaves this helper but not the calling test, and sheet_ is then not
    // taken from the new host.
    ASSERT_EQ(host_->Open(), 1);
    sheet_ = host_->State();
  }
  // Makes the page on a fresh frame and sends PSN_SETACTIVE, as a property sheet does when it
  // shows a page. A test that destroys the page itself must also erase the first entry of
  // windows_, or TearDown would destroy the same handle again.
  HWND Page(WORD templateId = 5022) {
    frame_ = Frame();
    HWND page = MakePage(frame_, "UserCustDlgProc", templateId);
    windows_.insert(windows_.begin(), page);
    Notify(page, PSN_SETACTIVE);
    return page;
  }
  // Sizes are in 1/1200 inch: the defaults 10200 by 13200 are 8.5 by 11 inches. The margins fit
  // them, as 10200 - 2 * 300 = 9600 and 13200 - 2 * 300 = 12600.
  void StorePaper(WORD id, const char* name, WORD width = 10200, WORD height = 13200) {
    PaperDefinition p{};
    p.paperId = id;
    strcpy(p.name, name);
    p.width = width;
    p.height = height;
    for (auto& m : p.margins) m = {9600, 12600, 300, 300};
    callBackAccess_(sheet_, kCbaSetUserDefForm, &p, nullptr);
  }
  // Stores a form on paper 1 (Letter) with all four placement flags at 1, the value the dialog
  // itself stores for a side without an overlay. Different overlay names make the two sides
  // differ.
  void StoreForm(WORD id, const char* name, const char* frontOverlay = "", const char* backOverlay = "") {
    CustomFormDefinition f{};
    f.formId = id;
    strcpy(f.body.name, name);
    f.body.paperId = 1;
    f.body.paperType = 0xFFFF;
    strcpy(f.body.frontOverlay.name, frontOverlay);
    strcpy(f.body.backOverlay.name, backOverlay);
    f.body.frontOverlay.flag = f.body.backOverlay.flag = f.body.frontWatermark.flag = f.body.backWatermark.flag = 1;
    callBackAccess_(sheet_, kCbaSetUserAssocForm, &f, nullptr);
  }
  // The "Macro" table as the toolkit leaves it: {1 id, 2 name, 4 type when not 0}.
  void StoreMacros(const std::vector<std::pair<std::string, WORD>>& macros) {
    std::vector<BYTE> table;
    // Raised before each use, so the first macro gets id 101.
    WORD id = 100;
    auto field = [](std::vector<BYTE>& r, WORD key, const void* data, size_t length) {
      // The step is the distance to the next field: two bytes of key, two of step, the data and a
      // closing zero. A two-byte value gives 7, and "LOGO" with its terminator gives 5 + 5 = 10.
      WORD step = WORD(length + 5);
      r.insert(r.end(), {BYTE(key), BYTE(key >> 8), BYTE(step), BYTE(step >> 8)});
      r.insert(r.end(), static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + length);
      r.push_back(0);
    };
    for (const auto& [name, type] : macros) {
      std::vector<BYTE> r;
      ++id;
      field(r, 1, &id, 2);
      field(r, 2, name.c_str(), name.size() + 1);
      // Type 0 leaves the field out altogether, which is how an untyped macro such as "PLAIN" is
      // made.
      if (type) field(r, 4, &type, 2);
      // Key 0 without data ends the record; it takes 5 bytes.
      field(r, 0, nullptr, 0);
      // The length counts its own two bytes. "LOGO" of type 6 takes 7 + 10 + 7 + 5 = 29 bytes of
      // fields, so the word holds 31.
      WORD length = WORD(r.size() + 2);
      table.insert(table.end(), {BYTE(length), BYTE(length >> 8)});
      table.insert(table.end(), r.begin(), r.end());
    }
    // Written under "Office" whatever sheet is open, so it serves only tests on the fixture's own
    // printer.
    ASSERT_TRUE(standin::spooler::SetData("Office", "Macro", REG_BINARY, table.data(), table.size()));
  }
  // Looks a paper up by the id placed in the record. The record is cleared first so that nothing
  // from an earlier lookup can pass for a stored value, and the result rests on the found word,
  // not on the contents.
  bool GetPaper(WORD id, PaperDefinition* p) {
    memset(p, 0, sizeof *p);
    p->paperId = id;
    WORD found = 0;
    callBackAccess_(sheet_, kCbaGetUserDefForm, p, &found);
    return found == 1;
  }
  // Reports no found flag: the record starts zeroed, so tests recognise a missing form by its
  // empty name.
  CustomFormDefinition GetForm(WORD id) {
    CustomFormDefinition f{};
    f.formId = id;
    callBackAccess_(sheet_, kCbaGetUserAssocForm, &f, nullptr);
    return f;
  }
  // A paper dialog made modeless over the page, so that a test reads it between steps.
  HWND Dialog(HWND page, bool form, DWORD command) {
    // The dialog gets a pointer to this parameter and outlives the call, so it has to be a member.
    // A second Dialog call overwrites it, which is why tests finish one dialog before they open
    // the next.
    parameter_ = {sheet_, page, command};
    const char* name = form ? "UserPaperAssocDlgProc" : "UserPaperSizeDlgProc";
    auto proc = DialogExport<DLGPROC>(name);
    EXPECT_NE(proc, nullptr) << name;
    HWND d = CreateDialogParamW(GetModuleHandleA("ZBQRN4DL.DLL"), MAKEINTRESOURCEW(form ? 5027 : 5026), frame_, proc,
                                LPARAM(&parameter_));
    // Put in front of the page so that TearDown destroys it first. A dialog already closed by OK
    // or Cancel may stay listed, since DestroyWindow simply fails on a handle that is gone.
    if (d) windows_.insert(windows_.begin(), d);
    return d;
  }
  // Sends the notification straight to the parent. The control itself isn't clicked, so a radio
  // button's check doesn't move and a disabled button would still be obeyed; tests set the check
  // or ask Enabled separately.
  static void Command(HWND window, int id, UINT code = BN_CLICKED) {
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, code), LPARAM(GetDlgItem(window, id)));
  }
  // An id that the template lacks also reads as disabled, because IsWindowEnabled returns 0 for a
  // null handle.
  static bool Enabled(HWND window, int id) { return IsWindowEnabled(GetDlgItem(window, id)) != 0; }
  // Reads the control's own style bit. IsWindowVisible would also ask whether every parent is
  // visible.
  static bool Shows(HWND window, int id) { return (GetWindowLongW(GetDlgItem(window, id), GWL_STYLE) & WS_VISIBLE) != 0; }
  // Reads the rows in list order. If the list box is absent the count isn't positive and the
  // result is empty.
  static std::vector<std::string> List(HWND page) {
    std::vector<std::string> items;
    auto count = SendDlgItemMessageA(page, kList, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      char text[128] = {};
      SendDlgItemMessageA(page, kList, LB_GETTEXT, WPARAM(i), LPARAM(text));
      items.push_back(text);
    }
    return items;
  }
  // LB_FINDSTRINGEXACT searches from the top and ignores case. LB_SETCURSEL sends the page no
  // LBN_SELCHANGE, so the page learns of the choice when a later command makes it read the list.
  static void Choose(HWND page, const char* name) {
    LRESULT at = SendDlgItemMessageA(page, kList, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(name));
    ASSERT_NE(at, LB_ERR) << name;
    SendDlgItemMessageA(page, kList, LB_SETCURSEL, WPARAM(at), 0);
  }
  // Returns every box since the last ClearMessageBoxes, oldest first, so a test that expects one
  // warning clears them beforehand.
  static std::vector<std::string> Warnings() {
    std::vector<std::string> texts;
    for (const auto& box : standin::RecordedMessageBoxes()) texts.push_back(box.text);
    return texts;
  }

  // Handed to the host by address, so it must live as long as the open sheet.
  DEVICEPROPERTYHEADER printerHeader_{};
  std::u16string printerName_;
  std::vector<HANDLE> printers_;
  PaperDialogParameter parameter_{};
  // The frame of the latest Page call, which also owns the dialogs.
  HWND frame_ = nullptr;
};

TEST_F(UserCustomisationTest, TheListHoldsPapersThenFormsAndTheButtonsFollowTheCounts) {
  HWND page = Page();
  EXPECT_TRUE(List(page).empty());
  EXPECT_FALSE(Enabled(page, kEdit));
  EXPECT_FALSE(Enabled(page, kDelete));
  EXPECT_TRUE(Enabled(page, kNewPaper));
  EXPECT_TRUE(Enabled(page, kNewForm));
  DestroyWindow(page);
  windows_.erase(windows_.begin());

  // Eight papers, 512 to 519, and 32 forms, 640 to 671, fill both id ranges; that is what disables
  // the two New buttons below.
  for (WORD i = 0; i < 8; ++i) StorePaper(WORD(512 + i), ("Paper " + std::to_string(i)).c_str());
  for (WORD i = 0; i < 32; ++i) StoreForm(WORD(640 + i), ("Form " + std::to_string(i)).c_str());
  page = Page();
  std::vector<std::string> names = List(page);
  ASSERT_EQ(names.size(), 40u);
  EXPECT_EQ(names[0], "Paper 0");
  EXPECT_EQ(names[8], "Form 0");
  // Row 8 is the first one after the eight papers, and its item data carries the form's id.
  EXPECT_EQ(SendDlgItemMessageA(page, kList, LB_GETITEMDATA, 8, 0), 640);
  EXPECT_EQ(SendDlgItemMessageA(page, kList, LB_GETCURSEL, 0, 0), 0);
  EXPECT_FALSE(Enabled(page, kNewPaper));
  EXPECT_FALSE(Enabled(page, kNewForm));
  EXPECT_TRUE(Enabled(page, kEdit));
  EXPECT_TRUE(Enabled(page, kDelete));
}

TEST_F(UserCustomisationTest, DeletingAsksFirstAndNoKeepsTheEntry) {
  StorePaper(512, "Wide");
  StoreForm(640, "Letterhead");
  HWND page = Page();
  Choose(page, "Letterhead");
  // The answer is queued before the click because the message box is answered from the script
  // while the command runs.
  standin::ScriptMessageBoxAnswers({IDNO});
  Command(page, kDelete);
  ASSERT_EQ(Warnings().size(), 1u);
  EXPECT_EQ(Warnings()[0], "Delete Letterhead?");
  EXPECT_EQ(standin::RecordedMessageBoxes()[0].caption, "User Customisation");
  EXPECT_EQ(List(page).size(), 2u);
  standin::ScriptMessageBoxAnswers({IDYES});
  Command(page, kDelete);
  EXPECT_EQ(List(page), std::vector<std::string>{"Wide"});
  // The form has left the printer's table as well as the list box.
  EXPECT_EQ(GetForm(640).body.name[0], 0);
  EXPECT_EQ(GetFocus(), GetDlgItem(page, kList));
  // Nothing is chosen again here, so this deletion relies on the page having moved the selection
  // to the remaining entry.
  standin::ScriptMessageBoxAnswers({IDYES});
  Command(page, kDelete);
  EXPECT_TRUE(List(page).empty());
  PaperDefinition p;
  EXPECT_FALSE(GetPaper(512, &p));
}

// A model with the template its page uses and the buttons expected to be enabled;
// toolkitFontButtons stands for both 6349 and 6397.
struct ModelCase {
  const char* model;
  WORD templateId;
  bool newPaper, toolkitFontButtons;
};

TEST_F(UserCustomisationTest, ModelsDisableTheirButtonsAndLockedSheetsDisableAll) {
  const ModelCase cases[] = {
      {"Zembrik XL 4500", 5022, true, true},   // PCL XL that takes custom sizes (setting 81 bit 0x8000)
      {"Zembrik JP 2400", 5023, false, true},  // PCL XL without it
      {"Zembrik GT 300", 5023, true, false},   // model word 26 bit 0x0004: no font manager or storage
  };
  for (const ModelCase& c : cases) {
    OpenPrinterSheet(std::string("P ") + c.model, c.model);
    HWND page = Page(c.templateId);
    EXPECT_EQ(Enabled(page, kNewPaper), c.newPaper) << c.model;
    EXPECT_EQ(Enabled(page, 6349), c.toolkitFontButtons) << c.model;
    EXPECT_EQ(Enabled(page, 6397), c.toolkitFontButtons) << c.model;
    EXPECT_TRUE(Enabled(page, 6361)) << c.model;
    // Each model's page is removed before OpenPrinterSheet closes the sheet it works on.
    DestroyWindow(page);
    windows_.erase(windows_.begin());
  }
  // Must be cleared before the page is made, as the buttons are set up from it. The sheet is the
  // one left open by the last model of the loop.
  sheet_->mayChange = 0;
  HWND page = Page();
  for (int id : {6418, 6349, 6397, 6419, 6361, 6362, 6283, 6428, 6429, 6430, 6431, 6432, 6433, 6434, 6425, 6426, 6427})
    EXPECT_FALSE(Enabled(page, id)) << id;
}

TEST_F(UserCustomisationTest, ApplyCommitsThePrinterSheet) {
  HWND page = Page();
  // Both fields are zeroed so that the 1 checked below can only come from the apply notification.
  sheet_->sheetResult = sheet_->unsavedChanges = 0;
  Notify(page, PSN_APPLY, 1);
  EXPECT_EQ(sheet_->sheetResult, 1u);
  EXPECT_EQ(sheet_->prtApplyCount, 0);  // its one page committed
}

// --- the custom paper size dialog ---

TEST_F(UserCustomisationTest, ANewPaperTakesTheLowestFreeIdAndStoresItsSizeAndAreas) {
  // With 512 taken the next free id is 513, where the paper is looked up below.
  StorePaper(512, "First");
  HWND page = Page();
  // Set before the dialog is created, because the dialog picks its starting unit button from it.
  sheet_->metricUnits = 0;
  HWND d = Dialog(page, false, 6431);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(GetWindowTextLengthW(GetDlgItem(d, kWidthEdit)), 0);  // a new paper starts empty
  EXPECT_EQ(IsDlgButtonChecked(d, kInches), BST_CHECKED);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 6492)));
  EXPECT_EQ(Text(d, kWidthRange), "(3.6 - 11.7)");
  // The blanks at both ends must not reach the table: the stored name is "Banner".
  SetDlgItemTextA(d, kNameEdit, "  Banner  ");
  SetDlgItemTextA(d, kWidthEdit, "8.5");
  SetDlgItemTextA(d, kHeightEdit, "11");
  Command(d, IDOK);
  EXPECT_TRUE(Warnings().empty());
  EXPECT_EQ(sheet_->paperDialogWork, nullptr);
  PaperDefinition p;
  ASSERT_TRUE(GetPaper(513, &p));
  EXPECT_STREQ(p.name, "Banner");
  // 8.5 inches * 1200 = 10200, and 11 * 1200 = 13200.
  EXPECT_EQ(p.width, 10200);
  EXPECT_EQ(p.height, 13200);
  EXPECT_EQ(p.flags & 0x1000, 0);
  // The printable areas: the size less twice the margin, rounded down to a multiple of 4.
  EXPECT_EQ(p.margins[0].printableWidth, (10200 - 2 * p.margins[0].leftMargin) & ~3);
  // In entry 1 the printable height comes from the paper's width, and in entry 3 the printable
  // width comes from its height, as for a sheet turned sideways. The mask drops the remainder: a
  // margin of 301 would give 10200 - 602 = 9598, stored as 9596.
  EXPECT_EQ(p.margins[1].printableHeight, (10200 - 2 * p.margins[1].topMargin) & ~3);
  EXPECT_EQ(p.margins[3].printableWidth, (13200 - 2 * p.margins[3].leftMargin) & ~3);
}

TEST_F(UserCustomisationTest, SwitchingUnitsConvertsTheTypedSizeAndOkStoresMillimetres) {
  HWND page = Page();
  sheet_->metricUnits = 0;
  HWND d = Dialog(page, false, 6431);
  SetDlgItemTextA(d, kWidthEdit, "8.5");
  // The check is moved by hand before the command is sent, since Command alone leaves the radio
  // buttons as they were.
  CheckRadioButton(d, kInches, kMillimetres, kMillimetres);
  Command(d, kMillimetres);
  // 8.5 * 25.4 = 215.9, shown as whole millimetres: 216.
  EXPECT_EQ(Text(d, kWidthEdit), "216");
  // An empty field stays empty through the conversion and doesn't turn into a zero.
  EXPECT_EQ(GetWindowTextLengthW(GetDlgItem(d, kHeightEdit)), 0);
  EXPECT_EQ(Text(d, kWidthRange), "(91 - 297)");
  SetDlgItemTextA(d, kNameEdit, "Metric");
  SetDlgItemTextA(d, kHeightEdit, "300");
  Command(d, IDOK);
  PaperDefinition p;
  ASSERT_TRUE(GetPaper(512, &p));
  // Bit 0x1000 marks a paper entered in millimetres; the inch paper of the test before has it
  // clear.
  EXPECT_EQ(p.flags & 0x1000, 0x1000);
  // 300 / 25.4 * 1200 = 14173.2, of which 14173 is stored.
  EXPECT_EQ(p.height, 14173);  // 300 mm
  EXPECT_EQ(sheet_->metricUnits, 1);
}

// One set of typed entries and the field expected to be refused.
struct Refusal {
  const char* name;
  const char* width;
  const char* height;
  const char* label;  // of the refused field; null when OK takes it
};

TEST_F(UserCustomisationTest, RefusedFieldsWarnWithTheirLabelAndKeepTheDialogOpen) {
  StorePaper(512, "Wide");
  // The rows run in order against one sheet, so the accepted row must stay last: it stores
  // "Sheet", which later rows could not use again. The control character is written as two
  // adjacent literals because "\x01b" would be read as the single character 0x1B.
  const Refusal cases[] = {
      {"Sheet", "8,5", "11", "Width:"},  {"Sheet", "8.5x", "11", "Width:"}, {"Sheet", "", "11", "Width:"},
      {"Sheet", "2", "11", "Width:"},    {"Sheet", "8.5", "17", "Height:"}, {"", "8.5", "11", "Paper name:"},
      {"a,b", "8.5", "11", "Paper name:"}, {"a\x01" "b", "8.5", "11", "Paper name:"},
      {"Letter", "8.5", "11", "Paper name:"},  // a paper of the model's list
      {"WIDE", "8.5", "11", "Paper name:"},    // another stored paper's name in another case
      {"Sheet", "8.5", "11", nullptr},
  };
  HWND page = Page();
  sheet_->metricUnits = 0;
  for (const Refusal& c : cases) {
    standin::ClearMessageBoxes();
    HWND d = Dialog(page, false, 6431);
    SetDlgItemTextA(d, kNameEdit, c.name);
    SetDlgItemTextA(d, kWidthEdit, c.width);
    SetDlgItemTextA(d, kHeightEdit, c.height);
    Command(d, IDOK);
    std::vector<std::string> warnings = Warnings();
    if (c.label) {
      ASSERT_EQ(warnings.size(), 1u) << c.name << " " << c.width;
      EXPECT_EQ(warnings[0], std::string("The entry in \"") + c.label + "\" cannot be used. Check it and type it again.");
      EXPECT_EQ(standin::RecordedMessageBoxes()[0].caption, "Printer settings");
      // The work pointer is set while a size dialog is open and null once it has closed, by OK or
      // by Cancel, so it tells whether the refusal kept the dialog.
      EXPECT_NE(sheet_->paperDialogWork, nullptr);  // still open
      Command(d, IDCANCEL);
    } else {
      EXPECT_TRUE(warnings.empty());
    }
    EXPECT_EQ(sheet_->paperDialogWork, nullptr);
  }
  PaperDefinition p;
  // Id 513 was still free for the last row, so none of the refused entries used it up.
  EXPECT_TRUE(GetPaper(513, &p));
  EXPECT_STREQ(p.name, "Sheet");
}

TEST_F(UserCustomisationTest, EditingShowsTheStoredPaperAndKeepsItsId) {
  StorePaper(514, "Tall", 6000, 14000);
  HWND page = Page();
  HWND d = Dialog(page, false, 6433);
  EXPECT_EQ(Text(d, kNameEdit), "Tall");
  // 6000 / 1200 = 5.0, and 14000 / 1200 = 11.67, shown as 11.7.
  EXPECT_EQ(Text(d, kWidthEdit), "5.0");
  EXPECT_EQ(Text(d, kHeightEdit), "11.7");
  SetDlgItemTextA(d, kWidthEdit, "6");
  Command(d, IDOK);
  EXPECT_TRUE(Warnings().empty());
  PaperDefinition p;
  ASSERT_TRUE(GetPaper(514, &p));
  EXPECT_EQ(p.width, 7200);
  // The untouched height keeps its exact value. Reading the shown 11.7 back would have given
  // 14040.
  EXPECT_EQ(p.height, 14000);
  EXPECT_EQ(List(page).size(), 1u);
}

TEST_F(UserCustomisationTest, WithEveryPaperIdTakenNothingIsMade) {
  for (WORD i = 0; i < 8; ++i) StorePaper(WORD(512 + i), ("Paper " + std::to_string(i)).c_str());
  HWND page = Page();
  HWND d = Dialog(page, false, 6431);
  (void)d;
  // The dialog gives up during its start when no id is free, so no work is left behind; the lookup
  // of 520 confirms that it didn't go past the range.
  EXPECT_EQ(sheet_->paperDialogWork, nullptr);
  PaperDefinition p;
  EXPECT_FALSE(GetPaper(520, &p));
}

TEST_F(UserCustomisationTest, TheNewPaperButtonOpensTheDialogModallyOnTheFrame) {
  HWND page = Page();
  std::string error;
  // The script has to be loaded before the click, because the modal dialog doesn't return from
  // Command until it ends. The name is typed without a focus step, so this also relies on the
  // dialog starting in the name field.
  ASSERT_TRUE(standin::LoadInputScript("type \"Poster\"\nfocus 6482\ntype \"10\"\nfocus 6484\ntype \"14\"\npress ok\n",
                                       &error))
      << error;
  Command(page, kNewPaper);
  EXPECT_TRUE(standin::InputScriptErrors().empty());
  standin::ClearInputScript();
  EXPECT_EQ(List(page), std::vector<std::string>{"Poster"});
}

// --- the paper association dialog ---

TEST_F(UserCustomisationTest, ANewFormOnADuplexPrinterStoresItsChoices) {
  StoreForm(640, "Taken");
  HWND page = Page();
  HWND d = Dialog(page, true, 6432);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(IsDlgButtonChecked(d, kBoth), BST_CHECKED);
  EXPECT_TRUE(Enabled(d, kBack));
  // With both sides chosen the combined list 6505 is shown and the single-side list 6508 is
  // hidden.
  EXPECT_TRUE(Shows(d, 6505));
  EXPECT_FALSE(Shows(d, 6508));
  EXPECT_EQ(Items(d, 6505)[0], "(None)");
  EXPECT_FALSE(Enabled(d, 6505));  // no overlays stored
  // The paper list is the model's; nothing chosen starts on Letter or A4 by the country.
  EXPECT_FALSE(Items(d, kSizeList).empty());
  EXPECT_TRUE(Selected(d, kSizeList) == "Letter" || Selected(d, kSizeList) == "A4") << Selected(d, kSizeList);
  SetDlgItemTextA(d, kFormName, "Invoice");
  Command(d, IDOK);
  EXPECT_TRUE(Warnings().empty());
  CustomFormDefinition f = GetForm(641);
  EXPECT_STREQ(f.body.name, "Invoice");
  // 1 is Letter and 9 is A4, matching the preselection by country.
  EXPECT_TRUE(f.body.paperId == 1 || f.body.paperId == 9);
  EXPECT_EQ(f.body.frontOverlay.name[0], 0);
  EXPECT_EQ(f.body.frontOverlay.flag, 1);
  EXPECT_EQ(f.body.frontWatermark.flag, 1);
}

TEST_F(UserCustomisationTest, FormsWithDifferentSidesOpenOnTheFrontSide) {
  StoreForm(640, "Two sides", "LOGO", "BACK");
  HWND page = Page();
  // The two overlay names differ, so one combined choice could not show them and the dialog opens
  // on the front side.
  HWND d = Dialog(page, true, 6433);
  EXPECT_EQ(IsDlgButtonChecked(d, kFront), BST_CHECKED);
  EXPECT_TRUE(Enabled(d, kBoth));  // the printer prints both sides
  EXPECT_EQ(Text(d, kFormName), "Two sides");
  Command(d, kBoth);
  CheckRadioButton(d, kBoth, kBack, kBoth);
  Command(d, kBoth);
  EXPECT_EQ(SendDlgItemMessageA(d, 6505, CB_GETCURSEL, 0, 0), 0);  // both on the none entry: no overlays stored
  Command(d, IDCANCEL);
  EXPECT_EQ(sheet_->paperDialogWork, nullptr);
}

// Here the side buttons are disabled by the printer, while on a duplex printer they stay available
// even for a form that opens on the front side.
TEST_F(UserCustomisationTest, ASimplexPrinterStartsNewFormsOnTheFrontSideOnly) {
  OpenPrinterSheet("Simplex", "Zembrik ML 1200");
  HWND page = Page();
  HWND d = Dialog(page, true, 6432);
  EXPECT_EQ(IsDlgButtonChecked(d, kFront), BST_CHECKED);
  EXPECT_FALSE(Enabled(d, kBoth));
  EXPECT_FALSE(Enabled(d, kBack));
  Command(d, IDCANCEL);
}

TEST_F(UserCustomisationTest, AFormNameIsCheckedAgainstPapersAndTheList) {
  StorePaper(512, "Wide");
  StoreForm(640, "Invoice");
  HWND page = Page();
  // In order: empty, a comma, a stored paper and a stored form in another case, and a paper of the
  // model's own list.
  for (const char* name : {"", "a,b", "wide", "INVOICE", "Letter"}) {
    standin::ClearMessageBoxes();
    HWND d = Dialog(page, true, 6432);
    SetDlgItemTextA(d, kFormName, name);
    Command(d, IDOK);
    ASSERT_EQ(Warnings().size(), 1u) << name;
    EXPECT_NE(Warnings()[0].find("Form name:"), std::string::npos) << name;
    Command(d, IDCANCEL);
  }
  // The form keeps its own name when edited.
  Choose(page, "Invoice");
  standin::ClearMessageBoxes();
  HWND d = Dialog(page, true, 6433);
  Command(d, IDOK);
  EXPECT_TRUE(Warnings().empty());
  EXPECT_STREQ(GetForm(640).body.name, "Invoice");
  (void)kTypeList;
}

TEST_F(UserCustomisationTest, OverlaysAreOfferedByThePrinterLanguageAndLongNamesAreCut) {
  const std::string longName(80, 'L');
  // Five macros cover the filter: language 2 offers type 6, language 1 offers type 5 and untyped
  // ones, and type 3 appears under neither. The 80-letter name is listed with its first 63
  // letters.
  StoreMacros({{"PLAIN", 0}, {"FORM5", 5}, {"XLFORM", 6}, {longName, 6}, {"OTHER", 3}});
  HWND page = Page();
  ASSERT_EQ(Current(13), 2);  // the XL 4500 prints PCL XL: its overlays are of type 6
  HWND d = Dialog(page, true, 6432);
  EXPECT_EQ(Items(d, 6508), (std::vector<std::string>{"(None)", "XLFORM", longName.substr(0, 63)}));
  EXPECT_TRUE(Enabled(d, 6505));
  Command(d, IDCANCEL);
  // The page stays open while the setting changes, so the second dialog shows that the language is
  // read at each start.
  SetCurrent(13, 1);
  d = Dialog(page, true, 6432);
  EXPECT_EQ(Items(d, 6511), (std::vector<std::string>{"(None)", "PLAIN", "FORM5"}));
  Command(d, IDCANCEL);
}

TEST_F(UserCustomisationTest, AStoredFormIsShownAndStoredBackAsItWas) {
  StoreMacros({{"LOGO", 6}});
  // Built by hand, not with StoreForm, because the zeroed record leaves the placement flags at 0,
  // which StoreForm would set to 1.
  CustomFormDefinition f{};
  f.formId = 645;
  strcpy(f.body.name, "Letterhead");
  f.body.paperId = 9;
  f.body.paperType = 0xFFFF;
  strcpy(f.body.frontOverlay.name, "logo");  // found without regard to case
  strcpy(f.body.backOverlay.name, "LOGO");
  strcpy(f.body.frontWatermark.name, "DRAFT");  // no such watermark: the none entry
  strcpy(f.body.backWatermark.name, "DRAFT");
  callBackAccess_(sheet_, kCbaSetUserAssocForm, &f, nullptr);
  HWND page = Page();
  HWND d = Dialog(page, true, 6433);
  // Front and back differ only in letter case and still count as equal, so the dialog opens on
  // both sides.
  EXPECT_EQ(IsDlgButtonChecked(d, kBoth), BST_CHECKED);
  // The list shows the macro table's spelling, not the one stored in the form.
  EXPECT_EQ(Selected(d, 6505), "LOGO");
  EXPECT_EQ(IsDlgButtonChecked(d, 6506), BST_CHECKED);  // placement 0 on both sides
  EXPECT_TRUE(Enabled(d, 6506));
  EXPECT_EQ(Selected(d, 6515), "(None)");
  EXPECT_FALSE(Enabled(d, 6516));
  EXPECT_EQ(Selected(d, kSizeList), "A4");
  // Both sides take the choice of the combined list.
  SendDlgItemMessageA(d, 6505, CB_SETCURSEL, 0, 0);
  // CB_SETCURSEL doesn't notify the parent, so the notification is sent by hand; the dialog copies
  // the choice to 6508 and 6511 in response.
  Command(d, 6505, CBN_SELENDOK);
  EXPECT_EQ(SendDlgItemMessageA(d, 6508, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(SendDlgItemMessageA(d, 6511, CB_GETCURSEL, 0, 0), 0);
  EXPECT_FALSE(Enabled(d, 6506));
  Command(d, IDOK);
  CustomFormDefinition stored = GetForm(645);
  EXPECT_STREQ(stored.body.name, "Letterhead");
  EXPECT_EQ(stored.body.paperId, 9);
  EXPECT_EQ(stored.body.frontOverlay.name[0], 0);
  EXPECT_EQ(stored.body.frontOverlay.flag, 1);  // no overlay: placement 1
  // The unknown watermark was shown as none, and OK stores it that way: "DRAFT" is gone from the
  // record.
  EXPECT_EQ(stored.body.frontWatermark.name[0], 0);
}

TEST_F(UserCustomisationTest, PaperTypesComeFromTheAutomaticTrayUnderTheirCustomNames) {
  HWND page = Page();
  HWND d = Dialog(page, true, 6432);
  std::vector<std::string> types = Items(d, kTypeList);
  std::vector<LRESULT> values = ItemData(d, kTypeList);
  EXPECT_EQ(SendDlgItemMessageA(d, kTypeList, CB_GETCURSEL, 0, 0), 0);  // nothing chosen: the first
  Command(d, IDCANCEL);
  ASSERT_GE(types.size(), 2u);
  CustomNameRequest name{};
  strcpy(name.table, "PType");
  // The item data of the list is the paper type's value, and the custom name is stored under that
  // value in the "PType" table.
  name.id = WORD(values[1]);
  strcpy(name.text, "Company blue");
  callBackAccess_(sheet_, kCbaSetCustomName, &name, nullptr);
  d = Dialog(page, true, 6432);
  EXPECT_EQ(Items(d, kTypeList)[1], "Company blue");
  EXPECT_TRUE(Enabled(d, kTypeList));
  SetDlgItemTextA(d, kFormName, "Blue");
  SendDlgItemMessageA(d, kTypeList, CB_SETCURSEL, 1, 0);
  Command(d, IDOK);
  // The form records the value behind row 1, not the row number.
  EXPECT_EQ(GetForm(640).body.paperType, WORD(values[1]));
}

TEST_F(UserCustomisationTest, EditOpensTheDialogOfTheEntrysKindAndTheCloseCommandCancels) {
  StorePaper(512, "Wide");
  StorePaper(520, "Stray");  // past the paper range: still a paper, never a form
  StoreForm(640, "Invoice");
  HWND page = Page();
  struct Case {
    // The entry to edit and the input that closes its dialog.
    const char* entry;
    const char* script;
  };
  for (const Case& c : {Case{"Wide", "focus 6488\npress cancel\n"}, Case{"Stray", "focus 6488\nkey alt+f4\n"},
                        Case{"Invoice", "focus 6495\nkey alt+f4\n"}}) {
    Choose(page, c.entry);
    std::string error;
    ASSERT_TRUE(standin::LoadInputScript(c.script, &error)) << error;
    Command(page, kEdit);
    // The focus steps name a control of the expected dialog, 6488 for sizes and 6495 for forms, so
    // opening the wrong kind would show up as a script error.
    EXPECT_TRUE(standin::InputScriptErrors().empty()) << c.entry;
    standin::ClearInputScript();
    EXPECT_EQ(sheet_->paperDialogWork, nullptr) << c.entry;
    // A modal dialog disables its owner, so the frame must be enabled again after either way of
    // closing.
    EXPECT_TRUE(IsWindowEnabled(frame_)) << c.entry;
  }
  EXPECT_EQ(List(page).size(), 3u);
}

TEST_F(UserCustomisationTest, WideMarginsLeaveNoPrintableAreaAndAMinimumAboveTheMaximumWins) {
  PaperDefinition p{};
  p.paperId = 512;
  strcpy(p.name, "Narrow");
  p.width = 10200;
  p.height = 13200;
  // At the new width of 5 inches, 6000 - 2 * 4000 = -2000, which must be stored as 0 and not wrap
  // round in the unsigned fields.
  for (auto& m : p.margins) m = {9600, 12600, 4000, 4000};  // wider than half the new width
  callBackAccess_(sheet_, kCbaSetUserDefForm, &p, nullptr);
  HWND page = Page();
  HWND d = Dialog(page, false, 6433);
  SetDlgItemTextA(d, kWidthEdit, "5");
  Command(d, IDOK);
  EXPECT_TRUE(Warnings().empty());
  ASSERT_TRUE(GetPaper(512, &p));
  EXPECT_EQ(p.width, 6000);
  EXPECT_EQ(p.margins[0].printableWidth, 0);
  EXPECT_EQ(p.margins[1].printableHeight, 0);
  EXPECT_EQ(p.height, 13200);  // an unchanged height keeps its areas
  EXPECT_EQ(p.margins[0].printableHeight, 12600);
  // Limits whose minimum lies above their maximum: the field starts on the minimum, and
  // no width is within them.
  sheet_->paperLimits[0] = 4800;
  // Entry 0 is the maximum width, 4 inches, and entry 1 the minimum, 6 inches. The stored 5.0 is
  // raised to 6.0, which then exceeds the maximum, so OK refuses it.
  sheet_->paperLimits[1] = 7200;
  d = Dialog(page, false, 6433);
  EXPECT_EQ(Text(d, kWidthEdit), "6.0");
  Command(d, IDOK);
  ASSERT_EQ(Warnings().size(), 1u);
  EXPECT_NE(Warnings()[0].find("Width:"), std::string::npos);
  Command(d, IDCANCEL);
}

TEST_F(UserCustomisationTest, WithEveryFormIdTakenNothingIsMade) {
  for (WORD i = 0; i < 32; ++i) StoreForm(WORD(640 + i), ("Form " + std::to_string(i)).c_str());
  HWND page = Page();
  Dialog(page, true, 6432);
  EXPECT_EQ(sheet_->paperDialogWork, nullptr);
  // 672 is the first id past the 32 forms.
  EXPECT_EQ(GetForm(672).body.name[0], 0);
  EXPECT_EQ(List(page).size(), 32u);
}

TEST_F(UserCustomisationTest, StoredRecordsWithoutAnIdAreNotOfferedSoNoneIsDeletedByMistake) {
  // {2 "Nameless id"} without field 1, then a whole paper record.
  StorePaper(515, "Kept");
  auto stored = standin::spooler::GetData("Office", "UserDefForms");
  ASSERT_TRUE(stored);
  // The name with its terminator takes 6 bytes, so its step is 11. The record is 2 bytes of
  // length, 11 of name field and 5 of end field: 18.
  std::vector<BYTE> table = {18, 0, 2, 0, 11, 0, 'N', 'o', ' ', 'i', 'd', 0, 0, 0, 0, 5, 0, 0};
  // Takes the length from the array, so the record stays consistent if its bytes are edited, as
  // long as it is shorter than 256 bytes.
  table[0] = BYTE(table.size());
  table.insert(table.end(), stored->data.begin(), stored->data.end());
  ASSERT_TRUE(standin::spooler::SetData("Office", "UserDefForms", REG_BINARY, table.data(), table.size()));
  HWND page = Page();
  EXPECT_EQ(List(page), std::vector<std::string>{"Kept"});
  standin::ScriptMessageBoxAnswers({IDYES});
  // Deleting acts on "Kept", the sole row. Its record goes, and the 18 bytes of the one without an
  // id must remain.
  Command(page, kDelete);
  PaperDefinition p;
  EXPECT_FALSE(GetPaper(515, &p));
  EXPECT_EQ(standin::spooler::GetData("Office", "UserDefForms")->data.size(), 18u);  // the record without id stays
}

TEST_F(UserCustomisationTest, TheToolkitButtonsStartTheirRequestsWithTheInstalledOptionsAndLanguage) {
  InstallDriverFile("ZBQRN4TE.DLL");
  const char* journal = "C:\\WINDOWS\\TEMP\\zbqrn4te.txt";
  HWND page = Page();
  ASSERT_NE(Record(51), nullptr);
  WORD installed = 1;  // option 1 installed; the XL 4500 has no setting 52
  // The installed-options value is a two-byte word at offset 10 of setting 51, written directly
  // into the sheet's record.
  memcpy(reinterpret_cast<BYTE*>(Record(51)) + 10, &installed, 2);
  // A button with the printer language to set and the lines expected in the journal. Each line
  // reads field number, step and value, so "1 step 7 3" is field 1 holding the word 3.
  struct Case {
    int button;
    WORD language;
    const char* format;  // the request's format element, by its type
    const char* macroType;
    bool options;
  };
  const Case cases[] = {
      {6361, 2, "1 step 7 3", "2 step 7 6", true},  {6362, 2, "1 step 7 4", "2 step 7 6", false},
      {6349, 2, "1 step 7 1", "2 step 7 5", true},  {6397, 2, "1 step 7 13", "2 step 7 5", false},
      {6361, 1, "1 step 7 3", "2 step 7 5", true},
  };
  for (const Case& c : cases) {
    SetCurrent(13, c.language);
    // Emptied before each click so that a line from an earlier button can't satisfy this one.
    WriteMachineFile(journal, "");
    Command(page, c.button);
    std::string text = ReadMachineFile(journal);
    EXPECT_NE(text.find("ZBToolKit|owner window|request"), std::string::npos) << c.button << text;
    // The line break and indent before, and the line break after, make the whole line match.
    // Without them "1 step 7 1" would also be found in "1 step 7 13" and in "11 step 7 1".
    EXPECT_NE(text.find(std::string("\n  ") + c.format + "\n"), std::string::npos) << c.button << text;
    // The macro type depends on button and language: 6361 asks for 6 under language 2 and 5 under
    // language 1, while 6349 and 6397 ask for 5 even under language 2.
    EXPECT_NE(text.find(std::string("\n  ") + c.macroType + "\n"), std::string::npos) << c.button << text;
    EXPECT_NE(text.find("\"Office\""), std::string::npos) << c.button;
    // Checked just for the rows marked with options; the other rows don't require these lines to
    // be absent.
    if (c.options) EXPECT_NE(text.find("  11 step 7 1\n  12 step 7 1\n  13 step 7 0\n"), std::string::npos) << text;
  }
}

}  // namespace
