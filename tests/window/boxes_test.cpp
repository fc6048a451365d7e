// Message boxes while a script runs, the help calls, and a module freed under a window
// of its code.
#include "window_fixture.h"

#include <standin/messagebox.h>
#include <win/help.h>
#include <win/messagebox.h>

using namespace zbtest;

namespace {

class BoxesTest : public WindowTest {};

TEST_F(BoxesTest, AMessageBoxTakesTheScriptsLinesWhileItRuns) {
  HWND owner = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  standin::ClearMessageBoxes();
  bool ownerDisabled = false;
  Handle(owner, [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT*) {
    if (m == WM_ENABLE && !wp) ownerDisabled = true;
    return false;
  });
  ASSERT_TRUE(standin::LoadInputScript("answer no\n"));
  EXPECT_EQ(MessageBoxW(owner, u"Replace the file?", u"Copy", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(IsWindowEnabled(owner));
  ASSERT_TRUE(standin::LoadInputScript("press cancel\n"));
  EXPECT_EQ(MessageBoxA(owner, "Go on?", "Copy", MB_OKCANCEL), IDCANCEL);
  ASSERT_TRUE(standin::LoadInputScript("key Esc\n"));
  EXPECT_EQ(MessageBoxA(nullptr, "Done.", nullptr, MB_OK | MB_ICONINFORMATION), IDOK);
  // A box without Cancel ignores Esc; left with nothing to do it is closed, and the
  // scripted answers decide.
  standin::ScriptMessageBoxAnswers({IDNO});
  ASSERT_TRUE(standin::LoadInputScript("key Esc\n"));
  EXPECT_EQ(MessageBoxW(owner, u"Sure?", u"Ask", MB_YESNO), IDNO);
  EXPECT_EQ(standin::InputScriptRecords().size(), 2u);
  // A line meant for the box that the box has no button for is a script error.
  standin::ClearInputScript();
  ASSERT_TRUE(standin::LoadInputScript("answer retry\n"));
  EXPECT_EQ(MessageBoxW(owner, u"Stop.", u"Stop", MB_OK | MB_ICONSTOP), IDOK);
  ASSERT_EQ(standin::InputScriptErrors().size(), 1u);
  EXPECT_EQ(standin::InputScriptErrors()[0].text, "the message box has no retry button");
  // Every box keeps its record.
  auto boxes = standin::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 5u);
  EXPECT_EQ(boxes[0].text, "Replace the file?");
  EXPECT_EQ(boxes[2].caption, "Error");
  // Without a script no box is shown.
  standin::ClearInputScript();
  EXPECT_EQ(MessageBoxW(owner, u"Quiet.", u"", MB_OKCANCEL), IDOK);
  EXPECT_EQ(standin::LiveWindows(), 1u);
  standin::ClearMessageBoxes();
}

TEST_F(BoxesTest, HelpCallsAreRecordedWithTheirTables) {
  standin::ClearHelpCalls();
  HWND w = Make(WS_POPUP);
  const DWORD ids[] = {1001, 5001, 1002, 5002, 0, 0, 77, 77};
  EXPECT_TRUE(WinHelpW(w, u"C:\\WINDOWS\\HELP\\ZBQRN4DA.HLP", HELP_WM_HELP, ULONG_PTR(ids)));
  EXPECT_TRUE(WinHelpA(w, "ZBQRN4DA.HLP", HELP_FINDER, 0));
  EXPECT_TRUE(WinHelpA(w, nullptr, HELP_QUIT, 0));
  auto calls = standin::RecordedHelpCalls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].file, "C:\\WINDOWS\\HELP\\ZBQRN4DA.HLP");
  EXPECT_EQ(calls[0].command, UINT(HELP_WM_HELP));
  EXPECT_EQ(calls[0].ids, (std::vector<std::pair<DWORD, DWORD>>{{1001, 5001}, {1002, 5002}}));
  EXPECT_EQ(calls[1].command, UINT(HELP_FINDER));
  EXPECT_EQ(calls[2].file, "");
  standin::ClearHelpCalls();
}

TEST_F(BoxesTest, AModuleFreedUnderAWindowOfItsCodeIsNeverCalledAgain) {
  HMODULE module = LoadFixture("WNDMOD.DLL");
  ASSERT_NE(module, nullptr);
  modules_.clear();  // this test frees it itself
  auto proc = reinterpret_cast<WNDPROC>(reinterpret_cast<void*>(GetProcAddress(module, "FixtureWindowProc")));
  auto calls = reinterpret_cast<int(WINAPI*)()>(reinterpret_cast<void*>(GetProcAddress(module, "FixtureCalls")));
  ASSERT_NE(proc, nullptr);
  WNDCLASSW wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = module;
  wc.lpszClassName = u"ZbModuleCode";
  ASSERT_NE(RegisterClassW(&wc), 0);
  HWND w = CreateWindowExW(0, u"ZbModuleCode", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, module, nullptr);
  ASSERT_NE(w, nullptr);
  int before = calls();
  SendMessageW(w, WM_USER, 0, 0);
  EXPECT_EQ(calls(), before + 1);
  EXPECT_TRUE(standin::WindowFaults().empty());
  ASSERT_TRUE(FreeLibrary(module));
  auto faults = standin::WindowFaults();
  ASSERT_EQ(faults.size(), 2u);
  EXPECT_NE(faults[0].find("ZbModuleCode"), std::string::npos);
  // The window lives on with the default procedure; nothing calls into the freed code.
  SetWindowTextW(w, u"still here");
  WCHAR text[16];
  GetWindowTextW(w, text, 16);
  EXPECT_EQ(std::u16string(text), u"still here");
  EXPECT_TRUE(DestroyWindow(w));
  EXPECT_TRUE(UnregisterClassW(u"ZbModuleCode", module));
  standin::ClearWindowFaults();
}

}  // namespace
