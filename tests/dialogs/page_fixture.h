// Fixture of the page and summary-window tests: a document sheet of the interface library
// opened on the printer "Office" (the XL 4500) with the family's dialog library, a frame
// window of the test's own class that stands for the sheet frame (it has a font and
// counts what reaches its own procedure), and the pages made from the language library's
// templates as the property-sheet library makes them.
#pragma once

#include "ui/front/sheet_fixture.h"

#include <common/settings_block.h>
#include <standin/window.h>
#include <win/dialog.h>
#include <win/gdi.h>
#include <win/gdi_text.h>
#include <win/messages.h>
#include <win/propsheet.h>
#include <win/window.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace zbtest {

inline constexpr UINT kFramePassMessage = WM_USER + 77;  // answered by the frame's own procedure

class PageFixture : public SheetFixture {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Opens the document sheet of the printer (the fixture's "Office" unless named).
  void OpenSheet(HANDLE printer = nullptr, const std::u16string& name = u"");
  void CloseSheet();
  // Adds a printer of `model` named `printerName` and opens its document sheet; the
  // printer's handle.
  HANDLE OpenModelSheet(const std::string& printerName, const std::string& model);

  HWND Frame(int x = 100, int y = 50);
  // The page `procedure` of the dialog library on template `templateId`, child of `frame`.
  HWND MakePage(HWND frame, const char* procedure, WORD templateId);
  LRESULT Notify(HWND page, UINT code, LPARAM lParam = 0);
  template <class F>
  F DialogExport(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(sheet_->dialogLibrary, name)));
  }

  SettingRecordHeader* Record(WORD id) { return sheet_->settingIndex[id]; }
  WORD Current(WORD id) {
    WORD v;
    memcpy(&v, reinterpret_cast<BYTE*>(Record(id)) + 6, 2);
    return v;
  }
  void SetCurrent(WORD id, WORD value) { memcpy(reinterpret_cast<BYTE*>(Record(id)) + 6, &value, 2); }
  static std::string Text(HWND window, int id);
  static bool Shown(HWND window, int id) { return IsWindowVisible(GetDlgItem(window, id)) != 0; }
  // The texts and item data of a combo box.
  static std::vector<std::string> Items(HWND page, int id);
  static std::vector<LRESULT> ItemData(HWND page, int id);
  static std::string Selected(HWND page, int id);
  static int FramePasses();

  DOCUMENTPROPERTYHEADER header_{};
  std::unique_ptr<SheetHost> host_;
  SheetState* sheet_ = nullptr;
  std::vector<HWND> windows_;
};

}  // namespace zbtest
