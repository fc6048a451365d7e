// Installed options and device items in driver-configuration data: trays and their
// PrinterConfig fields, the output-option slots, the duplex unit, code pages, double-byte
// fonts, stapling, object colour and the held-job texts.
#include "dcd_fixture.h"

#include <common/printer_data.h>
#include <standin/code_pages.h>
#include <ui/settings/dcd/device/dcd_output_slots.h>
#include <ui/settings/printer_config.h>

#include <functional>

namespace zbtest {
namespace {

class DeviceTest : public DcdTest {
 protected:
  void SetUp() override {
    DcdTest::SetUp();
    printer_ = AddModelPrinter("Office", "Zembrik XL 4500");
    defaults_ = Settings(printer_);
  }
  DriverDevmode ImportItems(std::initializer_list<Bytes> items, DWORD apply = 1, WORD* result = nullptr) {
    DriverDevmode dm = defaults_;
    WORD r = Import("Office", DcdRootOf(items), kDcdAll, &dm, printer_, apply);
    if (result) *result = r;
    return dm;
  }
  PrinterConfigRecord Config() {
    PrinterConfigRecord c{};
    Bytes value = PrinterData(printer_, printer_data::kPrinterConfig);
    if (value.size() == sizeof c) memcpy(&c, value.data(), sizeof c);
    return c;
  }
  static Bytes Tray(DWORD source, DWORD state, DWORD capacity = 0) {
    return DcdElement(0x10000, DcdElements({DcdNumber(1, source), DcdNumber(2, state),
                                            capacity ? DcdNumber(3, capacity) : Bytes{}}));
  }

  HANDLE printer_ = nullptr;
  DriverDevmode defaults_;
};

TEST_F(DeviceTest, TraysCarryTheirStateCapacityAndMedia) {
  auto trays = DcdRoot(Export(defaults_, kDcdInstalled, printer_)).At({0x100});
  ASSERT_TRUE(trays);
  // Five trays, the automatic source left out; tray 3 (source 9) is not installed.
  ASSERT_EQ(trays->Children().size(), 5u);
  auto tray3 = trays->Child(0x10000, 2);
  EXPECT_EQ(tray3->Child(1)->Number(), 0x80000001u);
  EXPECT_EQ(tray3->Child(2)->Number(), 16u);
  EXPECT_FALSE(tray3->Child(3));
  EXPECT_EQ(trays->Child(0x10000, 4)->Child(5)->Number(), 271u);  // manual feed: rough paper

  // Installing tray 4 with its 2000-sheet deck, and refusing tray 1.
  DriverDevmode dm = ImportItems({DcdElement(0x100, DcdElements({Tray(0x80000002, 15, 2000), Tray(0x102, 16),
                                                                 Tray(0x7777, 15), Tray(0x100, 16)}))});
  EXPECT_EQ(dm.priv.pdSourceMask, (defaults_.priv.pdSourceMask | 0x8) & ~0x1);
  PrinterConfigRecord c = Config();
  EXPECT_EQ(c.words[0], 1u);
  EXPECT_EQ((c.words[1] >> 6) & 3, 1u);  // item 2: the deck's value in its capacity list
  // The automatic source is no tray: its code names none, and its mask bit stays.
  EXPECT_TRUE(dm.priv.pdSourceMask & 0x80);

  // Exported again: tray 4 installed, with the capacity its PrinterConfig value gives.
  auto again = DcdRoot(Export(dm, kDcdInstalled, printer_)).At({0x100})->Child(0x10000, 3);
  ASSERT_TRUE(again && again->Child(3));
  EXPECT_EQ(again->Child(1)->Number(), 0x80000002u);
  EXPECT_EQ(again->Child(2)->Number(), 15u);
  EXPECT_EQ(again->Child(3)->Number(), 2000u);

  // State 16 records the tray as not installed in PrinterConfig.
  SetPrinterData(printer_, printer_data::kPrinterConfig, Bytes(32, 0xFF));
  ImportItems({DcdElement(0x100, Tray(0x80000002, 16))});
  EXPECT_EQ((Config().words[1] >> 6) & 3, 0u);
  EXPECT_EQ((Config().words[1] >> 8) & 3, 3u);
  // Without the apply flag PrinterConfig is not touched.
  SetPrinterData(printer_, printer_data::kPrinterConfig, Bytes(32, 0xFF));
  ImportItems({DcdElement(0x100, Tray(0x80000002, 15, 2000))}, 0);
  EXPECT_EQ(Config().words[1], 0xFFFFFFFFu);
}

TEST_F(DeviceTest, TheDuplexUnitFollowsTheModelsCapability) {
  DriverDevmode dm = ImportItems({DcdElement(0x102, DcdNumber(1, 16))});
  EXPECT_EQ(dm.priv.pdDuplexCaps, 0);
  EXPECT_EQ(Config().words[1] & (1u << 10), 0u);
  dm = ImportItems({DcdElement(0x102, DcdNumber(1, 15))});
  EXPECT_EQ(dm.priv.pdDuplexCaps, 3);
  EXPECT_NE(Config().words[1] & (1u << 10), 0u);
  // A model without a duplex unit installs none.
  HANDLE ml = AddModelPrinter("Mono", "Zembrik ML 1200");
  DriverDevmode mono = Settings(ml);
  ASSERT_EQ(Import("Mono", DcdRootOf({DcdElement(0x102, DcdNumber(1, 15))}), kDcdAll, &mono, ml), 1);
  EXPECT_EQ(mono.priv.pdDuplexCaps, 0);
}

TEST(OutputSlotsTest, DecodingAndEncoding) {
  auto word1 = [](std::initializer_list<std::pair<int, DWORD>> slots) {
    PrinterConfigRecord c{};
    for (auto [slot, value] : slots) SetOutputOptionSlot(&c, slot, value);
    return c.words[1];
  };
  WORD out[kOutputOptionSlots];
  DecodeOutputOptions(word1({{1, 1}, {2, 1}, {3, 2}}), 3, out, 10);
  EXPECT_EQ(std::vector<WORD>(out + 1, out + 4), (std::vector<WORD>{500, 500, 0}));
  DecodeOutputOptions(word1({{1, 3}, {2, 1}}), 3, out, 11);  // decoding group
  EXPECT_EQ(std::vector<WORD>(out + 1, out + 3), (std::vector<WORD>{0, 500}));
  DecodeOutputOptions(word1({{1, 3}, {2, 1}}), 3, out, 10);
  EXPECT_EQ(std::vector<WORD>(out + 1, out + 3), (std::vector<WORD>{0, 0}));

  struct Case {
    WORD model;
    std::vector<std::pair<LONG, bool>> options;  // kind and installed of indexes 1, 2, ...
    std::vector<DWORD> slots;                   // slots 1 to 10 afterwards
  };
  const Case cases[] = {
      {19, {{5, true}, {10, true}}, {4, 4, 0, 0, 0, 0, 0, 0, 0, 0}},
      {10, {{5, true}, {5, true}, {5, true}}, {1, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
      {44, {{4, true}}, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
      {11, {{4, true}, {}, {}, {}, {}, {5, true}}, {2, 2, 2, 2, 2, 1, 0, 0, 0, 0}},
      {11, {{3, true}, {5, true}}, {3, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
      {11, {{3, true}, {10, true}}, {3, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  // type 8 needs slot 1 at 0, 1 or 2
      {11, {{5, false}}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {34, {}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    RecordedOutputOptions r{};
    for (size_t i = 0; i < c.options.size(); ++i) {
      r.kind[i + 1] = c.options[i].first;
      r.installed[i + 1] = c.options[i].second;
    }
    PrinterConfigRecord config{};
    config.words[1] = 0xFFFFFFFF;  // bits 0 to 13 belong to the trays and stay
    config.words[2] = 0xFFFFFFFF;
    EncodeOutputOptions(&config, r, c.model);
    std::vector<DWORD> slots;
    for (int s = 1; s <= 10; ++s) slots.push_back(GetOutputOptionSlot(config, s));
    EXPECT_EQ(slots, c.slots) << "model " << c.model;
    EXPECT_EQ(config.words[1] & 0x3FFF, 0x3FFFu);
    EXPECT_EQ(config.words[2] & 0xC0000000, 0xC0000000u);
  }
}

TEST_F(DeviceTest, CodePagesNameWhatTheSystemAndTheModelHave) {
  // Only ANSI named on: every other code page of the model goes off, and so does the bit
  // that belongs to none.
  DriverDevmode dm = defaults_;
  dm.priv.pdFontMask1 = 0x80000001 | 0x2;
  ASSERT_EQ(Import("Office", DcdRootOf({DcdElement(0x1C0, DcdNumber(1, 1))}), kDcdAll, &dm, printer_), 1);
  EXPECT_EQ(dm.priv.pdFontMask1, 0x1u);
  // Greek and Baltic on, East European off.
  dm = ImportItems({DcdElement(0x1C0, DcdElements({DcdNumber(4, 1), DcdNumber(6, 1), DcdNumber(2, 2)}))});
  EXPECT_EQ(dm.priv.pdFontMask1, 0x88u);
  // No known tag: nothing applies.
  WORD result = 0;
  dm = ImportItems({DcdElement(0x1C0, DcdNumber(9, 1))}, 1, &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(dm.priv.pdFontMask1, defaults_.priv.pdFontMask1);
  // A code page the system lacks is neither exported nor kept.
  standin::SetValidCodePages({1252, 1251});
  auto pages = DcdRoot(Export(defaults_, kDcdDocument, printer_)).At({0x1C0});
  EXPECT_EQ(pages->Children().size(), 2u);
  dm = ImportItems({DcdElement(0x1C0, DcdElements({DcdNumber(1, 1), DcdNumber(2, 1), DcdNumber(3, 1)}))});
  EXPECT_EQ(dm.priv.pdFontMask1, 0x5u);
}

TEST_F(DeviceTest, DeviceItemEdges) {
  struct Case {
    const char* what;
    std::vector<Bytes> items;
    std::function<void(const DriverDevmode&)> expect;
  };
  const Case cases[] = {
      {"double-byte fonts under any inner code page", {DcdElement(0x20202, DcdElement(2, DcdElement(4, DcdNumber(1, 13))))},
       [](auto& d) { EXPECT_EQ(d.priv.pdDbcsFonts, 1); }},
      {"stapling without item 4 takes the last row that matches", {DcdElement(0xF, DcdElements({DcdNumber(1, 1), DcdNumber(3, 1)}))},
       [](auto& d) { EXPECT_EQ(d.priv.pdStaple, 6); }},
      {"stapling with item 4 takes its row", {DcdElement(0xF, DcdElements({DcdNumber(1, 1), DcdNumber(3, 1), DcdNumber(4, 256)}))},
       [](auto& d) { EXPECT_EQ(d.priv.pdStaple, 5); }},
      {"object colour's third value in percent", {DcdElement(0x162, DcdElement(0x20000, DcdNumber(8, 100)))},
       [](auto& d) { EXPECT_EQ(d.priv.pdObjectAdjust2[2], 20); }},
      {"a held-job user name of 25 characters keeps 24", {DcdElement(0x14, DcdString(4, std::string(25, 'n')))},
       [](auto& d) { EXPECT_EQ(std::string(d.priv.pdHoldUserName), std::string(24, 'n')); }},
      {"a PIN keeps four characters", {DcdElement(0x14, DcdString(5, "123456"))},
       [](auto& d) { EXPECT_STREQ(d.priv.pdHoldPin, "1234"); }},
      {"brightness from a two-byte payload", {DcdElement(0x190, DcdElement(2, Bytes{7, 0}))},
       [](auto& d) { EXPECT_EQ(d.priv.pdBrightness, 7); }},
      {"but not from one byte", {DcdElement(0x190, DcdElement(2, Bytes{7}))},
       [](auto& d) { EXPECT_EQ(d.priv.pdBrightness, 2); }},
      {"a signed raw byte needs four", {DcdElement(0x165, DcdElement(3, Bytes{9, 0}))},
       [](auto& d) { EXPECT_EQ(d.priv.pdBytes1243[2], 0); }},
      {"the paper source by its code", {DcdElement(0x2, DcdNumber(1, 0x121))},
       [](auto& d) { EXPECT_EQ(d.pub.dmDefaultSource, 4); }},
      {"a source code the model lacks", {DcdElement(0x2, DcdNumber(1, 0x80000005))},
       [](auto& d) { EXPECT_EQ(d.pub.dmDefaultSource, 7); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes items;
    for (const Bytes& i : c.items) items.insert(items.end(), i.begin(), i.end());
    DriverDevmode dm = defaults_;
    Import("Office", DcdElement(1, items), kDcdAll, &dm, printer_);
    c.expect(dm);
  }
  // The object colour exports what it imports; the PIN never leaves.
  DriverDevmode dm = defaults_;
  dm.priv.pdObjectAdjust1[2] = 20;
  strcpy(dm.priv.pdHoldPin, "9999");
  DcdNode root = DcdRoot(Export(dm, kDcdDocument, printer_, 1));
  EXPECT_EQ(root.At({0x162, 0x10000, 8})->Number(), 100u);
  EXPECT_FALSE(root.At({0x14, 5}));
}

}  // namespace
}  // namespace zbtest
