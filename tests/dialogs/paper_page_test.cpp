// The Paper page of the family's dialog library on a real document sheet of the XL 4500:
// what its lists offer and select, the fall-backs for values the lists do not hold, the
// finishing controls by model and installed options, custom names, the printer
// picture's tray and bin, the summary window it keeps, the change notification, and a
// paper list that answers more than it was asked for. PNGs of the page and its summary
// go to the test's output folder for looking.
#include "page_fixture.h"

#include <common/callback_access.h>
#include <standin/system.h>
#include <win/controls.h>
#include <win/paint.h>
#include <win/propsheet.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kSizeList = 6287, kSourceList = 6289, kTypeList = 6285, kOutputSizeList = 6605, kBinList = 6370,
              kStapleList = 6369;
constexpr WORD kPaperTemplate = 5006;  // the XL 4500's

struct Messages {
  int changed = 0, unchanged = 0;
};
Messages g_messages;
WNDPROC g_frameProc = nullptr;
LRESULT CALLBACK CountingFrame(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == PSM_CHANGED) ++g_messages.changed;
  if (message == PSM_UNCHANGED) ++g_messages.unchanged;
  return CallWindowProcW(g_frameProc, window, message, wParam, lParam);
}

class PaperPageTest : public zbtest::PageFixture {
 protected:
  HWND Page(HWND* frameOut = nullptr) {
    HWND frame = Frame();
    if (frameOut) *frameOut = frame;
    HWND page = MakePage(frame, "PaperDlgProc", kPaperTemplate);
    Notify(page, PSN_SETACTIVE);
    return page;
  }
  void Choose(HWND page, int list, const std::string& text) {
    auto item = SendDlgItemMessageA(page, list, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(text.c_str()));
    ASSERT_GE(item, 0) << text;
    SendDlgItemMessageA(page, list, CB_SETCURSEL, WPARAM(item), 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE), LPARAM(GetDlgItem(page, list)));
  }
  ListSetting* Bins() { return reinterpret_cast<ListSetting*>(Record(57)); }
};

TEST_F(PaperPageTest, ThePageOffersTheModelsPapersSourcesAndBinsWithTheSummaryBeside) {
  WORD pages = sheet_->docPageCount;
  HWND frame = nullptr;
  HWND page = Page(&frame);
  EXPECT_EQ(sheet_->docPageCount, pages + 1);
  auto sizes = Items(page, kSizeList);
  EXPECT_NE(std::find(sizes.begin(), sizes.end(), "A4"), sizes.end());
  EXPECT_EQ(Selected(page, kSizeList), "Letter");
  EXPECT_EQ(Selected(page, kSourceList), "Automatically select");
  EXPECT_EQ(Items(page, kOutputSizeList).front(), "Selected Form Size");
  EXPECT_EQ(Selected(page, kOutputSizeList), "Selected Form Size");
  EXPECT_FALSE(Items(page, kBinList).empty());
  UpdateWindow(page);
  EXPECT_FALSE(Shown(page, 5189));  // the picture frames are only places
  EXPECT_FALSE(Shown(page, 5251));

  // One summary window, docked at the frame's right edge.
  ASSERT_NE(sheet_->summaryWindow, nullptr);
  RECT f, s;
  GetWindowRect(frame, &f);
  GetWindowRect(sheet_->summaryWindow, &s);
  EXPECT_EQ(s.left, f.right);
  EXPECT_EQ(s.top, f.top);
  EXPECT_EQ(s.bottom - s.top, f.bottom - f.top);
  EXPECT_TRUE(IsWindowVisible(sheet_->summaryWindow));
  EXPECT_EQ(GetActiveWindow(), frame);  // the summary does not take the activation
  standin::SaveWindowPng(frame, ::testing::TempDir() + "paper_page.png");
  standin::SaveWindowPng(sheet_->summaryWindow, ::testing::TempDir() + "paper_summary.png");

  // A paper chosen on the page reaches the setting and the summary's row 1.
  Choose(page, kSizeList, "A4");
  EXPECT_EQ(Current(2), 9);
  EXPECT_EQ(Text(sheet_->summaryWindow, 6610), "A4");
  Choose(page, kOutputSizeList, "A5");
  EXPECT_EQ(Current(91), 11);
  UpdateWindow(page);
  EXPECT_TRUE(Shown(page, 5251));
  standin::SaveWindowPng(frame, ::testing::TempDir() + "paper_page_a4_to_a5.png");

  HWND summary = sheet_->summaryWindow;
  DestroyWindow(page);
  EXPECT_FALSE(IsWindow(summary));
  EXPECT_EQ(sheet_->summaryWindow, nullptr);
}

TEST_F(PaperPageTest, ValuesTheListsDoNotHoldTakeTheFallBacks) {
  // A source that is not installed: the automatic source becomes current, the changed
  // byte stays as it was.
  auto* sources = reinterpret_cast<SourceSetting*>(Record(4));
  WORD notInstalled = 0;
  for (const SourceChoice& c : sources->sources)
    if (c.maskBit && !(c.maskBit & Current(24))) notInstalled = c.binCode;
  ASSERT_NE(notInstalled, 0);
  SetCurrent(4, notInstalled);
  Record(4)->changed = 0;
  HWND page = Page();
  EXPECT_EQ(Current(4), 7);
  EXPECT_EQ(Record(4)->changed, 0);
  EXPECT_EQ(Selected(page, kSourceList), "Automatically select");

  // An output paper size the list does not hold becomes the default (here 0).
  SetCurrent(91, 4000);
  Notify(page, PSN_SETACTIVE);
  EXPECT_EQ(Current(91), 0);
  EXPECT_EQ(Selected(page, kOutputSizeList), "Selected Form Size");

  // A paper the list does not hold selects the first entry and keeps the value.
  SetCurrent(2, 4000);
  Notify(page, PSN_SETACTIVE);
  EXPECT_EQ(Current(2), 4000);
  EXPECT_EQ(SendDlgItemMessageA(page, kSizeList, CB_GETCURSEL, 0, 0), 0);

  // A tray with a single paper type: the list is disabled and reading it changes nothing.
  auto* trays = reinterpret_cast<TrayTypeSetting*>(Record(29));
  SetCurrent(4, trays->groups[0].binCode);
  trays->groups[0].current = 3;
  trays->groups[0].options[1].value = kChoiceListEnd;
  Notify(page, PSN_SETACTIVE);
  EXPECT_EQ(Items(page, kTypeList).size(), 1u);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, kTypeList)));
  EXPECT_EQ(trays->groups[0].current, trays->groups[0].options[0].value);
  WORD kept = trays->groups[0].current;
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(kTypeList, CBN_SELCHANGE), 0);
  EXPECT_EQ(trays->groups[0].current, kept);

  // A staple value the list does not hold becomes the default.
  SetCurrent(58, 0x7777);
  Notify(page, PSN_SETACTIVE);
  EXPECT_EQ(Current(58), reinterpret_cast<ListSetting*>(Record(58))->def);
}

// An optional bin is listed only with its installed option or the 0x8000 bit, under the
// custom name stored for its number when there is one.
TEST_F(PaperPageTest, OptionalBinsAndCustomNames) {
  ListSetting* bins = Bins();
  ASSERT_NE(bins, nullptr);
  bins->options[0] = {1, 1, 0};       // Upper bin: always listed
  bins->options[1] = {11, 3, 0x0010};  // Mailbox 1, with the mailbox
  bins->options[2] = {12, 4, 0x8000};  // Mailbox 2, always available
  bins->options[3] = {13, 5, 0x0800};  // Mailbox 3, with the finisher
  bins->options[4].value = kChoiceListEnd;
  struct Case {
    WORD installed;
    std::vector<std::string> listed;
  } cases[] = {
      {0, {"Upper bin", "Mailbox 2"}},
      {0x0010, {"Upper bin", "Mailbox 1", "Mailbox 2"}},
      {0x0810, {"Upper bin", "Mailbox 1", "Mailbox 2", "Mailbox 3"}},
  };
  HWND page = Page();
  for (const Case& c : cases) {
    SetCurrent(82, c.installed);
    Notify(page, PSN_SETACTIVE);
    EXPECT_EQ(Items(page, kBinList), c.listed) << c.installed;
  }
  CustomNameRequest bin{};
  strcpy(bin.table, "Bin");
  bin.id = 1;  // the custom number of Mailbox 1
  strcpy(bin.text, "Accounts");
  callBackAccess_(sheet_, kCbaSetCustomName, &bin, nullptr);
  Notify(page, PSN_SETACTIVE);
  EXPECT_EQ(Items(page, kBinList), (std::vector<std::string>{"Upper bin", "Accounts", "Mailbox 2", "Mailbox 3"}));

  // A paper type's custom name from the "PType" table; a name longer than the list's
  // 64 characters is cut.
  auto* trays = reinterpret_cast<TrayTypeSetting*>(Record(29));
  SetCurrent(4, trays->groups[0].binCode);
  CustomNameRequest type{};
  strcpy(type.table, "PType");
  type.id = trays->groups[0].options[1].value;
  memset(type.text, 'x', 200);
  callBackAccess_(sheet_, kCbaSetCustomName, &type, nullptr);
  Notify(page, PSN_SETACTIVE);
  auto types = Items(page, kTypeList);
  ASSERT_GE(types.size(), 2u);
  EXPECT_EQ(types[1], std::string(63, 'x'));

  // The bin chosen sets the printer picture's bin word.
  SetCurrent(57, 12);
  Notify(page, PSN_SETACTIVE);
  EXPECT_EQ(ConfigOutputBin(sheet_->printerConfig), 2);
}

TEST_F(PaperPageTest, TheFinishingControlsFollowTheModelAndTheInstalledOptions) {
  struct Case {
    WORD deviceClass, installed;
    bool shown;
  } cases[] = {
      {10, 0x0020, true},  {10, 0x0010, true},  {11, 0x0010, false}, {11, 0x0810, true}, {35, 0x0090, true},
      {62, 0x0010, false}, {10, 0x0000, false}, {10, 0x1000, true},  {10, 0x0080, true}, {60, 0x2010, true},
      {16, 0x0001, false},
  };
  HWND page = Page();
  const WORD model = sheet_->deviceClass;
  for (const Case& c : cases) {
    sheet_->deviceClass = c.deviceClass;
    SetCurrent(82, c.installed);
    Notify(page, PSN_SETACTIVE);
    for (int id : {6368, 6369})
      EXPECT_EQ(Shown(page, id), c.shown) << c.deviceClass << " " << c.installed << " " << id;
  }
  sheet_->deviceClass = model;
}

// The envelope feeder's tray code, and the feeder bit of configuration word 0 only while
// the installed sources have the feeder.
TEST_F(PaperPageTest, TheFeederBitFollowsTheInstalledSources) {
  // The model's fourth tray (mask 0x0008) stands for an envelope feeder (tray-name index 5).
  auto* sources = reinterpret_cast<SourceSetting*>(Record(4));
  SourceChoice* envelope = nullptr;
  for (SourceChoice& c : sources->sources)
    if (c.maskBit == 0x0008) envelope = &c;
  ASSERT_NE(envelope, nullptr);
  envelope->sourceCode = 5;
  const WORD model = sheet_->deviceClass;
  struct Case {
    WORD deviceClass, installed;
    WORD code;
    bool feederBit;
  } cases[] = {
      {28, 0x0010, 6, true}, {28, 0x0000, 6, false}, {35, 0x0010, 1, false}, {10, 0x0010, 6, false},
  };
  HWND page = Page();
  for (const Case& c : cases) {
    sheet_->deviceClass = c.deviceClass;
    sheet_->printerConfig.words[0] &= ~0x0800u;
    SetCurrent(24, WORD(c.installed | envelope->maskBit));
    SetCurrent(4, envelope->binCode);
    Notify(page, PSN_SETACTIVE);
    EXPECT_EQ(Selected(page, kSourceList), "Envelope feeder") << c.deviceClass;
    EXPECT_EQ(ConfigPaperSource(sheet_->printerConfig), c.code) << c.deviceClass;
    EXPECT_EQ((sheet_->printerConfig.words[0] & 0x0800) != 0, c.feederBit) << c.deviceClass << " " << c.installed;
  }
  sheet_->deviceClass = model;
}

TEST_F(PaperPageTest, TheFrameHearsWhetherThePageDiffersFromTheSavedSettings) {
  HWND frame = nullptr;
  HWND page = Page(&frame);
  g_frameProc = reinterpret_cast<WNDPROC>(
      SetWindowLongW(frame, GWL_WNDPROC, LONG(reinterpret_cast<uintptr_t>(&CountingFrame))));
  g_messages = {};
  Choose(page, kSizeList, "A4");
  EXPECT_EQ(g_messages.changed, 1);
  Choose(page, kSizeList, "Letter");
  EXPECT_EQ(g_messages.unchanged, 1);
  // A result left by an earlier message never keeps the user on the page.
  SetWindowLongW(page, DWL_MSGRESULT, 1);
  EXPECT_EQ(Notify(page, PSN_KILLACTIVE), 0);
  // Apply commits: one more PSM_UNCHANGED.
  EXPECT_EQ(Notify(page, PSN_APPLY, 0), PSNRET_NOERROR);
  EXPECT_EQ(g_messages.unchanged, 2);
  EXPECT_EQ(sheet_->sheetResult, 1u);
  SetWindowLongW(frame, GWL_WNDPROC, LONG(reinterpret_cast<uintptr_t>(g_frameProc)));
}

// Operation 34 answering more papers than the room asked for: the page lists what was
// written and reads nothing past its buffer.
TEST_F(PaperPageTest, APaperListThatOvercountsIsReadWithinItsRoom) {
  HWND page = Page();
  const auto expected = Items(page, kSizeList);
  InstallDouble("OVERCNT.DLL", standin::kDriverFolder, "OVERCNT.DLL");
  HMODULE overcounting = LoadLibraryA((std::string(standin::kDriverFolder) + "\\OVERCNT.DLL").c_str());
  ASSERT_NE(overcounting, nullptr);
  HMODULE real = sheet_->interfaceModule;
  sheet_->interfaceModule = overcounting;
  Notify(page, PSN_SETACTIVE);
  if (sheet_->summaryWindow) SendMessageW(sheet_->summaryWindow, 2029, 1, 0);
  sheet_->interfaceModule = real;
  EXPECT_EQ(Items(page, kSizeList), expected);
  EXPECT_EQ(Text(sheet_->summaryWindow, 6610), "Letter");
  FreeLibrary(overcounting);
}

// The choice of trays by paper type or by source (setting 53, given here to the XL 4500,
// which has none): choosing by type forces the automatic source and shows the type list
// when trays go by one or the other; summary row 2 follows. On a colour model the same id
// is the colour-device flag: no radio buttons, and nothing writes it.
TEST_F(PaperPageTest, ChoosingTraysByTypeOrBySource) {
  NumericSetting working{{sizeof(NumericSetting), 53, 0, 0}, 0, 0, 0, 1}, saved = working;
  sheet_->settingIndex[53] = &working.h;
  sheet_->savedSettingIndex[53] = &saved.h;
  const WORD handling = Current(81);
  SetCurrent(81, WORD(handling | 0x0008));
  SetCurrent(4, 1);
  HWND page = Page();
  EXPECT_TRUE(Shown(page, 6290));
  EXPECT_EQ(IsDlgButtonChecked(page, 6291), BST_CHECKED);
  EXPECT_TRUE(Shown(page, kSourceList));
  EXPECT_FALSE(Shown(page, kTypeList));
  EXPECT_FALSE(Shown(sheet_->summaryWindow, 6611));
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(6290, BN_CLICKED), LPARAM(GetDlgItem(page, 6290)));
  EXPECT_EQ(working.current, 1);
  EXPECT_EQ(Current(4), 7);
  EXPECT_EQ(IsDlgButtonChecked(page, 6290), BST_CHECKED);
  EXPECT_TRUE(Shown(page, kTypeList));
  EXPECT_FALSE(Shown(page, kSourceList));
  EXPECT_TRUE(Shown(sheet_->summaryWindow, 6611));

  // A colour model.
  working.current = 0;
  sheet_->modelWord30 |= 0x0008;
  Notify(page, PSN_SETACTIVE);
  EXPECT_FALSE(Shown(page, 6290));
  EXPECT_FALSE(Shown(page, 6291));
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(6290, BN_CLICKED), LPARAM(GetDlgItem(page, 6290)));
  EXPECT_EQ(working.current, 0);
  sheet_->modelWord30 &= ~0x0008;
  SetCurrent(81, handling);
  DestroyWindow(page);
  sheet_->settingIndex[53] = sheet_->savedSettingIndex[53] = nullptr;
}

// Hole punch and offset (settings 78 and 101, given here to the XL 4500, which has
// neither) list the same three entries whatever their value; a value not listed selects
// the first. Model code 14 shows the offset pair whenever setting 82 exists.
TEST_F(PaperPageTest, HolePunchAndOffsetListTheirThreeChoices) {
  NumericSetting punch{{sizeof(NumericSetting), 78, 0, 0}, 2, 0, 0, 2}, offset{{sizeof(NumericSetting), 101, 0, 0}, 9, 0, 0, 2};
  NumericSetting savedPunch = punch, savedOffset = offset;
  sheet_->settingIndex[78] = &punch.h;
  sheet_->savedSettingIndex[78] = &savedPunch.h;
  sheet_->settingIndex[101] = &offset.h;
  sheet_->savedSettingIndex[101] = &savedOffset.h;
  const WORD model = sheet_->deviceClass;
  sheet_->deviceClass = 14;
  SetCurrent(82, 0);
  HWND page = Page();
  EXPECT_EQ(Items(page, 6554), (std::vector<std::string>{"Printer default", "Off", "On"}));
  EXPECT_EQ(ItemData(page, 6554), (std::vector<LRESULT>{0, 1, 2}));
  EXPECT_EQ(Selected(page, 6554), "On");
  EXPECT_EQ(Items(page, 6722), (std::vector<std::string>{"Printer default", "Off", "Each job"}));
  EXPECT_EQ(Selected(page, 6722), "Printer default");
  EXPECT_EQ(offset.current, 9);  // the value stays
  EXPECT_TRUE(Shown(page, 6722));
  EXPECT_FALSE(Shown(page, 6554));
  Choose(page, 6722, "Each job");
  EXPECT_EQ(offset.current, 2);
  sheet_->deviceClass = model;
  DestroyWindow(page);
  for (WORD id : {78, 101}) sheet_->settingIndex[id] = sheet_->savedSettingIndex[id] = nullptr;
}

// A sheet opened while 16 others have summary windows shows none and works otherwise.
TEST_F(PaperPageTest, ASeventeenthSheetHasNoSummary) {
  auto subclass = DialogExport<WNDPROC>("MySubclassProc");
  std::vector<HWND> others;
  for (int i = 0; i < 16; ++i) {
    others.push_back(Frame());
    subclass(others.back(), 2024, 0, 0);
  }
  HWND page = Page();
  EXPECT_EQ(sheet_->summaryWindow, nullptr);
  Choose(page, kSizeList, "A4");
  EXPECT_EQ(Current(2), 9);
  DestroyWindow(page);
  for (HWND f : others) subclass(f, 2025, 0, 0);
}

}  // namespace

namespace {

// Each model's Paper page (its own template) and its summary window, for looking: the
// page fills, the summary shows the paper, and nothing is left behind.
class EveryModelTest : public zbtest::PageFixture {};

TEST_F(EveryModelTest, ThePaperPageAndTheSummaryOfEachModel) {
  struct Model {
    const char* name;
    WORD paperTemplate;
  } models[] = {{"Zembrik ML 1200", 5005}, {"Zembrik XL 4500", 5006}, {"Zembrik GT 300", 5007},
                {"Zembrik CL 5500", 5008}, {"Zembrik CL 3300", 5009}, {"Zembrik JP 2400", 5028}};
  for (const Model& m : models) {
    HANDLE printer = OpenModelSheet(std::string("Model ") + m.name, m.name);
    HWND frame = Frame();
    HWND page = MakePage(frame, "PaperDlgProc", m.paperTemplate);
    Notify(page, PSN_SETACTIVE);
    EXPECT_FALSE(Items(page, 6287).empty()) << m.name;
    EXPECT_FALSE(Selected(page, 6289).empty()) << m.name;
    ASSERT_NE(sheet_->summaryWindow, nullptr) << m.name;
    EXPECT_FALSE(Text(sheet_->summaryWindow, 6610).empty()) << m.name;
    EXPECT_EQ(Text(sheet_->summaryWindow, 6689), std::to_string(Current(3))) << m.name;
    std::string file = std::string(m.name).substr(8);
    for (char& c : file) c = c == ' ' ? '_' : c;
    standin::SaveWindowPng(frame, ::testing::TempDir() + "paper_page_" + file + ".png");
    standin::SaveWindowPng(sheet_->summaryWindow, ::testing::TempDir() + "summary_" + file + ".png");
    DestroyWindow(frame);
    windows_.clear();
    CloseSheet();
    ClosePrinter(printer);
  }
}

}  // namespace
