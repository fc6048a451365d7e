// The Configurations page on a real document sheet with the profile library stand-in:
// the list and its colours, the buttons by access and selection, create, delete, the
// name rules, leaving with a profile not applied, the limits, and a missing library.
#include "page_fixture.h"

#include <common/profile_records.h>
#include <common/settings_block.h>
#include <standin/input_script.h>
#include <win/paint.h>
#include <standin/messagebox.h>
#include <standin/window.h>
#include <win/controls.h>
#include <win/messagebox.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Works the page through WM_COMMAND and reads back the list, the enabled buttons and the record of
// setting 94, which tells the current profile. The New command runs the name dialog before it
// returns, so the input script that answers it is loaded first; the answers to message boxes are
// queued ahead in the same way. The message boxes shown are recorded and add up until they are
// cleared, as SetUp() does.
constexpr int kList = 6614, kApply = 6615, kNew = 6616, kRename = 6617, kSave = 6618, kDelete = 6619,
              kCurrentName = 6622, kWizard = 6623;

class ConfigurationsPageTest : public zbtest::PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    // Has to be in place before Page(), since New and the wizard depend on it.
    InstallDriverFile("ZBQRN4PU.DLL");
    standin::ClearMessageBoxes();
  }
  HWND Page() {
    HWND page = MakePage(Frame(), "CnfgDlgProc", 5041);
    Notify(page, PSN_SETACTIVE);
    return page;
  }
  // LB_GETTEXT takes no buffer size, so the 300 characters have to hold the longest name and its
  // ending zero.
  static std::vector<std::string> List(HWND page) {
    std::vector<std::string> items;
    auto count = SendDlgItemMessageA(page, kList, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      char text[300] = {};
      SendDlgItemMessageA(page, kList, LB_GETTEXT, WPARAM(i), LPARAM(text));
      items.push_back(text);
    }
    return items;
  }
  static void Command(HWND page, int id, UINT code = BN_CLICKED) {
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, code), LPARAM(GetDlgItem(page, id)));
  }
  static void Choose(HWND page, const std::string& text) {
    LRESULT at = SendDlgItemMessageA(page, kList, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(text.c_str()));
    ASSERT_NE(at, LB_ERR) << text;
    SendDlgItemMessageA(page, kList, LB_SETCURSEL, WPARAM(at), 0);
    // LB_SETCURSEL does not notify the page, so the buttons would keep the state of the earlier
    // selection without this.
    Command(page, kList, LBN_SELCHANGE);
  }
  static bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != 0; }
  // Makes a profile through the New button, the name dialog answered by the script.
  void Create(HWND page, const std::string& typed) {
    std::string error;
    // The name is placed between quotes in the script, so a quote inside it has to be escaped.
    ASSERT_TRUE(standin::LoadInputScript("type \"" + typed + "\"\npress ok\n", &error)) << error;
    Command(page, kNew);
    // Steps left unused must not answer a dialog opened later.
    standin::ClearInputScript();
  }
  ProfileSetting* Current() { return reinterpret_cast<ProfileSetting*>(Record(94)); }
};

TEST_F(ConfigurationsPageTest, TheBuiltInProfilesAreListedAndCanOnlyBeApplied) {
  HWND page = Page();
  std::vector<std::string> names = List(page);
  ASSERT_GE(names.size(), 1u);
  EXPECT_NE(std::find(names.begin(), names.end(), "Factory Defaults"), names.end());
  Choose(page, "Factory Defaults");
  // Apply is off for the profile that is current already, so the expectation depends on whether
  // the sheet starts with the factory profile.
  bool current = Current() && Current()->currentType == kProfileBuiltIn && Current()->currentId[0] == kProfileFactory;
  EXPECT_EQ(Enabled(page, kApply), !current);
  EXPECT_FALSE(Enabled(page, kRename));
  EXPECT_FALSE(Enabled(page, kDelete));
  EXPECT_FALSE(Enabled(page, kSave));
  EXPECT_TRUE(Enabled(page, kNew));
  EXPECT_TRUE(Enabled(page, kWizard));
}

TEST_F(ConfigurationsPageTest, ANewProfileIsCurrentAndDeletingItClearsTheKeyAndSelectsTheNeighbour) {
  // The access decides the kind of the new profile: without it the profile is the user's own and
  // may be renamed and deleted.
  sheet_->adminAccess = 0;
  HWND page = Page();
  size_t before = List(page).size();
  Create(page, "  Draft  ");
  std::vector<std::string> names = List(page);
  ASSERT_EQ(names.size(), before + 1);
  EXPECT_NE(std::find(names.begin(), names.end(), "Draft"), names.end());  // stored without the spaces
  ASSERT_TRUE(Current());
  EXPECT_EQ(DWORD(Current()->currentType), kProfileUser);  // a copy: the record is packed
  EXPECT_EQ(Text(page, kCurrentName), "Draft");
  // The current profile cannot be applied or overwritten.
  Choose(page, "Draft");
  EXPECT_FALSE(Enabled(page, kApply));
  EXPECT_FALSE(Enabled(page, kSave));
  EXPECT_TRUE(Enabled(page, kRename));

  LRESULT at = SendDlgItemMessageA(page, kList, LB_GETCURSEL, 0, 0);
  // Delete asks first, and the question comes up inside the command.
  standin::ScriptMessageBoxAnswers({IDYES});
  Command(page, kDelete);
  EXPECT_EQ(List(page).size(), before);
  EXPECT_EQ(DWORD(Current()->currentType), 0u);
  EXPECT_EQ(Text(page, kCurrentName), "(none)");
  LRESULT now = SendDlgItemMessageA(page, kList, LB_GETCURSEL, 0, 0);
  // The selection keeps its index and so falls on the following entry; after the last entry is
  // deleted it steps back. With 3 entries left, deleting index 1 keeps 1 and deleting index 3
  // selects 2.
  EXPECT_EQ(now, at < LRESULT(before) ? at : at - 1);
}

TEST_F(ConfigurationsPageTest, NamesThatAreEmptyQuotedOrTakenAreRefused) {
  HWND page = Page();
  Create(page, "Draft");
  size_t count = List(page).size();
  // The last name differs from the existing one in case only, so the comparison has to ignore
  // case.
  for (const char* typed : {"   ", "Say \\\"hi\\\"", "DRAFT"}) {
    standin::ClearMessageBoxes();
    std::string error;
    // A refused name leaves the dialog open, so Cancel has to follow OK for the New command to
    // return.
    ASSERT_TRUE(standin::LoadInputScript(std::string("type \"") + typed + "\"\npress ok\npress cancel\n", &error))
        << error;
    Command(page, kNew);
    standin::ClearInputScript();
    EXPECT_EQ(List(page).size(), count) << typed;
    auto boxes = standin::RecordedMessageBoxes();
    if (std::string(typed) != "   ") {  // spaces only leave OK disabled
      ASSERT_EQ(boxes.size(), 1u) << typed;
      EXPECT_NE(boxes[0].text.find(std::string(typed) == "DRAFT" ? "already exists" : "cannot be used"),
                std::string::npos)
          << boxes[0].text;
    }
  }
}

TEST_F(ConfigurationsPageTest, LeavingWithAProfileNotAppliedAsksAndYesKeepsThePage) {
  HWND page = Page();
  Create(page, "Draft");
  Choose(page, "Factory Defaults");
  standin::ScriptMessageBoxAnswers({IDYES});
  EXPECT_EQ(Notify(page, PSN_KILLACTIVE), TRUE);
  ASSERT_EQ(standin::RecordedMessageBoxes().size(), 1u);
  EXPECT_NE(standin::RecordedMessageBoxes()[0].text.find("Factory Defaults"), std::string::npos);
  EXPECT_EQ(GetFocus(), GetDlgItem(page, kApply));
  standin::ScriptMessageBoxAnswers({IDNO});
  EXPECT_EQ(Notify(page, PSN_KILLACTIVE), FALSE);
  Choose(page, "Draft");
  EXPECT_EQ(Notify(page, PSN_KILLACTIVE), FALSE);  // the current one: nothing asked
  // The two boxes are those answered Yes and No above; leaving with the current profile selected
  // added none.
  EXPECT_EQ(standin::RecordedMessageBoxes().size(), 2u);
}

TEST_F(ConfigurationsPageTest, WithoutTheProfileLibraryNewAndTheWizardAreDisabled) {
  // SetUp() installed the library, so it is taken away again before the page is made.
  std::filesystem::remove(standin::MapPath(std::string_view(std::string(standin::kDriverFolder) + "\\ZBQRN4PU.DLL")));
  HWND page = Page();
  EXPECT_FALSE(Enabled(page, kNew));
  EXPECT_FALSE(Enabled(page, kWizard));
}

TEST_F(ConfigurationsPageTest, AUsersProfilesAreBlueAndTheAdministratorsRed) {
  sheet_->adminAccess = 1;
  HWND page = Page();
  Create(page, "Admin");
  // New looks at the access when it is pressed: the page is not activated between the two calls,
  // yet the second profile becomes the user's.
  sheet_->adminAccess = 0;
  Create(page, "Mine");
  // Activated again so that the page shows both profiles as a user without administrator access
  // sees them: the administrator's can be applied but not renamed or deleted.
  Notify(page, PSN_SETACTIVE);
  Choose(page, "Admin");
  EXPECT_TRUE(Enabled(page, kApply));
  EXPECT_FALSE(Enabled(page, kRename));
  EXPECT_FALSE(Enabled(page, kDelete));
  // With no entry selected, a highlight cannot change the text colours looked for.
  SendDlgItemMessageA(page, kList, LB_SETCURSEL, WPARAM(-1), 0);
  HWND list = GetDlgItem(page, kList);
  UpdateWindow(list);
  RECT r;
  auto colourOf = [&](const std::string& name) {
    LRESULT at = SendDlgItemMessageA(page, kList, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(name.c_str()));
    SendDlgItemMessageA(page, kList, LB_GETITEMRECT, WPARAM(at), LPARAM(&r));
    // The text's colour: the reddest or bluest pixel of the entry.
    COLORREF found = 0;
    HDC dc = GetDC(list);
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.left + 60; ++x) {
        // A COLORREF holds blue in the high byte and red in the low one, so 0x0000FF is pure red
        // and 0xFF0000 pure blue. Blended edge pixels match neither and are passed over.
        COLORREF c = GetPixel(dc, x, y);
        if (c == 0x0000FF || c == 0xFF0000) found = c;
      }
    ReleaseDC(list, dc);
    return found;
  };
  InvalidateRect(list, nullptr, TRUE);
  UpdateWindow(list);
  EXPECT_EQ(colourOf("Admin"), COLORREF(0x0000FF));
  EXPECT_EQ(colourOf("Mine"), COLORREF(0xFF0000));
}

}  // namespace
