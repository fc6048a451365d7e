// Painting: windows saved as PNG files give the same pixels every time they are painted
// again or made anew, and a change repaints only what changed.
#include "fixture_dialog.h"

#include <win/compstui.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

using namespace zbtest;

namespace {

INT_PTR CALLBACK QuietProc(HWND d, UINT m, WPARAM, LPARAM) {
  if (m == WM_INITDIALOG) {
    for (const char16_t* p : {u"Letter", u"Legal", u"A4"}) {
      SendDlgItemMessageW(d, kList, LB_ADDSTRING, 0, LPARAM(p));
      SendDlgItemMessageW(d, kCombo, CB_ADDSTRING, 0, LPARAM(p));
    }
    SendDlgItemMessageW(d, kCombo, CB_SETCURSEL, 1, 0);
    SendDlgItemMessageW(d, kList, LB_SETCURSEL, 2, 0);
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
  SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
  ASSERT_TRUE(standin::CaptureWindow(d, &after));
  EXPECT_TRUE(standin::SaveWindowPng(d, Picture("fixture_checked.png")));
  ASSERT_EQ(before.pixels.size(), after.pixels.size());
  RECT box;
  GetWindowRect(check, &box);
  RECT frame;
  GetWindowRect(d, &frame);
  OffsetRect(&box, -frame.left, -frame.top);
  int changed = 0, outside = 0;
  for (int y = 0; y < before.height; ++y)
    for (int x = 0; x < before.width; ++x) {
      size_t i = size_t(y) * size_t(before.width) + size_t(x);
      if (before.pixels[i] == after.pixels[i]) continue;
      ++changed;
      if (!PtInRect(&box, POINT{x, y})) ++outside;
    }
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
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(standin::LoadInputScript("page 2\nclick 1302\npress cancel\n"));
    run(nullptr, Sheet, 0, nullptr);
    EXPECT_TRUE(g_sameAfterInvalidating) << round;
    EXPECT_EQ(standin::InputScriptErrors(), std::vector<standin::ScriptEvent>());
    g_framePicture.clear();
  }
  EXPECT_EQ(g_frameCaptures, 2);
}

}  // namespace
