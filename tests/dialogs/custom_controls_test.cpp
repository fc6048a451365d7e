// The five custom controls of the dialog library, created on the language library's
// instance after the real library loads, driven by their messages and judged by the
// pixels they paint (PNGs of each go to the test's output folder for looking).
#include "support/machine.h"

#include <common/callback_access.h>
#include <common/sheet_state.h>
#include <dialogs/controls/custom_controls.h>
#include <standin/system.h>
#include <standin/window.h>
#include <win/gdi.h>
#include <win/kernel.h>
#include <win/messages.h>
#include <win/paint.h>
#include <win/window.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Creates the controls as children of a plain parent window, sends them their private messages and
// checks their rectangles, pixels and the WM_COMMAND messages the parent records. The classes
// exist only while the dialog library is loaded, so SetUp() loads it before a control is made and
// TearDown() frees it after the windows are gone. Two recording functions can take the place of
// the picture library's, and what they and the parent receive lands in global lists that SetUp()
// empties. The paper preview tests extend the same fixture with a control set up by its messages.
struct Command {
  WPARAM wParam;
  LPARAM lParam;
};
std::vector<Command> g_commands;

LRESULT CALLBACK Parent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    g_commands.push_back({wParam, lParam});
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// The config pointer is kept as it came, without its contents, so a test can check that the
// sheet's own array was handed over.
struct PaintCall {
  int left, top, width, height, pictureWidth, pictureHeight, x, y, scale, colours, flags;
  const DWORD* config;
  HMODULE resources, pictures;
};
std::vector<PaintCall> g_paints;
BOOL WINAPI RecordPaintPrt(HANDLE, HMODULE resources, HMODULE pictures, int left, int top, int width, int height,
                           int pw, int ph, int x, int y, int scale, const DWORD* config, int colours, int flags) {
  // The values follow the field order of PaintCall, not the parameter order: the two libraries
  // come last.
  g_paints.push_back({left, top, width, height, pw, ph, x, y, scale, colours, flags, config, resources, pictures});
  return TRUE;
}
std::vector<UINT> g_palettes;
// Keeps the messages in order, so a test can see both the call on attaching a sheet and the one on
// destruction.
BOOL WINAPI RecordManagePal(HANDLE, HWND, UINT message) {
  g_palettes.push_back(message);
  return FALSE;
}

class CustomControlsTest : public zbtest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    std::string folder = standin::kDriverFolder;
    fs::create_directories(standin::MapPath(std::string_view(folder)));
    // All three files have to be there before the load, because loading the first one brings in
    // the language library.
    for (const char* file : {"ZBQRN4DU.DLL", "ZBQRN4DL.DLL", "ZBQRN4BT.DLL"})
      fs::copy_file(zbtest::BinDir() + "/" + file, standin::MapPath(std::string_view(folder + "\\" + file)),
                    fs::copy_options::overwrite_existing);
    library_ = LoadLibraryA((folder + "\\ZBQRN4DU.DLL").c_str());
    ASSERT_NE(library_, nullptr);
    // GetModuleHandleA adds no reference, so the language library stays loaded only as long as the
    // dialog library holds it.
    language_ = GetModuleHandleA("ZBQRN4DL.DLL");
    ASSERT_NE(language_, nullptr);
    WNDCLASSA wc{};
    wc.lpfnWndProc = Parent;
    wc.lpszClassName = "ControlParent";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_WINDOW + 1));
    RegisterClassA(&wc);
    // A popup without border or caption has a client area of the full 400 x 300, and
    // WS_CLIPCHILDREN keeps the parent's background from painting over the controls.
    parent_ = CreateWindowExA(0, "ControlParent", "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 400, 300, nullptr, nullptr,
                              nullptr, nullptr);
    // The zeros mean no settings, no options and no picture functions until a test fills them in.
    memset(&sheet_, 0, sizeof sheet_);
    memset(orientation_, 0, sizeof orientation_);
    g_commands.clear();
    g_paints.clear();
    g_palettes.clear();
  }
  // Destroying the parent takes its children with it. That has to come before FreeLibrary, since
  // the window procedures of the controls live in the library. Both are tested for null because a
  // test may have released them itself.
  void TearDown() override {
    if (parent_) DestroyWindow(parent_);
    UnregisterClassA("ControlParent", nullptr);
    EXPECT_EQ(standin::LiveWindows(), 0u);
    if (library_) FreeLibrary(library_);
    MachineTest::TearDown();
  }

  // The classes are registered on the language library, so its handle is the instance; the
  // system's own Static and Button classes are found with it as well. For a child window the menu
  // argument carries the id.
  HWND Child(const char* cls, int id, int x, int y, int w, int h, DWORD style = 0, const char* text = "") {
    return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent_,
                           reinterpret_cast<HMENU>(uintptr_t(id)), language_, nullptr);
  }
  // Builds the record of setting 1 by hand in the fixture's buffer: a size of 14 in the header and
  // the value at offset 6. The sheet keeps a pointer to that buffer, so a later call changes the
  // value in place.
  void SetOrientation(WORD value) {
    auto* h = reinterpret_cast<SettingRecordHeader*>(orientation_);
    h->size = 14;
    h->id = 1;
    memcpy(orientation_ + 6, &value, 2);
    sheet_.settingIndex[1] = h;
  }
  // Capturing also makes an invalidated window paint, which the tests of the printer picture rely
  // on to cause a paint call.
  standin::WindowImage Capture(HWND w) {
    standin::WindowImage image;
    EXPECT_TRUE(standin::CaptureWindow(w, &image));
    return image;
  }
  void Save(HWND w, const std::string& name) {
    standin::SaveWindowPng(w, ::testing::TempDir() + "custom_control_" + name + ".png");
  }
  static RECT Rect(HWND w, HWND parent) {
    RECT r;
    GetWindowRect(w, &r);
    // A count of 2 treats the rectangle as two points, so both corners move from the screen to the
    // parent.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  // The test is a plain function pointer, so a lambda can be passed as long as it captures
  // nothing.
  static int Count(const standin::WindowImage& image, bool (*test)(uint32_t)) {
    int n = 0;
    for (uint32_t p : image.pixels) n += test(p);
    return n;
  }

  HMODULE library_ = nullptr, language_ = nullptr;
  HWND parent_ = nullptr;
  SheetState sheet_;
  BYTE orientation_[16];
};

// All three components must be under 0x40, so mid greys and the paler edge pixels of text do not
// count.
bool Dark(uint32_t p) { return (p & 0xFF) < 0x40 && ((p >> 8) & 0xFF) < 0x40 && ((p >> 16) & 0xFF) < 0x40; }
bool NotWhite(uint32_t p) { return (p & 0xFFFFFF) != 0xFFFFFF; }
// Captured pixels hold red in bits 16 to 23, the reverse of a COLORREF.
bool Red(uint32_t p) { return ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60; }

TEST_F(CustomControlsTest, TheClassesLiveOnTheLanguageLibraryWhileTheLibraryIsLoaded) {
  WNDCLASSA wc;
  for (const char* name : {kSimpleTextClass, kPrinterBitmapClass, kTabClass, kPaperClass, "ZemPclBmp"})
    EXPECT_TRUE(GetClassInfoA(language_, name, &wc)) << name;
  EXPECT_TRUE(GetClassInfoA(language_, kPaperClass, &wc));
  EXPECT_EQ(wc.cbWndExtra, paper_control::kExtraBytes);
  EXPECT_TRUE(GetClassInfoA(language_, kTabClass, &wc));
  EXPECT_EQ(wc.cbWndExtra, 20);
  EXPECT_TRUE(wc.style & CS_OWNDC);
  // The parent has to go before the library is freed by hand; the cleared members keep TearDown()
  // from doing either again.
  DestroyWindow(parent_);
  parent_ = nullptr;
  FreeLibrary(library_);
  library_ = nullptr;
  // Shows that the dialog library held the language library and lets go of it when it is unloaded.
  EXPECT_EQ(GetModuleHandleA("ZBQRN4DL.DLL"), nullptr);
}

// The watermark preview sizes itself to the paper's shape inside the 200 x 200 frame.
TEST_F(CustomControlsTest, TheWatermarkPreviewTakesThePapersShape) {
  Child("Static", kWatermarkFrameId, 100, 50, 200, 200);
  WatermarkPreviewRecord record{};
  record.sheet = &sheet_;
  // The result is centred in the frame, which spans 100 to 300 across: a width of 144 gives a left
  // edge of 200 - 72 = 128. Orientation 2 lays the long side across whichever way round the
  // paper's sides are given, so the second and third rows expect the same rectangle.
  struct Case {
    WORD orientation;
    LONG width, height;
    RECT expected;  // in the parent; unmoved is the creation rectangle
  } cases[] = {
      {1, 215900, 279400, {128, 55, 272, 245}},  // 200 x 215900 / 279400 - 10 = 144 wide
      {2, 215900, 279400, {105, 78, 295, 222}},
      {2, 279400, 215900, {105, 78, 295, 222}},
      {1, 0, 279400, {0, 0, 50, 50}},  // the editor's paper of size 0: left alone
      {1, 215900, 0, {0, 0, 50, 50}},
  };
  for (const Case& c : cases) {
    HWND preview = Child(kSimpleTextClass, 7000, 0, 0, 50, 50);
    SetOrientation(c.orientation);
    record.paperWidth = c.width;
    record.paperHeight = c.height;
    // The record is filled in before this message hands it over, and the request to take the
    // paper's shape follows, since it needs the record.
    SendMessageA(preview, WM_USER, 0, LPARAM(&record));
    SendMessageA(preview, WM_USER + 1, 0, 0);
    RECT r = Rect(preview, parent_);
    EXPECT_EQ(r.left, c.expected.left) << c.orientation << " " << c.width;
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.right, c.expected.right);
    EXPECT_EQ(r.bottom, c.expected.bottom);
    Capture(preview);  // paints without dividing by a paper of 0
    DestroyWindow(preview);
  }
  // A frame narrower than its 10-pixel inset gives a control of 0, not a wrapped 16 bits.
  DestroyWindow(GetDlgItem(parent_, kWatermarkFrameId));
  // The new frame takes the id of the one just destroyed, so the control finds this one. Its 6
  // pixels less 10 make -4, which sixteen unsigned bits would hold as 65532.
  Child("Static", kWatermarkFrameId, 0, 0, 6, 6);
  HWND preview = Child(kSimpleTextClass, 7000, 0, 0, 50, 50);
  SetOrientation(1);
  record.paperWidth = 215900;
  record.paperHeight = 279400;
  SendMessageA(preview, WM_USER, 0, LPARAM(&record));
  SendMessageA(preview, WM_USER + 1, 0, 0);
  RECT r = Rect(preview, parent_);
  EXPECT_EQ(r.right - r.left, 0);
  EXPECT_EQ(r.bottom - r.top, 0);
}

TEST_F(CustomControlsTest, TheWatermarkPreviewDrawsGreyByLightnessAndTurnsAlongTheDiagonal) {
  SetOrientation(1);
  WatermarkPreviewRecord record{};
  record.sheet = &sheet_;
  record.paperWidth = 215900;
  record.paperHeight = 279400;
  strcpy(record.text, "DRAFT");
  record.font.lfHeight = -48;
  strcpy(record.font.lfFaceName, "Arial");
  // A lightness of 0 draws black, 50 a grey that is ink but not dark, and 100 white, which leaves
  // no trace on the white paper. The escapement is in tenths of a degree, so 450 is 45 degrees.
  struct Case {
    WORD lightness;
    LONG escapement;
    bool anyDark;
    bool anyInk;
  } cases[] = {{0, 0, true, true}, {100, 0, false, false}, {0, 450, true, true}, {50, 0, false, true}};
  for (const Case& c : cases) {
    HWND preview = Child(kSimpleTextClass, 7000, 10, 10, 170, 220);
    record.lightness = c.lightness;
    record.font.lfEscapement = c.escapement;
    SendMessageA(preview, WM_USER, 0, LPARAM(&record));
    InvalidateRect(preview, nullptr, TRUE);
    auto image = Capture(preview);
    EXPECT_EQ(Count(image, Dark) > 0, c.anyDark) << c.lightness << " " << c.escapement;
    EXPECT_EQ(Count(image, NotWhite) > 0, c.anyInk) << c.lightness;
    if (c.escapement == 450) {
      Save(preview, "watermark_diagonal");
      // Along the diagonal the ink spans more rows than a level line of text.
      int top = image.height, bottom = -1;
      // top starts past the last row and bottom at -1, so the first dark pixel sets both. With no
      // dark pixel the difference stays negative and the check below fails.
      for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
          if (Dark(image.pixels[y * image.width + x])) top = std::min(top, y), bottom = std::max(bottom, y);
      EXPECT_GT(bottom - top, 25);
    }
    DestroyWindow(preview);
  }
}

TEST_F(CustomControlsTest, ThePictureControlStretchesCentresKeysAndReportsClicks) {
  HWND picture = Child("ZemPclBmp", 7100, 10, 10, 128, 160);
  // The library to load from is set first, because the next message looks the picture up in it by
  // number.
  SendMessageW(picture, WM_USER + 2, 0, LPARAM(language_));
  ASSERT_EQ(SendMessageW(picture, WM_USER + 1, 0, LPARAM(MAKEINTRESOURCEW(6601))), 0);
  auto stretched = Capture(picture);
  Save(picture, "picture_stretched");
  SendMessageW(picture, WM_USER + 6, 0, 1);  // centring turns stretching off
  InvalidateRect(picture, nullptr, TRUE);
  auto centred = Capture(picture);
  // The 64 x 80 picture stretched over 128 x 160 inks about four times the pixels.
  int s = Count(stretched, Dark), c = Count(centred, Dark);
  // Doubling both sides gives a factor of 4; the limits of 3 and 5 leave room for what stretching
  // does to the edges.
  EXPECT_GT(s, c * 3);
  EXPECT_LT(s, c * 5);
  // Centred: nothing drawn in the outer 32 columns.
  for (int y = 0; y < centred.height; ++y)
    for (int x = 0; x < 30; ++x) EXPECT_FALSE(Dark(centred.pixels[y * centred.width + x]));
  // White as the key lets the parent's background through; with a grey parent behind,
  // no white pixel remains.
  SendMessageW(picture, WM_USER + 3, 0, LPARAM(RGB(255, 255, 255)));
  InvalidateRect(picture, nullptr, TRUE);
  auto keyed = Capture(picture);
  // Only white is taken as transparent, so the dark pixels stay as many as before.
  EXPECT_EQ(Count(keyed, Dark), c);
  EXPECT_EQ(SendMessageW(picture, WM_USER + 1, 0, LPARAM(MAKEINTRESOURCEW(1))), -1);  // no such picture
  SendMessageW(picture, WM_LBUTTONUP, 0x0001, MAKELPARAM(5, 5));
  ASSERT_EQ(g_commands.size(), 1u);
  // The click arrives in the 16-bit layout of WM_COMMAND: the id alone in wParam, the low half of
  // the window handle in the low word of lParam and the code 1 in its high word.
  EXPECT_EQ(g_commands[0].wParam, 7100u);
  EXPECT_EQ(HIWORD(g_commands[0].lParam), 1);
  EXPECT_EQ(LOWORD(g_commands[0].lParam), uintptr_t(picture) & 0xFFFF);
}

TEST_F(CustomControlsTest, ThePrinterPictureHandsItsFrameToPaintPrt) {
  HWND printer = Child(kPrinterBitmapClass, 7200, 10, 10, 200, 150);
  SendMessageA(printer, WM_USER, 0, LPARAM(&sheet_));
  Capture(printer);
  EXPECT_TRUE(g_paints.empty());  // nothing of its own without the picture library
  sheet_.resourceLibrary = language_;
  sheet_.pfnPaintPrt = RecordPaintPrt;
  sheet_.pfnManagePal = RecordManagePal;
  sheet_.printerConfig.words[0] = 0x0C00;
  // The sheet is attached again now that it has the functions, and this is what brings the first
  // palette message.
  SendMessageA(printer, WM_USER, 0, LPARAM(&sheet_));
  EXPECT_EQ(g_palettes, std::vector<UINT>{WM_QUERYNEWPALETTE});
  InvalidateRect(printer, nullptr, TRUE);
  Capture(printer);
  ASSERT_EQ(g_paints.size(), 1u);
  const PaintCall& p = g_paints[0];
  EXPECT_EQ(p.resources, language_);
  EXPECT_EQ(p.pictures, language_);
  EXPECT_EQ(p.left, 2);  // inside the etched edge
  // The edge takes 2 pixels on each side, which leaves 196. The height is taken from the call,
  // because the space above the picture is only known to be more than the edge.
  int w = 200 - 4, h = p.height;
  EXPECT_EQ(p.width, w);
  EXPECT_GT(p.top, 2);
  EXPECT_EQ(p.top + h, 150 - 2);
  // A margin of one 64th and one 32nd is taken off with whole shifts: for 196 that is 3 and 6,
  // leaving 187.
  EXPECT_EQ(p.pictureWidth, w - (w >> 6) - (w >> 5));
  EXPECT_EQ(p.pictureHeight, h - (h >> 6) - (h >> 5));
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  EXPECT_EQ(p.scale, 100);
  EXPECT_EQ(p.colours, 128);
  EXPECT_EQ(p.flags, 0);
  EXPECT_EQ(p.config, sheet_.printerConfig.words);
  // Destroyed here rather than by the teardown, so that the palette message of the destruction can
  // be checked.
  DestroyWindow(printer);
  EXPECT_EQ(g_palettes.back(), UINT(WM_DESTROY));
}

// With the picture library itself: a drawer more for each installed optional source.
TEST_F(CustomControlsTest, ThePictureLibraryDrawsThePrinterWithItsOptions) {
  HMODULE pictures = LoadLibraryA((std::string(standin::kDriverFolder) + "\\ZBQRN4BT.DLL").c_str());
  ASSERT_NE(pictures, nullptr);
  sheet_.resourceLibrary = language_;
  sheet_.pfnPaintPrt = reinterpret_cast<PFN_PaintPrt>(reinterpret_cast<void*>(GetProcAddress(pictures, "PaintPrt")));
  sheet_.pfnManagePal = reinterpret_cast<PFN_ManagePal>(reinterpret_cast<void*>(GetProcAddress(pictures, "ManagePal")));
  ASSERT_TRUE(sheet_.pfnPaintPrt && sheet_.pfnManagePal);
  HWND printer = Child(kPrinterBitmapClass, 7200, 10, 10, 200, 150);
  SendMessageA(printer, WM_USER, 0, LPARAM(&sheet_));
  // Compares the full 32 bits, so the unused top byte has to be 0.
  auto grey = [](uint32_t p) { return p == 0xB4B4B4; };
  InvalidateRect(printer, nullptr, TRUE);
  int none = Count(Capture(printer), grey);
  sheet_.printerConfig.words[0] = 0x0405;  // two optional trays and the duplex unit
  // No message hands the sheet over again, so the control has to read the options anew when it
  // paints.
  InvalidateRect(printer, nullptr, TRUE);
  int two = Count(Capture(printer), grey);
  Save(printer, "printer_picture");
  EXPECT_EQ(none, 0);
  EXPECT_GT(two, 0);
  // The control calls the palette function while it is destroyed, so this has to come before the
  // picture library is freed.
  DestroyWindow(printer);
  FreeLibrary(pictures);
}

TEST_F(CustomControlsTest, TheTabStripSelectsShowsAndRefusesAFifthTab) {
  HWND strip = Child(kTabClass, 7300, 10, 10, 360, 200, kTabStyleSelectable);
  const int captions[] = {7301, 7302, 7303, 7304, 7305};
  for (int id : captions) Child("Static", id, 0, 0, 10, 10, 0, ("Tab " + std::to_string(id - 7300)).c_str());
  HWND a = Child("Button", 7401, 20, 20, 60, 20), b = Child("Button", 7402, 20, 50, 60, 20);
  // Each list starts with the number of control ids that follow it.
  WORD first[] = {1, 7401}, second[] = {1, 7402}, none[] = {0};
  SendMessageA(strip, WM_USER + 1, 7301, LPARAM(first));
  SendMessageA(strip, WM_USER + 1, 7302, LPARAM(second));
  SendMessageA(strip, WM_USER + 1, 7303, LPARAM(none));
  SendMessageA(strip, WM_USER + 1, 7304, LPARAM(none));
  SendMessageA(strip, WM_USER + 1, 7305, LPARAM(none));  // a fifth: refused
  // The first tab added is the selected one, so its button shows and the button of the second is
  // hidden at once.
  EXPECT_TRUE(IsWindowVisible(a));
  EXPECT_FALSE(IsWindowVisible(b));
  InvalidateRect(strip, nullptr, TRUE);
  Save(strip, "tabs");
  {
    // The body's double shadow line runs down its right edge.
    auto image = Capture(strip);
    COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    // Swaps red and blue to turn the COLORREF into the order of the captured pixels.
    uint32_t rgb = ((shadow & 0xFF) << 16) | (shadow & 0xFF00) | ((shadow >> 16) & 0xFF);
    EXPECT_EQ(image.pixels[20 * image.width + image.width - 1], rgb);
  }
  // Each caption sits 8 pixels inside its tab along the strip's bottom edge.
  RECT c1 = Rect(GetDlgItem(parent_, 7301), parent_), c2 = Rect(GetDlgItem(parent_, 7302), parent_);
  EXPECT_EQ(c1.left, 10 + 8);
  // Between two captions lie the 8 pixels at the end of the first tab, the 8 at the start of the
  // second and 1 between the tabs.
  EXPECT_EQ(c2.left, c1.right + 16 + 1);
  RECT c5 = Rect(GetDlgItem(parent_, 7305), parent_);
  EXPECT_EQ(c5.left, 0);  // the refused tab's caption was not moved
  auto click = [&](const RECT& caption) {
    // The rectangles are in the parent's coordinates and the strip stands at 10, 10, so 10 is
    // taken off for its own; the 2 puts the point inside the caption.
    SendMessageA(strip, WM_LBUTTONUP, 0, MAKELPARAM(caption.left - 10 + 2, caption.top - 10 + 2));
  };
  click(c1);  // already selected: no command
  EXPECT_TRUE(g_commands.empty());
  // Hidden while its tab is not selected, the control stays hidden when the tab comes.
  SendMessageA(strip, WM_USER + 3, 7302, MAKELPARAM(0, 7402));
  click(c2);
  ASSERT_EQ(g_commands.size(), 1u);
  EXPECT_EQ(g_commands[0].wParam, 7302u);
  EXPECT_FALSE(IsWindowVisible(a));
  EXPECT_FALSE(IsWindowVisible(b));
  SendMessageA(strip, WM_USER + 3, 7302, MAKELPARAM(5, 7402));
  EXPECT_TRUE(IsWindowVisible(b));
  // A disabled tab is selected by a click, without a command.
  SendMessageA(strip, WM_USER + 5, 7301, 0);
  click(c1);
  EXPECT_EQ(g_commands.size(), 1u);
  EXPECT_TRUE(IsWindowVisible(a));
  Save(strip, "tabs_disabled");
  // Beyond the tabs: nothing.
  SendMessageA(strip, WM_LBUTTONUP, 0, MAKELPARAM(355, 195));
  EXPECT_EQ(g_commands.size(), 1u);
}

// Gives the tests a ready paper preview and a way to measure the red page numbers. Cells are told
// apart by the width of their number, since a 1 is narrower than the other digits.
class PaperPreviewTest : public CustomControlsTest {
 protected:
  // Letter in the paper description's 1/1200 inch.
  HWND Preview(WPARAM layout, WORD orientation, bool borders = false, LONG width = 10200, LONG height = 13200,
               int x = 20) {
    // Letter is 8.5 x 11 inches, which makes 10200 x 13200 in this unit. The control takes one
    // value per message and is invalidated once at the end, so the next capture shows them
    // together.
    HWND w = Child(kPaperClass, 5107, x, 20, 180, 230);
    SendMessageA(w, WM_USER, layout, 0);
    SendMessageA(w, WM_USER + 1, orientation, 0);
    SendMessageA(w, WM_USER + 2, borders, 0);
    SendMessageA(w, WM_USER + 9, 0, width);
    SendMessageA(w, WM_USER + 10, 0, height);
    InvalidateRect(w, nullptr, TRUE);
    return w;
  }
  // The width of the red ink within each cell's box; the cell with the narrowest holds 1.
  static int RedWidth(const standin::WindowImage& image, RECT box) {
    // left starts at the image width and right at -1, so a box without red gives 0. Both edge
    // columns count: red in columns 10 to 12 is 3 wide.
    int left = image.width, right = -1;
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.right; ++x)
        if (Red(image.pixels[y * image.width + x])) left = std::min(left, x), right = std::max(right, x);
    return right < 0 ? 0 : right - left + 1;
  }
};

TEST_F(PaperPreviewTest, LayoutsPastTheTableTakeOnePageAndNumbersShowOnlyForMany) {
  for (WORD orientation : {1, 2}) {
    for (WPARAM layout = 0; layout <= 8; ++layout) {
      HWND w = Preview(layout, orientation, true);
      auto image = Capture(w);
      if (layout == 7 || layout == 1) Save(w, "paper_layout" + std::to_string(layout) + "_" + std::to_string(orientation));
      EXPECT_EQ(Count(image, Red) > 0, layout >= 1 && layout <= 7) << layout << " " << orientation;
      DestroyWindow(w);
    }
    // The layout past the table has borders turned on and the single page has not, yet the pixels
    // must match, so borders play no part with one page.
    HWND one = Preview(0, orientation), past = Preview(8, orientation, true, 10200, 13200, 210);
    EXPECT_EQ(Capture(one).pixels, Capture(past).pixels);
    DestroyWindow(one);
    DestroyWindow(past);
  }
}

TEST_F(PaperPreviewTest, TurnedPagesAreNumberedFromTheBottomUp) {
  // Layout 1 on a portrait sheet: one column of two turned pages.
  HWND w = Preview(1, 1);
  auto image = Capture(w);
  // The sheet leaves 6 pixels at the top and 6 at the bottom, so for a control 230 high the second
  // row starts at 6 + 109 = 115.
  int half = 6 + (image.height - 12) / 2;
  int upper = RedWidth(image, {0, 0, image.width, half}), lower = RedWidth(image, {0, half, image.width, image.height});
  ASSERT_GT(upper, 0);
  ASSERT_GT(lower, 0);
  // The span of both numbers together is no wider than the wider one, so they stand in the same
  // columns, one above the other.
  EXPECT_EQ(RedWidth(image, {0, 0, image.width, image.height}), std::max(upper, lower));
  // Turned digits lie on their side: "1" is the thinner across the rows.
  int upperRows = 0, lowerRows = 0;
  for (int y = 0; y < image.height; ++y) {
    bool any = false;
    for (int x = 0; x < image.width; ++x) any |= Red(image.pixels[y * image.width + x]);
    (y < half ? upperRows : lowerRows) += any;
  }
  // A turned digit's width runs along the rows, so the lower number covering fewer of them is the
  // 1.
  EXPECT_LT(lowerRows, upperRows);
  DestroyWindow(w);
  // Across first on an unturned sheet of four: the top-left cell holds 1.
  w = Preview(3, 1);
  image = Capture(w);
  // Across, 6 pixels are left out once, and down, twice: 180 x 230 gives cells of 87 x 109.
  int cw = (image.width - 6) / 2, ch = (image.height - 12) / 2;
  int topLeft = RedWidth(image, {6, 6, 6 + cw, 6 + ch}), topRight = RedWidth(image, {6 + cw, 6, 6 + 2 * cw, 6 + ch});
  EXPECT_LT(topLeft, topRight);
  DestroyWindow(w);
}

TEST_F(PaperPreviewTest, APaperOfNoHeightDrawsNoWatermarkAndTinyCellsOnlyTheOutline) {
  WatermarkDefinition mark{};
  mark.notRead = sizeof mark;
  mark.id = 1;
  strcpy(mark.text, "CONFIDENTIAL");
  mark.font.lfHeight = -1440;
  strcpy(mark.font.lfFaceName, "Arial");
  mark.colour = 0;
  HWND plain = Preview(0, 1), marked = Preview(0, 1, false, 10200, 13200, 210);
  SendMessageA(marked, WM_USER + 8, 0, LPARAM(&mark));
  SendMessageA(marked, WM_USER + 11, 0, LPARAM(&mark));
  InvalidateRect(marked, nullptr, TRUE);
  // Compared before the height is taken away, so that the equal pictures further down cannot come
  // from a mark that was never drawn.
  EXPECT_GT(Count(Capture(marked), Dark), Count(Capture(plain), Dark));
  Save(marked, "paper_watermark");
  SendMessageA(marked, WM_USER + 10, 0, 0);
  SendMessageA(plain, WM_USER + 10, 0, 0);
  InvalidateRect(marked, nullptr, TRUE);
  InvalidateRect(plain, nullptr, TRUE);
  EXPECT_EQ(Capture(marked).pixels, Capture(plain).pixels);
  DestroyWindow(plain);
  DestroyWindow(marked);
  // Sixteen pages on a sheet a few pixels wide: cells of 0 leave the outline alone.
  HWND tiny = Child(kPaperClass, 5108, 0, 0, 14, 40);
  SendMessageA(tiny, WM_USER, 7, 0);
  SendMessageA(tiny, WM_USER + 1, 1, 0);
  SendMessageA(tiny, WM_USER + 2, 1, 0);
  auto image = Capture(tiny);
  // No red means that the page numbers are left out too. The control itself is destroyed by the
  // teardown, along with the parent.
  EXPECT_EQ(Count(image, Red), 0);
}

TEST_F(PaperPreviewTest, ThePreviewSizesItselfToThePaperInsideItsFrame) {
  Child("Static", kPaperFrameId, 10, 10, 240, 240);
  HWND w = Preview(0, 1);
  SendMessageA(w, WM_SIZE, 0, 0);
  RECT r = Rect(w, parent_);
  // Frame 200 x 200 inside the 20-pixel inset; Letter portrait: 200 high, 154 wide.
  EXPECT_EQ(r.bottom - r.top, 206);
  EXPECT_EQ(r.right - r.left, 154 + 6);
  EXPECT_EQ(r.top, 30 - 6);
  SendMessageA(w, WM_USER + 9, 0, 0);  // no width: left as it is
  // The move changes the size and so sends WM_SIZE, which would fit the control to the frame again
  // if the paper had a width.
  MoveWindow(w, 0, 0, 50, 50, TRUE);
  r = Rect(w, parent_);
  EXPECT_EQ(r.right, 50);
}

}  // namespace

namespace {

// The value must match exactly, top byte included, so blended pixels are left out.
bool Grey(uint32_t p) { return p == 0x7A7A7A; }

// The grey pixels' count and mean column.
std::pair<int, double> GreyColumns(const standin::WindowImage& image) {
  int n = 0;
  double sum = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (Grey(image.pixels[y * image.width + x])) ++n, sum += x;
  // Without a grey pixel the mean is 0 instead of a division by 0.
  return {n, n ? sum / n : 0};
}

TEST_F(PaperPreviewTest, AnEnvelopeShowsItsAddressesAndMirrorsWithinTheCell) {
  HWND lines = Preview(0, 2, false, 10200, 13200, 10), envelope = Preview(0, 2, false, 10200, 13200, 200);
  // The same paper, layout and orientation as the other control, so this message alone makes the
  // difference between text lines and addresses.
  SendMessageA(envelope, WM_USER + 6, 1, 0);
  InvalidateRect(envelope, nullptr, TRUE);
  auto text = GreyColumns(Capture(lines)), plain = GreyColumns(Capture(envelope));
  Save(envelope, "paper_envelope");
  EXPECT_GT(plain.first, 0);
  EXPECT_LT(plain.first, text.first / 2);  // six short lines and a stamp, not a page of text
  SendMessageA(envelope, WM_USER + 4, 1, 0);
  InvalidateRect(envelope, nullptr, TRUE);
  auto image = Capture(envelope);
  auto mirrored = GreyColumns(image);
  EXPECT_NEAR(mirrored.first, plain.first, 12);
  // The cell spans columns 6 to the right edge: mirrored means reflected about its middle.
  double middle = (6 + image.width) / 2.0;
  // For a control 180 wide the middle is 93, so a mean column of 60 must move to 126. Reflecting
  // about the middle of the whole control, 90, would give 120 and miss by more than the 3 allowed.
  EXPECT_NEAR(mirrored.second - middle, middle - plain.second, 3);
  DestroyWindow(lines);
  DestroyWindow(envelope);
}

}  // namespace
