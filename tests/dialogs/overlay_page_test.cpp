// The Overlay page of the family's dialog library on a real document sheet of the
// XL 4500: the stored form macros it offers by printer language, how a stored name finds
// its entry, what leaving the page stores (long names cut to their field), the stored
// watermarks by id, the tab strip that switches without a word to the frame, and OK
// through DocumentPropertiesW returning the choice in the device mode.
#include "page_fixture.h"

#include <common/callback_access.h>
#include <common/devmode.h>
#include <standin/input_script.h>
#include <standin/spooler_store.h>
#include <standin/system.h>
#include <win/controls.h>
#include <win/paint.h>
#include <win/document_properties.h>
#include <win/propsheet.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr WORD kOverlayTemplate = 5017;
constexpr int kFirstList = 6355, kSecondList = 6357, kFirstMarkList = 6472, kSecondMarkList = 6474;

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

// A stored record of the Macro table: {u16 length, fields {u16 key, u16 step, data, pad},
// terminator}; field 1 the id, 2 the name, 4 the type.
std::string Word(WORD v) { return std::string(reinterpret_cast<const char*>(&v), 2); }
std::string MacroRecord(WORD id, const std::string& name, WORD type) {
  std::string body;
  for (auto [key, data] : {std::pair<WORD, std::string>{1, Word(id)}, {2, name + '\0'}, {4, Word(type)}})
    body += Word(key) + Word(WORD(data.size() + 5)) + data + '\0';
  body += Word(0) + Word(5) + '\0';
  return Word(WORD(body.size() + 2)) + body;
}

class OverlayPageTest : public zbtest::PageFixture {
 protected:
  struct Macro {
    std::string name;
    WORD type;
  };
  void StoreMacros(const std::vector<Macro>& macros) {
    std::string all;
    WORD id = 1;
    for (const Macro& m : macros) all += MacroRecord(id++, m.name, m.type);
    standin::spooler::SetData("Office", "Macro", REG_BINARY, reinterpret_cast<const BYTE*>(all.data()), all.size());
  }
  void StoreWatermark(const char* name, const char* text) {
    WatermarkDefinition mark{};
    strcpy(mark.name, name);
    strcpy(mark.text, text);
    mark.font.lfHeight = 720;
    strcpy(mark.font.lfFaceName, "Arial");
    mark.intensity = 50;
    callBackAccess_(sheet_, kCbaSetWatermark, &mark, nullptr);
  }
  HWND Page(HWND* frameOut = nullptr) {
    HWND frame = Frame();
    g_frameProc = reinterpret_cast<WNDPROC>(SetWindowLongW(frame, GWL_WNDPROC, LONG(uintptr_t(CountingFrame))));
    g_messages = {};
    if (frameOut) *frameOut = frame;
    HWND page = MakePage(frame, "OverlayDlgProc", kOverlayTemplate);
    Notify(page, PSN_SETACTIVE);
    return page;
  }
  void Choose(HWND page, int list, int item) {
    SendDlgItemMessageA(page, list, CB_SETCURSEL, WPARAM(item), 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE), LPARAM(GetDlgItem(page, list)));
  }
  TextSetting* Overlay(WORD id) { return reinterpret_cast<TextSetting*>(Record(id)); }
  WatermarkSetting* Marks() { return reinterpret_cast<WatermarkSetting*>(Record(62)); }
  void SetName(WORD id, const std::string& name) {
    memset(Overlay(id)->current, 0, sizeof Overlay(id)->current);
    memcpy(Overlay(id)->current, name.data(), name.size());
  }
};

TEST_F(OverlayPageTest, ThePrinterLanguageChoosesTheMacroTypesOffered) {
  StoreMacros({{"Zero", 0}, {"Three", 3}, {"Five", 5}, {"Six", 6}, {"Seven", 7}, {"Big", 300}});
  struct Case {
    WORD language;
    std::vector<std::string> offered;
  } cases[] = {{2, {"(None)", "Six"}}, {1, {"(None)", "Zero", "Five"}}, {0, {"(None)", "Zero", "Five"}}};
  for (const Case& c : cases) {
    SetCurrent(13, c.language);
    HWND page = Page();
    EXPECT_EQ(Items(page, kFirstList), c.offered) << c.language;
    EXPECT_EQ(Items(page, kSecondList), c.offered) << c.language;
    EXPECT_EQ(Selected(page, kFirstList), "(None)");
  }
  // No macros at all: the none entry alone.
  standin::spooler::DeleteData("Office", "Macro");
  EXPECT_EQ(Items(Page(), kFirstList), std::vector<std::string>{"(None)"});
}

TEST_F(OverlayPageTest, AStoredNameFindsItsOwnEntryBeforeALongerOne) {
  SetCurrent(13, 1);
  StoreMacros({{"Form2", 0}, {"Form", 5}, {"Letterhead", 0}});
  struct Case {
    const char* stored;
    const char* selected;
  } cases[] = {{"Form", "Form"}, {"form", "Form"}, {"Fo", "Form2"}, {"LETTER", "Letterhead"}, {"Gone", "(None)"},
               {"", "(None)"}};
  for (const Case& c : cases) {
    SetName(27, c.stored);
    Record(27)->changed = 0;
    HWND page = Page();
    EXPECT_EQ(Selected(page, kFirstList), c.selected) << c.stored;
    // Leaving the page keeps a name that still selects its own entry unchanged.
    Notify(page, PSN_KILLACTIVE);
    std::string kept = c.selected[0] == '(' ? "" : c.selected;
    EXPECT_EQ(std::string(Overlay(27)->current), kept) << c.stored;
    DestroyWindow(GetParent(page));
    windows_.clear();
  }
}

TEST_F(OverlayPageTest, LeavingThePageStoresTheChoiceAndLongNamesAreCut) {
  SetCurrent(13, 1);
  std::string name63(63, 'a'), name64(64, 'b'), name300 = "Long" + std::string(296, 'c');
  StoreMacros({{name63, 0}, {name64, 0}, {name300, 5}});
  HWND page = Page();
  ASSERT_EQ(Items(page, kFirstList).size(), 4u);
  EXPECT_EQ(Items(page, kFirstList)[3], name300);  // the list shows the whole name
  Choose(page, kFirstList, 3);
  Choose(page, kSecondList, 2);
  EXPECT_GT(g_messages.changed, 0);
  // A list's command alone stores nothing: the choice is read when the page is left.
  EXPECT_STREQ(Overlay(27)->current, "");
  EXPECT_EQ(Notify(page, PSN_KILLACTIVE), 0);
  EXPECT_EQ(std::string(Overlay(27)->current), name300.substr(0, 63));
  EXPECT_EQ(Overlay(27)->current[63], 0);
  EXPECT_EQ(Overlay(27)->currentUnder, 0);  // the byte after the name is untouched
  EXPECT_EQ(std::string(Overlay(28)->current), name64.substr(0, 63));
  // The cut name still selects its entry when the page comes back.
  Notify(page, PSN_SETACTIVE);
  EXPECT_EQ(Selected(page, kFirstList), name300);
  // The none entry stores an empty name.
  Choose(page, kFirstList, 0);
  Notify(page, PSN_KILLACTIVE);
  EXPECT_STREQ(Overlay(27)->current, "");
  standin::SaveWindowPng(GetParent(page), ::testing::TempDir() + "overlay_page.png");
}

TEST_F(OverlayPageTest, WatermarksAreChosenByIdAndTheNoneEntryIsZero) {
  StoreWatermark("Draft", "DRAFT");
  StoreWatermark("Secret", "SECRET");
  Marks()->currentFirst = 0;
  Marks()->currentSecond = 2;
  Record(62)->changed = 0;
  HWND frame = nullptr;
  HWND page = Page(&frame);
  EXPECT_EQ(Items(page, kFirstMarkList), (std::vector<std::string>{"(None)", "Draft", "Secret"}));
  EXPECT_EQ(Selected(page, kFirstMarkList), "(None)");
  EXPECT_EQ(Selected(page, kSecondMarkList), "Secret");
  EXPECT_EQ(ItemData(page, kSecondMarkList), (std::vector<LRESULT>{0, 1, 2}));
  // A watermark list's command stores at once.
  Choose(page, kFirstMarkList, 1);
  EXPECT_EQ(Marks()->currentFirst, 1);
  Choose(page, kSecondMarkList, 0);
  EXPECT_EQ(Marks()->currentSecond, 0);
  // A stored id that no longer exists selects the none entry.
  Marks()->currentSecond = 9;
  Notify(page, PSN_SETACTIVE);
  EXPECT_EQ(Selected(page, kSecondMarkList), "(None)");
  // The mode radios and the labels over the lists.
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(6479, BN_CLICKED), 0);
  EXPECT_EQ(Text(page, 6471), "&First page:");
  CheckDlgButton(page, 6469, BST_CHECKED);
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(6469, BN_CLICKED), LPARAM(GetDlgItem(page, 6469)));
  EXPECT_EQ(Marks()->currentPairing, 1u);
  EXPECT_EQ(Text(page, 6471), "O&dd pages:");
  EXPECT_EQ(Text(page, 6473), "&Even pages:");
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(6477, BN_CLICKED), LPARAM(GetDlgItem(page, 6477)));
  EXPECT_EQ(Marks()->currentMode, 1u);
  UpdateWindow(frame);
  standin::SaveWindowPng(frame, ::testing::TempDir() + "overlay_page_watermarks.png");
  // Defaults: both ids and modes back.
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(6283, BN_CLICKED), 0);
  EXPECT_EQ(Marks()->currentFirst, Marks()->defaultFirst);
  EXPECT_EQ(Marks()->currentPairing, Marks()->defaultPairing);
  EXPECT_EQ(Marks()->currentMode, Marks()->defaultMode);
}

TEST_F(OverlayPageTest, TabsSwitchWithoutAWordToTheFrameAndWithoutChangingASetting) {
  StoreMacros({{"Logo", 0}});
  HWND page = Page();
  std::vector<BYTE> before(reinterpret_cast<BYTE*>(sheet_->settings), reinterpret_cast<BYTE*>(sheet_->settings) + sheet_->settingsSize);
  EXPECT_TRUE(Shown(page, kFirstList));
  EXPECT_FALSE(Shown(page, kFirstMarkList));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, kFirstMarkList)));
  g_messages = {};
  // The strip's tab buttons sit on its tabs; a click on the second one switches.
  RECT r;
  GetWindowRect(GetDlgItem(page, 6479), &r);
  POINT p{r.left + 2, r.top + 2};
  ScreenToClient(GetDlgItem(page, 6480), &p);
  SendDlgItemMessageW(page, 6480, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  EXPECT_FALSE(Shown(page, kFirstList));
  EXPECT_TRUE(Shown(page, kFirstMarkList));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, kFirstMarkList)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, kFirstList)));
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(6478, BN_CLICKED), 0);
  EXPECT_TRUE(Shown(page, kFirstList));
  EXPECT_EQ(g_messages.changed + g_messages.unchanged, 0);
  std::vector<BYTE> after(reinterpret_cast<BYTE*>(sheet_->settings), reinterpret_cast<BYTE*>(sheet_->settings) + sheet_->settingsSize);
  EXPECT_EQ(before, after);
  // Without permission the lists stay disabled.
  sheet_->mayChange = 0;
  Notify(page, PSN_SETACTIVE);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, kFirstList)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 6283)));
  sheet_->mayChange = 1;
}

TEST_F(OverlayPageTest, PlacementAndDefaultsReachBothOverlays) {
  StoreMacros({{"Logo", 0}});
  SetName(27, "Logo");
  HWND page = Page();
  EXPECT_EQ(IsDlgButtonChecked(page, 6359), BST_CHECKED);
  CheckDlgButton(page, 6360, BST_CHECKED);
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(6360, BN_CLICKED), 0);
  EXPECT_EQ(Overlay(27)->currentUnder, 1);
  EXPECT_EQ(Overlay(28)->currentUnder, 1);
  EXPECT_GT(g_messages.changed, 0);
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(6283, BN_CLICKED), 0);
  EXPECT_EQ(Overlay(27)->currentUnder, Overlay(27)->defaultUnder);
  EXPECT_STREQ(Overlay(27)->current, Overlay(27)->def);
  EXPECT_EQ(Selected(page, kFirstList), "(None)");
  EXPECT_EQ(GetFocus(), GetDlgItem(page, 6283));
}

// Lists that answer more entries than their blocks hold are cut at the blocks' ends, and
// every block is given back (the fixture counts the global blocks).
TEST_F(OverlayPageTest, ListCountsBeyondTheirBlocksAreCut) {
  InstallDouble("OVERCNT.DLL", standin::kDriverFolder, "OVERCNT.DLL");
  HMODULE overcounting = LoadLibraryA((std::string(standin::kDriverFolder) + "\\OVERCNT.DLL").c_str());
  ASSERT_NE(overcounting, nullptr);
  HMODULE real = sheet_->interfaceModule;
  sheet_->interfaceModule = overcounting;
  StoreMacros({{"Logo", 6}, {"Form", 6}});
  StoreWatermark("Draft", "DRAFT");
  HWND page = Page();
  EXPECT_EQ(Items(page, kFirstList), (std::vector<std::string>{"(None)", "Logo", "Form"}));
  EXPECT_EQ(Items(page, kFirstMarkList), (std::vector<std::string>{"(None)", "Draft"}));
  DestroyWindow(GetParent(page));
  windows_.clear();
  sheet_->interfaceModule = real;
  FreeLibrary(overcounting);
}

// OK on the active Overlay page, through the prompt: the choice read as the page is left
// comes back in the device mode.
TEST_F(OverlayPageTest, OkOnThePageReturnsTheOverlayAndTheSecondWatermark) {
  ASSERT_EQ(Current(13), 2);  // the XL 4500 prints PCL XL: its macros are of type 6
  StoreMacros({{"Logo", 0}, {"Form", 6}});
  StoreWatermark("Draft", "DRAFT");
  StoreWatermark("Secret", "SECRET");
  CloseSheet();
  standin::ClearInputScript();
  std::string error;
  ASSERT_TRUE(standin::LoadInputScript("page \"Overlay\"\nselect 6355 \"Form\"\nclick 6479\nselect 6474 \"Secret\"\n"
                                       "press ok\n",
                                       &error))
      << error;
  DriverDevmode output;
  memset(&output, 0, sizeof output);
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, name_.data(), &output.pub, nullptr, DM_PROMPT | DM_OUT_BUFFER), IDOK);
  for (const standin::ScriptEvent& e : standin::InputScriptErrors()) ADD_FAILURE() << e.line << ": " << e.text;
  EXPECT_STREQ(output.priv.pdString468, "Form");
  EXPECT_EQ(output.priv.pdBytes671[3], 2);  // the second watermark's id
  EXPECT_EQ(output.priv.pdBytes671[2], 0);
  OpenSheet();
}

}  // namespace
