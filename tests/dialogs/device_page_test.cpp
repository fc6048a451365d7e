// The Device options page on the state of a real printer sheet of the interface library:
// memory, the spin codes, both modes of the option lists, the defaults, the parked words
// and what the sheet frame is told.
#include "page_fixture.h"

#include <common/settings_block.h>
#include <dialogs/device/option_rules.h>
#include <standin/messagebox.h>
#include <standin/window.h>
#include <win/controls.h>
#include <win/messagebox.h>

#include <string>
#include <vector>

namespace {

// Sheet notifications in order of arrival, so back() is the page's latest word on whether anything
// differs from the saved state. It is a global because a window procedure has no access to the
// fixture; SetUp empties it.
std::vector<UINT> g_frameMessages;

// Plays the sheet frame's part. It notes the two change messages and still hands every message to
// DefWindowProcW, without which the window could not even be created.
LRESULT CALLBACK RecordingFrame(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == PSM_CHANGED || message == PSM_UNCHANGED) g_frameMessages.push_back(message);
  return DefWindowProcW(window, message, wParam, lParam);
}

constexpr int kMemoryEdit = 6375, kMemorySpin = 6376, kAvailable = 6379, kInstalled = 6380, kAdd = 6381,
              kInsert = 6382, kRemove = 6383, kDefaults = 6283;

class DevicePageTest : public zbtest::PageFixture {
 protected:
  // Swaps the sheet left open by the base fixture for a printer sheet. sheet_ is read after Open
  // has returned 1, and printerHeader_ is a member so that the header given to the host outlives
  // this method.
  void SetUp() override {
    PageFixture::SetUp();
    CloseSheet();
    printerHeader_ = PrinterHeader();
    host_ = PrinterHost(&printerHeader_);
    ASSERT_EQ(host_->Open(), 1);
    sheet_ = host_->State();
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecordingFrame;
    wc.lpszClassName = u"DeviceTestFrame";
    RegisterClassW(&wc);
    g_frameMessages.clear();
    standin::ClearMessageBoxes();
  }
  // Windows go before the class, since UnregisterClassW fails while a window of that class still
  // exists.
  void TearDown() override {
    for (HWND w : windows_) DestroyWindow(w);
    windows_.clear();
    UnregisterClassW(u"DeviceTestFrame", nullptr);
    PageFixture::TearDown();
  }
  // Makes a frame and a page inside it. The frame is appended to windows_ and the page put at the
  // front, so TearDown, which walks from the front, destroys a page before its frame.
  HWND Page(WORD templateId = 5021) {
    HWND frame = CreateWindowExW(0, u"DeviceTestFrame", u"Sheet", WS_POPUP | WS_VISIBLE, 100, 50, 420, 460, nullptr,
                                 nullptr, nullptr, nullptr);
    windows_.push_back(frame);
    HWND page = MakePage(frame, "DeviceDlgProc", templateId);
    windows_.insert(windows_.begin(), page);
    return page;
  }
  // The cast is unchecked: the caller must pass the id of a record that really is numeric, such as
  // 20 for the memory or 24 for an option source.
  NumericSetting* Setting(WORD id) { return reinterpret_cast<NumericSetting*>(Record(id)); }
  static std::vector<std::string> List(HWND page, int id) {
    std::vector<std::string> items;
    auto count = SendDlgItemMessageA(page, id, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      char text[128] = {};
      SendDlgItemMessageA(page, id, LB_GETTEXT, WPARAM(i), LPARAM(text));
      items.push_back(text);
    }
    return items;
  }
  // Sends what a real control would send its parent: id in the low word, code in the high word,
  // handle in lParam. SendMessageW returns after the page has handled it, so results can be
  // checked on the next line.
  static void Command(HWND page, int id, UINT code) {
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, code), LPARAM(GetDlgItem(page, id)));
  }
  // LB_SETCURSEL sends no notification to the parent, so the LBN_SELCHANGE that a user's click
  // would cause has to follow by hand. A failed ASSERT here leaves this helper, not the calling
  // test.
  static void Choose(HWND page, int list, const std::string& text) {
    // Start index -1 searches the whole list, and the exact form will not settle for an entry that
    // merely begins with the text.
    LRESULT at = SendDlgItemMessageA(page, list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(text.c_str()));
    ASSERT_NE(at, LB_ERR) << text;
    SendDlgItemMessageA(page, list, LB_SETCURSEL, WPARAM(at), 0);
    Command(page, list, LBN_SELCHANGE);
  }
  static bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != 0; }

  DEVICEPROPERTYHEADER printerHeader_{};
};

TEST_F(DevicePageTest, TypedMemoryIsStoredClampedAtOnceAndShownClampedOnLeavingTheBox) {
  HWND page = Page();
  NumericSetting* memory = Setting(20);
  ASSERT_TRUE(memory);
  Notify(page, PSN_SETACTIVE);
  // The range is set by hand after activation, so the expected numbers don't depend on the
  // printer: 9999 must become 256.
  memory->minimum = 2;
  memory->maximum = 256;
  SetDlgItemTextA(page, kMemoryEdit, "9999");  // EN_CHANGE
  EXPECT_EQ(memory->current, 256);
  // The stored value is already 256, but the box keeps what was typed until it loses the focus.
  EXPECT_EQ(Text(page, kMemoryEdit), "9999");
  Command(page, kMemoryEdit, EN_KILLFOCUS);
  EXPECT_EQ(Text(page, kMemoryEdit), "256");
  EXPECT_EQ(SendDlgItemMessageW(page, kMemorySpin, SBM_GETPOS, 0, 0), 256);

  // Signed and clamped as 32-bit numbers: a negative size is the minimum.
  for (const char* typed : {"-5", "-40000", "-65535"}) {
    SetDlgItemTextA(page, kMemoryEdit, typed);
    Command(page, kMemoryEdit, EN_KILLFOCUS);
    // -40000 tells the widths apart: cut to 16 bits it would be 25536 and end at the maximum 256
    // instead of the minimum 2.
    EXPECT_EQ(memory->current, memory->minimum) << typed;
    EXPECT_EQ(Text(page, kMemoryEdit), std::to_string(memory->minimum)) << typed;
  }
  EXPECT_TRUE(standin::RecordedMessageBoxes().empty());

  // Not a number: refused when the box is left, with the label's text without "&".
  SetDlgItemTextA(page, kMemoryEdit, "12");
  SetDlgItemTextA(page, kMemoryEdit, "x");
  // Text that is no number leaves the last good value, 12, in the record. That value is what the
  // box goes back to after the warning.
  EXPECT_EQ(memory->current, 12);
  EXPECT_TRUE(standin::RecordedMessageBoxes().empty());
  Command(page, kMemoryEdit, EN_KILLFOCUS);
  auto boxes = standin::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("Printer memory (MB):"), std::string::npos) << boxes[0].text;
  // The mask 0xF0 picks the icon bits out of the type, so the choice of buttons doesn't matter
  // here.
  EXPECT_EQ(boxes[0].type & 0xF0, UINT(MB_ICONWARNING));
  EXPECT_EQ(Text(page, kMemoryEdit), "12");
}

TEST_F(DevicePageTest, TheSpinBarsCodesMoveTheMemoryWithinItsRange) {
  HWND page = Page();
  NumericSetting* memory = Setting(20);
  ASSERT_TRUE(memory);
  memory->minimum = 2;
  memory->maximum = 64;
  // With the range 2 to 64 a line is 1 and a page is 10: page up takes 10 to 20, page down would
  // give 0 and stops at 2. Top is the maximum, bottom the minimum, and the thumb and end codes
  // leave the value alone.
  struct Case {
    int code;
    SHORT before, after;
  } cases[] = {{SB_LINEUP, 10, 11},   {SB_LINEDOWN, 10, 9},      {SB_PAGEUP, 10, 20},  {SB_PAGEDOWN, 10, 2},
               {SB_TOP, 10, 64},      {SB_BOTTOM, 10, 2},        {SB_LINEUP, 64, 64},  {SB_THUMBTRACK, 10, 10},
               {SB_THUMBPOSITION, 10, 10}, {SB_ENDSCROLL, 10, 10}};
  for (const Case& c : cases) {
    memory->current = c.before;
    SendMessageW(page, WM_VSCROLL, MAKEWPARAM(c.code, 0), LPARAM(GetDlgItem(page, kMemorySpin)));
    EXPECT_EQ(memory->current, c.after) << c.code;
    // SB_BOTTOM is 7 and SB_ENDSCROLL 8, so just the end code skips this check. The thumb codes
    // must rewrite the box even though the value stays: before SB_THUMBTRACK it shows 64 from the
    // previous row, and afterwards 10.
    if (c.code <= SB_BOTTOM) EXPECT_EQ(Text(page, kMemoryEdit), std::to_string(c.after)) << c.code;
  }
}

TEST_F(DevicePageTest, WithoutADeviceClassThePageIsPlainEvenWithThePictureRoutines) {
  // Everything needed for the picture is present, so its absence below can come from the device
  // class alone.
  ASSERT_TRUE(sheet_->pfnPaintPrt && sheet_->pfnManagePal && sheet_->resourceLibrary);
  sheet_->deviceClass = 255;
  ASSERT_GE(sheet_->optSourceCount, 1u);
  auto* sources = Setting(24);
  ASSERT_TRUE(sources);
  sources->current = 0;
  // The saved value is zeroed together with the current one. Adding the option then differs from
  // the saved state, and removing it matches again, which is what the final PSM_UNCHANGED depends
  // on.
  reinterpret_cast<NumericSetting*>(sheet_->savedSettingIndex[24])->current = 0;
  HWND page = Page();
  EXPECT_FALSE(Shown(page, 5123));
  EXPECT_FALSE(Shown(page, kInsert));
  std::vector<std::string> available = List(page, kAvailable);
  ASSERT_FALSE(available.empty());
  EXPECT_TRUE(List(page, kInstalled).empty() || sheet_->optOutputCount > 0);
  EXPECT_FALSE(Enabled(page, kAdd));
  Notify(page, PSN_SETACTIVE);
  Choose(page, kAvailable, available[0]);
  EXPECT_TRUE(Enabled(page, kAdd));
  Command(page, kAdd, BN_CLICKED);
  EXPECT_NE(sources->current, 0);
  EXPECT_EQ(List(page, kInstalled).front(), available[0]);
  ASSERT_FALSE(g_frameMessages.empty());
  EXPECT_EQ(g_frameMessages.back(), UINT(PSM_CHANGED));
  EXPECT_FALSE(Enabled(page, kAdd));  // nothing selected after the lists are refilled

  Choose(page, kInstalled, available[0]);
  EXPECT_TRUE(Enabled(page, kRemove));
  // Only the notification is sent; the test does not clear the list box's selection. The code by
  // itself must disable Remove, and the option is chosen again before the click.
  Command(page, kInstalled, LBN_SELCANCEL);
  EXPECT_FALSE(Enabled(page, kRemove));
  Choose(page, kInstalled, available[0]);
  Command(page, kRemove, BN_CLICKED);
  EXPECT_EQ(sources->current, 0);
  EXPECT_EQ(g_frameMessages.back(), UINT(PSM_UNCHANGED));
}

TEST_F(DevicePageTest, PictureModeAddsByTheRulesAndDefaultsRestoreTheConfigurationWords) {
  ASSERT_NE(sheet_->deviceClass, 255);
  HWND page = Page();
  EXPECT_TRUE(Shown(page, 5123));
  Notify(page, PSN_SETACTIVE);
  // Copied after activation, because activation itself zeroes word 5 and an earlier copy would
  // differ even if Add did nothing.
  PrinterConfigWords before = sheet_->printerConfig;
  std::vector<std::string> available = List(page, kAvailable);
  ASSERT_FALSE(available.empty());
  Choose(page, kAvailable, available[0]);
  Command(page, kAdd, BN_CLICKED);
  EXPECT_NE(memcmp(&sheet_->printerConfig, &before, sizeof before), 0) << available[0];
  EXPECT_NE(List(page, kAvailable), available);
  EXPECT_EQ(g_frameMessages.back(), UINT(PSM_CHANGED));
  EXPECT_EQ(GetFocus(), GetDlgItem(page, kAvailable));

  // Moves both kinds of state, a configuration word and a numeric setting, so that the Defaults
  // button has to restore each of them.
  sheet_->printerConfig.words[1] ^= 0x5;
  Setting(20)->current = Setting(20)->def + 1;
  Command(page, kDefaults, BN_CLICKED);
  // Word 5 is expected to be 0 because the page is still active and that word is parked. Its
  // default value appears in the configuration when PSN_KILLACTIVE puts it back.
  for (int w = 0; w < 7; ++w)
    EXPECT_EQ(sheet_->printerConfig.words[w], w == 5 ? 0 : sheet_->defaultPrinterConfig.words[w]) << w;
  EXPECT_EQ(Setting(20)->current, Setting(20)->def);
  EXPECT_EQ(GetFocus(), GetDlgItem(page, kDefaults));
  Notify(page, PSN_KILLACTIVE);
  EXPECT_EQ(sheet_->printerConfig.words[5], sheet_->defaultPrinterConfig.words[5]);
}

TEST_F(DevicePageTest, WordFiveIsParkedWhileThePageIsActiveAndCommittedAsItWas) {
  // Two 16-bit halves: the low one, 2, is parked as the paper source and the high one, 4, as the
  // output bin.
  sheet_->printerConfig.words[5] = 0x00040002;
  sheet_->prtPageCount = 0;
  HWND page = Page();
  EXPECT_EQ(sheet_->prtPageCount, 1);
  Notify(page, PSN_SETACTIVE);
  EXPECT_EQ(sheet_->printerConfig.words[5], 0u);
  EXPECT_EQ(sheet_->parkedPaperSource, 2);
  EXPECT_EQ(sheet_->parkedOutputBin, 4);
  // The live word is 0 by now, so parking it again would replace 2 and 4 with zeros and lose the
  // user's choice.
  Notify(page, PSN_SETACTIVE);  // a second activation parks nothing over the words
  EXPECT_EQ(sheet_->parkedPaperSource, 2);
  g_frameMessages.clear();
  Notify(page, PSN_APPLY, 0);  // Apply from the active page
  // The saved copy gets the word joined again from its parked halves, while the live word stays 0
  // as the page has not been left.
  EXPECT_EQ(sheet_->savedPrinterConfig.words[5], 0x00040002u);
  EXPECT_EQ(sheet_->printerConfig.words[5], 0u);
  // The whole vector is compared, which is why it was cleared just before: Apply must send this
  // one message and no other change notice.
  EXPECT_EQ(g_frameMessages, std::vector<UINT>{UINT(PSM_UNCHANGED)});
  EXPECT_EQ(sheet_->sheetResult, 1u);
  EXPECT_EQ(Notify(page, PSN_KILLACTIVE), FALSE);
  EXPECT_EQ(sheet_->printerConfig.words[5], 0x00040002u);
}

TEST_F(DevicePageTest, AUserWhoMayNotChangeThePrinterSeesTheListsWithEveryControlDisabled) {
  // Set before the page is made. The lists are still filled, so the user can read the
  // configuration without being able to alter it.
  sheet_->mayChange = 0;
  HWND page = Page();
  Notify(page, PSN_SETACTIVE);
  EXPECT_FALSE(List(page, kAvailable).empty() && List(page, kInstalled).empty());
  for (int id : {6374, kMemoryEdit, kMemorySpin, 6377, 6750, 6378, kDefaults, 5117, kAvailable, 5118, kInstalled,
                 kAdd, kInsert, kRemove})
    EXPECT_FALSE(Enabled(page, id)) << id;
}

}  // namespace
