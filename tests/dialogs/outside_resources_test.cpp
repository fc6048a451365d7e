// The pictures of the outside libraries, as the dialogs load them: every paper picture
// and the arrow of the Paper page in the language library, on the pure-green key, and the
// manual-duplex frame tables of the resource library ZBQRN4B1 with the pictures they name.
#include "support/machine.h"

#include <standin/system.h>
#include <win/gdi.h>
#include <win/images.h>
#include <win/kernel.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test copies a library into the simulated driver folder, loads it there by its driver path
// and checks the resources inside with the ordinary resource and GDI calls.
class OutsideResourcesTest : public zbtest::MachineTest {
 protected:
  // MapPath gives the host path the file is copied to, while LoadLibraryA gets the driver path
  // itself. A failed load is recorded and null still comes back, so callers assert on the handle
  // before using it, and they free the module.
  HMODULE Load(const char* file) {
    std::string folder = standin::kDriverFolder;
    fs::create_directories(standin::MapPath(std::string_view(folder)));
    fs::copy_file(zbtest::BinDir() + "/" + file, standin::MapPath(std::string_view(folder + "\\" + file)),
                  fs::copy_options::overwrite_existing);
    HMODULE module = LoadLibraryA((folder + "\\" + file).c_str());
    EXPECT_NE(module, nullptr) << file;
    return module;
  }
  // The colour of the picture's top-left pixel.
  static COLORREF Corner(HBITMAP bitmap) {
    // The picture may have another colour depth, so its corner is copied into a 32-bit section of
    // one pixel and read from there.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 1;
    info.bmiHeader.biHeight = -1;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP target = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC source = CreateCompatibleDC(nullptr), dc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldSource = SelectObject(source, bitmap), old = SelectObject(dc, target);
    BitBlt(dc, 0, 0, 1, 1, source, 0, 0, SRCCOPY);
    COLORREF c = GetPixel(dc, 0, 0);
    // Both bitmaps leave their contexts before anything is deleted, because a bitmap that is still
    // selected cannot be deleted, and the caller deletes the picture right afterwards.
    SelectObject(dc, old);
    SelectObject(source, oldSource);
    DeleteDC(dc);
    DeleteDC(source);
    DeleteObject(target);
    return c;
  }
};

TEST_F(OutsideResourcesTest, EveryPaperPictureLoadsOnTheGreenKey) {
  HMODULE language = Load("ZBQRN4DL.DLL");
  ASSERT_NE(language, nullptr);
  std::vector<WORD> ids = {5247};
  // The range holds 38 ids; the five skipped pairs leave 28, and 5247 makes the 29 expected below.
  for (WORD id = 5190; id <= 5227; ++id)
    if (!(id >= 5202 && id <= 5203) && !(id >= 5208 && id <= 5209) && !(id >= 5212 && id <= 5213) &&
        !(id >= 5220 && id <= 5221) && !(id >= 5224 && id <= 5225))
      ids.push_back(id);
  EXPECT_EQ(ids.size(), 29u);
  for (WORD id : ids) {
    HBITMAP bitmap = LoadBitmapW(language, MAKEINTRESOURCEW(id));
    ASSERT_NE(bitmap, nullptr) << id;
    EXPECT_EQ(Corner(bitmap), RGB(0, 255, 0)) << id;
    DeleteObject(bitmap);
  }
  FreeLibrary(language);
}

TEST_F(OutsideResourcesTest, TheManualDuplexFrameTablesNamePicturesOfTheLibrary) {
  HMODULE pictures = Load("ZBQRN4B1.DLL");
  ASSERT_NE(pictures, nullptr);
  for (WORD kind : {1, 2}) {
    // The tables are resources of type 300 named 1 and 2.
    HRSRC found = FindResourceW(pictures, MAKEINTRESOURCEW(kind), MAKEINTRESOURCEW(300));
    ASSERT_NE(found, nullptr) << kind;
    DWORD size = SizeofResource(pictures, found);
    ASSERT_GT(size, 0u);
    // An entry is three WORDs, 6 bytes: a picture id, a value above zero and the entry's own
    // index. Entry 2 therefore starts at word 6 and must hold 2 in word 8.
    EXPECT_EQ(size % 6, 0u);
    const auto* entries = static_cast<const WORD*>(LockResource(LoadResource(pictures, found)));
    for (DWORD i = 0; i < size / 6; ++i) {
      HBITMAP bitmap = LoadBitmapW(pictures, MAKEINTRESOURCEW(entries[3 * i]));
      EXPECT_NE(bitmap, nullptr) << kind << " " << i;
      EXPECT_GT(entries[3 * i + 1], 0) << kind << " " << i;
      EXPECT_EQ(entries[3 * i + 2], i) << kind;
      if (bitmap) DeleteObject(bitmap);
    }
  }
  EXPECT_EQ(FindResourceW(pictures, MAKEINTRESOURCEW(3), MAKEINTRESOURCEW(300)), nullptr);
  FreeLibrary(pictures);
}

}  // namespace
