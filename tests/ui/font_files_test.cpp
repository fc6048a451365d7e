// The printer's installed-font files: names, record ids, replacement of a path, the move
// of the old printer-data list, the size limit, the listing and the find requests, and
// saving that never loses what was installed.
#include "ui_test.h"

#include <common/printer_data.h>
#include <standin/memory.h>
#include <standin/system.h>
#include <support/font_fixtures.h>
#include <ui/settings/fonts/font_files.h>
#include <ui/settings/tables/printer_data_table.h>
#include <win/files.h>
#include <win/spooler.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace zbtest {
namespace {

// Exercises the store of installed fonts against a printer called Office: tests write metrics
// files to a font folder, register them by path, then read the records back through the table
// functions or through find and list requests. The add and delete calls take the printer's name,
// while path lookups and table saves take the open handle, so the fixture adds the printer before
// opening it. Reading the records is itself a load followed by a save, and the migration test
// relies on that to move its old list.
constexpr char kPrinter[] = "Office";

class FontFilesTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    AddUiPrinter(kPrinter, "Zembrik XL 4500");
    printer_ = OpenTestPrinter(kPrinter);
    CreateDirectoryA("C:\\FONTS", nullptr);
  }

  // Writes the file and returns its full path, but registers nothing; a test must still pass the
  // path to an add function.
  std::string Install(const std::string& name, const std::string& bytes) {
    std::string path = "C:\\FONTS\\" + name;
    WriteMachineFile(path, bytes);
    return path;
  }
  // The soft-font records as {id, path}.
  std::vector<std::pair<WORD, std::string>> SoftFonts() {
    std::vector<std::pair<WORD, std::string>> records;
    // Loading also brings in a list still held in the printer data, so calling this helper is what
    // triggers the move in the migration test.
    PrinterDataTable* table = LoadSoftFontMetricsFile(kPrinter, printer_);
    for (WORD more = TableFirstRecord(table); more; more = TableNextRecord(table)) {
      WORD id = 0;
      const BYTE* path = nullptr;
      TableGetWordField(table, kSoftFontId, &id);
      TableGetField(table, kSoftFontPath, &path);
      // The path is copied into a std::string here, while the table is still loaded, because the
      // field pointer must not be relied on after the save below.
      records.push_back({id, reinterpret_cast<const char*>(path)});
    }
    SaveSoftFontMetricsFile(table, printer_);
    return records;
  }

  HANDLE printer_ = nullptr;
};

TEST_F(FontFilesTest, FileNamesFollowThePrinterNamesLastComponent) {
  struct Case {
    const char* printer;
    const char* name;
  };
  // Both slash directions count as separators, so "..\..\X" yields zemX.PFM and cannot lead out of
  // the folder. An empty name gets a fixed file name without the zem prefix.
  for (Case c : {Case{"P1", "zemP1.PFM"}, {"\\\\SERVER\\P1", "zemP1.PFM"}, {"..\\..\\X", "zemX.PFM"},
                 {"a/b/../Q", "zemQ.PFM"}, {"", "ZFS_NONE.PFM"}}) {
    char name[260];
    ASSERT_TRUE(FontFileName(c.printer, kSoftFontExtension, name, sizeof name));
    EXPECT_STREQ(name, c.name) << c.printer;
  }
  char path[260];
  ASSERT_TRUE(GetCartridgeMetricsFilePath(printer_, path, sizeof path));
  EXPECT_EQ(std::string(path), std::string(standin::kDriverFolder) + "\\zemOffice.PCM");
  WCHAR wide[64];
  ASSERT_TRUE(GetFontSummaryFilePath(printer_, path, sizeof path, wide, 64));
  EXPECT_EQ(std::string(path), std::string(standin::kDriverFolder) + "\\zemOffice.PCL");
  // The wide output receives the printer's name, not a wide copy of the path.
  EXPECT_EQ(std::u16string(wide), u"Office");
  // With no printer handle the result is the bare fallback name, without the driver folder in
  // front.
  ASSERT_TRUE(GetSoftFontMetricsFilePath(nullptr, path, sizeof path));
  EXPECT_STREQ(path, "ZFS_NONE.PFM");
}

TEST_F(FontFilesTest, RecordsTakeTheLowestFreeIdAndOnePerPath) {
  // Only A.PFM holds packed metrics; the one-letter contents of the others show that a record can
  // be added without valid metrics.
  std::string a = Install("A.PFM", PackedMetrics({})), b = Install("B.PFM", "b"), c = Install("C.PFM", "c"),
              d = Install("D.PFM", "d");
  for (const std::string& p : {a, b, c, d}) ASSERT_TRUE(AddSoftFontRecord(kPrinter, p.c_str(), nullptr, 0));
  ASSERT_TRUE(DeleteSoftFontRecord(kPrinter, c.c_str(), nullptr));
  EXPECT_EQ(SoftFonts(), (std::vector<std::pair<WORD, std::string>>{{1, a}, {2, b}, {4, d}}));
  // Deleting C freed id 3, so the new record gets 3 although 4 is in use. It is appended after id
  // 4, and the path keeps the caller's lower case.
  ASSERT_TRUE(AddSoftFontRecord(kPrinter, "c:\\fonts\\c.pfm", nullptr, 0));
  EXPECT_EQ(SoftFonts().back(), (std::pair<WORD, std::string>{3, "c:\\fonts\\c.pfm"}));
  // The same path again (in any case) replaces its record, which takes the lowest free id.
  ASSERT_TRUE(AddSoftFontRecord(kPrinter, "C:\\FONTS\\A.PFM", "A.SFP", 2));
  auto records = SoftFonts();
  ASSERT_EQ(records.size(), 4u);
  // With A's old record gone, ids 2, 4 and 3 remain, so 1 is free again. The count stays at four
  // and the replacement sits last.
  EXPECT_EQ(records.back(), (std::pair<WORD, std::string>{1, "C:\\FONTS\\A.PFM"}));
  EXPECT_FALSE(AddSoftFontRecord(kPrinter, "", nullptr, 0));
}

TEST_F(FontFilesTest, OversizedMetricsFileIsRefusedBeforeAnythingChanges) {
  std::string path = Install("BIG.PFM", "small");
  ASSERT_TRUE(AddSoftFontRecord(kPrinter, path.c_str(), "OLD.SFP", 0));
  WriteMachineFile(path, std::string(kInstalledMetricsMaximum + 1, 'x'));
  // Adding a known path replaces its record, so the size check has to come before the old record
  // is removed; OLD.SFP still being found proves that order.
  EXPECT_FALSE(AddSoftFontRecord(kPrinter, path.c_str(), "NEW.SFP", 0));
  InstalledFontRequest find{sizeof find, kInstalledFontFind, 1, 0, const_cast<char*>(path.c_str()), nullptr, 0, 0};
  char second[260] = {};
  find.secondName = second;
  EXPECT_EQ(ManageInstalledFontFile(kPrinter, printer_, &find), 0);  // no kind stored: not every output filled
  EXPECT_STREQ(second, "OLD.SFP");
  // A file that fits its field but not, with the path, the record's length is refused too.
  WriteMachineFile(path, std::string(kInstalledMetricsMaximum, 'x'));
  EXPECT_FALSE(AddSoftFontRecord(kPrinter, path.c_str(), "NEW.SFP", 0));
  // Cleared so that the next comparison cannot pass on the text left by the first find.
  second[0] = 0;
  EXPECT_EQ(ManageInstalledFontFile(kPrinter, printer_, &find), 0);
  EXPECT_STREQ(second, "OLD.SFP");
  // 60000 bytes leave room in the record for the path and the other fields, so this replacement
  // succeeds.
  WriteMachineFile(path, std::string(60000, 'x'));
  EXPECT_TRUE(AddSoftFontRecord(kPrinter, path.c_str(), "NEW.SFP", 0));
}

TEST_F(FontFilesTest, OldPrinterDataListMovesIntoTheFile) {
  std::string a = Install("OLD1.PFM", "one"), b = Install("OLD2.PFM", "two");
  std::string old = TableRecord({{kSoftFontId, Word(7)}, {kSoftFontPath, Text(a)}, {kSoftFontKind, Word(1)}}) +
                    TableRecord({{kSoftFontId, Word(9)}, {kSoftFontPath, Text(b)}, {kSoftFontSecondName, Text("S")}});
  ASSERT_EQ(SetPrinterDataA(printer_, const_cast<LPSTR>(printer_data::kSoftFont), REG_BINARY,
                            reinterpret_cast<BYTE*>(old.data()), DWORD(old.size())),
            DWORD(ERROR_SUCCESS));
  // The old ids 7 and 9 are not kept: the moved records are numbered afresh from 1, in list order.
  EXPECT_EQ(SoftFonts(), (std::vector<std::pair<WORD, std::string>>{{1, a}, {2, b}}));
  // The list left the printer data, and loading again moves nothing twice.
  DWORD type = 0, needed = 99;
  // needed starts at 99, so a 0 afterwards must have been written by this query.
  GetPrinterDataA(printer_, const_cast<LPSTR>(printer_data::kSoftFont), &type, nullptr, 0, &needed);
  EXPECT_EQ(needed, 0u);
  EXPECT_EQ(SoftFonts().size(), 2u);
}

TEST_F(FontFilesTest, AFailedSaveKeepsTheInstalledFonts) {
  std::string a = Install("KEEP.PFM", "keep");
  ASSERT_TRUE(AddSoftFontRecord(kPrinter, a.c_str(), nullptr, 0));
  char path[260];
  ASSERT_TRUE(GetSoftFontMetricsFilePath(printer_, path, sizeof path));
  std::string before = ReadMachineFile(path);
  // The new contents cannot be written beside the file: the file stays as it was.
  std::filesystem::create_directories(standin::MapPath(std::string_view(std::string(path) + "~")) + "/blocked");
  std::string b = Install("LOST.PFM", "lost");
  // The result is left unchecked because the test is about the file's bytes. The directory
  // occupying the "~" name has a child, so it is not empty and a plain directory removal fails
  // too.
  AddSoftFontRecord(kPrinter, b.c_str(), nullptr, 0);
  EXPECT_EQ(ReadMachineFile(path), before);
}

TEST_F(FontFilesTest, ListingAndFindRequests) {
  std::string soft = Install("SOFT.PFM", "s"), cart = Install("CART.PCM", "c");
  ASSERT_TRUE(AddSoftFontRecord(kPrinter, soft.c_str(), "SOFT.SFP", 1));
  ASSERT_TRUE(AddCartridgeMetricsRecord(kPrinter, cart.c_str(), 4));
  WORD* sources = nullptr;
  WORD* kinds = nullptr;
  char* paths = nullptr;
  char* seconds = nullptr;
  // The output slots run sources, paths, second names, kinds, which differs from the order of the
  // declarations above.
  InstalledFontLists lists{sizeof lists, 0, &sources, &paths, &seconds, &kinds};
  ASSERT_EQ(ListInstalledFontFiles(kPrinter, printer_, &lists), 2);
  // Source 1 is a soft font and 2 a cartridge, with soft fonts listed first; a 0 follows the last
  // entry.
  EXPECT_EQ(TakeList(sources, 2), (std::vector<WORD>{1, 2, 0}));
  EXPECT_EQ(TakeList(kinds, 2), (std::vector<WORD>{1, 4, 0}));
  EXPECT_EQ(TakeNames(paths), (std::vector<std::string>{soft, cart}));
  ASSERT_NE(seconds, nullptr);
  // Compared as raw bytes because a walk over the strings would stop at the empty name: eight
  // letters and their NUL, the cartridge's lone NUL, then the closing NUL make 11.
  EXPECT_EQ(std::string(seconds, 11), std::string("SOFT.SFP\0\0\0", 11));  // a cartridge's is empty
  TakeNames(seconds);

  // Find by path in either source; the outputs asked for are filled, cut to 260 bytes.
  char path[300], second[300];
  memset(path, 'x', sizeof path);
  path[0] = 0;
  second[0] = 0;
  // Path and second name are empty, so they act as outputs, and kind 4 alone selects the
  // cartridge, the soft font having kind 1. The source goes in as 0, meaning either, and comes
  // back as 2.
  InstalledFontRequest find{sizeof find, kInstalledFontFind, 0, 0, path, second, 4, 0};
  ASSERT_EQ(ManageInstalledFontFile(kPrinter, printer_, &find), 1);
  EXPECT_EQ(find.sourceKind, 2);
  EXPECT_STREQ(path, cart.c_str());
  EXPECT_EQ(path[299], 'x');
  InstalledFontRequest none{sizeof none, kInstalledFontFind, 2, 0, nullptr, const_cast<char*>("SOFT.SFP"), 0, 0};
  EXPECT_EQ(ManageInstalledFontFile(kPrinter, printer_, &none), 0);  // a given second name never matches a cartridge
  // Source 0 lets the delete find the soft font by its path alone.
  InstalledFontRequest remove{sizeof remove, kInstalledFontDelete, 0, 0, const_cast<char*>(soft.c_str()), nullptr, 0, 0};
  EXPECT_EQ(ManageInstalledFontFile(kPrinter, printer_, &remove), 1);
  EXPECT_EQ(SoftFonts().size(), 0u);
}

}  // namespace
}  // namespace zbtest
