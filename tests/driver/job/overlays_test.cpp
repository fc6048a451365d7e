// Overlays stored in the printer, printed through the driver: the page overlay chosen by
// the page's parity and run at its timing, a custom form's front and back overlays, the
// switch that turns them off, stream names that fill their field, and the printer state
// the driver forgets or writes again after an overlay.
#include "driver/page_job.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>

namespace zbtest {
namespace {

using ::testing::ElementsAreArray;

class OverlayTest : public PageJobTest {
 protected:
  // The macros run on each page: the ids of ESC & f <id> Y.
  std::vector<std::vector<int>> MacrosByPage(size_t pages) const {
    std::vector<std::vector<int>> out;
    for (size_t k = 1; k <= pages; ++k) {
      out.emplace_back();
      for (const JobItem* item : PageItems(k))
        if (item->kind == Kind::kPcl && item->pcl.group == 'f' && item->pcl.terminator == 'Y')
          out.back().push_back(int(item->pcl.Number()));
    }
    return out;
  }
  // The streams run on each page.
  std::vector<std::vector<std::string>> StreamsByPage(size_t pages) const {
    std::vector<std::vector<std::string>> out;
    for (size_t k = 1; k <= pages; ++k) {
      out.emplace_back();
      for (const JobItem* item : PageItems(k))
        if (item->kind == Kind::kXl && item->xl.op == 0x5E && item->xl.Find(0x8B))
          out.back().push_back(item->xl.Find(0x8B)->value.Text());
    }
    return out;
  }
  void PageMacros(WORD first, WORD odd, WORD even, BYTE timing) {
    const WORD ids[3] = {first, odd, even};
    memcpy(Settings().priv.pdWords596, ids, sizeof ids);
    Settings().priv.pdByte467 = timing;
  }
};

using Macros = std::vector<std::vector<int>>;
using Streams = std::vector<std::vector<std::string>>;

// Two pages to a sheet with frame borders, so that the page start (before the border)
// and the page end (after it) can be told apart.
TEST_F(OverlayTest, PageMacroByParityAtItsTiming) {
  for (BYTE timing : {0, 1}) {
    SCOPED_TRACE(int(timing));
    Use({});
    Settings().priv.pdNupCode = 1;
    PageMacros(11, 12, 13, timing);
    Print(5);
    EXPECT_EQ(MacrosByPage(5), (Macros{{11}, {13}, {12}, {13}, {12}}));
    std::vector<std::string> page = PclPage(1);
    auto macro = std::find(page.begin(), page.end(), "&f11Y");
    auto border = std::find(page.begin(), page.end(), "*c0P");
    ASSERT_NE(macro, page.end());
    ASSERT_NE(border, page.end());
    EXPECT_EQ(*(macro + 1), "&f3X");
    EXPECT_EQ(macro < border, timing == 1);
  }
  // No id for a kind of page: nothing runs on those pages.
  Use({});
  PageMacros(0, 12, 0, 1);
  Print(3);
  EXPECT_EQ(MacrosByPage(3), (Macros{{}, {}, {12}}));
}

TEST_F(OverlayTest, PageStreamByParityAtItsTiming) {
  const struct {
    BYTE oddUsesFirst;
    Streams streams;
  } cases[] = {
      {0, {{"One"}, {"Two"}, {"Two"}, {"Two"}, {"Two"}}},
      {1, {{"One"}, {"Two"}, {"One"}, {"Two"}, {"One"}}},
  };
  for (const auto& c : cases) {
    for (BYTE timing : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "odd uses first " << int(c.oddUsesFirst) << " timing " << int(timing));
      Use({.language = kLanguagePclXl});
      Settings().priv.pdNupCode = 1;
      Settings().priv.pdNupOption603 = 0;
      strcpy(Settings().priv.pdString468, "One");
      strcpy(Settings().priv.pdString532, "Two");
      Settings().priv.pdByte466 = c.oddUsesFirst;
      Settings().priv.pdByte467 = timing;
      Print(5);
      EXPECT_EQ(StreamsByPage(5), c.streams);
      // At page start the stream runs after the frame's origin and scale, at the end
      // after the page's default transformation is back.
      std::vector<std::string> page = XlPage(1);
      auto run = std::find(page.begin(), page.end(), "5E 8B=\"One\"");
      auto defaultCtm = std::find(page.begin(), page.end(), "74");
      ASSERT_NE(run, page.end());
      ASSERT_NE(defaultCtm, page.end());
      EXPECT_EQ(run < defaultCtm, timing == 1);
    }
  }
}

TEST_F(OverlayTest, OverlaysOffRunNothing) {
  Use({});
  PageMacros(11, 12, 13, 1);
  Page().paperId = 640;
  Settings().priv.pdWords804[0] = 21;
  Settings().priv.pdBytes808[0] = 1;
  Settings().priv.pdByte1081 = 1;
  Print(2);
  EXPECT_EQ(MacrosByPage(2), (Macros{{}, {}}));
}

// A custom form's front overlay on fronts (and on every page in simplex), its back
// overlay on the backs of duplex sheets, each at its own timing.
TEST_F(OverlayTest, FormOverlaysBySideAndTiming) {
  const struct {
    SHORT duplex;
    BYTE frontTiming, backTiming;
    Macros macros;
  } cases[] = {
      {DMDUP_VERTICAL, 1, 1, {{21}, {22}, {21}, {22}}},
      {DMDUP_VERTICAL, 1, 0, {{21}, {22}, {21}, {22}}},
      {DMDUP_VERTICAL, 0, 2, {{21}, {}, {21}, {}}},  // a timing byte of neither time: never
      {DMDUP_SIMPLEX, 1, 1, {{21}, {21}, {21}, {21}}},
      {DMDUP_SIMPLEX, 0, 1, {{21}, {21}, {21}, {21}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "duplex " << c.duplex << " timings " << int(c.frontTiming) << ","
                                    << int(c.backTiming));
    Use({});
    Page().paperId = 641;
    Duplex(c.duplex);
    Settings().priv.pdWords804[0] = 21;
    Settings().priv.pdWords804[1] = 22;
    Settings().priv.pdBytes808[0] = c.frontTiming;
    Settings().priv.pdBytes808[1] = c.backTiming;
    Print(4);
    EXPECT_EQ(MacrosByPage(4), c.macros);
  }
  // The same in PCL XL with streams; a paper that is no custom form runs none.
  for (WORD paper : {641, 600}) {
    SCOPED_TRACE(paper);
    Use({.language = kLanguagePclXl});
    Page().paperId = paper;
    Duplex(DMDUP_HORIZONTAL);
    strcpy(Settings().priv.pdString675, "Front");
    strcpy(Settings().priv.pdString739, "Back");
    Settings().priv.pdBytes808[0] = 1;
    Settings().priv.pdBytes808[1] = 0;
    Print(3);
    EXPECT_EQ(StreamsByPage(3), paper == 641 ? (Streams{{"Front"}, {"Back"}, {"Front"}}) : (Streams{{}, {}, {}}));
  }
}

// A stream name fills its 64-byte field without a terminator: all 64 bytes are its name,
// and nothing of the next field.
TEST_F(OverlayTest, StreamNameThatFillsItsField) {
  Use({.language = kLanguagePclXl});
  memset(Settings().priv.pdString468, 'N', 64);
  strcpy(Settings().priv.pdString532, "Next");
  Settings().priv.pdByte467 = 1;
  Print(1);
  EXPECT_EQ(StreamsByPage(1), (Streams{{std::string(64, 'N')}}));
}

// After a macro the print model knows nothing of the printer: the logical operation,
// the pattern and the font are selected again.
TEST_F(OverlayTest, PclOverlayLeavesThePrintModelUnknown) {
  Use({});
  PageMacros(11, 0, 0, 1);
  ASSERT_TRUE(Create());
  ASSERT_TRUE(dc_->StartDoc(u"Overlay"));
  ASSERT_TRUE(dc_->StartPage());
  const DriverPdev* p = Pdev();
  EXPECT_EQ(p->hpglState.ropCache, 256);
  EXPECT_EQ(p->pclPatternState.patternCache, 0u);
  EXPECT_EQ(p->selectedDeviceFont, -1);
  EXPECT_EQ(p->selectedFontId, -1);
  EXPECT_EQ(p->definedFontId, -1);
  EXPECT_EQ(p->currentSymbolSet, 0);
  ASSERT_TRUE(dc_->SendPage());
  ASSERT_TRUE(dc_->EndDoc());
}

// After a stream the PCL XL state is written whole: RGB for a colour job, unless the
// model takes gray.
TEST_F(OverlayTest, XlOverlayColourSpaceAfterwards) {
  const struct {
    SHORT color;
    WORD w27;
    const char* space;
    const char* pen;
  } cases[] = {{DMCOLOR_COLOR, 0, "6A 03=2", "79 0B=0,0,0"},
               {DMCOLOR_COLOR, 0x0010, "6A 03=1", "79 09=0"},
               {DMCOLOR_MONOCHROME, 0, "6A 03=1", "79 09=0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "colour " << c.color << " w27 " << c.w27);
    Use({.language = kLanguagePclXl});
    Settings().pub.dmColor = c.color;
    ModelWord(27) = c.w27;
    strcpy(Settings().priv.pdString468, "One");
    Settings().priv.pdByte467 = 1;
    Print(1);
    std::vector<std::string> page = XlPage(1);
    auto popped = std::find(page.begin(), page.end(), "60");
    ASSERT_NE(popped, page.end());
    ASSERT_GT(page.end() - popped, 4);
    EXPECT_EQ(*(popped + 2), c.space);
    EXPECT_EQ(*(popped + 5), c.pen);
  }
}

}  // namespace
}  // namespace zbtest
