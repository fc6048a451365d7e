// The Setup page of the document sheet, made as the sheet makes it (the language
// library's template, the dialog library's procedure, the interface library's sheet
// state) under a frame that records what the page tells it, and through
// DocumentPropertiesW with a prompt, driven by an input script.
#include "setup_fixture.h"

#include <common/devmode.h>
#include <standin/input_script.h>
#include <standin/messagebox.h>
#include <standin/window.h>
#include <win/controls.h>
#include <win/dialog.h>
#include <win/help.h>
#include <win/messages.h>
#include <win/propsheet.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using zbtest::g_frameMessages;
using zbtest::SetupPageTest;

// A change of the edit reaches the setting at once, held within the range; the edit's own text is
// put right when the focus leaves it. What is no number leaves the setting alone and brings a
// warning at that moment.
TEST_F(SetupPageTest, CopiesTypedAndSpunStayWithinOneTo9999) {
  SheetState* s = OpenSheet();
  MakePage(s);
  Notify(PSN_SETACTIVE);
  EXPECT_EQ(Text(6274), u"1");
  // 4294967296 is 2 to the 32nd: cut to 32 bits it would be 0 and end as 1, so the 5 that stays
  // shows that the overflow was noticed. The page steps start within 4 of a limit and must stop on
  // it: 9995 goes to 9999, 5 goes to 1.
  struct Case {
    const char16_t* typed;  // null: a spin code instead
    int spin;
    WORD before, after;
    std::u16string shownAfterLeaving;
    bool warned;
  } cases[] = {
      {u"0", 0, 5, 1, u"1", false},
      {u"12000", 0, 5, 9999, u"9999", false},
      {u"25", 0, 5, 25, u"25", false},
      {u"4294967296", 0, 5, 5, u"5", true},  // past what a number holds: no number
      {u"ab", 0, 5, 5, u"5", true},
      {nullptr, SB_LINEUP, 5, 6, u"6", false},
      {nullptr, SB_LINEDOWN, 1, 1, u"1", false},
      {nullptr, SB_PAGEUP, 9995, 9999, u"9999", false},
      {nullptr, SB_PAGEDOWN, 5, 1, u"1", false},
      {nullptr, SB_TOP, 5, 9999, u"9999", false},
      {nullptr, SB_BOTTOM, 5, 1, u"1", false},
      {nullptr, SB_THUMBTRACK, 5, 5, u"5", false},
  };
  for (const Case& c : cases) {
    std::string what = c.typed ? "typed" : "spin " + std::to_string(c.spin);
    Value(3) = c.before;
    // Brings the edit in line with the record, which was written behind the page's back. The boxes
    // are cleared after this, so that it cannot add to the count.
    SetDlgItemInt(page_, 6274, c.before, FALSE);
    standin::ClearMessageBoxes();
    if (c.typed)
      SetDlgItemTextW(page_, 6274, c.typed);
    else
      Spin(c.spin);
    // Checked before the focus leaves, as the value must already be right while the edit may still
    // show 12000.
    EXPECT_EQ(Value(3), c.after) << what;
    Command(6274, EN_KILLFOCUS);
    EXPECT_EQ(Text(6274), c.shownAfterLeaving) << what;
    EXPECT_EQ(standin::RecordedMessageBoxes().size(), c.warned ? 1u : 0u) << what;
  }
  // A code past the bottom code is not the spin's: unchanged, and not handled.
  Value(3) = 7;
  EXPECT_EQ(SendMessageW(page_, WM_VSCROLL, SB_ENDSCROLL, LPARAM(GetDlgItem(page_, 6273))), FALSE);
  EXPECT_EQ(Value(3), 7);
}

TEST_F(SetupPageTest, CopiesThatAreNoNumberWarnOnlyWhenTheEditIsLeft) {
  SheetState* s = OpenSheet();
  MakePage(s);
  Notify(PSN_SETACTIVE);
  Value(3) = 3;
  SetDlgItemTextW(page_, 6274, u"3x");
  // Half-typed text must not bring up a box; the warning waits for the focus to leave.
  EXPECT_TRUE(standin::RecordedMessageBoxes().empty());
  EXPECT_EQ(Value(3), 3);
  Command(6274, EN_KILLFOCUS);
  auto boxes = standin::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Printer settings");
  EXPECT_EQ(boxes[0].text, "The value of Copies: is not valid. Type a number within the allowed range.");
  EXPECT_EQ(Text(6274), u"3");
  EXPECT_EQ(Value(3), 3);
}

// Bit 1 of the capabilities stands for the long edge (6365), bit 0 for the short edge (6366).
// Duplex 1 is one-sided, 2 long edge, 3 short edge. With capabilities 2 a stored 3 cannot be
// printed, so it falls back to 1 and 6364 is checked. With capabilities 0, or when taken over, the
// stored value and the radios stay as they were.
TEST_F(SetupPageTest, TwoSidedPrintingFollowsTheCapabilities) {
  struct Case {
    const char* what;
    WORD caps, takeOver, duplexBefore, duplexAfter;
    bool none, longEdge, shortEdge;  // enabled
    int checked;
  } cases[] = {
      {"long edge only", 2, 0, 3, 1, true, true, false, 6364},
      {"short edge only", 1, 0, 2, 1, true, false, true, 6364},
      {"both", 3, 0, 3, 3, true, true, true, 6366},
      {"none", 0, 0, 2, 2, false, false, false, 0},
      {"taken over", 3, 1, 2, 2, false, false, false, 6365},
  };
  for (const Case& c : cases) {
    SheetState* s = OpenSheet();
    Value(23) = c.caps;
    Value(72) = c.takeOver;
    Value(6) = c.duplexBefore;
    Value(81) = 0;
    MakePage(s);
    // The radio shown at the start, which a disabled group keeps.
    CheckRadioButton(page_, 6364, 6366, c.takeOver ? 6365 : 0);
    Notify(PSN_SETACTIVE);
    EXPECT_EQ(Value(6), c.duplexAfter) << c.what;
    EXPECT_EQ(Enabled(6364), c.none) << c.what;
    EXPECT_EQ(Enabled(6365), c.longEdge) << c.what;
    EXPECT_EQ(Enabled(6366), c.shortEdge) << c.what;
    for (int id : {6364, 6365, 6366}) EXPECT_EQ(Checked(id), id == c.checked) << c.what << " " << id;
    CloseSheet();
  }
}

TEST_F(SetupPageTest, PagesPerSheetKeepTheOrderAndTakeTrueTypeOffDownload) {
  SheetState* s = OpenSheet();
  // The low byte is the code of the pages per sheet, the high byte the order.
  Value(47) = 0x0103;  // 4 pages, order 1
  Value(7) = 2;
  MakePage(s);
  Notify(PSN_SETACTIVE);
  HWND combo = GetDlgItem(page_, 6279);
  ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 6);
  // The item's data carries the code, which is not the item's index: code 3 stands at index 2.
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, SendMessageW(combo, CB_GETCURSEL, 0, 0), 0), 3);
  EXPECT_TRUE(Checked(6281));
  EXPECT_TRUE(Enabled(6280) && Enabled(6416));
  // Several pages on a sheet: the XL 4500 (modelWord26 bit 0) takes outlines, unmarked.
  EXPECT_EQ(Value(7), 4);
  // The page made this change and not the user, so it must not count as one.
  EXPECT_EQ(s->settingIndex[7]->changed, 0);
  // Two pages keep the order byte; the order buttons go.
  SendMessageW(combo, CB_SETCURSEL, 1, 0);
  // CB_SETCURSEL sends no notification, so the page is told by hand.
  Command(6279, CBN_SELCHANGE);
  EXPECT_EQ(Value(47), 0x0101);
  EXPECT_FALSE(Enabled(6280));
  EXPECT_TRUE(Enabled(6416));
  // One page: no borders either.
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  Command(6279, CBN_SELCHANGE);
  EXPECT_EQ(Value(47), 0x0100);
  EXPECT_FALSE(Enabled(6416));
  // Back to 4, then the order.
  SendMessageW(combo, CB_SETCURSEL, 2, 0);
  Command(6279, CBN_SELCHANGE);
  Click(6280);
  // Index 2 gave code 3 and with it 0x0103 again; the click on 6280 then cleared the high byte.
  EXPECT_EQ(Value(47), 0x0003);
  EXPECT_TRUE(Checked(6280) && !Checked(6281));
  // Taken over on a model that prints short-edge: the whole group is disabled.
  Value(72) = 1;
  // Writing the record tells the page nothing; it takes up the new value when it is activated
  // again.
  Notify(PSN_SETACTIVE);
  for (int id : {5105, 6280, 6281, 6260, 6416, 6279}) EXPECT_FALSE(Enabled(id)) << id;
}

// The summary needs 125 pixels to the right of the frame. A frame at 500 would end at 500 + 400 +
// 125 = 1025, one past the screen, and moves to 499; one at 499 ends on 1024 and stays. The move
// happens while the page is made, so no notification is sent here.
TEST_F(SetupPageTest, TheFrameMakesRoomForTheSummaryOnlyWhenItMustHave) {
  struct Case {
    int left, width, expectedLeft;
  } cases[] = {
      {700, 400, 1024 - 125 - 400},  // 400 x 0.3146853 = 125
      {400, 400, 400},
      {499, 400, 499},  // its right edge + 125 ends on the screen's edge
      {500, 400, 499},
  };
  for (const Case& c : cases) {
    SheetState* s = OpenSheet();
    MakePage(s, c.left, c.width);
    RECT r;
    GetWindowRect(frame_, &r);
    EXPECT_EQ(r.left, c.expectedLeft) << c.left;
    EXPECT_EQ(r.right - r.left, c.width) << c.left;
    EXPECT_EQ(r.top, 50) << c.left;
    CloseSheet();
  }
}

TEST_F(SetupPageTest, AUserWhoMayNotChangeFindsTheControlsDisabled) {
  SheetState* s = OpenSheet();
  // Set before the page is made and activated, so that both steps find it.
  s->mayChange = 0;
  MakePage(s);
  Notify(PSN_SETACTIVE);
  for (int id : {6272, 6273, 6274, 6276, 6277, 6278, 6279, 6280, 6281, 6416, 6283, 6282, 6364, 6365, 6366, 6555})
    EXPECT_FALSE(Enabled(id)) << id;
}

TEST_F(SetupPageTest, ApplyIsOfferedWhileAValueDiffersFromTheSavedOne) {
  SheetState* s = OpenSheet();
  MakePage(s);
  Notify(PSN_SETACTIVE);
  // Drops what making and activating the page may have sent, so that the messages below come from
  // the clicks.
  g_frameMessages.clear();
  const WORD collate = Value(8);
  Click(6282);
  EXPECT_EQ(Value(8), collate ? 0 : 1);
  ASSERT_FALSE(g_frameMessages.empty());
  EXPECT_EQ(g_frameMessages.back(), UINT(PSM_CHANGED));
  Click(6282);
  EXPECT_EQ(Value(8), collate);
  // The second click restores the saved value, and the offer is withdrawn: what counts is the
  // difference from the saved value, not that something was clicked.
  EXPECT_EQ(g_frameMessages.back(), UINT(PSM_UNCHANGED));
  Click(6277);
  EXPECT_EQ(Value(1), 2);
  EXPECT_EQ(g_frameMessages.back(), UINT(PSM_CHANGED));
  Click(6276);
  EXPECT_EQ(g_frameMessages.back(), UINT(PSM_UNCHANGED));
}

TEST_F(SetupPageTest, AStaleResultNeverKeepsTheUserOnThePage) {
  SheetState* s = OpenSheet();
  MakePage(s);
  // A nonzero result to PSN_KILLACTIVE keeps the property sheet on the page. The slot holds
  // whatever was last put there, so the page has to write FALSE itself; with the slot left alone
  // Notify would read this TRUE.
  SetWindowLongW(page_, DWL_MSGRESULT, TRUE);
  EXPECT_EQ(Notify(PSN_KILLACTIVE), FALSE);
}

TEST_F(SetupPageTest, ContextHelpAndThePageAsItLooks) {
  SheetState* s = OpenSheet();
  Value(47) = 0x0003;
  Value(71) = 1;
  Value(6) = 2;
  Value(3) = 2;
  Value(8) = 1;
  MakePage(s);
  Notify(PSN_SETACTIVE);
  ShowWindow(frame_, SW_SHOW);
  ShowWindow(page_, SW_SHOW);
  standin::SaveWindowPng(frame_, ::testing::TempDir() + "setup_page.png");
  standin::WindowImage image;
  ASSERT_TRUE(standin::CaptureWindow(page_, &image));
  // The long-edge picture stands at frame 5146's corner: its pure green is not drawn.
  RECT frame;
  GetWindowRect(GetDlgItem(page_, 5146), &frame);
  // Turns the rectangle from screen to page coordinates, in which the captured image is indexed;
  // its two corners are passed as two points.
  MapWindowPoints(nullptr, page_, reinterpret_cast<POINT*>(&frame), 2);
  bool green = false, black = false;
  for (int y = frame.top; y < frame.top + 32; ++y)
    for (int x = frame.left; x < frame.left + 40; ++x) {
      // The mask drops the top byte. Pure green and black read the same whether red or blue comes
      // first.
      uint32_t p = image.pixels[size_t(y) * size_t(image.width) + size_t(x)] & 0xFFFFFF;
      green = green || p == 0x00FF00;
      black = black || p == 0;
    }
  EXPECT_FALSE(green);
  // Black pixels prove that the picture was drawn, without which the missing green would say
  // nothing.
  EXPECT_TRUE(black);
  SendMessageW(GetDlgItem(page_, 6274), WM_HELP, 0, 0);
  HELPINFO info{sizeof info, HELPINFO_WINDOW, 6274, GetDlgItem(page_, 6274), 0, {0, 0}};
  SendMessageW(page_, WM_HELP, 0, LPARAM(&info));
  auto calls = standin::RecordedHelpCalls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().command, HELP_WM_HELP);
  // The help call carries pairs of control id and help topic; the edit's pair has to be among
  // them.
  EXPECT_NE(std::find(calls.back().ids.begin(), calls.back().ids.end(), std::pair<DWORD, DWORD>{6274, 1000}),
            calls.back().ids.end());
}

TEST_F(SetupPageTest, OkThroughThePromptReturnsTheChangesAndCancelTheInput) {
  // What the printer's settings are before: the check boxes turn them over.
  DriverDevmode before, output;
  // Without DM_PROMPT no dialog opens and the call just returns the present settings.
  ASSERT_EQ(DocumentPropertiesW(nullptr, printer_, name_.data(), &before.pub, nullptr, DM_OUT_BUFFER), IDOK);
  struct Case {
    const char* ending;
    LONG answer;
    short copies, orientation, duplex;
  } cases[] = {
      {"press cancel\n", IDCANCEL, 1, DMORIENT_PORTRAIT, DMDUP_SIMPLEX},
      {"press ok\n", IDOK, 3, DMORIENT_LANDSCAPE, DMDUP_VERTICAL},
  };
  for (const Case& c : cases) {
    std::string error;
    // Loaded before the call, which does not return until the sheet is closed. The check boxes
    // 6282 and 6416 are turned over rather than set, so their results are compared with the
    // opposite of what was there before.
    ASSERT_TRUE(standin::LoadInputScript(std::string("focus 6274\nkey Backspace\ntype \"3\"\nclick 6282\nclick 6277\n"
                                                     "click 6365\nselect 6279 \"4\"\nclick 6281\nclick 6416\n") +
                                             c.ending,
                                         &error))
        << error;
    // Cleared so that nothing of the previous case can pass for this one's output.
    memset(&output, 0, sizeof output);
    LONG answer = DocumentPropertiesW(nullptr, printer_, name_.data(), &output.pub, nullptr, DM_PROMPT | DM_OUT_BUFFER);
    EXPECT_EQ(standin::InputScriptErrors(), std::vector<standin::ScriptEvent>()) << c.ending;
    EXPECT_EQ(answer, c.answer) << c.ending;
    // The cancelled case is measured by what the printer has stored, which must still equal the
    // settings read at the start.
    if (c.answer != IDOK) {
      // Nothing of the changes was kept.
      auto stored = StoredDevmode();
      ASSERT_TRUE(stored);
      EXPECT_EQ(stored->pub.dmCopies, before.pub.dmCopies);
      EXPECT_EQ(stored->pub.dmOrientation, before.pub.dmOrientation);
      continue;
    }
    EXPECT_EQ(output.pub.dmCopies, c.copies);
    EXPECT_EQ(output.pub.dmOrientation, c.orientation);
    EXPECT_EQ(output.pub.dmDuplex, c.duplex);
    EXPECT_EQ(output.pub.dmCollate, before.pub.dmCollate ? 0 : 1);
    // Code 3 is the entry "4" of the combo, as in the low byte of setting 47, and order 1 comes
    // from 6281.
    EXPECT_EQ(output.priv.pdNupCode, 3);
    EXPECT_EQ(output.priv.pdNupOrder, 1);
    EXPECT_EQ(output.priv.pdNupOption603, before.priv.pdNupOption603 ? 0 : 1);
  }
}

TEST_F(SetupPageTest, EveryModelsSetupPageTakesTheCopiesThroughThePrompt) {
  for (const char* model :
       {"Zembrik ML 1200", "Zembrik XL 4500", "Zembrik GT 300", "Zembrik CL 5500", "Zembrik CL 3300", "Zembrik JP 2400"}) {
    std::string name = std::string("Model ") + model;
    AddUiPrinter(name, model);
    HANDLE printer = OpenTestPrinter(name);
    // Widening character by character holds for these names because they are plain ASCII.
    std::u16string wide(name.begin(), name.end());
    std::string error;
    // The script keeps to the copies and the landscape button, so that one text serves every model
    // in the list.
    ASSERT_TRUE(standin::LoadInputScript("focus 6274\nkey Backspace\ntype \"3\"\nclick 6277\npress ok\n", &error)) << error;
    DriverDevmode output;
    memset(&output, 0, sizeof output);
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer, wide.data(), &output.pub, nullptr, DM_PROMPT | DM_OUT_BUFFER), IDOK)
        << model;
    EXPECT_EQ(standin::InputScriptErrors(), std::vector<standin::ScriptEvent>()) << model;
    EXPECT_EQ(output.pub.dmCopies, 3) << model;
    EXPECT_EQ(output.pub.dmOrientation, DMORIENT_LANDSCAPE) << model;
    // Checked within the loop, so that a window left open is reported with its model.
    EXPECT_EQ(standin::LiveWindows(), 0u) << model;
  }
}

}  // namespace
