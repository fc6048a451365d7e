// The About page of both sheets, on the state of real sheets of the interface library:
// the driver's name, the printer's picture, the edition's lines, the file versions found
// in the family's folders, and its part in the apply.
#include "page_fixture.h"

#include <common/printer_data.h>
#include <standin/system.h>
#include <standin/version_info.h>
#include <win/controls.h>
#include <win/images.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Creates the About page inside a frame window of its own and reads back the page's controls.
// Tests first arrange the sheet's state and the module files, planted or hidden under mapped
// Windows paths, and then call Page, because the texts are checked straight after creation. Apply
// notifications are sent to the page by hand; their effect is seen in the sheet's counters and
// flags, in the number of printer data writes and in the messages the frame recorded. TearDown
// undoes windows and files in an order that matters.
constexpr int kDriverName = 6223, kIcon = 6396;
constexpr int kEdition[3] = {6730, 6731, 6732};

// Global because a window procedure is a plain function with no way to the test object; SetUp
// empties it for each test.
std::vector<UINT> g_frameMessages;
LRESULT CALLBACK RecordingFrame(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only the two messages by which a page reports its changed state are kept, so other traffic
  // cannot upset the comparisons.
  if (message == PSM_CHANGED || message == PSM_UNCHANGED) g_frameMessages.push_back(message);
  return DefWindowProcW(window, message, wParam, lParam);
}

class AboutPageTest : public zbtest::PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecordingFrame;
    wc.lpszClassName = u"AboutTestFrame";
    RegisterClassW(&wc);
    g_frameMessages.clear();
  }
  void TearDown() override {
    // Windows go before their class, as a class with a living window cannot be unregistered.
    for (HWND w : windows_) DestroyWindow(w);
    windows_.clear();
    UnregisterClassW(u"AboutTestFrame", nullptr);
    // Planted files are removed before hidden ones return. A test may plant a file at the path of
    // one it hid, and the other order would delete the restored original.
    for (const std::string& file : planted_) fs::remove(standin::MapPath(std::string_view(file)));
    for (const std::string& file : hidden_)
      fs::rename(standin::MapPath(std::string_view(file + ".hidden")), standin::MapPath(std::string_view(file)));
    PageFixture::TearDown();
  }
  HWND Page() {
    HWND frame = CreateWindowExW(0, u"AboutTestFrame", u"Sheet", WS_POPUP | WS_VISIBLE, 100, 50, 420, 460, nullptr,
                                 nullptr, nullptr, nullptr);
    windows_.push_back(frame);
    HWND page = MakePage(frame, "AboutDlgProc", 5000);
    // Pages go to the front and frames to the back, so pages are destroyed before their frames:
    // after two calls the order is page 2, page 1, frame 1, frame 2.
    windows_.insert(windows_.begin(), page);
    return page;
  }
  // A module file carrying only a version resource, at a Windows path.
  void Plant(const std::string& folder, const std::string& file, const std::string& version,
             std::vector<std::pair<std::string, std::string>> strings = {}) {
    std::string path = folder + "\\" + file;
    standin::VersionFields fields;
    fields.fileVersion = version;
    fields.strings = std::move(strings);
    // Resource type 16 is the version resource, stored under the usual id 1.
    std::vector<standin::ResourceItem> items{{16, 1, standin::BuildVersionResource(fields)}};
    ASSERT_TRUE(standin::WriteResourceModule(standin::MapPath(std::string_view(path)), items));
    planted_.push_back(path);
  }
  void PlantWithoutVersion(const std::string& folder, const std::string& file) {
    std::string path = folder + "\\" + file;
    // Type 6 is a string table, so the module is well formed and has a resource, but no version
    // block.
    ASSERT_TRUE(standin::WriteResourceModule(standin::MapPath(std::string_view(path)), {{6, 1, {1, 0}}}));
    planted_.push_back(path);
  }
  static std::string kDriver(const char* file) { return std::string(standin::kDriverFolder) + "\\" + file; }
  // Moves a file of the machine out of the way until the test ends.
  void Hide(const std::string& file) {
    fs::rename(standin::MapPath(std::string_view(file)), standin::MapPath(std::string_view(file + ".hidden")));
    // Noted only after the rename, for TearDown to reverse.
    hidden_.push_back(file);
  }
  HICON Icon(HWND page) { return HICON(SendDlgItemMessageA(page, kIcon, STM_GETICON, 0, 0)); }

  std::vector<std::string> planted_, hidden_;
};

TEST_F(AboutPageTest, ShowsTheDriverNameEditionAndTheVersionsFoundInTheFamilysFolders) {
  // The planted versions differ in form, "7, 1, 0, 3" and "2.4", to show that the file's version
  // string appears as it stands.
  Plant(standin::kSystemFolder, "ZBQRN4TE.DLL", "7, 1, 0, 3");
  Plant(standin::kWindowsFolder, "ZBQRN4BJ.DLL", "2.4");
  // Found in the dialog library's folder first: the system folder's copy is not read.
  Plant(standin::kDriverFolder, "ZBQRN4TF.DLL", "1, 6, 0, 2");
  Plant(standin::kSystemFolder, "ZBQRN4TF.DLL", "9, 9, 9, 9");
  HWND page = Page();
  EXPECT_EQ(Text(page, kDriverName), "Zembrik XL 4500");
  EXPECT_EQ(Text(page, 6224), "1.2.0.0");  // the family's version, set once in the build
  EXPECT_EQ(Text(page, 6239), "ZBQRN4DL.DLL:");
  EXPECT_EQ(Text(page, 6240), "3, 10, 0, 4");
  EXPECT_EQ(Text(page, 6241), "ZBQRN4DA.DLL:");
  EXPECT_EQ(Text(page, 6242), "1.2.0.0");
  EXPECT_EQ(Text(page, 6233), "ZBQRN4TE.DLL:");
  EXPECT_EQ(Text(page, 6234), "7, 1, 0, 3");
  EXPECT_EQ(Text(page, 6267), "1, 6, 0, 2");
  EXPECT_EQ(Text(page, 6268), "ZBQRN4BJ.DLL:");
  EXPECT_EQ(Text(page, 6269), "2.4");
  // No ZBQRN4TD anywhere: its line is emptied.
  EXPECT_EQ(Text(page, 6231), "");
  EXPECT_EQ(Text(page, 6232), "");
  EXPECT_EQ(Text(page, kEdition[0]), "Standard edition");
  EXPECT_EQ(Text(page, kEdition[2]), "Printer drivers for the Zembrik laser family.");
  // Creating the page has counted it among the document sheet's pages; the apply test builds on
  // this count.
  EXPECT_EQ(sheet_->docPageCount, 1);
  EXPECT_TRUE(standin::SaveWindowPng(GetParent(page), zbtest::BinDir() + "/about-page.png"));
}

TEST_F(AboutPageTest, AFileWithoutItsVersionGetsTheLinesFallBack) {
  // The driver missing keeps the template's text; the interface library without a
  // version shows "1.0"; a file without a version block, or whose version string is
  // empty, empties its line.
  Hide(kDriver("ZBQRN4DD.DLL"));
  // The original must be moved away before the planted file takes its path, or planting would
  // overwrite it.
  Hide(kDriver("ZBQRN4DA.DLL"));
  PlantWithoutVersion(standin::kDriverFolder, "ZBQRN4DA.DLL");
  PlantWithoutVersion(standin::kSystemFolder, "ZBQRN4TE.DLL");
  Plant(standin::kSystemFolder, "ZBQRN4TF.DLL", "");
  HWND page = Page();
  EXPECT_EQ(Text(page, 6224), "Unknown");
  EXPECT_EQ(Text(page, 6242), "1.0");
  // The library's name is still shown although its version had to be made up for; the lines below
  // lose both name and version.
  EXPECT_EQ(Text(page, 6241), "ZBQRN4DA.DLL:");
  for (int id : {6233, 6234, 6266, 6267}) EXPECT_EQ(Text(page, id), "") << id;
}

TEST_F(AboutPageTest, TheOemEditionGoesByTheDriverNamesFirstFourLettersInAnyCase) {
  struct Row {
    const char* name;
    const char* firstLine;
  };
  // The pair "Ovix" and "oVIX" shows that case is ignored, and "Ovi" that three matching letters
  // are not enough.
  const Row rows[] = {{"Ovix Laser 12", "Ovix edition"},
                      {"oVIX Laser 12", "Ovix edition"},
                      {"Ovi", "Standard edition"},
                      {"Zembrik XL 4500", "Standard edition"}};
  for (const Row& row : rows) {
    // The whole buffer is cleared so that a shorter name leaves nothing of the one before.
    memset(sheet_->driverNameA, 0, sizeof sheet_->driverNameA);
    strcpy(sheet_->driverNameA, row.name);
    // Each row needs a new page, since the edition is settled when the page is created. Earlier
    // pages stay open until TearDown.
    HWND page = Page();
    EXPECT_EQ(Text(page, kEdition[0]), row.firstLine) << row.name;
  }
}

TEST_F(AboutPageTest, ThePrintersPictureGoesByItsDeviceClass) {
  struct Row {
    WORD deviceClass;
    WORD icon;  // 0: none
  };
  // Classes 4 and 5 differ, as do 26 and 27: a class without a picture may directly follow one
  // that has it.
  const Row rows[] = {{0, 5119}, {4, 5134}, {5, 0}, {18, 5262}, {26, 5142}, {27, 0}, {63, 0}, {255, 0}};
  for (const Row& row : rows) {
    sheet_->deviceClass = row.deviceClass;
    HWND page = Page();
    HICON shown = Icon(page);
    if (!row.icon) {
      EXPECT_EQ(shown, nullptr) << row.deviceClass;
      continue;
    }
    // Handles can be compared because LoadIcon returns the same shared handle each time an icon of
    // a module is loaded.
    EXPECT_EQ(shown, LoadIconA(GetModuleHandleA("ZBQRN4DL.DLL"), MAKEINTRESOURCEA(row.icon))) << row.deviceClass;
    if (row.deviceClass == 18) {
      EXPECT_TRUE(standin::SaveWindowPng(GetParent(page), zbtest::BinDir() + "/about-page-colour-model.png"));
    }
  }
}

TEST_F(AboutPageTest, ASheetStateThatFailsItsSelfTestIsNotTaken) {
  SheetState* check = sheet_->selfCheck;
  // Nulling the self pointer makes the state fail its test while the page is created. It is put
  // back at once, and the page must still go without a state afterwards.
  sheet_->selfCheck = nullptr;
  HWND page = Page();
  sheet_->selfCheck = check;
  EXPECT_EQ(Text(page, kDriverName), "");
  EXPECT_EQ(Text(page, 6242), "Unknown");
  // The template's raw text, never formatted with a file name.
  EXPECT_EQ(Text(page, 6239), "%s:");
  EXPECT_EQ(sheet_->docPageCount, 0);
  // Later notifications find no state and change nothing.
  sheet_->sheetResult = sheet_->unsavedChanges = 0;
  Notify(page, PSN_APPLY, 0);
  Notify(page, PSN_APPLY, 1);
  EXPECT_EQ(sheet_->sheetResult, 0u);
  EXPECT_EQ(sheet_->unsavedChanges, 0u);
  EXPECT_TRUE(g_frameMessages.empty());
}

TEST_F(AboutPageTest, ApplyInTheDocumentSheetCommitsOnceAndLeavesTheFlagsSet) {
  HWND page = Page();
  ASSERT_EQ(sheet_->docPageCount, 1);  // the last, and only, page to apply
  sheet_->sheetResult = sheet_->unsavedChanges = 0;
  // Writes is a running count, so the checks compare it with the value before the notification.
  int writes = Writes(printer_data::kPrinterConfig);
  // The last argument is 0 for the Apply button and 1 for OK.
  Notify(page, PSN_APPLY, 0);
  EXPECT_EQ(Writes(printer_data::kPrinterConfig), writes + 1);  // operation 24, once
  // With one page, its apply completes the round and the counter is back at 0 for the next one.
  EXPECT_EQ(sheet_->docApplyCount, 0);
  EXPECT_EQ(sheet_->sheetResult, 1u);
  EXPECT_EQ(sheet_->unsavedChanges, 1u);
  EXPECT_EQ(g_frameMessages, std::vector<UINT>{PSM_UNCHANGED});
  // OK in the document sheet only marks the changes.
  sheet_->sheetResult = sheet_->unsavedChanges = 0;
  Notify(page, PSN_APPLY, 1);
  EXPECT_EQ(Writes(printer_data::kPrinterConfig), writes + 1);
  EXPECT_EQ(sheet_->sheetResult, 1u);
  EXPECT_EQ(sheet_->unsavedChanges, 1u);
  // Still the single message from Apply: OK sent the frame nothing.
  EXPECT_EQ(g_frameMessages.size(), 1u);
}

TEST_F(AboutPageTest, InThePrinterSheetOkAndApplyBothTakeThePagesTurnInTheCommit) {
  // The document sheet opened by the fixture is closed first; a printer sheet on the same printer
  // takes its place.
  CloseSheet();
  DEVICEPROPERTYHEADER header{};
  header.cbSize = sizeof header;
  header.hPrinter = printer_;
  header.pszPrinterName = name_.data();
  host_ = PrinterHost(&header);
  ASSERT_EQ(host_->Open(), 1);
  // The state now belongs to the new host, so sheet_ must be pointed at it before a page is made.
  sheet_ = host_->State();
  HWND page = Page();
  EXPECT_EQ(sheet_->prtPageCount, 1);
  EXPECT_EQ(sheet_->docPageCount, 0);
  int before = Writes(printer_data::kPrinterConfig);
  Notify(page, PSN_APPLY, 1);
  // Measured instead of fixed, so the test does not depend on how many values a commit writes. It
  // must be above 0, or the doubling below would hold even if nothing was written.
  int commit = Writes(printer_data::kPrinterConfig) - before;  // what one commit writes
  EXPECT_GT(commit, 0);
  EXPECT_TRUE(g_frameMessages.empty());
  Notify(page, PSN_APPLY, 0);
  EXPECT_EQ(Writes(printer_data::kPrinterConfig), before + 2 * commit);
  // Only Apply tells the frame that nothing is pending, though both ways commit.
  EXPECT_EQ(g_frameMessages, std::vector<UINT>{PSM_UNCHANGED});
  EXPECT_EQ(sheet_->sheetResult, 1u);
}

}  // namespace
