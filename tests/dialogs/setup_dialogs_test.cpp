// The disk-options and option dialogs of the Setup page: the disk options made from the
// exported procedure beside a page, the option dialogs opened by the page's buttons and
// driven by an input script, the status monitor started as a program.
#include "setup_fixture.h"

#include <common/printer_data.h>
#include <standin/system.h>
#include <win/kernel.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;
using zbtest::SetupPageTest;

constexpr const char* kMonitorJournal = "C:\\WINDOWS\\TEMP\\zbqrstat.txt";

// Most tests here write values straight into the sheet's setting records, drive a dialog, and read
// the same records back. SWEnable goes to the printer's data instead, so its writes are followed
// through a spooler hook: WatchSwitch has to come before the dialog, SwitchWrites after it.
class SetupDialogsTest : public SetupPageTest {
 protected:
  // The hook captures this fixture object and must be gone before the object is. The logon name is
  // global state that would otherwise reach the next test.
  void TearDown() override {
    standin::SetLogonUserName("");
    standin::spooler::SetDataWriteHook(nullptr);
    SetupPageTest::TearDown();
  }
  // The record belongs to the sheet's state, so the pointer has to be fetched again after each
  // OpenSheet and not used after CloseSheet.
  HoldSetting* Held() { return reinterpret_cast<HoldSetting*>(host_->State()->settingIndex[77]); }
  // The disk-options dialog, modeless, beside the page.
  HWND DiskOptions(SheetState* s) {
    auto proc =
        reinterpret_cast<DLGPROC>(reinterpret_cast<void*>(GetProcAddress(s->dialogLibrary, "DiskOptionsDlgProc")));
    EXPECT_NE(proc, nullptr);
    // The template comes from the language library and the procedure from the dialog library.
    // GetModuleHandleA loads nothing, so the language library must already be in the process, and
    // MakePage must have run for frame_ to be there.
    HWND d = CreateDialogParamW(GetModuleHandleA("ZBQRN4DL.DLL"), MAKEINTRESOURCEW(5035), frame_, proc, LPARAM(s));
    EXPECT_NE(d, nullptr);
    return d;
  }
  // Takes at most 63 characters and the final null. This name hides the fixture's Text(int) inside
  // the class.
  static std::string Text(HWND d, int id) {
    char text[64] = {};
    GetDlgItemTextA(d, id, text, 64);
    return text;
  }
  // A script that does not load ends this helper but not the calling test, which runs on with the
  // failure recorded.
  void Script(const std::string& text) {
    std::string error;
    ASSERT_TRUE(standin::LoadInputScript(text, &error)) << error;
  }
  // The values of the SWEnable writes since WatchSwitch, in order: each write finds the
  // one before it stored, and the last is what is stored now.
  std::vector<int> SwitchWrites() {
    // Without a write seen there is nothing to report; the value stored now would otherwise pass
    // for a write.
    if (switchSeen_.empty()) return {};
    // The hook sees the old value at each write, so its list runs one behind. With 0 stored and
    // then 1 and 0 written it holds {0, 1}: dropping the first leaves {1}, and the value stored
    // now makes it {1, 0}.
    std::vector<int> written(switchSeen_.begin() + 1, switchSeen_.end());
    auto value = standin::spooler::GetData("Office", printer_data::kSwEnable);
    written.push_back(value && !value->data.empty() ? value->data[0] : -1);
    return written;
  }
  void WatchSwitch() {
    switchSeen_.clear();
    // The hook runs before the new value is stored, which is why it can read the old one; -1
    // stands for a value that is missing or empty.
    standin::spooler::SetDataWriteHook([this](const std::string& name) -> DWORD {
      if (name == printer_data::kSwEnable) {
        auto value = standin::spooler::GetData("Office", printer_data::kSwEnable);
        switchSeen_.push_back(value && !value->data.empty() ? value->data[0] : -1);
      }
      return 0;
    });
  }
  // Polls up to 500 times 10 ms, about five seconds. After that it reads anyway, and the caller's
  // comparison reports the failure.
  std::string WaitForJournal(const std::string& path) {
    // The monitor is started, not waited for.
    for (int i = 0; i < 500 && !MachineFileExists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The file can exist before its line is written, so the monitor gets a moment to finish.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return ReadMachineFile(path);
  }
  std::vector<int> switchSeen_;
};

TEST_F(SetupDialogsTest, DiskOptionsTakeTheNameAndPinOrRefuseThemWhole) {
  // The radios run from 6556 for mode 0, so 6558 asks for mode 2. A refused case keeps the mode 1
  // set before it. In the last case the mode asked for is 1 as well, so there the kept name and
  // PIN show the refusal: the empty PIN typed did not replace 1234.
  struct Case {
    const char* what;
    int radio;
    const char* name;
    const char* pin;
    bool replace;
    WORD mode;  // afterwards
    const char* storedName;
    const char* storedPin;
    BYTE flag;
    const char* warning;  // the box's text, or null
  } cases[] = {
      {"mode 0 with an empty name", 6556, "", "", false, 0, "alice", "", 0, nullptr},
      // A refused PIN takes nothing: neither the new name nor the check box.
      {"mode 2 with three digits", 6558, "Bob", "123", true, 1, "alice", "1234", 0,
       "The PIN *** is not valid: type exactly four digits."},
      {"mode 2 with five characters", 6558, "alice", "12345", false, 1, "alice", "1234", 0,
       "The PIN ***** is not valid: type exactly four digits."},
      {"mode 2 with four digits", 6558, "Bob", "4321", true, 2, "Bob", "4321", 1, nullptr},
      {"mode 3 with two digits", 6559, "alice", "12", false, 3, "alice", "1234", 0, nullptr},
      {"mode 3 with no PIN", 6559, "alice", "", false, 3, "alice", "", 0, nullptr},
      {"mode 1 with a blank name", 6557, "   ", "", false, 1, "alice", "1234", 0,
       "The user name \"   \" cannot be used: type a name under which the printer holds the job."},
  };
  standin::SetLogonUserName("alice");
  for (const Case& c : cases) {
    SheetState* s = OpenSheet();
    MakePage(s);
    HoldSetting* held = Held();
    ASSERT_NE(held, nullptr);
    // Every case starts from the same four values, so whatever differs afterwards was stored by
    // OK.
    held->current = 1;
    strcpy(held->userName, "alice");
    strcpy(held->pin, "1234");
    held->duplicateHeldJobs = 0;
    HWND d = DiskOptions(s);
    // The PIN edit hides what it holds.
    EXPECT_TRUE(GetWindowLongW(GetDlgItem(d, 6564), GWL_STYLE) & ES_PASSWORD) << c.what;
    EXPECT_EQ(SendDlgItemMessageW(d, 6564, EM_GETPASSWORDCHAR, 0, 0), u'*') << c.what;
    CheckRadioButton(d, 6556, 6560, c.radio);
    // CheckRadioButton moves the mark but notifies nobody; this message tells the dialog of the
    // choice as a click would.
    SendMessageW(d, WM_COMMAND, MAKEWPARAM(c.radio, BN_CLICKED), 0);
    SetDlgItemTextA(d, 6562, c.name);
    SetDlgItemTextA(d, 6564, c.pin);
    CheckDlgButton(d, 6747, c.replace ? BST_CHECKED : BST_UNCHECKED);
    // Cleared right before OK, so a box raised while the fields were filled is not counted.
    standin::ClearMessageBoxes();
    SendMessageW(d, WM_COMMAND, IDOK, 0);
    auto boxes = standin::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), c.warning ? 1u : 0u) << c.what;
    if (c.warning) {
      EXPECT_EQ(boxes[0].text, c.warning) << c.what;
      EXPECT_EQ(boxes[0].caption, "Printer settings") << c.what;
    }
    EXPECT_EQ(held->current, c.mode) << c.what;
    EXPECT_STREQ(held->userName, c.storedName) << c.what;
    EXPECT_STREQ(held->pin, c.storedPin) << c.what;
    EXPECT_EQ(held->duplicateHeldJobs, c.flag) << c.what;
    DestroyWindow(d);
    CloseSheet();
  }
}

// The names are compared without regard to case, and whole. A logon name of 23 characters still
// matches; one of 30 does not match its own first 23, and without a stored name it is not offered
// cut short but left out.
TEST_F(SetupDialogsTest, TheStoredPinIsShownOnlyToTheUserItWasStoredFor) {
  struct Case {
    const char* logon;  // "" leaves the default
    const char* storedName;
    std::string nameShown, pinShown;
  } cases[] = {
      {"alice", "ALICE", "ALICE", "1234"},
      {"carol", "alice", "alice", ""},
      {"bob", "", "bob", ""},
      {"abcdefghijklmnopqrstuvw", "abcdefghijklmnopqrstuvw", "abcdefghijklmnopqrstuvw", "1234"},  // 23
      {"abcdefghijklmnopqrstuvwxyz0123", "abcdefghijklmnopqrstuvw", "abcdefghijklmnopqrstuvw", ""},  // 30
      {"abcdefghijklmnopqrstuvwxyz0123", "", "", ""},
  };
  for (const Case& c : cases) {
    standin::SetLogonUserName(c.logon);
    SheetState* s = OpenSheet();
    MakePage(s);
    HoldSetting* held = Held();
    held->current = 2;
    memset(held->userName, 0, sizeof held->userName);
    strcpy(held->userName, c.storedName);
    strcpy(held->pin, "1234");
    HWND d = DiskOptions(s);
    EXPECT_EQ(Text(d, 6562), c.nameShown) << c.logon << " " << c.storedName;
    EXPECT_EQ(Text(d, 6564), c.pinShown) << c.logon << " " << c.storedName;
    // The PIN can be typed in mode 2 even where the stored one is withheld.
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 6564)));
    if (&c == &cases[0]) {
      ShowWindow(d, SW_SHOW);
      standin::SaveWindowPng(d, ::testing::TempDir() + "setup_disk_options.png");
    }
    DestroyWindow(d);
    CloseSheet();
  }
}

// What the option dialog shows, taken while it runs.
bool g_statusEnabled = false, g_startEnabled = false;
std::string g_dialogPicture;
// The page's command returns only when the modal dialog has closed, so its controls are looked at
// from a timer that the dialog's own message loop runs. The timer would repeat, so it is killed
// first.
void CALLBACK TakeOptions(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  HWND d = GetActiveWindow();
  g_statusEnabled = IsWindowEnabled(GetDlgItem(d, 6590)) != FALSE;
  g_startEnabled = IsWindowEnabled(GetDlgItem(d, 6422)) != FALSE;
  if (!g_dialogPicture.empty()) standin::SaveWindowPng(d, g_dialogPicture);
}

TEST_F(SetupDialogsTest, WithoutTheStatusMonitorItsSwitchAndButtonAreDisabled) {
  // The case without the program must come first, because the installed file stays for the rest of
  // the test.
  for (bool installed : {false, true}) {
    if (installed) InstallDriverFile("ZBQRSTAT.EXE");
    SheetState* s = OpenSheet();
    MakePage(s);
    // The setting is on in both passes, so the program's absence alone accounts for the disabled
    // controls.
    Value(86) = 1;
    g_dialogPicture = installed ? ::testing::TempDir() + "setup_options_dialog.png" : "";
    Script("wait 50\npress cancel\n");
    // Set before the command, which blocks. At 10 ms it fires ahead of the script's cancel, which
    // waits 50.
    SetTimer(nullptr, 0, 10, TakeOptions);
    Command(5243);
    EXPECT_EQ(standin::InputScriptErrors(), std::vector<standin::ScriptEvent>());
    EXPECT_EQ(g_statusEnabled, installed);
    EXPECT_EQ(g_startEnabled, installed);
    CloseSheet();
  }
}

TEST_F(SetupDialogsTest, OkStoresTheOptionsAndTheSwitchAtOnce) {
  SheetState* s = OpenSheet();
  MakePage(s);
  InstallDriverFile("ZBQRSTAT.EXE");
  Value(86) = 0;
  Value(90) = 5;
  Value(72) = 0;
  Value(95) = 0;
  WatchSwitch();
  // 33 is refused when the edit is left, 0 on OK; 32 is taken.
  Script("focus 6705\nkey Backspace\nkey Backspace\ntype \"33\"\nkey Tab\nanswer ok\n"
         "focus 6705\nkey Backspace\nkey Backspace\ntype \"0\"\npress ok\nanswer ok\n"
         "focus 6705\nkey Backspace\nkey Backspace\ntype \"32\"\nclick 6702\nclick 6692\nclick 6590\npress ok\n");
  Command(5243);
  for (const auto& e : standin::InputScriptErrors()) ADD_FAILURE() << e.line << ": " << e.text;
  EXPECT_EQ(Value(90), 32);
  EXPECT_EQ(Value(72), 1);
  EXPECT_EQ(Value(95), 1);
  EXPECT_EQ(Value(86), 1);
  // A single write: neither of the two refused OK attempts stored the switch.
  EXPECT_EQ(SwitchWrites(), (std::vector<int>{1}));
  // Cancel changes nothing.
  Script("click 6702\nclick 6590\npress cancel\n");
  // Both values are 1 here, so a click that survived the cancel would show as 0.
  Command(5244);
  EXPECT_EQ(Value(72), 1);
  EXPECT_EQ(Value(86), 1);
}

TEST_F(SetupDialogsTest, TheStartButtonStoresTheSwitchStartsTheMonitorAndPutsTheSettingBack) {
  SheetState* s = OpenSheet();
  MakePage(s);
  InstallDriverFile("ZBQRSTAT.EXE");
  Value(86) = 0;
  WatchSwitch();
  // The click on 6590 is cancelled in the end, so the setting put back is the 0 from before the
  // dialog.
  Script("click 6590\nclick 6422\npress cancel\n");
  Command(5243);
  EXPECT_EQ(standin::InputScriptErrors(), std::vector<standin::ScriptEvent>());
  // 1 for the start, then the setting's 0 again.
  EXPECT_EQ(SwitchWrites(), (std::vector<int>{1, 0}));
  EXPECT_EQ(WaitForJournal(kMonitorJournal),
            std::string("started|\"") + standin::kDriverFolder + "\\ZBQRSTAT.EXE\" Office;LPT1:;UI;|in C:\\WINDOWS\n");
}

TEST_F(SetupDialogsTest, AMonitorInAFolderWithBlanksIsStartedByItsWholePath) {
  // A second dialog library in a folder with a blank, beside a planted program that the
  // folder's first word would name.
  const std::string folder = "C:\\Zem Drivers";
  fs::create_directories(standin::MapPath(std::string_view(folder)));
  for (const char* file : {"ZBQRN4DU.DLL", "ZBQRN4DL.DLL", "ZBQRSTAT.EXE"})
    fs::copy_file(zbtest::BinDir() + "/" + file, standin::MapPath(std::string_view(folder + "\\" + file)));
  // The planted program is the uninstaller because it leaves a journal of its own, by which a
  // wrong start would be noticed.
  fs::copy_file(zbtest::BinDir() + "/uninstaller/ZBUNINST.EXE", standin::MapPath(std::string_view("C:\\Zem.exe")));
  HMODULE library = LoadLibraryA((folder + "\\ZBQRN4DU.DLL").c_str());
  ASSERT_NE(library, nullptr);
  SheetState* s = OpenSheet();
  Value(86) = 1;
  HMODULE sheetLibrary = s->dialogLibrary;
  // MakePage looks up the page's procedure in this library, so the exchange has to come before it.
  s->dialogLibrary = library;
  MakePage(s);
  Script("click 6422\npress cancel\n");
  Command(5243);
  EXPECT_EQ(standin::InputScriptErrors(), std::vector<standin::ScriptEvent>());
  EXPECT_EQ(WaitForJournal(kMonitorJournal), "started|\"" + folder + "\\ZBQRSTAT.EXE\" Office;LPT1:;UI;|in C:\\WINDOWS\n");
  EXPECT_FALSE(MachineFileExists("C:\\WINDOWS\\TEMP\\zbuninst.txt"));
  // The page's procedure lives in the second library, so the page goes before the library is
  // freed. Clearing page_ keeps CloseSheet from destroying it twice, and the sheet gets its own
  // handle back before TearDown closes it.
  DestroyWindow(page_);
  page_ = nullptr;
  s->dialogLibrary = sheetLibrary;
  FreeLibrary(library);
}

}  // namespace
