// The standard controls driven by messages: who notifies whom (setting a selection by
// message notifies nobody, setting an edit field's text sends EN_UPDATE and EN_CHANGE),
// limits, selections, list contents, texts of lists across character sets.
#include "window_fixture.h"

#include <standin/system.h>

using namespace zbtest;

namespace {

// Gives each test a visible top-level parent, because controls send their WM_COMMAND notifications
// to the parent window and the tests read them from that window's message log. Control makes the
// children, Commands reads what they reported and Text reads back what they hold.
class ControlsTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    parent_ = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  }

  // For a WS_CHILD window the menu parameter carries the control id. The same id comes back in the
  // low word of WM_COMMAND's wParam, which is how Commands tells the controls apart.
  HWND Control(const char16_t* cls, DWORD style, int id, const char16_t* text = u"") {
    return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 10, 10, 120, 80, parent_,
                           reinterpret_cast<HMENU>(uintptr_t(id)), nullptr, nullptr);
  }

  // The notifications the parent received since the last call: {id, code}.
  std::vector<std::pair<int, int>> Commands() {
    // Reading empties the whole log, not just the commands. A bare call to Commands() therefore
    // sets a fresh starting point, and other messages logged before it are lost as well.
    std::vector<std::pair<int, int>> out;
    for (const Logged& l : Log())
      if (l.window == parent_ && l.message == WM_COMMAND) out.emplace_back(LOWORD(l.wParam), HIWORD(l.wParam));
    Log().clear();
    return out;
  }

  // The buffer holds 255 characters and the terminator, so a longer text would come back cut.
  std::u16string Text(HWND w) {
    WCHAR text[256] = {};
    GetWindowTextW(w, text, 256);
    return text;
  }

  HWND parent_ = nullptr;
};

using Calls = std::vector<std::pair<int, int>>;

TEST_F(ControlsTest, EditFieldsNotifyEveryChangeAndKeepTheirLimit) {
  HWND edit = Control(u"Edit", ES_AUTOHSCROLL, 5);
  // Drops whatever creating the control logged, so that the next check sees only the effect of
  // SetWindowTextW.
  Commands();
  SetWindowTextW(edit, u"hello");
  EXPECT_EQ(Commands(), (Calls{{5, EN_UPDATE}, {5, EN_CHANGE}}));
  // Text set by the program leaves the modify flag clear; the typed character below sets it.
  EXPECT_FALSE(SendMessageW(edit, EM_GETMODIFY, 0, 0));

  // The end of a selection is exclusive: 1 to 3 covers "el" of "hello", so typing X over it gives
  // "hXlo" and leaves the caret at 2.
  SendMessageW(edit, EM_SETSEL, 1, 3);
  DWORD start = 0, end = 0;
  SendMessageW(edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
  EXPECT_EQ(start, 1u);
  EXPECT_EQ(end, 3u);
  SendMessageW(edit, WM_CHAR, 'X', 0);
  EXPECT_EQ(Text(edit), u"hXlo");
  EXPECT_TRUE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
  // With nothing selected, backspace removes the character before the caret, here the X.
  SendMessageW(edit, WM_CHAR, VK_BACK, 0);
  EXPECT_EQ(Text(edit), u"hlo");
  Commands();

  // Three of four places are taken. The 'a' fits and reports a change; the 'b' is refused and
  // reports EN_MAXTEXT alone, without EN_UPDATE or EN_CHANGE.
  SendMessageW(edit, EM_LIMITTEXT, 4, 0);
  EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 4);
  SendMessageW(edit, EM_SETSEL, 3, 3);
  SendMessageW(edit, WM_CHAR, 'a', 0);
  SendMessageW(edit, WM_CHAR, 'b', 0);
  EXPECT_EQ(Text(edit), u"hloa");
  EXPECT_EQ(Commands(), (Calls{{5, EN_UPDATE}, {5, EN_CHANGE}, {5, EN_MAXTEXT}}));
  // The limit bounds what is typed, not what the program sets.
  SetWindowTextW(edit, u"longer than four");
  EXPECT_EQ(Text(edit), u"longer than four");
  // 0 to -1 selects the whole text. Unlike SetWindowTextW, EM_REPLACESEL obeys the limit of 4: the
  // replaced text frees its room, and "abcdefg" is cut to "abcd".
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SendMessageW(edit, EM_REPLACESEL, TRUE, LPARAM(u"abcdefg"));
  EXPECT_EQ(Text(edit), u"abcd");

  // ES_NUMBER admits digits only, so even a leading or inner minus sign is dropped.
  HWND number = Control(u"Edit", ES_NUMBER, 6);
  SendMessageW(number, WM_CHAR, '4', 0);
  SendMessageW(number, WM_CHAR, '-', 0);
  SendMessageW(number, WM_CHAR, 'z', 0);
  SendMessageW(number, WM_CHAR, '2', 0);
  EXPECT_EQ(Text(number), u"42");
  // Read-only stops typing until EM_SETREADONLY lifts it; after that ES_UPPERCASE turns the typed
  // q into Q.
  HWND upper = Control(u"Edit", ES_UPPERCASE | ES_READONLY, 7);
  SendMessageW(upper, WM_CHAR, 'q', 0);
  EXPECT_EQ(Text(upper), u"");
  SendMessageW(upper, EM_SETREADONLY, FALSE, 0);
  SendMessageW(upper, WM_CHAR, 'q', 0);
  EXPECT_EQ(Text(upper), u"Q");
}

TEST_F(ControlsTest, SettingASelectionByMessageNotifiesNobody) {
  HWND list = Control(u"ListBox", LBS_NOTIFY | LBS_SORT, 10);
  // LBS_SORT ignores case, so the order becomes Apple 0, apricot 1, banana 2, pear 3. The indexes
  // below rest on it.
  for (const char16_t* t : {u"pear", u"Apple", u"banana", u"apricot"}) SendMessageW(list, LB_ADDSTRING, 0, LPARAM(t));
  WCHAR text[32];
  SendMessageW(list, LB_GETTEXT, 0, LPARAM(text));
  EXPECT_EQ(std::u16string(text), u"Apple");
  SendMessageW(list, LB_GETTEXT, 1, LPARAM(text));
  EXPECT_EQ(std::u16string(text), u"apricot");
  // LB_FINDSTRING matches a prefix without regard to case, and -1 starts at the top.
  EXPECT_EQ(SendMessageW(list, LB_FINDSTRING, WPARAM(-1), LPARAM(u"BAN")), 2);
  // The search begins after the given index: from 0 it looks at 1 first and finds apricot,
  // although Apple at 0 matches too.
  EXPECT_EQ(SendMessageW(list, LB_FINDSTRING, 0, LPARAM(u"ap")), 1);
  // The exact search wants the whole text, so the prefix "ap" finds nothing.
  EXPECT_EQ(SendMessageW(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(u"ap")), LB_ERR);
  EXPECT_EQ(SendMessageW(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(u"PEAR")), 3);
  Commands();
  EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, 2, 0), 2);
  // An index past the end fails and leaves the earlier selection at 2.
  EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, 9, 0), LB_ERR);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);
  // Clearing the selection with -1 returns LB_ERR even though it works, so only LB_GETCURSEL can
  // confirm it.
  EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, WPARAM(-1), 0), LB_ERR);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR);
  SendMessageW(list, LB_SETCURSEL, 3, 0);
  // LB_DELETESTRING returns the number of items left. Removing item 1 moves the selected pear from
  // 3 to 2, and the selection follows it.
  EXPECT_EQ(SendMessageW(list, LB_DELETESTRING, 1, 0), 3);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(SendMessageW(list, LB_SETITEMDATA, 0, 99), TRUE);
  EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 0, 0), 99);
  EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 7, 0), LB_ERR);
  // Counting selections is for multiple-selection lists; a single-selection list answers LB_ERR.
  EXPECT_EQ(SendMessageW(list, LB_GETSELCOUNT, 0, 0), LB_ERR);

  HWND combo = Control(u"ComboBox", CBS_DROPDOWNLIST, 11);
  for (const char16_t* t : {u"one", u"two", u"three"}) SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(t));
  EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 1, 0), 1);
  EXPECT_EQ(Text(combo), u"two");
  EXPECT_EQ(SendMessageW(combo, CB_FINDSTRING, WPARAM(-1), LPARAM(u"TH")), 2);
  EXPECT_EQ(SendMessageW(combo, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(u"Three")), 2);
  EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXTLEN, 2, 0), 5);
  EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 3);
  HWND dropDown = Control(u"ComboBox", CBS_DROPDOWN, 12);
  SendMessageW(dropDown, CB_ADDSTRING, 0, LPARAM(u"alpha"));
  SendMessageW(dropDown, CB_SETCURSEL, 0, 0);
  EXPECT_EQ(Text(dropDown), u"alpha");
  // A CBS_DROPDOWN combo holds its text in a child edit field. That child must follow the
  // selection, and it takes the limit set by CB_LIMITTEXT.
  HWND edit = GetDlgItem(dropDown, COMBO_EDIT_ID);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(Text(edit), u"alpha");
  SendMessageW(dropDown, CB_LIMITTEXT, 2, 0);
  EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 2);
  // Covers everything since the last Commands() call: the selections, the deletion and both combo
  // boxes.
  EXPECT_EQ(Commands(), Calls());

  // Check state set by message notifies nobody either, and radios do not clear others.
  HWND first = Control(u"Button", BS_AUTORADIOBUTTON | WS_GROUP, 20);
  HWND second = Control(u"Button", BS_AUTORADIOBUTTON, 21);
  HWND third = Control(u"Button", BS_AUTORADIOBUTTON | WS_GROUP, 22);
  SendMessageW(first, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageW(third, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageW(second, BM_SETCHECK, BST_CHECKED, 0);
  // BM_SETCHECK touches only the button it is sent to, so first and second are checked together
  // here, which clicking would not allow.
  EXPECT_EQ(SendMessageW(first, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(Commands(), Calls());
  // A click does, and clears the others of its group only.
  SendMessageW(second, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessageW(first, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageW(second, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(third, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(Commands(), (Calls{{21, BN_CLICKED}}));
}

TEST_F(ControlsTest, ListsWithoutStringsKeepTheirDataAndTellTheirOwner) {
  // Owner-drawn without LBS_HASSTRINGS: the list keeps the lParam itself as the item's data and
  // never reads it as a string pointer.
  HWND list = Control(u"ListBox", LBS_OWNERDRAWFIXED, 30);
  SendMessageW(list, LB_ADDSTRING, 0, 0x1234);
  SendMessageW(list, LB_ADDSTRING, 0, 0x5678);
  ULONG_PTR data = 0;
  // For such a list LB_GETTEXT copies the stored value into the buffer and returns its size in
  // bytes.
  EXPECT_EQ(SendMessageW(list, LB_GETTEXT, 1, LPARAM(&data)), LRESULT(sizeof data));
  EXPECT_EQ(data, 0x5678u);
  EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 0, 0), 0x1234);
  // The search compares the stored values, not texts.
  EXPECT_EQ(SendMessageW(list, LB_FINDSTRINGEXACT, WPARAM(-1), 0x5678), 1);
  // Starts the log afresh so that only messages from the reset are counted, one WM_DELETEITEM for
  // each of the two items.
  Log().clear();
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  std::vector<ULONG_PTR> deleted;
  for (const Logged& l : Log())
    if (l.message == WM_DELETEITEM) deleted.push_back(reinterpret_cast<DELETEITEMSTRUCT*>(l.lParam)->itemData);
  EXPECT_EQ(deleted.size(), 2u);
}

TEST_F(ControlsTest, ListTextsTravelBetweenCharacterSets) {
  // The A messages convert through the active code page, so it must be set before the first of
  // them.
  standin::SetActiveCodePage(932);
  HWND list = Control(u"ListBox", 0, 40);
  SendMessageA(list, LB_ADDSTRING, 0, LPARAM("\x93\xFA\x96\x7B"));  // two double-byte characters
  WCHAR wide[8] = {};
  EXPECT_EQ(SendMessageW(list, LB_GETTEXT, 0, LPARAM(wide)), 2);
  EXPECT_EQ(std::u16string(wide), u"\u65E5\u672C");
  // The A side counts bytes, the W side characters: two characters of two bytes each give 4 here
  // and 2 above.
  EXPECT_EQ(SendMessageA(list, LB_GETTEXTLEN, 0, 0), 4);
  char ansi[8] = {};
  EXPECT_EQ(SendMessageA(list, LB_GETTEXT, 0, LPARAM(ansi)), 4);
  EXPECT_STREQ(ansi, "\x93\xFA\x96\x7B");
  EXPECT_EQ(SendMessageA(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("\x93\xFA\x96\x7B")), 0);
  HWND combo = Control(u"ComboBox", CBS_DROPDOWNLIST, 41);
  SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(u"\u65E5"));
  EXPECT_EQ(SendMessageA(combo, CB_GETLBTEXT, 0, LPARAM(ansi)), 2);
  EXPECT_STREQ(ansi, "\x93\xFA");
  // Set back so that the Japanese code page does not outlast this test.
  standin::SetActiveCodePage(1252);
}

TEST_F(ControlsTest, ScrollBarsKeepTheirPositionInRange) {
  HWND bar = Control(u"ScrollBar", SBS_HORZ, 50);
  EXPECT_TRUE(SetScrollRange(bar, SB_CTL, -100, 100, FALSE));
  // SetScrollPos returns the previous position, 0, while the requested 150 is cut to the maximum
  // of 100.
  EXPECT_EQ(SetScrollPos(bar, SB_CTL, 150, FALSE), 0);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 100);
  SetScrollPos(bar, SB_CTL, -150, FALSE);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), -100);
  // Without SIF_RANGE the two zeros for the range are ignored. A page of 20 lowers the highest
  // position to 100 - (20 - 1) = 81, so the requested 100 ends there.
  SCROLLINFO info{sizeof info, SIF_PAGE | SIF_POS, 0, 0, 20, 100, 0};
  EXPECT_EQ(SetScrollInfo(bar, SB_CTL, &info, FALSE), 81);  // the last page starts at 81
  int min = 0, max = 0;
  GetScrollRange(bar, SB_CTL, &min, &max);
  EXPECT_EQ(min, -100);
  EXPECT_EQ(max, 100);
  SCROLLINFO got{sizeof got, SIF_ALL, 0, 0, 0, 0, 0};
  EXPECT_TRUE(GetScrollInfo(bar, SB_CTL, &got));
  EXPECT_EQ(got.nPage, 20u);
  EXPECT_EQ(got.nPos, 81);
  // A window's own bars keep their values too.
  EXPECT_EQ(SetScrollPos(parent_, SB_VERT, 30, FALSE), 0);
  // No range was set on the parent first; 30 has to fit the one the window starts with.
  EXPECT_EQ(GetScrollPos(parent_, SB_VERT), 30);
}

}  // namespace
