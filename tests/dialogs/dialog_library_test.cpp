// The dialog library as the interface library meets it: loaded from a folder with the
// language library beside it (and refusing to load without it), its tray-name ids and
// its translated strings.
#include "support/machine.h"

#include <common/dialog_exports.h>
#include <standin/system.h>
#include <win/gdi.h>
#include <win/kernel.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Each test builds its own state: Install puts the files in a folder, the Load without arguments
// loads them and looks up two exports, and the Load with arguments calls one of those exports, so
// the first must run before the second.
class DialogLibraryTest : public zbtest::MachineTest {
 protected:
  // Copies the built files into a folder of the machine; returns the dialog library's path.
  std::string Install(const std::string& folder, bool withLanguageLibrary) {
    // The test names folders as the machine sees them, while std::filesystem works on the host, so
    // each path goes through MapPath first.
    fs::create_directories(standin::MapPath(std::string_view(folder)));
    for (const char* file : {"ZBQRN4DU.DLL", "ZBQRN4DL.DLL"}) {
      // Skipping only leaves the file uncopied; one put there by an earlier Install into the same
      // folder stays.
      if (!withLanguageLibrary && std::string(file) == "ZBQRN4DL.DLL") continue;
      // Overwriting lets a test install into the same folder twice; without it copy_file fails on
      // a file that is already there.
      fs::copy_file(zbtest::BinDir() + "/" + file, standin::MapPath(std::string_view(folder + "\\" + file)),
                    fs::copy_options::overwrite_existing);
    }
    return folder + "\\ZBQRN4DU.DLL";
  }
  void Load() {
    library_ = LoadLibraryA(Install(standin::kDriverFolder, true).c_str());
    ASSERT_NE(library_, nullptr);
    getTrayId_ = reinterpret_cast<PFN_GetTrayID>(reinterpret_cast<void*>(GetProcAddress(library_, "GetTrayID")));
    loadString_ = reinterpret_cast<PFN_LoadXlatedString>(
        reinterpret_cast<void*>(GetProcAddress(library_, "LoadXlatedString")));
    ASSERT_TRUE(getTrayId_ && loadString_);
  }
  void TearDown() override {
    // The library is freed before the base class takes the machine down. The handle stays null in
    // tests that call LoadLibraryA themselves.
    if (library_) FreeLibrary(library_);
    MachineTest::TearDown();
  }
  // Returns the length without the terminator, or 0. With flag 0 the id is translated through the
  // library's pairs, with flag 1 it is the language library's own: (0, 1014) and (1, 6120) give
  // the same text.
  int Load(DWORD flag, WORD id, char* buffer, WORD size) {
    XlatedRequest request{};
    request.recordSize = sizeof request;
    request.flag = flag;
    request.id = id;
    request.buffer = buffer;
    request.bufferSize = size;
    return loadString_(&request);
  }

  HMODULE library_ = nullptr;
  PFN_GetTrayID getTrayId_ = nullptr;
  PFN_LoadXlatedString loadString_ = nullptr;
};

TEST_F(DialogLibraryTest, TheLoadFailsWithoutTheLanguageLibrary) {
  std::string path = Install("C:\\Program Files\\Zembrik", false);
  // Cleared so that the code checked below comes from this load and not from an earlier call.
  SetLastError(0);
  EXPECT_EQ(LoadLibraryA(path.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_DLL_INIT_FAILED));
  // The language library is looked for beside the dialog library, not elsewhere.
  Install(standin::kDriverFolder, true);
  EXPECT_EQ(LoadLibraryA(path.c_str()), nullptr);
  // Only the missing file is added and the path stays the same, so the load that now succeeds
  // shows what the earlier ones lacked.
  Install("C:\\Program Files\\Zembrik", true);
  HMODULE loaded = LoadLibraryA(path.c_str());
  EXPECT_NE(loaded, nullptr);
  if (loaded) FreeLibrary(loaded);
}

TEST_F(DialogLibraryTest, APathTooLongForTheLibrarysNameBufferFailsTheLoad) {
  // The library reads its own path into 128 characters: 127 and the terminator.
  std::string fits = "C:\\" + std::string(111, 'a');      // 3 + 111 + 1 + 12 = 127
  // One letter more makes 3 + 112 + 1 + 12 = 128 characters, which leaves no room for the
  // terminator.
  std::string tooLong = "C:\\" + std::string(112, 'a');
  HMODULE loaded = LoadLibraryA(Install(fits, true).c_str());
  EXPECT_NE(loaded, nullptr);
  if (loaded) FreeLibrary(loaded);
  // Both libraries are in place here, so the length alone makes the load fail.
  EXPECT_EQ(LoadLibraryA(Install(tooLong, true).c_str()), nullptr);
}

TEST_F(DialogLibraryTest, TrayIdsByTheTraysIndex) {
  Load();
  // The ids don't simply rise with the index: 3 to 7 give 6094, 6095, 6093, 6097, 6096, and the
  // last lies outside the run, so base plus index would be wrong.
  const WORD expected[] = {6090, 6091, 6092, 6094, 6095, 6093, 6097, 6096, 6098, 6099, 6100, 6101, 6102, 6103, 6257};
  for (WORD index = 0; index < 15; ++index) EXPECT_EQ(getTrayId_(index), expected[index]) << "index " << index;
  // 15 is the first index past the list and 0xFFFF the highest a WORD holds.
  EXPECT_EQ(getTrayId_(15), 0);
  EXPECT_EQ(getTrayId_(0xFFFF), 0);
}

TEST_F(DialogLibraryTest, TranslatedStrings) {
  Load();
  char text[64];
  struct Case {
    DWORD flag;
    WORD id;
    const char* expected;
  } cases[] = {
      {0, 1014, "Japanese postcard"},  // 6120
      {0, 1015, "B4 (JIS)"},           // 6118
      {0, 1000, "Letter"},
      {0, 1024, "Oficio"},
      {1, 6093, "Envelope feeder"},  // an id of the language library itself
      {1, 6120, "Japanese postcard"},
  };
  for (const Case& c : cases) {
    // With no zero byte left in the buffer, the comparison below passes only if the library writes
    // the terminator itself.
    memset(text, 'x', sizeof text);
    EXPECT_EQ(Load(c.flag, c.id, text, sizeof text), int(strlen(c.expected))) << c.id;
    EXPECT_STREQ(text, c.expected);
  }
  // No pair, no id, no such string: 0, and a missing pair leaves the buffer alone.
  memset(text, 'x', sizeof text);
  EXPECT_EQ(Load(0, 999, text, sizeof text), 0);
  EXPECT_EQ(text[0], 'x');
  EXPECT_EQ(Load(0, 3000, text, sizeof text), 0);
  EXPECT_EQ(Load(0, 0, text, sizeof text), 0);
  EXPECT_EQ(Load(1, 0, text, sizeof text), 0);
  EXPECT_EQ(Load(1, 999, text, sizeof text), 0);
  EXPECT_EQ(Load(0, 1006, text, sizeof text), int(strlen("Envelope Monarch")));
}

TEST_F(DialogLibraryTest, AStringIsCutToTheBufferAndAMissingBufferGetsNothing) {
  Load();
  char text[8];
  memset(text, 'x', sizeof text);
  // The size counts the terminator: 5 gives four characters and a zero at text[4], and text[5] is
  // the first byte that must stay untouched.
  EXPECT_EQ(Load(0, 1014, text, 5), 4);
  EXPECT_STREQ(text, "Japa");
  EXPECT_EQ(text[5], 'x');
  // Room for the terminator alone: an empty string is written and its length, 0, returned.
  EXPECT_EQ(Load(0, 1014, text, 1), 0);
  EXPECT_EQ(text[0], 0);
  // Filled again because the call before set text[0] to zero, and a size of 0 must write nothing
  // at all.
  memset(text, 'x', sizeof text);
  EXPECT_EQ(Load(0, 1014, text, 0), 0);
  EXPECT_EQ(text[0], 'x');
  EXPECT_EQ(Load(0, 1014, nullptr, 64), 0);
  EXPECT_EQ(loadString_(nullptr), 0);
}

TEST_F(DialogLibraryTest, TranslatedResourcesAreTheLanguageLibrarysBitmaps) {
  Load();
  auto load = reinterpret_cast<PFN_LoadXlatedResource>(
      reinterpret_cast<void*>(GetProcAddress(library_, "LoadXlatedResource")));
  auto size = reinterpret_cast<PFN_GetSizeofXlatedResource>(
      reinterpret_cast<void*>(GetProcAddress(library_, "GetSizeofXlatedResource")));
  ASSERT_TRUE(load && size);
  // Loading the dialog library has already brought this one in. GetModuleHandleA adds no
  // reference, so the handle is not freed here.
  HMODULE language = GetModuleHandleA("ZBQRN4DL.DLL");
  ASSERT_NE(language, nullptr);
  auto request = [](DWORD flag, WORD id, DWORD type) {
    XlatedResourceRequest r{};
    r.recordSize = sizeof r;
    r.flag = flag;
    r.id = id;
    r.type = type;
    return r;
  };
  for (WORD logical : {10000, 10001, 10002}) {
    // The driver's ids pair with the library's in order: 10001 gives 6602.
    WORD id = WORD(6601 + (logical - 10000));
    HRSRC own = FindResourceW(language, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(2));
    ASSERT_NE(own, nullptr) << id;
    const BYTE* expected = static_cast<const BYTE*>(LockResource(LoadResource(language, own)));
    DWORD bytes = SizeofResource(language, own);
    XlatedResourceRequest r = request(0, logical, 2);
    EXPECT_EQ(size(&r), bytes) << logical;
    HGLOBAL loaded = load(&r);
    ASSERT_NE(loaded, nullptr) << logical;
    const BYTE* got = static_cast<const BYTE*>(LockResource(loaded));
    EXPECT_EQ(memcmp(got, expected, bytes), 0) << logical;
    // A DIB the driver takes: a 40-byte header with only size, extent, planes and depth,
    // two colours, and rows padded to four bytes.
    BITMAPINFOHEADER h;
    memcpy(&h, got, sizeof h);
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, 1);
    EXPECT_EQ(h.biCompression | h.biSizeImage | h.biClrUsed | h.biClrImportant, 0u);
    // Header, two colours of four bytes, then the rows: a width of 33 takes (33 + 31) / 32 * 4 = 8
    // bytes a row.
    EXPECT_EQ(bytes, 40 + 8 + DWORD((h.biWidth + 31) / 32 * 4 * h.biHeight)) << logical;
    // The same bitmap by its own id.
    r = request(1, id, 2);
    // The handle itself must match, not just the bytes: both ids lead to one resource.
    EXPECT_EQ(load(&r), loaded);
  }
  struct Case {
    const char* what;
    DWORD flag;
    WORD id;
    DWORD type;
  } absent[] = {
      {"a wrong type", 0, 10001, 5}, {"no type", 0, 10001, 0},       {"an id without a pair", 0, 999, 2},
      {"an instruction line", 0, 3000, 2}, {"a driver id taken as is", 1, 10000, 2}, {"no id", 1, 0, 2},
      {"a type past 16 bits", 0, 10001, 0x10002},
  };
  // Both functions must refuse each request. The last has 2, the valid type, in its low 16 bits,
  // so cutting the type to a WORD would wrongly find the bitmap.
  for (const Case& c : absent) {
    XlatedResourceRequest r = request(c.flag, c.id, c.type);
    EXPECT_EQ(load(&r), nullptr) << c.what;
    EXPECT_EQ(size(&r), 0u) << c.what;
  }
  EXPECT_EQ(load(nullptr), nullptr);
  EXPECT_EQ(size(nullptr), 0u);
  // The record size is not looked at.
  XlatedResourceRequest odd = request(0, 10002, 2);
  odd.recordSize = 3;
  EXPECT_NE(size(&odd), 0u);
}

TEST_F(DialogLibraryTest, TheDriverVersionTextHasOneName) {
  Load();
  char text[1024];
  // Stops the test on failure, since text is not initialized and would be read below.
  ASSERT_GT(Load(0, 21, text, sizeof text), 0);
  std::string format = text;
  EXPECT_EQ(format.find("%s"), format.rfind("%s"));
  // The comparison above also holds when there is no %s, as both searches then return npos; this
  // rules that out.
  ASSERT_NE(format.find("%s"), std::string::npos);
  EXPECT_EQ(format.find('%'), format.find("%s"));  // no other conversion
  EXPECT_GT(Load(0, 22, text, sizeof text), 0);
}

}  // namespace
