// The font summary file across the two libraries: the interface library stores and finds
// tables, most recently used first within the budget; the graphics driver, loaded by the
// engine host, takes a stored table for its own settings record and builds its own table
// when dmFields differs; damaged files are no match for either.
#include "ui_test.h"

#include <common/fonts/device_font_setup.h>
#include <common/fonts/font_files.h>
#include <common/printer_data.h>
#include <standin/engine_host.h>
#include <standin/settings_record.h>
#include <standin/system.h>
#include <support/font_fixtures.h>
#include <ui/settings/fonts/font_files.h>
#include <ui/settings/fonts/font_summary.h>
#include <win/spooler.h>

#include <cstring>
#include <string>

namespace zbtest {
namespace {

constexpr char kPrinter[] = "Zembrik Laser";

class FontSummaryTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    AddUiPrinter(kPrinter, "Zembrik Laser");
    printer_ = OpenTestPrinter(kPrinter);
    ASSERT_TRUE(GetFontSummaryFilePath(printer_, path_, sizeof path_));
  }

  static DriverDevmode Devmode(SHORT resolution = 600) {
    standin::SettingsRecordOptions options;
    options.resolution = resolution;
    std::vector<BYTE> bytes = standin::MakeSettingsRecord(options);
    DriverDevmode dm;
    memcpy(&dm, bytes.data(), sizeof dm);
    return dm;
  }
  // A small valid table keyed by `dm`, with `fill` bytes of kerning pool to set its size.
  static std::string SmallTable(const DriverDevmode& dm, size_t fill = 0) {
    std::string table(sizeof(DeviceFontTableHeader), '\0');
    auto* h = reinterpret_cast<DeviceFontTableHeader*>(table.data());
    h->version = 1;
    h->reserved16 = -1;
    h->reserved20 = 1;
    h->devmode = dm;
    return table + std::string(fill, '\0');
  }
  // The resolution of the stored record keys, first to last.
  std::vector<SHORT> StoredKeys() {
    std::string file = ReadMachineFile(path_);
    std::vector<SHORT> keys;
    FontSummaryFileHeader header;
    memcpy(&header, file.data(), sizeof header);
    size_t at = header.firstRecord;
    for (WORD i = 0; i < header.recordCount && at + kFontSummaryRecordHead <= file.size(); ++i) {
      DriverDevmode key;
      DWORD size;
      memcpy(&key, file.data() + at, sizeof key);
      memcpy(&size, file.data() + at + sizeof key, 4);
      keys.push_back(key.pub.dmPrintQuality);
      at += kFontSummaryRecordHead + size;
    }
    EXPECT_EQ(at, file.size());
    return keys;
  }
  bool Found(const DriverDevmode& dm) {
    FontBlock work = nullptr;
    DWORD size = 0;
    FontBlock table = FindFontSummaryRecord(&dm, &work, printer_, &size);
    bool found = table != nullptr;
    EXPECT_EQ(work == nullptr, found);  // the work block goes back when a table is found
    if (table) GlobalFree(table);
    if (work) GlobalFree(work);
    return found;
  }
  void Store(const DriverDevmode& dm, size_t fill = 0) {
    std::string table = SmallTable(dm, fill);
    StoreFontSummaryRecord(table.data(), DWORD(table.size()), &dm, library_, printer_);
  }

  HANDLE printer_ = nullptr;
  char path_[260] = {};
};

TEST_F(FontSummaryTest, NewFileHasItsHeaderTextLinesAndPrinterDataValue) {
  InstallDouble("ZBQRN4DU.DLL", standin::kDriverFolder, "ZBQRN4DU.DLL");
  Store(Devmode());
  std::string file = ReadMachineFile(path_);
  FontSummaryFileHeader header;
  memcpy(&header, file.data(), sizeof header);
  EXPECT_STREQ(header.text, "Version 1.0.0.0 f");
  EXPECT_EQ(header.devmodeSize, 1256);
  EXPECT_EQ(header.recordCount, 1);
  std::string lines = file.substr(sizeof header, header.firstRecord - sizeof header);
  EXPECT_EQ(lines.substr(0, 20), "text 13/0text 14/0te");
  char value[260] = {};
  DWORD type = 0, needed = 0;
  ASSERT_EQ(GetPrinterDataA(printer_, const_cast<LPSTR>(printer_data::kFontSummaryFile), &type,
                            reinterpret_cast<BYTE*>(value), sizeof value, &needed),
            DWORD(ERROR_SUCCESS));
  EXPECT_STREQ(value, path_);
  EXPECT_TRUE(Found(Devmode()));
}

TEST_F(FontSummaryTest, RecordsInRecencyOrderWithinTheBudget) {
  for (SHORT r : {300, 600, 1200}) Store(Devmode(r), 20000);
  EXPECT_EQ(StoredKeys(), (std::vector<SHORT>{1200, 600, 300}));
  // Looking up the third moves it to the front; the others keep their order behind it.
  EXPECT_TRUE(Found(Devmode(300)));
  EXPECT_EQ(StoredKeys(), (std::vector<SHORT>{300, 1200, 600}));
  // A fourth key keeps the records that end below the budget (102,400 - its size).
  Store(Devmode(150), 50000);
  EXPECT_EQ(StoredKeys(), (std::vector<SHORT>{150, 300, 1200}));
  // A table larger than the budget is stored alone.
  Store(Devmode(240), 110000);
  EXPECT_EQ(StoredKeys(), (std::vector<SHORT>{240}));
}

TEST_F(FontSummaryTest, KeysOfTheLibraryAndOfTheDriver) {
  DriverDevmode a = Devmode(), b = Devmode();
  EXPECT_TRUE(MatchFontSummaryKey(a, b, SummaryKeyRule::kDriver));
  b.pub.dmFields ^= 0x1;  // another field bit: the library still matches, the driver does not
  EXPECT_TRUE(MatchFontSummaryKey(a, b, SummaryKeyRule::kLibrary));
  EXPECT_FALSE(MatchFontSummaryKey(a, b, SummaryKeyRule::kDriver));
  b.pub.dmFields &= ~DWORD(DM_PRINTQUALITY);
  EXPECT_FALSE(MatchFontSummaryKey(a, b, SummaryKeyRule::kLibrary));
  struct Case {
    const char* what;
    void (*change)(DriverDevmode&);
    bool matches;
  };
  const Case cases[] = {
      {"device name case", [](DriverDevmode& d) { d.pub.dmDeviceName[0] = u'z'; }, true},
      {"model name case", [](DriverDevmode& d) { d.priv.pdModel.name[0] = 'z'; }, true},
      {"n-up 2 against 3", [](DriverDevmode& d) { d.priv.pdNupCode = 3; }, true},
      {"orientation", [](DriverDevmode& d) { d.pub.dmOrientation = 2; }, true},
      {"resolution", [](DriverDevmode& d) { d.pub.dmPrintQuality = 300; }, false},
      {"private version", [](DriverDevmode& d) { d.priv.pdVersion = 565; }, false},
      {"font list", [](DriverDevmode& d) { d.priv.pdModel.w[6] = 2; }, false},
      {"word 9", [](DriverDevmode& d) { d.priv.pdModel.w[9] = 2; }, false},
      {"word 26", [](DriverDevmode& d) { d.priv.pdModel.w[26] = 8; }, false},
      {"n-up off", [](DriverDevmode& d) { d.priv.pdNupCode = 0; }, false},
  };
  DriverDevmode base = Devmode();
  base.priv.pdNupCode = 2;
  for (const Case& c : cases) {
    DriverDevmode other = base;
    c.change(other);
    EXPECT_EQ(MatchFontSummaryKey(base, other, SummaryKeyRule::kDriver), c.matches) << c.what;
  }
}

TEST_F(FontSummaryTest, DamagedFilesAreNoMatch) {
  DriverDevmode dm = Devmode();
  std::string good = SmallTable(dm);
  std::string badVersion = good;
  badVersion[0] = 2;
  std::string pastTheEnd = FontSummaryFile({{dm, good}});
  pastTheEnd.resize(pastTheEnd.size() - 10);
  std::string wrongHeader = FontSummaryFile({{dm, good}});
  wrongHeader[3] = 'Z';
  std::string sizeWord = FontSummaryFile({{dm, good}});
  sizeWord[18] = 0;
  const std::pair<const char*, std::string> files[] = {
      {"record past the end of the file", pastTheEnd},
      {"header text", wrongHeader},
      {"settings-record size", sizeWord},
      {"table version", FontSummaryFile({{dm, badVersion}})},
      {"record count 0", FontSummaryFile({{dm, good}}, 0)},
      {"entry count past the block", [&] {
         std::string t = good;
         reinterpret_cast<DeviceFontTableHeader*>(t.data())->entryCount = 3;
         return FontSummaryFile({{dm, t}});
       }()},
  };
  for (const auto& [what, file] : files) {
    WriteMachineFile(path_, file);
    EXPECT_FALSE(Found(dm)) << what;
  }
  WriteMachineFile(path_, FontSummaryFile({{dm, good}}));
  EXPECT_TRUE(Found(dm));
  // A damaged header is replaced by a new file at the next store.
  WriteMachineFile(path_, wrongHeader);
  Store(dm);
  EXPECT_TRUE(Found(dm));
}

TEST_F(FontSummaryTest, DriverTakesTheStoredTableForItsOwnRecordOnly) {
  std::vector<BYTE> settings = standin::MakeSettingsRecord();
  DriverDevmode dm;
  memcpy(&dm, settings.data(), sizeof dm);
  ASSERT_TRUE(UpdateFontSummaryFile(&dm, library_, printer_));
  ASSERT_TRUE(Found(dm));

  // Mark the stored table so that a face read from it can be told from a built one: the
  // first entry's weight, a value the resources never hold.
  std::string file = ReadMachineFile(path_);
  FontSummaryFileHeader header;
  memcpy(&header, file.data(), sizeof header);
  size_t table = header.firstRecord + kFontSummaryRecordHead;
  auto* first = reinterpret_cast<DeviceFontEntry*>(&file[table + sizeof(DeviceFontTableHeader)]);
  first->dfWeight = 123;
  first->driverBlock1 = reinterpret_cast<void*>(0x12345678);  // never taken for an address
  WriteMachineFile(path_, file);

  standin::EngineHost host;
  ASSERT_TRUE(host.Load(std::string(standin::kDriverFolder) + "\\ZBQRN4DD.DLL"));
  auto weightOfFace1 = [&](const std::vector<BYTE>& record) {
    standin::DeviceContext dc(host, kPrinter);
    EXPECT_TRUE(dc.Create(record));
    auto faces = dc.EnumerateDeviceFaces();
    return faces.empty() ? -1 : int(faces[0].Metrics().usWinWeight);
  };
  EXPECT_EQ(weightOfFace1(settings), 123);
  std::vector<BYTE> other = settings;
  reinterpret_cast<DriverDevmode*>(other.data())->pub.dmFields ^= 0x10000;
  EXPECT_NE(weightOfFace1(other), 123);
}

}  // namespace
}  // namespace zbtest
