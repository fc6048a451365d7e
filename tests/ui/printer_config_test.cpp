// PrinterConfig: reading with repair, the paper-source fields, option changes, and the
// values cleared when a printer is deleted.
#include "ui_test.h"

#include <win/messagebox.h>
#include <win/spooler_types.h>

#include <common/printer_data.h>
#include <standin/spooler_store.h>
#include <ui/settings/printer_config.h>

namespace {

TEST(SetPrinterConfigOption, ChangesOneFieldAndAlwaysStoresTheValue) {
  struct Case {
    WORD kind, item;
    DWORD installed;
    WORD option;
    int setting;  // -1: none
    DWORD mask, bits;
    WORD result;
  } cases[] = {
      {1, 3, 1, 2, -1, 0x30, 0x20, 1},     // bits 4-5
      {1, 1, 0, 3, -1, 0x300, 0x000, 1},   // not installed: 0
      {1, 1, 1, 3, -1, 0x300, 0x300, 1},   // bits 8-9
      {1, 2, 1, 1, -1, 0xC0, 0x40, 1},     // bits 6-7
      {1, 4, 1, 2, -1, 0x0C, 0x08, 1},     // bits 2-3
      {1, 5, 0, 0, 1, 0x03, 0x01, 1},      // the setting wins over the flags
      {1, 32, 1, 3, -1, 0x800, 0x800, 1},  // one bit
      {1, 33, 1, 2, -1, 0x3000, 0x2000, 1},
      {1, 48, 1, 1, -1, 0x3000, 0x1000, 1},
      {1, 7, 1, 3, -1, 0, 0, 0},           // unknown item
      {3, 0, 1, 0, -1, 0x400, 0x400, 1},   // duplex unit installed
      {3, 0, 0, 0, -1, 0x400, 0x000, 1},
      {2, 1, 1, 3, -1, 0, 0, 0},           // unknown kind
  };
  for (const Case& c : cases) {
    PrinterConfigRecord config{};
    // For mask 0x30 the word starts as 0xFFFFFFCF and must end as 0xFFFFFFEF when the bits become
    // 0x20; a mask of 0 expects the word unchanged.
    config.words[1] = 0xFFFFFFFF & ~c.mask;  // every other bit set, to see that it stays
    config.words[2] = 0x1234;
    // For -1 this becomes 255, but the call below then passes a null pointer, so the byte is not
    // used.
    BYTE setting = BYTE(c.setting);
    WORD result = SetPrinterConfigOption(nullptr, 1, c.installed, c.kind, c.item, c.option,
                                         c.setting >= 0 ? &setting : nullptr, &config);
    EXPECT_EQ(result, c.result) << "kind " << c.kind << " item " << c.item;
    // Expected for the unknown kind and item too, although those calls return 0.
    EXPECT_EQ(config.words[0], 1u);
    EXPECT_EQ(config.words[1], (0xFFFFFFFF & ~c.mask) | c.bits) << "kind " << c.kind << " item " << c.item;
    EXPECT_EQ(config.words[2], 0x1234u);
  }
  EXPECT_EQ(SetPrinterConfigOption(nullptr, 1, 1, 1, 3, 2, nullptr, nullptr), 0);
}

class PrinterConfigTest : public zbtest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    AddUiPrinter("Office", "Zembrik XL 4500");
    printer_ = OpenTestPrinter("Office");
  }
  HANDLE printer_ = nullptr;
};

TEST_F(PrinterConfigTest, SourceBitsOfAPrinterWithoutConfigAreZeroAndLeaveAnEmptyValue) {
  for (WORD code = 9; code <= 13; ++code) {
    // A non-zero start value shows that the call itself writes the 0.
    WORD state = 0xBEEF;
    EXPECT_EQ(GetPrinterConfigSourceBits(printer_, code, &state), 1);
    EXPECT_EQ(state, 0);
  }
  auto value = standin::spooler::GetData("Office", "PrinterConfig");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->type, DWORD(REG_BINARY));
  EXPECT_TRUE(value->data.empty());
  WORD untouched = 0xBEEF;
  // Code 8 lies just below the accepted range: the call returns 0 and leaves the output alone.
  EXPECT_EQ(GetPrinterConfigSourceBits(printer_, 8, &untouched), 0);
  EXPECT_EQ(untouched, 0xBEEF);
}

TEST_F(PrinterConfigTest, SourceBitsFollowTheCodes) {
  PrinterConfigRecord config{};
  // The word is 0x2D3. Code 9 reads bits 8-9, and each following code reads the pair two bits
  // lower, down to bits 0-1 for code 13.
  config.words[1] = (2u << 8) | (3u << 6) | (1u << 4) | (0u << 2) | 3u;
  standin::spooler::SetData("Office", "PrinterConfig", REG_BINARY, &config, sizeof config);
  const WORD expected[] = {2, 3, 1, 0, 3};
  for (WORD code = 9; code <= 13; ++code) {
    WORD state = 0xFFFF;
    EXPECT_EQ(GetPrinterConfigSourceBits(printer_, code, &state), 1);
    EXPECT_EQ(state, expected[code - 9]) << code;
  }
}

TEST_F(PrinterConfigTest, AnUnreadableValueIsReset) {
  BYTE tooLong[40] = {1};
  standin::spooler::SetData("Office", "PrinterConfig", REG_BINARY, tooLong, sizeof tooLong);
  PrinterConfigRecord config{};
  EXPECT_EQ(ReadPrinterConfig(printer_, &config), 1);
  EXPECT_TRUE(standin::spooler::GetData("Office", "PrinterConfig")->data.empty());
  // The first read returned 1 for the reset; this one finds the empty value it left and returns 0.
  EXPECT_EQ(ReadPrinterConfig(printer_, &config), 0);  // an empty value reads
}

TEST_F(PrinterConfigTest, DeletionClearsEveryValueOfTheDriver) {
  standin::spooler::SetData("Office", "CurrentDevmode", REG_BINARY, "xyz", 3);
  ClearPrinterDataAtDeletion(printer_, library_);
  std::vector<std::string> names(std::begin(printer_data::kClearedAtDeletion),
                                 std::end(printer_data::kClearedAtDeletion));
  // "Permission" is cleared as well but is not in the array, which therefore supplies 24 of the 25
  // names.
  names.push_back("Permission");
  EXPECT_EQ(names.size(), 25u);
  for (const std::string& name : names) {
    auto value = standin::spooler::GetData("Office", name);
    // Only CurrentDevmode was given data in this test, so clearing must also leave an empty value
    // under names it did not set.
    ASSERT_TRUE(value) << name;
    EXPECT_EQ(value->type, DWORD(REG_BINARY)) << name;
    EXPECT_TRUE(value->data.empty()) << name;
  }
}

}  // namespace
