// The Colour and Advanced colour pages of the family's dialog library on real document
// sheets of the colour models (and the ML 1200, which has none of their settings): what
// the lists offer and fall back to, the sliders' ranges, labels and signed thumb
// positions, which lists the other pages' settings disable, the change notification,
// OK against Apply, and the choices returned through DocumentPropertiesW.
#include "page_fixture.h"

#include <common/devmode.h>
#include <standin/input_script.h>
#include <standin/system.h>
#include <win/controls.h>
#include <win/document_properties.h>
#include <win/propsheet.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Drives the two pages with the messages a user's actions would cause and compares lists, labels
// and scroll bars with the setting records of the open sheet. UseModel() builds the sheet, Page()
// makes a page on its frame and activates it, and Choose() and Scroll() stand for the user. A page
// reads its settings on PSN_SETACTIVE, so a test changes the records first and then opens the page
// or activates it again. PSM_CHANGED and PSM_UNCHANGED sent to the frame are counted in
// g_messages. The last test instead runs a whole prompt from a script.
constexpr WORD kColourTemplate = 5018, kAdvancedTemplate = 5020;

struct Messages {
  int changed = 0, unchanged = 0;
};
Messages g_messages;
WNDPROC g_frameProc = nullptr;
// Forwards the two counted messages as well, so the frame still reacts to them as it would without
// the test.
LRESULT CALLBACK CountingFrame(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == PSM_CHANGED) ++g_messages.changed;
  if (message == PSM_UNCHANGED) ++g_messages.unchanged;
  return CallWindowProcW(g_frameProc, window, message, wParam, lParam);
}

class ColourPagesTest : public zbtest::PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    UseModel("Zembrik CL 5500");
  }
  void TearDown() override {
    // The pages go first, while the sheet they show still exists; the printer handles follow the
    // sheet that was opened on one of them.
    for (HWND w : windows_) DestroyWindow(w);
    windows_.clear();
    CloseSheet();
    for (HANDLE p : printers_) ClosePrinter(p);
    PageFixture::TearDown();
  }
  // SetUp() calls this for the CL 5500, and a test may call it again to change the model. Pages of
  // the earlier model are destroyed first, and its handle stays in printers_ until TearDown(), so
  // printers_.back() is the printer of the current model.
  void UseModel(const std::string& model) {
    for (HWND w : windows_) DestroyWindow(w);
    windows_.clear();
    std::string name = "Model " + model;
    AddUiPrinter(name, model);
    HANDLE printer = OpenTestPrinter(name);
    printers_.push_back(printer);
    modelName_ = standin::Utf8ToWide(name);
    OpenSheet(printer, modelName_);
  }
  HWND Page(const char* procedure, WORD templateId) {
    HWND frame = Frame();
    g_frameProc = reinterpret_cast<WNDPROC>(SetWindowLongW(frame, GWL_WNDPROC, LONG(uintptr_t(CountingFrame))));
    HWND page = MakePage(frame, procedure, templateId);
    Notify(page, PSN_SETACTIVE);
    // Cleared after the activation, so that the counts hold just what the test itself causes.
    g_messages = {};
    return page;
  }
  HWND Colour() { return Page("ColorDlgProc", kColourTemplate); }
  HWND Advanced() { return Page("AdvColorDlgProc", kAdvancedTemplate); }
  // CB_SETCURSEL sends no notification to the parent, so the CBN_SELCHANGE that a user's choice
  // would cause is sent by hand. Without it the page would not store the choice.
  // CB_FINDSTRINGEXACT answers CB_ERR, which is -1, for a text the list lacks.
  void Choose(HWND page, int list, const std::string& text) {
    auto item = SendDlgItemMessageA(page, list, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(text.c_str()));
    ASSERT_GE(item, 0) << text;
    SendDlgItemMessageA(page, list, CB_SETCURSEL, WPARAM(item), 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE), LPARAM(GetDlgItem(page, list)));
  }
  // The position travels in the high word and matters for the thumb codes only; the result is the
  // page's own answer.
  LRESULT Scroll(HWND page, int slider, WORD code, WORD position = 0) {
    return SendMessageW(page, WM_HSCROLL, MAKEWPARAM(code, position), LPARAM(GetDlgItem(page, slider)));
  }
  // The cast is not checked, so the id has to be that of a numeric setting the model has. Setting
  // 30, for one, is read through ObjectModeSetting instead.
  NumericSetting* Numeric(WORD id) { return reinterpret_cast<NumericSetting*>(Record(id)); }
  WORD Default(WORD id) { return WORD(Numeric(id)->def); }

  std::vector<HANDLE> printers_;
  std::u16string modelName_;
};

TEST_F(ColourPagesTest, TheColourPageOffersTheModelsOptionsAndFallsBackToDefaults) {
  SetCurrent(63, 7);  // the range is 0 to 3
  HWND page = Colour();
  EXPECT_EQ(Items(page, 6293), (std::vector<std::string>{"Colour", "Monochrome"}));
  // The item data are not the setting's values: Colour carries 0 and Monochrome 1, while setting
  // 45 holds 2 for colour and 1 for monochrome.
  EXPECT_EQ(ItemData(page, 6293), (std::vector<LRESULT>{0, 1}));
  EXPECT_EQ(Selected(page, 6293), Current(45) == 2 ? "Colour" : "Monochrome");
  EXPECT_EQ(Items(page, 6295), (std::vector<std::string>{"Printer default", "Automatic", "Photographic", "Presentation"}));
  EXPECT_EQ(Current(63), Default(63));
  // The default can serve as an index because the range starts at 0 and each of its four values
  // has an entry.
  EXPECT_EQ(Selected(page, 6295), Items(page, 6295)[Default(63)]);
  // The model has setting 98, not 66: the screening list names its values.
  EXPECT_EQ(Items(page, 6532), (std::vector<std::string>{"Printer default", "Automatic", "Detailed"}));
  EXPECT_TRUE(Items(page, 6571).empty());  // no setting 67: untouched
  EXPECT_EQ(Items(page, 6303), (std::vector<std::string>{"Printer default", "Off", "On"}));
  EXPECT_FALSE(Items(page, 6299).empty());
  standin::SaveWindowPng(GetParent(page), ::testing::TempDir() + "colour_page.png");

  // Setting 66, where a model has it, takes the list with names of its own.
  SettingRecordHeader* saved66 = sheet_->settingIndex[66];
  // Both indexes now lead to the same record, so the different names below come from the presence
  // of setting 66 and not from other values.
  sheet_->settingIndex[66] = Record(98);
  Notify(page, PSN_SETACTIVE);
  EXPECT_EQ(Items(page, 6532), (std::vector<std::string>{"Printer default", "Detail", "Smooth"}));
  // Put back so that the steps below and the teardown find the sheet as it was built.
  sheet_->settingIndex[66] = saved66;

  // A maximum below the minimum empties the list and makes the default current.
  Numeric(43)->minimum = 2;
  Numeric(43)->maximum = 1;
  SetCurrent(43, 1);
  // The default differs from the current 1, so the 0 checked below shows the fallback at work. It
  // is taken although it lies under the minimum of 2.
  Numeric(43)->def = 0;
  Notify(page, PSN_SETACTIVE);
  EXPECT_TRUE(Items(page, 6297).empty());
  EXPECT_EQ(Current(43), 0);
}

TEST_F(ColourPagesTest, AModelWithoutColourOffersMonochromeOnly) {
  // Clearing this one bit takes the Colour entry away; it has to happen before the page fills its
  // list.
  sheet_->modelWord30 &= ~0x0008;
  SetCurrent(45, 2);
  HWND page = Colour();
  EXPECT_EQ(Items(page, 6293), std::vector<std::string>{"Monochrome"});
  EXPECT_EQ(Selected(page, 6293), "Monochrome");
  EXPECT_EQ(Current(45), 2);  // shown, not stored, until the user chooses
}

TEST_F(ColourPagesTest, ChangesNotifyTheFrameAndOnlyApplyCommits) {
  SetCurrent(45, 2);
  HWND page = Colour();
  Choose(page, 6293, "Monochrome");
  EXPECT_EQ(Current(45), 1);
  EXPECT_EQ(g_messages.changed, 1);
  Choose(page, 6293, "Monochrome");  // unchanged: nothing
  // The sum catches a message of either kind, so choosing the entry that is already selected must
  // send neither.
  EXPECT_EQ(g_messages.changed + g_messages.unchanged, 1);
  Choose(page, 6293, "Colour");
  EXPECT_EQ(Current(45), 2);
  EXPECT_EQ(g_messages.unchanged, 1);  // back to the saved value

  // A setting without dependants still enables Apply, and is not marked.
  Record(17)->flags = 0;
  // Cleared first, so that the 0 checked after the choice shows that the page left the mark alone.
  Record(17)->changed = 0;
  Choose(page, 6303, "On");
  EXPECT_EQ(Current(17), 2);
  EXPECT_EQ(Record(17)->changed, 0);
  EXPECT_EQ(g_messages.changed, 2);
  // The screening check box.
  WORD screening = Current(46);
  // A BN_CLICKED message does not turn the box by itself, so the test sets the box to the opposite
  // of the setting and then reports the click. With the setting at 0 the box is checked and the
  // setting must become 1; the reverse works as well.
  CheckDlgButton(page, 6304, screening ? BST_UNCHECKED : BST_CHECKED);
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(6304, BN_CLICKED), 0);
  EXPECT_EQ(Current(46), screening ? 0 : 1);

  // OK sets the flags only; Apply commits (the printer configuration is written).
  int writes = Writes("PrinterConfig");
  // The lParam of PSN_APPLY tells the buttons apart: 1 for OK, 0 for Apply.
  EXPECT_EQ(Notify(page, PSN_APPLY, 1), PSNRET_NOERROR);
  EXPECT_EQ(sheet_->sheetResult, 1u);
  EXPECT_EQ(Writes("PrinterConfig"), writes);
  Notify(page, PSN_APPLY, 0);
  EXPECT_EQ(Writes("PrinterConfig"), writes + 1);

  // Defaults, and the focus on the button.
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(6283, BN_CLICKED), 0);
  // Setting 17 was left at 2 by the choice of On above.
  EXPECT_EQ(Current(17), Default(17));
  EXPECT_EQ(GetFocus(), GetDlgItem(page, 6283));
  // Without permission the controls are disabled.
  sheet_->mayChange = 0;
  Notify(page, PSN_SETACTIVE);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 6293)));
  // Permission is given back before the teardown closes the sheet.
  sheet_->mayChange = 1;
}

TEST_F(ColourPagesTest, SlidersShowTheirRangeAndStoreSignedValues) {
  // The factor is stored in tenths, so 25 reads 2.5. A value outside 0 to 40 is limited and
  // written back to the setting: 41 becomes 40, and -3 becomes 0 because the word is read as
  // signed; as unsigned it would be 65533 and end at 40.
  struct Factor {
    WORD stored;
    const char* shown;
    WORD kept;
  } factors[] = {{25, "2.5", 25}, {40, "4.0", 40}, {10, "1.0", 10}, {WORD(-3), "0.0", 0}, {41, "4.0", 40}};
  for (const Factor& f : factors) {
    SetCurrent(33, f.stored);
    HWND page = Advanced();
    EXPECT_EQ(Text(page, 6316), f.shown) << f.stored;
    EXPECT_EQ(Current(33), f.kept) << f.stored;
    // The starting values are not the expected ones, so a range that was not read fails the
    // checks.
    int low = 1, high = 0;
    GetScrollRange(GetDlgItem(page, 6315), SB_CTL, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 40);
  }
  SetCurrent(31, 0x007F);  // 127: shown and kept as 100
  HWND page = Advanced();
  EXPECT_EQ(Text(page, 6310), "100");
  EXPECT_EQ(Current(31), 100);
  int low = 0, high = 0;
  GetScrollRange(GetDlgItem(page, 6309), SB_CTL, &low, &high);
  EXPECT_EQ(low, -100);
  EXPECT_EQ(high, 100);

  // The thumb's 16-bit position is signed: -100 arrives as 0xFF9C.
  Scroll(page, 6309, SB_THUMBPOSITION, 0xFF9C);
  EXPECT_EQ(Current(31), 0xFF9C);
  EXPECT_EQ(Text(page, 6310), "-100");
  EXPECT_EQ(GetScrollPos(GetDlgItem(page, 6309), SB_CTL), -100);
  EXPECT_GT(g_messages.changed, 0);
  // The rows run in order, each from the value the row before left. At -100 a line left stays at
  // the minimum, a line right gives -99 (0xFF9D), a page right adds 4 for -95 (0xFFA1) and a page
  // left takes them off again. A thumb position of 300 is limited to 100.
  struct Step {
    WORD code;
    WORD position;
    WORD expected;
  } steps[] = {{SB_LINELEFT, 0, 0xFF9C},  {SB_LINERIGHT, 0, 0xFF9D}, {SB_PAGERIGHT, 0, 0xFFA1},
               {SB_PAGELEFT, 0, 0xFF9D},  {SB_RIGHT, 0, 100},         {SB_LEFT, 0, 0xFF9C},
               {SB_THUMBTRACK, 300, 100}, {SB_ENDSCROLL, 0, 100}};
  for (const Step& s : steps) {
    Scroll(page, 6309, s.code, s.position);
    EXPECT_EQ(Current(31), s.expected) << s.code;
  }
  // SB_ENDSCROLL changes nothing and answers 0.
  EXPECT_EQ(Scroll(page, 6315, SB_ENDSCROLL), 0);
  Scroll(page, 6327, SB_PAGERIGHT);
  // The page step is 4 here too and stops at the maximum: a default of 38 would give 40, not 42.
  EXPECT_EQ(Current(37), Default(37) + 4 > 40 ? 40 : Default(37) + 4);
  EXPECT_EQ(Scroll(page, 6307, SB_LINELEFT), 0);  // not a slider
  standin::SaveWindowPng(GetParent(page), ::testing::TempDir() + "advanced_colour_page.png");
}

TEST_F(ColourPagesTest, OtherSettingsDisableTheModeAndManualColourLists) {
  auto* resolution = reinterpret_cast<ResolutionSetting*>(Record(50));
  // The manual colour lists follow setting 42: on with 5, off with 1. The mode lists go off when
  // option 0 is current and its imageEnhance is 2. The last row leaves that 2 in option 0 but
  // makes setting 50 equal to 5, so it no longer counts.
  struct Case {
    WORD correction, resolutionIndex, enhancement;
    bool modes, manual;
  } cases[] = {{5, 0, 0, true, true}, {1, 0, 0, true, false}, {5, 0, 2, false, true}, {5, 5, 2, true, true}};
  for (const Case& c : cases) {
    SetCurrent(42, c.correction);
    SetCurrent(50, c.resolutionIndex);
    resolution->options[0].imageEnhance = c.enhancement;
    HWND page = Advanced();
    for (int list : {6307, 6319, 6331}) EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, list)) != 0, c.modes) << list;
    for (int list : {6740, 6742, 6744}) EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, list)) != 0, c.manual) << list;
  }
}

TEST_F(ColourPagesTest, ObjectListsFallBackAndDefaultsComeBackInOrder) {
  SetCurrent(30, 77);  // not offered
  Record(30)->changed = 0;
  HWND page = Advanced();
  EXPECT_EQ(Current(30), reinterpret_cast<ObjectModeSetting*>(Record(30))->def);
  EXPECT_FALSE(Items(page, 6307).empty());
  EXPECT_FALSE(Items(page, 6740).empty());
  auto data = ItemData(page, 6307);
  Choose(page, 6307, Items(page, 6307).back());
  // In this list the item data are the values to store, unlike the colour list, where they differ.
  EXPECT_EQ(Current(30), WORD(data.back()));
  Scroll(page, 6336, SB_LEFT);
  EXPECT_EQ(Current(40), 0xFF9C);
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(6283, BN_CLICKED), 0);
  EXPECT_EQ(Current(30), reinterpret_cast<ObjectModeSetting*>(Record(30))->def);
  EXPECT_EQ(Current(40), Default(40));
  // The label shows the word as signed: a default of 0xFFFF would read -1.
  EXPECT_EQ(Text(page, 6337), std::to_string(SHORT(Default(40))));
  EXPECT_EQ(GetFocus(), GetDlgItem(page, 6283));
}

TEST_F(ColourPagesTest, TheMonochromeModelHasNothingForThePages) {
  UseModel("Zembrik ML 1200");
  HWND colour = Colour();
  for (int list : {6293, 6295, 6532, 6297, 6299, 6301}) EXPECT_TRUE(Items(colour, list).empty()) << list;
  EXPECT_FALSE(Items(colour, 6303).empty());  // toner economy, setting 17
  HWND advanced = Advanced();
  EXPECT_TRUE(Items(advanced, 6307).empty());
  EXPECT_EQ(Text(advanced, 6310), "");
  UseModel("Zembrik CL 3300");
  // This model's Colour page is made from a template of its own, with the same dialog procedure.
  HWND page = Page("ColorDlgProc", 5019);
  EXPECT_EQ(Items(page, 6293).size(), 2u);
  standin::SaveWindowPng(GetParent(page), ::testing::TempDir() + "colour_page_CL_3300.png");
}

// Monochrome and a slider through the prompt of the CL 5500: OK returns both.
TEST_F(ColourPagesTest, OkThroughThePromptReturnsMonochromeAndTheSlider) {
  // The prompt brings up its own sheet, so the fixture's is closed beforehand.
  CloseSheet();
  standin::ClearInputScript();
  std::string error;
  ASSERT_TRUE(standin::LoadInputScript("page \"Colour\"\nselect 6293 \"Monochrome\"\npage \"Advanced Colour\"\n"
                                       "scroll 6309 thumb -40\nscroll 6315 pageright\npress ok\n",
                                       &error))
      << error;
  DriverDevmode output;
  // Zeroed so that the colour and the adjustment checked below can come only from the call.
  memset(&output, 0, sizeof output);
  EXPECT_EQ(DocumentPropertiesW(nullptr, printers_.back(), modelName_.data(), &output.pub, nullptr,
                                DM_PROMPT | DM_OUT_BUFFER),
            IDOK);
  // Script steps that failed are reported here; otherwise a control that was not found would show
  // only as a wrong value below.
  for (const standin::ScriptEvent& e : standin::InputScriptErrors()) ADD_FAILURE() << e.line << ": " << e.text;
  EXPECT_EQ(output.pub.dmColor, DMCOLOR_MONOCHROME);
  // The cast keeps the low eight bits and reads them as signed: 0xD8 is -40.
  EXPECT_EQ(static_cast<signed char>(output.priv.pdObjectAdjust1[0]), -40);
}

}  // namespace
