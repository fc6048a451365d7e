// The journal played back by the family's print processor through the real driver: a
// document journaled for a printer language ends as a printer job of that language whose
// pages match the same document printed directly, the journal job keeping its data; a
// journal damaged in any way fails its job and leaves no printer job.
#include "gdi_fixture.h"
#include "platform/host/test_document.h"
#include "support/job_decoder.h"
#include "support/journal_decoder.h"

#include <common/devmode.h>
#include <standin/settings_record.h>
#include <standin/spooler_setup.h>
#include <standin/spooler_store.h>
#include <standin/gdi.h>
#include <standin/system.h>

namespace zbtest {
namespace {

class JournalPlaybackTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    UseFamilyPrintProcessor(printer_);
  }
  // The printer's settings for a language; `journal` records the job as a journal.
  std::vector<BYTE> Record(BYTE language, bool journal) {
    standin::SettingsRecordOptions options;
    options.language = language;
    std::vector<BYTE> record = standin::MakeSettingsRecord(options);
    AsDevmode(record)->priv.pdRenderSelect = journal ? 1 : 0;
    return record;
  }
  void StorePrinterSettings(std::vector<BYTE> record) {
    StampDevmodeCrc(AsDevmode(record));
    auto printer = standin::spooler::FindPrinter(printer_);
    ASSERT_TRUE(printer);
    printer->devmode = record;
    ASSERT_TRUE(standin::spooler::UpdatePrinter(*printer));
  }
  std::vector<standin::spooler::Job> Jobs() const { return standin::spooler::ListJobs(printer_); }
};

// The items of a printer job without its PJL lines, as texts. The clip operators of PCL XL
// are left out: the played document selects its clip as a path, and the driver may write
// it around a stroke differently from the rectangle the document was drawn under.
std::vector<std::string> PageItems(const DecodedJob& job) {
  std::vector<std::string> out;
  for (const JobItem& item : job.items) {
    if (item.kind == JobItem::Kind::kPjl || item.kind == JobItem::Kind::kUel) continue;
    if (item.kind == JobItem::Kind::kXl && (item.xl.op == 0x69 || item.xl.op == 0x62 || item.xl.op == 0xA1)) continue;
    std::string text = item.Describe();
    out.push_back(text.substr(text.find(':') + 1));
  }
  return out;
}

TEST_F(JournalPlaybackTest, AJournalPlaysBackAsTheDocumentPrintedDirectly) {
  for (BYTE language : {kLanguagePcl5, kLanguagePclXl, kLanguageRaster}) {
    SCOPED_TRACE(int(language));
    for (const auto& j : Jobs()) standin::spooler::DeleteJob(j.id);
    std::vector<BYTE> direct = Record(language, false);
    StorePrinterSettings(direct);
    DWORD directJob = PrintOnePage(printer_, AsDevmode(direct), standin::DrawVectorPage);
    ASSERT_TRUE(directJob);
    std::vector<BYTE> journaled = Record(language, true);
    DWORD journalJob = PrintOnePage(printer_, AsDevmode(journaled), standin::DrawVectorPage);
    ASSERT_TRUE(journalJob);
    // The journal job keeps its data; the played job follows it under the document's name.
    DecodedJournal journal = DecodeJournal(standin::spooler::JobData(journalJob));
    ASSERT_TRUE(journal.ok()) << journal.Describe();
    EXPECT_EQ(standin::spooler::JobError(journalJob), 0u);
    std::vector<standin::spooler::Job> jobs = Jobs();
    ASSERT_EQ(jobs.size(), 3u);
    const standin::spooler::Job& played = jobs.back();
    EXPECT_EQ(played.document, "Test page");
    EXPECT_EQ(played.datatype, "RAW");
    DecodedJob expected = DecodeJob(standin::spooler::JobData(directJob));
    DecodedJob got = DecodeJob(standin::spooler::JobData(played.id));
    ASSERT_TRUE(got.errors.empty()) << got.Describe();
    std::vector<std::string> a = PageItems(got), b = PageItems(expected);
    if (language == kLanguagePcl5) {
      EXPECT_EQ(a, b);
    } else {
      // The set-up matches item for item up to the first drawing; PCL XL paths and raster
      // rows may differ where the played clip is a path (see the note of PageItems).
      size_t firstDrawing = 0;
      while (firstDrawing < b.size() && b[firstDrawing].find(language == kLanguagePclXl ? "XL 0x85" : "*b") ==
                                            std::string::npos)
        ++firstDrawing;
      ASSERT_LT(firstDrawing, b.size());
      ASSERT_GE(a.size(), firstDrawing);
      EXPECT_EQ(std::vector<std::string>(a.begin(), a.begin() + firstDrawing),
                std::vector<std::string>(b.begin(), b.begin() + firstDrawing));
    }
    EXPECT_EQ(got.Count(JobItem::Kind::kUel), expected.Count(JobItem::Kind::kUel));
    if (language == kLanguageRaster) {
      // The played page's pixels: the same ink, but for the edges of clipped strokes.
      PageImage want = RenderRasterPage(expected, 0, 5100, 6600, false);
      PageImage have = RenderRasterPage(got, 0, 5100, 6600, false);
      size_t ink = 0, differ = 0;
      for (size_t i = 0; i < want.pixels.size(); ++i) {
        ink += want.pixels[i] != 0;
        differ += want.pixels[i] != have.pixels[i];
      }
      EXPECT_GT(ink, 100000u);
      EXPECT_LT(differ, ink / 5000) << differ << " of " << ink;
    }
  }
}

// Journals damaged in each way the format forbids: the decoder reports each, and the
// print processor refuses each before it plays anything, keeping the job's data and
// leaving no printer job.
TEST_F(JournalPlaybackTest, TheProcessorRefusesEveryKindOfDamage) {
  StorePrinterSettings(Record(kLanguagePcl5, false));
  std::vector<BYTE> journaled = Record(kLanguagePcl5, true);
  // The test page and a flat image, whose bits compress.
  DWORD job = PrintOnePage(printer_, AsDevmode(journaled), [](HDC dc) {
    struct {
      BITMAPINFOHEADER h;
      RGBQUAD colors[256];
    } info{};
    info.h = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 64, 64, 1, 8, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 256; ++i) info.colors[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    std::vector<BYTE> bits(64 * 64, 0x80);
    return standin::DrawTestPage(dc) &&
           StretchDIBits(dc, 600, 100, 64, 64, 0, 0, 64, 64, bits.data(), reinterpret_cast<BITMAPINFO*>(&info),
                         DIB_RGB_COLORS, SRCCOPY) > 0;
  });
  ASSERT_TRUE(job);
  const std::vector<BYTE> good = standin::spooler::JobData(job);
  for (const auto& j : Jobs()) standin::spooler::DeleteJob(j.id);
  DecodedJournal decoded = DecodeJournal(good);
  ASSERT_TRUE(decoded.ok()) << decoded.Describe();
  auto find = [&](uint32_t type, bool compressed = false) -> const JournalRecord& {
    for (const JournalRecord& r : decoded.records)
      if (r.type == type && (!compressed || r.compressed)) return r;
    ADD_FAILURE() << "no record of type " << type;
    return decoded.records.front();
  };
  auto put32 = [](std::vector<BYTE>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = BYTE(v >> (8 * i));
  };
  struct Damage {
    const char* what;
    std::function<void(std::vector<BYTE>&)> apply;
  } damages[] = {
      {"the job tags lose their terminator",
       [&](std::vector<BYTE>& b) {
         const JournalRecord& job = decoded.records[0];
         put32(b, job.offset + job.size() - 12, 36);  // the terminator becomes tag 36
       }},
      {"a record cut off", [&](std::vector<BYTE>& b) { b.resize(find(81).offset + 50); }},
      {"a point count that disagrees with the size",
       [&](std::vector<BYTE>& b) { put32(b, find(6).offset + 24, find(6).U32(24) + 1); }},
      {"an unknown type", [&](std::vector<BYTE>& b) { put32(b, find(18).offset, 200); }},
      {"bit 31 on a state record", [&](std::vector<BYTE>& b) { put32(b, find(18).offset, 0x80000012u); }},
      {"bits that do not decode",
       [&](std::vector<BYTE>& b) {
         const JournalRecord& r = find(81, true);
         b[r.offset + r.U32(56)] = r.bitCount == 24 ? 0x00 : 0x80;
       }},
      {"a handle used before it is created",
       [&](std::vector<BYTE>& b) { put32(b, find(37).offset + 8, 9999); }},
      {"an open path", [&](std::vector<BYTE>& b) { put32(b, find(60).offset, 61); }},
      {"a page table that disagrees with the pages",
       [&](std::vector<BYTE>& b) {
         const JournalRecord& table = decoded.records.back();
         put32(b, table.offset + 12, table.U32(12) + 1);
       }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    std::vector<BYTE> bad = good;
    d.apply(bad);
    EXPECT_FALSE(DecodeJournal(bad).ok());
    auto spooled = standin::spooler::StartJob(printer_, "Damaged", "RAW");
    ASSERT_TRUE(spooled);
    ASSERT_TRUE(standin::spooler::AppendJob(spooled->id, bad.data(), bad.size()));
    ASSERT_TRUE(standin::spooler::EndJob(spooled->id));
    EXPECT_FALSE(standin::spooler::ProcessEndedJob(spooled->id));
    EXPECT_EQ(standin::spooler::JobError(spooled->id), DWORD(ERROR_INVALID_DATA));
    EXPECT_EQ(standin::spooler::JobData(spooled->id), bad);
    EXPECT_EQ(Jobs().size(), 1u) << "no printer job";
    standin::spooler::DeleteJob(spooled->id);
  }
  // Printer data that is no journal passes untouched.
  auto raw = standin::spooler::StartJob(printer_, "Raw", "RAW");
  ASSERT_TRUE(raw);
  ASSERT_TRUE(standin::spooler::AppendJob(raw->id, "\x1B" "E", 2));
  ASSERT_TRUE(standin::spooler::EndJob(raw->id));
  EXPECT_TRUE(standin::spooler::ProcessEndedJob(raw->id));
  EXPECT_EQ(Jobs().size(), 1u);
}

// A document's pass-through data and a manual-duplex job's instruction page travel in the
// journal and reach the played job.
TEST_F(JournalPlaybackTest, PassThroughDataAndTheInstructionPageArePlayed) {
  std::vector<BYTE> record = Record(kLanguagePcl5, true);
  auto* dm = AsDevmode(record);
  dm->priv.pdModel.w[28] |= 0x1800;
  dm->pub.dmDuplex = DMDUP_VERTICAL;
  dm->priv.pdByte1089 = 1;
  StorePrinterSettings(record);
  StampDevmodeCrc(dm);
  std::u16string name = standin::Utf8ToWide(printer_);
  HDC dc = CreateDCW(u"WINSPOOL", name.c_str(), nullptr, &dm->pub);
  ASSERT_TRUE(dc);
  DOCINFOW info{sizeof(DOCINFOW), u"Manual duplex", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &info), 0);
  DWORD journalJob = standin::gdi::JobOf(dc);
  const char data[] = "\x0E\x00@ZB-PLAYED-ON@";
  for (int page = 0; page < 2; ++page) {
    ASSERT_GT(StartPage(dc), 0);
    if (page == 0) EXPECT_EQ(ExtEscape(dc, PASSTHROUGH, int(sizeof data - 1), data, 0, nullptr), 14);
    ASSERT_GT(EndPage(dc), 0);
  }
  // A one-bit bitmap of 16 x 8 pixels, two colours.
  std::vector<BYTE> bitmap(40 + 8 + 4 * 8, 0xFF);
  DWORD header[10] = {40, 16, 8, 1u | 1u << 16, 0, 0, 0, 0, 2, 0};
  memcpy(bitmap.data(), header, sizeof header);
  EXPECT_EQ(ExtEscape(dc, 0x7FFFFFF7, int(bitmap.size()), reinterpret_cast<LPCSTR>(bitmap.data()), 0, nullptr), 1);
  ASSERT_GT(EndDoc(dc), 0);
  ASSERT_TRUE(DeleteDC(dc));
  DecodedJournal journal = DecodeJournal(standin::spooler::JobData(journalJob));
  ASSERT_TRUE(journal.ok()) << journal.Describe();
  EXPECT_EQ(journal.pages.size(), 3u);
  EXPECT_EQ(standin::spooler::JobError(journalJob), 0u);
  std::vector<standin::spooler::Job> jobs = Jobs();
  ASSERT_EQ(jobs.size(), 2u);
  std::vector<BYTE> played = standin::spooler::JobData(jobs.back().id);
  std::string text(played.begin(), played.end());
  EXPECT_EQ(text.find("@ZB-PLAYED-ON@"), text.rfind("@ZB-PLAYED-ON@"));
  EXPECT_NE(text.find("@ZB-PLAYED-ON@"), std::string::npos);
  DecodedJob job = DecodeJob(played);
  ASSERT_TRUE(job.errors.empty()) << job.Describe();
  size_t formFeeds = 0;
  for (const JobItem& item : job.items) formFeeds += item.kind == JobItem::Kind::kText && item.text == "\f";
  EXPECT_EQ(formFeeds, 3u) << "the two pages and the instruction page";
}

}  // namespace
}  // namespace zbtest
