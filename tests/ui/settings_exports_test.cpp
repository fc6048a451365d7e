// The exports over settings blocks, called in the loaded library: RefreshProc on a
// sheet's working block (built by the static build), and ConvertTagListToDevmode on
// blocks as a journal consumer hands them in, whole and malformed.
#include "sheet_test.h"

#include <ui/settings/model_tables.h>

#include <functional>
#include <vector>

namespace {

using RefreshFn = void(WINAPI*)(SettingsBlockHeader*, LPARAM);
using ConvertFn = LONG(WINAPI*)(LPVOID, LPCWSTR, const void*, DriverDevmode*);

class SettingsExportsTest : public zbtest::SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    refresh_ = Export<RefreshFn>("RefreshProc");
    convert_ = Export<ConvertFn>("ConvertTagListToDevmode");
    ASSERT_TRUE(refresh_ && convert_);
  }
  // Changes a setting as a page does: the value, then the mark, then the refresh.
  template <class Record>
  void Change(WORD id, const std::function<void(Record*)>& change) {
    auto* record = Setting<Record>(id);
    ASSERT_NE(record, nullptr) << "setting " << id;
    change(record);
    record->h.changed = 1;
    refresh_(sheet_.settings, 0);
    EXPECT_EQ(record->h.changed, 0);
  }
  std::u16string PrinterName(const char* model) { return standin::Utf8ToWide(std::string("Office ") + model); }

  RefreshFn refresh_ = nullptr;
  ConvertFn convert_ = nullptr;
};

TEST_F(SettingsExportsTest, PagesPerSheetAndTheTrueTypeOption) {
  BuildFor("Zembrik XL 4500");
  ASSERT_EQ(Setting<TrueTypeSetting>(7)->current, DMTT_DOWNLOAD);
  Change<NumericSetting>(47, [](auto* r) { r->current = 3; });  // four pages per sheet
  EXPECT_EQ(Setting<TrueTypeSetting>(7)->current, DMTT_DOWNLOAD_OUTLINE);
  EXPECT_EQ(Setting<TrueTypeSetting>(7)->downloadAllowed, 0);
  Change<NumericSetting>(47, [](auto* r) { r->current = 0; });
  EXPECT_EQ(Setting<TrueTypeSetting>(7)->current, DMTT_DOWNLOAD_OUTLINE);
  EXPECT_EQ(Setting<TrueTypeSetting>(7)->downloadAllowed, 1);
  // The page order alone is one page per sheet still.
  Change<NumericSetting>(47, [](auto* r) { r->current = 0x0200; });
  EXPECT_EQ(Setting<TrueTypeSetting>(7)->downloadAllowed, 1);
}

TEST_F(SettingsExportsTest, TheLanguageDecidesOnThePrintersOwnPapers) {
  BuildFor("Zembrik XL 4500");
  auto ids = [this] {
    auto* p = Setting<PaperSetting>(2);
    return std::vector<WORD>({p->firstUserPaper, p->lastUserPaper, p->spoolerFormBase, p->firstCustomForm,
                              p->lastCustomForm});
  };
  Change<ListSetting>(13, [](auto* r) { r->current = kLanguagePclXl; });
  EXPECT_EQ(ids(), std::vector<WORD>({512, 519, 768, 640, 671}));  // the model allows them with PCL XL
  // On a model whose w28 lacks 0x8000 (as the record of setting 81 tells).
  Setting<NumericSetting>(81)->current &= ~SHORT(0x8000);
  Change<ListSetting>(13, [](auto* r) { r->current = kLanguagePclXl; });
  EXPECT_EQ(ids(), std::vector<WORD>({0, 0, 0, 640, 671}));
  Change<ListSetting>(13, [](auto* r) { r->current = kLanguagePcl5; });
  EXPECT_EQ(ids(), std::vector<WORD>({512, 519, 768, 640, 671}));
  // A model without papers of its own gains none.
  BuildFor("Zembrik ML 1200");
  Change<ListSetting>(13, [](auto* r) { r->current = kLanguagePcl5; });
  EXPECT_EQ(ids(), std::vector<WORD>({0, 0, 0, 0, 0}));
}

TEST_F(SettingsExportsTest, ResolutionsFollowLanguageAndLayout) {
  BuildFor("Zembrik XL 4500");
  auto* resolution = Setting<ResolutionSetting>(50);
  ASSERT_EQ(resolution->flag, 1);  // PCL XL, one page per sheet, 600 dpi at level 1
  // The word at offset 10 sets the flag byte of the resolution record.
  Change<ResolutionSetting>(50, [](auto* r) { r->enhancement = 0; });
  EXPECT_EQ(resolution->flag, 0);
  Change<ResolutionSetting>(50, [](auto* r) {
    r->enhancement = 1;
    r->current = 2;
  });
  EXPECT_EQ(resolution->flag, 1);
  // A new language rebuilds the choices around the current one.
  resolution->flag = 0;
  Change<ListSetting>(13, [](auto* r) { r->current = kLanguageTiles; });
  EXPECT_EQ(resolution->options[0].dpi, 600);
  EXPECT_EQ(resolution->options[1].optionId, 0);
  EXPECT_EQ(resolution->current, 0);
  Change<ListSetting>(13, [](auto* r) { r->current = kLanguagePclXl; });
  EXPECT_EQ(resolution->options[2].dpi, 300);
  EXPECT_EQ(resolution->current, 1);  // 600 dpi, the one choice tiles had left
  EXPECT_EQ(resolution->flag, 1);
}

TEST_F(SettingsExportsTest, AChangeDropsTheProfileUnlessTheProfileDoesNotFixIt) {
  BuildFor("Zembrik XL 4500");
  auto select = [this] {
    auto* p = Setting<ProfileSetting>(94);
    p->currentType = 7;
    p->currentId[3] = 9;
  };
  select();
  Change<NumericSetting>(20, [](auto* r) { r->current = 32; });  // memory: the installed configuration
  EXPECT_EQ(DWORD(Setting<ProfileSetting>(94)->currentType), 7u);
  Change<AccountSetting>(95, [](auto* r) { r->current = 1; });  // w27 bit 0x4: installed configuration
  EXPECT_EQ(DWORD(Setting<ProfileSetting>(94)->currentType), 7u);
  Change<NumericSetting>(3, [](auto* r) { r->current = 4; });  // copies
  EXPECT_EQ(DWORD(Setting<ProfileSetting>(94)->currentType), 0u);
  EXPECT_EQ(Setting<ProfileSetting>(94)->currentId[3], 0);
  EXPECT_EQ(DWORD(Setting<ProfileSetting>(94)->defaultType), defaults_.priv.pdProfileType);
}

TEST_F(SettingsExportsTest, TheColourDeviceSwitchSelectsTheSourceAutomatically) {
  BuildFor("Zembrik CL 5500");
  Setting<SourceSetting>(4)->current = 2;
  Change<NumericSetting>(53, [](auto* r) { r->current = 0; });
  EXPECT_EQ(Setting<SourceSetting>(4)->current, 2);
  Change<NumericSetting>(53, [](auto* r) { r->current = 1; });
  EXPECT_EQ(Setting<SourceSetting>(4)->current, 7);
}

TEST_F(SettingsExportsTest, TheRefreshStaysWithinTheSheetsBlock) {
  BuildFor("Zembrik XL 4500");
  auto* copies = Setting<NumericSetting>(3);
  copies->h.changed = 1;
  DWORD size = sheet_.settingsSize;
  sheet_.settingsSize = DWORD(reinterpret_cast<BYTE*>(copies) - reinterpret_cast<BYTE*>(sheet_.settings));
  refresh_(sheet_.settings, 0);
  EXPECT_EQ(copies->h.changed, 1);  // beyond the sheet's size: not reached
  sheet_.settingsSize = size;
  refresh_(sheet_.settings, 0);
  EXPECT_EQ(copies->h.changed, 0);
  refresh_(nullptr, 0);  // no block: nothing
}

// The block as a journal carries it: the header (its sheet address meaningless), the
// records, the end.
std::vector<BYTE> CopyOfBlock(const SheetState& sheet) {
  const BYTE* block = reinterpret_cast<const BYTE*>(sheet.settings);
  std::vector<BYTE> copy(block, block + sheet.settingsSize);
  DWORD bogus = 0xDEADBEEF;
  memcpy(copy.data() + 8, &bogus, sizeof bogus);
  return copy;
}

TEST_F(SettingsExportsTest, AHeaderOnlyBlockGivesTheModelDefaultsWithTheirPaperFormats) {
  PrepareSheet("Zembrik XL 4500");
  std::u16string name = PrinterName("Zembrik XL 4500");
  EXPECT_EQ(convert_(nullptr, name.c_str(), nullptr, nullptr), 1256);
  std::vector<BYTE> block(kBlockHeaderSize + 2, 0);
  WORD header[2] = {kBlockHeaderSize, kBlockHeaderId};
  memcpy(block.data(), header, sizeof header);
  DriverDevmode out;
  memset(&out, 0xAB, sizeof out);
  ASSERT_EQ(convert_(nullptr, name.c_str(), block.data(), &out), 1);
  DriverDevmode expected = defaults_;
  EXPECT_EQ(memcmp(&out, &expected, offsetof(DriverDevmode, priv.pdPageFormat)), 0);
  EXPECT_EQ(out.priv.pdConvertedJob, 0x80);
  EXPECT_STREQ(out.priv.pdPrinterName, "Office Zembrik XL 4500");
  EXPECT_STREQ(out.priv.pdDriverName, "Zembrik XL 4500");
  EXPECT_EQ(std::u16string(out.pub.dmDeviceName), u"Zembrik XL 4500");
  // The four formats at the record's 600 dpi: the paper, turned, its resolved paper, and
  // the output paper (0, "print on the selected paper", has Letter's geometry).
  EXPECT_EQ(out.priv.pdPageFormat.paperId, WORD(out.pub.dmPaperSize));
  EXPECT_EQ(out.priv.pdPageFormat.paperWidth, 5100);
  EXPECT_EQ(out.priv.pdPageFormat.orientation, 1);
  EXPECT_EQ(out.priv.pdPageFormatRotated.paperWidth, 6600);
  EXPECT_EQ(out.priv.pdPageFormatRotated.orientation, 2);
  EXPECT_EQ(out.priv.pdPageFormat3.paperId, out.priv.pdPageFormat.resolvedPaperId);
  EXPECT_EQ(out.priv.pdPageFormat3.paperHeight, 6600);
  EXPECT_EQ(out.priv.pdOutputPageFormat.paperId, 0);
  EXPECT_EQ(out.priv.pdOutputPageFormat.paperWidth, 5100);
}

TEST_F(SettingsExportsTest, ABuiltBlockComesBackAsItsSettings) {
  PrepareSheet("Zembrik XL 4500");
  devmode_.pub.dmOrientation = 2;
  devmode_.pub.dmCopies = 5;
  devmode_.pub.dmPaperSize = 9;
  devmode_.pub.dmDefaultSource = 4;
  devmode_.pub.dmPrintQuality = devmode_.pub.dmYResolution = 300;
  devmode_.priv.pdImageEnhance = 0;
  devmode_.priv.pdOutputBin = 1;
  strcpy(devmode_.priv.pdString468, "Letterhead");
  strcpy(devmode_.priv.pdHoldUserName, "kim");
  ASSERT_EQ(Build(), kSettingsBlockBuilt);
  std::vector<BYTE> block = CopyOfBlock(sheet_);
  FreeSettingsBlocks(&sheet_);  // the sheet is gone; the copy is all there is

  DriverDevmode out;
  ASSERT_EQ(convert_(nullptr, PrinterName("Zembrik XL 4500").c_str(), block.data(), &out), 1);
  EXPECT_EQ(out.pub.dmOrientation, 2);
  EXPECT_EQ(out.pub.dmCopies, 5);
  EXPECT_EQ(out.pub.dmPaperSize, 9);
  EXPECT_EQ(out.pub.dmDefaultSource, 4);
  EXPECT_EQ(out.priv.pdSourceAttribute, 1);
  EXPECT_EQ(out.pub.dmPrintQuality, 300);
  EXPECT_EQ(out.pub.dmYResolution, 300);
  EXPECT_EQ(out.priv.pdOutputBin, 1);
  EXPECT_EQ(out.priv.pdOutputBinAttribute, 2);
  EXPECT_STREQ(out.priv.pdString468, "Letterhead");
  EXPECT_STREQ(out.priv.pdHoldUserName, "kim");
  EXPECT_EQ(DevmodeCrcMatches(&out), 1);
  // The formats are those of A4 in landscape at 300 dpi.
  EXPECT_EQ(out.priv.pdPageFormat.paperId, 9);
  EXPECT_EQ(out.priv.pdPageFormat.orientation, 2);
  EXPECT_EQ(out.priv.pdPageFormat.paperWidth, 3507);
  EXPECT_EQ(out.priv.pdPageFormatRotated.paperWidth, 2480);
}

TEST_F(SettingsExportsTest, AMalformedBlockGivesNothing) {
  PrepareSheet("Zembrik XL 4500");
  ASSERT_EQ(Build(), kSettingsBlockBuilt);
  const std::vector<BYTE> good = CopyOfBlock(sheet_);
  auto at = [](std::vector<BYTE>& b, size_t offset, WORD value) { memcpy(b.data() + offset, &value, 2); };
  const DWORD first = kBlockHeaderSize;  // the first record (setting 1, 14 bytes)
  struct Malformed {
    const char* what;
    std::function<void(std::vector<BYTE>&)> damage;
  } cases[] = {
      {"a header of another size", [&](auto& b) { at(b, 0, 1539); }},
      {"a header of another id", [&](auto& b) { at(b, 2, 64); }},
      {"a record shorter than its header", [&](auto& b) { at(b, first, 5); }},
      {"a record larger than any kind", [&](auto& b) { at(b, first, 1327); }},
      {"a setting id above 125", [&](auto& b) { at(b, first + 2, 126); }},
      {"a record smaller than its setting's layout", [&](auto& b) { at(b, first + 2, 50); }},
      {"more than 125 records", [&](auto& b) {
         b.assign(kBlockHeaderSize + 126 * 6 + 2, 0);
         at(b, 0, kBlockHeaderSize);
         at(b, 2, kBlockHeaderId);
         for (int i = 0; i < 126; ++i) at(b, kBlockHeaderSize + i * 6, 6);
       }},
  };
  for (const Malformed& m : cases) {
    std::vector<BYTE> block = good;
    m.damage(block);
    DriverDevmode out;
    memset(&out, 0xAB, sizeof out);
    EXPECT_EQ(convert_(nullptr, PrinterName("Zembrik XL 4500").c_str(), block.data(), &out), 0) << m.what;
    EXPECT_EQ(out.priv.pdConvertedJob, 0xAB) << m.what;
    EXPECT_EQ(out.pub.dmSize, 0xABAB) << m.what;
  }
  // 125 records of a setting the table does not know are a sound block.
  std::vector<BYTE> most(kBlockHeaderSize + 125 * 6 + 2, 0);
  at(most, 0, kBlockHeaderSize);
  at(most, 2, kBlockHeaderId);
  for (int i = 0; i < 125; ++i) {
    at(most, kBlockHeaderSize + i * 6, 6);
    at(most, kBlockHeaderSize + i * 6 + 2, 5);
  }
  DriverDevmode out;
  EXPECT_EQ(convert_(nullptr, PrinterName("Zembrik XL 4500").c_str(), most.data(), &out), 1);
  // A good block for a printer that does not exist.
  EXPECT_EQ(convert_(nullptr, u"Nowhere", good.data(), &out), 0);
  EXPECT_EQ(convert_(nullptr, nullptr, good.data(), &out), 0);
  EXPECT_EQ(convert_(nullptr, PrinterName("Zembrik XL 4500").c_str(), nullptr, &out), 0);
}

}  // namespace
