// The common property-sheet library, loaded from the machine's system folder: the
// reasons in order, lazy pages, the notifications of OK, Apply, Cancel, Help and page
// changes, the Apply button's state, results, record sizes and refused pages.
#include "window_fixture.h"

#include <win/compstui.h>

#include <cstring>

using namespace zbtest;

namespace {

// Runs the common property sheet under input scripts and compares the recorded events with the
// expected ones. A test adjusts g_plan, then Run loads a script and calls the library, which calls
// SheetCallback for its reasons and PageProc for the messages of the pages; both append to
// g_events and act as g_plan says. The plan has to be set before Run, since the sheet is opened,
// driven and closed within that one call. SetUp clears the events and the plan, so neither carries
// over to the next test.
constexpr int kPageA = 102, kPageB = 103;
constexpr int kEditA = 1201, kCheckA = 1202, kButtonB = 1302;

// What the pages and the callback saw: "<who> <what>".
std::vector<std::string> g_events;
HMODULE g_fixture = nullptr;
// Kept from INIT, with g_sheet, so that PageProc, which gets no PROPSHEETUI_INFO, can call back
// into the open sheet.
PFNCOMPROPSHEET g_pfn = nullptr;
HANDLE g_sheet = nullptr;
// Run empties g_events but not this list, so a second Run in the same test appends to it.
std::vector<LONG_PTR> g_pageHandles;

// How the test wants the sheet to go.
struct Plan {
  // What the callback answers to INIT: 1 lets the sheet open, 0 or a negative value ends it at
  // once.
  LONG initResult = 1;
  // At most 2, the number of records SheetCallback prepares.
  int pages = 2;
  DWORD flagsA = 0, flagsB = PSP_HASHELP;
  LONG_PTR killActiveA = FALSE;
  LONG_PTR applyB = PSNRET_NOERROR;
  bool setResultOnApply = false;
  bool setResultAtDestroy = false;
  // Written to info->Result at DESTROY. It becomes the sheet's result unless a value was given
  // through CPSFUNC_SET_RESULT.
  ULONG_PTR resultAtDestroy = 0;
  const char16_t* title = u"Zembrik Laser";
  WORD headerFlags = PSUIHDRF_PROPTITLE;
  std::function<void(HWND)> onButtonB;
} g_plan;

std::string PageName(HWND page) {
  WCHAR text[8] = {};
  GetWindowTextW(GetDlgItem(page, 1200) ? GetDlgItem(page, 1200) : GetDlgItem(page, 1300), text, 8);
  return GetDlgItem(page, 1200) ? "A" : "B";
}

std::string CodeName(UINT code) {
  switch (code) {
    case PSN_SETACTIVE: return "SETACTIVE";
    case PSN_KILLACTIVE: return "KILLACTIVE";
    case PSN_APPLY: return "APPLY";
    case PSN_RESET: return "RESET";
    case PSN_HELP: return "HELP";
  }
  return "?";
}

INT_PTR CALLBACK PageProc(HWND page, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case WM_INITDIALOG: {
      // The record here is the library's copy; its lParam, 100 for A and 101 for B, survives
      // although SheetCallback overwrites the source array.
      auto* record = reinterpret_cast<PROPSHEETPAGEW*>(lp);
      SetWindowLongW(page, DWL_USER, LONG(lp));
      g_events.push_back(PageName(page) + " INITDIALOG " + std::to_string(record->lParam));
      return TRUE;
    }
    case WM_NOTIFY: {
      auto* n = reinterpret_cast<PSHNOTIFY*>(lp);
      std::string name = PageName(page);
      std::string event = name + " " + CodeName(n->hdr.code);
      // For APPLY the notification's lParam is logged too: 1 when OK was pressed, 0 for the Apply
      // button.
      if (n->hdr.code == PSN_APPLY) event += " " + std::to_string(n->lParam);
      if (n->hdr.hwndFrom != GetParent(page)) event += " (not from the frame)";
      g_events.push_back(event);
      LONG_PTR result = 0;
      if (n->hdr.code == PSN_KILLACTIVE && name == "A") result = g_plan.killActiveA;
      if (n->hdr.code == PSN_APPLY && name == "B") result = g_plan.applyB;
      if (n->hdr.code == PSN_APPLY && name == "A" && g_plan.setResultOnApply)
        g_pfn(g_sheet, CPSFUNC_SET_RESULT, 0x1234, CPSUI_OK);
      // A dialog procedure's return value only says that the message was handled; the answer to
      // the notification is read from DWL_MSGRESULT, so it has to be set before returning TRUE.
      SetWindowLongW(page, DWL_MSGRESULT, LONG(result));
      return TRUE;
    }
    case WM_COMMAND:
      // A click on the check box or a change in the edit field marks the page changed, which is
      // what enables Apply.
      if ((LOWORD(wp) == kCheckA && HIWORD(wp) == BN_CLICKED) || (LOWORD(wp) == kEditA && HIWORD(wp) == EN_CHANGE))
        SendMessageW(GetParent(page), PSM_CHANGED, WPARAM(page), 0);
      if (LOWORD(wp) == kButtonB && HIWORD(wp) == BN_CLICKED && g_plan.onButtonB) g_plan.onButtonB(page);
      return TRUE;
  }
  return FALSE;
}

std::string ReasonName(WORD reason) {
  switch (reason) {
    case PROPSHEETUI_REASON_INIT: return "INIT";
    case PROPSHEETUI_REASON_GET_INFO_HEADER: return "HEADER";
    case PROPSHEETUI_REASON_SET_RESULT: return "SET_RESULT";
    case PROPSHEETUI_REASON_DESTROY: return "DESTROY";
  }
  return "?";
}

LONG CALLBACK SheetCallback(PROPSHEETUI_INFO* info, LPARAM lParam) {
  std::string event = "sheet " + ReasonName(info->Reason);
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
      g_pfn = info->pfnComPropSheet;
      g_sheet = info->hComPropSheet;
      // The records are a local array: the library keeps copies.
      PROPSHEETPAGEW pages[2];
      memset(pages, 0, sizeof pages);
      for (int i = 0; i < 2; ++i) {
        pages[i].dwSize = PROPSHEETPAGEW_V2_SIZE;
        pages[i].dwFlags = i == 0 ? g_plan.flagsA : g_plan.flagsB;
        pages[i].hInstance = g_fixture;
        pages[i].pszTemplate = MAKEINTRESOURCEW(i == 0 ? kPageA : kPageB);
        pages[i].pfnDlgProc = PageProc;
        pages[i].lParam = 100 + i;
      }
      for (int i = 0; i < g_plan.pages; ++i)
        g_pageHandles.push_back(info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW,
                                                      LPARAM(&pages[i]), 0));
      // Filling the array with 0xCC makes a kept pointer show: a page made later from it would
      // have no usable template or procedure.
      memset(pages, 0xCC, sizeof pages);
      info->UserData = 0xABCD;
      g_events.push_back(event);
      return g_plan.initResult;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
      if (header->cbSize != sizeof(PROPSHEETUI_INFO_HEADER)) event += " (bad size)";
      header->Flags = g_plan.headerFlags;
      header->pTitle = const_cast<LPWSTR>(g_plan.title);
      break;
    }
    case PROPSHEETUI_REASON_SET_RESULT: {
      auto* r = reinterpret_cast<SETRESULT_INFO*>(lParam);
      // Logs size, handle and result: "12 4660 1" is a 12-byte record, the handle 0x1234 and
      // CPSUI_OK.
      event += " " + std::to_string(r->cbSize) + " " + std::to_string(uintptr_t(r->hSetResult)) + " " +
               std::to_string(r->Result);
      info->Result = ULONG_PTR(r->Result);
      break;
    }
    case PROPSHEETUI_REASON_DESTROY:
      if (info->UserData != 0xABCD) event += " (lost its user data)";
      info->Result = g_plan.resultAtDestroy;
      // Made from inside DESTROY, this call wins over the info->Result set just above: with 9
      // there and 5 here the sheet returns 5.
      if (g_plan.setResultAtDestroy) info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_SET_RESULT, 0, 5);
      break;
  }
  g_events.push_back(event);
  return 1;
}

class SheetTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    g_fixture = LoadFixture();
    compstui_ = LoadLibraryA("compstui.dll");
    ASSERT_NE(compstui_, nullptr);
    modules_.push_back(compstui_);
    run_ = reinterpret_cast<decltype(run_)>(reinterpret_cast<void*>(GetProcAddress(compstui_, "CommonPropertySheetUIW")));
    ASSERT_NE(run_, nullptr);
    g_events.clear();
    g_pageHandles.clear();
    // onButtonB may hold references to locals of the previous test, so the plan is replaced before
    // it could be called again.
    g_plan = Plan();
  }

  LONG Run(const std::string& script, DWORD* slot = nullptr, HWND owner = nullptr) {
    std::string error;
    EXPECT_TRUE(standin::LoadInputScript(script, &error)) << error;
    g_events.clear();
    return run_(owner, SheetCallback, 0, slot);
  }

  HMODULE compstui_ = nullptr;
  LONG(WINAPI* run_)(HWND, PFNPROPSHEETUI, LPARAM, LPDWORD) = nullptr;
};

using Events = std::vector<std::string>;

TEST_F(SheetTest, TheReasonsComeInOrderAndPagesAreMadeAtTheirFirstActivation) {
  g_plan.resultAtDestroy = 7;
  DWORD slot = 0;
  EXPECT_EQ(Run("press ok\n", &slot), 7);
  EXPECT_EQ(slot, 7u);
  // Page B has no events: it was not activated, so its dialog was not made.
  EXPECT_EQ(g_events, (Events{"sheet INIT", "sheet HEADER", "A INITDIALOG 100", "A SETACTIVE", "A KILLACTIVE",
                              "A APPLY 1", "sheet DESTROY"}));
  ASSERT_EQ(g_pageHandles.size(), 2u);
  EXPECT_NE(g_pageHandles[0], 0);

  // A page change asks the page that is left, then makes the new one; Cancel resets the
  // pages made.
  g_plan.resultAtDestroy = 0;
  // Pages are named by number, counted from 1, or by title. The second visit to A brings SETACTIVE
  // without another INITDIALOG.
  EXPECT_EQ(Run("page 2\npage \"First page\"\npress cancel\n"), 0);
  EXPECT_EQ(g_events, (Events{"sheet INIT", "sheet HEADER", "A INITDIALOG 100", "A SETACTIVE", "A KILLACTIVE",
                              "B INITDIALOG 101", "B SETACTIVE", "B KILLACTIVE", "A SETACTIVE", "A RESET", "B RESET",
                              "sheet DESTROY"}));
  EXPECT_EQ(standin::InputScriptErrors(), std::vector<standin::ScriptEvent>());
}

TEST_F(SheetTest, ApplyAndOkNotifyEveryPageMadeAfterTheActiveOnesKillActive) {
  // Visiting page 2 and returning makes both dialogs; the click on 1202 marks A changed so that
  // Apply can be pressed. Only the active page A is asked KILLACTIVE, then both pages get APPLY,
  // with 0 for the Apply button and 1 for OK.
  EXPECT_EQ(Run("page 2\npage 1\nclick 1202\npress apply\npress ok\n"), 0);
  EXPECT_EQ(g_events, (Events{"sheet INIT", "sheet HEADER", "A INITDIALOG 100", "A SETACTIVE", "A KILLACTIVE",
                              "B INITDIALOG 101", "B SETACTIVE", "B KILLACTIVE", "A SETACTIVE", "A KILLACTIVE",
                              "A APPLY 0", "B APPLY 0", "A KILLACTIVE", "A APPLY 1", "B APPLY 1", "sheet DESTROY"}));
  // Apply is disabled until a page is marked changed.
  EXPECT_EQ(Run("press apply\n"), 0);
  ASSERT_EQ(standin::InputScriptErrors().size(), 1u);
  EXPECT_EQ(standin::InputScriptErrors()[0].text, "control 12321 is disabled");
}

TEST_F(SheetTest, AKillActiveRefusalKeepsThePageAndStopsOk) {
  g_plan.killActiveA = TRUE;
  // Both steps ask A and are refused, hence two KILLACTIVE in a row, no event of B and no APPLY.
  EXPECT_EQ(Run("page 2\npress ok\n"), 0);
  // The page stays; OK goes no further; the script's end cancels the sheet.
  EXPECT_EQ(g_events, (Events{"sheet INIT", "sheet HEADER", "A INITDIALOG 100", "A SETACTIVE", "A KILLACTIVE",
                              "A KILLACTIVE", "A RESET", "sheet DESTROY"}));
}

TEST_F(SheetTest, AnInvalidApplyKeepsTheSheetOnThatPage) {
  g_plan.applyB = PSNRET_INVALID;
  EXPECT_EQ(Run("page 2\npage 1\npress ok\npress cancel\n"), 0);
  // A accepts and B refuses, so the sheet turns to B: it gets SETACTIVE with no further KILLACTIVE
  // for A.
  EXPECT_EQ(g_events, (Events{"sheet INIT", "sheet HEADER", "A INITDIALOG 100", "A SETACTIVE", "A KILLACTIVE",
                              "B INITDIALOG 101", "B SETACTIVE", "B KILLACTIVE", "A SETACTIVE", "A KILLACTIVE",
                              "A APPLY 1", "B APPLY 1", "B SETACTIVE", "A RESET", "B RESET", "sheet DESTROY"}));
  g_plan.applyB = PSNRET_INVALID_NOCHANGEPAGE;
  EXPECT_EQ(Run("page 2\npage 1\npress ok\npress cancel\n"), 0);
  // The one SETACTIVE of B comes from the script's page 2; this kind of refusal leaves A in front.
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "B SETACTIVE"), 1);
}

TEST_F(SheetTest, HelpIsForPagesThatHaveIt) {
  // Page A has no PSP_HASHELP in the default plan, so Help is disabled while it is active; page B
  // has the flag.
  EXPECT_EQ(Run("press help\n"), 0);
  ASSERT_EQ(standin::InputScriptErrors().size(), 1u);
  EXPECT_EQ(standin::InputScriptErrors()[0].text, "control 9 is disabled");
  standin::ClearInputScript();
  EXPECT_EQ(Run("page 2\npress help\npress cancel\n"), 0);
  EXPECT_NE(std::find(g_events.begin(), g_events.end(), "B HELP"), g_events.end());
  EXPECT_EQ(standin::InputScriptErrors(), std::vector<standin::ScriptEvent>());
}

TEST_F(SheetTest, ApplyIsEnabledWhileAPageIsMarkedChanged) {
  struct Step {
    char page;  // A or B
    bool changed;
  };
  // The mark is a flag for each page, not a count: two changes of B are undone by a single
  // PSM_UNCHANGED, while unmarking A leaves Apply enabled as long as B is marked.
  struct Row {
    std::vector<Step> steps;
    bool enabled;
  } rows[] = {
      {{{'A', true}}, true},
      {{{'A', true}, {'A', false}}, false},
      {{{'A', true}, {'B', true}, {'A', false}}, true},
      {{{'A', true}, {'B', true}, {'A', false}, {'B', false}}, false},
      {{{'B', false}}, false},
      {{{'B', true}, {'B', true}, {'B', false}}, false},
  };
  std::vector<bool> seen;
  // Runs inside the open sheet, when both pages exist. It finds A among the frame's children by
  // control 1200, then plays each row and notes whether Apply is enabled.
  g_plan.onButtonB = [&](HWND pageB) {
    HWND frame = GetParent(pageB);
    HWND pageA = nullptr;
    for (HWND c = GetWindow(frame, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
      if (GetDlgItem(c, 1200)) pageA = c;
    for (const Row& row : rows) {
      // Both marks are cleared so that a row does not inherit the state of the one before.
      SendMessageW(frame, PSM_UNCHANGED, WPARAM(pageA), 0);
      SendMessageW(frame, PSM_UNCHANGED, WPARAM(pageB), 0);
      for (const Step& s : row.steps)
        SendMessageW(frame, s.changed ? PSM_CHANGED : PSM_UNCHANGED, WPARAM(s.page == 'A' ? pageA : pageB), 0);
      seen.push_back(IsWindowEnabled(GetDlgItem(frame, ID_APPLY_NOW)));
    }
    // A successful Apply clears the marks.
    SendMessageW(frame, PSM_CHANGED, WPARAM(pageA), 0);
  };
  // The first click plays the rows and leaves A marked, so Apply can be pressed; the second click
  // plays them again after Apply, which is why the expected list is filled twice.
  EXPECT_EQ(Run("page 2\nclick 1302\npress apply\nclick 1302\n"), 0);
  std::vector<bool> expected;
  for (const Row& row : rows) expected.push_back(row.enabled);
  for (const Row& row : rows) expected.push_back(row.enabled);
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(standin::InputScriptErrors(), std::vector<standin::ScriptEvent>());
}

TEST_F(SheetTest, SetResultCallsBackWhileOpenAndIsOnlyRecordedFromDestroy) {
  g_plan.setResultOnApply = true;
  DWORD slot = 0;
  // PageProc sets CPSUI_OK during APPLY, while the sheet is open, so SheetCallback is called with
  // SET_RESULT. The recorded value outlasts the 0 that DESTROY then writes to info->Result.
  EXPECT_EQ(Run("press ok\n", &slot), CPSUI_OK);
  EXPECT_EQ(slot, DWORD(CPSUI_OK));
  EXPECT_EQ(g_events, (Events{"sheet INIT", "sheet HEADER", "A INITDIALOG 100", "A SETACTIVE", "A KILLACTIVE",
                              "A APPLY 1", "sheet SET_RESULT 12 4660 1", "sheet DESTROY"}));
  g_plan.setResultAtDestroy = true;
  g_plan.resultAtDestroy = 9;
  EXPECT_EQ(Run("press ok\n", &slot), 5);
  EXPECT_EQ(slot, 5u);
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "sheet SET_RESULT 12 4660 1"), 1);
}

TEST_F(SheetTest, AFailedInitEndsTheSheetAndDropsItsPagesUnseen) {
  for (LONG result : {0, -5}) {
    g_plan.initResult = result;
    DWORD slot = 0xDEAD;
    // A negative INIT result is returned as it is, -5 giving -5, while 0 becomes -1. The slot
    // keeps 0xDEAD, and the callback gets no DESTROY.
    EXPECT_EQ(Run("press ok\n", &slot), result < 0 ? result : -1);
    EXPECT_EQ(slot, 0xDEADu);
    EXPECT_EQ(g_events, Events{"sheet INIT"});
    EXPECT_EQ(standin::LiveWindows(), 0u);
  }
}

struct Offer {
  DWORD size;
  bool proc;
  int templateId;
  bool accepted;
};
// Sizes 40, 48, 52 and 56 are accepted; 44 and 60 are refused. The last two rows have an accepted
// size but lack a procedure or name a template that cannot be found.
const Offer kOffers[] = {{40, true, kPageA, true},   {48, true, kPageA, true},  {52, true, kPageA, true},
                         {56, true, kPageA, true},   {44, true, kPageA, false}, {60, true, kPageA, false},
                         {48, false, kPageA, false}, {48, true, 4242, false}};
std::vector<LONG_PTR> g_offered;
// Starts at -1 so that the 0 expected later can only come from the call.
LONG_PTR g_otherFunction = -1;

LONG CALLBACK OfferingCallback(PROPSHEETUI_INFO* info, LPARAM) {
  if (info->Reason != PROPSHEETUI_REASON_INIT) return 1;
  for (const Offer& o : kOffers) {
    PROPSHEETPAGEW page;
    memset(&page, 0, sizeof page);
    page.dwSize = o.size;
    page.hInstance = g_fixture;
    page.pszTemplate = MAKEINTRESOURCEW(o.templateId);
    page.pfnDlgProc = o.proc ? PageProc : nullptr;
    g_offered.push_back(info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW, LPARAM(&page), 0));
  }
  g_offered.push_back(info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW, 0, 0));
  g_otherFunction = info->pfnComPropSheet(info->hComPropSheet, 7, 0, 0);
  return 1;
}

TEST_F(SheetTest, PagesAreRefusedForOtherSizesNoProcedureOrAMissingTemplate) {
  ASSERT_TRUE(standin::LoadInputScript("page 4\npress ok\n"));
  g_offered.clear();
  EXPECT_EQ(run_(nullptr, OfferingCallback, 0, nullptr), 0);
  ASSERT_EQ(g_offered.size(), std::size(kOffers) + 1);
  for (size_t i = 0; i < std::size(kOffers); ++i) EXPECT_EQ(g_offered[i] != 0, kOffers[i].accepted) << i;
  EXPECT_EQ(g_offered.back(), 0);
  EXPECT_EQ(g_otherFunction, 0);
  EXPECT_EQ(standin::InputScriptErrors(), std::vector<standin::ScriptEvent>());
}

TEST_F(SheetTest, ASheetWithoutPagesStillOpens) {
  g_plan.pages = 0;
  EXPECT_EQ(Run("press ok\n"), 0);
  EXPECT_EQ(g_events, (Events{"sheet INIT", "sheet HEADER", "sheet DESTROY"}));
  EXPECT_EQ(standin::InputScriptErrors(), std::vector<standin::ScriptEvent>());
}

std::vector<UINT> g_frameMessages;
WNDPROC g_frameProc = nullptr;

LRESULT CALLBACK FrameSubclass(HWND frame, UINT m, WPARAM wp, LPARAM lp) {
  g_frameMessages.push_back(m);
  return CallWindowProcW(g_frameProc, frame, m, wp, lp);
}

TEST_F(SheetTest, TheFrameIsOwnedByTheOwnerCaptionedAndSubclassable) {
  HWND owner = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  std::u16string caption;
  HWND frameOwner = nullptr;
  bool ownerDisabled = false;
  LRESULT frameFont = 0, pageFont = 0;
  g_plan.onButtonB = [&](HWND page) {
    HWND frame = GetParent(page);
    frameFont = SendMessageW(frame, WM_GETFONT, 0, 0);
    pageFont = SendMessageW(page, WM_GETFONT, 0, 0);
    WCHAR text[64];
    GetWindowTextW(frame, text, 64);
    caption = text;
    frameOwner = GetWindow(frame, GW_OWNER);
    ownerDisabled = !IsWindowEnabled(owner);
    // The frame is subclassed during the click, so the script's move step that follows already
    // passes through FrameSubclass.
    g_frameProc = reinterpret_cast<WNDPROC>(
        SetWindowLongW(frame, GWL_WNDPROC, LONG(reinterpret_cast<uintptr_t>(FrameSubclass))));
  };
  g_frameMessages.clear();
  EXPECT_EQ(Run("page 2\nclick 1302\nmove 40 30\npress cancel\n", nullptr, owner), 0);
  EXPECT_EQ(caption, u"Zembrik Laser Properties");
  EXPECT_EQ(frameOwner, owner);
  // The owner is disabled only while the sheet is open: this flag was taken inside the click,
  // whereas the next line looks after Run has returned.
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_NE(frameFont, 0);
  EXPECT_NE(pageFont, 0);
  EXPECT_NE(std::find(g_frameMessages.begin(), g_frameMessages.end(), UINT(WM_WINDOWPOSCHANGED)),
            g_frameMessages.end());
  // Without PSUIHDRF_PROPTITLE the title stands alone; no title is no caption.
  g_plan.headerFlags = 0;
  g_plan.title = nullptr;
  g_plan.onButtonB = [&](HWND page) {
    WCHAR text[64];
    GetWindowTextW(GetParent(page), text, 64);
    caption = text;
  };
  EXPECT_EQ(Run("page 2\nclick 1302\npress cancel\n"), 0);
  EXPECT_EQ(caption, u"");
}

}  // namespace
