// A whole PCL5 job printed through the driver and read back: UEL, the PJL job header in
// its order, the entry into PCL, the pages and the job end.
#include <support/print_job.h>

#include <gmock/gmock.h>

#include <algorithm>

namespace zbtest {
namespace {

using ::testing::ElementsAre;
using Kind = JobItem::Kind;

class Pcl5JobTest : public JobTest {};

// The first n PCL commands of a job.
std::vector<std::string> FirstPcl(const DecodedJob& job, size_t n) {
  std::vector<std::string> pcl = job.PclTexts();
  pcl.resize(std::min(n, pcl.size()));
  return pcl;
}

TEST_F(Pcl5JobTest, WritesUelPjlHeaderPclEntryPagesAndJobEnd) {
  ASSERT_TRUE(PrintDocument(2));
  DecodedJob job = Job();
  ASSERT_TRUE(job.errors.empty()) << job.Describe();

  EXPECT_THAT(job.PjlLines(), ElementsAre("@PJL COMMENT ZBQRN4DD Version 1.0.0.0 for Windows NT",
                                          "@PJL COMMENT Zembrik Laser", "@PJL SET PAGEPROTECT = OFF",
                                          "@PJL SET DENSITY = 3", "@PJL SET LPARM : PCL ZFONTCOMPATIBILITY = PCL5",
                                          "@PJL SET RESOLUTION = 600", "@PJL SET TIMEOUT=0",
                                          "@PJL ENTER LANGUAGE=PCL"));
  // The job opens with the UEL and the header, enters PCL with a reset and the unit and
  // raster resolutions, ends each page with a form feed, and ends with a reset and the UEL.
  ASSERT_GE(job.items.size(), 2u);
  EXPECT_EQ(job.items.front().kind, Kind::kUel);
  EXPECT_EQ(job.items.front().offset, 0u);
  EXPECT_EQ(job.items[1].kind, Kind::kPjl);
  EXPECT_EQ(job.items.back().kind, Kind::kUel);
  EXPECT_EQ(job.Count(Kind::kUel), 2u);
  EXPECT_THAT(FirstPcl(job, 3), ElementsAre("E", "&u600D", "*t600R"));
  EXPECT_EQ(job.PclTexts().back(), "E");
  std::string text;
  for (const JobItem& item : job.items)
    if (item.kind == Kind::kText) text += item.text;
  EXPECT_EQ(text, "\f\f");
}

TEST_F(Pcl5JobTest, ResolutionOfTheSettingsGoesIntoPjlAndPcl) {
  settings_ = standin::MakeSettingsRecord({.resolution = 1200});
  ASSERT_TRUE(PrintDocument());
  DecodedJob job = Job();
  EXPECT_EQ(job.PjlValue("RESOLUTION"), "1200");
  EXPECT_THAT(FirstPcl(job, 3), ElementsAre("E", "&u1200D", "*t1200R"));
}

TEST_F(Pcl5JobTest, PortRotateModelsEndWithASecondUel) {
  ModelWord(27) = 0x0002;
  ASSERT_TRUE(PrintDocument());
  DecodedJob job = Job();
  ASSERT_TRUE(job.errors.empty()) << job.Describe();
  EXPECT_EQ(job.PjlLines().back(), "@PJL ZPORTROTATE");
  EXPECT_EQ(job.Count(Kind::kUel), 3u);
  EXPECT_EQ(job.items.back().kind, Kind::kUel);
}

// The monochrome print mode command of colour models.
TEST_F(Pcl5JobTest, ColourModelsSayWhetherThePageIsMonochrome) {
  struct Case {
    WORD w30;
    SHORT color;
    const char* command;  // null: no command
  } cases[] = {
      {0x0000, DMCOLOR_MONOCHROME, nullptr},
      {0x0008, DMCOLOR_MONOCHROME, "&b1M"},
      {0x0008, DMCOLOR_COLOR, "&b0M"},
      {0x4000, DMCOLOR_MONOCHROME, "&b1M"},  // a monochrome job forced into colour mode
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "w30 " << c.w30 << " colour " << c.color);
    settings_ = standin::MakeSettingsRecord();
    ModelWord(30) = c.w30;
    Settings().pub.dmColor = c.color;
    ASSERT_TRUE(PrintDocument());
    // The entry into PCL, then the page's paper size.
    std::vector<std::string> expected = {"E", "&u600D", "*t600R"};
    if (c.command) expected.push_back(c.command);
    expected.push_back("&l2A");
    EXPECT_EQ(FirstPcl(Job(), expected.size()), expected);
    dc_.reset();
  }
}

}  // namespace
}  // namespace zbtest
