// Document control: a second document start, the printer-memory refusal, a printer write
// that takes nothing, pages started twice, the end of partly filled n-up sheets and the
// blank back side of an odd duplex job.
#include <support/print_job.h>
#include <standin/system.h>

#include <gmock/gmock.h>

#include <algorithm>

namespace zbtest {
namespace {

using ::testing::ElementsAre;
using Kind = JobItem::Kind;

class DocControlTest : public JobTest {
 protected:
  // The PCL text of the job (form feeds and the like), in order.
  std::string JobText() const {
    std::string text;
    for (const JobItem& item : Job().items)
      if (item.kind == Kind::kText) text += item.text;
    return text;
  }
};

TEST_F(DocControlTest, SecondStartWhileADocumentIsOpenIsRefused) {
  ASSERT_TRUE(Create());
  ASSERT_TRUE(dc_->StartDoc(u"First"));
  EXPECT_FALSE(dc_->StartDoc(u"Second"));
  EXPECT_EQ(standin::LastError(), DWORD(ERROR_ALREADY_STARTED_DOC));
  ASSERT_TRUE(dc_->StartPage());
  ASSERT_TRUE(dc_->SendPage());
  ASSERT_TRUE(dc_->EndDoc());
  // The first document is whole, and the next start works again.
  DecodedJob job = Job();
  EXPECT_TRUE(job.errors.empty()) << job.Describe();
  EXPECT_EQ(job.Count(Kind::kUel), 2u);
  EXPECT_TRUE(dc_->StartDoc(u"Third"));
  EXPECT_TRUE(dc_->EndDoc());
}

TEST_F(DocControlTest, TooLittlePrinterMemoryRefusesTheDocument) {
  Settings().priv.pdByte452 = 1;  // track printer memory: 102,400 bytes stay reserved
  ASSERT_TRUE(Create());
  for (DWORD memory : {DWORD(102400 + 49999), DWORD(102400 + 50000)}) {
    SCOPED_TRACE(memory);
    Pdev()->printerMemory = memory;
    bool accepted = memory - 102400 >= 50000;
    EXPECT_EQ(dc_->StartDoc(u"Memory") != 0, accepted);
    if (!accepted) {
      EXPECT_EQ(standin::LastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
      EXPECT_EQ(Pdev()->docState, 0);
    }
    EXPECT_EQ(Pdev()->freeMemory, memory - 102400);
    dc_->EndDoc();
  }
}

// A printer with no memory has none to spend: it does not wrap round to a huge budget.
TEST_F(DocControlTest, ZeroMegabytesOfPrinterMemoryIsNoBudget) {
  Settings().priv.pdMemoryMB = 0;
  ASSERT_TRUE(Create());
  EXPECT_EQ(Pdev()->printerMemory, 0u);
  EXPECT_FALSE(dc_->StartDoc(u"No memory"));
  EXPECT_EQ(standin::LastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_FALSE(dc_->StartPage());
  dc_->EndDoc();
  EXPECT_TRUE(JobBytes().empty());
}

TEST_F(DocControlTest, DocumentNameIsKeptAndReplaced) {
  ASSERT_TRUE(Create());
  ASSERT_TRUE(dc_->StartDoc(u"Annual report"));
  ASSERT_NE(Pdev()->docName, nullptr);
  EXPECT_EQ(std::u16string(Pdev()->docName), u"Annual report");
  ASSERT_TRUE(dc_->EndDoc());
  ASSERT_TRUE(dc_->StartDoc(u"Memo"));
  EXPECT_EQ(std::u16string(Pdev()->docName), u"Memo");
  ASSERT_TRUE(dc_->EndDoc());
}

// A printer write that takes nothing ends the document's output, its end included.
TEST_F(DocControlTest, PrinterWriteThatTakesNothingEndsTheOutput) {
  ASSERT_TRUE(PrintDocument(1));
  const std::vector<BYTE> whole = JobBytes();
  ASSERT_FALSE(whole.empty());
  DecodedJob reference = Job();
  // The first page flushes the job header and its paper set-up, and holds the HP-GL/2
  // picture frame that follows until the page ends.
  size_t headerSize = 0;
  for (const JobItem& item : reference.items)
    if (!headerSize && item.kind == Kind::kPcl && item.pcl.Text() == "*p0X") headerSize = item.offset;
  ASSERT_GT(headerSize, 0u);

  // The header and set-up go out; the page end and the job end do not.
  ASSERT_TRUE(Create());
  standin::engine::LimitPrinterWrites(int64_t(headerSize));
  ASSERT_TRUE(dc_->StartDoc(u"Test document"));
  EXPECT_TRUE(dc_->StartPage());
  EXPECT_FALSE(dc_->SendPage());
  EXPECT_EQ(Pdev()->docState, 0);
  EXPECT_FALSE(dc_->StartPage());
  EXPECT_TRUE(dc_->EndDoc());
  EXPECT_EQ(JobBytes(), std::vector<BYTE>(whole.begin(), whole.begin() + long(headerSize)));

  // Nothing of the header goes out: the page does not start and nothing follows.
  ASSERT_TRUE(Create());
  standin::engine::LimitPrinterWrites(100);
  ASSERT_TRUE(dc_->StartDoc(u"Test document"));
  EXPECT_FALSE(dc_->StartPage());
  EXPECT_EQ(Pdev()->docState, 0);
  EXPECT_FALSE(dc_->SendPage());
  EXPECT_TRUE(dc_->EndDoc());
  EXPECT_TRUE(JobBytes().empty());
}

TEST_F(DocControlTest, PageStartedTwiceWritesOneJobHeader) {
  ASSERT_TRUE(Create());
  ASSERT_TRUE(dc_->StartDoc(u"Twice"));
  ASSERT_TRUE(dc_->StartPage());
  size_t afterFirst = JobBytes().size();
  ASSERT_TRUE(dc_->StartPage());
  EXPECT_EQ(JobBytes().size(), afterFirst);
  EXPECT_EQ(Pdev()->pageCount, 1);
  ASSERT_TRUE(dc_->SendPage());
  ASSERT_TRUE(dc_->EndDoc());
  DecodedJob job = Job();
  EXPECT_EQ(job.Count(Kind::kUel), 2u);
  EXPECT_EQ(job.PjlLines().size(), 8u);
}

// At four pages per sheet, the document end ends a partly filled sheet; a full sheet was
// ended by its last page, and a sheet with one frame is ended by the reset that follows.
TEST_F(DocControlTest, DocumentEndEndsAPartlyFilledNupSheet) {
  struct Case {
    int pages;
    const char* text;
  } cases[] = {{4, "\f"}, {5, "\f"}, {6, "\f\f"}, {8, "\f\f"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pages);
    settings_ = standin::MakeSettingsRecord();
    Settings().priv.pdNupCode = 3;  // 4 pages per sheet
    Settings().priv.pdRenderSelect = 0;
    ASSERT_TRUE(Create());
    ASSERT_EQ(Pdev()->pagesPerSheet, 4);
    ASSERT_TRUE(PrintDocument(c.pages));
    EXPECT_EQ(JobText(), c.text);
    EXPECT_EQ(Job().PclTexts().back(), "E");
  }
}

TEST_F(DocControlTest, OddDuplexJobGetsABlankBackSide) {
  struct Case {
    int pages;
    SHORT duplex;
    bool blank;
  } cases[] = {{3, DMDUP_VERTICAL, true}, {2, DMDUP_VERTICAL, false}, {3, DMDUP_SIMPLEX, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pages << " pages, duplex " << c.duplex);
    settings_ = standin::MakeSettingsRecord();
    Settings().priv.pdDuplexCaps = 0x02;
    Settings().pub.dmDuplex = c.duplex;
    Settings().priv.pdPageFormat.paperFlags |= 0x01;  // a paper the duplex unit takes
    Settings().priv.pdRenderSelect = 0;
    ASSERT_TRUE(Create());
    ASSERT_TRUE(PrintDocument(c.pages));
    std::vector<std::string> pcl = Job().PclTexts();
    ASSERT_GE(pcl.size(), 2u);
    EXPECT_EQ(pcl.back(), "E");
    if (c.blank) {
      EXPECT_EQ(pcl[pcl.size() - 2], "&l2A");  // Letter, then the reset
      EXPECT_EQ(Pdev()->pageCount, c.pages + 1);
    } else {
      EXPECT_EQ(pcl[pcl.size() - 2], "%0A");  // the last page's end
    }
  }
}

TEST_F(DocControlTest, HalftonedTileJobsAskForTheNormalPageMode) {
  settings_ = standin::MakeSettingsRecord({.language = kLanguageTiles});
  Settings().priv.pdRenderSelect = 0;
  ASSERT_TRUE(PrintDocument(1));
  DecodedJob job = Job();
  EXPECT_EQ(job.PjlValue("ZPAGEMODE"), "NORMAL");
  EXPECT_EQ(job.PjlLines().back(), "@PJL ENTER LANGUAGE=PCL");
}

}  // namespace
}  // namespace zbtest
