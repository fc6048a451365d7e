// The page set-up on a device record whose geometry the enable would have refused: no
// resolution, no printable area, paper-type bytes beyond their tables. Every path still
// writes its commands without dividing by zero or reading past a table.
#include "driver/bare_pdev.h"

#include <driver/job/page_setup.h>
#include <driver/pcl5/print_model.h>
#include <driver/output/spool.h>

#include <gtest/gtest.h>

#include <string>

namespace zbtest {
namespace {

class DegenerateSetUpTest : public BarePdevTest {
 protected:
  void SetUp() override {
    BarePdevTest::SetUp();
    DriverPdev* p = pdev_.get();
    frames_[0] = NupFrame{10, 10, 100, 100};
    frames_[1] = NupFrame{10, 110, 100, 200};
    p->frameTable = frames_;
    p->resolution = 0;
    p->pageFormat = PaperFormat{};
    p->paperFormat3 = PaperFormat{};
    p->pageFormat.paperId = 256;  // a custom paper: registration and custom size
    p->pageFormat.resolvedPaperId = 256;
    p->pageFormat.paperFlags = 0x0001;
    p->frameWidth = 90;
    p->frameHeight = 90;
    p->pageFlags = 0x0001;  // the job header is out
    p->pageCount = 1;
    p->frameIndex = 1;
    p->duplex = 2;
    p->copies = 1;
    p->colorDevice = 1;
    for (int i = 0; i < 11; ++i) {
      p->trayBins[i] = 7;
      p->trayPjlVar[i] = BYTE(i);
      p->trayPaperType[i] = BYTE(200 + i);
    }
    p->devBytes808[6] = 250;
  }
  std::string Output() {
    FlushSpool(pdev_.get());
    std::vector<BYTE> w = Written();
    return std::string(w.begin(), w.end());
  }
  NupFrame frames_[2];
};

TEST_F(DegenerateSetUpTest, Pcl5PagesWithoutResolution) {
  DriverPdev* p = pdev_.get();
  p->outputLanguage = kLanguagePcl5;
  p->hpglMode = kHpglNotSetUp;
  for (BYTE perSheet : {1, 2}) {
    p->pagesPerSheet = perSheet;
    p->nupBorders = 1;
    EXPECT_EQ(WriteJobHeader(p), 0);
    EXPECT_EQ(EndPage(p), 1);
    ++p->pageCount;
    ++p->frameIndex;
  }
  std::string out = Output();
  EXPECT_NE(out.find("\x1B&l0u0Z"), std::string::npos);
  EXPECT_EQ(out.find("\x1B&n"), std::string::npos);  // no media type name of an unknown type
}

TEST_F(DegenerateSetUpTest, PclXlPagesWithoutResolution) {
  DriverPdev* p = pdev_.get();
  p->outputLanguage = kLanguagePclXl;
  for (BYTE perSheet : {1, 2}) {
    p->pagesPerSheet = perSheet;
    p->nupBorders = 1;
    EXPECT_EQ(WriteJobHeader(p), 0);
    EXPECT_EQ(EndPage(p), 1);
    ++p->pageCount;
    ++p->frameIndex;
  }
  std::string out = Output();
  EXPECT_NE(out.find('\x43'), std::string::npos);      // BeginPage
  EXPECT_EQ(out.find("\xF8\x27"), std::string::npos);  // no MediaType of an unknown type
}

}  // namespace
}  // namespace zbtest
