// The page fixture (page_fixture.h).
#include "page_fixture.h"

#include <standin/system.h>
#include <win/controls.h>
#include <win/paint.h>

namespace zbtest {

namespace {

// Nothing sets this counter back between tests, so a test has to compare the count before and
// after a step rather than expect a fixed number.
int g_framePasses = 0;
HFONT g_frameFont = nullptr;

// The pass message is answered with the new count, so its sender can tell that it arrived here.
// WM_GETFONT needs its own answer because DefWindowProcW keeps no font for a window.
LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kFramePassMessage) return ++g_framePasses;
  if (message == WM_GETFONT) return LRESULT(g_frameFont);
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

// The frame class and its font exist before the sheet is opened, so a test can create a frame at
// once.
void PageFixture::SetUp() {
  SheetFixture::SetUp();
  WNDCLASSW wc{};
  wc.lpfnWndProc = FrameProc;
  wc.lpszClassName = u"TestSheetFrame";
  wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1));
  RegisterClassW(&wc);
  LOGFONTA font{};
  font.lfHeight = -11;
  strcpy(font.lfFaceName, "MS Shell Dlg");
  g_frameFont = CreateFontIndirectA(&font);
  OpenSheet();
}

// The order matters: a window class cannot be unregistered while windows of it exist, and the
// frames answer WM_GETFONT with the font until they are gone. The window count is checked last,
// when the pages have gone with their frames and the sheet is closed.
void PageFixture::TearDown() {
  for (HWND w : windows_) DestroyWindow(w);
  windows_.clear();
  CloseSheet();
  DeleteObject(g_frameFont);
  g_frameFont = nullptr;
  UnregisterClassW(u"TestSheetFrame", nullptr);
  EXPECT_EQ(standin::LiveWindows(), 0u);
  SheetFixture::TearDown();
}

// Any sheet still open is closed first, so a test may call this again for another printer. Without
// a printer the header stays as DocumentHeader filled it.
void PageFixture::OpenSheet(HANDLE printer, const std::u16string& name) {
  CloseSheet();
  header_ = DocumentHeader(DM_PROMPT);
  if (printer) {
    header_.hPrinter = printer;
    header_.pszPrinterName = const_cast<LPWSTR>(reinterpret_cast<LPCWSTR>(name.c_str()));
  }
  host_ = DocumentHost(&header_);
  // A failed assertion leaves this function alone, not the test, and sheet_ then stays null from
  // CloseSheet.
  ASSERT_EQ(host_->Open(), 1);
  sheet_ = host_->State();
}

HANDLE PageFixture::OpenModelSheet(const std::string& printerName, const std::string& model) {
  AddUiPrinter(printerName, model);
  HANDLE printer = OpenTestPrinter(printerName);
  OpenSheet(printer, standin::Utf8ToWide(printerName));
  return printer;
}

// Repeated calls do nothing once the host is gone. sheet_ points to the host's state, so it is
// cleared along with it.
void PageFixture::CloseSheet() {
  if (!host_) return;
  host_->Destroy();
  host_.reset();
  sheet_ = nullptr;
}

HWND PageFixture::Frame(int x, int y) {
  HWND frame = CreateWindowExW(0, u"TestSheetFrame", u"Sheet", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, x, y, 420,
                               460, nullptr, nullptr, nullptr, nullptr);
  windows_.push_back(frame);
  return frame;
}

// The dialog procedure gets a PROPSHEETPAGEW whose lParam is the sheet state, as from a real
// property sheet. The record lives on this stack frame, which is enough for WM_INITDIALOG, sent
// before CreateDialogParamW returns.
HWND PageFixture::MakePage(HWND frame, const char* procedure, WORD templateId) {
  auto proc = DialogExport<DLGPROC>(procedure);
  EXPECT_NE(proc, nullptr) << procedure;
  PROPSHEETPAGEW record{};
  record.dwSize = PROPSHEETPAGEW_V2_SIZE;
  record.lParam = LPARAM(sheet_);
  HWND page = CreateDialogParamW(GetModuleHandleA("ZBQRN4DL.DLL"), MAKEINTRESOURCEW(templateId), frame, proc,
                                 LPARAM(&record));
  EXPECT_NE(page, nullptr) << procedure;
  if (page) ShowWindow(page, SW_SHOWNA);
  return page;
}

// A dialog procedure leaves its answer to a notification in DWL_MSGRESULT, so that is returned and
// not the result of SendMessageW.
LRESULT PageFixture::Notify(HWND page, UINT code, LPARAM lParam) {
  PSHNOTIFY n{{GetParent(page), 0, code}, lParam};
  SendMessageW(page, WM_NOTIFY, 0, LPARAM(&n));
  return GetWindowLongW(page, DWL_MSGRESULT);
}

std::string PageFixture::Text(HWND window, int id) {
  char text[128] = {};
  GetWindowTextA(GetDlgItem(window, id), text, sizeof text);
  return text;
}

// An item's text, measured first: CB_GETLBTEXT takes no size, and an item may be long.
static std::string ItemText(HWND page, int id, LRESULT item) {
  LRESULT length = SendDlgItemMessageA(page, id, CB_GETLBTEXTLEN, WPARAM(item), 0);
  if (length < 0) return "";
  std::string text(size_t(length) + 1, '\0');
  SendDlgItemMessageA(page, id, CB_GETLBTEXT, WPARAM(item), LPARAM(text.data()));
  // The buffer has one character more for the terminator, and the reported length may exceed the
  // real one, so the string is cut at its first null.
  text.resize(strlen(text.c_str()));
  return text;
}

std::vector<std::string> PageFixture::Items(HWND page, int id) {
  std::vector<std::string> items;
  auto count = SendDlgItemMessageA(page, id, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) items.push_back(ItemText(page, id, i));
  return items;
}

std::vector<LRESULT> PageFixture::ItemData(HWND page, int id) {
  std::vector<LRESULT> data;
  auto count = SendDlgItemMessageA(page, id, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) data.push_back(SendDlgItemMessageA(page, id, CB_GETITEMDATA, WPARAM(i), 0));
  return data;
}

std::string PageFixture::Selected(HWND page, int id) {
  auto item = SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL gives a negative value when nothing is selected, which becomes an empty string.
  return item < 0 ? "" : ItemText(page, id, item);
}

int PageFixture::FramePasses() { return g_framePasses; }

}  // namespace zbtest
