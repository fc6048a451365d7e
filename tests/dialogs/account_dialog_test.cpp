// The job-time account prompt, run by its export on a real sheet's state and driven by
// the input script: the user's list of recent numbers under HKEY_CURRENT_USER, the
// refusals, the sheet's account field and what is recorded for uninstallation.
#include "page_fixture.h"

#include <standin/input_script.h>
#include <standin/messagebox.h>
#include <standin/system.h>
#include <standin/window.h>
#include <win/help.h>
#include <win/messagebox.h>
#include <win/registry.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs the exported account prompt while a loaded input script types and clicks in the user's
// place, then compares the registry, the sheet's account field and the message boxes. The list is
// a set of numbered values, oldest first, stored beside a count and a limit, while the current
// number lies in a subkey named after the printer. Most cases call Begin, fill the list, call Run,
// check and call End; filling must follow Begin, which deletes what is stored.
constexpr const char* kListKey = "Software\\Zembrik\\Printers";
constexpr const char* kZemlog = "C:\\WINDOWS\\TEMP\\zemlog.txt";

class AccountDialogTest : public zbtest::PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    InstallDouble("ZEMLOG.DLL", standin::kSystemFolder, "ZEMLOG.DLL");
  }
  // A fresh sheet and an empty list for each case.
  void Begin() {
    OpenSheet();
    // The printer's subkey goes first, because RegDeleteKey refuses a key that still has subkeys.
    RegDeleteKeyA(HKEY_CURRENT_USER, (std::string(kListKey) + "\\Office").c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, kListKey);
    WriteMachineFile(kZemlog, "");
    // Boxes are recorded across cases, so they are cleared for a case to count only its own.
    standin::ClearMessageBoxes();
  }
  void End() { CloseSheet(); }
  using AccountExport = int(WINAPI*)(HWND, DWORD, DWORD, SheetState*);
  int Run(const std::string& script) {
    std::string error;
    // The script has to be loaded before the call, which returns only once the dialog is closed.
    EXPECT_TRUE(standin::LoadInputScript(script, &error)) << error;
    auto run = DialogExport<AccountExport>("fnGetAcctTrack");
    EXPECT_NE(run, nullptr);
    // 1 means the number was taken and 0 that the prompt was cancelled, so -1 cannot be mistaken
    // for an answer of the dialog.
    return run ? run(nullptr, 0, 0, sheet_) : -1;
  }
  static HKEY List() {
    HKEY key = nullptr;
    // Creates the key when it is absent, so the helpers also work on an empty list. The caller
    // closes the handle.
    RegCreateKeyExA(HKEY_CURRENT_USER, kListKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    return key;
  }
  static void SetNumber(const char* name, DWORD value) {
    HKEY key = List();
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
    RegCloseKey(key);
  }
  static void SetList(const std::vector<std::string>& entries, DWORD limit) {
    HKEY key = List();
    for (size_t i = 0; i < entries.size(); ++i) {
      // Entries are numbered from 1. Values left by a longer list are not removed here.
      std::string name = "Account ID" + std::to_string(i + 1);
      RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(entries[i].c_str()),
                     DWORD(entries[i].size() + 1));
    }
    RegCloseKey(key);
    SetNumber("Number of Account IDs", DWORD(entries.size()));
    SetNumber("Maximum Account ID Number", limit);
  }
  // The list as stored: entries 1 to the count, "?" for a missing one.
  static std::vector<std::string> StoredList() {
    HKEY key = List();
    // A missing count value leaves 0 and gives an empty list.
    DWORD count = 0, size = 4, type = 0;
    RegQueryValueExA(key, "Number of Account IDs", nullptr, &type, reinterpret_cast<BYTE*>(&count), &size);
    std::vector<std::string> list;
    // The cap keeps a huge stored count, such as the 4 billion one test sets, from making this
    // loop endless in practice.
    for (DWORD n = 1; n <= count && n < 50; ++n) {
      char text[300] = {};
      // Reset on each round, because the query overwrites it with the length it found. An entry
      // that does not fit in the buffer with its NUL fails the query and reads as "?".
      size = sizeof text;
      std::string name = "Account ID" + std::to_string(n);
      list.push_back(RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text), &size) == 0
                         ? text
                         : "?");
    }
    RegCloseKey(key);
    return list;
  }
  static bool HasEntry(DWORD n) {
    HKEY key = List();
    DWORD size = 0, type = 0;
    // Asks for no data, so an entry is found whatever its length, even beyond the stored count
    // where StoredList does not look.
    bool has = RegQueryValueExA(key, ("Account ID" + std::to_string(n)).c_str(), nullptr, &type, nullptr, &size) == 0;
    RegCloseKey(key);
    return has;
  }
  static std::string Current(const std::string& printer = "Office") {
    HKEY key = nullptr;
    // Opened without creating it: "(none)" means the printer has no key, while an empty text means
    // a key without the value.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, (std::string(kListKey) + "\\" + printer).c_str(), 0, KEY_READ, &key) != 0)
      return "(none)";
    char text[64] = {};
    DWORD size = sizeof text, type = 0;
    RegQueryValueExA(key, "Current Account ID", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    return text;
  }
};

// Clears the combo box's field as a user does and types `text`.
std::string Retype(const std::string& text) {
  std::string script = "focus 6696\nkey end\n";
  // Twenty backspaces from the end clear the 16 digits that can be typed. A longer preselected
  // entry would keep its front part.
  for (int i = 0; i < 20; ++i) script += "key backspace\n";
  return text.empty() ? script : script + "type \"" + text + "\"\n";
}

TEST_F(AccountDialogTest, TheListKeepsTheNewestNumbersUpToItsLimit) {
  // Lists run from oldest to newest. With a limit of 3, typing 44 over 11, 22, 33 pushes out 11,
  // while typing 22 adds nothing and only moves it behind 33.
  struct Case {
    const char* what;
    std::vector<std::string> before;
    DWORD limit;
    const char* typed;  // typed over the preselected newest entry
    std::vector<std::string> after;
  } cases[] = {
      {"a new number drops the oldest", {"11", "22", "33"}, 3, "44", {"22", "33", "44"}},
      {"a listed number moves to the end", {"11", "22", "33"}, 3, "22", {"11", "33", "22"}},
      {"below the limit the list grows", {"11"}, 3, "44", {"11", "44"}},
      {"a limit of 0 keeps no list", {}, 0, "44", {}},
  };
  for (const Case& c : cases) {
    Begin();
    SetList(c.before, c.limit);
    // 6694 is the OK button.
    EXPECT_EQ(Run(Retype(c.typed) + "click 6694\n"), 1)
        << c.what;
    EXPECT_EQ(StoredList(), c.after) << c.what;
    EXPECT_STREQ(sheet_->accountNumber, c.typed) << c.what;
    // The number reaches the sheet and the printer's key in every case, even with a limit of 0
    // where no list is kept.
    EXPECT_EQ(Current(), c.typed) << c.what;
    End();
  }
}

TEST_F(AccountDialogTest, ALoweredLimitTrimsTheListToItsNewestEntriesOnOpening) {
  Begin();
  SetList({"1", "2", "3", "4", "5"}, 5);
  // The limit drops below the five entries already stored.
  SetNumber("Maximum Account ID Number", 2);
  // The newest number is preselected; Cancel answers 0 and stores nothing.
  EXPECT_EQ(Run("click 6695\n"), 0);
  EXPECT_EQ(StoredList(), (std::vector<std::string>{"4", "5"}));
  // Entries 4 and 5 have moved to places 1 and 2. StoredList stops at the count, so a leftover
  // third value would show only here.
  EXPECT_FALSE(HasEntry(3));
  EXPECT_EQ(sheet_->accountNumber[0], 0);
  EXPECT_EQ(Current(), "(none)");
  End();
}

TEST_F(AccountDialogTest, OnlyOneToSixteenOfTheDigitsZeroToNineAreTaken) {
  const char* kNotDigits = "An account number is made of the digits 0 to 9 only, at most 16 of them.";
  // Text from the list reaches the field unfiltered, which is how letters and overlong numbers get
  // as far as the refusal. Typed text is filtered on the way in: 4a5b becomes 45, and a 17th digit
  // is dropped. A typed value of "-" leaves the preselected entry alone, while "" clears the
  // field.
  struct Case {
    const char* what;
    std::string listed;  // the newest entry, preselected, or "" for none
    std::string typed;   // typed over it, when not "-"
    const char* box;     // the refusal's text, or null when taken
    const char* taken;
  } cases[] = {
      {"a letter", "12a4", "-", kNotDigits, nullptr},
      {"a blank", "12 4", "-", kNotDigits, nullptr},
      {"a sign", "-12", "-", kNotDigits, nullptr},
      {"a superscript two of code page 1252", "1\xB2", "-", kNotDigits, nullptr},
      {"17 digits listed", "12345678901234567", "-", kNotDigits, nullptr},
      {"40 digits listed", std::string(40, '7'), "-", kNotDigits, nullptr},
      {"an empty field", "", "", "Type an account number.", nullptr},
      {"letters typed are not taken by the field", "", "4a5b", nullptr, "45"},
      {"a 17th digit typed is not taken", "", "12345678901234567", nullptr, "1234567890123456"},
  };
  for (const Case& c : cases) {
    Begin();
    SetList(c.listed.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.listed}, 5);
    // Guard bytes around the sheet's account field.
    BYTE* field = reinterpret_cast<BYTE*>(sheet_->accountNumber);
    // The longest number takes offsets 0 to 16 with its NUL. The bytes watched lie just before the
    // field and at offset 18, so a write running over at either end would change them.
    BYTE before = field[-1], after = field[18];
    std::string script = c.typed == "-" ? "" : Retype(c.typed);
    // A refusal leaves the prompt open, so after answering the box the script must cancel to get
    // out, and the result is 0.
    script += c.box ? "click 6694\nanswer ok\nclick 6695\n" : "click 6694\n";
    int result = Run(script);
    auto boxes = standin::RecordedMessageBoxes();
    EXPECT_EQ(field[-1], before) << c.what;
    EXPECT_EQ(field[18], after) << c.what;
    if (c.box) {
      EXPECT_EQ(result, 0) << c.what;
      // Stops the test here if the count is wrong, as the next lines index the first box.
      ASSERT_EQ(boxes.size(), 1u) << c.what;
      EXPECT_EQ(boxes[0].text, c.box) << c.what;
      EXPECT_EQ(boxes[0].caption, "Account number") << c.what;
      EXPECT_EQ(sheet_->accountNumber[0], 0) << c.what;
      EXPECT_EQ(Current(), "(none)") << c.what;
    } else {
      EXPECT_EQ(result, 1) << c.what;
      EXPECT_TRUE(boxes.empty()) << c.what;
      EXPECT_STREQ(sheet_->accountNumber, c.taken) << c.what;
    }
    End();
  }
}

TEST_F(AccountDialogTest, TheUsersEntriesAreReadWithinTheirLimits) {
  // A count of 4 billion trims nothing past the entries there are; an entry longer than
  // 255 characters is not offered; a gap ends the walk.
  Begin();
  SetList({"1", std::string(300, '9'), "3"}, 5);
  // Replaces the true count of 3 written by SetList; the limit is then changed from 5 to 4.
  SetNumber("Number of Account IDs", 0xFFFFFFFFu);
  SetNumber("Maximum Account ID Number", 4);
  HKEY key = List();
  // Leaves a gap at place 3, where reading has to stop despite the count.
  RegDeleteValueA(key, "Account ID3");
  RegCloseKey(key);
  // Only "1" is offered, so it is the one preselected; it moves to the end of the list,
  // the long entry taking its place ("?": longer than the reader here takes).
  EXPECT_EQ(Run("click 6694\n"), 1);
  EXPECT_STREQ(sheet_->accountNumber, "1");
  // The count has come down to the limit of 4. The first "?" is the 300-digit entry; the last two
  // stand for places without a value.
  EXPECT_EQ(StoredList(), (std::vector<std::string>{"?", "1", "?", "?"}));
  End();
  // A REG_DWORD of other than 4 bytes is no limit: the printer's initial number sets it.
  Begin();
  key = List();
  // Taken as a number these bytes would mean a limit of 3, and all of 5, 6 and 7 would stay in the
  // list. Only the printer's initial number of 2 explains the result below.
  BYTE two[2] = {3, 0};
  RegSetValueExA(key, "Maximum Account ID Number", 0, REG_DWORD, two, 2);
  RegCloseKey(key);
  DWORD initial = 2;
  SetPrinterDataA(printer_, const_cast<char*>("Initial Number of Account IDs"), REG_DWORD,
                  reinterpret_cast<BYTE*>(&initial), 4);
  // Three prompts on one sheet: the third finds the list full with 5 and 6 and drops 5.
  EXPECT_EQ(Run(Retype("5") + "click 6694\n"), 1);
  EXPECT_EQ(Run(Retype("6") + "click 6694\n"), 1);
  EXPECT_EQ(Run(Retype("7") + "click 6694\n"), 1);
  EXPECT_EQ(StoredList(), (std::vector<std::string>{"6", "7"}));
  std::string log = ReadMachineFile(kZemlog);
  // Three kinds of value must be recorded for removal: the limit, the printer's current number and
  // a list entry. Their order in the log is not checked.
  EXPECT_NE(log.find("AddRegistry|Printer Office|hkcu, \"Software\\Zembrik\\Printers\", Maximum Account ID Number\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("AddRegistry|Printer Office|hkcu, \"Software\\Zembrik\\Printers\\Office\", Current Account ID\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("AddRegistry|Printer Office|hkcu, \"Software\\Zembrik\\Printers\", Account ID2\n"),
            std::string::npos)
      << log;
  End();
}

TEST_F(AccountDialogTest, HelpOpensTheSheetsHelpFileAndExplainsTheControls) {
  Begin();
  standin::ClearHelpCalls();
  // The first step clicks the Help button, the second asks for help on the number field, and the
  // last cancels.
  EXPECT_EQ(Run("click 6693\nhelp 6696\nclick 6695\n"), 0);
  auto calls = standin::RecordedHelpCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].command, UINT(HELP_FINDER));
  EXPECT_NE(sheet_->helpOpened, 0u);
  EXPECT_EQ(calls[1].command, UINT(HELP_WM_HELP));
  auto has = [&](DWORD id, DWORD context) {
    // The call carries pairs of control id and help context. The first pair for the id decides,
    // and an id that is not listed counts as a failure.
    for (auto [control, help] : calls[1].ids)
      if (control == id) return help == context;
    return false;
  };
  EXPECT_TRUE(has(6696, 1152) && has(6697, 1152) && has(6694, 1153) && has(6693, DWORD(-1)) && has(6695, DWORD(-1)));
  End();
}

TEST_F(AccountDialogTest, AConnectionsNameStoresNoCurrentNumberButTheListStill) {
  AddUiPrinter("\\\\server\\queue", "Zembrik XL 4500");
  HANDLE connection = OpenTestPrinter("\\\\server\\queue");
  ASSERT_NE(connection, nullptr);
  // Opened on the connection's handle instead of through Begin, which would open the usual
  // printer's sheet.
  OpenSheet(connection, u"\\\\server\\queue");
  RegDeleteKeyA(HKEY_CURRENT_USER, kListKey);
  SetList({}, 3);
  EXPECT_EQ(Run(Retype("42") + "click 6694\n"), 1);
  EXPECT_STREQ(sheet_->accountNumber, "42");
  EXPECT_EQ(StoredList(), std::vector<std::string>{"42"});
  // Backslashes separate registry keys, so this name would end up as nested subkeys. Both
  // spellings are looked for, with and without the leading pair.
  EXPECT_EQ(Current("server\\queue"), "(none)");
  EXPECT_EQ(Current("\\\\server\\queue"), "(none)");
  // The sheet works on the connection's handle and is closed before it.
  CloseSheet();
  ClosePrinter(connection);
}
}  // namespace
