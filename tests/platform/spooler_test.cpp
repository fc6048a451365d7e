// Spooler functions: printer handles, information levels, drivers and printer data.
#include "support/machine.h"

#include <standin/spooler_store.h>
#include <win/kernel.h>
#include <win/spooler.h>

#include <cstring>
#include <vector>

namespace {

// Runs the spooler calls against one driver and one printer placed directly in the spooler's
// store. SetUp adds the driver first, then the printer that names it, and opens printer_, the
// handle most calls go through; TearDown closes it before the machine is taken down. TwoStep
// fetches the structures whose size the caller must ask for first. Its vector owns the memory, so
// a structure pointer cast from it is valid only while that vector lives.
class SpoolerTest : public zbtest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    standin::spooler::Driver driver;
    driver.name = "Zembrik XL 4500";
    driver.driverPath = "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\ZBQRN4DD.DLL";
    driver.configFile = "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\ZBQRN4DA.DLL";
    driver.dependentFiles = {"ZBQRN4DU.DLL", "ZBQRN4D$.INI"};
    standin::spooler::AddDriver(driver);
    standin::spooler::Printer printer;
    printer.name = "Office";
    printer.driver = driver.name;
    printer.port = "LPT2:";
    standin::spooler::AddPrinter(printer);
    // Full access is requested because tests also write the printer's settings and data through
    // this handle.
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Office"), &printer_, &defaults));
  }
  void TearDown() override {
    ClosePrinter(printer_);
    MachineTest::TearDown();
  }
  // The spooler's two-step pattern.
  template <class F>
  std::vector<BYTE> TwoStep(F call) {
    DWORD needed = 0;
    // The call without a buffer must fail yet still report the bytes it needs. The buffer then
    // gets exactly that size, so a function that asks for too little fails the second call.
    EXPECT_FALSE(call(nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(call(buffer.data(), needed, &needed));
    return buffer;
  }
  HANDLE printer_ = nullptr;
};

TEST_F(SpoolerTest, OpenRefusesUnknownNamesAndAcceptsAServerPart) {
  HANDLE h = nullptr;
  EXPECT_FALSE(OpenPrinterA(const_cast<LPSTR>("Nobody"), &h, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
  // The server part is cut off and the rest looked up, so this opens the same "Office" printer.
  ASSERT_TRUE(OpenPrinterA(const_cast<LPSTR>("\\\\HOST\\Office"), &h, nullptr));
  EXPECT_TRUE(ClosePrinter(h));
  // The handle is already closed, so a second close must be refused.
  EXPECT_FALSE(ClosePrinter(h));
}

TEST_F(SpoolerTest, PrinterInformationLevels) {
  // The lambda binds the handle and the level, leaving TwoStep only the buffer, its size and the
  // needed count to vary.
  auto two = TwoStep([&](BYTE* b, DWORD s, DWORD* n) { return GetPrinterW(printer_, 2, b, s, n); });
  auto* info2 = reinterpret_cast<PRINTER_INFO_2W*>(two.data());
  EXPECT_EQ(std::u16string(info2->pPrinterName), u"Office");
  EXPECT_EQ(std::u16string(info2->pDriverName), u"Zembrik XL 4500");
  auto four = TwoStep([&](BYTE* b, DWORD s, DWORD* n) { return GetPrinterA(printer_, 4, b, s, n); });
  EXPECT_STREQ(reinterpret_cast<PRINTER_INFO_4A*>(four.data())->pPrinterName, "Office");
  auto five = TwoStep([&](BYTE* b, DWORD s, DWORD* n) { return GetPrinterA(printer_, 5, b, s, n); });
  EXPECT_STREQ(reinterpret_cast<PRINTER_INFO_5A*>(five.data())->pPortName, "LPT2:");
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterA(printer_, 7, nullptr, 0, &needed));
  // An unknown level is reported ahead of the missing buffer, otherwise the error would be
  // ERROR_INSUFFICIENT_BUFFER.
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));

  // Level 2 written back changes the printer.
  info2->pPortName = const_cast<LPWSTR>(u"FILE:");
  info2->pComment = const_cast<LPWSTR>(u"second floor");
  // Only two pointers in the structure were changed; the other fields go back as they were read,
  // so `two` must still be alive here.
  ASSERT_TRUE(SetPrinterW(printer_, 2, two.data(), 0));
  // Looks in the store itself, so the check does not depend on GetPrinterW.
  auto stored = standin::spooler::FindPrinter("Office");
  EXPECT_EQ(stored->port, "FILE:");
  EXPECT_EQ(stored->comment, "second floor");
}

TEST_F(SpoolerTest, DriverLevelsTwoAndThree) {
  auto three = TwoStep([&](BYTE* b, DWORD s, DWORD* n) { return GetPrinterDriverA(printer_, nullptr, 3, b, s, n); });
  auto* info3 = reinterpret_cast<DRIVER_INFO_3A*>(three.data());
  EXPECT_EQ(info3->cVersion, 3u);
  EXPECT_STREQ(info3->pConfigFile, "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\ZBQRN4DA.DLL");
  EXPECT_STREQ(info3->pDependentFiles, "ZBQRN4DU.DLL");
  // The dependent files are null-terminated names laid end to end: the first has 12 characters, so
  // the second starts 13 bytes in.
  EXPECT_STREQ(info3->pDependentFiles + strlen("ZBQRN4DU.DLL") + 1, "ZBQRN4D$.INI");
  auto two = TwoStep([&](BYTE* b, DWORD s, DWORD* n) { return GetPrinterDriverW(printer_, nullptr, 2, b, s, n); });
  EXPECT_EQ(std::u16string(reinterpret_cast<DRIVER_INFO_2W*>(two.data())->pName), u"Zembrik XL 4500");
  DWORD needed = 0;
  // The printer has no driver for this environment, and that is reported before any buffer size.
  EXPECT_FALSE(GetPrinterDriverA(printer_, const_cast<LPSTR>("Windows 4.0"), 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_UNKNOWN_PRINTER_DRIVER));
}

TEST_F(SpoolerTest, PrinterDataSizesTypesAndEmptyValues) {
  DWORD type = 0, needed = 0;
  // The printer data functions return their error code directly, so GetLastError is not consulted
  // in this test.
  EXPECT_EQ(GetPrinterDataA(printer_, const_cast<LPSTR>("CurrentDevmode"), &type, nullptr, 0, &needed),
            DWORD(ERROR_FILE_NOT_FOUND));
  BYTE data[5] = {1, 2, 3, 4, 5};
  ASSERT_EQ(SetPrinterDataA(printer_, const_cast<LPSTR>("Blob"), REG_BINARY, data, 5), DWORD(ERROR_SUCCESS));
  // A buffer that is too small gives ERROR_MORE_DATA here, unlike the ERROR_INSUFFICIENT_BUFFER
  // that TwoStep expects.
  EXPECT_EQ(GetPrinterDataA(printer_, const_cast<LPSTR>("Blob"), &type, nullptr, 0, &needed), DWORD(ERROR_MORE_DATA));
  EXPECT_EQ(needed, 5u);
  BYTE back[8] = {};
  // The lower-case name must find "Blob", and binary data passes through the wide form
  // unconverted.
  ASSERT_EQ(GetPrinterDataW(printer_, const_cast<LPWSTR>(u"blob"), &type, back, sizeof back, &needed),
            DWORD(ERROR_SUCCESS));
  EXPECT_EQ(type, DWORD(REG_BINARY));
  EXPECT_EQ(memcmp(back, data, 5), 0);

  // An empty value is read successfully, even with no buffer.
  ASSERT_EQ(SetPrinterDataA(printer_, const_cast<LPSTR>("Blob"), REG_BINARY, nullptr, 0), DWORD(ERROR_SUCCESS));
  EXPECT_EQ(GetPrinterDataA(printer_, const_cast<LPSTR>("Blob"), &type, nullptr, 0, &needed), DWORD(ERROR_SUCCESS));
  EXPECT_EQ(needed, 0u);

  // Text written through the ANSI form is kept wide and read back in either form.
  const char text[] = "abc";
  // The size is in bytes and includes the terminating null: three letters and one null.
  ASSERT_EQ(SetPrinterDataA(printer_, const_cast<LPSTR>("Text"), REG_SZ, (BYTE*)text, 4), DWORD(ERROR_SUCCESS));
  WCHAR wide[8] = {};
  ASSERT_EQ(GetPrinterDataW(printer_, const_cast<LPWSTR>(u"Text"), &type, (BYTE*)wide, sizeof wide, &needed),
            DWORD(ERROR_SUCCESS));
  // Four characters of two bytes each, terminator included; the ANSI read below needs 4 bytes for
  // the same text.
  EXPECT_EQ(needed, 8u);
  EXPECT_EQ(std::u16string(wide), u"abc");
  char ansi[8] = {};
  ASSERT_EQ(GetPrinterDataA(printer_, const_cast<LPSTR>("Text"), &type, (BYTE*)ansi, sizeof ansi, &needed),
            DWORD(ERROR_SUCCESS));
  EXPECT_EQ(needed, 4u);
  EXPECT_STREQ(ansi, "abc");
}

}  // namespace
