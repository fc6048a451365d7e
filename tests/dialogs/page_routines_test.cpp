// The routines the dialog library's pages share, linked in from its static build: the
// layout preview's messages to a recording control 5107 (without the callback, and on a
// sheet of the loaded interface library), combo selections, transparent bitmaps read back
// pixel by pixel, and the window helpers' centring and widest ancestor.
#include "support/ui_library.h"
#include "ui/front/sheet_host.h"

#include <common/callback_access.h>
#include <common/sheet_state.h>
#include <dialogs/page_frame.h>
#include <dialogs/window_helpers.h>
#include <standin/window.h>
#include <win/controls.h>
#include <win/document_properties.h>
#include <win/gdi.h>
#include <win/messages.h>
#include <win/spooler.h>
#include <win/window.h>

#include <cstring>
#include <vector>

namespace {

// Two messages are equal when all three members are, so a test can compare a whole recorded
// sequence with an expected one at once.
struct Message {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Message&) const = default;
};
std::vector<Message> g_messages;
std::vector<WatermarkDefinition> g_watermarks;  // copies of what +8 and +11 pointed to

// The thirteen messages from WM_USER to WM_USER + 12 are recorded and answered with 0. WM_SIZE is
// recorded with zeros in place of its parameters, so that tests need not know the size, and still
// gets its default handling. A watermark is copied while its message is handled, because the
// sender may reuse the memory behind the pointer.
LRESULT CALLBACK RecordingPreview(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_USER && message <= WM_USER + 12) {
    g_messages.push_back({message, wParam, lParam});
    if ((message == WM_USER + 8 || message == WM_USER + 11) && lParam)
      g_watermarks.push_back(*reinterpret_cast<const WatermarkDefinition*>(lParam));
    return 0;
  }
  if (message == WM_SIZE) g_messages.push_back({message, 0, 0});
  return DefWindowProcW(window, message, wParam, lParam);
}

// A dialog-like parent with the preview control 5107 and a combo box 100.
class PageRoutinesTest : public zbtest::InterfaceLibraryTest {
 protected:
  // The parent is a plain Static window, since the routines under test need a window with the
  // right child ids and no dialog procedure.
  void SetUp() override {
    InterfaceLibraryTest::SetUp();
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecordingPreview;
    wc.lpszClassName = u"RecordingPreview";
    RegisterClassW(&wc);
    parent_ = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    preview_ = CreateWindowExW(0, u"RecordingPreview", u"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 100, parent_,
                               reinterpret_cast<HMENU>(uintptr_t(kLayoutPreviewId)), nullptr, nullptr);
    // Creating the preview can itself send WM_SIZE, so the records are emptied after the windows
    // exist.
    g_messages.clear();
    g_watermarks.clear();
  }
  void TearDown() override {
    // Destroying the parent destroys its children too, which frees the preview's class for
    // unregistering and lets the window count reach zero.
    DestroyWindow(parent_);
    UnregisterClassW(u"RecordingPreview", nullptr);
    EXPECT_EQ(standin::LiveWindows(), 0u);
    InterfaceLibraryTest::TearDown();
  }

  HWND parent_ = nullptr, preview_ = nullptr;
};

// A settings record of `size` bytes whose WORD at 6 is `current`.
struct Record {
  // Sixteen bytes hold the largest record used here, the watermark setting with its second id at
  // offset 14.
  BYTE bytes[16] = {};
  Record(WORD id, WORD current, WORD size = 14) {
    auto* h = reinterpret_cast<SettingRecordHeader*>(bytes);
    h->size = size;
    h->id = id;
    memcpy(bytes + 6, &current, 2);
  }
  SettingRecordHeader* Header() { return reinterpret_cast<SettingRecordHeader*>(bytes); }
};

// Each case sends one set of settings and compares the complete list of messages, so a missing,
// extra or misplaced message fails. The low byte of pagesPerSheet goes with WM_USER and the high
// byte with WM_USER + 7: 0x0304 gives 4 and 3, 0x0210 gives 16 and 2. The papers test both ends of
// a range: 19 and 38 expect the envelope flag, their neighbours 18 and 39 do not.
TEST_F(PageRoutinesTest, ThePreviewsMessagesWithoutTheCallback) {
  struct Case {
    WORD paper, orientation, pagesPerSheet;
    WORD envelope;
  } cases[] = {{18, 1, 0x0102, 0}, {19, 2, 0x0304, 1}, {38, 1, 0x0000, 1}, {39, 2, 0x0210, 0}};
  for (const Case& c : cases) {
    // The state is built by hand and zeroed, so every pointer not set below is null, the callback
    // among them.
    SheetState sheet;
    memset(&sheet, 0, sizeof sheet);
    sheet.self = sheet.selfCheck = &sheet;
    Record paper(2, c.paper), orientation(1, c.orientation), nUp(47, c.pagesPerSheet), alternate(26, 1),
        setting19(19, 7), borders(71, 1), watermarks(62, 0, 16);
    // The index holds pointers to the records of this pass, filed under the id each record
    // carries, so the records must outlive the call below.
    for (Record* r : {&paper, &orientation, &nUp, &alternate, &setting19, &borders, &watermarks})
      sheet.settingIndex[r->Header()->id] = r->Header();
    g_messages.clear();
    UpdateLayoutPreview(parent_, &sheet);
    // No callback: no watermarks and no paper size; the rest in order.
    std::vector<Message> expected = {{WM_USER, LOBYTE(c.pagesPerSheet), 0},
                                     {WM_USER + 7, WPARAM(c.pagesPerSheet >> 8), 0},
                                     {WM_USER + 12, 1, 0},
                                     {WM_USER + 1, c.orientation, 0},
                                     {WM_USER + 5, 7, 0},
                                     {WM_USER + 2, 1, 0},
                                     {WM_USER + 6, c.envelope, 0}};
    EXPECT_EQ(g_messages, expected) << c.paper;
  }
  // Settings the model does not have are not sent; a null dialog gets nothing.
  SheetState empty;
  // With the whole index null there is no setting to send. Both calls share one check because
  // neither may add a message.
  memset(&empty, 0, sizeof empty);
  empty.self = empty.selfCheck = &empty;
  g_messages.clear();
  UpdateLayoutPreview(parent_, &empty);
  UpdateLayoutPreview(nullptr, &empty);
  EXPECT_TRUE(g_messages.empty());
}

// Here the state comes from a really opened sheet, so the callback is present and the preview also
// gets watermarks and a paper size. The test swaps three of the sheet's records for its own and
// puts the old pointers back before closing.
TEST_F(PageRoutinesTest, ThePreviewOnASheetAsksForWatermarksAndThePaper) {
  InstallDialogLibraries();
  InstallPictureLibraries();
  AddUiPrinter("Office", "Zembrik XL 4500");
  HANDLE printer = OpenTestPrinter("Office");
  auto sheets = Export<PFNPROPSHEETUI>("DrvDocumentPropertySheets");
  auto access = Export<PFN_CallBackAccess>("CallBackAccess");
  std::u16string name = u"Office";
  DOCUMENTPROPERTYHEADER header{};
  header.cbSize = sizeof header;
  header.hPrinter = printer;
  header.pszPrinterName = name.data();
  header.fMode = DM_PROMPT;
  zbtest::SheetHost host(sheets, LPARAM(&header), access);
  ASSERT_EQ(host.Open(), 1);
  SheetState* s = host.State();
  // Watermark ids that name no stored watermark, on a record of the sheet's own.
  Record watermarks(62, 0, 16);
  // The two watermark ids sit at offsets 10 and 14 of the record; nothing was stored in this test,
  // so 3 and 4 find no definition.
  WORD first = 3, second = 4;
  memcpy(watermarks.bytes + 10, &first, 2);
  memcpy(watermarks.bytes + 14, &second, 2);
  SettingRecordHeader* kept62 = s->settingIndex[62];
  s->settingIndex[62] = watermarks.Header();
  Record paper(2, 1), orientation(1, 1);  // Letter, 10200 x 13200 in 1/1200 inch
  SettingRecordHeader *kept2 = s->settingIndex[2], *kept1 = s->settingIndex[1];
  s->settingIndex[2] = paper.Header();
  s->settingIndex[1] = orientation.Header();
  // The orientation is written into the record the sheet already points to, so the index needs no
  // change between passes.
  for (WORD turn : {1, 2}) {
    memcpy(orientation.bytes + 6, &turn, 2);
    g_messages.clear();
    g_watermarks.clear();
    UpdateLayoutPreview(parent_, s);
    ASSERT_GE(g_messages.size(), 2u);
    // The messages carry the addresses of the two buffers in the sheet state, one for each
    // watermark.
    EXPECT_EQ(g_messages[0], (Message{WM_USER + 8, 0, LPARAM(s->previewWatermarks[0])}));
    EXPECT_EQ(g_messages[1], (Message{WM_USER + 11, 0, LPARAM(s->previewWatermarks[1])}));
    ASSERT_EQ(g_watermarks.size(), 2u);
    // An id without a stored definition still yields a complete one with these default values and
    // the id that was asked for. lfEscapement counts tenths of a degree, so 450 slants the text by
    // 45 degrees.
    for (const WatermarkDefinition& w : g_watermarks) {
      EXPECT_EQ(w.font.lfHeight, 1440);
      EXPECT_EQ(w.font.lfEscapement, 450);
      EXPECT_EQ(w.font.lfWeight, 400);
      EXPECT_EQ(w.font.lfPitchAndFamily, 0x22);
      EXPECT_STREQ(w.font.lfFaceName, "Arial");
      EXPECT_EQ(w.intensity, 4);
    }
    EXPECT_EQ(g_watermarks[0].id, 3);
    EXPECT_EQ(g_watermarks[1].id, 4);
    // The last three messages are found from the end, because the number in between depends on
    // which settings the sheet has.
    size_t n = g_messages.size();
    ASSERT_GE(n, 3u);
    // Letter is 8.5 by 11 inches: 8.5 x 1200 = 10200 and 11 x 1200 = 13200. Orientation 2 swaps
    // the two.
    LPARAM width = turn == 1 ? 10200 : 13200, height = turn == 1 ? 13200 : 10200;
    EXPECT_EQ(g_messages[n - 3], (Message{WM_USER + 9, 0, width})) << turn;
    EXPECT_EQ(g_messages[n - 2], (Message{WM_USER + 10, 0, height})) << turn;
    EXPECT_EQ(g_messages[n - 1], (Message{WM_SIZE, 0, 0}));
  }
  // The refresh export by the name the state carries; nothing when it is missing.
  EXPECT_STREQ(s->refreshProcName, "RefreshProc");
  EXPECT_EQ(CallSheetRefresh(s), 1u);
  // The whole array is kept, not just the string, so the state gets back exactly the bytes it had.
  char kept[sizeof s->refreshProcName];
  memcpy(kept, s->refreshProcName, sizeof kept);
  strcpy(s->refreshProcName, "NoSuchRefresh");
  EXPECT_EQ(CallSheetRefresh(s), 0u);
  memcpy(s->refreshProcName, kept, sizeof kept);
  // The replacement records are locals of this test, so the sheet gets its own pointers back
  // before Destroy can reach them.
  s->settingIndex[62] = kept62;
  s->settingIndex[2] = kept2;
  s->settingIndex[1] = kept1;
  host.Destroy();
}

// ApplyComboSelection returns true when it changed the value. The steps build on each other: value
// stays 5 through the -1 item and the one-byte calls until the last call changes it.
TEST_F(PageRoutinesTest, ComboSelections) {
  HWND combo = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | CBS_DROPDOWNLIST, 0, 150, 100, 100, parent_,
                               reinterpret_cast<HMENU>(uintptr_t(100)), nullptr, nullptr);
  // The list is unsorted, so the items keep this order as 0, 1 and 2. 0x1234 has two different
  // bytes, which shows how many of them were stored.
  for (LPARAM data : {LPARAM(5), LPARAM(-1), LPARAM(0x1234)}) {
    LRESULT item = SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(u"item"));
    SendMessageW(combo, CB_SETITEMDATA, WPARAM(item), data);
  }
  // No selection: item 0 is selected and applied.
  WORD value = 9;
  EXPECT_TRUE(ApplyComboSelection(parent_, 100, &value, 2));
  EXPECT_EQ(value, 5);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
  EXPECT_FALSE(ApplyComboSelection(parent_, 100, &value, 2));  // equal
  SendMessageW(combo, CB_SETCURSEL, 1, 0);
  EXPECT_FALSE(ApplyComboSelection(parent_, 100, &value, 2));  // -1 changes nothing
  EXPECT_EQ(value, 5);
  SendMessageW(combo, CB_SETCURSEL, 2, 0);
  // The second byte is a guard. With size 1 the low byte 0x34 of 0x1234 is stored, and 0xBB must
  // survive.
  BYTE pair[2] = {0xAA, 0xBB};
  EXPECT_TRUE(ApplyComboSelection(parent_, 100, pair, 1));  // one byte only
  EXPECT_EQ(pair[0], 0x34);
  EXPECT_EQ(pair[1], 0xBB);
  EXPECT_FALSE(ApplyComboSelection(parent_, 100, pair, 1));
  EXPECT_TRUE(ApplyComboSelection(parent_, 100, &value, 2));
  EXPECT_EQ(value, 0x1234);
}

// The picture is drawn on a gray target once as it is and once turned, and each target pixel is
// compared with the source pixel that belongs there: gray where the source is pure green, the
// source's colour elsewhere.
TEST_F(PageRoutinesTest, TransparentBitmapsKeepTheDestinationUnderGreen) {
  HDC screen = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 3;
  info.bmiHeader.biHeight = -2;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP picture = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(picture, nullptr);
  // Row 0: green, red, white; row 1: blue, green, black (BGRA).
  const DWORD pixels[6] = {0x0000FF00, 0x00FF0000, 0x00FFFFFF, 0x000000FF, 0x0000FF00, 0x00000000};
  memcpy(bits, pixels, sizeof pixels);
  // The DIB stores red in bits 16 to 23 while a COLORREF has it in the lowest byte, so the
  // expected colours are written out again. The zeros stand at the green pixels and are not
  // compared, since gray is expected there.
  const COLORREF asDrawn[2][3] = {{0, RGB(255, 0, 0), RGB(255, 255, 255)}, {RGB(0, 0, 255), 0, RGB(0, 0, 0)}};
  for (BOOL turn : {FALSE, TRUE}) {
    // The same header describes the 6 x 4 target here and is set back at the end of the pass.
    // Drawn at (2, 1), the 3 x 2 picture covers columns 2 to 4 and rows 1 and 2, which leaves a
    // gray margin on each side.
    info.bmiHeader.biWidth = 6;
    info.bmiHeader.biHeight = -4;
    void* targetBits = nullptr;
    HBITMAP target = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &targetBits, nullptr, 0);
    const COLORREF gray = RGB(0x80, 0x80, 0x80);
    for (int i = 0; i < 24; ++i) static_cast<DWORD*>(targetBits)[i] = 0x00808080;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, target);
    // These unusual colours would reveal a routine that changes the context's colours and does not
    // restore them.
    SetBkColor(dc, RGB(1, 2, 3));
    SetTextColor(dc, RGB(4, 5, 6));
    DrawTransparentBitmap(dc, picture, 2, 1, turn);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        // Turned by 180 degrees, pixel (x, y) of the picture lands at (2 - x, 1 - y).
        int px = turn ? 2 - x : x, py = turn ? 1 - y : y;
        // In the turned pass the target's first pixel shows picture pixel (2, 1), the black one,
        // and its last shows (0, 0), which is green and so stays gray.
        bool green = pixels[py * 3 + px] == 0x0000FF00;
        EXPECT_EQ(GetPixel(dc, 2 + x, 1 + y), green ? gray : asDrawn[py][px]) << x << " " << y << " " << turn;
      }
    EXPECT_EQ(GetPixel(dc, 1, 1), gray);  // outside the picture
    EXPECT_EQ(GetPixel(dc, 5, 1), gray);
    EXPECT_EQ(GetPixel(dc, 2, 3), gray);
    // The context's colours are as they were.
    EXPECT_EQ(GetBkColor(dc), RGB(1, 2, 3));
    EXPECT_EQ(GetTextColor(dc), RGB(4, 5, 6));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(target);
    info.bmiHeader.biWidth = 3;
    info.bmiHeader.biHeight = -2;
  }
  // A null context must simply be survived; there is no result to compare.
  DrawTransparentBitmap(nullptr, picture, 0, 0, FALSE);
  DeleteObject(picture);
  DeleteDC(screen);
}

// Positions are worked out from the parent, then pushed back onto the screen. On the parent: 100 +
// (400 - 200) / 2 = 200 across and 100 + (300 - 100) / 2 = 200 down. Past the left: -300 + (200 -
// 300) / 2 = -350 becomes 0. Past the right: sw - 150 would end at sw + 150, so the left edge
// becomes sw - 300. A window larger than the screen keeps its top-left corner visible at (0, 0).
TEST_F(PageRoutinesTest, CentringKeepsTheWindowOnTheScreen) {
  // Expected values use the real screen size, so the cases hold at whatever resolution the test
  // runs.
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  struct Case {
    const char* what;
    bool parent;
    RECT parentRect;
    int w, h;
    POINT expected;
  } cases[] = {
      {"on the parent", true, {100, 100, 500, 400}, 200, 100, {200, 200}},
      {"on the desktop", false, {}, 200, 100, {(sw - 200) / 2, (sh - 100) / 2}},
      {"past the left", true, {-300, 100, -100, 300}, 300, 100, {0, 150}},
      {"past the top", true, {100, -300, 300, -100}, 100, 300, {150, 0}},
      {"past the right", true, {sw - 100, 100, sw + 100, 300}, 300, 100, {sw - 300, 150}},
      {"past the bottom", true, {100, sh - 100, 300, sh + 100}, 100, 300, {150, sh - 300}},
      {"larger than the screen", true, {0, 0, sw, sh}, sw + 200, sh + 100, {0, 0}},
  };
  for (const Case& c : cases) {
    HWND owner = c.parent ? CreateWindowExW(0, u"Static", u"", WS_POPUP, c.parentRect.left, c.parentRect.top,
                                            c.parentRect.right - c.parentRect.left,
                                            c.parentRect.bottom - c.parentRect.top, nullptr, nullptr, nullptr, nullptr)
                          : nullptr;
    // The window is a popup, so the parent it is centred on is the owner given here.
    HWND window = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, c.w, c.h, owner, nullptr, nullptr, nullptr);
    CentreOnParent(window);
    RECT r{};
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, c.expected.x) << c.what;
    EXPECT_EQ(r.top, c.expected.y) << c.what;
    EXPECT_EQ(r.right - r.left, c.w) << c.what;
    // The window goes first, because destroying an owner also destroys the windows it owns.
    DestroyWindow(window);
    if (owner) DestroyWindow(owner);
  }
}

// The search starts at the parent, goes up a limited number of steps and keeps the widest window.
// The limit is tested just inside and just outside, then ties, a window without a parent, and the
// centring that relies on the search.
TEST_F(PageRoutinesTest, TheWidestAncestorWithinThirtyOneSteps) {
  // A chain of parents, the widest far up; the window at its foot.
  auto chain = [](int parents, int widestAt) {
    // Positions count upward from the foot: 0 is the direct parent and parents - 1 the top.
    // widestAt uses the same count.
    std::vector<HWND> windows;
    HWND top = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, parents - 1 == widestAt ? 900 : 500, 400, nullptr,
                               nullptr, nullptr, nullptr);
    windows.push_back(top);
    // Widths are 300 + i, so they grow towards the top and the direct parent is the narrowest at
    // 300.
    for (int i = parents - 2; i >= 0; --i)
      windows.push_back(CreateWindowExW(0, u"Static", u"", WS_CHILD, 0, 0, i == widestAt ? 900 : 300 + i, 300,
                                        windows.back(), nullptr, nullptr, nullptr));
    // The window itself is 2000 wide, more than any ancestor, which shows that its own width does
    // not take part.
    windows.push_back(
        CreateWindowExW(0, u"Static", u"", WS_CHILD, 0, 0, 2000, 100, windows.back(), nullptr, nullptr, nullptr));
    return windows;  // [top ... direct parent, window]
  };
  for (int parents : {31, 32}) {
    // With 31 parents the walk just reaches the top and finds its 900. With 32 it does not get
    // there, and the answer is the direct parent, the narrowest of all, rather than the widest
    // seen on the way.
    std::vector<HWND> w = chain(parents, parents - 1);  // the top is widest
    HWND window = w.back(), direct = w[w.size() - 2];
    EXPECT_EQ(FindWidestAncestor(window), parents == 31 ? w.front() : direct) << parents;
    DestroyWindow(w.front());
  }
  // The first of equal widths; the window itself without a parent.
  HWND a = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 400, 400, nullptr, nullptr, nullptr, nullptr);
  // b is as wide as a, so the search from c must keep b, the nearer one.
  HWND b = CreateWindowExW(0, u"Static", u"", WS_CHILD, 0, 0, 400, 300, a, nullptr, nullptr, nullptr);
  HWND c = CreateWindowExW(0, u"Static", u"", WS_CHILD, 0, 0, 100, 100, b, nullptr, nullptr, nullptr);
  EXPECT_EQ(FindWidestAncestor(c), b);
  EXPECT_EQ(FindWidestAncestor(a), a);
  DestroyWindow(a);
  // Centred on the widest ancestor's client area, two fifths of the free height above.
  HWND frame = CreateWindowExW(0, u"Static", u"", WS_POPUP, 50, 40, 600, 500, nullptr, nullptr, nullptr, nullptr);
  // The dialog is a popup, so it is the owner that counts as its ancestor here.
  HWND dialog = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 200, 100, frame, nullptr, nullptr, nullptr);
  CentreOnWidestAncestor(dialog);
  RECT r{};
  GetWindowRect(dialog, &r);
  // The free width is 600 - 200 = 400, half of it on the left: 50 + 200 = 250. The free height is
  // 500 - 100 = 400, two fifths of it above: 40 + 160 = 200.
  EXPECT_EQ(r.left, 50 + 200);
  EXPECT_EQ(r.top, 40 + 2 * 400 / 5);
  DestroyWindow(dialog);
  DestroyWindow(frame);
}

}  // namespace
