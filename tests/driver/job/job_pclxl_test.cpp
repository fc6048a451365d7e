// A whole PCL XL job printed through the driver and read back: the PJL header, the
// entry into PCL XL with its stream header, the session and data source, the page that
// is still open at the document end, and the job end.
#include <support/print_job.h>

#include <gmock/gmock.h>

namespace zbtest {
namespace {

using Kind = JobItem::Kind;

class PclXlJobTest : public JobTest {
 protected:
  void SetUp() override {
    JobTest::SetUp();
    settings_ = standin::MakeSettingsRecord({.language = kLanguagePclXl});
  }
};

TEST_F(PclXlJobTest, WritesStreamHeaderSessionDataSourceAndJobEnd) {
  ASSERT_TRUE(PrintDocument(2));
  DecodedJob job = Job();
  ASSERT_TRUE(job.errors.empty()) << job.Describe();

  std::vector<std::string> pjl = job.PjlLines();
  ASSERT_FALSE(pjl.empty());
  EXPECT_EQ(pjl.back(), "@PJL ENTER LANGUAGE=PCLXL");
  EXPECT_EQ(job.PjlValue("RESOLUTION"), "600");

  std::vector<const JobItem*> stream;
  for (const JobItem& item : job.items)
    if (item.kind == Kind::kXlHeader || item.kind == Kind::kXl) stream.push_back(&item);
  ASSERT_GE(stream.size(), 7u) << job.Describe();
  EXPECT_EQ(stream[0]->kind, Kind::kXlHeader);
  EXPECT_EQ(stream[0]->text, ") HP-PCL XL;1;1;Comment Zembrik Emulation, NT 4.0 Driver");

  const XlOperation& session = stream[1]->xl;
  EXPECT_EQ(session.op, 0x41);  // BeginSession
  ASSERT_EQ(session.attributes.size(), 3u);
  EXPECT_EQ(session.attributes[0].id, 0x89);  // UnitsPerMeasure
  EXPECT_EQ(session.attributes[0].value.type, 0xD1);
  EXPECT_EQ(session.attributes[0].value.numbers, (std::vector<double>{600, 600}));
  EXPECT_EQ(session.attributes[1].id, 0x86);  // Measure: inch
  EXPECT_EQ(session.attributes[1].value.Int(), 0);
  EXPECT_EQ(session.attributes[2].id, 0x8F);  // ErrorReport
  EXPECT_EQ(session.attributes[2].value.Int(), 3);

  const XlOperation& source = stream[2]->xl;
  EXPECT_EQ(source.op, 0x48);  // OpenDataSource
  ASSERT_EQ(source.attributes.size(), 2u);
  EXPECT_EQ(source.attributes[0].id, 0x88);  // SourceType: default
  EXPECT_EQ(source.attributes[0].value.Int(), 0);
  EXPECT_EQ(source.attributes[1].id, 0x82);  // DataOrg: binary, low byte first
  EXPECT_EQ(source.attributes[1].value.Int(), 1);

  const XlOperation& comment = stream[3]->xl;
  EXPECT_EQ(comment.op, 0x47);
  ASSERT_NE(comment.Find(0x81), nullptr);
  EXPECT_EQ(comment.Find(0x81)->value.Text(), "Zembrik Enhanced XL=1.0");

  EXPECT_EQ(stream[4]->xl.op, 0x43);  // the first page's BeginPage
  EXPECT_EQ(stream[stream.size() - 2]->xl.op, 0x49);  // CloseDataSource
  EXPECT_EQ(stream.back()->xl.op, 0x42);               // EndSession
  EXPECT_EQ(job.items.back().kind, Kind::kUel);
  EXPECT_EQ(job.Count(Kind::kPcl), 0u);
}

TEST_F(PclXlJobTest, StreamHeaderBytesAreExact) {
  ASSERT_TRUE(PrintDocument());
  std::vector<BYTE> bytes = JobBytes();
  std::string all(bytes.begin(), bytes.end());
  const std::string entry = "@PJL ENTER LANGUAGE=PCLXL\n";
  size_t at = all.find(entry);
  ASSERT_NE(at, std::string::npos);
  std::string expected(") HP-PCL XL;1;1;Comment Zembrik Emulation, NT 4.0 Driver\0\n", 58);
  expected += std::string("\xD1\x58\x02\x58\x02\xF8\x89\xC0\x00\xF8\x86\xC0\x03\xF8\x8F\x41", 16);
  expected += std::string("\xC0\x00\xF8\x88\xC0\x01\xF8\x82\x48", 9);
  expected += std::string("\xC8\xC0\x17Zembrik Enhanced XL=1.0\xF8\x81\x47", 29);
  EXPECT_EQ(all.substr(at + entry.size(), expected.size()), expected);
}

// A page still open at the document end is closed with its copy count before the data
// source and the session.
TEST_F(PclXlJobTest, DocumentEndClosesAnOpenPage) {
  struct Case {
    SHORT copies;
    BYTE holdType;
    long pageCopies;
  } cases[] = {{3, 0, 3}, {3, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "copies " << c.copies << " hold " << int(c.holdType));
    settings_ = standin::MakeSettingsRecord({.language = kLanguagePclXl});
    Settings().pub.dmCopies = c.copies;
    Settings().priv.pdHoldType = c.holdType;
    ASSERT_TRUE(Create());
    ASSERT_TRUE(dc_->StartDoc(u"Open page"));
    ASSERT_TRUE(dc_->StartPage());
    Pdev()->xlPageOpen = 1;  // as BeginPage leaves it
    ASSERT_TRUE(dc_->EndDoc());
    EXPECT_EQ(Pdev()->xlPageOpen, 0u);
    std::vector<XlOperation> ops = Job().XlOperations();
    ASSERT_GE(ops.size(), 3u);
    const XlOperation& end = ops[ops.size() - 3];
    EXPECT_EQ(end.op, 0x44);  // EndPage
    ASSERT_NE(end.Find(0x31), nullptr);
    EXPECT_EQ(end.Find(0x31)->value.type, 0xC1);
    EXPECT_EQ(end.Find(0x31)->value.Int(), c.pageCopies);
    EXPECT_EQ(ops[ops.size() - 2].op, 0x49);
    EXPECT_EQ(ops.back().op, 0x42);
    dc_.reset();
  }
}

TEST_F(PclXlJobTest, MonochromeXlJobOnAColourModelAsksForBlack) {
  ModelWord(30) = 0x0008;
  ASSERT_TRUE(PrintDocument());
  EXPECT_EQ(Job().PjlValue("ZCOLORMODEL"), "BLACK");
  settings_ = standin::MakeSettingsRecord({.language = kLanguagePclXl});
  ModelWord(30) = 0x0008;
  Settings().pub.dmColor = DMCOLOR_COLOR;
  ASSERT_TRUE(Create());
  ASSERT_TRUE(PrintDocument());
  EXPECT_EQ(Job().PjlValue("ZCOLORMODEL"), "RGB");
}

}  // namespace
}  // namespace zbtest
