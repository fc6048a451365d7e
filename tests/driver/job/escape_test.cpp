// Escapes through ExtEscape on a printer device context of the real driver, on the
// printer-language path: which codes it supports, each code's result and reply for
// inputs and outputs of every size, and what it does to the job and the device record.
#include <support/job_decoder.h>
#include <support/journal_decoder.h>
#include <support/machine.h>

#include <common/escapes.h>
#include <common/journal_format.h>
#include <driver/pdev.h>
#include <standin/gdi.h>
#include <standin/settings_record.h>
#include <standin/spooler_store.h>
#include <standin/system.h>
#include <win/gdi.h>
#include <win/gdi_text.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace zbtest {
namespace {

// Calls ExtEscape on a device context of the driver and checks the result, the output buffer, and
// the device record or the job's bytes. EscapeTest prepares a settings record, opens the context
// and takes a document through its start, page and end; Esc makes the call and hands back the
// output. WatermarkTest adds the page-info replies, JournalEscapeTest turns the same calls to the
// recorded journal, and InstructionPageTest builds manual-duplex journals on that. Settings have
// to be changed before Open, which hands them to the driver, and job_ is known from StartDocument
// on.
constexpr int kFailed = -1;

// Lowest byte first, as the words lie in memory: U32(5000) gives 88 13 00 00.
std::vector<BYTE> U32(DWORD v) { return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}; }
std::vector<BYTE> U16(WORD v) { return {BYTE(v), BYTE(v >> 8)}; }
// Copies instead of casting, since a word inside a byte vector need not be aligned. The caller
// sees to it that b holds at least at + 4 bytes.
DWORD ReadU32(const std::vector<BYTE>& b, size_t at = 0) {
  DWORD v;
  memcpy(&v, b.data() + at, 4);
  return v;
}
// A PASSTHROUGH input: the length word, then the data.
std::vector<BYTE> Passthrough(const std::string& data, WORD length) {
  // The length word is given apart from the data so that a test can let the two disagree:
  // "@ZB-CUT@" with 500 makes 10 bytes of input whose word claims 500.
  std::vector<BYTE> in(2 + data.size());
  memcpy(in.data(), &length, 2);
  memcpy(in.data() + 2, data.data(), data.size());
  return in;
}
size_t Occurrences(const std::vector<BYTE>& bytes, const std::string& text) {
  // The search goes on one byte after the start of a hit, so overlapping hits count too: "aa" is
  // found twice in "aaa".
  size_t n = 0;
  auto at = bytes.begin();
  while ((at = std::search(at, bytes.end(), text.begin(), text.end())) != bytes.end()) ++n, ++at;
  return n;
}

class EscapeTest : public DriverTest {
 protected:
  // Opens no context, so a test can still change Dm() before its first Open.
  void SetUp() override {
    DriverTest::SetUp();
    Use(kLanguagePcl5);
  }
  void TearDown() override {
    // The context goes before the modules, because deleting it still calls into the driver.
    if (dc_) DeleteDC(dc_);
    standin::gdi::ReleaseModules();
    DriverTest::TearDown();
  }
  // Fresh settings of a language that render.
  void Use(BYTE language) {
    // Replaces the whole record, so changes made through Dm() before this call are lost. Call Use
    // first and change fields afterwards.
    settings_ = standin::MakeSettingsRecord({.language = language});
    // 0 selects the printer-language path; the journal tests put 1 here.
    Dm().priv.pdRenderSelect = 0;
  }
  // Looks into settings_ on each call. A reference kept across Use would point into the old
  // vector.
  DriverDevmode& Dm() { return *AsDevmode(settings_); }

  void Open() {
    // Stamped at the last moment, because tests change fields after Use and an earlier checksum
    // would no longer match the record.
    StampDevmodeCrc(&Dm());
    std::u16string name = standin::Utf8ToWide(printer_);
    // Overwrites dc_ without deleting the old context, so a test that opens again has to delete
    // that one first.
    dc_ = CreateDCW(u"WINSPOOL", name.c_str(), nullptr, &Dm().pub);
    ASSERT_TRUE(dc_);
  }
  void StartDocument() {
    if (!dc_) {
      // A fatal assertion leaves just the function it stands in. The wrapper passes it on, so
      // StartDocW is not reached with a null context.
      ASSERT_NO_FATAL_FAILURE(Open());
    }
    DOCINFOW info{sizeof(DOCINFOW), u"Escapes", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc_, &info), 0);
    // Taken while the document is open; Finish reads the job's bytes by this number after EndDoc.
    job_ = standin::gdi::JobOf(dc_);
  }
  void StartPrinting() {
    ASSERT_NO_FATAL_FAILURE(StartDocument());
    ASSERT_GT(StartPage(dc_), 0);
  }
  // Ends the page and the document; the job's bytes.
  std::vector<BYTE> Finish() {
    EXPECT_GT(EndPage(dc_), 0);
    EXPECT_GT(EndDoc(dc_), 0);
    return standin::spooler::JobData(job_);
  }
  // The driver's live record, not a copy: tests read state from it and also write to it to set up
  // a case. It holds as long as dc_ does.
  DriverPdev* Pdev() const { return reinterpret_cast<DriverPdev*>(standin::gdi::DeviceOf(dc_)->Pdev()); }
  // Bytes the driver has written so far, buffered ones included.
  size_t Written() const { return standin::spooler::JobData(job_).size() + Pdev()->spoolCount; }

  // ExtEscape with `in`; the output (of outSize bytes, filled with 0xEE first) in *out.
  int Esc(ULONG code, const std::vector<BYTE>& in = {}, int outSize = 0, std::vector<BYTE>* out = nullptr) {
    // Two fill values tell two cases apart. The engine's own copy starts as 0xCD, so an output the
    // driver left alone comes back as 0xCD, while 0xEE would mean that nothing was copied back at
    // all.
    std::vector<BYTE> buffer(size_t(outSize), 0xEE);
    // An empty input or an output size of 0 goes over as a null pointer with size 0, which is how
    // the tests ask for "no input" and "no output".
    int result = ExtEscape(dc_, int(code), int(in.size()), in.empty() ? nullptr : reinterpret_cast<LPCSTR>(in.data()),
                           outSize, outSize ? reinterpret_cast<LPSTR>(buffer.data()) : nullptr);
    if (out) *out = buffer;
    return result;
  }
  int Supported(ULONG code) { return Esc(kEscQueryEscSupport, U32(code)); }

  std::vector<BYTE> settings_;
  HDC dc_ = nullptr;
  DWORD job_ = 0;
};

// What the printer-language path answers for each code.
bool PartSupports(ULONG code) {
  // Spelled out here and not taken from the driver, so the expectation does not come from the code
  // under test. 5015 and 5016 are left out on purpose: the journal path answers those.
  return code == 8 || code == 17 || code == 19 || code == 20 || (code >= 5000 && code <= 5014) ||
         (code >= 5017 && code <= 5021) || code == 16376 || code == 16378 || (code >= 16381 && code <= 16383);
}

TEST_F(EscapeTest, QueryEscSupportAnswersEveryCodeAsTheTableSays) {
  for (BYTE language : {kLanguagePcl5, kLanguagePclXl, kLanguageRaster}) {
    SCOPED_TRACE(int(language));
    Use(language);
    // Open would overwrite the handle, so the context of the previous language is deleted here. On
    // the first round there is none.
    if (dc_) DeleteDC(dc_);
    ASSERT_NO_FATAL_FAILURE(Open());
    std::vector<ULONG> codes;
    for (ULONG c = 0; c <= 40; ++c) codes.push_back(c);
    // The ranges run past both ends of the supported codes and take in the gap at 5015 and 5016,
    // so an off-by-one at an edge shows up.
    for (ULONG c = 4990; c <= 5030; ++c) codes.push_back(c);
    for (ULONG c = 16370; c <= 16390; ++c) codes.push_back(c);
    for (ULONG c : {0x7FFFFFF6u, 0x7FFFFFF7u, 0x7FFFFFF8u, 0xFFFFFFFFu}) codes.push_back(c);
    for (ULONG c : codes) EXPECT_EQ(Supported(c), PartSupports(c) ? 1 : 0) << c;
  }
  // The whole code counts: 0x11388 is not 5000. Two or three bytes carry a 16-bit code;
  // fewer carry none.
  EXPECT_EQ(Supported(0x11388), 0);
  EXPECT_EQ(Esc(kEscQueryEscSupport, U16(5000)), 1);
  // 88 13 is 5000. The third byte has to be ignored: read as well, it would make 0x11388, which
  // was refused just above.
  EXPECT_EQ(Esc(kEscQueryEscSupport, {0x88, 0x13, 0x01}), 1);
  // 8 is itself a supported code, so the 0 shows that a lone byte is not read as a code.
  EXPECT_EQ(Esc(kEscQueryEscSupport, {0x08}), 0);
  EXPECT_EQ(Esc(kEscQueryEscSupport), 0);
  // Escapes the path does not answer give 0, whatever their buffers.
  std::vector<BYTE> out;
  EXPECT_EQ(Esc(kEscSettingsBlock, std::vector<BYTE>(64, 1)), 0);
  EXPECT_EQ(Esc(kEscInstructionPage, std::vector<BYTE>(64, 1), 16, &out), 0);
  EXPECT_EQ(out, std::vector<BYTE>(16, 0xCD)) << "the output comes back as the engine handed it";
}

TEST_F(EscapeTest, EachCodeAnswersAndRepliesForOutputsOfEverySize) {
  struct Case {
    const char* what;
    BYTE language;
    ULONG code;
    std::vector<BYTE> in;
    int outSize;
    int result;
    std::vector<BYTE> reply;  // the whole output after the call
  };
  // Zeros after the text, since the driver clears the rest of an output it answers. size has to
  // leave room for the closing zero: "PCL" needs 4 bytes, "PCL XL" needs 7.
  auto text = [](const char* t, size_t size) {
    std::vector<BYTE> v(size, 0);
    memcpy(v.data(), t, strlen(t));
    return v;
  };
  std::vector<BYTE> none;
  auto u32 = [](DWORD v, size_t size = 4) {
    std::vector<BYTE> out = U32(v);
    out.resize(size, 0);
    return out;
  };
  // Replies follow two patterns. An answered code writes its value and zeroes the rest, so "PCL"
  // in 12 bytes is three letters and nine zeros; a refused or failed one leaves the output as it
  // was, 0xCD throughout. Refusals differ in their result: 0 for a code not answered or a
  // technology string that does not fit, -1 for a version without room or a bad SETCOPYCOUNT or
  // PASSTHROUGH input.
  const Case cases[] = {
      {"PCL in 4 bytes", kLanguagePcl5, kEscGetTechnology, {}, 4, 1, text("PCL", 4)},
      {"PCL, the rest zeroed", kLanguagePcl5, kEscGetTechnology, {}, 12, 1, text("PCL", 12)},
      {"PCL does not fit 3 bytes", kLanguagePcl5, kEscGetTechnology, {}, 3, 0, std::vector<BYTE>(3, 0xCD)},
      {"PCL XL in 7 bytes", kLanguagePclXl, kEscGetTechnology, {}, 7, 1, text("PCL XL", 7)},
      {"PCL XL does not fit 6", kLanguagePclXl, kEscGetTechnology, {}, 6, 0, std::vector<BYTE>(6, 0xCD)},
      {"PCL XL does not fit 4", kLanguagePclXl, kEscGetTechnology, {}, 4, 0, std::vector<BYTE>(4, 0xCD)},
      {"raster languages say PCL", kLanguageRaster, kEscGetTechnology, {}, 4, 1, text("PCL", 4)},
      {"version", kLanguagePcl5, kEscDevmodeVersion, {}, 4, 1, u32(566)},
      {"version, the rest zeroed", kLanguagePcl5, kEscDevmodeVersion, {}, 9, 1, u32(566, 9)},
      {"version without room", kLanguagePcl5, kEscDevmodeVersion, {}, 3, kFailed, std::vector<BYTE>(3, 0xCD)},
      {"version without output", kLanguagePcl5, kEscDevmodeVersion, {}, 0, kFailed, none},
      {"no font-family list wanted", kLanguagePcl5, kEscWantsFontFamilies, {}, 6, 1, u32(0, 6)},
      {"font-family list without output", kLanguagePcl5, kEscWantsFontFamilies, {}, 0, 1, none},
      {"not the journal language", kLanguagePcl5, kEscIsJournalLanguage, {}, 4, 1, u32(0)},
      {"no operation", kLanguagePcl5, kEscNoOperation, {}, 0, 1, none},
      {"font families are not kept here", kLanguagePcl5, kEscFontFamilies, std::vector<BYTE>(128, 'a'), 0, 1, none},
      {"stored settings", kLanguagePcl5, kEscStoreDevmode, {}, 0, 1, none},
      {"watermark drawn", kLanguagePcl5, kEscWatermarkDone, {}, 0, 1, none},
      {"16378", kLanguagePcl5, kEscReserved16378, {}, 4, 0, std::vector<BYTE>(4, 0xCD)},
      {"an unknown code", kLanguagePcl5, 12345, U32(1), 4, 0, std::vector<BYTE>(4, 0xCD)},
      {"SETCOPYCOUNT without input", kLanguagePcl5, kEscSetCopyCount, {}, 4, kFailed, std::vector<BYTE>(4, 0xCD)},
      {"SETCOPYCOUNT of one byte", kLanguagePcl5, kEscSetCopyCount, {2}, 4, kFailed, std::vector<BYTE>(4, 0xCD)},
      {"SETCOPYCOUNT echoes its input", kLanguagePcl5, kEscSetCopyCount, U32(0x00010002), 8, 1, u32(0x00010002, 8)},
      {"PASSTHROUGH of one byte", kLanguagePcl5, kEscPassThrough, {5}, 0, kFailed, none},
      {"PASSTHROUGH of length 0", kLanguagePcl5, kEscPassThrough, Passthrough("abc", 0), 0, kFailed, none},
  };
  // Matches no language in the table, so the first case opens a document. Later cases share it
  // until the language changes.
  BYTE language = 0xFF;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.language != language) {
      if (dc_) {
        EndPage(dc_);
        EndDoc(dc_);
        DeleteDC(dc_);
        // StartDocument opens a context when dc_ is null; a stale handle left here would be used
        // again.
        dc_ = nullptr;
      }
      Use(c.language);
      ASSERT_NO_FATAL_FAILURE(StartPrinting());
      language = c.language;
    }
    // Reset for each case, so an error left by an earlier refusal cannot satisfy the check below.
    standin::SetLastErrorValue(0);
    std::vector<BYTE> out;
    EXPECT_EQ(Esc(c.code, c.in, c.outSize, &out), c.result);
    // The engine's copy of the output starts as 0xCD and comes back whole.
    EXPECT_EQ(out, c.reply);
    if (c.code == kEscGetTechnology && c.result == 0) {
      EXPECT_EQ(standin::LastError(), DWORD(ERROR_INVALID_PARAMETER));
    }
  }
}

// The old Escape call knows the output of SETCOPYCOUNT only; DrawEscape reaches no
// driver function, since the driver has no DrvDrawEscape.
TEST_F(EscapeTest, OldEscapeCallAndDrawEscape) {
  ASSERT_NO_FATAL_FAILURE(StartPrinting());
  // 0x7777 is no answer of this call, so the 5 shows that the output was written.
  int copies = 0x7777;
  short asked = 5;
  EXPECT_EQ(Escape(dc_, SETCOPYCOUNT, sizeof asked, reinterpret_cast<LPCSTR>(&asked), &copies), 1);
  EXPECT_EQ(copies, 5);
  EXPECT_EQ(Pdev()->copies, 5);
  int code = 5008;
  EXPECT_EQ(Escape(dc_, QUERYESCSUPPORT, sizeof code, reinterpret_cast<LPCSTR>(&code), nullptr), 1);
  DWORD version = 0;
  // Same answer as for the version without output in the table above: the driver is told the
  // output size is 0, although a pointer was passed.
  EXPECT_EQ(Escape(dc_, 5008, 0, nullptr, &version), kFailed) << "no output size reaches the driver";
  EXPECT_EQ(version, 0u);
  EXPECT_EQ(DrawEscape(dc_, PASSTHROUGH, 4, "\x02\x00ab"), 0);
  EXPECT_EQ(DrawEscape(dc_, QUERYESCSUPPORT, sizeof code, reinterpret_cast<LPCSTR>(&code)), 0);
  Finish();
}

// Once the stop switch is set, the rest of the job's pages write nothing.
TEST_F(EscapeTest, TheStopSwitchSkipsTheRestOfTheJob) {
  ASSERT_NO_FATAL_FAILURE(StartPrinting());
  ASSERT_GT(EndPage(dc_), 0);
  EXPECT_EQ(Esc(kEscSkipPages, {1}), 1);
  // Taken after page 1 and the switch. Written counts buffered bytes as well, so output of page 2
  // could not hide in the buffer; the comparison comes before EndDoc, which may write.
  size_t before = Written();
  ASSERT_GT(StartPage(dc_), 0);
  ASSERT_GT(EndPage(dc_), 0);
  EXPECT_EQ(Written(), before);
  EXPECT_EQ(Pdev()->pageCount, 2) << "skipped pages still count";
  EXPECT_GT(EndDoc(dc_), 0);
}

TEST_F(EscapeTest, ClientValueSkipSwitchAndDuplexModeKeepTheirState) {
  ASSERT_NO_FATAL_FAILURE(StartPrinting());
  std::vector<BYTE> out;
  EXPECT_EQ(Esc(kEscSetClientValue, U32(0x12345678)), 1);
  EXPECT_EQ(Esc(kEscGetClientValue, {}, 4, &out), 1);
  EXPECT_EQ(ReadU32(out), 0x12345678u);
  EXPECT_EQ(Esc(kEscGetClientValue, {}, 3, &out), 1);
  EXPECT_EQ(out, std::vector<BYTE>(3, 0xCD)) << "a smaller output counts as none";
  // Three bytes hold no u32: the value is none, so 0.
  EXPECT_EQ(Esc(kEscSetClientValue, {1, 2, 3}), 1);
  EXPECT_EQ(Pdev()->clientDword, 0u);

  EXPECT_EQ(Esc(kEscSkipPages), 1);
  EXPECT_EQ(Pdev()->skipPages, 0);
  EXPECT_EQ(Esc(kEscSkipPages, {7}), 1);
  // The byte is kept as given, not turned into 1.
  EXPECT_EQ(Pdev()->skipPages, 7);
  EXPECT_EQ(Esc(kEscSkipPages, {0}), 1);
  EXPECT_EQ(Pdev()->skipPages, 0);

  struct Mode {
    std::vector<BYTE> in;
    DWORD before, after;
    bool setUp;
  };
  // Modes 0 to 2 clear the bits 0x19 and then set their own: 0x3F becomes 0x26 for mode 0, 0x10
  // becomes 0x09 for mode 1, and 0x08 becomes 0x11 for mode 2. Mode 4 and 0xFFFFFFFF leave the job
  // flags alone but still ask for a new page set-up. An input of fewer than 4 bytes changes
  // nothing and still answers 1.
  const Mode modes[] = {
      {U32(0), 0x3F, 0x26, true},   {U32(1), 0x10, 0x09, true},      {U32(2), 0x08, 0x11, true},
      {U32(3), 0x19, 0x21, true},   {U32(4), 0x19, 0x19, true},      {U32(0xFFFFFFFF), 0x02, 0x02, true},
      {{}, 0x19, 0x19, false},      {{1, 0, 0}, 0x19, 0x19, false},
  };
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.in.size() == 4 ? std::to_string(ReadU32(m.in)) : "short input");
    Pdev()->jobFlags = m.before;
    // Cleared for each row; the flags of the row before would otherwise hide that a short input
    // sets none.
    Pdev()->pageFlags = 0;
    Pdev()->pageSetupDirty = 0;
    EXPECT_EQ(Esc(kEscDuplexMode, m.in), 1);
    EXPECT_EQ(Pdev()->jobFlags, m.after);
    EXPECT_EQ(Pdev()->pageFlags, m.setUp ? 0x01E2 : 0);
    EXPECT_EQ(Pdev()->pageSetupDirty, m.setUp ? 1 : 0);
  }
  Finish();
}

// Manual duplex on a model with blank-page duplex: mode 1 makes the next page carry
// the duplex command.
TEST_F(EscapeTest, DuplexModeOneReachesTheNextPage) {
  Dm().priv.pdModel.w[28] |= 0x1800;
  ASSERT_NO_FATAL_FAILURE(StartPrinting());
  // Page 1 ends before the escape, so its set-up was written without the duplex command and the
  // one match counted below belongs to page 2.
  ASSERT_GT(EndPage(dc_), 0);
  EXPECT_EQ(Esc(kEscDuplexMode, U32(1)), 1);
  ASSERT_GT(StartPage(dc_), 0);
  DecodedJob job = DecodeJob(Finish());
  ASSERT_TRUE(job.errors.empty()) << job.Describe();
  std::vector<std::string> pcl = job.PclTexts();
  EXPECT_EQ(std::count(pcl.begin(), pcl.end(), "&l100S"), 1) << job.Describe();
}

TEST_F(EscapeTest, DeviceStateCarriesOnlyTheFieldsTheInterfaceLibraryReads) {
  Dm().priv.pdModel.w[30] |= 0x2400;  // a model that holds jobs
  Dm().priv.pdHoldType = 2;            // confidential, under a PIN
  // The PIN and the user name are filled in so that their absence from the reply means something:
  // the reply is compared with a record that is zero but for the listed fields.
  strcpy(Dm().priv.pdHoldPin, "4711");
  strcpy(Dm().priv.pdHoldUserName, "someone");
  ASSERT_NO_FATAL_FAILURE(StartPrinting());
  // Without this a driver that had dropped the PIN on the way in would pass the comparison below
  // as well.
  ASSERT_STREQ(Pdev()->holdPin, "4711");
  Pdev()->outputBin = 3;
  Pdev()->convertedJob = 1;
  Pdev()->jobFlags = 0x80000019;
  std::vector<BYTE> out;
  EXPECT_EQ(Esc(kEscDeviceState, {}, 2100, &out), 1);
  // The whole reply is compared, so any other field that got out would fail the test. Four fields
  // are expected: the bin at 280, the page count at 686 with its low byte first, the converted-job
  // byte at 709 and the job flags at 2060.
  std::vector<BYTE> expected(2100, 0);
  expected[280] = 3;
  expected[686] = BYTE(Pdev()->pageCount);
  expected[687] = BYTE(Pdev()->pageCount >> 8);
  expected[709] = 1;
  memcpy(expected.data() + 2060, &Pdev()->jobFlags, 4);
  ASSERT_EQ(Pdev()->pageCount, 1);
  EXPECT_EQ(out, expected);
  // A shorter output gets the record's first bytes.
  EXPECT_EQ(Esc(kEscDeviceState, {}, 700, &out), 1);
  // 700 bytes end before offset 709, so the converted-job byte and the job flags drop out. A short
  // output is cut, not refused.
  EXPECT_EQ(out, std::vector<BYTE>(expected.begin(), expected.begin() + 700));
  EXPECT_EQ(Esc(kEscDeviceState, {}, 0, &out), 1);
  Finish();
}

TEST_F(EscapeTest, KeptSettingsAreReadModifiedAndWrittenBackWithoutThePin) {
  Dm().priv.pdModel.w[30] |= 0x2400;
  Dm().priv.pdHoldType = 2;
  strcpy(Dm().priv.pdHoldPin, "4711");
  ASSERT_NO_FATAL_FAILURE(StartPrinting());
  std::vector<BYTE> record;
  // Eight bytes more than the record, to see that the rest of a larger output is zeroed.
  ASSERT_EQ(Esc(kEscKeptDevmode, {}, kDevmodeTotalSize + 8, &record), 1);
  EXPECT_EQ(std::vector<BYTE>(record.end() - 8, record.end()), std::vector<BYTE>(8, 0));
  // Cut back to the exact size, because the same vector is written back below and a longer input
  // is refused.
  record.resize(kDevmodeTotalSize);
  auto* dm = AsDevmode(record);
  EXPECT_TRUE(IsStoredDriverDevmode(record.data(), record.size()));
  // Compares five bytes and not a string: a PIN with just its first byte cleared would read as
  // empty yet still leave "711" behind.
  EXPECT_EQ(std::string(dm->priv.pdHoldPin, 5), std::string(5, '\0')) << "the PIN does not leave the driver";
  EXPECT_EQ(dm->pub.dmCopies, Pdev()->keptDevmode->pub.dmCopies);

  // Written back changed, the kept PIN stays.
  strcpy(dm->priv.pdUserId, "operator");
  // The record goes back with another PIN. The driver has to take the user id from it but keep its
  // own PIN, or a read followed by a write would wipe the PIN that reads leave out.
  strcpy(dm->priv.pdHoldPin, "0000");
  EXPECT_EQ(Esc(kEscKeptDevmode, record), 1);
  EXPECT_STREQ(Pdev()->keptDevmode->priv.pdUserId, "operator");
  EXPECT_STREQ(Pdev()->keptDevmode->priv.pdHoldPin, "4711");

  // Anything but a whole settings record is refused and changes nothing.
  std::vector<BYTE> before(reinterpret_cast<BYTE*>(Pdev()->keptDevmode),
                           reinterpret_cast<BYTE*>(Pdev()->keptDevmode) + kDevmodeTotalSize);
  std::vector<BYTE> longer = record;
  longer.push_back(0);
  std::vector<BYTE> foreign = record;
  // 500 stands in for a record of another driver version; this driver reports 566.
  AsDevmode(foreign)->priv.pdVersion = 500;
  for (const std::vector<BYTE>& bad :
       {std::vector<BYTE>(record.begin(), record.end() - 1), longer, foreign, std::vector<BYTE>(40, 0x41)}) {
    standin::SetLastErrorValue(0);
    EXPECT_EQ(Esc(kEscKeptDevmode, bad), 0);
    EXPECT_EQ(standin::LastError(), DWORD(ERROR_INVALID_PARAMETER));
    // Compares the full record, so a refusal that came after part of the input was copied would be
    // seen.
    EXPECT_EQ(memcmp(before.data(), Pdev()->keptDevmode, kDevmodeTotalSize), 0);
  }
  // A short output gets the first bytes.
  EXPECT_EQ(Esc(kEscKeptDevmode, {}, 100, &record), 1);
  // The first 100 bytes lie in the public part, ahead of the private part at 220, so the blanked
  // PIN makes no difference here.
  EXPECT_EQ(memcmp(record.data(), before.data(), 100), 0);
  EXPECT_EQ(Esc(kEscKeptDevmode), 1);
  Finish();
}

TEST_F(EscapeTest, PassthroughWritesWhatTheInputHolds) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // No document: the length word is the answer, and nothing is written.
  EXPECT_EQ(Esc(kEscPassThrough, Passthrough("@ZB-EARLY@", 10)), 10);
  ASSERT_NO_FATAL_FAILURE(StartPrinting());
  EXPECT_EQ(Esc(kEscPassThrough, Passthrough("@ZB-ONE@", 8)), 8);
  // A length word past the input writes what the input holds.
  EXPECT_EQ(Esc(kEscPassThrough, Passthrough("@ZB-CUT@", 500)), 8);
  // The word is shorter than the data: 9 of the 12 bytes go out, and "xyz" must not appear in the
  // job.
  EXPECT_EQ(Esc(kEscPassThrough, Passthrough("@ZB-PART@xyz", 9)), 9);
  // 65,535 is the largest length the word can hold. Markers at both ends replace 8 bytes each, so
  // the size stays the same and a lost start or end would show.
  std::string big(65535, 'q');
  big.replace(0, 8, "@ZB-BIG@");
  big.replace(big.size() - 8, 8, "@ZB-END@");
  EXPECT_EQ(Esc(kEscPassThrough, Passthrough(big, 65535)), 65535);
  std::vector<BYTE> job = Finish();
  EXPECT_EQ(Occurrences(job, "@ZB-EARLY@"), 0u);
  EXPECT_EQ(Occurrences(job, "@ZB-ONE@"), 1u);
  EXPECT_EQ(Occurrences(job, "@ZB-CUT@"), 1u);
  EXPECT_EQ(Occurrences(job, "@ZB-PART@"), 1u);
  EXPECT_EQ(Occurrences(job, "@ZB-PART@xyz"), 0u);
  // The 65,535 bytes arrive whole and in one piece.
  ASSERT_EQ(Occurrences(job, "@ZB-BIG@"), 1u);
  auto at = std::search(job.begin(), job.end(), big.begin(), big.begin() + 8);
  // Checked before std::equal, which would otherwise read past the end of a job that was cut
  // short.
  ASSERT_GE(size_t(job.end() - at), big.size());
  EXPECT_TRUE(std::equal(big.begin(), big.end(), at));
}

TEST_F(EscapeTest, PassthroughOnABandedPageGoesOutWithTheFirstBandOnly) {
  Use(kLanguageRaster);
  Dm().priv.pdBandMemory = 0;  // the smallest budget: four bands
  ASSERT_NO_FATAL_FAILURE(StartPrinting());
  // With a single band the data would go out once in any case and the test would prove nothing.
  ASSERT_GT(Pdev()->bandCount, 1);
  EXPECT_EQ(Esc(kEscPassThrough, Passthrough("@ZB-BANDED@", 11)), 11);
  std::vector<BYTE> job = Finish();
  EXPECT_EQ(Occurrences(job, "@ZB-BANDED@"), 1u);
}

TEST_F(EscapeTest, PassthroughFailsWhenThePrinterStopsTakingData) {
  ASSERT_NO_FATAL_FAILURE(StartPrinting());
  standin::engine::LimitPrinterWrites(0);
  EXPECT_EQ(Esc(kEscPassThrough, Passthrough("@ZB-LOST@", 9)), kFailed);
  // The limit is lifted before the page and the document are closed. Their results are not
  // checked, since the failed write may already have ended the job's output.
  standin::engine::LimitPrinterWrites(-1);
  EndPage(dc_);
  EndDoc(dc_);
}

TEST_F(EscapeTest, SetCopyCountWritesOnePclCommandPerChangeWithinLimits) {
  ASSERT_NO_FATAL_FAILURE(StartPrinting());
  struct Step {
    SHORT asked;
    WORD copies;
  };
  // Counts are held between 1 and 9999. Seven steps give four commands: the second 3, the -5 after
  // 0 and the 9999 after 12000 leave the count as it is and write nothing.
  const Step steps[] = {{3, 3}, {3, 3}, {0, 1}, {-5, 1}, {12000, 9999}, {9999, 9999}, {2, 2}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.asked);
    // -5 goes over as the word 65531 and has to be read as signed; read as unsigned it would end
    // up as 9999 and not 1.
    EXPECT_EQ(Esc(kEscSetCopyCount, U16(WORD(s.asked))), 1);
    EXPECT_EQ(Pdev()->copies, s.copies);
  }
  DecodedJob job = DecodeJob(Finish());
  std::vector<std::string> pcl = job.PclTexts();
  std::vector<std::string> copies;
  for (const std::string& t : pcl)
    if (t.size() > 3 && t.compare(0, 2, "&l") == 0 && t.back() == 'X') copies.push_back(t);
  // The page set-up's own copy command, then one per change.
  EXPECT_THAT(copies, ::testing::ElementsAre("&l1X", "&l3X", "&l1X", "&l9999X", "&l2X"));
}

TEST_F(EscapeTest, SetCopyCountInPclXlWritesNoCommandButTheCopiesOfThePage) {
  Use(kLanguagePclXl);
  ASSERT_NO_FATAL_FAILURE(StartPrinting());
  size_t before = Written();
  EXPECT_EQ(Esc(kEscSetCopyCount, U16(4)), 1);
  EXPECT_EQ(Written(), before);
  DecodedJob job = DecodeJob(Finish());
  ASSERT_TRUE(job.errors.empty()) << job.Describe();
  // Optional, so that a job without the attribute fails the assertion and is not taken for a count
  // of 0. The count set in the middle of the page still goes out with that page, as attribute 0x31
  // of operator 0x44.
  std::optional<double> pageCopies;
  for (const XlOperation& op : job.XlOperations())
    if (const XlAttribute* a = op.Find(0x31); a && op.op == 0x44) pageCopies = a->value.numbers.at(0);
  ASSERT_TRUE(pageCopies);
  EXPECT_EQ(*pageCopies, 4);
}

class WatermarkTest : public EscapeTest {
 protected:
  // The hooks take no input. The default size is exactly one WatermarkPageInfo; tests pass others
  // to see a reply padded or refused.
  int Hook(ULONG code, std::vector<BYTE>* out, int outSize = sizeof(WatermarkPageInfo)) {
    return Esc(code, {}, outSize, out);
  }
  // out has to hold a whole record, so this is for replies of at least 36 bytes.
  static WatermarkPageInfo Info(const std::vector<BYTE>& out) {
    WatermarkPageInfo info;
    memcpy(&info, out.data(), sizeof info);
    return info;
  }
  // The reply for a page with watermark `id`, sizes and all.
  std::vector<BYTE> Reply(WORD id) const {
    // Starts zeroed and takes its sizes from the device record at the moment of the call. A test
    // that changes pageFormat has to compare before it puts the old values back.
    WatermarkPageInfo info{};
    info.watermarkId = id;
    info.halfWidth = Pdev()->pageFormat.printableWidth / 2u;
    info.halfHeight = Pdev()->pageFormat.printableHeight / 2u;
    info.resolution = Pdev()->resolution;
    info.printableWidth = Pdev()->pageFormat.printableWidth;
    info.printableHeight = Pdev()->pageFormat.printableHeight;
    info.scale = kWatermarkScaleBits;
    std::vector<BYTE> out(sizeof info);
    memcpy(out.data(), &info, sizeof info);
    return out;
  }
  // A reply of none still carries the scale: 36 bytes, zero up to offset 32 and then the four
  // scale bytes. Some journal queries answer with plain zeros instead, so this does not fit those.
  static std::vector<BYTE> NoWatermark() {
    std::vector<BYTE> out(sizeof(WatermarkPageInfo), 0);
    memcpy(out.data() + 32, &kWatermarkScaleBits, 4);
    return out;
  }
};

TEST_F(WatermarkTest, PageHooksGiveEachPageItsWatermarkByParity) {
  for (BYTE alternate : {0, 1}) {
    SCOPED_TRACE(int(alternate));
    if (dc_) DeleteDC(dc_);
    dc_ = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartDocument());
    // Byte 0 chooses the pattern, byte 1 the timing (1 at the start, 2 at the start and the end, 0
    // at the end), and bytes 2 and 3 hold the two ids. They are written straight into the device
    // record after the document has started.
    BYTE marks[4] = {alternate, 2, 7, 9};
    memcpy(Pdev()->devBytes671, marks, 4);
    std::vector<WORD> ids;
    for (int page = 1; page <= 4; ++page) {
      ASSERT_GT(StartPage(dc_), 0);
      std::vector<BYTE> out;
      ASSERT_EQ(Hook(kEscPageWatermarkEnd, &out), 1);
      // The expected reply is built from the id just returned, so this checks the sizes and the
      // scale. The ids themselves are checked against the list after the loop.
      EXPECT_EQ(out, Reply(Info(out).watermarkId));
      ids.push_back(Info(out).watermarkId);
      // The flag stays up from the reply until the escape that reports the watermark as drawn.
      EXPECT_EQ(Pdev()->watermarkPending, 1);
      EXPECT_EQ(Esc(kEscPageWatermarkEndDrawn), 1);
      EXPECT_EQ(Pdev()->watermarkPending, 0);
      ASSERT_GT(EndPage(dc_), 0);
    }
    // With alternate 1, odd pages take 7 and even pages 9. With 0, page 1 takes 7 and the pages
    // after it 9.
    EXPECT_EQ(ids, alternate ? std::vector<WORD>({7, 9, 7, 9}) : std::vector<WORD>({7, 9, 9, 9}));
    ASSERT_GT(EndDoc(dc_), 0);
  }
}

TEST_F(WatermarkTest, StartHookOpensThePageAndDrvStartPageWritesNothingMore) {
  ASSERT_NO_FATAL_FAILURE(StartDocument());
  // Timing 1 puts the watermark at the start of the page, so the start hook has to open the page
  // before anything else is drawn on it.
  BYTE marks[4] = {0, 1, 5, 6};
  memcpy(Pdev()->devBytes671, marks, 4);
  std::vector<BYTE> out;
  size_t before = Written();
  ASSERT_EQ(Hook(kEscPageWatermarkStart, &out), 1);
  EXPECT_EQ(out, Reply(5));
  EXPECT_EQ(Pdev()->pageCount, 1);
  // Bit 0x02 of docState says that a page is open.
  EXPECT_TRUE(Pdev()->docState & 0x02);
  size_t afterHook = Written();
  EXPECT_GT(afterHook, before) << "the hook wrote the job header and the page set-up";
  ASSERT_GT(StartPage(dc_), 0);
  // StartPage finds the page already open: no second header, no second set-up, and the page is not
  // counted twice.
  EXPECT_EQ(Written(), afterHook);
  EXPECT_EQ(Pdev()->pageCount, 1);
  // 5002 does not apply while the placement switch is 1.
  ASSERT_EQ(Hook(kEscPageWatermarkEnd, &out), 1);
  EXPECT_EQ(out, NoWatermark());
  DecodedJob job = DecodeJob(Finish());
  ASSERT_TRUE(job.errors.empty()) << job.Describe();
  std::vector<std::string> pcl = job.PclTexts();
  // The copies command belongs to the page set-up, so finding it once means one set-up was
  // written.
  EXPECT_EQ(std::count(pcl.begin(), pcl.end(), "&l1X"), 1) << "one page set-up: " << job.Describe();
}

TEST_F(WatermarkTest, HooksWithoutRoomOrDocumentFailAndChangeNothing) {
  ASSERT_NO_FATAL_FAILURE(Open());
  BYTE marks[4] = {0, 2, 5, 6};
  memcpy(Pdev()->devBytes671, marks, 4);
  std::vector<BYTE> out;
  EXPECT_EQ(Hook(kEscPageWatermarkStart, &out), kFailed) << "no document";
  ASSERT_NO_FATAL_FAILURE(StartDocument());
  // Set once more, so the marks are in place whatever the start of the document did to them.
  memcpy(Pdev()->devBytes671, marks, 4);
  for (ULONG code : {kEscPageWatermarkStart, kEscPageWatermarkEnd, kEscFormWatermarkStart, kEscFormWatermarkEnd}) {
    SCOPED_TRACE(code);
    // One byte short of the 36-byte reply. The size has to be checked before the page is opened,
    // because a start hook that failed afterwards would leave a page behind.
    EXPECT_EQ(Hook(code, &out, 35), kFailed);
    EXPECT_EQ(out, std::vector<BYTE>(35, 0xCD));
    EXPECT_EQ(Hook(code, &out, 0), kFailed);
  }
  // Eight refused calls, two for each of the four codes, have started no page.
  EXPECT_EQ(Pdev()->pageCount, 0);
  EXPECT_FALSE(Pdev()->docState & 0x02);
  EXPECT_EQ(Pdev()->watermarkPending, 0);
  // A converted job draws no watermark: the reply says none, and the page stays closed.
  Pdev()->convertedJob = 1;
  EXPECT_EQ(Hook(kEscPageWatermarkStart, &out, 40), 1);
  std::vector<BYTE> none = NoWatermark();
  // The output is 40 bytes, four more than the record, and those four have to come back as zero.
  none.resize(40, 0);
  EXPECT_EQ(out, none);
  EXPECT_EQ(Pdev()->pageCount, 0);
  EndDoc(dc_);
}

TEST_F(WatermarkTest, FormHooksAnswerOnCustomFormsForEachSide) {
  ASSERT_NO_FATAL_FAILURE(StartPrinting());
  BYTE form[7] = {0, 0, 11, 12, 2, 1, 0};  // front id 11 at start and end, back id 12 at start only
  memcpy(Pdev()->devBytes808, form, 7);
  std::vector<BYTE> out;
  // The page is open with these values. They are put back before Finish, so that the page ends on
  // the paper it was started with.
  const WORD paper0 = Pdev()->pageFormat.paperId, flags0 = Pdev()->pageFlags;
  const BYTE duplex0 = Pdev()->duplex;
  // 639 and 672 lie just outside the custom forms, which run from 640 to 671; 1 is an ordinary
  // paper.
  for (WORD paper : {WORD(639), WORD(672), WORD(1)}) {
    Pdev()->pageFormat.paperId = paper;
    EXPECT_EQ(Hook(kEscFormWatermarkStart, &out), 1) << paper;
    EXPECT_EQ(out, NoWatermark()) << paper;
  }
  struct Case {
    WORD paper;
    BYTE duplex;
    bool back;
    ULONG code;
    WORD id;  // 0: no watermark
  };
  // 640 and 671 are the two ends of the custom range. The last row sets the back-side bit on a
  // simplex job: with duplex 1 the bit does not count, so the front id 11 is the answer and not
  // the back's.
  const Case cases[] = {
      {640, 1, false, kEscFormWatermarkStart, 11}, {671, 1, false, kEscFormWatermarkEnd, 11},
      {650, 2, false, kEscFormWatermarkStart, 11}, {650, 2, true, kEscFormWatermarkStart, 12},
      {650, 2, true, kEscFormWatermarkEnd, 0},     {650, 1, true, kEscFormWatermarkEnd, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.paper << " duplex " << int(c.duplex) << " back " << c.back << " " << c.code);
    Pdev()->pageFormat.paperId = c.paper;
    Pdev()->duplex = c.duplex;
    // Bit 0x0004 marks the back side; the other page flags are kept.
    Pdev()->pageFlags = WORD(c.back ? (Pdev()->pageFlags | 0x0004) : (Pdev()->pageFlags & ~0x0004));
    Pdev()->watermarkPending = 0;
    ASSERT_EQ(Hook(c.code, &out), 1);
    EXPECT_EQ(out, c.id ? Reply(c.id) : NoWatermark());
    EXPECT_EQ(Pdev()->watermarkPending, c.id ? 1 : 0);
  }
  Pdev()->pageFormat.paperId = paper0;
  Pdev()->pageFlags = flags0;
  Pdev()->duplex = duplex0;
  Finish();
}

// On a raster page the end hooks send the band drawn so far, once: 5002 marks it sent,
// and the form's end hook that follows sends none.
TEST_F(WatermarkTest, EndHooksOnARasterPageSendTheBandOnce) {
  Use(kLanguageRaster);
  Dm().priv.pdBandMemory = 8000000;  // one band
  ASSERT_NO_FATAL_FAILURE(StartPrinting());
  BYTE marks[4] = {0, 2, 5, 6};
  memcpy(Pdev()->devBytes671, marks, 4);
  BYTE form[7] = {0, 0, 11, 12, 2, 2, 0};
  memcpy(Pdev()->devBytes808, form, 7);
  const WORD paper0 = Pdev()->pageFormat.paperId;
  Pdev()->pageFormat.paperId = 641;
  // Set by hand, because the test draws nothing itself.
  Pdev()->pageMarks |= 0x04;  // something drawn
  WORD pending = Pdev()->bandPending;
  std::vector<BYTE> out;
  ASSERT_EQ(Hook(kEscPageWatermarkEnd, &out), 1);
  EXPECT_EQ(Pdev()->bandPending, pending + 1);
  // Bit 0x10 is how the first hook tells the second that the band has gone out. The form hook
  // finds it, leaves bandPending as it is and takes the bit down again.
  EXPECT_TRUE(Pdev()->pageMarks & 0x10);
  ASSERT_EQ(Hook(kEscFormWatermarkEnd, &out), 1);
  EXPECT_EQ(Info(out).watermarkId, 11);
  EXPECT_EQ(Pdev()->bandPending, pending + 1);
  EXPECT_FALSE(Pdev()->pageMarks & 0x10);
  Pdev()->pageFormat.paperId = paper0;
  Finish();
}

// The settings-record queries of the print processor, answered on this path too.
TEST_F(EscapeTest, SettingsRecordQueriesCheckTheirRecordsAndSizes) {
  ASSERT_NO_FATAL_FAILURE(Open());
  std::vector<BYTE> record = settings_;
  auto* dm = AsDevmode(record);
  // A negative source shows that the field comes back signed.
  dm->pub.dmDefaultSource = -3;
  dm->pub.dmPrintQuality = DMRES_HIGH;
  const PaperFormat& first = dm->priv.pdPageFormat;
  PaperFormat& fourth = dm->priv.pdOutputPageFormat;
  // Copied whole and then changed, so the two page formats differ and the second query cannot pass
  // by reading the first one.
  fourth = first;
  fourth.paperWidth = 1000, fourth.paperHeight = 2000, fourth.leftMargin = 10, fourth.topMargin = 20;
  fourth.printableWidth = 900, fourth.printableHeight = 1800;
  std::vector<BYTE> out;
  ASSERT_EQ(Esc(kEscPageRectFirst, record, 32, &out), 1);
  PageRectInfo rect;
  memcpy(&rect, out.data(), sizeof rect);
  EXPECT_EQ(rect.paperWidth, first.paperWidth);
  EXPECT_EQ(rect.paperHeight, first.paperHeight);
  EXPECT_EQ(rect.left, first.leftMargin);
  EXPECT_EQ(rect.top, first.topMargin);
  EXPECT_EQ(rect.right, DWORD(first.leftMargin + first.printableWidth - 1));
  EXPECT_EQ(rect.bottom, DWORD(first.topMargin + first.printableHeight - 1));
  EXPECT_EQ(rect.defaultSource, -3);
  EXPECT_EQ(rect.resolution, DWORD(ResolvePrintQuality(dm, 0)));
  EXPECT_GT(rect.resolution, 0u);
  ASSERT_EQ(Esc(kEscPageRectFourth, record, 32, &out), 1);
  memcpy(&rect, out.data(), sizeof rect);
  // Right and bottom are the last dots inside the area: 10 + 900 - 1 = 909 and 20 + 1800 - 1 =
  // 1819.
  EXPECT_EQ(std::vector<DWORD>({rect.paperWidth, rect.paperHeight, rect.left, rect.top, rect.right, rect.bottom}),
            std::vector<DWORD>({1000, 2000, 10, 20, 909, 1819}));

  // The compare query takes a leading word and then two records back to back. The word is ignored,
  // here and in the copy query.
  std::vector<BYTE> two = U32(0);
  two.insert(two.end(), record.begin(), record.end());
  std::vector<BYTE> other = record;
  two.insert(two.end(), other.begin(), other.end());
  ASSERT_EQ(Esc(kEscCompareDevmodes, two, 4, &out), 1);
  EXPECT_EQ(ReadU32(out), 1u);
  // A single changed bit in the private part is enough to make the records unequal. The query
  // still answers 1; the verdict is in the output.
  AsDevmode(other)->priv.pdByte1078 ^= 1;
  std::copy(other.begin(), other.end(), two.begin() + 4 + kDevmodeTotalSize);
  ASSERT_EQ(Esc(kEscCompareDevmodes, two, 4, &out), 1);
  EXPECT_EQ(ReadU32(out), 0u);

  std::vector<BYTE> withWord = U32(0xAAAAAAAA);
  withWord.insert(withWord.end(), record.begin(), record.end());
  // Ten more bytes after the record must not disturb the copy; an input shorter than the word and
  // the record is refused below.
  withWord.resize(withWord.size() + 10, 0x55);
  ASSERT_EQ(Esc(kEscCopyFirstDevmode, withWord, 1260, &out), 1);
  EXPECT_EQ(ReadU32(out), 0u) << "the leading word is not written, and carries nothing";
  EXPECT_TRUE(std::equal(record.begin(), record.end(), out.begin() + 4));

  // Wrong sizes and anything but whole settings records: -1, nothing written.
  std::vector<BYTE> broken = record;
  AsDevmode(broken)->priv.pdSignature2 = 0;
  std::vector<BYTE> brokenTwo = two;
  brokenTwo[4 + kDevmodeTotalSize + 220] ^= 0xFF;  // the second record's first marker
  struct Refusal {
    ULONG code;
    std::vector<BYTE> in;
    int outSize;
  };
  // These queries want exact output sizes: 31 and 33 both fail where 32 passes, unlike the escapes
  // that cut or pad their reply. Each row departs from a call that succeeded above in one respect,
  // so the failure has one cause.
  const Refusal refusals[] = {
      {kEscPageRectFirst, record, 31},
      {kEscPageRectFirst, record, 33},
      {kEscPageRectFirst, std::vector<BYTE>(record.begin(), record.end() - 1), 32},
      {kEscPageRectFourth, broken, 32},
      {kEscCompareDevmodes, two, 8},
      {kEscCompareDevmodes, std::vector<BYTE>(two.begin(), two.end() - 1), 4},
      {kEscCompareDevmodes, brokenTwo, 4},
      {kEscCopyFirstDevmode, withWord, 1259},
      {kEscCopyFirstDevmode, std::vector<BYTE>(withWord.begin(), withWord.begin() + 1259), 1260},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(testing::Message() << r.code << " in " << r.in.size() << " out " << r.outSize);
    EXPECT_EQ(Esc(r.code, r.in, r.outSize, &out), kFailed);
    EXPECT_EQ(out, std::vector<BYTE>(size_t(r.outSize), 0xCD));
  }
}

// ---------------------------------------------------------------------------------------
// The journal path.

class JournalEscapeTest : public WatermarkTest {
 protected:
  // Settings that record the journal, in a printer language or in language 4.
  void Journal(BYTE language) {
    // Use sets pdRenderSelect to 0, so the 1 has to come after it.
    Use(language);
    Dm().priv.pdRenderSelect = 1;
  }
  void SetUp() override {
    WatermarkTest::SetUp();
    Journal(kLanguagePcl5);
  }
};

// What the journal path answers QUERYESCSUPPORT with.
bool JournalSupports(BYTE language, ULONG code) {
  // The journal path adds its own codes and leaves the others to the table of the printer-language
  // path. 16377, 16379 and 16380 depend on the language.
  switch (code) {
    case 0x7FFFFFF6: case 0x7FFFFFF7: case 0x7FFFFFF8: case 5015: case 5016:
    case 16383: case 16382: case 16381: case 16378: case 16376: return true;
    case 16377: case 16379: case 16380: return language == kLanguageJournal;
    default: return PartSupports(code);
  }
}

TEST_F(JournalEscapeTest, QueryEscSupportAnswersEveryCode) {
  for (BYTE language : {kLanguagePcl5, kLanguageJournal}) {
    SCOPED_TRACE(int(language));
    Journal(language);
    if (dc_) DeleteDC(dc_);
    ASSERT_NO_FATAL_FAILURE(Open());
    // Makes sure the journal path is in use; otherwise the loop would test the printer-language
    // table a second time.
    ASSERT_EQ(Pdev()->journalMode, 4);
    std::vector<ULONG> codes;
    for (ULONG c = 0; c <= 40; ++c) codes.push_back(c);
    for (ULONG c = 4990; c <= 5030; ++c) codes.push_back(c);
    for (ULONG c = 16370; c <= 16390; ++c) codes.push_back(c);
    // 0x7FFFFFF5 is just below the three high codes this path supports, and 0x11388 is 5000 in its
    // low 16 bits.
    for (ULONG c : {0x7FFFFFF5u, 0x7FFFFFF6u, 0x7FFFFFF7u, 0x7FFFFFF8u, 0xFFFFFFFFu, 0x11388u}) codes.push_back(c);
    for (ULONG c : codes) EXPECT_EQ(Supported(c), JournalSupports(language, c) ? 1 : 0) << c;
    // Asked for, 16378 answers 0; so do 16376 and 16381 to 16383 in language 4.
    std::vector<BYTE> out;
    EXPECT_EQ(Esc(kEscReserved16378, {}, 4, &out), 0);
    if (language == kLanguageJournal) {
      // 0 and not -1: in language 4 these codes are not answered at all, whereas the
      // printer-language path reports a wrong size as a failure.
      for (ULONG c : {kEscPageRectFourth, kEscCopyFirstDevmode, kEscCompareDevmodes, kEscPageRectFirst})
        EXPECT_EQ(Esc(c, settings_, 32, &out), 0) << c;
    }
  }
}

TEST_F(JournalEscapeTest, EachCodeAnswersForOutputsOfEverySize) {
  struct Case {
    const char* what;
    BYTE language;
    ULONG code;
    int outSize;
    int result;
    std::vector<BYTE> reply;
  };
  auto u32 = [](DWORD v, size_t size = 4) {
    std::vector<BYTE> out = U32(v);
    out.resize(size, 0);
    return out;
  };
  std::vector<BYTE> none;
  // The font-family query differs from the printer-language path: here it asks for the list with
  // 1, there it answers 0.
  const Case cases[] = {
      {"version", kLanguagePcl5, kEscDevmodeVersion, 6, 1, u32(566, 6)},
      {"version without room", kLanguagePcl5, kEscDevmodeVersion, 2, kFailed, std::vector<BYTE>(2, 0xCD)},
      {"the font families are wanted", kLanguagePcl5, kEscWantsFontFamilies, 4, 1, u32(1)},
      {"also without output", kLanguagePcl5, kEscWantsFontFamilies, 0, 1, none},
      {"a printer language is not 4", kLanguagePcl5, kEscIsJournalLanguage, 4, 1, u32(0)},
      {"language 4", kLanguageJournal, kEscIsJournalLanguage, 8, 1, u32(1, 8)},
      {"language 4 without output", kLanguageJournal, kEscIsJournalLanguage, 0, 1, none},
      {"GETTECHNOLOGY", kLanguageJournal, kEscGetTechnology, 4, 1, {'P', 'C', 'L', 0}},
      {"GETTECHNOLOGY too small", kLanguageJournal, kEscGetTechnology, 3, 0, std::vector<BYTE>(3, 0xCD)},
      {"no operation", kLanguageJournal, kEscNoOperation, 0, 1, none},
      {"an unknown code", kLanguageJournal, 4321, 4, 0, std::vector<BYTE>(4, 0xCD)},
      {"manual duplex of a simplex job", kLanguagePcl5, kEscManualDuplexInfo, 16, 0, std::vector<BYTE>(16, 0xCD)},
  };
  BYTE language = 0xFF;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.language != language) {
      // No document is open in this test, so a change of language takes a new context and nothing
      // else. Open replaces the handle, which is why dc_ is not set to null.
      if (dc_) DeleteDC(dc_);
      Journal(c.language);
      ASSERT_NO_FATAL_FAILURE(Open());
      language = c.language;
    }
    std::vector<BYTE> out;
    EXPECT_EQ(Esc(c.code, {}, c.outSize, &out), c.result);
    EXPECT_EQ(out, c.reply);
  }
}

// A settings block as the interface library builds one: records of at least 8 bytes, then
// zero bytes.
std::vector<BYTE> SettingsBlock(std::initializer_list<std::pair<WORD, WORD>> records, size_t trailer = 14) {
  std::vector<BYTE> block;
  for (auto [id, value] : records) {
    // Ten bytes for each record: the size at 0, the id at 2, the value at 6, the rest zero.
    std::vector<BYTE> r(10, 0);
    r[0] = 10;
    memcpy(r.data() + 2, &id, 2);
    memcpy(r.data() + 6, &value, 2);
    block.insert(block.end(), r.begin(), r.end());
  }
  // A zero size byte ends the walk through the block, so the trailer is what closes it. Tests pass
  // 0 to build a block without an end.
  block.resize(block.size() + trailer, 0);
  return block;
}

TEST_F(JournalEscapeTest, TheSettingsBlockIsKeptWhenItWalks) {
  ASSERT_NO_FATAL_FAILURE(StartDocument());
  EXPECT_EQ(Esc(kEscSettingsBlock), 1);
  EXPECT_EQ(Pdev()->settingsBlockSize, 0);
  std::vector<BYTE> block = SettingsBlock({{1, 1}, {3, 2}});
  EXPECT_EQ(Esc(kEscSettingsBlock, block), 1);
  ASSERT_EQ(Pdev()->settingsBlockSize, block.size());
  EXPECT_EQ(memcmp(Pdev()->settingsBlock, block.data(), block.size()), 0);

  std::vector<BYTE> shortRecord = SettingsBlock({{1, 1}});
  // Below the 8 bytes a record must have, since its value ends at byte 8.
  shortRecord[0] = 6;
  std::vector<BYTE> pastTheEnd = SettingsBlock({{1, 1}}, 0);
  // The record claims 12 bytes, but the block holds 10.
  pastTheEnd[0] = 12;
  // 10 + 65,526 = 65,536 bytes, one more than a 16-bit size can say. Cut to 16 bits the size would
  // be 0.
  std::vector<BYTE> big = SettingsBlock({{1, 1}}, 65535 - 10 + 1);
  // The third block holds two good records but no trailer, so the walk reaches the end of the
  // input without a closing zero. The last input is too short for any record.
  for (const std::vector<BYTE>& bad : {shortRecord, pastTheEnd, SettingsBlock({{1, 1}, {2, 2}}, 0), big,
                                       std::vector<BYTE>{7}}) {
    SCOPED_TRACE(bad.size());
    standin::SetLastErrorValue(0);
    EXPECT_EQ(Esc(kEscSettingsBlock, bad), 0);
    EXPECT_EQ(standin::LastError(), DWORD(ERROR_INVALID_PARAMETER));
    ASSERT_EQ(Pdev()->settingsBlockSize, block.size()) << "the kept block stays";
    EXPECT_EQ(memcmp(Pdev()->settingsBlock, block.data(), block.size()), 0);
  }
  // The largest block a 16-bit size holds is kept whole.
  std::vector<BYTE> largest = SettingsBlock({{1, 1}}, 65535 - 10);
  EXPECT_EQ(Esc(kEscSettingsBlock, largest), 1);
  EXPECT_EQ(Pdev()->settingsBlockSize, 65535);
  // Memory that fails keeps nothing, and the escape still answers.
  standin::engine::FailPoolAllocationAfter(0);
  EXPECT_EQ(Esc(kEscSettingsBlock, block), 1);
  standin::engine::FailPoolAllocationAfter(-1);
  // The size is 0 and not the 65,535 of before: the old block is let go even when no memory is
  // found for the new one.
  EXPECT_EQ(Pdev()->settingsBlockSize, 0);
  EndDoc(dc_);
}

TEST_F(JournalEscapeTest, TheFontFamilyListIsKeptAndReplaced) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // Entries are 64 bytes, that is 32 UTF-16 units. The ten bytes left over make no entry: 202 / 64
  // = 3.
  std::vector<BYTE> list(3 * 64 + 10, 0);
  const char16_t* names[] = {u"Arial", u"Times New Roman", u"Courier New"};
  for (int i = 0; i < 3; ++i) memcpy(list.data() + 64 * i, names[i], std::char_traits<char16_t>::length(names[i]) * 2);
  EXPECT_EQ(Esc(kEscFontFamilies, list), 1);
  ASSERT_EQ(Pdev()->fontFamilyCount, 3);
  EXPECT_EQ(memcmp(Pdev()->fontFamilyList, list.data(), 3 * 64), 0);
  EXPECT_EQ(Esc(kEscFontFamilies, std::vector<BYTE>(64, 'x')), 1);
  EXPECT_EQ(Pdev()->fontFamilyCount, 1);
  // More entries than the count holds are refused; the kept list stays.
  std::vector<BYTE> huge(65536u * 64u, 'a');
  EXPECT_EQ(Esc(kEscFontFamilies, huge), 0);
  EXPECT_EQ(Pdev()->fontFamilyCount, 1);
  // An empty input is answered and clears the list, unlike the input that was too large, which
  // left it alone.
  EXPECT_EQ(Esc(kEscFontFamilies), 1);
  EXPECT_EQ(Pdev()->fontFamilyCount, 0);
}

TEST_F(JournalEscapeTest, WatermarkQueriesAnswerWithoutPrinting) {
  ASSERT_NO_FATAL_FAILURE(StartDocument());
  BYTE marks[4] = {1, 2, 7, 9};
  memcpy(Pdev()->devBytes671, marks, 4);
  std::vector<BYTE> out;
  // Before a page: the next page, page 1, odd.
  ASSERT_EQ(Hook(kEscPageWatermarkStart, &out), 1);
  EXPECT_EQ(out, Reply(7));
  EXPECT_EQ(Pdev()->pageCount, 0) << "the query starts no page";
  EXPECT_EQ(Pdev()->watermarkPending, 1);
  EXPECT_EQ(Esc(kEscWatermarkDone), 1);
  EXPECT_EQ(Pdev()->watermarkPending, 0);
  for (int page = 1; page <= 4; ++page) {
    ASSERT_GT(StartPage(dc_), 0);
    ASSERT_EQ(Hook(kEscPageWatermarkEnd, &out), 1);
    // Inside a page the query speaks of that page, so page 1 gets 7. Before a page it speaks of
    // the next one.
    EXPECT_EQ(Info(out).watermarkId, page % 2 ? 7 : 9) << page;
    ASSERT_GT(EndPage(dc_), 0);
  }
  // Timing 1: nothing at the end, and the reply is the id 0 alone.
  Pdev()->devBytes671[1] = 1;
  ASSERT_EQ(Hook(kEscPageWatermarkEnd, &out, 40), 1);
  EXPECT_EQ(out, std::vector<BYTE>(40, 0));
  // Timing 0 is the reverse: the start query gives none.
  Pdev()->devBytes671[1] = 0;
  ASSERT_EQ(Hook(kEscPageWatermarkStart, &out), 1);
  EXPECT_EQ(out, std::vector<BYTE>(36, 0));
  EXPECT_EQ(Hook(kEscPageWatermarkEnd, &out, 35), kFailed);

  // Form queries: the float comes with the reply of none.
  BYTE form[7] = {0, 0, 11, 12, 0, 1, 0};
  memcpy(Pdev()->devBytes808, form, 7);
  const WORD paper0 = Pdev()->pageFormat.paperId;
  ASSERT_EQ(Hook(kEscFormWatermarkStart, &out), 1);
  EXPECT_EQ(out, NoWatermark()) << "not a custom form";
  Pdev()->pageFormat.paperId = 655;
  ASSERT_EQ(Hook(kEscFormWatermarkStart, &out), 1);
  EXPECT_EQ(out, NoWatermark()) << "front timing 0";
  ASSERT_EQ(Hook(kEscFormWatermarkEnd, &out), 1);
  EXPECT_EQ(out, Reply(11));
  Pdev()->pageFormat.paperId = paper0;
  ASSERT_GT(EndDoc(dc_), 0);
  EXPECT_EQ(Hook(kEscPageWatermarkEnd, &out), kFailed) << "no document";
}

TEST_F(JournalEscapeTest, ManualDuplexQueryGivesThePortraitPage) {
  Dm().priv.pdModel.w[28] |= 0x1800;
  // This switch turns the instructions on, and the reply reports it as instructions = 1.
  Dm().priv.pdByte1089 = 1;
  ASSERT_NO_FATAL_FAILURE(StartDocument());
  Pdev()->duplex = 2;
  std::vector<BYTE> out;
  EXPECT_EQ(Esc(kEscManualDuplexInfo, {}, 16, &out), 0) << "at most one page started";
  EXPECT_EQ(out, std::vector<BYTE>(16, 0xCD));
  for (int page = 0; page < 2; ++page) {
    ASSERT_GT(StartPage(dc_), 0);
    ASSERT_GT(EndPage(dc_), 0);
  }
  // The answer of the escape is the duplex value of the kept settings. 3 is set here while the
  // device record says 2, so the checks below show which of the two is returned.
  Pdev()->keptDevmode->pub.dmDuplex = 3;
  EXPECT_EQ(Esc(kEscManualDuplexInfo, {}, 15, &out), 0) << "an output too small counts as none";
  EXPECT_EQ(Esc(kEscManualDuplexInfo, {}, 20, &out), 3);
  ManualDuplexPageInfo info;
  memcpy(&info, out.data(), sizeof info);
  // A reference, so the check after the orientation change reads the record as it stands then.
  const PaperFormat& page = Pdev()->pageFormat;
  EXPECT_EQ(info.resolution, Pdev()->resolution);
  EXPECT_EQ(info.printableWidth, page.printableWidth);
  EXPECT_EQ(info.printableHeight, page.printableHeight);
  EXPECT_EQ(info.instructions, 1u);
  // The record takes 16 bytes; the other four of the 20-byte output are zeroed.
  EXPECT_EQ(std::vector<BYTE>(out.begin() + 16, out.end()), std::vector<BYTE>(4, 0));
  Pdev()->pageFormat.orientation = 2;
  EXPECT_EQ(Esc(kEscManualDuplexInfo, {}, 16, &out), 3);
  memcpy(&info, out.data(), sizeof info);
  EXPECT_EQ(info.printableWidth, page.printableHeight) << "a landscape page is turned";
  Pdev()->pageFormat.orientation = 1;
  Pdev()->duplex = 1;
  // With duplex 1 in the device record the answer is 0, although the kept settings still say 3.
  EXPECT_EQ(Esc(kEscManualDuplexInfo, {}, 16, &out), 0);
  EndDoc(dc_);
}

// The shared rows reach the printer-language path's answers, and the page-tag queries
// answer in language 4.
TEST_F(JournalEscapeTest, SharedRowsAndPageTagQueries) {
  Journal(kLanguageJournal);
  ASSERT_NO_FATAL_FAILURE(StartDocument());
  std::vector<BYTE> out;
  EXPECT_EQ(Esc(kEscSetClientValue, U32(77)), 1);
  EXPECT_EQ(Esc(kEscGetClientValue, {}, 4, &out), 1);
  EXPECT_EQ(ReadU32(out), 77u);
  EXPECT_EQ(Esc(kEscDeviceState, {}, 2080, &out), 1);
  EXPECT_EQ(ReadU32(out, 0), 0u) << "no address leaves the driver";
  EXPECT_EQ(Esc(kEscKeptDevmode, std::vector<BYTE>(100, 1)), 0);
  EXPECT_EQ(Esc(kEscDuplexMode, U32(2)), 1);
  // Mode 2 leaves 0x11 of the bits 0x19, as on the printer-language path.
  EXPECT_EQ(Pdev()->jobFlags & 0x19, 0x11u);
  EXPECT_EQ(Esc(kEscSkipPages, {1}), 1);
  EXPECT_EQ(Pdev()->skipPages, 1);
  Pdev()->skipPages = 0;

  // Two page-start records of the same portrait page.
  auto record = [](DWORD orientation, DWORD w, DWORD h) {
    std::vector<BYTE> r;
    auto put = [&r](DWORD v) {
      std::vector<BYTE> b = U32(v);
      r.insert(r.end(), b.begin(), b.end());
    };
    const DWORD tags[][3] = {{1, 12, orientation}, {6, 12, 7}, {7, 12, 600}, {11, 12, 0}};
    // Five words of header take 20 bytes, then four tags of 12, one of 24 and a closing one of 12:
    // 84 bytes of tags, 104 in all. Both sums are stored, so a new tag has to be added to each.
    put(106), put(20 + 4 * 12 + 24 + 12), put(1), put(4 * 12 + 24 + 12), put(20);
    for (auto& t : tags) put(t[0]), put(t[1]), put(t[2]);
    put(4), put(24), put(0), put(0), put(w), put(h);
    put(0), put(12), put(0);
    return r;
  };
  std::vector<BYTE> in = U32(0);
  // The same sheet described twice: 5100 by 6600 upright and 6600 by 5100 on its side. The query
  // has to turn the second one before it compares.
  for (auto r : {record(1, 5100, 6600), record(2, 6600, 5100)}) in.insert(in.end(), r.begin(), r.end());
  ASSERT_EQ(Esc(kEscPageTagsEqual, in, 4, &out), 1);
  EXPECT_EQ(out, U32(1));
  // Cuts the last word, so the second record is shorter than the size it states, and that fails
  // instead of comparing as unequal.
  in.resize(in.size() - 4);
  EXPECT_EQ(Esc(kEscPageTagsEqual, in, 4, &out), kFailed);
  EndDoc(dc_);
}

// The records of a type in a decoded journal.
std::vector<const JournalRecord*> RecordsOf(const DecodedJournal& journal, uint32_t type) {
  // The pointers lead into journal.records, so the journal has to outlive the result. They keep
  // the order of the stream, which is why back() gives the latest record.
  std::vector<const JournalRecord*> out;
  for (const JournalRecord& r : journal.records)
    if (r.type == type) out.push_back(&r);
  return out;
}

// The current value of setting `id` in a settings block, or -1.
int SettingValue(const std::vector<BYTE>& block, WORD id) {
  // Needs 8 bytes from at on, because the value is read at 6 and 7.
  for (size_t at = 0; at + 8 <= block.size();) {
    WORD size, rid, value;
    memcpy(&size, block.data() + at, 2);
    // The zero trailer ends the walk. The check also keeps the loop from standing still on a
    // record of size 0.
    if ((size & 0xFF) == 0) break;
    memcpy(&rid, block.data() + at + 2, 2);
    memcpy(&value, block.data() + at + 6, 2);
    if (rid == id) return value;
    at += size;
  }
  return -1;
}

TEST_F(JournalEscapeTest, PassthroughBecomesARecordOfWhatTheInputHolds) {
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(Esc(kEscPassThrough, Passthrough("@ZB-EARLY@", 10)), 10) << "no document: the length word";
  // No input and no document gives 0. With a page open, an input too short for the length word
  // gives -1, as below.
  EXPECT_EQ(Esc(kEscPassThrough), 0);
  ASSERT_NO_FATAL_FAILURE(StartPrinting());
  // The output size of 4 is passed to see it turn up in the record.
  EXPECT_EQ(Esc(kEscPassThrough, Passthrough("@ZB-JOURNAL@", 12), 4), 12);
  EXPECT_EQ(Esc(kEscPassThrough, Passthrough("@ZB-CUT@", 300)), 8);
  EXPECT_EQ(Esc(kEscPassThrough, Passthrough("abc", 0)), kFailed);
  EXPECT_EQ(Esc(kEscPassThrough, {1}), kFailed);
  std::string big(65535, 'j');
  EXPECT_EQ(Esc(kEscPassThrough, Passthrough(big, 65535)), 65535);
  std::vector<BYTE> stream = Finish();
  DecodedJournal journal = DecodeJournal(stream);
  ASSERT_TRUE(journal.ok()) << journal.Describe();
  std::vector<const JournalRecord*> records = RecordsOf(journal, 107);
  // Six calls with data of some kind, three records: the one before the document, the one of
  // length 0 and the one-byte input leave nothing behind.
  ASSERT_EQ(records.size(), 3u);
  struct Expected {
    std::string data;
    uint32_t outSize;
  };
  const Expected expected[] = {{"@ZB-JOURNAL@", 4}, {"@ZB-CUT@", 0}, {big, 0}};
  for (size_t i = 0; i < 3; ++i) {
    const JournalRecord& r = *records[i];
    const std::string& data = expected[i].data;
    // The record is 20 bytes of header and the data. For "@ZB-CUT@" that is 28, and the input size
    // at offset 12 is 8 + 2 = 10, counted from the bytes that were there and not from the 300 in
    // the length word.
    EXPECT_EQ(r.size(), data.size() + 20);
    EXPECT_EQ(r.U32(4), data.size() + 20);
    EXPECT_EQ(r.U32(8), 19u);
    EXPECT_EQ(r.U32(12), data.size() + 2);
    EXPECT_EQ(r.U32(16), expected[i].outSize);
    EXPECT_EQ(std::string(r.bytes.begin() + 20, r.bytes.end()), data);
  }
  EXPECT_EQ(Occurrences(stream, "@ZB-EARLY@"), 0u);
}

TEST_F(JournalEscapeTest, CopyCountChangesTheKeptSettingsAndWritesTheirRecord) {
  ASSERT_NO_FATAL_FAILURE(StartDocument());
  // Setting 3 carries the copies and starts at 1, so the 2 found in the first page's record must
  // come from the escape.
  EXPECT_EQ(Esc(kEscSettingsBlock, SettingsBlock({{1, 1}, {3, 1}})), 1);
  std::vector<BYTE> out;
  // Before the first page the count goes into the settings the first page carries.
  EXPECT_EQ(Esc(kEscSetCopyCount, U16(2)), 1);
  ASSERT_GT(StartPage(dc_), 0);
  EXPECT_EQ(Esc(kEscSetCopyCount, U16(12000), 4, &out), 1);
  // The reply is the count after the limits, not an echo of the input as on the printer-language
  // path.
  EXPECT_EQ(ReadU32(out), 9999u);
  EXPECT_EQ(Pdev()->keptDevmode->pub.dmCopies, 9999);
  EXPECT_EQ(Esc(kEscSetCopyCount, U16(9999)), 1) << "the same count writes no record";
  EXPECT_EQ(Esc(kEscSetCopyCount, U16(WORD(-3)), 4, &out), 1);
  EXPECT_EQ(ReadU32(out), 1u);
  // An input of one byte fails and adds no record to the list checked below.
  EXPECT_EQ(Esc(kEscSetCopyCount, {5}), kFailed);
  EXPECT_EQ(Esc(kEscWriteSettingsBlock), 1);
  DecodedJournal journal = DecodeJournal(Finish());
  ASSERT_TRUE(journal.ok()) << journal.Describe();
  std::vector<int> copies;
  for (const std::vector<BYTE>& block : journal.settings) copies.push_back(SettingValue(block, 3));
  // The first page's record, then one per change, then the one 5016 wrote.
  EXPECT_EQ(copies, (std::vector<int>{2, 9999, 1, 1}));
}

TEST_F(JournalEscapeTest, SettingsBlockRecordsGoWithTheirPage) {
  ASSERT_NO_FATAL_FAILURE(StartDocument());
  EXPECT_EQ(Esc(kEscSettingsBlock, SettingsBlock({{3, 4}})), 1);
  EXPECT_EQ(Esc(kEscWriteSettingsBlock), 1) << "no page started: nothing written";
  ASSERT_GT(StartPage(dc_), 0);
  ASSERT_GT(EndPage(dc_), 0);
  // Between pages the record opens the next page.
  EXPECT_EQ(Esc(kEscWriteSettingsBlock), 1);
  ASSERT_GT(StartPage(dc_), 0);
  DecodedJournal journal = DecodeJournal(Finish());
  ASSERT_TRUE(journal.ok()) << journal.Describe();
  ASSERT_EQ(journal.settings.size(), 2u);
  ASSERT_EQ(journal.table.size(), 2u);
  std::vector<const JournalRecord*> records = RecordsOf(journal, 117);
  ASSERT_EQ(records.size(), 2u);
  // The table entry of page 2 points at the settings record itself, so the record written between
  // the pages is part of page 2 and not of page 1.
  EXPECT_EQ(journal.table[1].offset, records[1]->offset);

  // In language 4 the journal carries no settings records.
  if (dc_) DeleteDC(dc_);
  dc_ = nullptr;
  Journal(kLanguageJournal);
  ASSERT_NO_FATAL_FAILURE(StartPrinting());
  // The escapes still answer 1 in language 4, so a caller cannot tell from the result that no
  // record was written.
  EXPECT_EQ(Esc(kEscSettingsBlock, SettingsBlock({{3, 4}})), 1);
  EXPECT_EQ(Esc(kEscWriteSettingsBlock), 1);
  EXPECT_EQ(Esc(kEscSetCopyCount, U16(6)), 1);
  journal = DecodeJournal(Finish());
  ASSERT_TRUE(journal.ok()) << journal.Describe();
  EXPECT_TRUE(RecordsOf(journal, 117).empty());
}

// A packed bitmap: header, colour table, rows.
std::vector<BYTE> PackedBitmap(LONG width, LONG height, WORD bits = 1, DWORD used = 0) {
  journal::BITMAPINFOHEADER h{};
  h.biSize = 40, h.biWidth = width, h.biHeight = height, h.biPlanes = 1, h.biBitCount = bits, h.biClrUsed = used;
  // With used at 0 the table is full: 2 entries for 1 bit, 256 for 8 bits, none above 8 bits.
  size_t colors = used ? used : bits <= 8 ? 1u << bits : 0;
  // Rows are padded to 4 bytes: 64 dots of 1 bit take (64 + 31) / 32 * 4 = 8 bytes, in
  // whole-number division.
  size_t rowBytes = (size_t(width) * bits + 31) / 32 * 4;
  std::vector<BYTE> out(40 + 4 * colors + rowBytes * size_t(height), 0x5A);
  memcpy(out.data(), &h, 40);
  return out;
}

class InstructionPageTest : public JournalEscapeTest {
 protected:
  // A manual-duplex journal of `pages` pages, the last one still open.
  void ManualDuplexJob(int pages, SHORT duplex = DMDUP_VERTICAL) {
    // The settings are changed before StartDocument, which opens the context and hands them over.
    // The test therefore has to come in with no context open.
    Dm().priv.pdModel.w[28] |= 0x1800;
    Dm().pub.dmDuplex = duplex;
    Dm().priv.pdByte1089 = 1;
    ASSERT_NO_FATAL_FAILURE(StartDocument());
    // Setting 1 is 2 and setting 3 is 4, so the 1 and 1 that the instruction page writes stand out
    // from what the job had.
    EXPECT_EQ(Esc(kEscSettingsBlock, SettingsBlock({{1, 2}, {3, 4}})), 1);
    for (int k = 1; k <= pages; ++k) {
      ASSERT_GT(StartPage(dc_), 0);
      // The last page stays open, because the page escapes have to end it themselves.
      if (k < pages) {
        ASSERT_GT(EndPage(dc_), 0);
      }
    }
  }
  // Ends the document without ending a page, unlike Finish: some tests have already ended theirs,
  // and an open one is left to EndDoc.
  DecodedJournal EndJournal() {
    EXPECT_GT(EndDoc(dc_), 0);
    DecodedJournal journal = DecodeJournal(standin::spooler::JobData(job_));
    EXPECT_TRUE(journal.ok()) << journal.Describe();
    return journal;
  }
};

TEST_F(InstructionPageTest, ADuplexJobGetsAPortraitPageWithTheBitmapOneInchWide) {
  Dm().pub.dmOrientation = DMORIENT_LANDSCAPE;
  ASSERT_NO_FATAL_FAILURE(ManualDuplexJob(3));
  Pdev()->pageFormat.orientation = 2;
  // A copy, since the escape turns the page format in the device record.
  const PaperFormat before = Pdev()->pageFormat;
  EXPECT_EQ(Esc(kEscInstructionPage, PackedBitmap(64, 32)), 1);
  EXPECT_EQ(Pdev()->pageCount, 4);
  EXPECT_EQ(Pdev()->pageFormat.printableWidth, before.printableHeight) << "turned to portrait";
  EXPECT_EQ(Pdev()->pageFormat.orientation, 1);
  EXPECT_EQ(Pdev()->imageBuffers[2].address, nullptr) << "the bitmap is freed once drawn";
  DecodedJournal journal = EndJournal();
  ASSERT_EQ(journal.pages.size(), 4u);
  const JournalPage& page = journal.pages[3];
  ASSERT_TRUE(page.Tag(1));
  EXPECT_EQ(page.Tag(1)->U32(), 1u);
  std::vector<uint32_t> types = journal.Types(3);
  ASSERT_EQ(std::count(types.begin(), types.end(), 81u), 1) << journal.Describe();
  const JournalRecord& image = *RecordsOf(journal, 81).back();
  const LONG R = Pdev()->resolution;
  EXPECT_EQ(image.U32(72), 0xCCu) << "the ROP index";
  EXPECT_EQ(image.I32(40), 64);
  EXPECT_EQ(image.I32(44), 32);
  EXPECT_EQ(image.I32(76), R) << "one inch wide";
  // The height keeps the 64 by 32 proportions: at 600 dpi the picture is 600 wide and 300 high.
  EXPECT_EQ(image.I32(80), 32 * R / 64);
  EXPECT_EQ(image.bitmapWidth, 64);
  EXPECT_EQ(image.bitmapHeight, 32);
  EXPECT_EQ(image.colorTable.size(), 2u) << "the used colours filled in";
  // The page's settings record had orientation and copies 1; the kept block is restored.
  ASSERT_GE(journal.settings.size(), 2u);
  // The job's own block says 2 and 4 for these settings, so both values were changed for this
  // page.
  EXPECT_EQ(SettingValue(journal.settings.back(), 1), 1);
  EXPECT_EQ(SettingValue(journal.settings.back(), 3), 1);
  // The last settings record opens page 4, so the portrait set-up reaches the instruction page and
  // not the page before it.
  EXPECT_EQ(journal.table[3].offset, RecordsOf(journal, 117).back()->offset);
}

TEST_F(InstructionPageTest, ANarrowPrintableAreaTakesANarrowerBitmap) {
  ASSERT_NO_FATAL_FAILURE(ManualDuplexJob(2));
  Pdev()->pageFormat.printableWidth = 300;  // half an inch at 600 dpi
  const LONG ph = Pdev()->pageFormat.printableHeight;
  EXPECT_EQ(Esc(kEscInstructionPage, PackedBitmap(64, 32, 8)), 1);
  DecodedJournal journal = EndJournal();
  const JournalRecord& image = *RecordsOf(journal, 81).back();
  // h = H * pw / W and w = pw, since 300 - ph < 600 - 300.
  ASSERT_LT(300 - ph, 300);
  // An inch would be 600 dots and does not fit, so the width drops to 300 and the height follows:
  // 32 * 300 / 64 = 150.
  EXPECT_EQ(image.I32(76), 300);
  EXPECT_EQ(image.I32(80), 32 * 300 / 64);
  EXPECT_EQ(image.colorTable.size(), 256u);
}

TEST_F(InstructionPageTest, ASimplexJobOrOneWithoutInstructionsGetsNoPage) {
  ASSERT_NO_FATAL_FAILURE(ManualDuplexJob(2, DMDUP_SIMPLEX));
  ASSERT_GT(EndPage(dc_), 0);
  EXPECT_EQ(Esc(kEscInstructionPage, PackedBitmap(8, 8)), 0);
  EXPECT_EQ(Pdev()->pageCount, 2);
  DecodedJournal journal = EndJournal();
  EXPECT_EQ(journal.pages.size(), 2u);

  DeleteDC(dc_);
  // ManualDuplexJob starts a document on the open context when dc_ is not null, so the deleted
  // handle has to be cleared.
  dc_ = nullptr;
  Journal(kLanguagePcl5);
  Dm().priv.pdByte1089 = 0;
  ASSERT_NO_FATAL_FAILURE(ManualDuplexJob(3));
  // ManualDuplexJob has put the switch at 1, so it is taken down in the kept settings, where the
  // escape looks for it.
  Pdev()->keptDevmode->priv.pdByte1089 = 0;
  ASSERT_GT(EndPage(dc_), 0);
  // Answers 1 although no page is added, whereas the simplex job above got 0.
  EXPECT_EQ(Esc(kEscInstructionPage, PackedBitmap(8, 8)), 1);
  EXPECT_EQ(Pdev()->pageCount, 3);
  EndJournal();
  EXPECT_EQ(Esc(kEscInstructionPage, PackedBitmap(8, 8)), 0) << "no document";
  EXPECT_EQ(Pdev()->docState, 0);
}

TEST_F(InstructionPageTest, DamagedBitmapsAreRefusedBeforeAnyPageIsEnded) {
  ASSERT_NO_FATAL_FAILURE(ManualDuplexJob(3));
  // Takes the bitmap by value, so good stays whole for the next case. A width of 2 changes a
  // 16-bit field and leaves its neighbour alone.
  auto with = [](std::vector<BYTE> b, size_t at, DWORD v, size_t width = 4) {
    memcpy(b.data() + at, &v, width);
    return b;
  };
  std::vector<BYTE> good = PackedBitmap(16, 16, 4);
  // good has 40 bytes of header, 16 colours in 64 bytes and 16 rows of 8, 232 bytes together, and
  // each entry spoils one thing in it. The row size of the entry with width 0x7FFFFFFF does not
  // fit 32 bits when counted in bits, so a sum that wrapped round could look small enough to pass.
  const std::vector<BYTE> damaged[] = {
      with(good, 4, 0),                      // zero width
      with(good, 8, 0),                      // zero height
      with(good, 8, DWORD(-16)),             // top-down rows
      with(good, 0, 12),                     // another header
      with(good, 12, 2, 2),                  // two planes
      with(good, 14, 16, 2),                 // 16 bits
      with(good, 16, 1),                     // compressed
      with(good, 32, 17),                    // more colours than 4 bits hold
      with(good, 4, 0x7FFFFFFF),             // rows far past the input
      std::vector<BYTE>(good.begin(), good.end() - 1),  // a row cut short
      std::vector<BYTE>(good.begin(), good.begin() + 39),
  };
  for (const std::vector<BYTE>& bad : damaged) {
    standin::SetLastErrorValue(0);
    EXPECT_EQ(Esc(kEscInstructionPage, bad), 0);
    EXPECT_EQ(standin::LastError(), DWORD(ERROR_INVALID_PARAMETER));
    // Page 3 is still open and still the last, so the bitmap was checked before the page was
    // touched.
    EXPECT_TRUE(Pdev()->docState & 0x02);
    EXPECT_EQ(Pdev()->pageCount, 3);
  }
  // The unspoiled bitmap passes, so the refusals came from the changed fields, and they left the
  // job in a state to go on.
  EXPECT_EQ(Esc(kEscInstructionPage, good), 1);
  EXPECT_EQ(Pdev()->pageCount, 4);
  EndJournal();
}

TEST_F(InstructionPageTest, ABitmapPageEndsThePageAndBeginsOne) {
  ASSERT_NO_FATAL_FAILURE(ManualDuplexJob(1));
  EXPECT_EQ(Esc(kEscBitmapPage), 1) << "no bitmap: nothing";
  EXPECT_EQ(Pdev()->pageCount, 1);
  EXPECT_EQ(Esc(kEscBitmapPage, PackedBitmap(8, 8)), 1);
  EXPECT_EQ(Pdev()->pageCount, 2);
  EXPECT_TRUE(Pdev()->docState & 0x02);
  // Kept in buffer 3 for the new page. The instruction page uses buffer 2 and frees it once drawn.
  ASSERT_NE(Pdev()->imageBuffers[3].address, nullptr);
  DecodedJournal journal = EndJournal();
  EXPECT_EQ(journal.pages.size(), 2u);
  EXPECT_TRUE(RecordsOf(journal, 81).empty()) << "the overlay bitmap is kept, not drawn";
  EXPECT_EQ(Esc(kEscBitmapPage, PackedBitmap(8, 8)), 0) << "no document";
}

// A TrueType family the interface library lists with 5011 prints as text; before, as
// outlines.
TEST_F(JournalEscapeTest, AListedTrueTypeFamilyPrintsAsText) {
  auto printText = [this](bool listed) {
    if (dc_) DeleteDC(dc_);
    dc_ = nullptr;
    Journal(kLanguagePcl5);
    // EXPECT and not ASSERT, since a fatal assertion returns without a value and this lambda
    // returns a journal.
    EXPECT_NO_FATAL_FAILURE(Open());
    if (listed) {
      std::vector<BYTE> list(2 * 64, 0);
      memcpy(list.data(), u"Courier New", 22);
      // Arial is the second entry, so the driver has to search past the first. The list is handed
      // over before printing starts.
      memcpy(list.data() + 64, u"ARIAL", 10);  // names compare without regard to case
      EXPECT_EQ(Esc(kEscFontFamilies, list), 1);
    }
    EXPECT_NO_FATAL_FAILURE(StartPrinting());
    // OUT_TT_ONLY_PRECIS limits the choice to TrueType fonts, the kind the list is about.
    HFONT font = CreateFontW(-120, 0, 0, 0, 400, 0, 0, 0, 0, OUT_TT_ONLY_PRECIS, 0, 0, 0, u"Arial");
    HGDIOBJ old = SelectObject(dc_, font);
    EXPECT_TRUE(TextOutW(dc_, 300, 300, u"Listed", 6));
    // The old font goes back in first, because a font still selected into a context must not be
    // deleted.
    SelectObject(dc_, old);
    DeleteObject(font);
    DecodedJournal journal = DecodeJournal(Finish());
    EXPECT_TRUE(journal.ok()) << journal.Describe();
    return journal;
  };
  DecodedJournal outlines = printText(false);
  // The run without a list is the counterpart: same text, same font, but paths of type 59 and no
  // text record of type 84. The second run differs from it by the list alone.
  EXPECT_TRUE(RecordsOf(outlines, 84).empty());
  EXPECT_FALSE(RecordsOf(outlines, 59).empty()) << "the glyphs go as paths";
  DecodedJournal text = printText(true);
  EXPECT_EQ(RecordsOf(text, 84).size(), 1u) << text.Describe();
  EXPECT_EQ(RecordsOf(text, 82).size(), 1u) << "with its font";
}

}  // namespace
}  // namespace zbtest
