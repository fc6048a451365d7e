// Windows and messages: creation and destruction order, sends and posts, the order in
// which GetMessage takes things, timers on the virtual clock, painting state, window
// data, classes per instance, text between code pages.
#include "window_fixture.h"

#include <standin/system.h>
#include <win/images.h>

#include <cstring>

using namespace zbtest;

namespace {

class WindowsTest : public WindowTest {};

LRESULT CALLBACK RefusesCreation(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  return m == WM_CREATE ? -1 : DefWindowProcW(h, m, wp, lp);
}

// File scope, because a plain window procedure cannot capture; the test stores the replaced
// procedure here for Subclass to chain to.
WNDPROC g_former = nullptr;
std::vector<UINT> g_seen;
LRESULT CALLBACK Subclass(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  g_seen.push_back(m);
  // Answered here without chaining, so the recorder behind this procedure does not log it.
  if (m == WM_USER + 9) return 42;
  return CallWindowProcW(g_former, h, m, wp, lp);
}

std::vector<WPARAM> g_chars;
LRESULT CALLBACK AnsiRecorder(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_CHAR) g_chars.push_back(wp);
  return DefWindowProcA(h, m, wp, lp);
}

std::vector<char> g_which;
LRESULT CALLBACK ProcA(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_USER) g_which.push_back('a');
  return DefWindowProcW(h, m, wp, lp);
}
LRESULT CALLBACK ProcB(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_USER) g_which.push_back('b');
  return DefWindowProcW(h, m, wp, lp);
}

// Takes every message GetMessage hands out until WM_QUIT; the messages taken, dispatched.
std::vector<MSG> Pump() {
  std::vector<MSG> out;
  MSG msg;
  // GetMessageW returns 0 for WM_QUIT, which ends the loop and stays out of the result. The test
  // environment answers WM_QUIT once nothing is left to do, so a test need not post one.
  while (GetMessageW(&msg, nullptr, 0, 0)) {
    out.push_back(msg);
    TranslateMessage(&msg);
    // Dispatching inside the loop matters for WM_PAINT: it is handed out again for as long as the
    // window has an invalid area, and the window's procedure is what clears that.
    DispatchMessageW(&msg);
  }
  return out;
}

std::vector<UINT> Kinds(const std::vector<MSG>& messages) {
  std::vector<UINT> out;
  for (const MSG& m : messages) out.push_back(m.message);
  return out;
}

TEST_F(WindowsTest, CreationSendsItsMessagesAndShowsAVisibleWindow) {
  HWND w = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ASSERT_NE(w, nullptr);
  // Only drops the other messages, so this checks the relative order of these eight and tolerates
  // others in between.
  EXPECT_EQ(Only(MessagesOf(w), {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_WINDOWPOSCHANGED,
                                 WM_ACTIVATE, WM_SETFOCUS}),
            (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_WINDOWPOSCHANGED,
                               WM_ACTIVATE, WM_SETFOCUS}));
  EXPECT_EQ(GetActiveWindow(), w);
  EXPECT_EQ(GetFocus(), w);
  EXPECT_TRUE(IsWindowVisible(w));

  // A window whose WM_CREATE answers -1 is destroyed and not made.
  HWND refused = nullptr;
  WNDCLASSW wc{};
  wc.lpfnWndProc = RefusesCreation;
  wc.lpszClassName = u"ZbRefuses";
  ASSERT_NE(RegisterClassW(&wc), 0);
  refused = CreateWindowExW(0, u"ZbRefuses", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(refused, nullptr);
  // Unregistering fails while a window of the class exists, so success here also shows that the
  // refused window left nothing behind.
  EXPECT_TRUE(UnregisterClassW(u"ZbRefuses", nullptr));
}

TEST_F(WindowsTest, SendsAreSynchronousAndReentrant) {
  HWND a = Make(WS_POPUP), b = Make(WS_POPUP);
  // The handler stays installed until TearDown, which destroys the window after this test's locals
  // are gone. Captured references may therefore be touched only under the message checks, not for
  // whatever arrives during destruction.
  Handle(a, [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT* r) {
    if (m == WM_USER) {
      *r = SendMessageW(b, WM_USER + 1, wp + 1, 0) + 100;
      return true;
    }
    if (m == WM_USER + 2) {
      *r = LRESULT(wp * 2);
      return true;
    }
    return false;
  });
  Handle(b, [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT* r) {
    if (m != WM_USER + 1) return false;
    *r = SendMessageW(a, WM_USER + 2, wp + 1, 0) + 10;
    return true;
  });
  // Drops the creation messages so the log holds just the three nested sends.
  Log().clear();
  // The value 1 goes to a, 2 to b and 3 back to a, which answers 3 * 2 = 6; b adds 10 for 16 and a
  // adds 100 for 116. Window a is entered a second time while its first message is still open.
  EXPECT_EQ(SendMessageW(a, WM_USER, 1, 0), 3 * 2 + 10 + 100);
  std::vector<UINT> order;
  for (const Logged& l : Log()) order.push_back(l.message);
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_USER + 1, WM_USER + 2}));
}

TEST_F(WindowsTest, GetMessageTakesPostedThenPaintThenDueTimersThenQuits) {
  HWND w = Make(WS_POPUP | WS_VISIBLE);
  // Uses up the first paint and anything else creation left, so later results hold only what this
  // test causes.
  Pump();
  ASSERT_EQ(SetTimer(w, 7, 1500, nullptr), 7u);
  PostMessageW(w, WM_USER + 3, 0, 0);
  PostMessageW(w, WM_USER + 1, 0, 0);
  // Invalidated between two posts on purpose: the paint still comes after all three posted
  // messages.
  InvalidateRect(w, nullptr, TRUE);
  PostMessageW(w, WM_USER + 2, 0, 0);
  EXPECT_EQ(Kinds(Pump()), (std::vector<UINT>{WM_USER + 3, WM_USER + 1, WM_USER + 2, WM_PAINT}));

  // One millisecond short of the 1500 period, so no timer message may come yet; the next step
  // completes it.
  standin::AdvanceVirtualClock(1499);
  EXPECT_EQ(Kinds(Pump()), std::vector<UINT>());
  standin::AdvanceVirtualClock(1);
  std::vector<MSG> due = Pump();
  ASSERT_EQ(Kinds(due), std::vector<UINT>{WM_TIMER});
  EXPECT_EQ(due[0].wParam, 7u);
  // The next period starts when the timer message was taken: one message however late.
  standin::AdvanceVirtualClock(4000);
  EXPECT_EQ(Kinds(Pump()), std::vector<UINT>{WM_TIMER});

  // The script's waits move the clock, through every expiry on their way.
  ASSERT_TRUE(KillTimer(w, 7));
  ASSERT_EQ(SetTimer(w, 8, 500, nullptr), 8u);
  ASSERT_TRUE(standin::LoadInputScript("wait 1499\n"));
  // With a period of 500, a wait of 1499 passes the expiries at 500 and 1000 and stops just before
  // 1500; the further wait of 1 reaches the third.
  EXPECT_EQ(Kinds(Pump()), (std::vector<UINT>{WM_TIMER, WM_TIMER}));
  ASSERT_TRUE(standin::LoadInputScript("wait 1\n"));
  EXPECT_EQ(Kinds(Pump()), std::vector<UINT>{WM_TIMER});

  // Timers die with their window.
  DestroyWindow(w);
  // Time enough for twenty periods of timer 8, had it survived its window.
  standin::AdvanceVirtualClock(10000);
  EXPECT_EQ(Kinds(Pump()), std::vector<UINT>());
}

TEST_F(WindowsTest, TwoInvalidationsMakeOnePaintOverBoth) {
  HWND w = Make(WS_POPUP | WS_VISIBLE);
  // The paint caused by creation is taken before the handler is installed, so it is not counted in
  // `painted`.
  Pump();
  std::vector<RECT> painted;
  Handle(w, [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_PAINT) return false;
    PAINTSTRUCT ps;
    // BeginPaint reports the invalid area in rcPaint and validates it. Since the handler returns
    // true, the default procedure does not do this, and without it Pump would keep receiving
    // WM_PAINT.
    BeginPaint(h, &ps);
    painted.push_back(ps.rcPaint);
    EndPaint(h, &ps);
    *r = 0;
    return true;
  });
  RECT a{0, 0, 10, 10}, b{50, 40, 60, 70};
  InvalidateRect(w, &a, FALSE);
  InvalidateRect(w, &b, TRUE);
  Pump();
  // The single paint covers the bounding box of both rectangles: (0, 0, 10, 10) and (50, 40, 60,
  // 70) give (0, 0, 60, 70), including the area between them.
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_EQ(painted[0].left, 0);
  EXPECT_EQ(painted[0].top, 0);
  EXPECT_EQ(painted[0].right, 60);
  EXPECT_EQ(painted[0].bottom, 70);
  // A hidden window takes no invalidation.
  ShowWindow(w, SW_HIDE);
  InvalidateRect(w, nullptr, TRUE);
  RECT update;
  EXPECT_FALSE(GetUpdateRect(w, &update, FALSE));
}

TEST_F(WindowsTest, SubclassingChainsToTheFormerProcedure) {
  HWND w = Make(WS_POPUP);
  g_seen.clear();
  WNDPROC sub = Subclass;
  WNDPROC& former = g_former;
  // SetWindowLongW returns the procedure it replaces. It has to be stored before the window gets
  // its next message, because Subclass forwards through it. The address travels as a LONG, which
  // needs 32-bit pointers.
  former = reinterpret_cast<WNDPROC>(SetWindowLongW(w, GWL_WNDPROC, LONG(reinterpret_cast<uintptr_t>(sub))));
  ASSERT_NE(former, nullptr);
  EXPECT_EQ(GetWindowLongW(w, GWL_WNDPROC), LONG(reinterpret_cast<uintptr_t>(sub)));
  Log().clear();
  EXPECT_EQ(SendMessageW(w, WM_USER + 9, 0, 0), 42);
  // An empty log shows that the subclass answered by itself; the next send has to appear in both
  // the log and g_seen.
  EXPECT_TRUE(Log().empty());
  SendMessageW(w, WM_USER + 8, 0, 0);
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0].message, WM_USER + 8u);
  EXPECT_EQ(g_seen, (std::vector<UINT>{WM_USER + 9, WM_USER + 8}));
  // Puts the recorder back, so the messages of TearDown's destruction no longer pass through
  // Subclass.
  SetWindowLongW(w, GWL_WNDPROC, LONG(reinterpret_cast<uintptr_t>(former)));
}

TEST_F(WindowsTest, TextTravelsBetweenAnsiAndUnicodeInTheActiveCodePage) {
  HWND wide = Make(WS_POPUP);
  char ansi[16];
  WCHAR text[16];
  standin::SetActiveCodePage(1252);
  // In code page 1252 the byte E9 is U+00E9, so three bytes become three characters and come back
  // unchanged.
  ASSERT_TRUE(SetWindowTextA(wide, "\xE9t\xE9"));
  GetWindowTextW(wide, text, 16);
  EXPECT_EQ(std::u16string(text), u"\u00E9t\u00E9");
  EXPECT_EQ(GetWindowTextA(wide, ansi, 16), 3);
  EXPECT_STREQ(ansi, "\xE9t\xE9");

  standin::SetActiveCodePage(932);
  ASSERT_TRUE(SetWindowTextW(wide, u"\u65E5\u672C"));
  // In code page 932 each of the two characters takes two bytes, so the ANSI length is 4 where the
  // Unicode length is 2.
  EXPECT_EQ(GetWindowTextLengthA(wide), 4);
  // Four bytes hold one double-byte character and the end: the second is not cut in half.
  EXPECT_EQ(GetWindowTextA(wide, ansi, 4), 2);
  EXPECT_STREQ(ansi, "\x93\xFA");

  // An ANSI window keeps ANSI text; its characters arrive as bytes, two for a double-byte one.
  g_chars.clear();
  // Registering through the A function is what makes the windows of this class ANSI, as
  // IsWindowUnicode confirms below.
  WNDCLASSA wc{};
  wc.lpfnWndProc = AnsiRecorder;
  wc.lpszClassName = "ZbAnsi";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND narrow = CreateWindowExA(0, "ZbAnsi", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_FALSE(IsWindowUnicode(narrow));
  SetWindowTextW(narrow, u"\u65E5\u672C");
  EXPECT_EQ(GetWindowTextLengthW(narrow), 2);
  // A buffer of two holds one character and the terminator, so the second character is dropped.
  EXPECT_EQ(GetWindowTextW(narrow, text, 2), 1);
  EXPECT_EQ(std::u16string(text), u"\u65E5");
  // One wide character is sent, and the ANSI procedure is called twice: lead byte 0x93 first, then
  // trail byte 0xFA.
  SendMessageW(narrow, WM_CHAR, 0x65E5, 0);
  EXPECT_EQ(g_chars, (std::vector<WPARAM>{0x93, 0xFA}));
  // Bytes from an ANSI sender reach a Unicode window as one character.
  static std::vector<WPARAM> wideChars;
  // Static storage lets a handler without captures reach the vector and keeps it alive through
  // TearDown; it also outlasts the test, hence the clearing.
  wideChars.clear();
  Handle(wide, [](HWND, UINT m, WPARAM wp, LPARAM, LRESULT*) {
    if (m == WM_CHAR) wideChars.push_back(wp);
    return false;
  });
  // The lead byte alone makes no character, so it is held back until the trail byte completes
  // 0x65E5 and one WM_CHAR is delivered.
  SendMessageA(wide, WM_CHAR, 0x93, 0);
  SendMessageA(wide, WM_CHAR, 0xFA, 0);
  EXPECT_EQ(wideChars, std::vector<WPARAM>{0x65E5});
  // The window goes before its class, which cannot be unregistered while in use.
  DestroyWindow(narrow);
  EXPECT_TRUE(UnregisterClassA("ZbAnsi", nullptr));
  // The code page is shared by the whole process, so a later test would otherwise convert its text
  // in 932.
  standin::SetActiveCodePage(1252);
}

TEST_F(WindowsTest, DestructionTakesOwnedWindowsFirstThenParentBeforeChildren) {
  HWND owner = Make(WS_OVERLAPPEDWINDOW);
  HWND child = Make(WS_CHILD, owner, 1);
  HWND grandchild = Make(WS_CHILD, child, 2);
  HWND owned = Make(WS_POPUP, owner);
  ASSERT_EQ(GetParent(owned), owner);
  ASSERT_EQ(GetWindow(owned, GW_OWNER), owner);
  Log().clear();
  ASSERT_TRUE(DestroyWindow(owner));
  std::vector<std::pair<HWND, UINT>> order;
  for (const Logged& l : Log())
    if (l.message == WM_DESTROY || l.message == WM_NCDESTROY) order.emplace_back(l.window, l.message);
  // The owned popup is finished completely before its owner starts. Then WM_DESTROY runs down from
  // owner to grandchild, and WM_NCDESTROY runs back up, so a parent gets its last message after
  // its children have had theirs.
  std::vector<std::pair<HWND, UINT>> expected{{owned, WM_DESTROY},      {owned, WM_NCDESTROY},
                                              {owner, WM_DESTROY},      {child, WM_DESTROY},
                                              {grandchild, WM_DESTROY}, {grandchild, WM_NCDESTROY},
                                              {child, WM_NCDESTROY},    {owner, WM_NCDESTROY}};
  EXPECT_EQ(order, expected);
  for (HWND h : {owner, child, grandchild, owned}) EXPECT_FALSE(IsWindow(h));
}

TEST_F(WindowsTest, DeadHandlesFailAndAreNeverReused) {
  HWND w = Make(WS_POPUP);
  ASSERT_TRUE(DestroyWindow(w));
  // Cleared so that the error read below must come from the second DestroyWindow.
  SetLastError(0);
  EXPECT_FALSE(DestroyWindow(w));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_EQ(SendMessageW(w, WM_USER, 0, 0), 0);
  EXPECT_FALSE(PostMessageW(w, WM_USER, 0, 0));
  EXPECT_EQ(GetWindowLongW(w, GWL_STYLE), 0);
  EXPECT_FALSE(IsWindow(w));
  for (int i = 0; i < 20; ++i) {
    // Every round frees its window at once, which gives a recycled handle value twenty chances to
    // show up.
    HWND again = Make(WS_POPUP);
    EXPECT_NE(again, w);
    DestroyWindow(again);
  }
}

TEST_F(WindowsTest, AWindowDestroyedInsideItsOwnMessageIsFreedWhenItReturns) {
  HWND w = Make(WS_POPUP);
  bool stillThere = false;
  Handle(w, [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_USER) return false;
    // Sends WM_DESTROY and WM_NCDESTROY to this same handler while WM_USER is still open; it
    // returns false for both, so they go on to the default procedure.
    DestroyWindow(h);
    // The record lives on inside the message; the handle already fails.
    stillThere = IsWindow(h);
    // Uses the dead handle while its message is still running; TearDown's check of recorded faults
    // covers this call too.
    SetWindowTextW(h, u"gone");
    *r = 5;
    return true;
  });
  // The handler's answer still reaches the sender although the window was destroyed on the way.
  EXPECT_EQ(SendMessageW(w, WM_USER, 0, 0), 5);
  EXPECT_FALSE(stillThere);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(Only(MessagesOf(w), {WM_DESTROY, WM_NCDESTROY}), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
}

TEST_F(WindowsTest, WindowLongsBeyondTheExtraBytesAnswerZero) {
  HWND w = Make(WS_POPUP);
  // Offset 4 is the last that fits: the class has 8 extra bytes and a LONG takes 4. The 0 returned
  // is the former value, not a failure.
  EXPECT_EQ(SetWindowLongW(w, 4, 77), 0);
  EXPECT_EQ(GetWindowLongW(w, 4), 77);
  SetLastError(0);
  // Offset 5 would end at byte 9 of 8, 8 starts right at the end, -100 is no predefined index and
  // 4096 lies far outside.
  struct Case {
    int index;
  } cases[] = {{5}, {8}, {-100}, {4096}};
  for (const Case& c : cases) {
    // Zero is also a valid stored value, so only the last error tells a failure apart; it is reset
    // before each call to keep an earlier error from passing the check.
    SetLastError(0);
    EXPECT_EQ(GetWindowLongW(w, c.index), 0) << c.index;
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_INDEX)) << c.index;
    SetLastError(0);
    EXPECT_EQ(SetWindowLongW(w, c.index, 1), 0) << c.index;
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_INDEX)) << c.index;
  }
  EXPECT_EQ(SetWindowLongW(w, GWL_USERDATA, 9), 0);
  EXPECT_EQ(GetWindowLongW(w, GWL_USERDATA), 9);
  EXPECT_EQ(DWORD(GetWindowLongW(w, GWL_STYLE)) & WS_POPUP, DWORD(WS_POPUP));
}

TEST_F(WindowsTest, GetParentAnswersAChildsParentAndAPopupsOwner) {
  HWND top = Make(WS_OVERLAPPEDWINDOW);
  HWND child = Make(WS_CHILD, top, 3);
  HWND popup = Make(WS_POPUP, child);  // owned by the child's top-level window
  HWND overlapped = Make(WS_OVERLAPPED, top);
  EXPECT_EQ(GetParent(child), top);
  EXPECT_EQ(GetParent(popup), top);
  EXPECT_EQ(GetWindow(popup, GW_OWNER), top);
  // This window has an owner but neither the child nor the popup style, and GetParent answers null
  // for such a window; GW_OWNER still finds the owner.
  EXPECT_EQ(GetParent(overlapped), nullptr);
  EXPECT_EQ(GetWindow(overlapped, GW_OWNER), top);
  EXPECT_EQ(GetAncestor(child, GA_ROOT), top);
  EXPECT_EQ(GetDlgCtrlID(child), 3);
  EXPECT_TRUE(IsChild(top, child));
  // A child window cannot be created without a parent.
  EXPECT_EQ(Make(WS_CHILD, nullptr), nullptr);
}

TEST_F(WindowsTest, ClassesAreKeptPerInstanceThenGlobalThenSystem) {
  // Invented instance values: they serve just as keys under which classes are registered and
  // looked up, and no module stands behind them.
  auto* a = reinterpret_cast<HINSTANCE>(uintptr_t(0x1000));
  auto* b = reinterpret_cast<HINSTANCE>(uintptr_t(0x2000));
  auto* c = reinterpret_cast<HINSTANCE>(uintptr_t(0x3000));
  g_which.clear();
  WNDCLASSW wc{};
  wc.lpszClassName = u"ZbShared";
  wc.hInstance = a;
  wc.lpfnWndProc = ProcA;
  ASSERT_NE(RegisterClassW(&wc), 0);
  // The same name under the same instance is refused; under instance b it is accepted below, even
  // though the two names differ only in case.
  EXPECT_EQ(RegisterClassW(&wc), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_ALREADY_EXISTS));
  wc.hInstance = b;
  wc.lpszClassName = u"zbshared";
  wc.lpfnWndProc = ProcB;
  ASSERT_NE(RegisterClassW(&wc), 0);
  // Found under instance a despite the different case, because class names are compared without
  // regard to it.
  HWND wa = CreateWindowExW(0, u"ZBSHARED", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, a, nullptr);
  HWND wb = CreateWindowExW(0, u"ZbShared", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, b, nullptr);
  // Instance c registered nothing and the classes of a and b are private to them, so the lookup
  // fails; the system's button class is found from c all the same.
  EXPECT_EQ(CreateWindowExW(0, u"ZbShared", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, c, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CANNOT_FIND_WND_CLASS));
  HWND button = CreateWindowExW(0, u"button", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, c, nullptr);
  EXPECT_NE(button, nullptr);
  // Each window answers with the procedure of its own instance's class, which g_which records as
  // 'a' and then 'b'.
  SendMessageW(wa, WM_USER, 0, 0);
  SendMessageW(wb, WM_USER, 0, 0);
  EXPECT_EQ(g_which, (std::vector<char>{'a', 'b'}));
  // Refused while wa still exists; the same call succeeds once the windows are destroyed.
  EXPECT_FALSE(UnregisterClassW(u"ZbShared", a));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_HAS_WINDOWS));
  DestroyWindow(wa);
  DestroyWindow(wb);
  DestroyWindow(button);
  EXPECT_TRUE(UnregisterClassW(u"ZbShared", a));
  EXPECT_TRUE(UnregisterClassW(u"ZbShared", b));
  EXPECT_FALSE(UnregisterClassW(u"Button", nullptr));
}

TEST_F(WindowsTest, DefaultProcedureTurnsPositionChangesIntoMoveAndSize) {
  HWND top = Make(WS_OVERLAPPEDWINDOW);
  HWND child = Make(WS_CHILD | WS_VISIBLE | WS_BORDER, top, 1);
  Log().clear();
  ASSERT_TRUE(MoveWindow(child, 5, 6, 100, 50, TRUE));
  // A copy, so that the checks read a fixed list even if a later call logs more messages.
  std::vector<Logged> log = Log();
  std::vector<UINT> kinds;
  for (const Logged& l : log) kinds.push_back(l.message);
  EXPECT_EQ(Only(kinds, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}),
            (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
  for (const Logged& l : log) {
    if (l.message == WM_MOVE) {
      EXPECT_EQ(l.lParam, MAKELPARAM(6, 7));  // the client area, inside the border
    }
    if (l.message == WM_SIZE) {
      // A border of one pixel on each side leaves 100 - 2 = 98 by 50 - 2 = 48. The same border
      // moves the client origin from (5, 6) to (6, 7).
      EXPECT_EQ(l.lParam, MAKELPARAM(98, 48));
    }
  }
  Log().clear();
  // SWP_NOSIZE makes the zero width and height ignored, so the window moves without a WM_SIZE.
  SetWindowPos(child, nullptr, 9, 9, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(Only(MessagesOf(child), {WM_MOVE, WM_SIZE}), std::vector<UINT>{WM_MOVE});
  RECT r;
  GetWindowRect(top, &r);
  RECT c;
  GetClientRect(top, &c);
  // A sizing frame of 4 pixels and a caption of 19.
  EXPECT_EQ(c.right, (r.right - r.left) - 8);
  EXPECT_EQ(c.bottom, (r.bottom - r.top) - 8 - 19);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
}

TEST_F(WindowsTest, SetTextWithAnIntegerOrAnOrdinalIsNoText) {
  HWND w = Make(WS_POPUP, nullptr, 0, u"before");
  // A value this small is an integer and not an address, so it must not be read as a string; the
  // message succeeds and leaves the text empty.
  EXPECT_TRUE(SendMessageW(w, WM_SETTEXT, 0, 5));
  EXPECT_EQ(GetWindowTextLengthW(w), 0);
  // Sets real text again, so that the next length of 0 proves the ordinal cleared it.
  SetWindowTextW(w, u"again");
  // 0xFFFF marks an ordinal and the next unit is its number; the text must not end up as these two
  // characters.
  const WCHAR ordinal[] = {0xFFFF, 5, 0};
  EXPECT_TRUE(SendMessageW(w, WM_SETTEXT, 0, LPARAM(ordinal)));
  EXPECT_EQ(GetWindowTextLengthW(w), 0);
  EXPECT_TRUE(SendMessageA(w, WM_SETTEXT, 0, 7));
  EXPECT_TRUE(SetWindowTextW(w, nullptr));
  EXPECT_EQ(GetWindowTextLengthW(w), 0);
}

TEST_F(WindowsTest, PeekMessageTakesNoScriptInput) {
  HWND w = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  Pump();
  ASSERT_TRUE(standin::LoadInputScript("key Esc\n"));
  MSG msg;
  // The key stays in the script when PeekMessageW finds nothing queued; GetMessageW below is what
  // draws it out.
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, UINT(WM_KEYDOWN));
  EXPECT_EQ(msg.wParam, WPARAM(VK_ESCAPE));
  // Keyboard input goes to the window with the focus, which w received when it was shown.
  EXPECT_EQ(msg.hwnd, w);
  // Outside a modal loop, nothing left to do answers WM_QUIT.
  while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
  EXPECT_EQ(msg.message, UINT(WM_QUIT));
  EXPECT_FALSE(standin::InputScriptRunning());
}

TEST_F(WindowsTest, HelpAndContextMenuRouteFromAChildToItsParent) {
  HWND top = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND child = Make(WS_CHILD | WS_VISIBLE, top, 12);
  SetWindowContextHelpId(child, 4321);
  // F1 starts at the focused window, so the child has to hold the focus before the script runs.
  SetFocus(child);
  Pump();
  ASSERT_TRUE(standin::LoadInputScript("key F1\n"));
  std::vector<HELPINFO> help;
  // Installed on the parent alone: the child has no handler, so its default procedure passes
  // WM_HELP upwards.
  Handle(top, [&](HWND, UINT m, WPARAM, LPARAM lp, LRESULT* r) {
    // Copies the structure, because the pointer in lParam is good only while the message is being
    // handled.
    if (m == WM_HELP) help.push_back(*reinterpret_cast<HELPINFO*>(lp));
    *r = 0;
    return m == WM_HELP;
  });
  Pump();
  ASSERT_EQ(help.size(), 1u);
  // Although the parent receives the message, the details still describe the child: control id 12
  // from Make, its handle and its help id 4321.
  EXPECT_EQ(help[0].iCtrlId, 12);
  EXPECT_EQ(help[0].hItemHandle, HANDLE(child));
  EXPECT_EQ(help[0].dwContextId, 4321u);
}

}  // namespace
