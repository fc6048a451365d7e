// Settings-record conversion: DrvConvertDevMode and DevQueryPrintEx called as the spooler
// calls them (the printer's interface library loaded from its driver record), a seeded
// run of random record shapes against a model of the copy, and the front end's copy.
#include "ui_test.h"

#include <common/devmode.h>
#include <common/printer_data.h>
#include <standin/driver_interface.h>
#include <standin/spooler_store.h>
#include <ui/settings/devmode/devmode_convert.h>
#include <win/kernel.h>
#include <win/printer_interface.h>
#include <win/spooler_types.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace {

// Set as the last error before a call. If it is still there afterwards, the call set no error of
// its own.
constexpr DWORD kUntouched = 0x7777;

// A record buffer exactly as large as the record claims to be (never below the header
// fields that tell its size: they must be there to be read).
std::vector<BYTE> Shaped(WORD specVersion, WORD size, WORD extra, BYTE fill) {
  // The sum is taken in size_t, as two 16-bit sizes can exceed 65535. A claimed size of 3 with no
  // extra bytes still gets a buffer that holds all the size fields.
  std::vector<BYTE> bytes(std::max<size_t>(size_t(size) + extra, kMinimumConvertibleSize), fill);
  auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
  dm->dmSpecVersion = specVersion;
  // Makes the driver version depend on the fill, 0x10AB for 0xAB, so a test can see which of two
  // records the version came from.
  dm->dmDriverVersion = WORD(0x1000 + fill);
  dm->dmSize = size;
  dm->dmDriverExtra = extra;
  return bytes;
}
DEVMODEW* AsPublic(std::vector<BYTE>& bytes) { return reinterpret_cast<DEVMODEW*>(bytes.data()); }

// Loads the interface library through the printer's driver record, so these tests enter it the way
// the spooler does.
class ConvertTest : public zbtest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    AddUiPrinter("Office", "Zembrik XL 4500");
    // Built only after the printer exists, since the constructor looks up the driver record by the
    // printer's name.
    spooler_.emplace("Office");
    ASSERT_TRUE(spooler_->Loaded()) << spooler_->Error();
  }
  void TearDown() override {
    // Lets go of the interface library before the base class takes its set-up apart.
    spooler_.reset();
    UiTest::TearDown();
  }
  // The printer's default record, through the spooler's call.
  std::vector<BYTE> DriverDefault() {
    std::vector<BYTE> out(kDevmodeTotalSize);
    DWORD size = DWORD(out.size());
    EXPECT_TRUE(spooler_->ConvertDevMode("Office", nullptr, AsPublic(out), &size, CDM_DRIVER_DEFAULT));
    EXPECT_EQ(size, kDevmodeTotalSize);
    return out;
  }
  std::optional<standin::spooler::DriverInterface> spooler_;
};

// Runs the conversion and default-record modes over good and bad arguments. Each row gives the
// result, last error and size expected afterwards, and where it matters a check of the bytes
// written.
TEST_F(ConvertTest, TheSpoolersCallsAnswerAsSpecifiedForEachShape) {
  std::vector<BYTE> full = DriverDefault();
  // A record of the older version: the first 212 public bytes, then the private part.
  std::vector<BYTE> old(212 + 1036);
  memcpy(old.data(), full.data(), 212);
  memcpy(old.data() + 212, full.data() + 220, 1036);
  // Corrected after the copy, because the 212 bytes taken from the full record include its own
  // size and version.
  AsPublic(old)->dmSize = 212;
  AsPublic(old)->dmSpecVersion = 0x400;
  ASSERT_EQ(old.size(), 1248u);

  struct Case {
    const char* what;
    std::vector<BYTE> in;  // empty: a null record
    std::vector<BYTE> out;
    // A null out record needs its own flag, while an empty in vector already stands for null.
    bool nullOut, nullSize;
    DWORD size, mode;
    std::string printer;
    BOOL result;
    DWORD error, sizeAfter;
    // Left null in rows where the result, the error and the size say everything.
    std::function<void(const std::vector<BYTE>& out)> check;
  };
  // The fill 0xAB marks every byte that the conversion must leave alone.
  const std::vector<BYTE> into1256 = Shaped(0x401, 220, 1036, 0xAB);
  const std::vector<BYTE> into220 = Shaped(0x401, 220, 0, 0xAB);
  const Case cases[] = {
      {"212 + 1036 into 1256", old, into1256, false, false, 1256, CDM_CONVERT, "Office", TRUE, kUntouched, 1256,
       [&](const std::vector<BYTE>& out) {
         EXPECT_EQ(memcmp(out.data(), old.data(), 64), 0);  // the names
         EXPECT_EQ(memcmp(out.data() + 72, old.data() + 72, 212 - 72), 0);
         // The in record says 0x400, but the out record's size of 220 decides the version written.
         EXPECT_EQ(AsPublic(const_cast<std::vector<BYTE>&>(out))->dmSpecVersion, 0x401);
         EXPECT_EQ(memcmp(out.data() + 66, into1256.data() + 66, 6), 0);  // out's version and sizes kept
         // The older record has no bytes 212 to 219, so the out record keeps what it held there.
         EXPECT_EQ(std::vector<BYTE>(out.begin() + 212, out.begin() + 220), std::vector<BYTE>(8, 0xAB));
         EXPECT_EQ(memcmp(out.data() + 220, old.data() + 212, 1036), 0);  // the private part moved up
       }},
      {"1256 into a record without a private part", full, into220, false, false, 220, CDM_CONVERT, "Office", TRUE,
       kUntouched, 220,
       [&](const std::vector<BYTE>& out) {
         // Both public parts are 220 bytes, so even the version at byte 64 agrees. Bytes 66 to 71,
         // the driver version and the sizes, belong to the out record and are skipped.
         EXPECT_EQ(memcmp(out.data(), full.data(), 66), 0);
         EXPECT_EQ(memcmp(out.data() + 72, full.data() + 72, 220 - 72), 0);
       }},
      {"a default record into 1255 bytes", {}, std::vector<BYTE>(1255, 0xAB), false, false, 1255,
       CDM_DRIVER_DEFAULT, "Office", FALSE, ERROR_INSUFFICIENT_BUFFER, 1256,
       [](const std::vector<BYTE>& out) { EXPECT_EQ(out, std::vector<BYTE>(1255, 0xAB)); }},
      {"a default record into no record", {}, {}, true, false, 5000, CDM_DRIVER_DEFAULT, "Office", FALSE,
       ERROR_INSUFFICIENT_BUFFER, 1256, nullptr},
      {"a null record in", {}, into1256, false, false, 1256, CDM_CONVERT, "Office", FALSE, ERROR_INVALID_PARAMETER,
       1256, [&](const std::vector<BYTE>& out) { EXPECT_EQ(out, into1256); }},
      {"a null record out", full, {}, true, false, 1256, CDM_CONVERT, "Office", FALSE, ERROR_INVALID_PARAMETER, 1256,
       nullptr},
      {"a null size", full, into1256, false, true, 0, CDM_CONVERT, "Office", FALSE, ERROR_INVALID_PARAMETER, 0,
       nullptr},
      {"a null size for the default record", {}, into1256, false, true, 0, CDM_DRIVER_DEFAULT, "Office", FALSE,
       ERROR_INVALID_PARAMETER, 0, nullptr},
      {"less room than the out record declares", full, into1256, false, false, 1255, CDM_CONVERT, "Office", FALSE,
       ERROR_INVALID_PARAMETER, 1255, [&](const std::vector<BYTE>& out) { EXPECT_EQ(out, into1256); }},
      {"an unknown mode", full, into1256, false, false, 1256, CDM_CONVERT351, "Office", FALSE, kUntouched, 1256,
       nullptr},
      {"mode 0", full, into1256, false, false, 1256, 0, "Office", FALSE, kUntouched, 1256, nullptr},
      {"a printer that cannot be opened", {}, std::vector<BYTE>(1256), false, false, 1256, CDM_DRIVER_DEFAULT,
       "Nowhere", FALSE, ERROR_INVALID_PRINTER_NAME, 1256, nullptr},
  };
  // A default record that does not fit fails and reports the 1256 bytes needed, while a failed
  // conversion leaves the size as it was given.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each call works on copies, so the rows that share a record start alike and the originals
    // remain for comparison.
    std::vector<BYTE> in = c.in, out = c.out;
    DWORD size = c.size;
    SetLastError(kUntouched);
    BOOL result = spooler_->ConvertDevMode(c.printer, in.empty() ? nullptr : AsPublic(in),
                                           c.nullOut ? nullptr : AsPublic(out), c.nullSize ? nullptr : &size, c.mode);
    // Read at once, before an expectation or another call can change the thread's last error.
    DWORD error = GetLastError();
    EXPECT_EQ(result, c.result);
    // An unknown mode fails with kUntouched still in place: the caller gets FALSE and no reason.
    EXPECT_EQ(error, c.error);
    if (!c.nullSize) {
      EXPECT_EQ(size, c.sizeAfter);
    }
    EXPECT_EQ(in, c.in);  // the record in is only read
    if (c.check) c.check(out);
  }
}

// Shows that the default record is built from the settings stored in the printer's data and not
// from the model's defaults alone.
TEST_F(ConvertTest, TheDefaultRecordIsThePrintersCurrentSettings) {
  std::vector<BYTE> first = DriverDefault();
  const DriverDevmode* dm = zbtest::AsDevmode(first);
  EXPECT_TRUE(IsFullDriverDevmode(dm));
  EXPECT_EQ(DevmodeCrcMatches(dm), 1);
  EXPECT_STREQ(dm->priv.pdPrinterName, "Office");
  EXPECT_EQ(standin::spooler::GetData("Office", printer_data::kCurrentDevmode)->data.size(), 1256u);

  // A change stored as the current settings shows, with the checksum stamped anew.
  auto stored = standin::spooler::GetData("Office", printer_data::kCurrentDevmode)->data;
  // Changes the stored copy without touching its checksum, so the match checked at the end must
  // come from a new stamp.
  zbtest::AsDevmode(stored)->pub.dmCopies = 7;
  zbtest::AsDevmode(stored)->pub.dmOrientation = 2;
  ASSERT_TRUE(standin::spooler::SetData("Office", printer_data::kCurrentDevmode, REG_BINARY, stored.data(),
                                        stored.size()));
  std::vector<BYTE> second = DriverDefault();
  EXPECT_EQ(zbtest::AsDevmode(second)->pub.dmCopies, 7);
  EXPECT_EQ(zbtest::AsDevmode(second)->pub.dmOrientation, 2);
  EXPECT_EQ(DevmodeCrcMatches(zbtest::AsDevmode(second)), 1);
}

// What the copy must do, byte for byte, for records of any shape.
struct ConvertModel {
  BOOL result;
  std::vector<BYTE> out;
  // The bytes used after a success, or the caller's room unchanged after a failure.
  DWORD size;
};
// A second statement of the conversion rules, written on plain bytes so that it shares no code
// with the library. Sizes and versions are read at fixed offsets: version at 64, driver version at
// 66, size at 68 and extra at 70.
ConvertModel ModelConvert(const std::vector<BYTE>& in, const std::vector<BYTE>& out, DWORD room) {
  auto field = [](const std::vector<BYTE>& r, size_t at) { return WORD(r[at] | (r[at + 1] << 8)); };
  // The two known sizes fix the version whatever the record says: 212 gives 0x400 and 220 gives
  // 0x401. For any other size the stored version counts, and a 0 there makes the record unusable.
  auto specVersion = [&](const std::vector<BYTE>& r) {
    WORD size = field(r, 68);
    return size == 212 ? WORD(0x400) : size == 220 ? WORD(0x401) : field(r, 64);
  };
  WORD inSize = field(in, 68), inExtra = field(in, 70), outSize = field(out, 68), outExtra = field(out, 70);
  ConvertModel m{FALSE, out, room};
  // The sum is a DWORD so that it cannot wrap. Room below 72 needs no test of its own: either the
  // out size is under 72, or the room is smaller than that size.
  if (specVersion(in) == 0 || specVersion(out) == 0 || inSize < 72 || outSize < 72 || room < DWORD(outSize) + outExtra) return m;
  // Each part is cut to the shorter of the two records, so neither one is read or written past its
  // own part.
  size_t pub = std::min(inSize, outSize), priv = std::min(inExtra, outExtra);
  std::copy(in.begin(), in.begin() + pub, m.out.begin());
  // The public copy has just overwritten the out record's driver version and sizes with those of
  // the in record; this puts them back.
  std::copy(out.begin() + 66, out.begin() + 72, m.out.begin() + 66);
  // Must follow both copies. The out record's size is back in place, but bytes 64 and 65 now come
  // from the in record, so for a size other than 212 or 220 the in record's version is kept.
  WORD version = specVersion(m.out);
  m.out[64] = BYTE(version);
  m.out[65] = BYTE(version >> 8);
  // The private part starts right after each record's own public size, so it moves when the sizes
  // differ: from 212 to 220 it goes up by 8 bytes.
  std::copy(in.begin() + inSize, in.begin() + inSize + priv, m.out.begin() + outSize);
  m.result = TRUE;
  m.size = DWORD(outSize) + outExtra;
  return m;
}

TEST_F(ConvertTest, RandomShapesCopyExactlyWhatTheModelSays) {
  // A fixed seed repeats the same shapes, so a failing round can be run again.
  std::mt19937 random(25);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  auto shape = [&](BYTE fill) {
    const WORD specs[] = {0, 0x300, 0x400, 0x401, WORD(pick(1, 0xFFFF))};
    // The two known sizes come up often, and the range 0 to 100 gives many records on both sides
    // of the 72-byte minimum.
    const WORD sizes[] = {212, 220, WORD(pick(0, 100)), WORD(pick(0, 2000))};
    std::vector<BYTE> r = Shaped(specs[pick(0, 4)], sizes[pick(0, 3)], WORD(pick(0, 4000)), fill);
    // The header stays as shaped, while the rest is random so that a copy from the wrong place
    // shows.
    for (size_t i = 72; i < r.size(); ++i) r[i] = BYTE(random());
    return r;
  };
  for (int round = 0; round < 3000; ++round) {
    std::vector<BYTE> in = shape(0x11), out = shape(0x22);
    // Mostly the room the out record claims; now and then less, at times too little for
    // its size fields.
    const int most = int(pick(0, 1) ? out.size() : std::min<size_t>(80, out.size()));
    // Nine rounds in ten give the full room. The tenth draws from 0 up to most, which half the
    // time is 80 bytes at the highest, so rooms near the size fields are tried often.
    DWORD room = pick(0, 9) ? DWORD(out.size()) : DWORD(pick(0, most));
    ConvertModel expected = ModelConvert(in, out, room);
    const std::vector<BYTE> inBefore = in;
    // The out record in a buffer exactly as large as the room the caller names, so that
    // a read of its size fields when the room cannot hold them is seen.
    std::unique_ptr<BYTE[]> given(new BYTE[room]);
    std::copy(out.begin(), out.begin() + room, given.get());
    DWORD size = room;
    SetLastError(kUntouched);
    BOOL result = spooler_->ConvertDevMode("Office", AsPublic(in), reinterpret_cast<DEVMODEW*>(given.get()), &size,
                                           CDM_CONVERT);
    ASSERT_EQ(result, expected.result) << "round " << round;
    ASSERT_EQ(GetLastError(), result ? kUntouched : DWORD(ERROR_INVALID_PARAMETER)) << "round " << round;
    ASSERT_EQ(size, expected.size) << "round " << round;
    // Compared over the given room alone, as the buffer ends there. This also proves that a
    // refused conversion wrote nothing.
    ASSERT_EQ(std::vector<BYTE>(given.get(), given.get() + room),
              std::vector<BYTE>(expected.out.begin(), expected.out.begin() + room))
        << "round " << round;
    ASSERT_EQ(in, inBefore) << "round " << round;
  }
}

// The print query says yes to anything, including a null record and one whose declared size does
// not cover its own header.
TEST_F(ConvertTest, ThePrintQueryAcceptsEveryRecord) {
  std::vector<BYTE> full = DriverDefault();
  std::vector<BYTE> garbage = Shaped(0, 3, 60000, 0xFF);
  // Filled beforehand, so the empty text seen afterwards shows that the query cleared it.
  std::u16string text = u"unchanged";
  EXPECT_TRUE(spooler_->QueryPrint("Office", nullptr, &text));
  EXPECT_TRUE(text.empty());
  EXPECT_TRUE(spooler_->QueryPrint("Office", AsPublic(full)));
  EXPECT_TRUE(spooler_->QueryPrint("Office", AsPublic(garbage)));
  auto query = Export<PFN_DevQueryPrintEx>("DevQueryPrintEx");
  ASSERT_NE(query, nullptr);
  // Calls the export directly with no query structure at all, beyond what the spooler's routine
  // passes.
  EXPECT_TRUE(query(nullptr));
}

TEST_F(ConvertTest, TheSpoolersRoutineReportsWhyItCannotCall) {
  // The constructor does not stop the test when loading fails; it keeps the error for Loaded and
  // Error to report.
  standin::spooler::DriverInterface missing("Nowhere");
  EXPECT_FALSE(missing.Loaded());
  EXPECT_EQ(missing.Error(), DWORD(ERROR_INVALID_PRINTER_NAME));
  DWORD size = 1256;
  std::vector<BYTE> out(1256);
  // The room is large enough, so the failure can only come from the library that was not loaded.
  // The call repeats the error of the load.
  EXPECT_FALSE(missing.ConvertDevMode("Nowhere", nullptr, AsPublic(out), &size, CDM_DRIVER_DEFAULT));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));

  // A driver record without an interface library.
  AddPrinter("Plain");
  standin::spooler::DriverInterface plain("Plain");
  EXPECT_FALSE(plain.Loaded());
  // The printer is known here but names no library, which gives a different error from that of an
  // unknown printer.
  EXPECT_EQ(plain.Error(), DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(spooler_->Path(), libraryPath_);
}

// Calls the copy functions directly, without loading the library through the spooler.
class CopyTest : public zbtest::UiTest {};

TEST_F(CopyTest, ConvertingKeepsOutsShapeAndAcceptsOneRecordForBoth) {
  std::vector<BYTE> in = Shaped(0x401, 220, 1036, 0x11);
  std::vector<BYTE> out = Shaped(0x401, 220, 0, 0x22);
  // The return value is the out record's full size, 220 + 0 here, and not the number of bytes in
  // the source. A failure returns -1.
  EXPECT_EQ(ConvertDevmodeVersion(AsPublic(in), AsPublic(out)), 220);

  // One record as both: copied onto itself, nothing else changes.
  std::vector<BYTE> both = Shaped(0x401, 220, 1036, 0x33);
  const std::vector<BYTE> before = both;
  EXPECT_EQ(ConvertDevmodeVersion(AsPublic(both), AsPublic(both)), 1256);
  EXPECT_EQ(both, before);

  // Records too short to hold their own size fields, and null records, copy nothing.
  std::vector<BYTE> tiny = Shaped(0x401, 71, 100, 0x44);
  out = Shaped(0x401, 220, 1036, 0x55);
  const std::vector<BYTE> untouched = out;
  EXPECT_EQ(ConvertDevmodeVersion(AsPublic(tiny), AsPublic(out)), -1);
  EXPECT_EQ(ConvertDevmodeVersion(AsPublic(out), AsPublic(tiny)), -1);
  EXPECT_EQ(ConvertDevmodeVersion(nullptr, AsPublic(out)), -1);
  EXPECT_EQ(out, untouched);
  EXPECT_EQ(DevmodeSpecVersion(nullptr), 0);
}

TEST_F(CopyTest, SizesAreSummedWithoutWrapping) {
  // dmSize + dmDriverExtra is 66,000: as a 16-bit sum it would be 464 and fit the room.
  std::vector<BYTE> out(1000, 0x66);
  AsPublic(out)->dmSpecVersion = 0x401;
  // The record claims far more than its 1000-byte buffer holds, so the call has to refuse before
  // it touches anything beyond the header.
  AsPublic(out)->dmSize = 65000;
  AsPublic(out)->dmDriverExtra = 1000;
  const std::vector<BYTE> before = out;
  std::vector<BYTE> in = Shaped(0x401, 220, 1036, 0x11);
  DWORD size = DWORD(out.size());
  SetLastError(0);
  EXPECT_FALSE(DrvConvertDevMode(u"Office", AsPublic(in), AsPublic(out), &size, CDM_CONVERT));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(out, before);
}

TEST_F(CopyTest, TheFrontEndsCopyTakesTheSmallerShape) {
  std::vector<BYTE> source = Shaped(0x401, 220, 1036, 0);
  // As 7 is odd, the pattern repeats only after 256 bytes, and a part copied from a few bytes off
  // does not match.
  for (size_t i = 72; i < source.size(); ++i) source[i] = BYTE(i * 7);
  struct Case {
    const char* what;
    WORD refSpec, refSize, refExtra;
    // The driver version follows the private part: 0x10EE from the reference when its private part
    // is the smaller, otherwise 0x1000 from the source.
    WORD outSpec, outSize, outExtra, outDriverVersion;
    size_t publicBytes, privateBytes;
  } cases[] = {
      {"a smaller public part", 0x400, 212, 1036, 0x400, 212, 1036, 0x1000, 212, 1036},
      {"a smaller private part", 0x401, 220, 100, 0x401, 220, 100, 0x10EE, 220, 100},
      {"both smaller", 0x400, 212, 0, 0x400, 212, 0, 0x10EE, 212, 0},
      {"a larger reference", 0x401, 300, 2000, 0x401, 220, 1036, 0x1000, 220, 1036},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<BYTE> reference = Shaped(c.refSpec, c.refSize, c.refExtra, 0xEE);
    // Exactly as large as the expected result, with no spare room behind it for a copy that is too
    // long.
    std::vector<BYTE> out(size_t(c.outSize) + c.outExtra, 0x99);
    ASSERT_TRUE(CopyDevmodeToOutput(AsPublic(source), AsPublic(reference), AsPublic(out)));
    const DEVMODEW* o = AsPublic(out);
    EXPECT_EQ(o->dmSpecVersion, c.outSpec);
    EXPECT_EQ(o->dmSize, c.outSize);
    EXPECT_EQ(o->dmDriverExtra, c.outExtra);
    EXPECT_EQ(o->dmDriverVersion, c.outDriverVersion);
    EXPECT_EQ(memcmp(out.data() + 72, source.data() + 72, c.publicBytes - 72), 0);
    // The private part is looked for behind the output's own public size. With 212 it sits 8 bytes
    // lower than in the source, where it starts at 220.
    EXPECT_EQ(memcmp(out.data() + c.outSize, source.data() + 220, c.privateBytes), 0);
  }
  // Without a reference: the whole source.
  std::vector<BYTE> whole(source.size());
  ASSERT_TRUE(CopyDevmodeToOutput(AsPublic(source), nullptr, AsPublic(whole)));
  EXPECT_EQ(whole, source);
}

}  // namespace
