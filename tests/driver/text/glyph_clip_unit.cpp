// The clipping of glyph runs that go out as printer text: the five direction variants on
// runs with their own origins and with a fixed increment, the rectangles, and the band
// rule of pages of several bands.
#include <gtest/gtest.h>
#include <standin/engine.h>

#include <driver/text/glyph_clip.h>

#include <vector>

#include "driver/bare_pdev.h"

namespace zbtest {
namespace {

// A run of `n` glyphs from (x0, y0), each `step` further along (dx, dy), or with a fixed
// increment of `inc` when it is not 0.
struct TestRun {
  std::vector<GLYPHPOS> glyphs;
  STROBJ so{};
  TestRun(int n, LONG x0, LONG y0, LONG dx, LONG dy, ULONG inc = 0) {
    for (int i = 0; i < n; ++i) glyphs.push_back(GLYPHPOS{HGLYPH(36 + i), nullptr, {x0 + dx * i, y0 + dy * i}});
    so.cGlyphs = ULONG(n);
    so.ulCharInc = inc;
    so.pgp = glyphs.data();
  }
};

struct Range {
  ULONG first, last;
  bool operator==(const Range&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Range& r) { return o << r.first << ".." << r.last; }

using Variant = void (*)(const STROBJ*, const RECTL&, const RunMetrics&, ULONG*, ULONG*);

Range Clip(Variant v, const TestRun& run, RECTL clip, RunMetrics m = {30, 10, 40, 0}) {
  Range r{1, run.so.cGlyphs};
  v(&run.so, clip, m, &r.first, &r.last);
  return r;
}

TEST(GlyphClip, TenGlyphsWithAFixedIncrementKeepTheCellsInsideTheRightEdge) {
  TestRun run(10, 100, 500, 0, 0, 40);
  EXPECT_EQ(Clip(ClipRun0, run, {0, 0, 300, 1000}), (Range{1, 5}));
}

TEST(GlyphClip, EachDirectionKeepsTheGlyphsBetweenTheCuts) {
  // Ten glyphs 40 dots apart along the direction; the clip cuts the first two and the
  // last one off (and lies across the run's ink band).
  struct Case {
    const char* what;
    Variant variant;
    TestRun run;
    RECTL clip;
    RunMetrics metrics;
    Range want;
  } cases[] = {
      {"0, own origins", ClipRun0, TestRun(10, 100, 500, 40, 0), {181, 0, 459, 1000}, {30, 10, 40, 0}, {3, 9}},
      {"0, increment", ClipRun0, TestRun(10, 100, 500, 0, 0, 40), {181, 0, 459, 1000}, {30, 10, 40, 0}, {3, 9}},
      {"90, own origins", ClipRun90, TestRun(10, 500, 900, 0, -40), {0, 541, 1000, 819}, {30, 10, 40, -40}, {3, 9}},
      {"90, increment", ClipRun90, TestRun(10, 500, 900, 0, 0, 40), {0, 541, 1000, 819}, {30, 10, 40, -40}, {3, 9}},
      {"180, own origins", ClipRun180, TestRun(10, 900, 500, -40, 0), {541, 0, 819, 1000}, {30, 10, 40, 0}, {3, 9}},
      {"180, increment", ClipRun180, TestRun(10, 900, 500, 0, 0, 40), {541, 0, 819, 1000}, {30, 10, 40, 0}, {3, 9}},
      {"270, own origins", ClipRun270, TestRun(10, 500, 100, 0, 40), {0, 181, 1000, 459}, {30, 10, 40, 40}, {3, 9}},
      {"270, increment", ClipRun270, TestRun(10, 500, 100, 0, 0, 40), {0, 181, 1000, 459}, {30, 10, 40, 40}, {3, 9}},
      {"any angle", ClipRunAnyAngle, TestRun(10, 100, 100, 40, 40), {181, 181, 458, 458}, {}, {3, 9}},
  };
  for (const Case& c : cases) EXPECT_EQ(Clip(c.variant, c.run, c.clip, c.metrics), c.want) << c.what;
}

TEST(GlyphClip, ARunWhoseInkBandMissesTheClipKeepsNothing) {
  struct Case {
    const char* what;
    Variant variant;
    TestRun run;
    RECTL clip;
  } cases[] = {
      {"0, band above the clip", ClipRun0, TestRun(5, 100, 500, 40, 0), {0, 511, 1000, 1000}},
      {"0, band below the clip", ClipRun0, TestRun(5, 100, 500, 40, 0), {0, 0, 1000, 469}},
      {"90, band right of the clip", ClipRun90, TestRun(5, 500, 900, 0, -40), {0, 0, 469, 1000}},
      {"180, band above the clip", ClipRun180, TestRun(5, 900, 500, -40, 0), {0, 531, 1000, 1000}},
      {"270, band left of the clip", ClipRun270, TestRun(5, 500, 100, 0, 40), {531, 0, 1000, 1000}},
  };
  for (const Case& c : cases) EXPECT_EQ(Clip(c.variant, c.run, c.clip), (Range{0, 0})) << c.what;
  // The band's edge itself still counts as inside.
  EXPECT_EQ(Clip(ClipRun0, TestRun(5, 100, 500, 40, 0), {0, 510, 1000, 1000}), (Range{1, 5}));
}

TEST(GlyphClip, AnyAngleWithAFixedIncrementKeepsTheWholeRange) {
  EXPECT_EQ(Clip(ClipRunAnyAngle, TestRun(10, 100, 100, 0, 0, 40), {181, 181, 459, 459}), (Range{1, 10}));
}

class TextBoundsTest : public BarePdevTest {
 protected:
  void SetUp() override {
    BarePdevTest::SetUp();
    // An upright 100-dot em.
    font_ = standin::engine::RealizeFont(u"Arial", XFORML{100.0f / 2048, 0, 0, 100.0f / 2048, 0, 0});
    ASSERT_TRUE(font_);
    pdev_->textXform[0] = pdev_->textXform[3] = 1;
  }
  void TearDown() override {
    standin::engine::DeleteFont(font_);
    BarePdevTest::TearDown();
  }
  FONTOBJ* font_ = nullptr;
  TextRunInfo run_{};
};

TEST_F(TextBoundsTest, RectanglesAreClippedAndABandEdgeIsNoClipOnAPageOfBands) {
  CLIPOBJ* clip = standin::engine::CreateClip(RECTL{100, 0, 500, 200});
  TestRun text(5, 150, 300, 50, 0);
  RECTL extra[] = {{50, 310, 450, 315}, {550, 310, 600, 315}, {0, 0, 0, 0}};
  RECTL opaque{50, 100, 450, 350};
  ULONG first = 1, last = 5;
  // One band: the run lies below the clip.
  ComputeTextBounds(pdev_.get(), clip, &text.so, font_, extra, &opaque, &first, &last, &run_);
  EXPECT_EQ((Range{first, last}), (Range{0, 0}));
  EXPECT_EQ(opaque.left, 100);
  EXPECT_EQ(opaque.bottom, 200);
  EXPECT_EQ(extra[0].left, 100);
  EXPECT_EQ(extra[0].right, 450);
  EXPECT_GT(extra[1].left, extra[1].right) << "a rectangle outside the clip is left empty, not all-zero";

  // Bands of 200 rows: the clip's bottom is only the band's lower edge.
  pdev_->bandCount = 4;
  pdev_->bandHeight = 200;
  pdev_->currentBand = 1;
  first = 1, last = 5;
  ComputeTextBounds(pdev_.get(), clip, &text.so, font_, nullptr, nullptr, &first, &last, &run_);
  EXPECT_EQ((Range{first, last}), (Range{1, 5}));
  standin::engine::DeleteClip(clip);
}

TEST_F(TextBoundsTest, TheInkOfEveryGlyphCountsNotOnlyTheLast) {
  // "H" reaches far above the baseline, "." hardly: a clip that ends 50 dots above the
  // baseline keeps the run because of the "H".
  std::vector<HGLYPH> glyphs = {standin::engine::GlyphOfCharacter(font_, u'H'),
                                standin::engine::GlyphOfCharacter(font_, u'.')};
  TestRun text(2, 150, 300, 60, 0);
  for (size_t i = 0; i < 2; ++i) text.glyphs[i].hg = glyphs[i];
  CLIPOBJ* clip = standin::engine::CreateClip(RECTL{0, 0, 1000, 250});
  ULONG first = 1, last = 2;
  ComputeTextBounds(pdev_.get(), clip, &text.so, font_, nullptr, nullptr, &first, &last, &run_);
  EXPECT_EQ((Range{first, last}), (Range{1, 2}));
  standin::engine::DeleteClip(clip);
}

}  // namespace
}  // namespace zbtest
