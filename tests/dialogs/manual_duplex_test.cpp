// The manual-duplex instructions, run in process by their exports on the dialog library
// loaded from the driver folder with the resource library beside it: the frames played
// on the script's clock, the step highlighted, the command lines refused, and the copy of
// a module's resource.
#include "support/machine.h"

#include <dialogs/job_dialogs.h>
#include <standin/input_script.h>
#include <standin/machine_layout.h>
#include <standin/system.h>
#include <standin/window.h>
#include <win/files.h>
#include <win/gdi.h>
#include <win/kernel.h>
#include <win/messages.h>
#include <win/paint.h>
#include <win/window.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using ShowW = void(WINAPI*)(HWND, HINSTANCE, LPCWSTR, int);
using ShowA = void(WINAPI*)(HWND, HINSTANCE, LPCSTR, int);
using Copy = DWORD(WINAPI*)(HMODULE, WORD, WORD, void*, DWORD);

struct Seen {
  DWORD clock;
  int step;
};
std::vector<Seen> g_seen;

// The step whose text the dialog colours as the info text, or -1.
int HighlightedStep(HWND dialog) {
  HDC dc = CreateCompatibleDC(nullptr);
  int found = -1;
  for (int step = 0; step < 4; ++step) {
    HWND text = GetDlgItem(dialog, 5258 + step);
    if (!text) continue;
    SendMessageW(dialog, WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(text));
    if (GetTextColor(dc) == GetSysColor(COLOR_INFOTEXT) && GetBkColor(dc) == GetSysColor(COLOR_INFOBK)) found = step;
  }
  DeleteDC(dc);
  return found;
}

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD) {
  HWND dialog = GetActiveWindow();
  if (!dialog) return;
  int step = HighlightedStep(dialog);
  if (!g_seen.empty() && g_seen.back().step == step) return;
  g_seen.push_back({standin::VirtualClock(), step});
  // Each frame, for looking.
  standin::SaveWindowPng(dialog, ::testing::TempDir() + "manual_duplex_step" + std::to_string(step) + ".png");
}

class ManualDuplexTest : public zbtest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    std::string folder = standin::kDriverFolder;
    fs::create_directories(standin::MapPath(std::string_view(folder)));
    for (const char* file : {"ZBQRN4DU.DLL", "ZBQRN4DL.DLL", "ZBQRN4B1.DLL"})
      fs::copy_file(zbtest::BinDir() + "/" + file, standin::MapPath(std::string_view(folder + "\\" + file)),
                    fs::copy_options::overwrite_existing);
    library_ = LoadLibraryA((folder + "\\ZBQRN4DU.DLL").c_str());
    ASSERT_NE(library_, nullptr);
    showW_ = reinterpret_cast<ShowW>(reinterpret_cast<void*>(GetProcAddress(library_, "showManualDuplexDlgW")));
    showA_ = reinterpret_cast<ShowA>(reinterpret_cast<void*>(GetProcAddress(library_, "showManualDuplexDlgA")));
    copy_ = reinterpret_cast<Copy>(reinterpret_cast<void*>(GetProcAddress(library_, "CopyModuleResource")));
    ASSERT_TRUE(showW_ && showA_ && copy_);
    g_seen.clear();
  }
  void TearDown() override {
    standin::ClearInputScript();
    FreeLibrary(library_);
    EXPECT_EQ(GetModuleHandleA("ZBQRN4B1.DLL"), nullptr);
    MachineTest::TearDown();
  }
  // Runs the W form on `line` with `script` (which starts with a wait); true when a dialog
  // took the script's input, the clock moving on.
  bool Show(const std::u16string& line, const std::string& script = "wait 20\nclick 6724\n") {
    std::string error;
    EXPECT_TRUE(standin::LoadInputScript(script, &error)) << error;
    DWORD before = standin::VirtualClock();
    showW_(nullptr, nullptr, line.c_str(), SW_SHOW);
    bool shown = standin::VirtualClock() - before >= 20;
    for (const standin::ScriptEvent& e : standin::InputScriptErrors()) ADD_FAILURE() << e.line << ": " << e.text;
    standin::ClearInputScript();
    return shown;
  }
  HMODULE library_ = nullptr;
  ShowW showW_ = nullptr;
  ShowA showA_ = nullptr;
  Copy copy_ = nullptr;
};

TEST_F(ManualDuplexTest, KindTwoLoopsItsFramesEachForItsOwnTime) {
  UINT_PTR watch = SetTimer(nullptr, 0, 50, Watch);
  DWORD start = standin::VirtualClock();
  ASSERT_TRUE(Show(u"2 " + standin::Utf8ToWide(std::string(standin::kDriverFolder) + "\\ZBQRN4B1.DLL"),
                   "wait 4000\nclick 6724\n"));
  KillTimer(nullptr, watch);
  // Table 2: steps 0, 1 and 2 for 800 ms each, step 3 for 1200 ms, then step 0 again.
  std::vector<int> steps;
  std::vector<DWORD> at;
  for (const Seen& s : g_seen) {
    steps.push_back(s.step);
    at.push_back(s.clock - start);
  }
  ASSERT_EQ(steps, (std::vector<int>{0, 1, 2, 3, 0})) << "frames seen: " << steps.size();
  const DWORD expected[] = {0, 800, 1600, 2400, 3600};
  for (size_t i = 1; i < at.size(); ++i) {
    EXPECT_GE(at[i], expected[i]) << i;
    EXPECT_LT(at[i], expected[i] + 120) << i;
  }
}

TEST_F(ManualDuplexTest, KindThreeShowsItsTextWithoutFrames) {
  UINT_PTR watch = SetTimer(nullptr, 0, 50, Watch);
  ASSERT_TRUE(Show(u"3,ZBQRN4B1.DLL", "wait 300\nclick 6724\n"));
  KillTimer(nullptr, watch);
  for (const Seen& s : g_seen) EXPECT_EQ(s.step, -1);
}

TEST_F(ManualDuplexTest, BrokenFrameTablesPlayOnlyTheirWholeEntries) {
  fs::copy_file(zbtest::BinDir() + "/doubles/BADFRAME.DLL",
                standin::MapPath(std::string_view(std::string(standin::kDriverFolder) + "\\BADFRAME.DLL")),
                fs::copy_options::overwrite_existing);
  // Five bytes hold no entry: the text shows, nothing plays.
  UINT_PTR watch = SetTimer(nullptr, 0, 20, Watch);
  ASSERT_TRUE(Show(u"1 BADFRAME.DLL", "wait 300\nclick 6724\n"));
  for (const Seen& s : g_seen) EXPECT_EQ(s.step, -1);
  // Thirteen bytes hold two entries: a frame of no time whose picture is missing, then one
  // whose step has no text; the loop goes on over both.
  g_seen.clear();
  ASSERT_TRUE(Show(u"2 BADFRAME.DLL", "wait 500\nclick 6724\n"));
  KillTimer(nullptr, watch);
  std::vector<int> steps;
  for (const Seen& s : g_seen) steps.push_back(s.step);
  // Seen alternating (a change is recorded only when the step differs).
  ASSERT_GE(steps.size(), 3u);
  for (int step : steps) EXPECT_TRUE(step == 0 || step == -1) << step;
}

TEST_F(ManualDuplexTest, BadCommandLinesShowNothing) {
  struct Case {
    const char* what;
    std::u16string line;
  } cases[] = {
      {"empty", u""},
      {"kind 0", u"0 ZBQRN4B1.DLL"},
      {"kind 65536, whose low 16 bits are 0", u"65536 ZBQRN4B1.DLL"},
      {"a letter for the kind", u"x ZBQRN4B1.DLL"},
      {"no path", u"2"},
      {"a missing file", u"2 C:\\NOWHERE\\ZBQRN4B1.DLL"},
      {"a path cut at its blank", u"2 C:\\Program Files\\ZBQRN4B1.DLL"},
      {"257 characters", u"2" + std::u16string(257 - 1 - 12, u' ') + u"ZBQRN4B1.DLL"},
      {"kind 4", u"4 ZBQRN4B1.DLL"},
  };
  for (const Case& c : cases) EXPECT_FALSE(Show(c.line)) << c.what;
  // 256 characters are still a line.
  std::u16string line = u"1" + std::u16string(256 - 1 - 12, u'\t') + u"ZBQRN4B1.DLL";
  ASSERT_EQ(line.size(), 256u);
  EXPECT_TRUE(Show(line));
}

TEST_F(ManualDuplexTest, ABareNameIsTakenFromTheLibrarysFolderOnly) {
  // A resource library planted in the current folder is not the one played: with the
  // driver folder's copy gone, nothing shows.
  fs::remove(standin::MapPath(std::string_view(std::string(standin::kDriverFolder) + "\\ZBQRN4B1.DLL")));
  fs::copy_file(zbtest::BinDir() + "/ZBQRN4B1.DLL", standin::MapPath(std::string_view("C:\\ZBQRN4B1.DLL")),
                fs::copy_options::overwrite_existing);
  SetCurrentDirectoryA("C:\\");
  EXPECT_FALSE(Show(u"2 ZBQRN4B1.DLL"));
}

TEST_F(ManualDuplexTest, TheAnsiFormConvertsItsLine) {
  auto shownA = [&](const std::string& line) {
    std::string error;
    EXPECT_TRUE(standin::LoadInputScript("wait 20\nclick 6724\n", &error)) << error;
    DWORD before = standin::VirtualClock();
    showA_(nullptr, nullptr, line.c_str(), SW_SHOW);
    standin::ClearInputScript();
    return standin::VirtualClock() - before >= 20;
  };
  EXPECT_TRUE(shownA("1 ZBQRN4B1.DLL"));
  EXPECT_TRUE(shownA("1" + std::string(256 - 1 - 12, ' ') + "ZBQRN4B1.DLL"));
  EXPECT_FALSE(shownA("1" + std::string(257 - 1 - 12, ' ') + "ZBQRN4B1.DLL"));
}

TEST_F(ManualDuplexTest, CopyModuleResourceAnswersTheSizeAndCopiesIntoARoomyBuffer) {
  HMODULE resources = LoadLibraryExA((std::string(standin::kDriverFolder) + "\\ZBQRN4B1.DLL").c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(resources, nullptr);
  EXPECT_EQ(copy_(resources, 300, 2, nullptr, 0), 24u);
  BYTE small[23];
  memset(small, 0xAA, sizeof small);
  SetLastError(0);
  EXPECT_EQ(copy_(resources, 300, 2, small, sizeof small), 24u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(small[0], 0xAA);
  WORD table[12] = {};
  EXPECT_EQ(copy_(resources, 300, 2, table, sizeof table), 24u);
  EXPECT_EQ(table[0], 101);
  EXPECT_EQ(table[10], 1200);
  EXPECT_EQ(copy_(resources, 300, 9, table, sizeof table), 0u);
  FreeLibrary(resources);
}

}  // namespace

namespace {

// The interface library's line for the instructions, run by the machine's DLL runner in a
// process of its own with an input script that closes the dialog.
TEST_F(ManualDuplexTest, TheDllRunnerShowsTheInstructionsInAProcessOfItsOwn) {
  const std::string script = "C:\\WINDOWS\\TEMP\\duplex.txt";
  WriteMachineFile(script, "wait 2000\nclick 6724\n");
  struct Case {
    std::string line;
    DWORD code;
  } cases[] = {
      {std::string(standin::kDriverFolder) + "\\ZBQRN4DU.DLL,showManualDuplexDlg 2 ZBQRN4B1.DLL", 0},
      {std::string(standin::kDriverFolder) + "\\ZBQRN4DU.DLL,noSuchEntry 2 ZBQRN4B1.DLL", 1},
      {"C:\\NOWHERE\\ZBQRN4DU.DLL,showManualDuplexDlg 2 ZBQRN4B1.DLL", 1},
      {"ZBQRN4DU.DLL", 1},
      // A quoted library ends at its quote, and the comma must follow it.
      {"\"" + std::string(standin::kDriverFolder) + "\\ZBQRN4DU.DLL\",showManualDuplexDlg 2 ZBQRN4B1.DLL", 0},
      {"\"" + std::string(standin::kDriverFolder) + "\\ZBQRN4DU.DLL\" ,showManualDuplexDlg 2 ZBQRN4B1.DLL", 1},
      {"\"" + std::string(standin::kDriverFolder) + "\\ZBQRN4DU.DLL,showManualDuplexDlg 2 ZBQRN4B1.DLL", 1},
  };
  for (const Case& c : cases) {
    setenv(standin::kInputScriptVariable, script.c_str(), 1);
    DWORD code = 12345;
    ASSERT_TRUE(zbtest::RunProcess(std::string(standin::kDllRunner) + " " + c.line, code)) << c.line;
    unsetenv(standin::kInputScriptVariable);
    EXPECT_EQ(code, c.code) << c.line;
  }
}

}  // namespace
