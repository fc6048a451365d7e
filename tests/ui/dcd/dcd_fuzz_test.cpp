// Damaged driver-configuration data, as printer data, the profile library or a tool may
// hand it over: seeded mutations of a real DCD (bytes changed, lengths bent, parts cut
// out or repeated) applied directly and as the stored DefDrvCfgData. Every run ends,
// the record keeps its shape, and every block is freed (the fixture counts them).
#include "dcd_fixture.h"

#include <common/printer_data.h>
#include <ui/settings/tables/typed_tables.h>

#include <random>

namespace zbtest {
namespace {

class FuzzTest : public DcdTest {
 protected:
  void SetUp() override {
    DcdTest::SetUp();
    printer_ = AddModelPrinter("Office", "Zembrik XL 4500");
    LOGFONTA font{};
    strcpy(font.lfFaceName, "Arial");
    ASSERT_EQ(AddWatermarkRecord("Office", 0, "Draft", "DRAFT", &font, 0, 10, 0, 0, 0), 1);
    ASSERT_EQ(AddMacroRecord("Office", 3, "Logo", 1, 6), 1);
    PaperVariantMargins margins[4] = {};
    ASSERT_EQ(SetUserDefFormRecord("Office", 512, "Label", 768, 0, 6000, 9000, 32, margins), 1);
    CustomFormBody form{};
    strcpy(form.name, "Memo");
    form.paperId = 512;
    strcpy(form.frontWatermark.name, "Draft");
    ASSERT_EQ(AddUserAssocFormRecord("Office", 640, form), 1);
    defaults_ = Settings(printer_);
    DriverDevmode dm = defaults_;
    dm.pub.dmPaperSize = 640;
    strcpy(dm.priv.pdHoldUserName, "Alice");
    seed_ = Export(dm, kDcdAll, printer_, 1);
    ASSERT_GT(seed_.size(), 1000u);
  }

  Bytes Mutate(std::mt19937& random) {
    Bytes b = seed_;
    std::uniform_int_distribution<int> kind(0, 4);
    int changes = 1 + int(random() % 4);
    for (int i = 0; i < changes && !b.empty(); ++i) {
      size_t at = random() % b.size();
      switch (kind(random)) {
        case 0: b[at] = BYTE(random()); break;  // any byte
        case 1:                                  // a length word near the end of an element header
          if (at + 4 <= b.size()) {
            DWORD v = random() % 2 ? DWORD(random()) : DWORD(random() % 64);
            memcpy(&b[at & ~size_t(3)], &v, 4);
          }
          break;
        case 2: b.resize(at); break;  // cut short
        case 3: {                     // a part cut out
          size_t n = random() % 64;
          b.erase(b.begin() + at, b.begin() + std::min(b.size(), at + n));
          break;
        }
        default: {  // a part repeated
          size_t n = std::min<size_t>(random() % 128, b.size() - at);
          Bytes part(b.begin() + at, b.begin() + at + n);
          b.insert(b.begin() + at, part.begin(), part.end());
        }
      }
    }
    return b;
  }

  static void ExpectShape(const DriverDevmode& dm) {
    EXPECT_TRUE(IsFullDriverDevmode(&dm));
    EXPECT_EQ(dm.priv.pdVersion, kPrivateDevmodeVersion);
    EXPECT_EQ(dm.pub.dmSpecVersion, kDevmodeSpecVersion);
    EXPECT_EQ(strnlen(dm.priv.pdHoldUserName, sizeof dm.priv.pdHoldUserName), strlen(dm.priv.pdHoldUserName));
    EXPECT_LT(strnlen(dm.priv.pdHoldPin, sizeof dm.priv.pdHoldPin), sizeof dm.priv.pdHoldPin);
    EXPECT_LT(strnlen(dm.priv.pdString468, sizeof dm.priv.pdString468), sizeof dm.priv.pdString468);
  }

  HANDLE printer_ = nullptr;
  DriverDevmode defaults_;
  Bytes seed_;
};

TEST_F(FuzzTest, MutatedDcdsAppliedDirectly) {
  std::mt19937 random(20261);
  for (int run = 0; run < 400; ++run) {
    SCOPED_TRACE(run);
    Bytes dcd = Mutate(random);
    DriverDevmode dm = defaults_;
    if (dcd.empty()) continue;
    Import("Office", dcd, kDcdAll, &dm, printer_, run % 2);
    ExpectShape(dm);
    if (HasFailure()) break;
  }
}

TEST_F(FuzzTest, MutatedDcdsStoredAsDefDrvCfgData) {
  std::mt19937 random(7);
  for (int run = 0; run < 60; ++run) {
    SCOPED_TRACE(run);
    SetPrinterData(printer_, printer_data::kDefDrvCfgData, Mutate(random));
    SetPrinterData(printer_, printer_data::kCurrentDevmode, {});
    DriverDevmode dm = Settings(printer_);
    ExpectShape(dm);
    // The settings it left are those of a valid record, stored again as one.
    Bytes stored = PrinterData(printer_, printer_data::kCurrentDevmode);
    ASSERT_EQ(stored.size(), kDevmodeTotalSize);
    EXPECT_TRUE(ParseDcd(PrinterData(printer_, printer_data::kDefDrvCfgData)));
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace zbtest
