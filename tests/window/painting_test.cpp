// Painting: windows saved as PNG files give the same pixels every time they are painted
// again or made anew, and a change repaints only what changed.
#include "fixture_dialog.h"

#include <win/compstui.h>
#include <win/palette.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

using namespace zbtest;

namespace {

// Captures windows as pixel arrays and compares them: a dialog after a forced repaint, after being
// made anew and after a check mark changes, and a property-sheet frame across two openings. Two
// further tests draw text into a memory bitmap and count dark pixels in one row, and animate a
// palette and read its entries back. QuietProc gives the dialog's controls fixed contents, so
// separate instances start alike. The sheet test works through globals: Sheet adds the pages, a
// scripted click makes PageProc capture the open frame, and the test reads the outcome afterwards.
INT_PTR CALLBACK QuietProc(HWND d, UINT m, WPARAM, LPARAM) {
  if (m == WM_INITDIALOG) {
    for (const char16_t* p : {u"Letter", u"Legal", u"A4"}) {
      SendDlgItemMessageW(d, kList, LB_ADDSTRING, 0, LPARAM(p));
      SendDlgItemMessageW(d, kCombo, CB_ADDSTRING, 0, LPARAM(p));
    }
    SendDlgItemMessageW(d, kCombo, CB_SETCURSEL, 1, 0);
    SendDlgItemMessageW(d, kList, LB_SETCURSEL, 2, 0);
    // The range goes in before the position because SetScrollPos clamps to the current range;
    // position 3 lies within 0 to 8.
    SetScrollRange(GetDlgItem(d, kSlider), SB_CTL, 0, 8, FALSE);
    SetScrollPos(GetDlgItem(d, kSlider), SB_CTL, 3, FALSE);
    return TRUE;
  }
  return FALSE;
}

class PaintingTest : public FixtureDialogTest {
 protected:
  // Where a test's pictures go: ZB_PICTURES when set (to look at them), else the root.
  std::string Picture(const std::string& name) {
    // A variable that is set but empty counts as unset; otherwise the pictures would go to the
    // root of the file system.
    const char* dir = std::getenv("ZB_PICTURES");
    return (dir && *dir ? std::string(dir) : root_) + "/" + name;
  }
  HWND Open() {
    HWND d = CreateDialogParamW(fixture_, MAKEINTRESOURCEW(100), nullptr, QuietProc, 0);
    ShowWindow(d, SW_SHOW);
    return d;
  }
};

TEST_F(PaintingTest, TheFixtureDialogPaintsTheSameEachTime) {
  HWND d = Open();
  ASSERT_NE(d, nullptr);
  standin::WindowImage first, again, reopened;
  ASSERT_TRUE(standin::CaptureWindow(d, &first));
  EXPECT_TRUE(standin::SaveWindowPng(d, Picture("fixture_dialog.png")));
  RECT r;
  GetWindowRect(d, &r);
  EXPECT_EQ(first.width, r.right - r.left);
  EXPECT_EQ(first.height, r.bottom - r.top);
  InvalidateRect(d, nullptr, TRUE);
  ASSERT_TRUE(standin::CaptureWindow(d, &again));
  EXPECT_EQ(first.pixels, again.pixels);
  DestroyWindow(d);
  d = Open();
  ASSERT_TRUE(standin::CaptureWindow(d, &reopened));
  EXPECT_EQ(first.pixels, reopened.pixels);
  DestroyWindow(d);
}

TEST_F(PaintingTest, AChangedCheckBoxRepaintsOnlyItsOwnPixels) {
  HWND d = Open();
  standin::WindowImage before, after;
  ASSERT_TRUE(standin::CaptureWindow(d, &before));
  HWND check = GetDlgItem(d, kCheck);
  // BM_SETCHECK changes the mark without a click, so no BN_CLICKED is sent and the focus stays
  // where it was; only the check box has a reason to repaint.
  SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
  ASSERT_TRUE(standin::CaptureWindow(d, &after));
  EXPECT_TRUE(standin::SaveWindowPng(d, Picture("fixture_checked.png")));
  ASSERT_EQ(before.pixels.size(), after.pixels.size());
  RECT box;
  GetWindowRect(check, &box);
  RECT frame;
  GetWindowRect(d, &frame);
  // GetWindowRect answers in screen coordinates, while image pixels count from the dialog's top
  // left corner. A box at x 110 in a dialog at x 100 starts at image column 10.
  OffsetRect(&box, -frame.left, -frame.top);
  int changed = 0, outside = 0;
  for (int y = 0; y < before.height; ++y)
    for (int x = 0; x < before.width; ++x) {
      size_t i = size_t(y) * size_t(before.width) + size_t(x);
      if (before.pixels[i] == after.pixels[i]) continue;
      ++changed;
      if (!PtInRect(&box, POINT{x, y})) ++outside;
    }
  // Without this check, two captures that both missed the new mark would pass the next one with
  // nothing outside.
  EXPECT_GT(changed, 0);
  EXPECT_EQ(outside, 0);
  // The check box's own picture shows the mark in the window-text colour.
  standin::WindowImage alone;
  ASSERT_TRUE(standin::CaptureWindow(check, &alone));
  EXPECT_EQ(alone.width, box.right - box.left);
  EXPECT_NE(std::find(alone.pixels.begin(), alone.pixels.end(), 0x000000u), alone.pixels.end());
  DestroyWindow(d);
}

std::vector<uint32_t> g_framePixels;
int g_frameCaptures = 0;
bool g_sameAfterInvalidating = false;
std::string g_framePicture;

INT_PTR CALLBACK PageProc(HWND page, UINT m, WPARAM wp, LPARAM) {
  if (m == WM_INITDIALOG) return TRUE;
  if (m == WM_COMMAND && LOWORD(wp) == 1302 && HIWORD(wp) == BN_CLICKED) {
    HWND frame = GetParent(page);
    standin::WindowImage first, again;
    standin::CaptureWindow(frame, &first);
    InvalidateRect(frame, nullptr, TRUE);
    standin::CaptureWindow(frame, &again);
    g_sameAfterInvalidating = first.pixels == again.pixels;
    if (!g_framePicture.empty()) standin::SaveWindowPng(frame, g_framePicture);
    // The counter is read before it goes up: capture 0 stores the reference, and capture 1 is
    // compared with it and can only turn the flag false.
    if (g_frameCaptures++ == 0)
      g_framePixels = first.pixels;
    else
      g_sameAfterInvalidating = g_sameAfterInvalidating && g_framePixels == first.pixels;
    return TRUE;
  }
  return FALSE;
}

HMODULE g_pages = nullptr;

LONG CALLBACK Sheet(PROPSHEETUI_INFO* info, LPARAM lParam) {
  if (info->Reason == PROPSHEETUI_REASON_INIT) {
    for (int id : {102, 103}) {
      PROPSHEETPAGEW page{};
      page.dwSize = PROPSHEETPAGEW_V2_SIZE;
      page.dwFlags = PSP_HASHELP;
      page.hInstance = g_pages;
      page.pszTemplate = MAKEINTRESOURCEW(id);
      page.pfnDlgProc = PageProc;
      info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW, LPARAM(&page), 0);
    }
  } else if (info->Reason == PROPSHEETUI_REASON_GET_INFO_HEADER) {
    auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
    header->Flags = PSUIHDRF_PROPTITLE;
    header->pTitle = const_cast<LPWSTR>(u"Zembrik Laser");
  }
  return 1;
}

TEST_F(PaintingTest, TheSheetFramePaintsTheSameEachTime) {
  HMODULE compstui = LoadLibraryA("compstui.dll");
  ASSERT_NE(compstui, nullptr);
  modules_.push_back(compstui);
  auto run = reinterpret_cast<LONG(WINAPI*)(HWND, PFNPROPSHEETUI, LPARAM, LPDWORD)>(
      reinterpret_cast<void*>(GetProcAddress(compstui, "CommonPropertySheetUIW")));
  g_pages = fixture_;
  g_frameCaptures = 0;
  g_framePicture = Picture("sheet_frame.png");
  // The sheet is built and closed twice. The call to run returns once the script's cancel has
  // closed the sheet, so the globals are settled when they are checked.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(standin::LoadInputScript("page 2\nclick 1302\npress cancel\n"));
    run(nullptr, Sheet, 0, nullptr);
    EXPECT_TRUE(g_sameAfterInvalidating) << round;
    EXPECT_EQ(standin::InputScriptErrors(), std::vector<standin::ScriptEvent>());
    g_framePicture.clear();
  }
  // The flag keeps its value from one round to the next, so this count is what shows that the
  // click reached PageProc in both rounds.
  EXPECT_EQ(g_frameCaptures, 2);
}

TEST_F(PaintingTest, DrawTextBreaksAtBlanksAndUnderlinesTheMnemonic) {
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = 200;
  // A negative height makes the bitmap top-down, and 32-bit rows need no padding, so pixel (x, y)
  // is at index y * 200 + x.
  bi.bmiHeader.biHeight = -60;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  RECT one{0, 0, 200, 60};
  EXPECT_EQ(DrawTextW(dc, u"&Name", -1, &one, DT_SINGLELINE | DT_CALCRECT), tm.tmHeight);
  SIZE name{};
  GetTextExtentPoint32W(dc, u"Name", 4, &name);
  EXPECT_EQ(one.right, name.cx);  // the mark takes no room
  SIZE two{};
  GetTextExtentPoint32W(dc, u"Name Name", 9, &two);
  // This width holds exactly two words, so three words take two lines; one pixel less, as in the
  // next case, and each word stands on a line of its own.
  RECT narrow{0, 0, two.cx, 60};
  EXPECT_EQ(DrawTextW(dc, u"Name Name Name", -1, &narrow, DT_WORDBREAK | DT_CALCRECT), 2 * tm.tmHeight);
  RECT thinner{0, 0, two.cx - 1, 60};
  EXPECT_EQ(DrawTextW(dc, u"Name Name Name", -1, &thinner, DT_WORDBREAK | DT_CALCRECT), 3 * tm.tmHeight);
  RECT all{0, 0, 200, 60};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  RECT at{0, 0, 200, 60};
  DrawTextW(dc, u"&N", -1, &at, DT_SINGLELINE);
  // The underline runs below the letter, one pixel under the baseline.
  const auto* px = static_cast<const uint32_t*>(bits);
  int underlined = 0;
  for (int x = 0; x < name.cx; ++x) underlined += (px[size_t(tm.tmAscent + 1) * 200 + size_t(x)] & 0xFFFFFF) == 0;
  EXPECT_GT(underlined, 2);
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // DT_NOPREFIX draws the ampersand as a character and no underline, so the same row holds fewer
  // black pixels. The scan covers the full width because the ampersand pushes the letter to the
  // right.
  DrawTextW(dc, u"&N", -1, &at, DT_SINGLELINE | DT_NOPREFIX);
  int ampersand = 0;
  for (int x = 0; x < 200; ++x) ampersand += (px[size_t(tm.tmAscent + 1) * 200 + size_t(x)] & 0xFFFFFF) == 0;
  EXPECT_LT(ampersand, underlined);
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

TEST_F(PaintingTest, PalettesMapNothingAt32BitsAndAnimateTheirReservedEntries) {
  // LOGPALETTE ends in an array of one entry; the three in more follow it directly in memory,
  // which gives CreatePalette the four entries that the count promises.
  struct {
    LOGPALETTE head;
    PALETTEENTRY more[3];
  } pal{{0x300, 4, {{10, 20, 30, 0}}}, {{40, 50, 60, PC_RESERVED}, {1, 2, 3, 0}, {4, 5, 6, PC_RESERVED}}};
  HPALETTE palette = CreatePalette(&pal.head);
  ASSERT_NE(palette, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HPALETTE old = SelectPalette(dc, palette, TRUE);
  EXPECT_EQ(old, GetStockObject(DEFAULT_PALETTE));
  EXPECT_EQ(RealizePalette(dc), 0u);
  EXPECT_EQ(SelectPalette(dc, old, TRUE), palette);
  PALETTEENTRY changed[4] = {{99, 99, 99, 0}, {98, 98, 98, 0}, {97, 97, 97, 0}, {96, 96, 96, 0}};
  // Only entries made with PC_RESERVED take new colours: the reds of 1 and 3 become 98 and 96,
  // while 0 and 2 keep 10 and 1. The call succeeds all the same.
  EXPECT_TRUE(AnimatePalette(palette, 0, 4, changed));
  PALETTEENTRY now[4];
  EXPECT_EQ(GetPaletteEntries(palette, 0, 4, now), 4u);
  EXPECT_EQ(now[0].peRed, 10);
  EXPECT_EQ(now[1].peRed, 98);
  EXPECT_EQ(now[2].peRed, 1);
  EXPECT_EQ(now[3].peRed, 96);
  LOGPALETTE wrong{0x200, 1, {{0, 0, 0, 0}}};
  EXPECT_EQ(CreatePalette(&wrong), nullptr);
  DeleteDC(dc);
  EXPECT_TRUE(DeleteObject(palette));
}

}  // namespace
