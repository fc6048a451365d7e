// The Web access page and its URL dialog, on the state of a real document sheet, with the
// web-address library stand-in, the registry's HTML association and the recorded starts.
#include "page_fixture.h"

#include <standin/file_dialog.h>
#include <standin/files.h>
#include <standin/kernel_object.h>
#include <standin/input_script.h>
#include <standin/messagebox.h>
#include <standin/process.h>
#include <standin/system.h>
#include <win/controls.h>
#include <win/handles.h>
#include <win/registry.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Clicks the page's buttons by message and judges the result by its traces: recorded program
// starts, message boxes, registry values and a journal of library calls. SetUp plants the registry
// values, the configuration file and a browser that the clicks depend on. Tests change these
// between clicks without making the page again, so each press must work from the current state.
// Records pile up until cleared, which is why many tests clear them or delete the journal before
// the press they measure.
constexpr char16_t kKey[] = u"SOFTWARE\\Zembrik\\Web_Access\\Other OEMs";
constexpr char kConfiguration[] = "C:\\web\\td.ini";
constexpr char kBrowser[] = "C:\\Program Files\\Browser\\browser.exe";

// Creates the key or opens the one already there, so its other values stay. A null name sets the
// key's default value, as Associate() needs. The byte count takes in the terminator: u"1" is
// stored as 4 bytes. A failed ASSERT leaves this helper only, not the test that called it.
void SetString(HKEY root, const std::u16string& key, const char16_t* name, const std::u16string& value) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           DWORD((value.size() + 1) * sizeof(char16_t))),
            ERROR_SUCCESS);
  RegCloseKey(k);
}

// Answers "(no key)" or "(none)" instead of failing, so a test can tell a missing key from a
// missing value.
std::u16string GetString(HKEY root, const std::u16string& key, const char16_t* name) {
  HKEY k = nullptr;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return u"(no key)";
  char16_t value[300] = {};
  // Holds back the last character of the zeroed buffer, 598 of 600 bytes, so the text ends even
  // when the stored value has no terminator.
  DWORD size = sizeof value - 2;
  LONG r = RegQueryValueExW(k, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(k);
  return r == ERROR_SUCCESS ? std::u16string(value) : u"(none)";
}

class WebPageTest : public zbtest::PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    InstallDriverFile("ZBQRN4TD.DLL");
    SetString(HKEY_LOCAL_MACHINE, kKey, u"IsSupported", u"1");
    SetString(HKEY_LOCAL_MACHINE, kKey, u"ConfigurationFile", standin::Utf8ToWide(kConfiguration));
    // The address carries a bare "&" so that the escaping in the written page shows. In the key
    // 10.1.0 the 1 is the topic and the 0 the language index.
    WriteMachine(kConfiguration, "[CONFIGURE]\nWEB_SUPPORT=1\n[URL]\n10.1.0=http://printers.example/home?m=1&x=2\n");
    WriteMachine(kBrowser, "browser");
    Associate(u".htm");
    // Cleared after the setup steps, so that a test counts only what its own presses cause.
    standin::ClearProgramStarts();
    standin::ClearMessageBoxes();
    standin::ClearFileDialogs();
    fs::remove(Host(Journal()));
    fs::remove(Host("C:\\WINDOWS\\TEMP\\cmd.txt"));
  }
  // Page() puts the newest window at the front, so pages go before the windows already in the
  // list. Started programs get up to 10 seconds to end, since they may still be writing files of
  // the machine. The script and the temp folder are reset here as well because a failed ASSERT
  // leaves a test before its own reset.
  void TearDown() override {
    for (HWND w : windows_) DestroyWindow(w);
    windows_.clear();
    standin::WaitForStartedPrograms(10000);
    standin::ClearInputScript();
    standin::SetUserTempFolder("");
    PageFixture::TearDown();
  }
  static std::string Host(const std::string& path) { return standin::MapPath(std::string_view(path)); }
  static std::string Journal() { return "C:\\WINDOWS\\TEMP\\zbqrn4td.txt"; }
  // Makes missing parent folders and replaces an existing file whole. Binary mode keeps "\n" as
  // one byte on any host.
  static void WriteMachine(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(Host(path)).parent_path());
    std::ofstream(Host(path), std::ios::binary) << text;
  }
  // A missing file reads as an empty string. A search that must find text then fails as it should,
  // but a search that must find nothing would pass, so pair it with one that proves the file is
  // there.
  static std::string ReadMachine(const std::string& path) {
    std::ifstream in(Host(path), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  // Writes both links of the chain: the extension names the class htmlfile, and the class holds
  // the open command. ".htm" and ".html" share that class, so calling this for either one rewrites
  // the same command.
  static void Associate(const char16_t* extension) {
    SetString(HKEY_CLASSES_ROOT, extension, nullptr, u"htmlfile");
    SetString(HKEY_CLASSES_ROOT, u"htmlfile\\shell\\open\\command", nullptr,
              u"\"C:\\Program Files\\Browser\\browser.exe\" -nohome \"%1\"");
  }
  HWND Page() {
    HWND page = MakePage(Frame(), "fnWebDlg", 5030);
    windows_.insert(windows_.begin(), page);
    return page;
  }
  // SendMessageW returns only when the page has handled the click, including any modal dialog it
  // opens. Results can be checked right after, but an input script must be loaded before.
  static void Press(HWND page, int id) {
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(page, id)));
  }
  // Gives each start as "call|application|command line", with an empty middle when no application
  // was passed. Starts without a command line are left out, so a test that must exclude those too
  // has to count ListProgramStarts().
  static std::vector<std::string> BrowserStarts() {
    std::vector<std::string> lines;
    for (const auto& s : standin::ListProgramStarts())
      if (s.commandLine) lines.push_back(s.call + "|" + s.application.value_or("") + "|" + *s.commandLine);
    return lines;
  }
  // Asks again at each call, so it follows SetUserTempFolder(). The path ends in a backslash and
  // file names are appended directly.
  std::string TempFolder() {
    char16_t temp[MAX_PATH];
    DWORD n = GetTempPathW(MAX_PATH, temp);
    return standin::WideToUtf8(std::u16string(temp, n));
  }
};

TEST_F(WebPageTest, ATopicButtonOpensTheRedirectPageThroughTheInterpreter) {
  HWND page = Page();
  EXPECT_EQ(sheet_->docPageCount, 1);
  EXPECT_TRUE(standin::SaveWindowPng(GetParent(page), zbtest::BinDir() + "/web-page.png"));
  Press(page, 6536);
  std::string pagePath = TempFolder() + "ZkReDir.htm";
  // The empty quotes are the window title for "start"; without them it would take the quoted path
  // as the title and open no page.
  EXPECT_EQ(BrowserStarts(), std::vector<std::string>{"CreateProcessW|C:\\WINDOWS\\system32\\cmd.exe|cmd.exe /c start "
                                                      "\"\" \"" +
                                                      pagePath + "\""});
  ASSERT_EQ(standin::ListProgramStarts().size(), 1u);
  EXPECT_EQ(standin::ListProgramStarts()[0].show, DWORD(SW_HIDE));
  EXPECT_EQ(ReadMachine(pagePath),
            "<HTML><HEAD><TITLE>Redirection HTML page</TITLE></HEAD><BODY><b>Opening the printer's web page...</b>"
            "<meta http-equiv=\"refresh\" content=\"1; url=http://printers.example/home?m=1&amp;x=2\"></BODY></HTML>");
  std::string journal = ReadMachine(Journal());
  EXPECT_NE(journal.find("PtIniOpen2|C:\\web\\td.ini|1|-> 1"), std::string::npos) << journal;
  // The journal holds the address as the library gave it, with a bare "&". The "&amp;" appears
  // only in the page written from it.
  EXPECT_NE(journal.find("PtWebGetURL|10.1.0|256|http://printers.example/home?m=1&x=2|-> 0"), std::string::npos);
  EXPECT_NE(journal.find("PtIniClose|known|-> 0|open 0"), std::string::npos) << journal;
  EXPECT_TRUE(standin::RecordedMessageBoxes().empty());
  // The interpreter took the page as the one document to open.
  ASSERT_TRUE(standin::WaitForStartedPrograms(20000));
  // The interpreter writes this file while it runs, so it can be read only after the wait above.
  EXPECT_EQ(ReadMachine("C:\\WINDOWS\\TEMP\\cmd.txt"), "start|" + pagePath + "\n");
}

TEST_F(WebPageTest, ALockedRedirectPageMovesToTheNextName) {
  HWND page = Page();
  std::string locked = TempFolder() + "ZkReDir.htm";
  WriteMachine(locked, "");
  // Share mode 0 keeps every other open out while the handle lives, so the page cannot be written
  // under its first name.
  HANDLE hold = CreateFileW(standin::Utf8ToWide(locked).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(hold, INVALID_HANDLE_VALUE);
  Press(page, 6538);
  CloseHandle(hold);
  // Topic 6 has no address: the page refreshes nowhere, so nothing is written or started.
  EXPECT_TRUE(BrowserStarts().empty());
  ASSERT_EQ(standin::RecordedMessageBoxes().size(), 1u);
  WriteMachine(kConfiguration, "[URL]\n10.6.0=https://printers.example/drivers\n");
  // The first handle is closed by now, so the file has to be locked again for the second press.
  HANDLE again = CreateFileW(standin::Utf8ToWide(locked).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  Press(page, 6538);
  CloseHandle(again);
  std::string next = TempFolder() + "ZkReDir1.html";
  EXPECT_NE(ReadMachine(next).find("url=https://printers.example/drivers\""), std::string::npos);
  ASSERT_EQ(BrowserStarts().size(), 1u);
  EXPECT_NE(BrowserStarts()[0].find("ZkReDir1.html\""), std::string::npos);
}

// Each row rewrites the configuration file and presses the same button on one page. The byte E9 in
// the file is read as one accented letter and leaves as its two UTF-8 bytes, %C3%A9.
TEST_F(WebPageTest, AddressesAndFailuresAsATable) {
  struct Row {
    const char* address;   // in the configuration file; empty: none
    const char* forced;    // an [ANSWER] line, or empty
    const char* expected;  // the page's address, or null when nothing starts (message 37)
  };
  const Row rows[] = {
      {"HTTP://x/a b", "", "HTTP://x/a%20b"},
      {"https://x/\"><script>", "", "https://x/%22%3E%3Cscript%3E"},
      {"http://x/\xE9", "", "http://x/%C3%A9"},
      {"javascript:alert(1)", "", nullptr},
      {"file:///C:/", "", nullptr},
      {"http:///nohost", "", nullptr},
      {"http://x/", "PtWebGetURL=5", nullptr},
      {"", "", nullptr},
  };
  HWND page = Page();
  for (const Row& row : rows) {
    standin::ClearProgramStarts();
    standin::ClearMessageBoxes();
    // An empty address leaves out the 10.1.0 line altogether, and a forced answer adds a section
    // that makes the library call fail.
    std::string text = std::string("[URL]\n") + (*row.address ? std::string("10.1.0=") + row.address + "\n" : "") +
                       (*row.forced ? std::string("[ANSWER]\n") + row.forced + "\n" : "");
    WriteMachine(kConfiguration, text);
    // Without this, a page left by an earlier row could satisfy the check of this one.
    fs::remove(Host(TempFolder() + "ZkReDir.htm"));
    Press(page, 6536);
    if (!row.expected) {
      EXPECT_TRUE(BrowserStarts().empty()) << row.address;
      ASSERT_EQ(standin::RecordedMessageBoxes().size(), 1u) << row.address;
      // A refused scheme, a missing host, a library error and a missing entry all end in this same
      // text.
      EXPECT_NE(standin::RecordedMessageBoxes()[0].text.find("not enough memory"), std::string::npos);
      continue;
    }
    EXPECT_EQ(BrowserStarts().size(), 1u) << row.address;
    // The closing quote in the searched text makes sure that the address ends there.
    EXPECT_NE(ReadMachine(TempFolder() + "ZkReDir.htm").find(std::string("url=") + row.expected + "\""),
              std::string::npos)
        << row.address;
  }
}

TEST_F(WebPageTest, ATempFolderTheInterpreterCouldMisreadStartsNothing) {
  HWND page = Page();
  // Blanks and "&" stay inside the one quoted argument.
  std::string odd = "C:\\Temp dir & more\\";
  fs::create_directories(Host(odd));
  standin::SetUserTempFolder(odd);
  Press(page, 6536);
  ASSERT_EQ(BrowserStarts().size(), 1u);
  EXPECT_NE(BrowserStarts()[0].find("start \"\" \"C:\\Temp dir & more\\ZkReDir.htm\""), std::string::npos)
      << BrowserStarts()[0];
  ASSERT_TRUE(standin::WaitForStartedPrograms(20000));
  EXPECT_EQ(ReadMachine("C:\\WINDOWS\\TEMP\\cmd.txt"), "start|C:\\Temp dir & more\\ZkReDir.htm\n");
  // A "%" would be expanded by the interpreter: refused.
  standin::ClearProgramStarts();
  std::string percent = "C:\\Temp%PATH%\\";
  fs::create_directories(Host(percent));
  standin::SetUserTempFolder(percent);
  Press(page, 6536);
  standin::SetUserTempFolder("");
  EXPECT_TRUE(BrowserStarts().empty());
  // The boxes were not cleared after the first press, so a count of one also shows that the folder
  // with blanks raised none.
  EXPECT_EQ(standin::RecordedMessageBoxes().size(), 1u);
}

TEST_F(WebPageTest, WithoutAProgramForHtmlPagesNothingStarts) {
  RegDeleteKeyA(HKEY_CLASSES_ROOT, ".htm");
  HWND page = Page();
  Press(page, 6536);
  EXPECT_TRUE(BrowserStarts().empty());
  ASSERT_EQ(standin::RecordedMessageBoxes().size(), 1u);
  EXPECT_EQ(standin::RecordedMessageBoxes()[0].text, "No program is set up to open web pages.");
  // Only ".html" registered is enough.
  standin::ClearMessageBoxes();
  Associate(u".html");
  RegDeleteKeyA(HKEY_CLASSES_ROOT, ".htm");
  Press(page, 6536);
  EXPECT_EQ(BrowserStarts().size(), 1u);
  EXPECT_TRUE(standin::RecordedMessageBoxes().empty());
}

TEST_F(WebPageTest, TheLanguageIndexAndTheCgiAddressFollowTheModelAndTheUser) {
  HWND page = Page();
  // An English (US) language library on a system whose user language is 2057: index 15.
  standin::UserLocale british;
  british.languageId = 2057;
  standin::SetUserLocale(british);
  WriteMachine(kConfiguration, "[URL]\n10.1.15=http://printers.example/uk\n");
  Press(page, 6536);
  // Back to the default locale, so the later presses ask with index 0 again.
  standin::SetUserLocale(standin::UserLocale{});
  EXPECT_NE(ReadMachine(Journal()).find("PtWebGetURL|10.1.15|256|http://printers.example/uk|-> 0"),
            std::string::npos)
      << ReadMachine(Journal());
  // A model whose addresses come from the CGI entry and no configuration file: asked
  // directly, with the raw language id.
  fs::remove(Host(Journal()));
  sheet_->modelWord27 |= 0x40;
  SetString(HKEY_LOCAL_MACHINE, kKey, u"ConfigurationFile", u"");
  Press(page, 6536);
  std::string journal = ReadMachine(Journal());
  EXPECT_EQ(journal.find("PtWebGetURL"), std::string::npos) << journal;
  // The last part is the language id 1033 itself, not an index. Finding this line also proves that
  // the journal exists, which the check above cannot.
  EXPECT_NE(journal.find(".1.1033|256|-> "), std::string::npos) << journal;
  // 48 from the address entry, then the CGI entry with the index.
  fs::remove(Host(Journal()));
  SetString(HKEY_LOCAL_MACHINE, kKey, u"ConfigurationFile", standin::Utf8ToWide(kConfiguration));
  // The CGI key has four parts: product, modelWord5, topic and language index. With no [URL]
  // section the first lookup answers 48 and the page goes on to this entry.
  WriteMachine(kConfiguration, "[CGI]\n10." + std::to_string(sheet_->modelWord5) + ".1.0=http://printers.example/cgi\n");
  standin::ClearProgramStarts();
  Press(page, 6536);
  journal = ReadMachine(Journal());
  EXPECT_NE(journal.find("PtWebGetURL|10.1.0|256|-> 48"), std::string::npos) << journal;
  EXPECT_NE(journal.find("|http://printers.example/cgi|-> 0"), std::string::npos) << journal;
  EXPECT_EQ(BrowserStarts().size(), 1u);
}

TEST_F(WebPageTest, WithoutPermissionTheButtonsAreDisabled) {
  // Set before the page is made and activated; the buttons are looked at after both.
  sheet_->mayChange = 0;
  HWND page = Page();
  Notify(page, PSN_SETACTIVE);
  for (int id : {6536, 6538, 6540, 6542, 6711, 6544}) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, id))) << id;
}

TEST_F(WebPageTest, TheUrlDialogWritesATypedOrBrowsedPathOnlyWhenChanged) {
  HWND page = Page();
  std::string error;
  // Opened and closed unchanged twice: nothing written, the dialog's buffer its own.
  ASSERT_TRUE(standin::LoadInputScript("press ok\npress cancel\n", &error)) << error;
  Press(page, 6544);
  Press(page, 6544);
  EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, kKey, u"ConfigurationFile"), u"C:\\web\\td.ini");
  // Typed.
  ASSERT_TRUE(standin::LoadInputScript("focus 6545\nkey Delete\ntype \"C:\\\\web\\\\other.ini\"\npress ok\n", &error))
      << error;
  Press(page, 6544);
  EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, kKey, u"ConfigurationFile"), u"C:\\web\\other.ini");
  // Browsed: from the system folder, the filter's pairs, a file that must exist.
  WriteMachine("C:\\web\\chosen.ini", "[URL]\n");
  // Queues a single choice. The second browse below finds none left and so counts as cancelled.
  standin::ScriptFileDialogChoices({std::string("C:\\web\\chosen.ini")});
  ASSERT_TRUE(standin::LoadInputScript("click 6546\npress ok\n", &error)) << error;
  Press(page, 6544);
  EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, kKey, u"ConfigurationFile"), u"C:\\web\\chosen.ini");
  auto calls = standin::RecordedFileDialogs();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].initialFolder, "C:\\WINDOWS\\system32");
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(calls[0].filters, (Pairs{{"Configuration files (*.ini)", "*.ini"}, {"All files (*.*)", "*.*"}}));
  EXPECT_EQ(calls[0].filterIndex, 1u);
  EXPECT_EQ(calls[0].fileChars, 256u);
  EXPECT_EQ(calls[0].titleChars, 128u);
  // A cancelled browse changes nothing.
  ASSERT_TRUE(standin::LoadInputScript("click 6546\npress ok\n", &error)) << error;
  Press(page, 6544);
  EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, kKey, u"ConfigurationFile"), u"C:\\web\\chosen.ini");
}

TEST_F(WebPageTest, AMissingKeyShowsTheFailureAndEndsTheDialogWithCancel) {
  HWND page = Page();
  // Deleted after the page is made, so the failure comes when the dialog saves. "answer ok" closes
  // the message box, and the check for "(no key)" shows that saving does not create the key anew.
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Zembrik\\Web_Access\\Other OEMs");
  std::string error;
  ASSERT_TRUE(standin::LoadInputScript("type 6545 \"C:\\\\x.ini\"\npress ok\nanswer ok\n", &error)) << error;
  Press(page, 6544);
  EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, kKey, u"ConfigurationFile"), u"(no key)");
  EXPECT_EQ(standin::RecordedMessageBoxes().size(), 1u);
}

}  // namespace
