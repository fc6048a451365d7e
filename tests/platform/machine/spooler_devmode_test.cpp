// The printer's settings record through the two forms of the spooler's functions: the
// printer keeps it wide, an ANSI caller sets and reads ANSI records.
#include "support/machine.h"

#include <standin/spooler_store.h>
#include <standin/system.h>
#include <win/document_properties.h>
#include <win/kernel.h>
#include <win/spooler.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks that a printer's settings record survives the crossing between its wide and ANSI forms in
// both directions. Records are built as raw bytes: a public structure of dmSize bytes, then kExtra
// private bytes directly behind it. FillFields writes the values that ExpectFields later looks
// for, so the two must change together. A record travels by being attached to a freshly fetched
// level-2 printer record and passed to SetPrinter, then is read back through GetPrinter, the
// enumeration or the store itself. The tests share the printer "Office" and the active code page,
// which decides how names convert.
constexpr WORD kExtra = 40;

class SpoolerDevmodeTest : public zbtest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    standin::spooler::Printer printer;
    printer.name = "Office";
    printer.driver = "Zembrik XL 4500";
    printer.port = "LPT2:";
    standin::spooler::AddPrinter(printer);
    // The printer has to be in the store before it can be opened. A failed assertion here ends the
    // set-up, as the tests have nothing to work on without the handle.
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Office"), &printer_, nullptr));
  }
  void TearDown() override {
    ClosePrinter(printer_);
    // The read-back test ends with code page 932 active, while the ANSI names in the other tests
    // assume 1252.
    standin::SetActiveCodePage(1252);
    MachineTest::TearDown();
  }
  template <class F>
  static std::vector<BYTE> TwoStep(F call) {
    // The first call has no buffer and must fail while reporting the size; the second gets exactly
    // that many bytes. The filled record points into the buffer's own storage. Returning the
    // vector by value keeps that storage in place, whereas a copy would leave the pointers aimed
    // at the old one.
    DWORD needed = 0;
    EXPECT_FALSE(call(nullptr, 0, &needed));
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(call(buffer.data(), needed, &needed));
    return buffer;
  }
  std::vector<BYTE> InfoA() {
    return TwoStep([&](BYTE* b, DWORD s, DWORD* n) { return GetPrinterA(printer_, 2, b, s, n); });
  }
  std::vector<BYTE> InfoW() {
    return TwoStep([&](BYTE* b, DWORD s, DWORD* n) { return GetPrinterW(printer_, 2, b, s, n); });
  }
  HANDLE printer_ = nullptr;
};

// Fields on both sides of the form name, and a private part of recognisable bytes.
template <class Record>
void FillFields(Record& dm, BYTE* extra) {
  dm.dmSpecVersion = 0x401;
  dm.dmDriverVersion = 0x0500;
  // This count tells a reader how many private bytes follow the structure. dmSize is left to the
  // caller, since it depends on the form and age of the record.
  dm.dmDriverExtra = kExtra;
  // Collate, log pixels and width are filled in below without their bits in this mask, so the
  // conversion has to carry fields the mask does not announce.
  dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES;
  dm.dmOrientation = 2;
  dm.dmPaperSize = 9;
  dm.dmCopies = 3;
  dm.dmCollate = 1;
  // This field and the width lie behind the form name, which takes 32 bytes in ANSI and 64 in wide
  // form, so their offsets differ between the two structures.
  dm.dmLogPixels = 600;
  dm.dmPelsWidth = 4960;
  // The pattern runs 1, 8, 15 and so on, wrapping at 256. Its 40 values are all different, so a
  // shifted or partly copied private part shows up.
  for (WORD i = 0; i < kExtra; ++i) extra[i] = BYTE(i * 7 + 1);
}

template <class Record>
void ExpectFields(const Record& dm) {
  EXPECT_EQ(dm.dmSpecVersion, 0x401);
  EXPECT_EQ(dm.dmDriverVersion, 0x0500);
  EXPECT_EQ(dm.dmDriverExtra, kExtra);
  EXPECT_EQ(dm.dmFields, DWORD(DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES));
  EXPECT_EQ(dm.dmOrientation, 2);
  EXPECT_EQ(dm.dmPaperSize, 9);
  EXPECT_EQ(dm.dmCopies, 3);
  EXPECT_EQ(dm.dmCollate, 1);
  EXPECT_EQ(dm.dmLogPixels, 600);
  EXPECT_EQ(dm.dmPelsWidth, 4960u);
  // The private part is found through dmSize, as a real reader would find it, so a wrong dmSize
  // fails here too.
  const BYTE* extra = reinterpret_cast<const BYTE*>(&dm) + dm.dmSize;
  for (WORD i = 0; i < kExtra; ++i) ASSERT_EQ(extra[i], BYTE(i * 7 + 1)) << i;
}

std::vector<BYTE> WideRecord(const std::u16string& device, const std::u16string& form) {
  // The buffer starts zeroed, which terminates any name shorter than its field. A name of 32 units
  // or more fills the field and has no terminator.
  std::vector<BYTE> out(sizeof(DEVMODEW) + kExtra);
  auto* dm = reinterpret_cast<DEVMODEW*>(out.data());
  memcpy(dm->dmDeviceName, device.data(), std::min<size_t>(device.size(), 32) * 2);
  memcpy(dm->dmFormName, form.data(), std::min<size_t>(form.size(), 32) * 2);
  dm->dmSize = sizeof(DEVMODEW);
  FillFields(*dm, out.data() + sizeof(DEVMODEW));
  return out;
}

// The search for the end is bounded because a full field has no terminator, as with the sixteen
// double-byte characters of the 932 case.
std::string Name(const CHAR (&name)[32]) { return std::string(name, strnlen(name, 32)); }
std::u16string Name(const WCHAR (&name)[32]) {
  size_t n = 0;
  while (n < 32 && name[n]) ++n;
  return std::u16string(name, n);
}

// A wide record set through SetPrinterW reaches GetPrinterA and EnumPrintersA as an ANSI
// record in the active code page, and GetPrinterW as it was set.
TEST_F(SpoolerDevmodeTest, WideRecordReadsBackAnsi) {
  struct Case {
    UINT codePage;
    std::u16string device;
    std::string ansiDevice;
  } cases[] = {
      {1252, u"Office caf\u00E9 \u4E00", "Office caf\xE9 ?"},  // a character the code page lacks
      // Twenty double-byte characters: the 32 bytes hold sixteen whole ones.
      {932, std::u16string(20, u'\u3042'), [] {
         std::string s;
         for (int i = 0; i < 16; ++i) s += "\x82\xA0";
         return s;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage);
    standin::SetActiveCodePage(c.codePage);
    std::vector<BYTE> wide = WideRecord(c.device, u"A4");
    // Level 2 writes back a whole printer record, so the current one is fetched and just its
    // settings pointer is replaced. The test's own vector holds the settings and must outlive the
    // call.
    auto info = InfoW();
    reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode = reinterpret_cast<DEVMODEW*>(wide.data());
    ASSERT_TRUE(SetPrinterW(printer_, 2, info.data(), 0));
    EXPECT_EQ(standin::spooler::FindPrinter("Office")->devmode, wide);

    auto ansiInfo = InfoA();
    // The ANSI printer record declares this pointer untyped, hence the cast; the wide one is
    // typed.
    const auto* dm = static_cast<const DEVMODEA*>(reinterpret_cast<PRINTER_INFO_2A*>(ansiInfo.data())->pDevMode);
    ASSERT_NE(dm, nullptr);
    // The size has to be the ANSI structure's own. If the wide size were carried over, the private
    // part would be sought too far along.
    EXPECT_EQ(dm->dmSize, sizeof(DEVMODEA));
    EXPECT_EQ(Name(dm->dmDeviceName), c.ansiDevice);
    EXPECT_EQ(Name(dm->dmFormName), "A4");
    ExpectFields(*dm);
    std::vector<BYTE> ansi(reinterpret_cast<const BYTE*>(dm),
                           reinterpret_cast<const BYTE*>(dm) + sizeof(DEVMODEA) + kExtra);

    std::vector<BYTE> buffer;
    DWORD needed = 0, returned = 0;
    EXPECT_FALSE(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &returned));
    buffer.resize(needed);
    ASSERT_TRUE(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &returned));
    ASSERT_EQ(returned, 1u);
    const auto* listed = static_cast<const BYTE*>(reinterpret_cast<PRINTER_INFO_2A*>(buffer.data())->pDevMode);
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(std::vector<BYTE>(listed, listed + ansi.size()), ansi);

    // The ANSI copy lost characters in both cases: one became "?", and four of twenty were cut.
    // Getting the wide record back intact shows that those conversions did not touch the stored
    // one.
    auto wideInfo = InfoW();
    const auto* back = reinterpret_cast<const BYTE*>(reinterpret_cast<PRINTER_INFO_2W*>(wideInfo.data())->pDevMode);
    EXPECT_EQ(std::vector<BYTE>(back, back + wide.size()), wide);
  }
}

// An ANSI record set through SetPrinterA is stored wide and reads back unchanged through
// GetPrinterA; a record of the older size, ending before the form name, as well.
TEST_F(SpoolerDevmodeTest, AnsiRecordIsStoredWide) {
  for (WORD size : {WORD(sizeof(DEVMODEA)), WORD(offsetof(DEVMODEA, dmFormName))}) {
    SCOPED_TRACE(size);
    // Exactly dmSize + dmDriverExtra bytes, so reading past them shows in the sanitizer run.
    std::vector<BYTE> ansi(size_t(size) + kExtra);
    // The fields are filled in a full-sized structure and the first dmSize bytes copied out.
    // Writing them through a pointer into the shorter buffer would run past its end.
    DEVMODEA full{};
    strcpy(full.dmDeviceName, "Office caf\xE9");
    strcpy(full.dmFormName, "Letter");
    full.dmSize = size;
    std::vector<BYTE> extra(kExtra);
    // The private bytes are kept apart until the copy, because they must start at the chosen size
    // and not behind the full structure.
    FillFields(full, extra.data());
    memcpy(ansi.data(), &full, size);
    memcpy(ansi.data() + size, extra.data(), kExtra);

    auto info = InfoA();
    reinterpret_cast<PRINTER_INFO_2A*>(info.data())->pDevMode = ansi.data();
    ASSERT_TRUE(SetPrinterA(printer_, 2, info.data(), 0));

    bool hasForm = size > offsetof(DEVMODEA, dmFormName);
    // A record cut before the form name stays cut at the same field when widened. It is not padded
    // out to the full structure.
    WORD wideSize = hasForm ? sizeof(DEVMODEW) : offsetof(DEVMODEW, dmFormName);
    auto stored = standin::spooler::FindPrinter("Office")->devmode;
    ASSERT_EQ(stored.size(), size_t(wideSize) + kExtra);
    const auto* dm = reinterpret_cast<const DEVMODEW*>(stored.data());
    EXPECT_EQ(dm->dmSize, wideSize);
    EXPECT_EQ(Name(dm->dmDeviceName), u"Office caf\u00E9");
    const BYTE* privatePart = stored.data() + wideSize;
    for (WORD i = 0; i < kExtra; ++i) ASSERT_EQ(privatePart[i], BYTE(i * 7 + 1)) << i;
    EXPECT_EQ(dm->dmOrientation, 2);
    // Collate is the last field before the form name, so it is the end of what the shorter record
    // carries.
    EXPECT_EQ(dm->dmCollate, 1);
    // ExpectFields also reads log pixels and width, which in the shorter record would be private
    // bytes, so it runs for the full one alone.
    if (hasForm) {
      EXPECT_EQ(Name(dm->dmFormName), u"Letter");
      ExpectFields(*dm);
    }

    auto again = InfoA();
    const auto* back = static_cast<const BYTE*>(reinterpret_cast<PRINTER_INFO_2A*>(again.data())->pDevMode);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::vector<BYTE>(back, back + ansi.size()), ansi);
  }
}

// A record too short to carry its fields mask is refused on either side, and the printer
// keeps what it had.
TEST_F(SpoolerDevmodeTest, ShortRecordIsRefused) {
  // A valid record goes in first, so that a refused call has something to leave untouched.
  std::vector<BYTE> kept = WideRecord(u"Office", u"A4");
  auto info = InfoW();
  reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode = reinterpret_cast<DEVMODEW*>(kept.data());
  ASSERT_TRUE(SetPrinterW(printer_, 2, info.data(), 0));

  // The buffer is large enough for either form; it is the dmSize written into it that makes the
  // record short.
  std::vector<BYTE> shortRecord(sizeof(DEVMODEW));
  for (bool wide : {false, true}) {
    SCOPED_TRACE(wide);
    // The size stops one byte before the fields mask would begin.
    WORD size = wide ? offsetof(DEVMODEW, dmFields) - 1 : offsetof(DEVMODEA, dmFields) - 1;
    // dmSize sits at different offsets because the device name ahead of it is twice as long in
    // wide form. What the ANSI pass wrote falls inside the wide device name and does not disturb
    // the second pass.
    memcpy(shortRecord.data() + (wide ? offsetof(DEVMODEW, dmSize) : offsetof(DEVMODEA, dmSize)), &size, 2);
    BOOL ok;
    if (wide) {
      auto w = InfoW();
      auto* i = reinterpret_cast<PRINTER_INFO_2W*>(w.data());
      i->pDevMode = reinterpret_cast<DEVMODEW*>(shortRecord.data());
      // A comment is changed in the same call, so a refusal that had already applied part of the
      // record would be noticed.
      i->pComment = const_cast<LPWSTR>(u"changed");
      ok = SetPrinterW(printer_, 2, w.data(), 0);
    } else {
      auto a = InfoA();
      auto* i = reinterpret_cast<PRINTER_INFO_2A*>(a.data());
      i->pDevMode = shortRecord.data();
      i->pComment = const_cast<LPSTR>("changed");
      ok = SetPrinterA(printer_, 2, a.data(), 0);
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    auto printer = standin::spooler::FindPrinter("Office");
    EXPECT_EQ(printer->devmode, kept);
    EXPECT_EQ(printer->comment, "");
  }
}

// A stored record that does not hold its own sizes is not handed to an ANSI caller.
TEST_F(SpoolerDevmodeTest, MalformedStoredRecordIsLeftOut) {
  // A copy of the printer is edited and put back through the store, which takes the damaged record
  // without SetPrinter's checks.
  auto printer = *standin::spooler::FindPrinter("Office");
  printer.devmode = WideRecord(u"Office", u"A4");
  // The record announces 40 private bytes and holds 20.
  printer.devmode.resize(sizeof(DEVMODEW) + kExtra / 2);  // shorter than dmSize + dmDriverExtra
  ASSERT_TRUE(standin::spooler::UpdatePrinter(printer));
  auto info = InfoA();
  // Just the settings are withheld; the call succeeds and the rest of the printer record is
  // delivered.
  EXPECT_EQ(reinterpret_cast<PRINTER_INFO_2A*>(info.data())->pDevMode, nullptr);
  EXPECT_STREQ(reinterpret_cast<PRINTER_INFO_2A*>(info.data())->pPrinterName, "Office");
}

}  // namespace
