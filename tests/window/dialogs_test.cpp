// The dialog manager and the standard controls, driven by the input script against the
// fixture dialog: what each action makes the controls notify, in order, and their state
// after; unreachable controls, bad script lines and scripts that run out in nested
// dialogs; dialog units; GetDlgItemInt.
#include "fixture_dialog.h"

#include <standin/messagebox.h>
#include <standin/system.h>

#include <cstring>

using namespace zbtest;

namespace {

// Note compares the message as well as the code, so a vertical and a horizontal scroll with the
// same code stay different.
constexpr UINT C = WM_COMMAND;
constexpr UINT V = WM_VSCROLL;
constexpr UINT H = WM_HSCROLL;
// The note left when a script runs out and the dialog is cancelled. It comes last, because the
// fixture stops recording once it has handled it.
const Note kCancel{C, IDCANCEL, BN_CLICKED};

struct Case {
  const char* script;
  std::vector<Note> notes;  // without focus notifications; Esc's IDCANCEL ends each list
  // Looks at the controls' state after the run; null where the notifications are all there is to
  // check.
  std::function<void(const Picture&)> check;
};

class DialogsTest : public FixtureDialogTest {};

// Each case runs its script in a new dialog, so no state carries over from one case to the next
// and every expected list starts from the freshly filled controls.
TEST_F(DialogsTest, ActionsMakeTheControlsNotifyInOrder) {
  // Some rows need counting out. Three clicks on the check box go on, off, on; two on the
  // three-state box go checked, then indeterminate. With a limit of 4, "123456" gives four update
  // and change pairs, then EN_MAXTEXT for the 5 and for the 6. Clearing an item of list 1031
  // reports LBN_SELCHANGE while another stays selected, but LBN_SELCANCEL when none is left. The
  // slider starts at 2, pages to 6, is dragged to 5 and ends at its minimum, 0.
  const Case cases[] = {
      {"click 1011\n", {{C, kRadio1, BN_CLICKED}},
       [](const Picture& p) { EXPECT_EQ(p.radios[0], BST_CHECKED); }},
      {"click 1011\nclick 1012\n", {{C, kRadio1, BN_CLICKED}, {C, kRadio2, BN_CLICKED}},
       [](const Picture& p) {
         // The click on 1012 clears 1011, as the two are automatic radio buttons of one group.
         EXPECT_EQ(p.radios[0], BST_UNCHECKED);
         EXPECT_EQ(p.radios[1], BST_CHECKED);
         EXPECT_EQ(p.check, BST_UNCHECKED);  // another group
       }},
      {"click 1020\nclick 1020\nclick 1020\n",
       {{C, kCheck, BN_CLICKED}, {C, kCheck, BN_CLICKED}, {C, kCheck, BN_CLICKED}},
       [](const Picture& p) { EXPECT_EQ(p.check, BST_CHECKED); }},
      {"click 1021\nclick 1021\n", {{C, kThreeState, BN_CLICKED}, {C, kThreeState, BN_CLICKED}},
       [](const Picture& p) { EXPECT_EQ(p.threeState, BST_INDETERMINATE); }},
      {"type 1001 \"ab\"\n", {{C, kName, EN_UPDATE}, {C, kName, EN_CHANGE}, {C, kName, EN_UPDATE}, {C, kName, EN_CHANGE}},
       [](const Picture& p) { EXPECT_EQ(p.name, u"ab"); }},
      // The focus selects the whole text, which the first character replaces; ES_NUMBER
      // refuses the letter without a notification.
      {"type 1002 \"2x3\"\n",
       {{C, kCopies, EN_UPDATE}, {C, kCopies, EN_CHANGE}, {C, kCopies, EN_UPDATE}, {C, kCopies, EN_CHANGE}},
       [](const Picture& p) { EXPECT_EQ(p.copies, u"23"); }},
      {"type 1002 \"123456\"\n",
       {{C, kCopies, EN_UPDATE}, {C, kCopies, EN_CHANGE}, {C, kCopies, EN_UPDATE}, {C, kCopies, EN_CHANGE},
        {C, kCopies, EN_UPDATE}, {C, kCopies, EN_CHANGE}, {C, kCopies, EN_UPDATE}, {C, kCopies, EN_CHANGE},
        {C, kCopies, EN_MAXTEXT}, {C, kCopies, EN_MAXTEXT}},
       [](const Picture& p) { EXPECT_EQ(p.copies, u"1234"); }},
      {"select 1030 \"A4\"\nselect 1030 #6\n", {{C, kList, LBN_SELCHANGE}, {C, kList, LBN_SELCHANGE}},
       [](const Picture& p) { EXPECT_EQ(p.list, 6); }},
      {"select 1031 \"Legal\"\nselect 1031 \"B5\"\nclear 1031 \"Legal\"\n",
       {{C, kExtended, LBN_SELCHANGE}, {C, kExtended, LBN_SELCHANGE}, {C, kExtended, LBN_SELCHANGE}},
       [](const Picture& p) { EXPECT_EQ(p.extended, std::vector<int>{4}); }},
      {"select 1031 \"Legal\"\nclear 1031 \"Legal\"\n", {{C, kExtended, LBN_SELCHANGE}, {C, kExtended, LBN_SELCANCEL}},
       [](const Picture& p) { EXPECT_TRUE(p.extended.empty()); }},
      {"select 1040 \"A5\"\n",
       {{C, kCombo, CBN_DROPDOWN}, {C, kCombo, CBN_SELCHANGE}, {C, kCombo, CBN_SELENDOK}, {C, kCombo, CBN_CLOSEUP}},
       [](const Picture& p) { EXPECT_EQ(p.combo, 3); }},
      {"select 1041 \"Legal\"\ntype \"!\"\n",
       {{C, kEditCombo, CBN_DROPDOWN}, {C, kEditCombo, CBN_SELCHANGE}, {C, kEditCombo, CBN_SELENDOK},
        {C, kEditCombo, CBN_CLOSEUP}, {C, kEditCombo, CBN_EDITUPDATE}, {C, kEditCombo, CBN_EDITCHANGE}},
       [](const Picture& p) { EXPECT_EQ(p.comboText, u"!"); }},
      {"select 1042 #1\n",
       {{C, kOwnerCombo, CBN_DROPDOWN}, {C, kOwnerCombo, CBN_SELCHANGE}, {C, kOwnerCombo, CBN_SELENDOK},
        {C, kOwnerCombo, CBN_CLOSEUP}},
       [](const Picture& p) { EXPECT_EQ(p.ownerCombo, 1); }},
      {"scroll 1050 lineup\nscroll 1050 linedown\n",
       {{V, kCopiesSpin, SB_LINEUP}, {V, kCopiesSpin, SB_ENDSCROLL}, {V, kCopiesSpin, SB_LINEDOWN},
        {V, kCopiesSpin, SB_ENDSCROLL}},
       [](const Picture& p) { EXPECT_EQ(p.vscroll, 2); }},
      {"scroll 1051 pageright\nscroll 1051 thumb 5\nscroll 1051 left\n",
       {{H, kSlider, SB_PAGERIGHT}, {H, kSlider, SB_ENDSCROLL}, {H, kSlider, SB_THUMBTRACK, 5},
        {H, kSlider, SB_THUMBPOSITION, 5}, {H, kSlider, SB_ENDSCROLL}, {H, kSlider, SB_LEFT},
        {H, kSlider, SB_ENDSCROLL}},
       [](const Picture& p) { EXPECT_EQ(p.hscroll, 0); }},
      {"help 1001\nmenu 1020\n", {{WM_HELP, kName, 5001}, {WM_CONTEXTMENU, kCheck, 0}}, nullptr},
      {"key Alt+e\nkey Alt+H\n", {{C, kRadio2, BN_CLICKED}, {C, kCheck, BN_CLICKED}},
       [](const Picture& p) {
         // The Alt keys act as clicks: each gives one BN_CLICKED and changes the state just as the
         // mouse would.
         EXPECT_EQ(p.radios[1], BST_CHECKED);
         EXPECT_EQ(p.check, BST_CHECKED);
       }},
      {"focus 1020\nkey Space\n", {{C, kCheck, BN_CLICKED}},
       [](const Picture& p) { EXPECT_EQ(p.check, BST_CHECKED); }},
      {"click 1070\nclick 1080\n", {{C, kOwnerButton, BN_CLICKED}, {WM_LBUTTONDOWN, kCustom, 0}, {WM_LBUTTONUP, kCustom, 0}},
       nullptr},
  };
  for (const Case& c : cases) {
    // Names the script in a failure message, since all the cases fail on the same source lines.
    SCOPED_TRACE(c.script);
    // None of these scripts ends the dialog itself, so each one runs out and the dialog is
    // cancelled.
    EXPECT_EQ(Run(c.script), IDCANCEL);
    std::vector<Note> expected = c.notes;
    expected.push_back(kCancel);
    EXPECT_EQ(Notes(), expected);
    // The picture was taken before the dialog closed, so it can be read although the controls are
    // gone.
    if (c.check) c.check(LastPicture());
    // Running out of lines is not an error; an action that could not be carried out would be
    // listed here.
    EXPECT_EQ(standin::InputScriptErrors(), std::vector<standin::ScriptEvent>());
    standin::ClearInputScript();
  }
}

TEST_F(DialogsTest, KeysMoveTheFocusAndPressTheButtons) {
  // The first tab stop takes the focus; Tab moves on, Shift+Tab back.
  Run("key Tab\nkey Tab\nkey Shift+Tab\n");
  std::vector<Note> focus;
  // Needs the focus notes that Notes() leaves out by default, then keeps only those with the edit
  // fields' codes.
  for (const Note& n : Notes(true))
    if (n.code == EN_SETFOCUS || n.code == EN_KILLFOCUS) focus.push_back(n);
  EXPECT_EQ(focus, (std::vector<Note>{{C, kName, EN_SETFOCUS}, {C, kName, EN_KILLFOCUS}, {C, kCopies, EN_SETFOCUS},
                                      {C, kCopies, EN_KILLFOCUS}, {C, kCopies, EN_SETFOCUS}}));
  // The script above ran out, which leaves a record. It has to go before the check below that
  // there are none.
  standin::ClearInputScript();
  // Enter in an edit field presses the default button; Esc, Cancel.
  EXPECT_EQ(Run("type 1001 \"x\"\nkey Enter\n"), IDOK);
  EXPECT_EQ(Run("press ok\n"), IDOK);
  EXPECT_EQ(Run("key Esc\n"), IDCANCEL);
  // The three scripts above each ended their dialog themselves, so none of them left a record of
  // running out.
  EXPECT_EQ(standin::InputScriptRecords(), std::vector<standin::ScriptEvent>());
  // A focused push button takes Enter itself.
  EXPECT_EQ(Run("focus 2\nkey Enter\n"), IDCANCEL);
}

TEST_F(DialogsTest, AnActionNoUserCouldDoEndsTheScriptWithItsLine) {
  // Prepares the targets for the "disabled" and "hidden" cases. The hook stays set, so it runs
  // again for the new dialog of each case.
  SetInitHook([](HWND d) {
    EnableWindow(GetDlgItem(d, kRadio3), FALSE);
    ShowWindow(GetDlgItem(d, kThreeState), SW_HIDE);
  });
  struct Bad {
    const char* script;
    const char* error;
  } cases[] = {
      {"click 1011\nclick 4242\nclick 1020\n", "control 4242 is missing"},
      {"click 1011\nclick 1013\nclick 1020\n", "control 1013 is disabled"},
      {"click 1011\nclick 1021\nclick 1020\n", "control 1021 is hidden"},
      {"click 1011\nselect 1030 \"Tabloid\"\nclick 1020\n", "control 1030 has no item \"Tabloid\""},
      {"click 1011\nclear 1030 #1\nclick 1020\n",
       "no user can clear an item of control 1030, a list of one selection"},
      {"click 1011\nanswer yes\nclick 1020\n", "the active window is no message box"},
      {"click 1011\npage 2\nclick 1020\n", "the active window is no property sheet"},
      {"click 1011\nscroll 1020 lineup\nclick 1020\n", "control 1020 is no scroll bar"},
  };
  // Each script has a good line, a bad one and another good one. The error must name the second
  // line and the third must not run.
  for (const Bad& b : cases) {
    SCOPED_TRACE(b.script);
    EXPECT_EQ(Run(b.script), IDCANCEL);
    EXPECT_EQ(Notes(), (std::vector<Note>{{C, kRadio1, BN_CLICKED}, kCancel}));
    auto errors = standin::InputScriptErrors();
    // Stops the test here if there is no error, because the lines below read the first element.
    ASSERT_EQ(errors.size(), 1u);
    // Script lines are counted from 1.
    EXPECT_EQ(errors[0].line, 2);
    EXPECT_EQ(errors[0].text, b.error);
    standin::ClearInputScript();
  }
  // A control of the owner while a modal dialog runs is not in the active window.
  SetInitHook(nullptr);
  // 1090 opens the nested dialog, so 1011 now belongs to its owner. The refused click ends the
  // script and both dialogs are cancelled.
  EXPECT_EQ(Run("click 1090\nclick 1011\n"), IDCANCEL);
  auto errors = standin::InputScriptErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].text, "control 1011 is not in the active window");
}

TEST_F(DialogsTest, ABadLineRefusesTheWholeScript) {
  struct Bad {
    const char* script;
    const char* error;
  } cases[] = {
      {"click 1011\nfrobnicate 3\n", "line 2: unknown action \"frobnicate\""},
      {"# a comment\n\nclick\n", "line 3: bad arguments for \"click\""},
      {"type 1001 \"open\n", "line 1: a text without its closing quote"},
      {"key Hyper+Q\n", "line 1: an unknown key"},
      {"scroll 1051 sideways\n", "line 1: an unknown scroll code"},
      {"wait -5\n", "line 1: bad arguments for \"wait\""},
      {"select 1030 Letter\n", "line 1: bad arguments for \"select\""},
  };
  for (const Bad& b : cases) {
    std::string error;
    EXPECT_FALSE(standin::LoadInputScript(b.script, &error));
    EXPECT_EQ(error, b.error);
    // The first case begins with a good line, and even that must not be left waiting to run.
    EXPECT_FALSE(standin::InputScriptRunning());
  }
}

TEST_F(DialogsTest, AScriptThatRunsOutCancelsTheNestedDialogsInnermostFirst) {
  // The script is used up once the nested dialog is open. Cancelling that one returns control to
  // the fixture dialog, which then has no input either and is cancelled in turn.
  EXPECT_EQ(Run("click 1090\n"), IDCANCEL);
  EXPECT_EQ(NestedResult(), IDCANCEL);
  auto records = standin::InputScriptRecords();
  // One record for each cancelled dialog, in the order they closed: the inner "Advanced" first,
  // then "Fixture".
  ASSERT_EQ(records.size(), 2u);
  EXPECT_NE(records[0].text.find("\"Advanced\""), std::string::npos) << records[0].text;
  EXPECT_NE(records[1].text.find("\"Fixture\""), std::string::npos) << records[1].text;
  // The owner was disabled while the nested dialog ran, and is enabled again.
  EXPECT_EQ(standin::LiveWindows(), 0u);
  // The nested dialog can also be answered.
  standin::ClearInputScript();
  // Two presses of ok are needed: the first answers the nested dialog, the second the fixture
  // dialog that becomes active again.
  EXPECT_EQ(Run("click 1090\ntype 1101 \"7\"\npress ok\npress ok\n"), IDOK);
  EXPECT_EQ(NestedResult(), IDOK);
}

TEST_F(DialogsTest, EndDialogWorksFromInitDialogAndTheOwnerIsEnabledAgain) {
  HWND owner = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  // Ending the dialog from WM_INITDIALOG must hand 77 back through the modal call, with no input
  // at all.
  SetInitHook([](HWND d) { EndDialog(d, 77); });
  EXPECT_EQ(Run("", owner), 77);
  EXPECT_TRUE(IsWindowEnabled(owner));
  // Over its loop the dialog disables its owner; every way out enables it again.
  bool disabledInside = false;
  SetInitHook([&](HWND) { disabledInside = true; });
  EXPECT_EQ(Run("press ok\n", owner), IDOK);
  EXPECT_TRUE(IsWindowEnabled(owner));
  // An empty script has run out from the start, so this is the cancelled way out, beside the
  // pressed button above.
  EXPECT_EQ(Run("", owner), IDCANCEL);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_TRUE(disabledInside);
  // A quit posted inside the loop ends it too, and stays for the outer loop.
  SetInitHook([](HWND) { PostQuitMessage(3); });
  EXPECT_EQ(Run("", owner), IDCANCEL);
  EXPECT_TRUE(IsWindowEnabled(owner));
  MSG msg;
  // GetMessageW returns zero only for WM_QUIT, whose wParam holds the exit code. Getting 3 here
  // shows that the dialog's loop did not swallow the quit.
  EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(DialogsTest, ItemsAreLaidOutInDialogUnitsOfTheFont) {
  HWND d = nullptr;
  RECT edit{}, client{};
  // The windows exist only while the dialog runs, so they are measured in the hook and compared
  // after Run returns.
  SetInitHook([&](HWND dialog) {
    d = dialog;
    GetWindowRect(GetDlgItem(dialog, kName), &edit);
    // GetWindowRect gives screen coordinates. Mapping from null to the dialog makes them relative
    // to its client area, with the rectangle taken as two points.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&edit), 2);
    GetClientRect(dialog, &client);
    EndDialog(dialog, 1);
  });
  Run("");
  // The base units of the 8-point template font, as the graphics interface measures it: the
  // edit field (50, 7, 90, 12) and the client area (300 x 196) in those units.
  LOGFONTW lf{};
  // 8 points at 96 dots per inch are 10.67 pixels, which MulDiv rounds to 11. The minus sign asks
  // for the character height, not the cell height.
  lf.lfHeight = -MulDiv(8, 96, 72);
  lf.lfWeight = 400;
  lf.lfCharSet = 1;
  // The size of the literal includes its terminator, so the face name is copied complete.
  memcpy(lf.lfFaceName, u"MS Shell Dlg", sizeof(u"MS Shell Dlg"));
  standin::FontMeasure m = standin::MeasureDialogFont(lf);
  EXPECT_GE(m.averageWidth, 5);
  EXPECT_LE(m.averageWidth, 7);
  EXPECT_GE(m.height, 12);
  EXPECT_LE(m.height, 14);
  // A horizontal unit is a quarter of the average width, a vertical one an eighth of the height.
  // With a width of 6 and a height of 13, the left edge is 50 * 6 / 4 = 75 and the top 7 * 13 / 8,
  // rounded to 11.
  EXPECT_EQ(edit.left, MulDiv(50, m.averageWidth, 4));
  EXPECT_EQ(edit.top, MulDiv(7, m.height, 8));
  // Position and size are converted and rounded separately, then added. With the same 6 and 13,
  // the bottom is 11 + 20 = 31, whereas converting 7 + 12 units at once would also give 31 but
  // need not agree for other fonts.
  EXPECT_EQ(edit.right, edit.left + MulDiv(90, m.averageWidth, 4));
  EXPECT_EQ(edit.bottom, edit.top + MulDiv(12, m.height, 8));
  EXPECT_EQ(client.right, MulDiv(300, m.averageWidth, 4));
  EXPECT_EQ(client.bottom, MulDiv(196, m.height, 8));
  (void)d;
}

// Blanks around the number and a leading plus are accepted; other characters, a lone sign and an
// empty text are not. A minus needs the signed reading. The limits are tried on both sides:
// 4294967295 passes unsigned and 4294967296 fails, while signed reading stops at 2147483647 and
// -2147483648.
TEST_F(DialogsTest, GetDlgItemIntReadsOnlyAWholeNumber) {
  struct Number {
    const char16_t* text;
    BOOL isSigned;
    BOOL translated;
    UINT value;
  } cases[] = {
      {u"12", TRUE, TRUE, 12},           {u"  12", TRUE, TRUE, 12},         {u"12  ", FALSE, TRUE, 12},
      {u"-5", TRUE, TRUE, UINT(-5)},     {u"-5", FALSE, FALSE, 0},          {u"+7", FALSE, TRUE, 7},
      {u"12a", TRUE, FALSE, 0},          {u"1 2", TRUE, FALSE, 0},          {u"", TRUE, FALSE, 0},
      {u"   ", FALSE, FALSE, 0},         {u"-", TRUE, FALSE, 0},            {u"4294967295", FALSE, TRUE, 4294967295u},
      {u"4294967296", FALSE, FALSE, 0},  {u"2147483647", TRUE, TRUE, 2147483647u},
      {u"2147483648", TRUE, FALSE, 0},   {u"-2147483648", TRUE, TRUE, 0x80000000u},
      {u"99999999999999999999", FALSE, FALSE, 0},
  };
  // All the cases share one dialog, since the hook can set and read the field as often as it likes
  // before ending it.
  SetInitHook([&](HWND dialog) {
    for (const Number& c : cases) {
      SetDlgItemTextW(dialog, kName, c.text);
      // Starts as neither TRUE nor FALSE, so a call that leaves it untouched fails the comparison.
      BOOL translated = -1;
      UINT value = GetDlgItemInt(dialog, kName, &translated, c.isSigned);
      EXPECT_EQ(translated, c.translated) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
      EXPECT_EQ(value, c.value);
    }
    // A round trip: the signed flag makes the value be written as "-42", and the signed reading
    // brings it back.
    SetDlgItemInt(dialog, kName, UINT(-42), TRUE);
    BOOL translated = FALSE;
    EXPECT_EQ(int(GetDlgItemInt(dialog, kName, &translated, TRUE)), -42);
    EXPECT_TRUE(translated);
    // A missing control gives 0, which is also a valid number. Only the flag, TRUE from the check
    // above, turning FALSE tells the two apart.
    EXPECT_EQ(GetDlgItemInt(dialog, 4242, &translated, TRUE), 0u);
    EXPECT_FALSE(translated);
    EndDialog(dialog, 1);
  });
  Run("");
}

}  // namespace
