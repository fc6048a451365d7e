// The settings record: its checksum and the acceptance test of the interface library.
#include <common/devmode.h>
#include <gtest/gtest.h>
#include <standin/settings_record.h>

#include <cstring>
#include <functional>

namespace {

TEST(DevmodeCrc, KnownValues) {
  const char* digits = "123456789";
  EXPECT_EQ(DevmodeCrc16(reinterpret_cast<const BYTE*>(digits), 9), 0xBEEF);
  EXPECT_EQ(DevmodeCrc16(reinterpret_cast<const BYTE*>(digits), 0), 0);
  BYTE one = 1;
  // With the register at 0 the first byte only enters at the low end.
  EXPECT_EQ(DevmodeCrc16(&one, 1), 1);
}

TEST(DevmodeCrc, CoversThePublicPartOnly) {
  std::vector<BYTE> bytes = standin::MakeSettingsRecord();
  auto* dm = reinterpret_cast<DriverDevmode*>(bytes.data());
  StampDevmodeCrc(dm);
  ASSERT_EQ(DevmodeCrcMatches(dm), 1);

  dm->priv.pdBrightness = 7;  // private bytes are outside the checksum
  EXPECT_EQ(DevmodeCrcMatches(dm), 1);
  bytes[63] ^= 0xFF;  // the last character of the device name is outside it too
  EXPECT_EQ(DevmodeCrcMatches(dm), 1);

  for (size_t offset : {size_t(64), size_t(86), size_t(219)}) {
    std::vector<BYTE> changed = bytes;
    changed[offset] ^= 0x01;
    EXPECT_EQ(DevmodeCrcMatches(reinterpret_cast<DriverDevmode*>(changed.data())), 0) << "offset " << offset;
  }
}

TEST(DevmodeAcceptance, RefusesEveryBrokenRule) {
  struct Case {
    const char* what;
    std::function<void(DriverDevmode&)> breakIt;
  };
  const Case cases[] = {
      {"dmSpecVersion 0x400", [](DriverDevmode& d) { d.pub.dmSpecVersion = 0x400; }},
      {"public size 212", [](DriverDevmode& d) { d.pub.dmSize = 212; }},
      {"private size 1024", [](DriverDevmode& d) { d.pub.dmDriverExtra = 1024; }},
      {"private version 560", [](DriverDevmode& d) { d.priv.pdVersion = 560; }},
      {"first marker", [](DriverDevmode& d) { d.priv.pdSignature1 = 0; }},
      {"second marker", [](DriverDevmode& d) { d.priv.pdSignature2 ^= 1; }},
      {"third marker", [](DriverDevmode& d) { d.priv.pdSignature3 = 0xBC97A4E3; }},
  };
  std::vector<BYTE> good = standin::MakeSettingsRecord();
  ASSERT_TRUE(IsFullDriverDevmode(reinterpret_cast<DriverDevmode*>(good.data())));
  ASSERT_TRUE(IsStoredDriverDevmode(good.data(), good.size()));
  for (const Case& c : cases) {
    std::vector<BYTE> bytes = good;
    c.breakIt(*reinterpret_cast<DriverDevmode*>(bytes.data()));
    EXPECT_FALSE(IsFullDriverDevmode(reinterpret_cast<DriverDevmode*>(bytes.data()))) << c.what;
  }
  // A stored value must also have exactly the record's length.
  EXPECT_FALSE(IsStoredDriverDevmode(good.data(), good.size() - 1));
  std::vector<BYTE> longer = good;
  longer.push_back(0);
  EXPECT_FALSE(IsStoredDriverDevmode(longer.data(), longer.size()));
  EXPECT_FALSE(IsFullDriverDevmode(nullptr));
}

}  // namespace
