// Spooler functions: printer handles, information levels, drivers and printer data.
#include "support/machine.h"

#include <standin/spooler_store.h>
#include <win/kernel.h>
#include <win/spooler.h>

#include <cstring>
#include <vector>

namespace {

// Compares what the spooler's A and W functions report with what the store holds, and the reverse.
// SetUp registers a driver, then a printer that names it, and opens that printer for the tests to
// share. Answers of variable size go through TwoStep for single records and Enumerate for arrays.
// Both ask for the size with no buffer and repeat the call with exactly that many bytes. The
// records point to strings inside the buffer, so it has to outlive them. Most calls leave their
// error in GetLastError, while the printer-data functions return it.
class SpoolerTest : public zbtest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    standin::spooler::Driver driver;
    driver.name = "Zembrik XL 4500";
    driver.driverPath = "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\ZBQRN4DD.DLL";
    driver.configFile = "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\ZBQRN4DA.DLL";
    // Two dependent files are needed to see that the list has more than one terminated entry.
    driver.dependentFiles = {"ZBQRN4DU.DLL", "ZBQRN4D$.INI"};
    standin::spooler::AddDriver(driver);
    standin::spooler::Printer printer;
    printer.name = "Office";
    printer.driver = driver.name;
    printer.port = "LPT2:";
    standin::spooler::AddPrinter(printer);
    // Full access is requested because tests write printer settings and printer data through this
    // handle.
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
    EXPECT_FALSE(call(nullptr, 0, &needed));
    // The error is read straight after the failing call, before another one can replace it.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    // The buffer is no larger than the reported size, so a size reported too small makes the
    // second call fail.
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
  // The printer is registered as plain "Office"; the name with a server in front still opens it.
  ASSERT_TRUE(OpenPrinterA(const_cast<LPSTR>("\\\\HOST\\Office"), &h, nullptr));
  EXPECT_TRUE(ClosePrinter(h));
  // A closed handle is refused the second time.
  EXPECT_FALSE(ClosePrinter(h));
}

TEST_F(SpoolerTest, PrinterInformationLevels) {
  // The lambda fixes the handle and the level, leaving TwoStep the three arguments that change
  // between its calls.
  auto two = TwoStep([&](BYTE* b, DWORD s, DWORD* n) { return GetPrinterW(printer_, 2, b, s, n); });
  auto* info2 = reinterpret_cast<PRINTER_INFO_2W*>(two.data());
  EXPECT_EQ(std::u16string(info2->pPrinterName), u"Office");
  EXPECT_EQ(std::u16string(info2->pDriverName), u"Zembrik XL 4500");
  auto four = TwoStep([&](BYTE* b, DWORD s, DWORD* n) { return GetPrinterA(printer_, 4, b, s, n); });
  EXPECT_STREQ(reinterpret_cast<PRINTER_INFO_4A*>(four.data())->pPrinterName, "Office");
  auto five = TwoStep([&](BYTE* b, DWORD s, DWORD* n) { return GetPrinterA(printer_, 5, b, s, n); });
  EXPECT_STREQ(reinterpret_cast<PRINTER_INFO_5A*>(five.data())->pPortName, "LPT2:");
  DWORD needed = 0;
  // An unknown level must be told apart from a small buffer. Both would fail here, so the error
  // code decides.
  EXPECT_FALSE(GetPrinterA(printer_, 7, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));

  // Level 2 written back changes the printer.
  info2->pPortName = const_cast<LPWSTR>(u"FILE:");
  info2->pComment = const_cast<LPWSTR>(u"second floor");
  ASSERT_TRUE(SetPrinterW(printer_, 2, two.data(), 0));
  auto stored = standin::spooler::FindPrinter("Office");
  EXPECT_EQ(stored->port, "FILE:");
  EXPECT_EQ(stored->comment, "second floor");
}

TEST_F(SpoolerTest, DriverLevelsTwoAndThree) {
  auto three = TwoStep([&](BYTE* b, DWORD s, DWORD* n) { return GetPrinterDriverA(printer_, nullptr, 3, b, s, n); });
  auto* info3 = reinterpret_cast<DRIVER_INFO_3A*>(three.data());
  // SetUp gives the driver no version, so this is the store's default.
  EXPECT_EQ(info3->cVersion, 3u);
  EXPECT_STREQ(info3->pConfigFile, "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\ZBQRN4DA.DLL");
  EXPECT_STREQ(info3->pDependentFiles, "ZBQRN4DU.DLL");
  // The second entry starts behind the first and its terminator: 12 characters plus 1 puts it at
  // offset 13.
  EXPECT_STREQ(info3->pDependentFiles + strlen("ZBQRN4DU.DLL") + 1, "ZBQRN4D$.INI");
  auto two = TwoStep([&](BYTE* b, DWORD s, DWORD* n) { return GetPrinterDriverW(printer_, nullptr, 2, b, s, n); });
  EXPECT_EQ(std::u16string(reinterpret_cast<DRIVER_INFO_2W*>(two.data())->pName), u"Zembrik XL 4500");
  DWORD needed = 0;
  // The printer's driver is registered for a different environment, so for this one it counts as
  // unknown.
  EXPECT_FALSE(GetPrinterDriverA(printer_, const_cast<LPSTR>("Windows 4.0"), 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_UNKNOWN_PRINTER_DRIVER));
}

// An enumeration's two steps: the size, then the records into a buffer of that size.
template <class Record, class F>
std::vector<Record> Enumerate(F call, std::vector<BYTE>& buffer) {
  // The count starts at 99 so that the zero expected after a failure must come from the call.
  DWORD needed = 0, returned = 99;
  EXPECT_FALSE(call(nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(returned, 0u);
  // The filler is not zero, so a pointer or terminator the call forgot to write does not pass for
  // an empty one.
  buffer.assign(needed, 0xCC);
  if (needed > 1) {  // one byte short is still too small
    // The failed call must leave the full size in needed again, because the next call uses it as
    // the buffer's size.
    EXPECT_FALSE(call(buffer.data(), needed - 1, &needed, &returned));
    EXPECT_EQ(returned, 0u);
  }
  EXPECT_TRUE(call(buffer.data(), needed, &needed, &returned));
  const auto* records = reinterpret_cast<const Record*>(buffer.data());
  // The records are copied but their strings stay in the buffer. That is why the caller supplies
  // the buffer and has to keep it unchanged while it reads them.
  return std::vector<Record>(records, records + returned);
}

TEST_F(SpoolerTest, EnumeratedDriversOfAnEnvironment) {
  standin::spooler::Driver old;
  old.name = "Zembrik ML 1200";
  old.version = 2;
  old.helpFile = "ZBQRN4DA.HLP";
  standin::spooler::AddDriver(old);
  // The copy shares the help file, and then gets another name, environment and version, so it
  // should be filtered out of the NT listing.
  standin::spooler::Driver nine = old;
  nine.name = "Zembrik 9x";
  nine.environment = "Windows 4.0";
  nine.version = 0;
  standin::spooler::AddDriver(nine);

  std::vector<BYTE> buffer;
  auto six = Enumerate<DRIVER_INFO_6A>([](BYTE* b, DWORD s, DWORD* n, DWORD* r) {
    return EnumPrinterDriversA(nullptr, const_cast<LPSTR>("Windows NT x86"), 6, b, s, n, r);
  }, buffer);
  ASSERT_EQ(six.size(), 2u);
  // Drivers come in the order they were added: the one from SetUp, then the older one.
  EXPECT_STREQ(six[0].pName, "Zembrik XL 4500");
  EXPECT_EQ(six[0].cVersion, 3u);
  // An absent text arrives as an empty string, not as a null pointer.
  EXPECT_STREQ(six[0].pHelpFile, "");
  EXPECT_STREQ(six[0].pDependentFiles, "ZBQRN4DU.DLL");
  EXPECT_STREQ(six[0].pszzPreviousNames, "");
  EXPECT_EQ(six[0].dwlDriverVersion, 0u);
  EXPECT_STREQ(six[1].pName, "Zembrik ML 1200");
  EXPECT_EQ(six[1].cVersion, 2u);
  EXPECT_STREQ(six[1].pHelpFile, "ZBQRN4DA.HLP");
  for (const DRIVER_INFO_6A& record : six) {  // every string lies inside the buffer
    // The strings begin behind the array of two records, so a pointer below that would overlap a
    // record.
    EXPECT_GE(record.pName, reinterpret_cast<LPSTR>(buffer.data() + 2 * sizeof(DRIVER_INFO_6A)));
    EXPECT_LT(record.pszzPreviousNames, reinterpret_cast<LPSTR>(buffer.data() + buffer.size()));
  }

  auto three = Enumerate<DRIVER_INFO_3A>([](BYTE* b, DWORD s, DWORD* n, DWORD* r) {
    // The environment is matched without regard to case, and the record reports the spelling that
    // was stored. Reusing the buffer here ends the life of the strings behind the earlier records.
    return EnumPrinterDriversA(nullptr, const_cast<LPSTR>("windows 4.0"), 3, b, s, n, r);
  }, buffer);
  ASSERT_EQ(three.size(), 1u);
  EXPECT_STREQ(three[0].pName, "Zembrik 9x");
  EXPECT_STREQ(three[0].pEnvironment, "Windows 4.0");

  DWORD needed = 1, returned = 1;
  EXPECT_FALSE(EnumPrinterDriversA(nullptr, const_cast<LPSTR>("Windows 3.1"), 3, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_ENVIRONMENT));
  EXPECT_FALSE(EnumPrinterDriversA(nullptr, nullptr, 4, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
  // A known environment without drivers is a success with nothing to return, even without a
  // buffer. The unknown one above is an error.
  EXPECT_TRUE(EnumPrinterDriversA(nullptr, const_cast<LPSTR>("Windows x64"), 3, nullptr, 0, &needed, &returned));
  EXPECT_EQ(needed, 0u);
  EXPECT_EQ(returned, 0u);

  // The fault a test sets holds for every call until it is cleared.
  standin::spooler::FailDriverEnumeration(ERROR_ACCESS_DENIED);
  // The buffer has ample room, so that the fault set above is what makes the call fail.
  BYTE big[4096];
  EXPECT_FALSE(EnumPrinterDriversA(nullptr, nullptr, 3, big, sizeof big, &needed, &returned));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  EXPECT_EQ(returned, 0u);
  standin::spooler::FailDriverEnumeration(0);
  // A null environment stands for the machine's own, which leaves out the "Windows 4.0" driver and
  // gives two.
  EXPECT_TRUE(EnumPrinterDriversA(nullptr, nullptr, 3, big, sizeof big, &needed, &returned));
  EXPECT_EQ(returned, 2u);
}

TEST_F(SpoolerTest, EnumeratedPrintersLocalThenConnections) {
  // The connection is added before the second local printer, so the expected lists show that local
  // printers come first whatever the order of adding.
  standin::spooler::Printer connection;
  connection.name = "\\\\PRINTSRV\\Colour";
  connection.server = "\\\\PRINTSRV";
  connection.driver = "Zembrik CL 5500";
  standin::spooler::AddPrinter(connection);
  standin::spooler::Printer local;
  local.name = "Second";
  local.driver = "Zembrik ML 1200";
  standin::spooler::AddPrinter(local);

  struct Case {
    DWORD flags;
    std::vector<std::string> names;
  } cases[] = {
      {PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, {"Office", "Second", "\\\\PRINTSRV\\Colour"}},
      {PRINTER_ENUM_LOCAL, {"Office", "Second"}},
      {PRINTER_ENUM_CONNECTIONS, {"\\\\PRINTSRV\\Colour"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    std::vector<BYTE> buffer;
    auto printers = Enumerate<PRINTER_INFO_2A>([&](BYTE* b, DWORD s, DWORD* n, DWORD* r) {
      return EnumPrintersA(c.flags, nullptr, 2, b, s, n, r);
    }, buffer);
    std::vector<std::string> names;
    // The names are copied while the buffer is still alive; it is declared anew in every pass.
    for (const PRINTER_INFO_2A& p : printers) names.push_back(p.pPrinterName);
    EXPECT_EQ(names, c.names);
    if (c.flags == PRINTER_ENUM_CONNECTIONS) {
      ASSERT_EQ(printers.size(), 1u);
      EXPECT_STREQ(printers[0].pServerName, "\\\\PRINTSRV");
      EXPECT_STREQ(printers[0].pDriverName, "Zembrik CL 5500");
    }
  }
  DWORD needed = 0, returned = 0;
  EXPECT_FALSE(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 7, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
  // A server other than this machine is refused through its name, with an error different from
  // that for a bad level.
  EXPECT_FALSE(EnumPrintersA(PRINTER_ENUM_LOCAL, const_cast<LPSTR>("\\\\OTHER"), 2, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_NAME));
}

TEST_F(SpoolerTest, PrinterDataSizesTypesAndEmptyValues) {
  DWORD type = 0, needed = 0;
  // A missing value is reported as not found even when just the size is asked for.
  EXPECT_EQ(GetPrinterDataA(printer_, const_cast<LPSTR>("CurrentDevmode"), &type, nullptr, 0, &needed),
            DWORD(ERROR_FILE_NOT_FOUND));
  BYTE data[5] = {1, 2, 3, 4, 5};
  ASSERT_EQ(SetPrinterDataA(printer_, const_cast<LPSTR>("Blob"), REG_BINARY, data, 5), DWORD(ERROR_SUCCESS));
  // Asking for the size with no buffer returns ERROR_MORE_DATA here, unlike the registry query,
  // which succeeds.
  EXPECT_EQ(GetPrinterDataA(printer_, const_cast<LPSTR>("Blob"), &type, nullptr, 0, &needed), DWORD(ERROR_MORE_DATA));
  EXPECT_EQ(needed, 5u);
  BYTE back[8] = {};
  // The value is found under a lower-case name and through the wide form, and its binary data
  // comes back without conversion.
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
  // The length of 4 is in bytes and includes the terminator.
  ASSERT_EQ(SetPrinterDataA(printer_, const_cast<LPSTR>("Text"), REG_SZ, (BYTE*)text, 4), DWORD(ERROR_SUCCESS));
  WCHAR wide[8] = {};
  ASSERT_EQ(GetPrinterDataW(printer_, const_cast<LPWSTR>(u"Text"), &type, (BYTE*)wide, sizeof wide, &needed),
            DWORD(ERROR_SUCCESS));
  // The same four characters take two bytes each in wide form, while the ANSI read below needs 4
  // bytes.
  EXPECT_EQ(needed, 8u);
  EXPECT_EQ(std::u16string(wide), u"abc");
  char ansi[8] = {};
  ASSERT_EQ(GetPrinterDataA(printer_, const_cast<LPSTR>("Text"), &type, (BYTE*)ansi, sizeof ansi, &needed),
            DWORD(ERROR_SUCCESS));
  EXPECT_EQ(needed, 4u);
  EXPECT_STREQ(ansi, "abc");
}

}  // namespace
