// The configuration exports, called as an outside configuration tool calls them: the
// interface library loaded from its file, records built here, every result code.
#include "dcd_fixture.h"

#include <common/dcd_records.h>
#include <common/printer_data.h>
#include <standin/messagebox.h>
#include <standin/spooler_hooks.h>
#include <ui/settings/tables/typed_tables.h>
#include <win/spooler.h>

#include <functional>
#include <memory>
#include <set>

namespace zbtest {
namespace {

class ExportsTest : public DcdTest {
 protected:
  void SetUp() override {
    DcdTest::SetUp();
    convert_ = InterfaceLibraryTest::Export<PFN_ConvertPrtIntoDCD>("ConvertPrtIntoDCD");
    force_ = InterfaceLibraryTest::Export<PFN_Cfi2DrvForceDCDIntoPrtObj>("Cfi2DrvForceDCDIntoPrtObj");
    support_ = InterfaceLibraryTest::Export<PFN_EnumDrvCfgSupport>("EnumDrvCfgSupport");
    callback_ = InterfaceLibraryTest::Export<PFN_EnumSpecificDrvCfgCallBack>("EnumSpecificDrvCfgCallBack");
    ASSERT_TRUE(convert_ && force_ && support_ && callback_);
    printer_ = AddModelPrinter("Office", "Zembrik XL 4500");
    settings_ = Settings(printer_);
  }
  std::unique_ptr<DcdPrinterRecord> PrinterRecord(DriverDevmode* dm, const char* printer = "Office") {
    auto r = std::make_unique<DcdPrinterRecord>();
    memset(r.get(), 0, sizeof *r);
    r->size = sizeof *r;
    r->level = 3;
    r->devmode = dm;
    r->devmodeSize = sizeof *dm;
    r->contexts = kDcdAll;
    strcpy(r->printerName, printer);
    return r;
  }
  DcdForceRecord ForceRecord(const Bytes& dcd, const char* printer = "Office") {
    DcdForceRecord r{};
    r.printerName = printer;
    r.driverName = "Zembrik XL 4500";
    r.modelName = "";
    r.contexts = kDcdAll;
    r.descriptor[0] = 0x80;
    r.descriptor[1] = 0x01;
    r.descriptor[2] = 0x02;
    r.dcd = dcd.data();
    r.dcdLength = DWORD(dcd.size());
    return r;
  }

  PFN_ConvertPrtIntoDCD convert_ = nullptr;
  PFN_Cfi2DrvForceDCDIntoPrtObj force_ = nullptr;
  PFN_EnumDrvCfgSupport support_ = nullptr;
  PFN_EnumSpecificDrvCfgCallBack callback_ = nullptr;
  HANDLE printer_ = nullptr;
  DriverDevmode settings_;
};

TEST_F(ExportsTest, ConvertPrtIntoDcdHandsOutTheDcdAndItsDescription) {
  settings_.pub.dmCopies = 12;
  auto r = PrinterRecord(&settings_);
  ASSERT_EQ(convert_(r.get()), 0u);
  EXPECT_EQ(r->level, 1u);
  EXPECT_EQ(r->marker, 0x10001u);
  EXPECT_STREQ(r->modelName, "Zembrik XL 4500");
  EXPECT_EQ(std::vector<DWORD>(r->descriptor, r->descriptor + 7), (std::vector<DWORD>{128, 1, 2, 7, 5, 0, 0}));
  EXPECT_STREQ(r->version, "1.0");
  Bytes dcd = TakeGlobal(r->dcd, r->dcdLength);
  EXPECT_EQ(DcdRoot(dcd).At({0x12, 1})->Number(), 12u);
  EXPECT_FALSE(DcdRoot(dcd).At({0x14, 4}));  // no personal data for a tool

  // A printer that cannot be opened still gives the record's DCD.
  r = PrinterRecord(&settings_, "Nowhere");
  ASSERT_EQ(convert_(r.get()), 0u);
  EXPECT_EQ(DcdRoot(TakeGlobal(r->dcd, r->dcdLength)).At({0x12, 1})->Number(), 12u);
}

TEST_F(ExportsTest, ConvertPrtIntoDcdRefusesBadRecords) {
  struct Case {
    const char* what;
    std::function<void(DcdPrinterRecord&, DriverDevmode&)> spoil;
  };
  const Case cases[] = {
      {"a short record", [](auto& r, auto&) { r.size = 1723; }},
      {"level 0", [](auto& r, auto&) { r.level = 0; }},
      {"a short settings record", [](auto& r, auto&) { r.devmodeSize = 1255; }},
      {"no settings record", [](auto& r, auto&) { r.devmode = nullptr; }},
      {"private version 565", [](auto&, auto& d) { d.priv.pdVersion = 565; }},
      {"a public size of 212", [](auto&, auto& d) { d.pub.dmSize = 212; }},
      {"a damaged marker", [](auto&, auto& d) { d.priv.pdSignature2 = 0; }},
      {"a printer name that fills its field", [](auto& r, auto&) { memset(r.printerName, 'p', sizeof r.printerName); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DriverDevmode dm = settings_;
    auto r = PrinterRecord(&dm);
    c.spoil(*r, dm);
    DcdPrinterRecord before = *r;
    EXPECT_EQ(convert_(r.get()), 1u);
    EXPECT_EQ(memcmp(&before, r.get(), sizeof before), 0) << "the record is left as it was";
  }
  EXPECT_EQ(convert_(nullptr), 1u);
}

TEST_F(ExportsTest, ADcdLargerThanSixtyFourKilobytesIsHandedOutWhole) {
  LOGFONTA font{};
  strcpy(font.lfFaceName, "Courier New");
  for (WORD i = 1; i <= 300; ++i) {
    std::string name = "Watermark " + std::to_string(i);
    ASSERT_EQ(AddWatermarkRecord("Office", i, name.c_str(), std::string(60, 'w').c_str(), &font, 0, 50, 0, 0, 0), 1);
  }
  auto r = PrinterRecord(&settings_);
  ASSERT_EQ(convert_(r.get()), 0u);
  EXPECT_GT(r->dcdLength, 65535u);
  Bytes dcd = TakeGlobal(r->dcd, r->dcdLength);
  EXPECT_EQ(DcdRoot(dcd).At({0x120})->Children().size(), 300u);
}

TEST_F(ExportsTest, ForcingADcdGivesEachResultCode) {
  Bytes dcd = DcdRootOf({DcdElement(0x12, DcdNumber(1, 33)), DcdElement(0x103, DcdNumber(1, 128 * 1024))});
  DcdForceRecord r = ForceRecord(dcd);
  ASSERT_EQ(force_(&r), 0u);
  DriverDevmode current = Settings(printer_);
  EXPECT_EQ(current.pub.dmCopies, 33);
  EXPECT_EQ(current.priv.pdMemoryMB, 128);
  EXPECT_EQ(DcdRoot(PrinterData(printer_, printer_data::kDefDrvCfgData)).At({0x12, 1})->Number(), 33u);
  DWORD needed = 0;
  GetPrinterW(printer_, 2, nullptr, 0, &needed);
  Bytes info(needed);
  ASSERT_TRUE(GetPrinterW(printer_, 2, info.data(), needed, &needed));
  const auto* spooler = reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode;
  ASSERT_NE(spooler, nullptr);
  EXPECT_EQ(spooler->dmCopies, 33);

  const struct {
    const char* what;
    std::function<void(DcdForceRecord&)> spoil;
    DWORD result;
  } cases[] = {
      {"no printer name", [](auto& f) { f.printerName = ""; }, 1},
      {"a null printer name", [](auto& f) { f.printerName = nullptr; }, 1},
      {"another driver", [](auto& f) { f.driverName = "Zembrik ML 1200"; }, 1},
      {"no driver name", [](auto& f) { f.driverName = nullptr; }, 1},
      {"another model", [](auto& f) { f.modelName = "Zembrik GT 300"; }, 1},
      {"the model in other case", [](auto& f) { f.modelName = "ZEMBRIK XL 4500"; }, 0},
      {"a descriptor bit missing", [](auto& f) { f.descriptor[2] = 0x01; }, 1},
      {"no DCD", [](auto& f) { f.dcd = nullptr; }, 1},
      {"a printer that cannot be opened", [](auto& f) { f.printerName = "Nowhere"; }, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DcdForceRecord f = ForceRecord(dcd);
    c.spoil(f);
    EXPECT_EQ(force_(&f), c.result);
  }
  EXPECT_EQ(force_(nullptr), 1u);

  // The settings applied but could not be stored: not "stored".
  standin::spooler::SetDataWriteHook([](const std::string& name) -> DWORD {
    return name == printer_data::kCurrentDevmode ? DWORD(ERROR_ACCESS_DENIED) : 0;
  });
  EXPECT_EQ(force_(&r), 2u);
  standin::spooler::SetDataWriteHook({});

  Bytes nothing = DcdRootOf({DcdElement(0x777, DcdNumber(1, 1))});
  DcdForceRecord none = ForceRecord(nothing);
  EXPECT_EQ(force_(&none), 3u);

  // Memory running out at each step in turn: first there is no room for the two records
  // (2), then none to read the printer's settings (14), later none for the DCD's copy or
  // the import; nothing is left behind, and once there is enough the DCD is stored.
  std::set<DWORD> results;
  for (int64_t n = 0; n < 80; ++n) {
    standin::memory::FailAllocationAfter(n, true);
    results.insert(force_(&r));
    standin::memory::FailAllocationAfter(-1);
  }
  EXPECT_TRUE(results.count(2) && results.count(14) && results.count(0)) << results.size();
  EXPECT_TRUE(standin::RecordedMessageBoxes().empty());
}

TEST_F(ExportsTest, ForcingAppliesTheInstalledOptionsToPrinterConfig) {
  Bytes dcd = DcdRootOf({DcdElement(0x102, DcdNumber(1, 16))});
  DcdForceRecord r = ForceRecord(dcd);
  ASSERT_EQ(force_(&r), 0u);
  EXPECT_EQ(Settings(printer_).priv.pdDuplexCaps, 0);
  Bytes config = PrinterData(printer_, printer_data::kPrinterConfig);
  ASSERT_EQ(config.size(), 32u);
  EXPECT_EQ(config[5] & 0x4, 0);  // word 1 bit 10: no duplex unit
}

TEST_F(ExportsTest, SupportByLevel) {
  auto record = [](DWORD level, const char* name, WORD check = 1, const char* printer = "Office") {
    std::vector<BYTE> bytes(kDcdSupportDriverNameOffset + 64, 0xEE);
    auto* r = reinterpret_cast<DcdSupportRecord*>(bytes.data());
    r->checkPrinter = check;
    r->level = level;
    memset(r->printerName, 0, sizeof r->printerName);
    strcpy(r->printerName, printer);
    strcpy(reinterpret_cast<char*>(bytes.data()) + kDcdSupportDriverNameOffset, name);
    return bytes;
  };
  auto at = [](std::vector<BYTE>& b) { return reinterpret_cast<DcdSupportRecord*>(b.data()); };

  std::vector<BYTE> one = record(1, "Zembrik XL 4500");
  ASSERT_EQ(support_(at(one)), 0u);
  EXPECT_EQ(std::vector<DWORD>(at(one)->descriptor1, at(one)->descriptor1 + 3), (std::vector<DWORD>{128, 1, 2}));
  EXPECT_EQ(std::vector<DWORD>(at(one)->descriptor2, at(one)->descriptor2 + 4), (std::vector<DWORD>{7, 5, 0, 0}));
  EXPECT_STREQ(at(one)->version, "1.0");
  EXPECT_EQ(at(one)->featureMaskA, 0x13Eu);
  EXPECT_EQ(at(one)->featureMaskB, 0x41u);
  EXPECT_EQ(at(one)->printerState, 0xEEEEEEEEu);
  EXPECT_EQ(at(one)->makerTest, 0xEEEEEEEEu);

  std::vector<BYTE> two = record(2, "Zembrik XL 4500");
  ASSERT_EQ(support_(at(two)), 0u);
  EXPECT_EQ(at(two)->printerState, 3u);  // checked, and the printer opens
  two = record(2, "Zembrik XL 4500", 1, "Nowhere");
  ASSERT_EQ(support_(at(two)), 0u);
  EXPECT_EQ(at(two)->printerState, 2u);

  const struct {
    const char* name;
    DWORD maskA, maskB, maker;
  } three[] = {
      {"Zembrik XL 4500", 0, 0, 2},  // the model's words w40 and w39 are 0
      {"", 0x13E, 0x41, 1},
      {"Other Laser", 0x13E, 0x41, 3},
  };
  for (const auto& c : three) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> r = record(3, c.name);
    ASSERT_EQ(support_(at(r)), 0u);
    EXPECT_EQ(at(r)->featureMaskA, c.maskA);
    EXPECT_EQ(at(r)->featureMaskB, c.maskB);
    EXPECT_EQ(at(r)->makerTest, c.maker);
  }
  EXPECT_EQ(support_(nullptr), 1u);
  std::vector<BYTE> unterminated = record(3, "Zembrik XL 4500");
  memset(at(unterminated)->printerName, 'p', sizeof at(unterminated)->printerName);
  EXPECT_EQ(support_(at(unterminated)), 1u);
}

TEST_F(ExportsTest, TheCallbackMatchesAConfigurationToThePrinter) {
  DcdCallerRecord caller{&settings_, 0};
  DcdConfigurationRecord config{};
  config.descriptor[0] = 0x80;
  config.descriptor[1] = 0x01;
  config.descriptor[2] = 0x02;
  config.identifier = 77;
  config.driverName = "zembrik xl 4500";
  config.modelName = "Zembrik XL 4500";
  const struct {
    const char* what;
    std::function<void(DcdConfigurationRecord&)> spoil;
  } misses[] = {
      {"another model", [](auto& c) { c.modelName = "Zembrik CL 5500"; }},
      {"no driver name", [](auto& c) { c.driverName = nullptr; }},
      {"a descriptor bit missing", [](auto& c) { c.descriptor[0] = 0x40; }},
      {"no identifier", [](auto& c) { c.identifier = 0; }},
  };
  for (const auto& m : misses) {
    SCOPED_TRACE(m.what);
    DcdConfigurationRecord c = config;
    m.spoil(c);
    EXPECT_EQ(callback_(&caller, &c), 0u);
    EXPECT_EQ(caller.result, 0u);
  }
  EXPECT_EQ(callback_(&caller, &config), 0u);
  EXPECT_EQ(caller.result, 77u);
  EXPECT_EQ(callback_(nullptr, &config), 0u);
}

}  // namespace
}  // namespace zbtest
