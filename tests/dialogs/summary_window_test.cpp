// The settings summary window of the family's dialog library, on the state of a real
// document sheet of the interface library: its rows as each setting and the printer's
// papers make them, the docking to a frame it subclasses, the slot table's limit, and
// what closing restores. The windows are made from the language library's template as
// the pages make them; PNGs go to the test's output folder for looking.
#include "page_fixture.h"

#include <common/settings_block.h>
#include <standin/system.h>
#include <standin/window.h>
#include <win/dialog.h>
#include <win/gdi.h>
#include <win/gdi_text.h>
#include <win/messages.h>
#include <win/paint.h>
#include <win/window.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr UINT kRefresh = 2029, kRegister = 2024, kUnregister = 2025, kSlotFree = 2026;

class SummaryWindowTest : public zbtest::PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    proc_ = DialogExport<DLGPROC>("SummaryWindowProc");
    subclass_ = DialogExport<WNDPROC>("MySubclassProc");
    ASSERT_TRUE(proc_ && subclass_);
  }
  HWND Summary(HWND frame) {
    HWND w = CreateDialogParamW(GetModuleHandleA("ZBQRN4DL.DLL"), MAKEINTRESOURCEW(5044), frame, proc_,
                                LPARAM(sheet_));
    sheet_->summaryWindow = w;
    if (w) ShowWindow(w, SW_SHOWNA);
    return w;
  }

  DLGPROC proc_ = nullptr;
  WNDPROC subclass_ = nullptr;
};

TEST_F(SummaryWindowTest, TheRowsShowTheSheetsSettings) {
  HWND frame = Frame();
  HWND summary = Summary(frame);
  ASSERT_NE(summary, nullptr);
  standin::SaveWindowPng(summary, ::testing::TempDir() + "summary_xl4500.png");
  EXPECT_EQ(Text(summary, 6610), "Letter");
  EXPECT_EQ(Text(summary, 6687), "Paper type:");
  EXPECT_EQ(Text(summary, 6612), "600 dpi");
  EXPECT_EQ(Text(summary, 6689), "1");
  EXPECT_EQ(Text(summary, 6681), "Copies:");
  EXPECT_EQ(Text(summary, 6690), "On");  // the model collates by default
  EXPECT_EQ(Text(summary, 6691), "None");
  for (int id : {6610, 6612, 6688, 6689, 6690, 6691}) EXPECT_TRUE(Shown(summary, id)) << id;

  // Each row follows its setting on 2029 with its number; 7 refreshes every row.
  SetCurrent(3, 12);
  SetCurrent(8, 0);
  SetCurrent(6, 2);
  SendMessageW(summary, kRefresh, 4, 0);
  EXPECT_EQ(Text(summary, 6689), "12");
  EXPECT_EQ(Text(summary, 6690), "On");
  SendMessageW(summary, kRefresh, 7, 0);
  EXPECT_EQ(Text(summary, 6690), "Off");
  EXPECT_EQ(Text(summary, 6691), "Long edge");
  SetCurrent(6, 3);
  SendMessageW(summary, kRefresh, 0, 0);
  EXPECT_EQ(Text(summary, 6691), "Short edge");
  SetCurrent(6, 9);
  SendMessageW(summary, kRefresh, 6, 0);
  EXPECT_EQ(Text(summary, 6691), "None");
}

// Row 3: an index 0-4 names its entry; 5 means none; any other value is a dpi matched with
// the enhancement word; an entry whose name index has no name hides the row too.
TEST_F(SummaryWindowTest, TheResolutionRowShowsOnlyANamedEntry) {
  HWND summary = Summary(Frame());
  auto* r = reinterpret_cast<ResolutionSetting*>(Record(50));
  ASSERT_NE(r, nullptr);
  const ResolutionSetting saved = *r;
  struct Case {
    WORD current, enhancement, firstDpi, firstName;
    const char* shown;  // null: hidden
  } cases[] = {
      {0, 0, 600, 1, "600 dpi"}, {0, 0, 600, 10, nullptr}, {0, 0, 600, 0, nullptr},
      {5, 0, 600, 2, nullptr},   {600, 7, 600, 3, "1200 dpi"}, {600, 8, 600, 3, nullptr},
      {4000, 0, 600, 3, nullptr},
  };
  for (const Case& c : cases) {
    *r = saved;
    r->current = c.current;
    r->enhancement = c.enhancement;
    r->options[0] = {c.firstDpi, c.firstName, 7};
    SendMessageW(summary, kRefresh, 3, 0);
    std::string what = std::to_string(c.current) + "/" + std::to_string(c.firstName);
    EXPECT_EQ(Shown(summary, 6612), c.shown != nullptr) << what;
    EXPECT_EQ(Shown(summary, 6688), c.shown != nullptr) << what;
    if (c.shown) {
      EXPECT_EQ(Text(summary, 6612), c.shown) << what;
    }
  }
  *r = saved;
}

TEST_F(SummaryWindowTest, RowTwoFollowsTheTrayAndHidesWhenTraysGoByType) {
  HWND summary = Summary(Frame());
  ASSERT_TRUE(Record(29) && Record(4));
  auto* trays = reinterpret_cast<TrayTypeSetting*>(Record(29));
  if (Record(53)) SetCurrent(53, 1);
  SetCurrent(4, trays->groups[0].binCode);
  trays->groups[0].current = trays->groups[0].options[0].value;
  SendMessageW(summary, kRefresh, 2, 0);
  EXPECT_TRUE(Shown(summary, 6611));
  std::string name = Text(summary, 6611);
  EXPECT_FALSE(name.empty());

  // A custom name stored under the type's value takes the place of the translated one.
  CustomNameRequest request{};
  strcpy(request.table, "PType");
  request.id = trays->groups[0].options[0].value;
  strcpy(request.text, "Our own letterhead");
  callBackAccess_(sheet_, kCbaSetCustomName, &request, nullptr);
  SendMessageW(summary, kRefresh, 2, 0);
  EXPECT_EQ(Text(summary, 6611), "Our own letterhead");

  // A paper source without a tray entry, and a tray type that is not listed, hide it.
  SetCurrent(4, 0x7777);
  SendMessageW(summary, kRefresh, 2, 0);
  EXPECT_FALSE(Shown(summary, 6611));
  EXPECT_FALSE(Shown(summary, 6687));
  SetCurrent(4, trays->groups[0].binCode);
  WORD kept = trays->groups[0].current;
  trays->groups[0].current = 0x7777;
  SendMessageW(summary, kRefresh, 2, 0);
  EXPECT_FALSE(Shown(summary, 6611));
  trays->groups[0].current = kept;

  // Trays chosen by type while the sheet chooses by source: hidden with its label.
  if (Record(81) && Record(53)) {
    SetCurrent(81, WORD(reinterpret_cast<NumericSetting*>(Record(81))->current | 0x0008));
    SetCurrent(53, 0);
    SendMessageW(summary, kRefresh, 2, 0);
    EXPECT_FALSE(Shown(summary, 6611));
    EXPECT_FALSE(Shown(summary, 6687));
    SetCurrent(53, 1);
    SendMessageW(summary, kRefresh, 2, 0);
    EXPECT_TRUE(Shown(summary, 6611));
  }
}

// A paper name wider than its field ends in "..." and fits; a double-byte name loses whole
// characters only.
TEST_F(SummaryWindowTest, ALongPaperNameIsShortenedToItsField) {
  PaperDefinition paper{};
  paper.paperId = 0;
  memset(paper.name, 'W', 63);
  paper.width = 10200;
  paper.height = 13200;
  callBackAccess_(sheet_, kCbaSetUserDefForm, &paper, nullptr);
  SetCurrent(2, 512);
  HWND summary = Summary(Frame());
  std::string text = Text(summary, 6610);
  ASSERT_GE(text.size(), 4u);
  EXPECT_EQ(text.substr(text.size() - 3), "...");
  EXPECT_EQ(text.substr(0, text.size() - 3), std::string(text.size() - 3, 'W'));
  HWND value = GetDlgItem(summary, 6610);
  RECT area;
  GetClientRect(value, &area);
  HDC dc = GetDC(value);
  HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessageW(value, WM_GETFONT, 0, 0)));
  SIZE extent{};
  GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &extent);
  SelectObject(dc, old);
  ReleaseDC(value, dc);
  EXPECT_LE(extent.cx, area.right);
  standin::SaveWindowPng(summary, ::testing::TempDir() + "summary_long_name.png");

  // Under code page 932, the name of 31 double-byte characters (each two bytes).
  standin::SetActiveCodePage(932);
  std::string wide;
  for (int i = 0; i < 31; ++i) wide += "\x82\xa0";  // HIRAGANA LETTER A
  memset(paper.name, 0, sizeof paper.name);
  memcpy(paper.name, wide.data(), wide.size());
  paper.paperId = 512;
  callBackAccess_(sheet_, kCbaSetUserDefForm, &paper, nullptr);
  SendMessageW(summary, kRefresh, 1, 0);
  text = Text(summary, 6610);
  standin::SetActiveCodePage(1252);
  ASSERT_GE(text.size(), 5u);
  EXPECT_EQ(text.substr(text.size() - 3), "...");
  std::string kept = text.substr(0, text.size() - 3);
  EXPECT_EQ(kept.size() % 2, 0u);
  EXPECT_EQ(kept, wide.substr(0, kept.size()));
}

TEST_F(SummaryWindowTest, TheFrameIsSubclassedWhileTheWindowLivesAndFollowsTheFrame) {
  HWND frame = Frame(100, 50);
  auto own = GetWindowLongW(frame, GWL_WNDPROC);
  HWND summary = Summary(frame);
  EXPECT_EQ(GetWindowLongW(frame, GWL_WNDPROC), LONG(reinterpret_cast<uintptr_t>(subclass_)));
  EXPECT_EQ(LONG(reinterpret_cast<uintptr_t>(sheet_->previousFrameProc)), own);
  // Messages still reach the frame's own procedure.
  EXPECT_GT(SendMessageW(frame, zbtest::kFramePassMessage, 0, 0), 0);

  RECT before;
  GetWindowRect(summary, &before);
  MoveWindow(frame, 200, 120, 440, 480, TRUE);
  RECT f, s;
  GetWindowRect(frame, &f);
  GetWindowRect(summary, &s);
  EXPECT_EQ(s.left, f.right);
  EXPECT_EQ(s.top, f.top);
  EXPECT_EQ(s.bottom - s.top, f.bottom - f.top);
  EXPECT_EQ(s.right - s.left, before.right - before.left);

  DestroyWindow(summary);
  EXPECT_EQ(GetWindowLongW(frame, GWL_WNDPROC), own);
  EXPECT_EQ(sheet_->previousFrameProc, nullptr);
  EXPECT_EQ(sheet_->summaryWindow, nullptr);
  EXPECT_EQ(subclass_(frame, kSlotFree, 0, 0), 1);
  // The slot went with the window: the frame's messages, sent straight to the subclass
  // procedure, still find a procedure.
  EXPECT_EQ(subclass_(frame, zbtest::kFramePassMessage, 0, 0), 0);
}

// The frame destroys the summary window it owns before the pages can: its WM_DESTROY
// clears the field the pages read.
TEST_F(SummaryWindowTest, AFrameThatGoesFirstTakesTheWindowAndClearsTheField) {
  HWND frame = Frame();
  HWND summary = Summary(frame);
  ASSERT_EQ(sheet_->summaryWindow, summary);
  DestroyWindow(frame);
  EXPECT_FALSE(IsWindow(summary));
  EXPECT_EQ(sheet_->summaryWindow, nullptr);
  EXPECT_EQ(sheet_->previousFrameProc, nullptr);
}

// With 16 frames registered a further one gets no slot: its window leaves the frame
// alone, and the frame's messages pass on all the same.
TEST_F(SummaryWindowTest, SixteenSlotsAtMost) {
  std::vector<HWND> taken;
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(subclass_(nullptr, kSlotFree, 0, 0), 1) << i;
    HWND f = Frame();
    subclass_(f, kRegister, 0, 0);
    taken.push_back(f);
  }
  EXPECT_EQ(subclass_(nullptr, kSlotFree, 0, 0), 0);
  HWND frame = Frame();
  auto own = GetWindowLongW(frame, GWL_WNDPROC);
  HWND summary = Summary(frame);
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(GetWindowLongW(frame, GWL_WNDPROC), own);
  EXPECT_EQ(sheet_->previousFrameProc, nullptr);
  EXPECT_GT(SendMessageW(frame, zbtest::kFramePassMessage, 0, 0), 0);
  DestroyWindow(summary);
  for (HWND f : taken) subclass_(f, kUnregister, 0, 0);
  EXPECT_EQ(subclass_(nullptr, kSlotFree, 0, 0), 1);
}

}  // namespace
