// Fixture of the Setup page's tests: the interface library's document sheet state, the
// page made as the sheet makes it (the language library's template, the dialog library's
// procedure) under a frame that records what the page tells it.
#pragma once

#include "ui/front/sheet_fixture.h"

#include <standin/input_script.h>
#include <standin/messagebox.h>
#include <standin/window.h>
#include <win/controls.h>
#include <win/dialog.h>
#include <win/help.h>
#include <win/messages.h>
#include <win/propsheet.h>

#include <memory>
#include <string>
#include <vector>

namespace zbtest {

inline std::vector<UINT> g_frameMessages;  // PSM_CHANGED and PSM_UNCHANGED the frame received

inline LRESULT CALLBACK FrameProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == PSM_CHANGED || message == PSM_UNCHANGED) g_frameMessages.push_back(message);
  return DefWindowProcW(w, message, wParam, lParam);
}

class SetupPageTest : public zbtest::SheetFixture {
 protected:
  void SetUp() override {
    SheetFixture::SetUp();
    WNDCLASSW c{};
    c.lpfnWndProc = FrameProc;
    c.lpszClassName = u"SetupTestFrame";
    RegisterClassW(&c);
    g_frameMessages.clear();
  }
  void TearDown() override {
    CloseSheet();
    UnregisterClassW(u"SetupTestFrame", nullptr);
    standin::ClearInputScript();
    standin::ClearMessageBoxes();
    standin::ClearHelpCalls();
    EXPECT_EQ(standin::LiveWindows(), 0u);
    SheetFixture::TearDown();
  }

  // Destroys the page, its frame and the sheet, for the next case.
  void CloseSheet() {
    if (page_) DestroyWindow(page_);
    if (frame_) DestroyWindow(frame_);
    page_ = frame_ = nullptr;
    if (host_) host_->Destroy();
    host_.reset();
  }
  SheetState* OpenSheet() {
    header_ = DocumentHeader(DM_PROMPT);
    host_ = DocumentHost(&header_);
    EXPECT_EQ(host_->Open(), 1);
    return host_->State();
  }
  // The page inside a frame at `left` of the 1024-pixel screen; shown once.
  HWND MakePage(SheetState* s, int left = 100, int width = 400) {
    frame_ = CreateWindowExW(0, u"SetupTestFrame", u"", WS_POPUP, left, 50, width, 460, nullptr, nullptr, nullptr,
                             nullptr);
    auto proc = reinterpret_cast<DLGPROC>(reinterpret_cast<void*>(GetProcAddress(s->dialogLibrary, "SetupDlgProc")));
    PROPSHEETPAGEW record{};
    record.dwSize = PROPSHEETPAGEW_V2_SIZE;
    record.lParam = LPARAM(s);
    page_ = CreateDialogParamW(GetModuleHandleA("ZBQRN4DL.DLL"), MAKEINTRESOURCEW(5002), frame_, proc, LPARAM(&record));
    EXPECT_NE(page_, nullptr);
    return page_;
  }
  LRESULT Notify(UINT code, LPARAM lParam = 0) {
    PSHNOTIFY n{{frame_, 0, code}, lParam};
    SendMessageW(page_, WM_NOTIFY, 0, LPARAM(&n));
    return GetWindowLongW(page_, DWL_MSGRESULT);
  }
  void Command(int id, UINT code = BN_CLICKED) {
    SendMessageW(page_, WM_COMMAND, MAKEWPARAM(id, code), LPARAM(GetDlgItem(page_, id)));
  }
  // Clicks a button as a user does: its check follows, then the page hears of it.
  void Click(int id) {
    HWND button = GetDlgItem(page_, id);
    SendMessageW(button, WM_LBUTTONDOWN, 0, 0);
    SendMessageW(button, WM_LBUTTONUP, 0, 0);
  }
  void Spin(int code) { SendMessageW(page_, WM_VSCROLL, MAKEWPARAM(code, 0), LPARAM(GetDlgItem(page_, 6273))); }

  // The current value of a setting's working record (every kind keeps it at offset 6).
  WORD& Value(WORD id) {
    SettingRecordHeader* record = host_->State()->settingIndex[id];
    EXPECT_NE(record, nullptr) << id;
    return *reinterpret_cast<WORD*>(reinterpret_cast<BYTE*>(record) + sizeof(SettingRecordHeader));
  }
  bool Enabled(int id) { return IsWindowEnabled(GetDlgItem(page_, id)) != FALSE; }
  bool Visible(int id) { return IsWindowVisible(GetDlgItem(page_, id)) != FALSE; }
  bool Checked(int id) { return IsDlgButtonChecked(page_, id) == BST_CHECKED; }
  std::u16string Text(int id) {
    WCHAR text[64] = {};
    GetDlgItemTextW(page_, id, text, 64);
    return text;
  }

  DOCUMENTPROPERTYHEADER header_{};
  std::unique_ptr<zbtest::SheetHost> host_;
  HWND frame_ = nullptr, page_ = nullptr;
};

}  // namespace zbtest
