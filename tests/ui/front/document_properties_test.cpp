// Document and printer properties without a sheet on screen: the interface library's
// exports and the spooler's functions that reach them, their answers for each mode
// without a prompt, an
// application's record merged into the printer's and handed back in the caller's shape
// (wide and ANSI), and what a merge writes.
#include "sheet_fixture.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

constexpr LONG kSize = LONG(sizeof(DriverDevmode));
constexpr LONG kAnsiSize = kSize - 64;

class DocumentPropertiesTest : public zbtest::SheetFixture {
 protected:
  using DrvDocumentPropertiesFn = LONG(WINAPI*)(HWND, HANDLE, LPWSTR, DEVMODEW*, DEVMODEW*, DWORD);
  using DrvAdvancedFn = LONG(WINAPI*)(HWND, HANDLE, LPWSTR, DEVMODEW*, DEVMODEW*);
  using PrinterPropertiesFn = BOOL(WINAPI*)(HWND, HANDLE);

  void SetUp() override {
    SheetFixture::SetUp();
    drvDocumentProperties_ = Export<DrvDocumentPropertiesFn>("DrvDocumentProperties");
    drvAdvanced_ = Export<DrvAdvancedFn>("DrvAdvancedDocumentProperties");
    libraryPrinterProperties_ = Export<PrinterPropertiesFn>("PrinterProperties");
    ASSERT_TRUE(drvDocumentProperties_ && drvAdvanced_ && libraryPrinterProperties_);
  }
  // The printer's record as the spooler hands it to an application.
  DriverDevmode PrintersRecord() {
    DriverDevmode dm;
    memset(&dm, 0, sizeof dm);
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, name_.data(), &dm.pub, nullptr, DM_COPY), IDOK);
    return dm;
  }

  DrvDocumentPropertiesFn drvDocumentProperties_ = nullptr;
  DrvAdvancedFn drvAdvanced_ = nullptr;
  PrinterPropertiesFn libraryPrinterProperties_ = nullptr;
};

TEST_F(DocumentPropertiesTest, TheAnswersOfEachCallForEachMode) {
  DriverDevmode out;
  DriverDevmode in = PrintersRecord();
  char ansiName[] = "Office";
  std::vector<BYTE> ansiOut(kAnsiSize);
  auto* a = reinterpret_cast<DEVMODEA*>(ansiOut.data());
  struct Case {
    const char* what;
    std::function<LONG()> call;
    LONG expected;
  };
  // The answers with a prompt are tested with the sheets on screen.
  const Case cases[] = {
      {"DrvDocumentProperties, mode 0", [&] { return drvDocumentProperties_(nullptr, printer_, name_.data(), &out.pub, nullptr, 0); }, kSize},
      {"DrvDocumentProperties, no output", [&] { return drvDocumentProperties_(nullptr, printer_, name_.data(), nullptr, nullptr, DM_COPY); }, kSize},
      {"DrvDocumentProperties, no prompt", [&] { return drvDocumentProperties_(nullptr, printer_, name_.data(), &out.pub, &in.pub, DM_COPY | DM_MODIFY); }, IDOK},
      {"DocumentPropertiesW, mode 0", [&] { return DocumentPropertiesW(nullptr, printer_, name_.data(), nullptr, nullptr, 0); }, kSize},
      {"DocumentPropertiesW, no output", [&] { return DocumentPropertiesW(nullptr, printer_, name_.data(), nullptr, nullptr, DM_COPY); }, kSize},
      {"DocumentPropertiesW, no prompt", [&] { return DocumentPropertiesW(nullptr, printer_, name_.data(), &out.pub, &in.pub, DM_COPY | DM_MODIFY); }, IDOK},
      {"DocumentPropertiesA, mode 0", [&] { return DocumentPropertiesA(nullptr, printer_, ansiName, nullptr, nullptr, 0); }, kAnsiSize},
      {"DocumentPropertiesA, no output", [&] { return DocumentPropertiesA(nullptr, printer_, ansiName, nullptr, nullptr, DM_COPY); }, kAnsiSize},
      {"DocumentPropertiesA, no prompt", [&] { return DocumentPropertiesA(nullptr, printer_, ansiName, a, nullptr, DM_COPY); }, IDOK},
      {"DrvAdvancedDocumentProperties, no output", [&] { return drvAdvanced_(nullptr, printer_, name_.data(), nullptr, nullptr); }, kSize},
      {"AdvancedDocumentPropertiesW, no output", [&] { return AdvancedDocumentPropertiesW(nullptr, printer_, name_.data(), nullptr, nullptr); }, kSize},
  };
  for (const Case& c : cases) EXPECT_EQ(c.call(), c.expected) << c.what;
  // The spooler journals its DocumentProperties calls.
  auto calls = standin::spooler::ListDocumentPropertiesCalls();
  ASSERT_GE(calls.size(), 6u);
  EXPECT_EQ(calls.back().printer, "Office");
  EXPECT_EQ(calls.back().device, "Office");
  EXPECT_EQ(calls.back().mode, DWORD(DM_COPY));

  // A handle that is no printer's, and a printer whose driver has no library.
  EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, name_.data(), nullptr, nullptr, 0), -1);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  standin::spooler::Printer bare;
  bare.name = "Bare";
  standin::spooler::AddPrinter(bare);
  HANDLE handle = OpenTestPrinter("Bare");
  EXPECT_EQ(DocumentPropertiesW(nullptr, handle, nullptr, nullptr, nullptr, 0), -1);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_UNKNOWN_PRINTER_DRIVER));
  EXPECT_FALSE(PrinterProperties(nullptr, handle));
}

TEST_F(DocumentPropertiesTest, AnApplicationsRecordIsMergedAndHandedBackInItsShape) {
  // A full record with the application's choices.
  DriverDevmode in = PrintersRecord();
  in.pub.dmCopies = 3;
  in.pub.dmOrientation = DMORIENT_LANDSCAPE;
  in.pub.dmPaperSize = DMPAPER_A4;
  DriverDevmode out;
  memset(&out, 0xEE, sizeof out);
  writes_.clear();
  ASSERT_EQ(DocumentPropertiesW(nullptr, printer_, name_.data(), &out.pub, &in.pub, DM_COPY | DM_MODIFY), IDOK);
  EXPECT_TRUE(IsFullDriverDevmode(&out));
  EXPECT_EQ(out.pub.dmCopies, 3);
  EXPECT_EQ(out.pub.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(out.pub.dmPaperSize, DMPAPER_A4);
  // Nothing of the settings is stored on this path.
  EXPECT_EQ(Writes(printer_data::kCurrentDevmode), 0);
  EXPECT_EQ(Writes(printer_data::kPrinterConfig), 0);
  EXPECT_EQ(StoredDevmode()->pub.dmCopies, 1);

  // Records of other shapes come back in the smaller shape of the two.
  struct Shape {
    const char* what;
    WORD size, extra;
    bool merged;
  };
  for (const Shape& shape : {Shape{"public part alone", 220, 0, true}, Shape{"older public part", 212, 0, true},
                             Shape{"longer private part", 220, 2000, true}}) {
    std::vector<BYTE> record(size_t(shape.size) + shape.extra);
    memcpy(record.data(), &in, std::min<size_t>(record.size(), sizeof in));
    auto* r = reinterpret_cast<DEVMODEW*>(record.data());
    r->dmSize = shape.size;
    r->dmDriverExtra = shape.extra;
    r->dmSpecVersion = shape.size == 212 ? 0x400 : 0x401;
    memset(&out, 0xEE, sizeof out);
    ASSERT_EQ(drvDocumentProperties_(nullptr, printer_, name_.data(), &out.pub, r, DM_COPY | DM_MODIFY), IDOK)
        << shape.what;
    EXPECT_EQ(out.pub.dmSize, shape.size) << shape.what;
    EXPECT_EQ(out.pub.dmDriverExtra, std::min<WORD>(shape.extra, 1036)) << shape.what;
    EXPECT_EQ(out.pub.dmCopies, 3) << shape.what;
    EXPECT_EQ(out.pub.dmPaperSize, DMPAPER_A4) << shape.what;
  }
  // One too short to give a shape is refused, not answered IDOK with nothing copied.
  DEVMODEW tiny{};
  tiny.dmSize = 8;
  EXPECT_EQ(drvDocumentProperties_(nullptr, printer_, name_.data(), &out.pub, &tiny, DM_COPY | DM_MODIFY), -1);
}

TEST_F(DocumentPropertiesTest, TheAnsiFormConvertsNamesAndRecords) {
  std::vector<BYTE> record(kAnsiSize);
  auto* a = reinterpret_cast<DEVMODEA*>(record.data());
  char name[] = "Office";
  ASSERT_EQ(DocumentPropertiesA(nullptr, printer_, name, a, nullptr, DM_COPY), IDOK);
  EXPECT_STREQ(a->dmDeviceName, "Zembrik XL 4500");
  EXPECT_EQ(a->dmSize, 156);
  EXPECT_EQ(a->dmDriverExtra, 1036);
  EXPECT_EQ(a->dmSpecVersion, 0x401);
  DriverDevmode wide = PrintersRecord();
  EXPECT_EQ(a->dmPaperSize, wide.pub.dmPaperSize);
  EXPECT_EQ(memcmp(record.data() + 156, &wide.priv, sizeof wide.priv), 0);

  // The application's ANSI record merged in, and handed back.
  a->dmCopies = 2;
  a->dmOrientation = DMORIENT_LANDSCAPE;
  std::vector<BYTE> back(kAnsiSize, 0xEE);
  auto* b = reinterpret_cast<DEVMODEA*>(back.data());
  ASSERT_EQ(DocumentPropertiesA(nullptr, printer_, name, b, a, DM_COPY | DM_MODIFY), IDOK);
  EXPECT_EQ(b->dmCopies, 2);
  EXPECT_EQ(b->dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_STREQ(b->dmDeviceName, "Zembrik XL 4500");
  EXPECT_EQ(b->dmSize, 156);
  // A record too short to carry its sizes is refused.
  DEVMODEA cut{};
  cut.dmSize = 20;
  EXPECT_EQ(DocumentPropertiesA(nullptr, printer_, name, b, &cut, DM_COPY | DM_MODIFY), -1);
}

TEST_F(DocumentPropertiesTest, AMergeRebuildsAMissingConfigurationAndLeaksNothing) {
  standin::spooler::DeleteData("Office", printer_data::kPrinterConfig);
  DriverDevmode out;
  writes_.clear();
  ASSERT_EQ(drvDocumentProperties_(nullptr, printer_, name_.data(), &out.pub, nullptr, DM_COPY), IDOK);
  EXPECT_EQ(Writes(printer_data::kPrinterConfig), 1);
  EXPECT_EQ(Writes(printer_data::kCurrentDevmode), 0);
  // A failed allocation anywhere fails the call and leaves nothing behind (checked at
  // the end of the test).
  for (int64_t n = 0; n < 400; ++n) {
    standin::memory::FailAllocationAfter(n);
    LONG result = drvDocumentProperties_(nullptr, printer_, name_.data(), &out.pub, nullptr, DM_COPY);
    standin::memory::FailAllocationAfter(-1);
    EXPECT_TRUE(result == IDOK || result == -1) << n;
    if (result == IDOK) break;
  }
}

}  // namespace
