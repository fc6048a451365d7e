// The settings block, white-box: built on a printer of each model and laid out as the
// model's list says, applied back rule by rule, brought up to date after the sheet's
// record changed, indexed by setting id; and with a fixture module for what the family
// lacks (the kinds that make no record, lists longer than their entries or than the
// work buffer, twelve paper sources), a failed allocation at each step.
#include "sheet_test.h"

#include <ui/front/setting_index.h>
#include <ui/settings/block/resolution_options.h>
#include <ui/settings/model_resources.h>
#include <ui/settings/model_tables.h>

#include <functional>
#include <vector>

namespace {

using zbtest::kModelNames;

struct ListEntry {
  WORD id, kind, word2, word3, flags;
};

std::vector<ListEntry> ModelList(HMODULE module, WORD modelWord) {
  BYTE buffer[kSettingsWorkBufferSize];
  WORD n = LoadModelTable(module, kDcdSupportListType, modelWord, buffer, sizeof buffer);
  std::vector<ListEntry> list;
  if (n < 2) return list;
  WORD count;
  memcpy(&count, buffer, 2);
  for (WORD i = 0; i < count && 2 + (i + 1) * 10 <= n; ++i) {
    ListEntry e;
    memcpy(&e, buffer + 2 + i * 10, sizeof e);
    list.push_back(e);
  }
  return list;
}

// The ids of the records after the header, in block order.
std::vector<WORD> RecordIds(const SheetState& sheet) {
  std::vector<WORD> ids;
  const BYTE* block = reinterpret_cast<const BYTE*>(sheet.settings);
  for (DWORD at = kBlockHeaderSize; at + 6 <= sheet.settingsSize;) {
    auto* r = reinterpret_cast<const SettingRecordHeader*>(block + at);
    if (r->size == 0) break;
    ids.push_back(r->id);
    at += r->size;
  }
  return ids;
}

class SettingsBlockTest : public zbtest::SheetTest {
 protected:
  // The fixture module as the library's module, for the rest of the test.
  HMODULE UseFixture() {
    InstallDouble("SETTFIX.DLL", standin::kDriverFolder, "SETTFIX.DLL");
    fixture_ = LoadLibraryA((std::string(standin::kDriverFolder) + "\\SETTFIX.DLL").c_str());
    EXPECT_NE(fixture_, nullptr);
    SetLibraryModule(fixture_);
    return fixture_;
  }
  void TearDown() override {
    SheetTest::TearDown();
    if (fixture_) FreeLibrary(fixture_);
  }
  HMODULE fixture_ = nullptr;
};

TEST_F(SettingsBlockTest, EachModelsBlockFollowsItsListAndAppliesBackUnchanged) {
  for (const char* model : kModelNames) {
    BuildFor(model);
    std::vector<ListEntry> list = ModelList(library_, devmode_.priv.pdModel.w[kMwDcdSupport]);
    ASSERT_FALSE(list.empty()) << model;
    DWORD size = kBlockHeaderSize + kBlockTrailerSize;
    for (const ListEntry& e : list) size += SettingKindSize(e.kind);
    ASSERT_EQ(sheet_.settingsSize, size) << model;

    const BYTE* block = reinterpret_cast<const BYTE*>(sheet_.settings);
    const SettingsBlockHeader* header = sheet_.settings;
    EXPECT_EQ(header->h.size, kBlockHeaderSize);
    EXPECT_EQ(header->h.id, kBlockHeaderId);
    EXPECT_EQ(header->sheet, &sheet_);
    EXPECT_EQ(header->reserved6, 0);
    EXPECT_EQ(std::vector<BYTE>(header->zero, header->zero + sizeof header->zero),
              std::vector<BYTE>(sizeof header->zero, 0));
    DWORD at = kBlockHeaderSize;
    for (const ListEntry& e : list) {
      auto* record = reinterpret_cast<const SettingRecordHeader*>(block + at);
      EXPECT_EQ(record->size, SettingKindSize(e.kind)) << model << " setting " << e.id;
      EXPECT_EQ(record->id, e.id);
      EXPECT_EQ(record->flags, e.flags & 0xFF);
      EXPECT_EQ(record->changed, 0);
      EXPECT_EQ(sheet_.settingIndex[e.id], record);
      EXPECT_EQ(reinterpret_cast<const BYTE*>(sheet_.savedSettingIndex[e.id]) - at,
                reinterpret_cast<const BYTE*>(sheet_.savedSettings));
      at += record->size;
    }
    EXPECT_EQ(at + kBlockTrailerSize, size);
    EXPECT_EQ(std::vector<BYTE>(block + at, block + size), std::vector<BYTE>(kBlockTrailerSize, 0));
    EXPECT_EQ(memcmp(sheet_.settings, sheet_.savedSettings, size), 0);
    EXPECT_EQ(sheet_.settingIndex[5], nullptr);  // no model has setting 5

    // Applied as built, the block gives the record back; setting 79 can only say whether
    // toner saving is on or off, so a density without a toner-saving choice comes back off.
    DriverDevmode applied = Applied();
    DriverDevmode expected = devmode_;
    if (Setting(79) && expected.priv.pdEconoMode != 4 && expected.priv.pdDensity) expected.priv.pdEconoMode = 1;
    StampDevmodeCrc(&expected);
    for (size_t i = 0; i < sizeof applied; ++i)
      EXPECT_EQ(reinterpret_cast<BYTE*>(&applied)[i], reinterpret_cast<BYTE*>(&expected)[i]) << model << " at " << i;
  }
}

TEST_F(SettingsBlockTest, RecordsHoldTheModelsValuesAndChoices) {
  BuildFor("Zembrik XL 4500");
  auto* orientation = Setting<NumericSetting>(1);
  EXPECT_EQ(orientation->current, devmode_.pub.dmOrientation);
  EXPECT_EQ(orientation->minimum, 1);
  EXPECT_EQ(orientation->maximum, 2);
  auto* memory = Setting<NumericSetting>(20);
  EXPECT_EQ(memory->current, 16);
  EXPECT_EQ(memory->minimum, 16);  // the model's w0 and w1
  EXPECT_EQ(memory->maximum, 272);
  auto* option = Setting<NumericSetting>(51);
  EXPECT_EQ(option->current, 2);  // w31
  EXPECT_EQ(option->minimum, 1);  // pdByte460, installed
  EXPECT_EQ(option->def, 1);

  auto* paper = Setting<PaperSetting>(2);
  EXPECT_EQ(std::vector<WORD>({paper->firstUserPaper, paper->lastUserPaper, paper->unit, paper->spoolerFormBase,
                               paper->firstCustomForm, paper->lastCustomForm}),
            std::vector<WORD>({512, 519, 1200, 768, 640, 671}));

  auto* source = Setting<SourceSetting>(4);
  EXPECT_EQ(source->current, 7);
  EXPECT_EQ(source->largeCapacity, 1);  // tray 4 takes a 2000-sheet deck
  EXPECT_EQ(source->sources[2].binCode, 257);
  EXPECT_EQ(source->sources[2].sourceCode, 9);
  EXPECT_EQ(source->sources[5].maskBit, 0x80);
  EXPECT_EQ(source->sources[6].maskBit, 0);

  auto* trueType = Setting<TrueTypeSetting>(7);
  EXPECT_EQ(trueType->current, 2);
  EXPECT_EQ(std::vector<int>({trueType->bitmapAllowed, trueType->downloadAllowed, trueType->outlineAllowed,
                              trueType->explicitBitmap}),
            std::vector<int>({1, 1, 1, 0}));

  auto* language = Setting<ListSetting>(13);
  EXPECT_EQ(language->current, 2);
  EXPECT_EQ(language->options[0].value, 2);
  EXPECT_EQ(language->options[0].stringId, 1);  // the name index of PCL XL
  EXPECT_EQ(language->options[2].value, 6);
  EXPECT_EQ(language->options[3].value, kChoiceListEnd);

  auto* bins = Setting<ListSetting>(57);
  EXPECT_EQ(bins->options[0].flags, 0x8000);  // the output bins keep their flags
  EXPECT_EQ(bins->options[1].stringId, 2);
  EXPECT_EQ(bins->options[3].value, kChoiceListEnd);

  auto* ret = Setting<RetSetting>(16);
  EXPECT_EQ(ret->options[3].maxResolution, 600);
  EXPECT_EQ(ret->options[3].nameIndex, 3);
  EXPECT_EQ(ret->options[4].value, kChoiceListEnd);

  auto* resolution = Setting<ResolutionSetting>(50);
  EXPECT_EQ(resolution->current, 1);  // 600 dpi at level 1
  EXPECT_EQ(resolution->def, 1);
  EXPECT_EQ(resolution->options[0].dpi, 1200);
  EXPECT_EQ(resolution->options[0].imageEnhance, 2);
  EXPECT_EQ(resolution->options[2].optionId, 2);
  EXPECT_EQ(resolution->options[3].optionId, 0);
  EXPECT_EQ(resolution->flag, 1);  // one page per sheet in PCL XL at 600 dpi, level 1

  auto* trays = Setting<TrayTypeSetting>(29);
  EXPECT_NE(trays->groups[0].binCode, 0);
  EXPECT_EQ(trays->groups[0].current, devmode_.priv.pdTrayPaperType[0]);
  EXPECT_EQ(trays->groups[0].options[0].value, 1);

  EXPECT_EQ(Setting<HoldSetting>(77)->capability, 16);
  EXPECT_EQ(Setting<NumericSetting>(81)->current, SHORT(0xD807));
  EXPECT_EQ(DWORD(Setting<FontMaskSetting>(59)->currentMask1), devmode_.priv.pdFontMask1);
  EXPECT_EQ(DWORD(Setting<ProfileSetting>(94)->currentType), 4u);

  // A model without duplex has no duplex records; a colour model has its colour records.
  BuildFor("Zembrik ML 1200");
  EXPECT_EQ(Setting(6), nullptr);
  EXPECT_EQ(Setting<PaperSetting>(2)->firstCustomForm, 0);  // w28 lacks 0x4000
  EXPECT_EQ(Setting<SourceSetting>(4)->largeCapacity, 0);
  BuildFor("Zembrik CL 5500");
  auto* mode = Setting<ObjectModeSetting>(30);
  EXPECT_EQ(mode->options[2].value, 2);
  EXPECT_EQ(mode->options[3].value, kChoiceListEnd);
  EXPECT_EQ(Setting<ListSetting>(79)->options[4].stringId, 5);
}

TEST_F(SettingsBlockTest, TheFixtureListsAndTheirLimits) {
  PrepareSheet("Zembrik XL 4500");
  UseFixture();
  struct Case {
    WORD list;
    DWORD size;
    std::vector<WORD> ids;
  } cases[] = {
      {0, 1540 + 14 + 22 + 124 + 14, {1, 2, 13}},  // kinds 1, 2, 7 and 13
      {1, 1540 + 3 * 14 + 14, {1, 3, 6}},          // a count of 200 with three entries
      {2, 1540 + 14 + 14, {1}},                    // kinds 0, 13 and 18 make no record
      {3, 1540 + 100 + 14, {4}},
      {5, 1540 + 3 * 14 + 14, {1, 126, 1}},
  };
  for (const Case& c : cases) {
    devmode_.priv.pdModel.w[kMwDcdSupport] = c.list;
    devmode_.priv.pdModel.w[kMwPaperSources] = 0;
    ASSERT_EQ(Build(), kSettingsBlockBuilt) << "list " << c.list;
    EXPECT_EQ(sheet_.settingsSize, c.size) << "list " << c.list;
    EXPECT_EQ(RecordIds(sheet_), c.ids) << "list " << c.list;
    if (c.list == 0) {
      // A choice list the module lacks is empty, with the values still set.
      auto* language = Setting<ListSetting>(13);
      EXPECT_EQ(language->options[0].value, kChoiceListEnd);
      EXPECT_EQ(language->current, devmode_.priv.pdLanguage);
      EXPECT_EQ(language->def, defaults_.priv.pdLanguage);
      EXPECT_EQ(Setting<NumericSetting>(1)->maximum, 2);
    }
    if (c.list == 3) {
      // Twelve sources in the table, eleven in the record.
      auto* source = Setting<SourceSetting>(4);
      for (int i = 0; i < 11; ++i) EXPECT_EQ(source->sources[i].binCode, i + 1);
      EXPECT_EQ(source->largeCapacity, 0);
    }
    if (c.list == 5) {
      // The later record of an id replaces the earlier one; 126 is not indexed.
      const BYTE* block = reinterpret_cast<const BYTE*>(sheet_.settings);
      EXPECT_EQ(reinterpret_cast<const BYTE*>(Setting(1)), block + 1540 + 28);
      EXPECT_EQ(Setting<NumericSetting>(1)->maximum, 3);
    }
    FreeSettingsBlocks(&sheet_);
  }

  // 130 entries: the work buffer holds 125 of them.
  devmode_.priv.pdModel.w[kMwDcdSupport] = 4;
  ASSERT_EQ(Build(), kSettingsBlockBuilt);
  std::vector<WORD> ids = RecordIds(sheet_);
  ASSERT_EQ(ids.size(), 125u);
  EXPECT_EQ(ids.front(), 1);
  EXPECT_EQ(ids.back(), 125);
  EXPECT_EQ(sheet_.settingsSize, 1540u + 125 * 14 + 14);
}

TEST_F(SettingsBlockTest, NoBlockWithoutTheListOrWithoutMemory) {
  PrepareSheet("Zembrik XL 4500");
  // Each allocation of the build in turn: the work buffer, the working and the saved block.
  for (int fail = 0; fail < 3; ++fail) {
    standin::memory::FailAllocationAfter(fail);
    EXPECT_EQ(Build(), kSettingsBlockFailed) << "allocation " << fail;
    standin::memory::FailAllocationAfter(-1);
    EXPECT_EQ(sheet_.settings, nullptr);
    EXPECT_EQ(sheet_.savedSettings, nullptr);
    EXPECT_EQ(sheet_.settingsSize, 0u);
    EXPECT_EQ(standin::memory::LiveBlocksIn(heap_), 0);
    EXPECT_EQ(standin::memory::UsageOf(standin::memory::Kind::Global).liveBlocks, globalBlocks_);
  }
  devmode_.priv.pdModel.w[kMwDcdSupport] = 97;  // a list the library does not have
  EXPECT_EQ(Build(), kSettingsBlockFailed);
  EXPECT_EQ(standin::memory::LiveBlocksIn(heap_), 0);
  devmode_.priv.pdModel.w[kMwDcdSupport] = 1;
  EXPECT_EQ(Build(), kSettingsBlockBuilt);
  EXPECT_EQ(standin::memory::LiveBlocksIn(heap_), 0);  // the work buffer went back to the heap
}

TEST_F(SettingsBlockTest, DarknessUserSizeOverlayAndChecksum) {
  // Setting 79: density and toner saving in one value.
  BuildFor("Zembrik CL 5500");
  struct Darkness {
    WORD value;
    BYTE econoMode, density;
  } darkness[] = {{7, 1, 2}, {3, 4, 3}, {0, 0, 0}, {10, 1, 5}};
  for (const Darkness& d : darkness) {
    Setting<ListSetting>(79)->current = d.value;
    DriverDevmode out = Applied();
    EXPECT_EQ(out.priv.pdEconoMode, d.econoMode) << d.value;
    EXPECT_EQ(out.priv.pdDensity, d.density) << d.value;
  }
  devmode_.priv.pdEconoMode = 4;
  devmode_.priv.pdDensity = 3;
  ASSERT_EQ(Build(), kSettingsBlockBuilt);
  EXPECT_EQ(Setting<ListSetting>(79)->current, 3);
  devmode_.priv.pdEconoMode = 1;
  ASSERT_EQ(Build(), kSettingsBlockBuilt);
  EXPECT_EQ(Setting<ListSetting>(79)->current, 8);

  // The user size takes the model's largest custom size: {14040, 4320, 19800, 8640}.
  BuildFor("Zembrik XL 4500");
  Setting<PaperSetting>(2)->current = 256;
  DriverDevmode out = Applied();
  EXPECT_EQ(out.pub.dmPaperSize, 256);
  EXPECT_EQ(out.pub.dmPaperWidth, 2972);
  EXPECT_EQ(out.pub.dmPaperLength, 4191);
  devmode_.pub.dmPaperWidth = devmode_.pub.dmPaperLength = 1000;
  Setting<PaperSetting>(2)->current = 9;
  out = Applied();
  EXPECT_EQ(out.pub.dmPaperWidth, 0);
  EXPECT_EQ(out.pub.dmPaperLength, 0);

  // An overlay name of 63 characters comes back whole; the other overlay is untouched.
  PrepareSheet("Zembrik XL 4500");
  std::string name(63, 'O');
  strcpy(devmode_.priv.pdString468, name.c_str());
  strcpy(devmode_.priv.pdString532, "Back");
  devmode_.priv.pdByte467 = 1;
  ASSERT_EQ(Build(), kSettingsBlockBuilt);
  EXPECT_STREQ(Setting<TextSetting>(27)->current, name.c_str());
  EXPECT_EQ(Setting<TextSetting>(27)->currentUnder, 1);
  out = Applied();
  EXPECT_EQ(std::string(out.priv.pdString468), name);
  EXPECT_STREQ(out.priv.pdString532, "Back");
  // A name that fills its field without an end is cut to 63 characters.
  memset(devmode_.priv.pdString468, 'P', sizeof devmode_.priv.pdString468);
  ASSERT_EQ(Build(), kSettingsBlockBuilt);
  EXPECT_EQ(std::string(Setting<TextSetting>(27)->current), std::string(63, 'P'));

  // The checksum follows every public change.
  BuildFor("Zembrik XL 4500");
  Setting<NumericSetting>(1)->current = 2;
  out = Applied();
  EXPECT_EQ(out.pub.dmOrientation, 2);
  EXPECT_NE(out.priv.pdPublicCrc, devmode_.priv.pdPublicCrc);
  EXPECT_EQ(DevmodeCrcMatches(&out), 1);
}

struct ApplyRule {
  const char* rule;
  const char* model;
  std::function<void()> change;
  std::function<void(const DriverDevmode& out, const DriverDevmode& before)> expect;
};

TEST_F(SettingsBlockTest, ApplyRules) {
  const char* xl = "Zembrik XL 4500";
  const char* colour = "Zembrik CL 5500";
  auto number = [this](WORD id) { return Setting<NumericSetting>(id); };
  auto list = [this](WORD id) { return Setting<ListSetting>(id); };
  auto paper = [this] { return Setting<PaperSetting>(2); };
  auto source = [this] { return Setting<SourceSetting>(4); };
  auto resolution = [this] { return Setting<ResolutionSetting>(50); };
  const ApplyRule rules[] = {
      {"paper", xl, [&] { paper()->current = 8; },
       [](auto& out, auto&) { EXPECT_EQ(out.pub.dmPaperSize, 8); }},
      {"source with the attribute of its last entry", xl,
       [&] { source()->current = 4; },
       [](auto& out, auto&) {
         EXPECT_EQ(out.pub.dmDefaultSource, 4);
         EXPECT_EQ(out.priv.pdSourceAttribute, 1);
       }},
      {"toner saving on a monochrome model", xl, [&] { number(17)->current = 1; },
       [](auto& out, auto& before) {
         EXPECT_EQ(out.priv.pdEconoMode, 1);
         EXPECT_EQ(out.priv.pdColorEconoMode, before.priv.pdColorEconoMode);
       }},
      {"toner saving on a colour model whose w11 is 3", colour, [&] { number(17)->current = 1; },
       [](auto& out, auto&) { EXPECT_EQ(out.priv.pdColorEconoMode, 1); }},
      {"tray paper types by bin", xl,
       [&] { Setting<TrayTypeSetting>(29)->groups[0].current = 4; },
       [](auto& out, auto& before) {
         EXPECT_EQ(out.priv.pdTrayPaperType[0], 4);
         EXPECT_EQ(out.priv.pdTrayPaperType[1], before.priv.pdTrayPaperType[1]);
       }},
      {"n-up code and order", xl, [&] { number(47)->current = 0x0203; },
       [](auto& out, auto&) {
         EXPECT_EQ(out.priv.pdNupCode, 3);
         EXPECT_EQ(out.priv.pdNupOrder, 2);
       }},
      {"resolution of level 2 keeps the enhancement", xl,
       [&] { resolution()->current = 0; },
       [](auto& out, auto& before) {
         EXPECT_EQ(out.pub.dmPrintQuality, 1200);
         EXPECT_EQ(out.pub.dmYResolution, 1200);
         EXPECT_EQ(out.priv.pdImageEnhance, before.priv.pdImageEnhance);
       }},
      {"resolution with its level", xl,
       [&] { resolution()->current = 2; },
       [](auto& out, auto&) {
         EXPECT_EQ(out.pub.dmPrintQuality, 300);
         EXPECT_EQ(out.pub.dmYResolution, 300);
         EXPECT_EQ(out.priv.pdImageEnhance, 0);
       }},
      {"an empty resolution choice is not applied", xl,
       [&] {
         devmode_.pub.dmYResolution = 123;
         resolution()->current = 3;
       },
       [](auto& out, auto& before) {
         EXPECT_EQ(out.pub.dmPrintQuality, before.pub.dmPrintQuality);
         EXPECT_EQ(out.pub.dmYResolution, 123);
       }},
      {"no choice: the y resolution follows the print quality", xl,
       [&] {
         devmode_.pub.dmYResolution = 123;
         resolution()->current = 5;
       },
       [](auto& out, auto& before) { EXPECT_EQ(out.pub.dmYResolution, before.pub.dmPrintQuality); }},
      {"output bin with its attribute", xl, [&] { list(57)->current = 2; },
       [](auto& out, auto&) {
         EXPECT_EQ(out.priv.pdOutputBin, 2);
         EXPECT_EQ(out.priv.pdOutputBinAttribute, 3);
       }},
      {"an output bin beyond the list keeps the attribute", xl, [&] { list(57)->current = 40; },
       [](auto& out, auto& before) {
         EXPECT_EQ(out.priv.pdOutputBin, 40);
         EXPECT_EQ(out.priv.pdOutputBinAttribute, before.priv.pdOutputBinAttribute);
       }},
      {"darkness with toner saving", colour, [&] { list(79)->current = 9; },
       [](auto& out, auto&) {
         EXPECT_EQ(out.priv.pdEconoMode, 1);
         EXPECT_EQ(out.priv.pdDensity, 4);
       }},
      {"colour screening 2 is 3 with enhancement", colour, [&] { number(98)->current = 2; },
       [](auto& out, auto&) {
         EXPECT_EQ(out.priv.pdColorScreening, 3);
         EXPECT_EQ(out.priv.pdImageEnhance, 1);
       }},
      {"colour screening 1 switches the enhancement off", colour, [&] { number(98)->current = 1; },
       [](auto& out, auto&) {
         EXPECT_EQ(out.priv.pdColorScreening, 1);
         EXPECT_EQ(out.priv.pdImageEnhance, 0);
       }},
      {"the model's words are read only", xl, [&] { number(81)->current = 0; },
       [](auto& out, auto& before) {
         EXPECT_EQ(out.priv.pdModel.w[kMwFeatures28], before.priv.pdModel.w[kMwFeatures28]);
       }},
      {"the installed option is the word at offset 10", xl, [&] { number(51)->minimum = 0; },
       [](auto& out, auto&) { EXPECT_EQ(out.priv.pdByte460, 0); }},
  };
  for (const ApplyRule& r : rules) {
    SCOPED_TRACE(r.rule);
    BuildFor(r.model);
    DriverDevmode before = devmode_;
    r.change();
    DriverDevmode out = Applied();
    r.expect(out, before);
  }
}

TEST_F(SettingsBlockTest, TheUpdateTakesTheRecordExceptWhereItsRulesSayOtherwise) {
  BuildFor("Zembrik CL 5500");
  DriverDevmode loaded = devmode_;  // a profile loaded into the sheet's record
  loaded.pub.dmOrientation = 2;
  loaded.pub.dmICMMethod = 3;
  loaded.pub.dmICMIntent = 2;
  loaded.priv.pdEconoMode = 1;
  loaded.priv.pdColorEconoMode = 0;
  loaded.priv.pdMemoryMB = 64;
  loaded.priv.pdFontMask1 = 0x3;
  loaded.priv.pdFontMask2 = 0x8;
  loaded.priv.pdProfileType = 9;
  loaded.priv.pdProfileId[0] = 77;
  strcpy(loaded.priv.pdString468, "Memo");
  loaded.pub.dmPrintQuality = 300;
  loaded.priv.pdImageEnhance = 1;
  SHORT defaultOrientation = Setting<NumericSetting>(1)->def;
  devmode_ = loaded;
  UpdateSettingsBlock(sheet_.settings, &devmode_, &sheet_);
  EXPECT_EQ(Setting<NumericSetting>(1)->current, 2);
  EXPECT_EQ(Setting<NumericSetting>(1)->def, defaultOrientation);
  EXPECT_EQ(Setting<NumericSetting>(17)->current, 1);  // pdEconoMode, though the model uses pdColorEconoMode
  EXPECT_EQ(Setting<NumericSetting>(48)->current, 3);
  EXPECT_EQ(Setting<NumericSetting>(49)->current, 2);
  EXPECT_EQ(DWORD(Setting<FontMaskSetting>(59)->currentMask1), 0x3u);
  EXPECT_NE(DWORD(Setting<FontMaskSetting>(59)->currentMask2), 0x8u);
  EXPECT_EQ(DWORD(Setting<ProfileSetting>(94)->currentType), 9u);
  EXPECT_EQ(Setting<ProfileSetting>(94)->currentId[0], 77);
  EXPECT_EQ(DWORD(Setting<ProfileSetting>(94)->defaultType), defaults_.priv.pdProfileType);
  EXPECT_STREQ(Setting<TextSetting>(27)->current, "Memo");
  EXPECT_EQ(Setting<NumericSetting>(20)->current, 32);  // the installed memory stays
  auto* resolution = Setting<ResolutionSetting>(50);
  EXPECT_EQ(resolution->options[resolution->current].dpi, 300);
  EXPECT_EQ(resolution->def, 0);  // 600 dpi, from the sheet's defaults

  // The held job only where the model holds jobs; the account only where it is not part
  // of the installed configuration (w27 bit 0x4).
  BuildFor("Zembrik XL 4500");
  loaded = devmode_;
  loaded.priv.pdHoldType = 2;
  strcpy(loaded.priv.pdHoldUserName, "kim");
  loaded.priv.pdAccounting = 1;
  loaded.priv.pdLanguage = kLanguagePclXl;
  loaded.priv.pdModel.w[kMwFeatures28] &= ~0x8000;  // user papers not with PCL XL
  devmode_ = loaded;
  UpdateSettingsBlock(sheet_.settings, &devmode_, &sheet_);
  EXPECT_EQ(Setting<HoldSetting>(77)->current, 2);
  EXPECT_STREQ(Setting<HoldSetting>(77)->userName, "kim");
  EXPECT_EQ(Setting<AccountSetting>(95)->current, 0);
  auto* paper = Setting<PaperSetting>(2);
  EXPECT_EQ(std::vector<WORD>({paper->firstUserPaper, paper->lastUserPaper, paper->spoolerFormBase,
                               paper->firstCustomForm, paper->lastCustomForm}),
            std::vector<WORD>({0, 0, 0, 640, 671}));
  EXPECT_EQ(Setting<NumericSetting>(81)->current, SHORT(0xD807));  // read once, when built

  // The update walks no further than the sheet's block.
  BuildFor("Zembrik XL 4500");
  sheet_.settingsSize = kBlockHeaderSize + 14;  // the orientation record only
  devmode_.pub.dmOrientation = 2;
  devmode_.pub.dmCopies = 7;
  UpdateSettingsBlock(sheet_.settings, &devmode_, &sheet_);
  EXPECT_EQ(Setting<NumericSetting>(1)->current, 2);
  EXPECT_EQ(Setting<NumericSetting>(3)->current, 1);
}

TEST_F(SettingsBlockTest, TheIndexTablesFollowTheirBlocks) {
  BuildFor("Zembrik GT 300");
  // Re-indexing the saved block points into it and leaves the working index alone.
  SettingRecordHeader* working = sheet_.settingIndex[3];
  memset(sheet_.savedSettingIndex, 0xEE, sizeof sheet_.savedSettingIndex);
  IndexSavedSettings(&sheet_, sheet_.savedSettings);
  EXPECT_EQ(sheet_.settingIndex[3], working);
  const BYTE* saved = reinterpret_cast<const BYTE*>(sheet_.savedSettings);
  EXPECT_EQ(reinterpret_cast<const BYTE*>(sheet_.savedSettingIndex[3]) - saved,
            reinterpret_cast<const BYTE*>(working) - reinterpret_cast<const BYTE*>(sheet_.settings));
  EXPECT_EQ(sheet_.savedSettingIndex[5], nullptr);   // cleared where the block has no record
  EXPECT_EQ(sheet_.savedSettingIndex[65], nullptr);  // the header is not a setting
}

TEST_F(SettingsBlockTest, ResolutionChoicesForTheLanguageAndLayout) {
  PrepareSheet("Zembrik XL 4500");
  ResolutionSetting r;
  memset(&r, 0x55, sizeof r);
  r.flag = 0;
  BuildResolutionOptions(library_, &devmode_, &defaults_, &r, 300, 0, kLanguagePclXl, 1);
  EXPECT_EQ(r.current, 2);
  EXPECT_EQ(r.def, 1);
  EXPECT_EQ(r.enhancement, 0);
  EXPECT_EQ(r.flag, 0);
  EXPECT_EQ(r.options[1].dpi, 600);
  EXPECT_EQ(r.options[3].dpi, 0);
  // Tiles offer only the 600-dpi entries with an enhancement level.
  BuildResolutionOptions(library_, &devmode_, &defaults_, &r, 600, 1, kLanguageTiles, 0);
  EXPECT_EQ(r.options[0].dpi, 600);
  EXPECT_EQ(r.options[1].optionId, 0);
  EXPECT_EQ(r.current, 0);
  // Without a defaults record a zero-filled one serves, for the call only.
  int64_t localBlocks = standin::memory::UsageOf(standin::memory::Kind::Local).liveBlocks;
  BuildResolutionOptions(library_, &devmode_, nullptr, &r, 600, 1, kLanguagePcl5, 0);
  EXPECT_EQ(r.current, 1);
  EXPECT_EQ(r.def, 0);
  EXPECT_EQ(standin::memory::UsageOf(standin::memory::Kind::Local).liveBlocks, localBlocks);
  // The symbolic qualities pick a slot of pdResolutions.
  devmode_.pub.dmPrintQuality = DMRES_MEDIUM;
  EXPECT_EQ(RequestedResolution(devmode_), devmode_.priv.pdResolutions[1]);
  devmode_.pub.dmPrintQuality = DMRES_HIGH;
  EXPECT_EQ(RequestedResolution(devmode_), devmode_.priv.pdResolutions[0]);
  devmode_.pub.dmPrintQuality = -5;
  EXPECT_EQ(RequestedResolution(devmode_), 0);
}

}  // namespace
