// The Font page of the family's dialog library on real document sheets: the TrueType
// radios with their fall-backs and the explicit-bitmap byte, the double-byte font box by
// code page and model, the code-page boxes within the model's code pages, restoring the
// defaults and the change notification over both words of the code pages. A PNG of the
// page goes to the test's output folder for looking.
#include "page_fixture.h"

#include <standin/system.h>
#include <win/controls.h>
#include <win/dialog.h>
#include <win/propsheet.h>

namespace {

constexpr int kAsBitmap = 6342, kDownload = 6343, kAsOutline = 6344, kOption1 = 6345, kOption2 = 6346,
              kDbcsBox = 6715, kDefaults = 6283;
constexpr WORD kFontTemplate = 5015;

bool g_lastChanged = false;
WNDPROC g_frameProc = nullptr;
LRESULT CALLBACK CountingFrame(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == PSM_CHANGED) g_lastChanged = true;
  if (message == PSM_UNCHANGED) g_lastChanged = false;
  return CallWindowProcW(g_frameProc, window, message, wParam, lParam);
}

class FontPageTest : public zbtest::PageFixture {
 protected:
  void TearDown() override {
    standin::SetActiveCodePage(1252);
    PageFixture::TearDown();
  }
  HWND Page(WORD templateId = kFontTemplate) {
    HWND frame = Frame();
    g_frameProc = reinterpret_cast<WNDPROC>(SetWindowLongW(frame, GWL_WNDPROC, LONG(reinterpret_cast<uintptr_t>(CountingFrame))));
    HWND page = MakePage(frame, "FontDlgProc", templateId);
    Notify(page, PSN_SETACTIVE);
    return page;
  }
  void Click(HWND page, int id) {
    HWND control = GetDlgItem(page, id);
    // An auto check box turns over on a click as the user's does.
    if (id != kAsBitmap && id != kDownload && id != kAsOutline && id != kDefaults)
      CheckDlgButton(page, id, IsDlgButtonChecked(page, id) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(control));
  }
  TrueTypeSetting* TrueType() { return reinterpret_cast<TrueTypeSetting*>(Record(7)); }
  FontMaskSetting* CodePages() { return reinterpret_cast<FontMaskSetting*>(Record(59)); }
  void Reopen(const std::string& model) {
    printer2_ = OpenModelSheet("Model " + model, model);
  }
  void Close() {
    for (HWND w : windows_) DestroyWindow(w);
    windows_.clear();
    CloseSheet();
    if (printer2_) ClosePrinter(printer2_);
    printer2_ = nullptr;
  }
  HANDLE printer2_ = nullptr;
};

TEST_F(FontPageTest, TrueTypeChoicesTheModelDoesNotOfferFallBackWithoutMarkingTheRecord) {
  struct Case {
    WORD stored;
    BYTE bitmap, download, outline;
    int checked;
    WORD shown;
  } cases[] = {
      {1, 1, 1, 1, kAsBitmap, 1},  {2, 1, 1, 1, kDownload, 2},  {4, 1, 1, 1, kAsOutline, 4},
      {1, 0, 1, 1, kDownload, 2},  // bitmap not offered
      {2, 1, 0, 1, kAsOutline, 4},  // download not offered (several pages a sheet)
      {4, 1, 1, 0, kDownload, 2},  // outline not offered
      {1, 0, 0, 1, kAsOutline, 4}, {3, 1, 1, 1, kDownload, 2},  // no such option: download
      {0, 1, 0, 0, kDownload, 2},
  };
  for (const Case& c : cases) {
    TrueTypeSetting* t = TrueType();
    t->current = c.stored;
    t->bitmapAllowed = c.bitmap;
    t->downloadAllowed = c.download;
    t->outlineAllowed = c.outline;
    t->h.changed = 0;
    HWND page = Page();
    EXPECT_EQ(IsDlgButtonChecked(page, c.checked), BST_CHECKED) << c.stored << " " << int(c.download);
    EXPECT_EQ(t->current, c.shown) << c.stored;
    EXPECT_EQ(t->h.changed, 0) << c.stored;
    EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, kAsBitmap)) != 0, c.bitmap != 0);
    EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, kAsOutline)) != 0, c.outline != 0);
    DestroyWindow(GetParent(page));
    windows_.clear();
  }
}

TEST_F(FontPageTest, TheExplicitBitmapByteFollowsTheUsersChoice) {
  TrueTypeSetting* t = TrueType();
  t->bitmapAllowed = t->downloadAllowed = t->outlineAllowed = 1;
  t->current = 2;
  HWND page = Page();
  Click(page, kAsBitmap);
  EXPECT_EQ(t->current, 1);
  EXPECT_EQ(t->explicitBitmap, 1);
  EXPECT_TRUE(g_lastChanged);
  Click(page, kAsOutline);
  EXPECT_EQ(t->current, 4);
  EXPECT_EQ(t->explicitBitmap, 0);
  Click(page, kAsBitmap);
  Click(page, kDefaults);
  EXPECT_EQ(t->current, t->def);
  EXPECT_EQ(t->explicitBitmap, 0);
  EXPECT_EQ(GetFocus(), GetDlgItem(page, kDefaults));
}

TEST_F(FontPageTest, CodePageBoxesChangeOnlyTheModelsBitsAndTheSecondWordCounts) {
  FontMaskSetting* m = CodePages();
  auto* saved = reinterpret_cast<FontMaskSetting*>(sheet_->savedSettingIndex[59]);
  ASSERT_TRUE(m && saved);
  sheet_->codePageMask = 0x01 | 0x02 | 0x80;  // Western, Central European, Baltic
  m->currentMask1 = saved->currentMask1 = 0x80000009;  // Western and Greek, and a bit no box shows
  m->currentMask2 = saved->currentMask2 = 0;
  HWND page = Page();
  CheckDlgButton(page, 5182, BST_UNCHECKED);  // Greek: not the model's, so the page leaves it
  Notify(page, PSN_SETACTIVE);
  EXPECT_EQ(IsDlgButtonChecked(page, 5179), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(page, 5180), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(page, 5182), BST_UNCHECKED);
  Click(page, 5180);
  EXPECT_EQ(DWORD(m->currentMask1), 0x8000000Bu);
  EXPECT_TRUE(g_lastChanged);
  Click(page, 5184);
  Click(page, 5179);
  EXPECT_EQ(DWORD(m->currentMask1), 0x8000008Au);
  Click(page, 5182);  // a click on a box of another code page changes no bit
  EXPECT_EQ(DWORD(m->currentMask1), 0x8000008Au);
  EXPECT_EQ(SendMessageW(page, WM_COMMAND, MAKEWPARAM(5185, BN_CLICKED), 0), FALSE);  // shows only
  Click(page, 5180);
  Click(page, 5184);
  Click(page, 5179);
  EXPECT_EQ(DWORD(m->currentMask1), 0x80000009u);
  EXPECT_FALSE(g_lastChanged);
  // The second word is the page's to compare and restore only.
  m->currentMask2 = 5;
  Click(page, 5179);
  Click(page, 5179);
  EXPECT_TRUE(g_lastChanged);
  Click(page, kDefaults);
  EXPECT_EQ(DWORD(m->currentMask1), DWORD(m->defaultMask1));
  EXPECT_EQ(DWORD(m->currentMask2), DWORD(m->defaultMask2));
}

TEST_F(FontPageTest, TheFontOptionBoxesShowAndStoreTheirFlags) {
  HWND page = Page();
  for (auto [box, id] : {std::pair{kOption1, WORD(12)}, {kOption2, WORD(60)}}) {
    WORD before = Current(id);
    EXPECT_EQ(IsDlgButtonChecked(page, box), before ? BST_CHECKED : BST_UNCHECKED);
    Click(page, box);
    EXPECT_EQ(Current(id), before ? 0 : 1) << box;
    EXPECT_TRUE(g_lastChanged);
    Click(page, box);
    EXPECT_EQ(Current(id), before) << box;
    EXPECT_FALSE(g_lastChanged);
  }
  standin::SaveWindowPng(GetParent(page), ::testing::TempDir() + "font_page.png");
  sheet_->mayChange = 0;
  Notify(page, PSN_SETACTIVE);
  for (int id : {kAsBitmap, kDownload, kAsOutline, kOption1, kOption2, 5179, 5184, 6348, kDefaults})
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, id))) << id;
}

TEST_F(FontPageTest, TheDoubleByteFontBoxNeedsADoubleByteSystemAndAModelThatOffersThem) {
  struct Case {
    const char* model;
    UINT codePage;
    bool shown;
  } cases[] = {
      {"Zembrik JP 2400", 1252, false},
      {"Zembrik JP 2400", 936, true},
      {"Zembrik XL 4500", 936, false},  // no double-byte printer fonts
  };
  for (const Case& c : cases) {
    standin::SetActiveCodePage(c.codePage);
    Reopen(c.model);
    HWND page = Page(5016);
    EXPECT_EQ(Shown(page, kDbcsBox), c.shown) << c.model << " " << c.codePage;
    if (std::string(c.model) == "Zembrik JP 2400") {
      // The JP 2400's font options are fixed.
      for (int id : {kOption1, kOption2, kDbcsBox, 5178, 5179, 5184})
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, id))) << id;
      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, kDownload)));
      EXPECT_EQ(IsDlgButtonChecked(page, kDbcsBox), Current(100) ? BST_CHECKED : BST_UNCHECKED);
      if (c.shown) standin::SaveWindowPng(GetParent(page), ::testing::TempDir() + "font_page_JP_2400_936.png");
    }
    Close();
  }
}

}  // namespace
