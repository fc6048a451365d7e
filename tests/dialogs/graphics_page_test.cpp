// The Graphics page of the family's dialog library on real document sheets: the
// resolution list and the entries it leaves out, a dpi kept by an older record, the
// combined enhancement and toner-saver list at each resolution, the halftone radios and
// the gray-level scroll bar, restoring the defaults, the change notification, and the
// page through the spooler's document properties under an input script. PNGs of each
// model's page go to the test's output folder for looking.
#include "page_fixture.h"

#include <standin/input_script.h>
#include <standin/system.h>
#include <win/controls.h>
#include <win/dialog.h>
#include <win/document_properties.h>
#include <win/propsheet.h>

namespace {

constexpr int kResolutionList = 6271, kLanguageList = 6373, kDensityList = 6413, kCombinedList = 6415;
constexpr int kCoarse = 6405, kNone = 6406, kFine = 6407, kGrayBar = 6409, kDefaults = 6283;
constexpr WORD kGraphicsTemplate = 5011;  // the XL 4500's

struct Messages {
  int changed = 0, unchanged = 0;
  bool lastChanged = false;
};
Messages g_messages;
WNDPROC g_frameProc = nullptr;
LRESULT CALLBACK CountingFrame(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == PSM_CHANGED) ++g_messages.changed, g_messages.lastChanged = true;
  if (message == PSM_UNCHANGED) ++g_messages.unchanged, g_messages.lastChanged = false;
  return CallWindowProcW(g_frameProc, window, message, wParam, lParam);
}

class GraphicsPageTest : public zbtest::PageFixture {
 protected:
  HWND Page() {
    HWND frame = Frame();
    g_messages = {};
    g_frameProc = reinterpret_cast<WNDPROC>(SetWindowLongW(frame, GWL_WNDPROC, LONG(reinterpret_cast<uintptr_t>(CountingFrame))));
    HWND page = MakePage(frame, "GraphicsDlgProc", kGraphicsTemplate);
    Notify(page, PSN_SETACTIVE);
    return page;
  }
  void Choose(HWND page, int list, const std::string& text) {
    auto item = SendDlgItemMessageA(page, list, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(text.c_str()));
    ASSERT_GE(item, 0) << text;
    SendDlgItemMessageA(page, list, CB_SETCURSEL, WPARAM(item), 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE), LPARAM(GetDlgItem(page, list)));
  }
  void Scroll(HWND page, int code, int position = 0) {
    SendMessageW(page, WM_HSCROLL, MAKEWPARAM(code, position), LPARAM(GetDlgItem(page, kGrayBar)));
  }
  static int Thumb(HWND page) { return int(SendDlgItemMessageW(page, kGrayBar, SBM_GETPOS, 0, 0)); }
  static bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != 0; }
  ResolutionSetting* Resolution() { return reinterpret_cast<ResolutionSetting*>(Record(50)); }
  RetSetting* Ret() { return reinterpret_cast<RetSetting*>(Record(16)); }
  NumericSetting* Gray() { return reinterpret_cast<NumericSetting*>(Record(14)); }
};

TEST_F(GraphicsPageTest, TheXl4500sPageOffersItsResolutionsAndThePairsEachAllows) {
  WORD pages = sheet_->docPageCount;
  HWND page = Page();
  EXPECT_EQ(sheet_->docPageCount, pages + 1);
  ASSERT_NE(sheet_->summaryWindow, nullptr);
  EXPECT_EQ(Items(page, kResolutionList), (std::vector<std::string>{"1200 dpi", "600 dpi", "300 dpi"}));
  EXPECT_EQ(ItemData(page, kResolutionList), (std::vector<LRESULT>{0, 1, 2}));
  EXPECT_EQ(Selected(page, kResolutionList), "600 dpi");
  EXPECT_EQ(Items(page, kLanguageList), (std::vector<std::string>{"PCL XL", "PCL 5", "Automatic"}));
  EXPECT_EQ(Items(page, kDensityList).size(), 5u);
  // At 600 dpi all four pairs; the fourth is offered up to 600 dpi only.
  EXPECT_EQ(Items(page, kCombinedList),
            (std::vector<std::string>{"Printer default", "Enhancement off", "Enhancement on", "Enhancement on, sharper"}));
  EXPECT_EQ(ItemData(page, kCombinedList), (std::vector<LRESULT>{0x000, 0x101, 0x200, 0x300}));
  EXPECT_EQ(Selected(page, kCombinedList), "Enhancement on");
  EXPECT_TRUE(Enabled(page, kCombinedList));
  EXPECT_EQ(IsDlgButtonChecked(page, kNone) + IsDlgButtonChecked(page, kCoarse) + IsDlgButtonChecked(page, kFine), 1u);
  EXPECT_EQ(Thumb(page), Current(14));
  EXPECT_NE(SendDlgItemMessageW(page, 6423, STM_GETICON, 0, 0), 0);
  EXPECT_NE(SendDlgItemMessageW(page, 6424, STM_GETICON, 0, 0), 0);
  EXPECT_EQ(Text(sheet_->summaryWindow, 6612), "600 dpi");
  standin::SaveWindowPng(GetParent(page), ::testing::TempDir() + "graphics_page.png");

  // The sharper pair is chosen, then 1200 dpi takes it away: the first pair is taken for
  // both settings and the summary follows the resolution.
  Choose(page, kCombinedList, "Enhancement on, sharper");
  EXPECT_EQ(Current(16), 3);
  EXPECT_TRUE(g_messages.lastChanged);
  Choose(page, kResolutionList, "1200 dpi");
  EXPECT_EQ(Current(50), 0);
  EXPECT_EQ(Items(page, kCombinedList).size(), 3u);
  EXPECT_EQ(Selected(page, kCombinedList), "Printer default");
  EXPECT_EQ(Current(16), 0);
  EXPECT_EQ(Current(17), 0);
  EXPECT_EQ(Text(sheet_->summaryWindow, 6612), "1200 dpi");

  // An earlier result never keeps the user on the page.
  SetWindowLongW(page, DWL_MSGRESULT, 1);
  EXPECT_EQ(Notify(page, PSN_KILLACTIVE), 0);

  // Back to the saved values: the frame hears the page is unchanged again.
  Choose(page, kResolutionList, "600 dpi");
  Choose(page, kCombinedList, "Enhancement on");
  EXPECT_FALSE(g_messages.lastChanged);
  EXPECT_GT(g_messages.unchanged, 0);
}

TEST_F(GraphicsPageTest, LeftOutEntriesDoNotShiftTheOnesAfterThem) {
  // Entry 1 is not offered, entry 3 repeats entry 2: the items carry their entries'
  // indexes, so each choice stores the entry it names.
  ResolutionSetting* r = Resolution();
  r->options[0] = {1200, 3, 2};
  r->options[1] = {600, 0, 1};
  r->options[2] = {300, 2, 0};
  r->options[3] = {300, 2, 0};
  r->options[4] = {600, 1, 1};
  r->current = 4;
  HWND page = Page();
  EXPECT_EQ(Items(page, kResolutionList), (std::vector<std::string>{"1200 dpi", "300 dpi", "600 dpi"}));
  EXPECT_EQ(ItemData(page, kResolutionList), (std::vector<LRESULT>{0, 2, 4}));
  EXPECT_EQ(Selected(page, kResolutionList), "600 dpi");
  struct Case {
    const char* name;
    WORD entry, dpi;
  } cases[] = {{"300 dpi", 2, 300}, {"1200 dpi", 0, 1200}, {"600 dpi", 4, 600}};
  for (const Case& c : cases) {
    Choose(page, kResolutionList, c.name);
    EXPECT_EQ(Current(50), c.entry) << c.name;
    EXPECT_EQ(r->options[Current(50)].dpi, c.dpi) << c.name;
  }
}

TEST_F(GraphicsPageTest, AStoredDpiBecomesTheEntryOfThatDpiAndEnhancement) {
  struct Case {
    WORD stored, enhancement, index;
    const char* selected;
  } cases[] = {
      {600, 1, 1, "600 dpi"},   // the 600-dpi entry with the current enhancement
      {1200, 2, 0, "1200 dpi"},
      {600, 2, 5, ""},          // no 600-dpi entry with enhancement 2: none chosen
      {450, 0, 5, ""},
  };
  for (const Case& c : cases) {
    Resolution()->current = c.stored;
    Resolution()->enhancement = c.enhancement;
    HWND page = Page();
    EXPECT_EQ(Current(50), c.index) << c.stored;
    EXPECT_EQ(Selected(page, kResolutionList), c.selected) << c.stored;
    if (c.index == 5) EXPECT_EQ(Items(page, kCombinedList).size(), 4u) << "no resolution limits no pair";
    DestroyWindow(GetParent(page));
    windows_.clear();
  }
}

TEST_F(GraphicsPageTest, IndexesPastTheirNameTablesGiveNoItem) {
  auto* language = reinterpret_cast<ListSetting*>(Record(13));
  language->options[1].stringId = 7;  // the language names end at 6
  Ret()->options[2].nameIndex = 5;    // the pair names end at 4
  Resolution()->options[2].optionId = 10;  // the resolution names end at 9
  HWND page = Page();
  EXPECT_EQ(Items(page, kLanguageList), (std::vector<std::string>{"PCL XL", "Automatic"}));
  EXPECT_EQ(Items(page, kCombinedList).size(), 3u);
  EXPECT_EQ(Items(page, kResolutionList), (std::vector<std::string>{"1200 dpi", "600 dpi"}));
}

TEST_F(GraphicsPageTest, ASinglePairLeavesTheListDisabledAndUnread) {
  RetSetting* ret = Ret();
  ret->options[1].value = kChoiceListEnd;
  ret->current = 2;  // not offered: the only pair is taken
  HWND page = Page();
  EXPECT_EQ(Items(page, kCombinedList), std::vector<std::string>{"Printer default"});
  EXPECT_FALSE(Enabled(page, kCombinedList));
  EXPECT_EQ(ItemData(page, kCombinedList), std::vector<LRESULT>{-1});
  EXPECT_EQ(Current(16), 0);
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(kCombinedList, CBN_SELCHANGE), 0);
  EXPECT_EQ(Current(16), 0);
  EXPECT_EQ(Current(17), 0);
}

TEST_F(GraphicsPageTest, HalftoneRadiosAndTheirPictureFollowTheTypeAndTheLanguage) {
  SetCurrent(13, 1);  // PCL 5: the driver halftones
  HWND page = Page();
  HWND group = GetDlgItem(page, 6404);
  for (auto [radio, type] : {std::pair{kCoarse, 2}, {kFine, 3}, {kNone, 1}}) {
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(radio, BN_CLICKED), 0);
    EXPECT_EQ(Current(10), type);
    EXPECT_EQ(IsDlgButtonChecked(page, radio), BST_CHECKED);
  }
  // A stored type outside 1 to 3 shows as 1 and is stored so.
  SetCurrent(10, 7);
  Notify(page, PSN_SETACTIVE);
  EXPECT_EQ(IsDlgButtonChecked(page, kNone), BST_CHECKED);
  EXPECT_EQ(Current(10), 1);
  EXPECT_TRUE(IsWindowEnabled(group));
  SetCurrent(13, 2);  // a language whose halftoning is the printer's
  Notify(page, PSN_SETACTIVE);
  for (int id : {6404, kCoarse, kNone, kFine}) EXPECT_FALSE(Enabled(page, id)) << id;
}

TEST_F(GraphicsPageTest, TheScrollBarKeepsToItsEndsAndTheRecordsLowestValue) {
  NumericSetting* gray = Gray();
  gray->minimum = 2;
  gray->current = 9;  // above the bar: taken as 8
  HWND page = Page();
  EXPECT_EQ(Current(14), 8);
  EXPECT_EQ(Thumb(page), 8);
  struct Step {
    int code, position;
    WORD expected;
  } steps[] = {
      {SB_PAGELEFT, 0, 4},  {SB_PAGELEFT, 0, 2},  {SB_LINELEFT, 0, 2},     {SB_LINERIGHT, 0, 3},
      {SB_PAGERIGHT, 0, 7}, {SB_PAGERIGHT, 0, 8}, {SB_LEFT, 0, 0},         {SB_RIGHT, 0, 8},
      {SB_THUMBTRACK, 5, 5}, {SB_THUMBPOSITION, 0xFFFF, 0},  // a 16-bit position read signed
      {SB_ENDSCROLL, 0, 0},
  };
  for (const Step& s : steps) {
    Scroll(page, s.code, s.position);
    EXPECT_EQ(Current(14), s.expected) << s.code;
    EXPECT_EQ(Thumb(page), s.expected) << s.code;
  }
  EXPECT_EQ(SendMessageW(page, WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), LPARAM(GetDlgItem(page, kGrayBar))), FALSE);
}

TEST_F(GraphicsPageTest, RestoreDefaultsTakesEveryDefaultAndGivesTheFocusBack) {
  HWND page = Page();
  Choose(page, kResolutionList, "300 dpi");
  Choose(page, kLanguageList, "PCL 5");
  Choose(page, kCombinedList, "Enhancement off");
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(kFine, BN_CLICKED), 0);
  Scroll(page, SB_LEFT);
  Scroll(page, SB_LINERIGHT);
  EXPECT_TRUE(g_messages.lastChanged);
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(kDefaults, BN_CLICKED), 0);
  for (WORD id : {50, 13, 15, 16, 17, 10, 14}) {
    WORD def;
    memcpy(&def, reinterpret_cast<BYTE*>(Record(id)) + 8, 2);
    EXPECT_EQ(Current(id), def) << id;
  }
  EXPECT_EQ(Selected(page, kResolutionList), "600 dpi");
  EXPECT_EQ(Thumb(page), Current(14));
  EXPECT_EQ(GetFocus(), GetDlgItem(page, kDefaults));
  EXPECT_FALSE(g_messages.lastChanged);
}

TEST_F(GraphicsPageTest, WithoutPermissionEveryChoiceIsLocked) {
  sheet_->mayChange = 0;
  HWND page = Page();
  for (int id : {kResolutionList, kLanguageList, kDensityList, kCombinedList, kCoarse, kNone, kFine, kGrayBar, kDefaults})
    EXPECT_FALSE(Enabled(page, id)) << id;
}

TEST_F(GraphicsPageTest, ChoicesThroughTheSpoolersDocumentPropertiesReachTheSettingsRecord) {
  // Page 3 is the Graphics page, page 4 the Font page.
  std::string error;
  ASSERT_TRUE(standin::LoadInputScript("page 3\nselect 6271 \"1200 dpi\"\nselect 6373 \"PCL 5\"\nclick 6407\n"
                                       "page 4\nclick 6344\npress ok\n",
                                       &error))
      << error;
  DriverDevmode output;
  memset(&output, 0, sizeof output);
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, name_.data(), &output.pub, nullptr, DM_PROMPT | DM_OUT_BUFFER),
            IDOK);
  EXPECT_EQ(standin::InputScriptErrors(), std::vector<standin::ScriptEvent>());
  EXPECT_EQ(output.pub.dmPrintQuality, 1200);
  EXPECT_EQ(output.pub.dmYResolution, 1200);
  EXPECT_EQ(output.pub.dmDitherType, 3u);
  EXPECT_EQ(output.pub.dmTTOption, DMTT_DOWNLOAD_OUTLINE);
  EXPECT_EQ(output.priv.pdLanguage, 1);
  EXPECT_EQ(standin::LiveWindows(), 0u);
}

TEST_F(GraphicsPageTest, PictureGradeIsLockedOnlyForColourOrEnhancedAutomaticWhereTheModelSaysSo) {
  // The CL 5500 has a picture grade; its entries 0 and 2 have the enhancements 3 and 0.
  HANDLE printer = OpenModelSheet("Colour", "Zembrik CL 5500");
  ASSERT_NE(Record(85), nullptr);
  struct Case {
    WORD language, capabilities, colour, resolution;
    bool enabled;
  } cases[] = {
      {6, 0x8000, 2, 2, false},  // colour
      {6, 0x8008, 2, 2, false},
      {6, 0x8000, 1, 0, false},  // an enhanced resolution without bit 0x08
      {6, 0x8008, 1, 0, true},
      {6, 0x8000, 1, 2, true},   // no enhancement
      {6, 0x0000, 2, 0, true},   // without bit 0x8000
      {2, 0x8000, 2, 0, true},   // another language
      {6, 0x8000, 1, 5, true},   // no resolution chosen: no enhancement
  };
  for (const Case& c : cases) {
    SetCurrent(13, c.language);
    SetCurrent(107, c.capabilities);
    SetCurrent(45, c.colour);
    SetCurrent(50, c.resolution);
    SetCurrent(85, 1);
    HWND frame = Frame();
    HWND page = MakePage(frame, "GraphicsDlgProc", 5013);
    Notify(page, PSN_SETACTIVE);
    EXPECT_EQ(Enabled(page, 6588), c.enabled) << c.language << " " << c.capabilities << " " << c.colour << " "
                                              << c.resolution;
    EXPECT_EQ(Items(page, 6588), (std::vector<std::string>{"Printer default", "Off", "On"}));
    EXPECT_EQ(Selected(page, 6588), "Off");
    DestroyWindow(frame);
    windows_.clear();
  }
  // A grade above 2 selects nothing; a choice stores the item's value.
  SetCurrent(85, 3);
  HWND page = MakePage(Frame(), "GraphicsDlgProc", 5013);
  Notify(page, PSN_SETACTIVE);
  EXPECT_EQ(Selected(page, 6588), "");
  Choose(page, 6588, "On");
  EXPECT_EQ(Current(85), 2);
  for (HWND w : windows_) DestroyWindow(w);
  windows_.clear();
  CloseSheet();
  ClosePrinter(printer);
}

TEST_F(GraphicsPageTest, TheRenderingRangeListsOnlyNamedByteValues) {
  HANDLE printer = OpenModelSheet("Colour", "Zembrik CL 5500");
  auto* rendering = reinterpret_cast<NumericSetting*>(Record(87));
  ASSERT_NE(rendering, nullptr);
  struct Case {
    SHORT low, high, current, def;
    std::vector<std::string> items;
    const char* selected;
    WORD stored;
  } cases[] = {
      {0, 2, 1, 0, {"Off", "On", "Automatic"}, "On", 1},
      {0, -1, 2, 0, {"Off", "On", "Automatic"}, "Automatic", 2},  // a highest of 0xFFFF ends at the names
      {1, 2, 0, 0x0102, {"On", "Automatic"}, "Automatic", 2},     // not listed: the default's low byte
      {2, 1, 0, 0, {}, "", 0},
  };
  for (const Case& c : cases) {
    rendering->minimum = c.low;
    rendering->maximum = c.high;
    rendering->current = c.current;
    rendering->def = c.def;
    HWND frame = Frame();
    HWND page = MakePage(frame, "GraphicsDlgProc", 5013);
    Notify(page, PSN_SETACTIVE);
    EXPECT_EQ(Items(page, 6401), c.items) << c.low << " " << c.high;
    EXPECT_EQ(Selected(page, 6401), c.selected) << c.low << " " << c.high;
    EXPECT_EQ(Current(87), c.stored) << c.low << " " << c.high;
    DestroyWindow(frame);
    windows_.clear();
  }
  CloseSheet();
  ClosePrinter(printer);
}

// Each model's Graphics page, for looking.
TEST_F(GraphicsPageTest, TheGraphicsPageOfEachModel) {
  struct Model {
    const char* name;
    WORD graphicsTemplate;
  } models[] = {{"Zembrik ML 1200", 5010}, {"Zembrik XL 4500", 5011}, {"Zembrik GT 300", 5012},
                {"Zembrik CL 5500", 5013}, {"Zembrik CL 3300", 5014}, {"Zembrik JP 2400", 5037}};
  for (const Model& m : models) {
    HANDLE printer = OpenModelSheet(std::string("Model ") + m.name, m.name);
    HWND frame = Frame();
    HWND page = MakePage(frame, "GraphicsDlgProc", m.graphicsTemplate);
    Notify(page, PSN_SETACTIVE);
    // The CL 3300 has no resolution table: it offers no resolution to choose.
    EXPECT_EQ(Items(page, kResolutionList).empty(), std::string(m.name) == "Zembrik CL 3300") << m.name;
    EXPECT_FALSE(Items(page, kLanguageList).empty()) << m.name;
    EXPECT_FALSE(Selected(page, kCombinedList).empty()) << m.name;
    std::string file = std::string(m.name).substr(8);
    for (char& c : file) c = c == ' ' ? '_' : c;
    standin::SaveWindowPng(frame, ::testing::TempDir() + "graphics_page_" + file + ".png");
    DestroyWindow(frame);
    windows_.clear();
    CloseSheet();
    ClosePrinter(printer);
  }
}

}  // namespace
