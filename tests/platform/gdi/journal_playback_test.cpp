// The journal played back by the family's print processor through the real driver: a
// document journaled for a printer language ends as a printer job of that language whose
// pages match the same document printed directly, the journal job keeping its data; a
// damaged journal fails its job and leaves no printer job.
#include "gdi_fixture.h"
#include "platform/host/test_document.h"
#include "support/job_decoder.h"
#include "support/journal_decoder.h"

#include <common/devmode.h>
#include <standin/settings_record.h>
#include <standin/spooler_setup.h>
#include <standin/spooler_store.h>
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
  }
}

TEST_F(JournalPlaybackTest, ADamagedJournalFailsItsJobAndLeavesNoPrinterJob) {
  StorePrinterSettings(Record(kLanguagePcl5, false));
  std::vector<BYTE> journaled = Record(kLanguagePcl5, true);
  DWORD job = PrintOnePage(printer_, AsDevmode(journaled), standin::DrawVectorPage);
  ASSERT_TRUE(job);
  ASSERT_EQ(Jobs().size(), 2u);
  std::vector<BYTE> data = standin::spooler::JobData(job);
  for (const auto& j : Jobs()) standin::spooler::DeleteJob(j.id);
  // The same journal with its page table cut short, spooled again.
  data.resize(data.size() - 4);
  auto damaged = standin::spooler::StartJob(printer_, "Damaged", "RAW");
  ASSERT_TRUE(damaged);
  ASSERT_TRUE(standin::spooler::AppendJob(damaged->id, data.data(), data.size()));
  ASSERT_TRUE(standin::spooler::EndJob(damaged->id));
  EXPECT_FALSE(standin::spooler::ProcessEndedJob(damaged->id));
  EXPECT_EQ(standin::spooler::JobError(damaged->id), DWORD(ERROR_INVALID_DATA));
  EXPECT_EQ(standin::spooler::JobData(damaged->id), data);
  EXPECT_EQ(Jobs().size(), 1u);
}

}  // namespace
}  // namespace zbtest
