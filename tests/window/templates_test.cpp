// Templates and images are read within their resource: cut or inflated ones are refused
// (DialogBoxParam -1, CreateDialogParam and LoadIcon null) and leave no window behind.
#include "fixture_dialog.h"

#include <win/gdi.h>
#include <win/images.h>

#include <cstring>

using namespace zbtest;

namespace {

// Damages copies of the fixture's dialog, icon and bitmap resources, one fault to a variant, and
// checks that the loading functions refuse them. Each test reads the good bytes, builds a list of
// variants, and puts each variant in a module of its own through LoadFixtureWith before loading it
// from there. The good resource is loaded as well, so a refusal can be put down to the damage.
// Offsets in the edits are byte positions in the dialog, icon-group and bitmap headers.
class TemplatesTest : public WindowTest {};

int g_initDialogs = 0;

// Counts WM_INITDIALOG, so a count of 0 shows that no dialog got as far as being set up.
INT_PTR CALLBACK CountingProc(HWND, UINT m, WPARAM, LPARAM) {
  if (m == WM_INITDIALOG) ++g_initDialogs;
  return FALSE;
}

// Copies two bytes with no check of the range, so at + 2 must not pass the end of bytes; memcpy
// allows an unaligned position.
void SetWord(std::vector<BYTE>& bytes, size_t at, WORD v) { memcpy(bytes.data() + at, &v, 2); }

TEST_F(TemplatesTest, CutAndInflatedTemplatesAreRefused) {
  HMODULE fixture = LoadFixture();
  std::vector<BYTE> good = FixtureResource(fixture, 5, 100);
  ASSERT_GT(good.size(), 200u);
  // Where the head, the names and the font end, and the first item begins.
  size_t headEnd = sizeof(DLGTEMPLATEEX);
  struct Variant {
    const char* what;
    std::vector<BYTE> bytes;
  };
  std::vector<Variant> variants;
  // The cuts run from an empty resource, through the head and just past it, to one byte short of
  // the whole, so that the end falls in different parts of the template.
  for (size_t cut : {size_t(0), size_t(3), headEnd - 1, headEnd + 3, size_t(60), size_t(90), good.size() - 1})
    variants.push_back({"cut", std::vector<BYTE>(good.begin(), good.begin() + long(cut))});
  std::vector<BYTE> inflated = good;
  SetWord(inflated, offsetof(DLGTEMPLATEEX, cDlgItems), 0xFFFF);
  variants.push_back({"item count past the end", inflated});
  std::vector<BYTE> oneMore = good;
  WORD count;
  memcpy(&count, good.data() + offsetof(DLGTEMPLATEEX, cDlgItems), 2);
  SetWord(oneMore, offsetof(DLGTEMPLATEEX, cDlgItems), WORD(count + 1));
  variants.push_back({"one item more than there is", oneMore});
  std::vector<BYTE> version = good;
  SetWord(version, 0, 2);
  variants.push_back({"another version of the extended form", version});
  std::vector<BYTE> unterminated(good.begin(), good.begin() + long(headEnd) + 6);
  unterminated.insert(unterminated.end(), {'F', 0, 'i', 0, 'x', 0});  // a title without its end
  variants.push_back({"a text without its end", unterminated});
  // A control whose class atom names no class: the dialog made so far goes.
  std::vector<BYTE> unknownClass = good;
  // Looks for the word 0xFFFF followed by 0x0082: the mark of a class given by atom, then the atom
  // of the static control. Steps of 2 follow the template's 16-bit units, and i + 4 keeps the
  // reads within the bytes.
  for (size_t i = headEnd; i + 4 <= unknownClass.size(); i += 2)
    if (unknownClass[i] == 0xFF && unknownClass[i + 1] == 0xFF && unknownClass[i + 2] == 0x82 &&
        unknownClass[i + 3] == 0) {
      unknownClass[i + 2] = 0x99;  // the first static's class
      break;
    }
  variants.push_back({"an unknown control class", unknownClass});

  for (size_t i = 0; i < variants.size(); ++i) {
    SCOPED_TRACE(variants[i].what);
    // Each variant in a module of its own, beside the whole template.
    HMODULE broken = LoadFixtureWith("DIALOG" + std::to_string(i) + ".DLL", {{5, 100, good}, {5, 500, variants[i].bytes}});
    ASSERT_NE(broken, nullptr);
    // The control class is registered with this module as its instance, so that a refusal below is
    // not due to a missing class and the whole template can still make its dialog.
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = broken;
    wc.lpszClassName = u"ZbFixtureControl";
    ASSERT_NE(RegisterClassW(&wc), 0);
    g_initDialogs = 0;
    EXPECT_EQ(DialogBoxParamW(broken, MAKEINTRESOURCEW(500), nullptr, CountingProc, 0), -1);
    EXPECT_EQ(CreateDialogParamW(broken, MAKEINTRESOURCEW(500), nullptr, CountingProc, 0), nullptr);
    // Neither call may send WM_INITDIALOG, and no window may remain, even where the fault turns up
    // after the dialog window has been made.
    EXPECT_EQ(g_initDialogs, 0);
    EXPECT_EQ(standin::LiveWindows(), 0u);
    // The whole template of the same module makes its dialog.
    HWND whole = CreateDialogParamW(broken, MAKEINTRESOURCEW(100), nullptr, CountingProc, 0);
    EXPECT_NE(whole, nullptr);
    // The dialog goes first because a class cannot be unregistered while windows of it exist.
    DestroyWindow(whole);
    EXPECT_TRUE(UnregisterClassW(u"ZbFixtureControl", broken));
  }
  EXPECT_EQ(DialogBoxParamW(fixture, MAKEINTRESOURCEW(4242), nullptr, CountingProc, 0), -1);
}

TEST_F(TemplatesTest, CutAndInflatedIconsAreRefused) {
  HMODULE fixture = LoadFixture();
  std::vector<BYTE> group = FixtureResource(fixture, RT_GROUP_ICON_TYPE, 200);
  ASSERT_EQ(group.size(), sizeof(GRPICONDIR) + 2 * sizeof(GRPICONDIRENTRY));
  std::vector<BYTE> small = FixtureResource(fixture, RT_ICON_TYPE, 1);
  std::vector<BYTE> large = FixtureResource(fixture, RT_ICON_TYPE, 2);
  ASSERT_FALSE(large.empty());
  HICON icon = LoadIconW(fixture, MAKEINTRESOURCEW(200));
  EXPECT_NE(icon, nullptr);
  EXPECT_EQ(LoadIconW(fixture, MAKEINTRESOURCEW(200)), icon);  // shared

  struct Variant {
    const char* what;
    std::vector<BYTE> group;
    std::vector<BYTE> image;  // the image the group's best entry names
  };
  // Returns an edited copy of the large image and leaves the original whole for the next variant.
  auto header = [&](auto edit) {
    std::vector<BYTE> image = large;
    edit(image);
    return image;
  };
  std::vector<BYTE> countPastEnd = group;
  // Offset 4 of the group is its entry count: 9 are claimed where 2 are held.
  SetWord(countPastEnd, 4, 9);
  std::vector<BYTE> cursorGroup = group;
  // Offset 2 of the group is its type: 1 for icons, 2 for cursors.
  SetWord(cursorGroup, 2, 2);
  // In the image edits, offset 0 is the header's size, 4 and 8 are width and height, 12 the
  // planes, 14 the bits a pixel and 32 the number of colours used.
  std::vector<Variant> variants = {
      {"a group directory cut short", std::vector<BYTE>(group.begin(), group.begin() + 10), large},
      {"more entries than the group holds", countPastEnd, large},
      {"a cursor group for an icon", cursorGroup, large},
      {"an image cut in its bits", group, std::vector<BYTE>(large.begin(), large.end() - 1)},
      {"an image cut in its header", group, std::vector<BYTE>(large.begin(), large.begin() + 20)},
      {"an image of two planes", group, header([](std::vector<BYTE>& b) { SetWord(b, 12, 2); })},
      {"an image of 3 bits a pixel", group, header([](std::vector<BYTE>& b) { SetWord(b, 14, 3); })},
      {"an image of no width", group, header([](std::vector<BYTE>& b) { memset(b.data() + 4, 0, 4); })},
      {"an image taller than its bits", group, header([](std::vector<BYTE>& b) { b[8] = 0x80; })},
      {"a header size past the image", group, header([](std::vector<BYTE>& b) { b[0] = 0xFF; b[1] = 0xFF; })},
      {"a colour table past the image", group,
       header([](std::vector<BYTE>& b) { memset(b.data() + 32, 0xFF, 4); })},
  };
  for (size_t i = 0; i < variants.size(); ++i) {
    SCOPED_TRACE(variants[i].what);
    // The small image stays whole, so a load that fell back to it instead of refusing would show
    // up.
    std::vector<standin::ResourceItem> items = {{RT_GROUP_ICON_TYPE, 200, variants[i].group},
                                                {RT_ICON_TYPE, 1, small},
                                                {RT_ICON_TYPE, 2, variants[i].image}};
    HMODULE broken = LoadFixtureWith("ICON" + std::to_string(i) + ".DLL", items);
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(LoadIconW(broken, MAKEINTRESOURCEW(200)), nullptr);
    EXPECT_EQ(LoadImageW(broken, MAKEINTRESOURCEW(200), IMAGE_ICON, 32, 32, 0), nullptr);
  }
  // The small image alone still loads when asked for.
  HANDLE smallIcon = LoadImageW(fixture, MAKEINTRESOURCEW(200), IMAGE_ICON, 16, 16, 0);
  EXPECT_NE(smallIcon, nullptr);
  // Loaded without LR_SHARED, the icon belongs to the caller; the second call gets a handle
  // already destroyed and must fail.
  EXPECT_TRUE(DestroyIcon(static_cast<HICON>(smallIcon)));
  EXPECT_FALSE(DestroyIcon(static_cast<HICON>(smallIcon)));
}

TEST_F(TemplatesTest, BitmapsLoadInTheirOwnFormatAndCutOrInflatedOnesAreRefused) {
  HMODULE fixture = LoadFixture();
  HBITMAP bitmap = LoadBitmapW(fixture, MAKEINTRESOURCEW(300));
  ASSERT_NE(bitmap, nullptr);
  BITMAP info{};
  ASSERT_EQ(GetObjectW(bitmap, sizeof info, &info), int(sizeof info));
  EXPECT_EQ(info.bmWidth, 16);
  EXPECT_EQ(info.bmHeight, 8);
  EXPECT_EQ(info.bmPlanes, 1);
  // The bitmap keeps its 4 bits a pixel and is not converted to the screen's depth.
  EXPECT_EQ(info.bmBitsPixel, 4);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RGBQUAD colors[16];
  EXPECT_EQ(GetDIBColorTable(dc, 0, 16, colors), 16u);
  EXPECT_EQ(colors[9].rgbRed, 255);  // the fixture's palette: entry 9 is red
  EXPECT_EQ(colors[9].rgbGreen, 0);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
  HANDLE image = LoadImageW(fixture, MAKEINTRESOURCEW(300), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
  EXPECT_NE(image, nullptr);
  DeleteObject(image);

  std::vector<BYTE> good = FixtureResource(fixture, RT_BITMAP_TYPE, 300);
  // A header of 40 bytes, 16 colours of 4 bytes, and 8 rows of 8 bytes, since 16 pixels of 4 bits
  // fill 8 bytes: 168 in all.
  ASSERT_EQ(good.size(), 40u + 16 * 4 + 8 * 8);
  auto edited = [&](auto edit) {
    std::vector<BYTE> b = good;
    edit(b);
    return b;
  };
  auto setDword = [](std::vector<BYTE>& b, size_t at, DWORD v) { memcpy(b.data() + at, &v, 4); };
  // The cut at 40 + 32 leaves 8 of the 16 colours. 300 colours exceed the 16 that 4 bits can name,
  // a header size of 200 exceeds the 168 bytes there are, and 0x7FFFFFFF rows of 8 bytes give a
  // size that does not fit in 32 bits.
  struct Variant {
    const char* what;
    std::vector<BYTE> bytes;
  } variants[] = {
      {"a header cut short", std::vector<BYTE>(good.begin(), good.begin() + 20)},
      {"a colour table cut short", std::vector<BYTE>(good.begin(), good.begin() + 40 + 32)},
      {"bits one byte short", std::vector<BYTE>(good.begin(), good.end() - 1)},
      {"two planes", edited([](std::vector<BYTE>& b) { SetWord(b, 12, 2); })},
      {"3 bits a pixel", edited([](std::vector<BYTE>& b) { SetWord(b, 14, 3); })},
      {"an unknown compression", edited([&](std::vector<BYTE>& b) { setDword(b, 16, 5); })},
      {"more colours than the depth has", edited([&](std::vector<BYTE>& b) { setDword(b, 32, 300); })},
      {"no width", edited([&](std::vector<BYTE>& b) { setDword(b, 4, 0); })},
      {"a height past the bits", edited([&](std::vector<BYTE>& b) { setDword(b, 8, 0x7FFFFFFF); })},
      {"a header size past the resource", edited([&](std::vector<BYTE>& b) { setDword(b, 0, 200); })},
  };
  for (size_t i = 0; i < std::size(variants); ++i) {
    SCOPED_TRACE(variants[i].what);
    HMODULE broken = LoadFixtureWith("BITMAP" + std::to_string(i) + ".DLL", {{RT_BITMAP_TYPE, 300, variants[i].bytes}});
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(LoadBitmapW(broken, MAKEINTRESOURCEW(300)), nullptr);
    EXPECT_EQ(LoadImageW(broken, MAKEINTRESOURCEW(300), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION), nullptr);
  }
}

}  // namespace
