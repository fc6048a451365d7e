// Paths printed through the driver: HP-GL/2 polygons with their edges and fills under
// each clip rectangle, PCL XL paths with pen and brush sources and the clip path, line
// attributes, Bezier batches, and every path's points as the document gave them.
#include "driver/drawing_job.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace zbtest {
namespace {

using standin::engine::CreateClip;
using standin::engine::CreatePath;
using standin::engine::DeleteBrush;
using standin::engine::DeleteClip;
using standin::engine::PathAddEllipse;
using standin::engine::PathAddPolygon;
using standin::engine::PathBezierTo;
using standin::engine::PathCloseFigure;
using standin::engine::PathLineTo;
using standin::engine::PathMoveTo;
using ::testing::ElementsAre;

// Prints paths through the whole driver and checks the finished job, both as the text of its
// commands and as the figures read back from it. A test picks language and settings with Use,
// opens the job with Begin, wraps driver calls in Draw, and looks at the output after End. Draw
// returns the number of its call, by which TextsOf, ItemsOf and PolygonsOf find what that call
// wrote. The driver carries pen, brush, clip and fill mode from one call to the next, so many
// expectations depend on which calls came before.
constexpr BYTE kSetClipReplace = 0x62, kSetClipToPage = 0x69, kPaintPath = 0x86;

// The helpers read job_ and graphics_, which describe a finished job, so they belong after End().
// Starting narrows one call to a single kind of command, which keeps a test independent of
// whatever else that call had to write.
class VectorPathTest : public DrawingTest {
 protected:
  void UseXl() { Use({.language = kLanguagePclXl}); }
  // An ASSERT inside a helper leaves the helper alone: the test is marked as failed but runs on,
  // so later steps still need guards of their own.
  void ExpectCleanJob() {
    ASSERT_TRUE(job_.errors.empty()) << job_.Describe();
    ASSERT_TRUE(graphics_.errors.empty()) << graphics_.errors.front();
  }
  // The texts of a call that begin with a prefix.
  std::vector<std::string> Starting(size_t call, const std::string& prefix) const {
    std::vector<std::string> out;
    // A text shorter than the prefix compares as unequal, so it is left out without a length
    // check.
    for (const std::string& t : TextsOf(call))
      if (t.compare(0, prefix.size(), prefix) == 0) out.push_back(t);
    return out;
  }
  size_t CountOp(BYTE op) const {
    size_t n = 0;
    for (const XlOperation& o : job_.XlOperations()) n += o.op == op;
    return n;
  }
  // Paths that served as a clip are in xlPaths too and are filtered out here. The rest keep the
  // order of the job, so entry k belongs to the k-th paint.
  std::vector<XlPath> PaintedPaths() const {
    std::vector<XlPath> out;
    for (const XlPath& p : graphics_.xlPaths)
      if (p.usedBy == kPaintPath) out.push_back(p);
    return out;
  }
};

TEST_F(VectorPathTest, ClosedRectangleInPcl5) {
  Begin();
  PATHOBJ* path = Polygon({{100, 200}, {300, 200}, {300, 400}, {100, 400}});
  BRUSHOBJ* black = Solid(0);
  // IW takes left, bottom, right, top, so this RECTL of 50, 60, 500, 600 is expected as
  // 50,600,500,60.
  CLIPOBJ* clip = CreateClip(RECTL{50, 60, 500, 600});
  size_t call = Draw([&] { EXPECT_TRUE(Stroke(path, black, Cosmetic(), clip)); });
  End();
  ExpectCleanJob();
  // The pen width is in millimetres: 2 dots at 600 dpi are 2 * 25.4 / 600 = 0.08467. The first PE
  // stands before PM0 and the outline itself between PM0 and PM2. A closed figure has no PU before
  // PM2.
  EXPECT_THAT(TextsOf(call),
              ElementsAre("%1B", "gl PW0.08467", "gl PE", "gl PM0", "gl PE", "gl PM2", "gl IW50,600,500,60", "gl EP"));
  std::vector<HpglPolygon> polygons = PolygonsOf(call);
  ASSERT_EQ(polygons.size(), 1u);
  EXPECT_EQ(polygons[0].figures, FiguresOfPath(path)) << Describe(polygons[0].figures);
  EngDeletePath(path);
  DeleteBrush(black);
  DeleteClip(clip);
}

// A clip of more rectangles than the driver's batch holds: each one gets its window and
// its edge, in the clip's order, also from an engine whose batch counts say more than
// the buffer holds.
TEST_F(VectorPathTest, EveryRectangleOfALargeClipGetsItsWindow) {
  std::vector<RECTL> region;
  // The 12 x 10 squares are 10 dots wide with gaps of 10 between them, so no two touch and the
  // region stays at 120 rectangles.
  for (LONG j = 0; j < 10; ++j)
    for (LONG i = 0; i < 12; ++i) region.push_back(RECTL{20 * i, 20 * j, 20 * i + 10, 20 * j + 10});
  CLIPOBJ* clip = CreateClip(region);
  std::vector<std::string> windows;
  // The expected windows are listed from the clip object, not from region, because the engine
  // decides the order in which it hands out the rectangles.
  for (const RECTL& r : standin::engine::ClipRectangles(clip))
    windows.push_back("gl IW" + std::to_string(r.left) + "," + std::to_string(r.bottom) + "," +
                      std::to_string(r.right) + "," + std::to_string(r.top));
  ASSERT_EQ(windows.size(), 120u);
  Begin();
  PATHOBJ* path = Polygon({{0, 0}, {240, 0}, {240, 200}, {0, 200}});
  BRUSHOBJ* black = Solid(0);
  size_t honest = Draw([&] { EXPECT_TRUE(Stroke(path, black, Cosmetic(), clip)); });
  standin::engine::OverstateClipCounts(true);
  size_t overstated = Draw([&] { EXPECT_TRUE(Stroke(path, black, Cosmetic(), clip)); });
  // The switch belongs to the engine and not to this job, so it is put back before anything else
  // draws.
  standin::engine::OverstateClipCounts(false);
  End();
  ExpectCleanJob();
  for (size_t call : {honest, overstated}) {
    SCOPED_TRACE(call);
    EXPECT_EQ(Starting(call, "gl IW"), windows);
    // Each window needs an edge command of its own, since EP draws inside the window in force at
    // that moment.
    EXPECT_EQ(Starting(call, "gl EP").size(), 120u);
  }
  EngDeletePath(path);
  DeleteBrush(black);
  DeleteClip(clip);
}

// An open figure ends with "PU"; a second figure closes the first sub-polygon and moves
// with the pen up.
TEST_F(VectorPathTest, OpenAndClosedFiguresOfOnePolygon) {
  Begin();
  PATHOBJ* path = Polyline({{10, 10}, {50, 10}, {50, 60}});
  PathAddPolygon(path, {Fx(100, 100), Fx(140, 100), Fx(120, 130)});
  BRUSHOBJ* black = Solid(0);
  size_t call = Draw([&] { EXPECT_TRUE(Stroke(path, black, Cosmetic())); });
  End();
  ExpectCleanJob();
  // The second figure has no command for its move: the single PE after PM1 carries both the pen-up
  // move and the lines.
  EXPECT_THAT(TextsOf(call), ElementsAre("%1B", "gl PW0.08467", "gl PE", "gl PM0", "gl PE", "gl PU", "gl PM1", "gl PE",
                                         "gl PM2", "gl EP"));
  ASSERT_EQ(PolygonsOf(call).size(), 1u);
  EXPECT_EQ(PolygonsOf(call)[0].figures, FiguresOfPath(path)) << Describe(PolygonsOf(call)[0].figures);
  EngDeletePath(path);
  DeleteBrush(black);
}

TEST_F(VectorPathTest, CosmeticLineAt1200DpiIsRaisedToFourDots) {
  Use({.resolution = 1200});
  Begin();
  PATHOBJ* path = Polyline({{0, 0}, {100, 0}});
  BRUSHOBJ* black = Solid(0);
  size_t call = Draw([&] { EXPECT_TRUE(Stroke(path, black, Cosmetic(1))); });
  End();
  ExpectCleanJob();
  // Four dots at 1200 dpi are 4 * 25.4 / 1200 = 0.08467 mm, the same width as two dots at 600 dpi.
  EXPECT_THAT(Starting(call, "gl PW"), ElementsAre("gl PW0.08467"));
  EngDeletePath(path);
  DeleteBrush(black);
}

// The same attributes twice: a monochrome job writes the width and the line type once, a
// colour job the width at every stroke.
TEST_F(VectorPathTest, RepeatedAttributesAreWrittenOnce) {
  FLOAT_LONG styles[2];
  styles[0].l = 5;
  styles[1].l = 3;
  LINEATTRS dashed = Cosmetic();
  dashed.fl = LA_STYLED;
  dashed.cstyle = 2;
  // The attributes point at the local array, which therefore has to outlive both strokes.
  dashed.pstyle = styles;
  for (SHORT color : {DMCOLOR_MONOCHROME, DMCOLOR_COLOR}) {
    SCOPED_TRACE(color);
    Use({});
    Settings().pub.dmColor = color;
    // Calls of the previous round belong to another job, so they are dropped before the numbering
    // starts again.
    calls_.clear();
    Begin();
    PATHOBJ* path = Polyline({{10, 10}, {200, 10}, {200, 90}});
    BRUSHOBJ* black = Solid(0);
    size_t first = Draw([&] { EXPECT_TRUE(Stroke(path, black, dashed)); });
    size_t second = Draw([&] { EXPECT_TRUE(Stroke(path, black, dashed)); });
    End();
    ExpectCleanJob();
    EXPECT_THAT(Starting(first, "gl PW"), ElementsAre("gl PW0.08467"));
    // The two lengths 5 and 3 are written twice over, as SendUserLineType does for a pair.
    EXPECT_THAT(Starting(first, "gl UL"), ElementsAre("gl UL8,5,3,5,3"));
    EXPECT_THAT(Starting(first, "gl LT"), ElementsAre("gl LT8,6,1"));
    EXPECT_THAT(Starting(second, "gl UL"), ElementsAre());
    EXPECT_THAT(Starting(second, "gl LT"), ElementsAre());
    EXPECT_EQ(Starting(second, "gl PW").size(), color == DMCOLOR_COLOR ? 1u : 0u);
    if (color == DMCOLOR_MONOCHROME) {
      // No %1B either: the first stroke left the printer in HP-GL/2, and the second goes straight
      // to its points.
      EXPECT_THAT(TextsOf(second), ElementsAre("gl PE", "gl PM0", "gl PE", "gl PU", "gl PM2", "gl EP"));
    }
    EngDeletePath(path);
    DeleteBrush(black);
  }
}

// Joins, caps and the miter limit of geometric pens, each written when it changes; a
// miter limit below 1 counts as 1.
TEST_F(VectorPathTest, JoinCapAndMiterTables) {
  // The rows are drawn in order in one job, and a row lists what differs from the row before. LA
  // takes pairs of kind and value, where 1 is the line end, 2 the join and 3 the miter limit. The
  // second row leaves out the limit because it is still 10. The last changes the cap alone, as its
  // limit of 1 equals the 0.5 that was raised to 1. In the first row HP-GL/2 writes no pair for
  // the round cap, while PCL XL does write it.
  const struct {
    ULONG join, cap;
    FLOATL miter;
    std::vector<std::string> hpgl, xl;
  } strokes[] = {
      {JOIN_ROUND, ENDCAP_ROUND, 10, {"gl LA2,4,3,10"}, {"72 48=1", "71 47=1", "73 49=10"}},
      {JOIN_BEVEL, ENDCAP_SQUARE, 10, {"gl LA2,5,1,2"}, {"72 48=2", "71 47=2"}},
      {JOIN_MITER, ENDCAP_BUTT, 0.5f, {"gl LA2,1,1,1,3,1"}, {"72 48=0", "71 47=0", "73 49=1"}},
      {JOIN_MITER, ENDCAP_BUTT, 0.5f, {}, {}},
      {JOIN_MITER, ENDCAP_ROUND, 1, {"gl LA1,4"}, {"71 47=1"}},
  };
  for (BYTE language : {kLanguagePcl5, kLanguagePclXl}) {
    SCOPED_TRACE(int(language));
    Use({.language = language});
    // The checks below use k both as table row and as call number, so the calls of each language
    // have to start at 0.
    calls_.clear();
    Begin();
    PATHOBJ* path = Polyline({{10, 10}, {200, 10}, {200, 90}});
    BRUSHOBJ* black = Solid(0);
    for (const auto& s : strokes)
      Draw([&] { EXPECT_TRUE(Stroke(path, black, Geometric(10, s.join, s.cap, s.miter))); });
    End();
    ExpectCleanJob();
    for (size_t k = 0; k < std::size(strokes); ++k) {
      SCOPED_TRACE(k);
      if (language == kLanguagePcl5) {
        EXPECT_EQ(Starting(k, "gl LA"), strokes[k].hpgl);
        // The width 10 in millimetres, once.
        EXPECT_EQ(Starting(k, "gl PW"), k ? std::vector<std::string>{} : std::vector<std::string>{"gl PW0.42333"});
      } else {
        std::vector<std::string> attributes;
        // Join, cap and miter limit are gathered in the order they were written, so the comparison
        // also fixes their order.
        for (const std::string& t : TextsOf(k))
          if (t.rfind("72 ", 0) == 0 || t.rfind("71 ", 0) == 0 || t.rfind("73 ", 0) == 0) attributes.push_back(t);
        EXPECT_EQ(attributes, strokes[k].xl);
        // The width is the same in all rows, so it is expected at the first stroke and not again.
        EXPECT_EQ(Starting(k, "7A ").size(), k ? 0u : 1u);
      }
    }
    EngDeletePath(path);
    DeleteBrush(black);
  }
}

// A geometric width goes through the transform: the length of the transformed (0, w).
TEST_F(VectorPathTest, GeometricWidthThroughTheTransform) {
  UseXl();
  Begin();
  PATHOBJ* path = Polyline({{10, 10}, {200, 10}});
  BRUSHOBJ* black = Solid(0);
  // The point (0, 10) goes to (3 * 10, 4 * 10) = (30, 40), whose length is 50. Taking (10, 0)
  // instead would give 20, so the matrix tells the two axes apart.
  XFORMOBJ* xform = standin::engine::CreateXform(XFORML{2, 0, 3, 4, 0, 0});
  size_t call = Draw([&] { EXPECT_TRUE(Stroke(path, black, Geometric(10), nullptr, xform)); });
  End();
  ExpectCleanJob();
  EXPECT_THAT(Starting(call, "7A"), ElementsAre("7A 4B=50"));  // |(30, 40)|
  standin::engine::DeleteXform(xform);
  EngDeletePath(path);
  DeleteBrush(black);
}

// A Bezier batch whose points are not whole triples fails the call with 87; HP-GL/2
// closes the open command before it leaves polygon mode, so the job still reads.
TEST_F(VectorPathTest, BezierBatchOfIncompleteTriples) {
  for (BYTE language : {kLanguagePcl5, kLanguagePclXl}) {
    SCOPED_TRACE(int(language));
    Use({.language = language});
    calls_.clear();
    Begin();
    PATHOBJ* path = CreatePath();
    PathMoveTo(path, Fx(10, 10));
    // Four points are one whole triple and one left over. The engine helper accepts the batch as
    // it is, so the driver is the one to refuse it.
    const POINTFIX four[] = {Fx(20, 0), Fx(30, 0), Fx(40, 10), Fx(50, 20)};
    ASSERT_TRUE(standin::engine::PathFaultyBezierTo(path, four, 4));
    BRUSHOBJ* black = Solid(0);
    size_t call = Draw([&] {
      // The error is cleared first, so that the value read after the stroke comes from this call
      // and not from an earlier one.
      EngSetLastError(0);
      EXPECT_FALSE(Stroke(path, black, Cosmetic()));
      EXPECT_EQ(EngGetLastError(), ULONG(ERROR_INVALID_PARAMETER));
    });
    End();
    ExpectCleanJob();
    if (language == kLanguagePcl5) {
      // Just the tail is compared, since width and mode commands come before it. It ends at PM2:
      // the polygon is closed off, but no EP draws it.
      std::vector<std::string> texts = TextsOf(call);
      EXPECT_THAT(std::vector<std::string>(texts.end() - 4, texts.end()),
                  ElementsAre("gl PE", "gl PM0", "gl PE", "gl PM2"));
    }
    EngDeletePath(path);
    DeleteBrush(black);
  }
}

TEST_F(VectorPathTest, StrokeAndFillInPcl5FillsThenEdges) {
  Begin();
  PATHOBJ* path = Polygon({{10, 10}, {90, 10}, {50, 80}});
  BRUSHOBJ* black = Solid(0);
  BRUSHOBJ* gray = Solid(0x808080);
  // The polygon is sent once and stays in the buffer, so FP fills it and EP edges it without a
  // second set of points. Fill type and pen width are each set before the command that uses them,
  // and the winding mode appears as the 1 of FP1.
  size_t call = Draw([&] { EXPECT_TRUE(StrokeAndFill(path, black, Cosmetic(), gray, nullptr, FP_WINDINGMODE)); });
  End();
  ExpectCleanJob();
  EXPECT_THAT(TextsOf(call), ElementsAre("%1B", "gl FT9,128", "gl PE", "gl PM0", "gl PE", "gl PM2", "gl FP1",
                                         "gl PW0.08467", "gl EP"));
  EngDeletePath(path);
  DeleteBrush(black);
  DeleteBrush(gray);
}

// PCL XL: a stroke has no brush, a fill no pen; a stroke-and-fill paints once, and a side
// without a brush is made null so that no earlier source paints it.
TEST_F(VectorPathTest, PclXlSourcesOfTheThreeCalls) {
  UseXl();
  Begin();
  PATHOBJ* path = Polygon({{10, 10}, {90, 10}, {50, 80}});
  BRUSHOBJ* black = Solid(0);
  BRUSHOBJ* gray = Solid(0x808080);
  // The first call also writes the raster operation 240 and the fill mode. Both stay in force, so
  // the next two calls are expected without them, and drawing in another order would move these
  // commands to another call.
  size_t fill = Draw([&] { EXPECT_TRUE(Fill(path, gray)); });
  size_t stroke = Draw([&] { EXPECT_TRUE(Stroke(path, black, Cosmetic())); });
  size_t both = Draw([&] { EXPECT_TRUE(StrokeAndFill(path, nullptr, Cosmetic(), gray)); });
  End();
  ExpectCleanJob();
  EXPECT_THAT(TextsOf(fill), ElementsAre("7B 2C=240", "79 05=0", "63 09=128", "6E 46=1", "85", "6B 4C=10,10",
                                         "9B 4D=2 50=3 +8", "84", "86"));
  // In the stroke 63 04=0 takes away the gray brush the fill had set; without it the triangle
  // would be filled as well. The last call does the reverse, setting the brush and nulling the pen
  // with 79 05=0.
  EXPECT_THAT(TextsOf(stroke),
              ElementsAre("63 04=0", "79 09=0", "7A 4B=2", "85", "6B 4C=10,10", "9B 4D=2 50=3 +8", "84", "86"));
  EXPECT_THAT(TextsOf(both), ElementsAre("63 09=128", "79 05=0", "85", "6B 4C=10,10", "9B 4D=2 50=3 +8", "84", "86"));
  EXPECT_EQ(PaintedPaths().size(), 3u);
  EngDeletePath(path);
  DeleteBrush(black);
  DeleteBrush(gray);
}

// PCL XL keeps its clip path: a rectangle clip by its bounds, a complex one by its unique
// id; a converted job sets it again at every call.
TEST_F(VectorPathTest, PclXlClipIsReusedWhileTheSame) {
  for (bool converted : {false, true}) {
    SCOPED_TRACE(converted);
    UseXl();
    // The setting has to be in place before Begin, which builds the device record from it; the
    // assertion on convertedJob checks that it arrived.
    if (converted) Settings().priv.pdConvertedJob = 0x80;
    calls_.clear();
    Begin();
    ASSERT_EQ(Pdev()->convertedJob, converted ? 1 : 0);
    PATHOBJ* path = Polygon({{10, 10}, {90, 10}, {50, 80}});
    BRUSHOBJ* black = Solid(0);
    // Two objects with equal bounds show that a rectangle clip is compared by its values, while
    // the complex clips further down are told apart by object.
    CLIPOBJ* rect1 = CreateClip(RECTL{0, 0, 100, 100});
    CLIPOBJ* rect2 = CreateClip(RECTL{0, 0, 100, 100});
    CLIPOBJ* complexA = CreateClip(std::vector<RECTL>{{0, 0, 50, 50}, {60, 60, 90, 90}});
    CLIPOBJ* complexB = CreateClip(std::vector<RECTL>{{0, 0, 40, 50}, {60, 60, 90, 90}});
    CLIPOBJ* trivial = standin::engine::CreateTrivialClip();
    for (CLIPOBJ* clip : {rect1, rect2, complexA, complexA, complexB, trivial})
      Draw([&] { EXPECT_TRUE(Stroke(path, black, Cosmetic(), clip)); });
    End();
    ExpectCleanJob();
    auto count = [&](size_t call, BYTE op) {
      size_t n = 0;
      for (const JobItem* item : ItemsOf(call)) n += item->kind == Kind::kXl && item->xl.op == op;
      return n;
    };
    // Expected counts for rect1, rect2, complexA, complexA, complexB, trivial. The repeats, at 1
    // and 3, write nothing. A new complex clip first goes back to the page and then sets its own
    // path, and the trivial clip just goes back to the page.
    const size_t set[] = {1, 0, 1, 0, 1, 0};
    const size_t reset[] = {0, 0, 1, 0, 1, 1};
    for (size_t k = 0; k < 6; ++k) {
      SCOPED_TRACE(testing::Message() << k << ": " << testing::PrintToString(TextsOf(k)));
      // In a converted job the five calls with a clip set it every time, including the repeats.
      EXPECT_EQ(count(k, kSetClipReplace), converted && k < 5 ? 1u : set[k]);
      // The first call has no earlier clip to remove, so even a converted job starts without a
      // reset.
      EXPECT_EQ(count(k, kSetClipToPage), converted && k > 0 ? 1u : reset[k]);
    }
    // The complex clip's path is its region's rectangles.
    std::vector<XlPath> clips;
    for (const XlPath& p : graphics_.xlPaths)
      if (p.usedBy == kSetClipReplace) clips.push_back(p);
    ASSERT_EQ(clips.size(), converted ? 5u : 3u);
    // Converted, the clips are rect1, rect2, complexA, complexA, complexB, so complexA is at 2;
    // otherwise the repeats are missing and it is at 1. Its two rectangles make two figures.
    EXPECT_EQ(clips[converted ? 2 : 1].figures.size(), 2u);
    EngDeletePath(path);
    DeleteBrush(black);
    for (CLIPOBJ* clip : {rect1, rect2, complexA, complexB, trivial}) DeleteClip(clip);
  }
}

TEST_F(VectorPathTest, PclXlFillModeIsWrittenWhenItChanges) {
  UseXl();
  Begin();
  PATHOBJ* path = Polygon({{10, 10}, {90, 10}, {50, 80}});
  BRUSHOBJ* black = Solid(0);
  // The pairs show both sides: the second of a pair repeats the mode and writes nothing. Alternate
  // is sent as 1 and winding as 0.
  for (FLONG mode : {FP_ALTERNATEMODE, FP_ALTERNATEMODE, FP_WINDINGMODE, FP_WINDINGMODE})
    Draw([&] { EXPECT_TRUE(Fill(path, black, nullptr, mode)); });
  End();
  ExpectCleanJob();
  EXPECT_THAT(Starting(0, "6E"), ElementsAre("6E 46=1"));
  EXPECT_THAT(Starting(1, "6E"), ElementsAre());
  EXPECT_THAT(Starting(2, "6E"), ElementsAre("6E 46=0"));
  EXPECT_THAT(Starting(3, "6E"), ElementsAre());
  EngDeletePath(path);
  DeleteBrush(black);
}

TEST_F(VectorPathTest, PclXlNoOpMixWritesNothing) {
  UseXl();
  Begin();
  PATHOBJ* path = Polygon({{10, 10}, {90, 10}, {50, 80}});
  BRUSHOBJ* black = Solid(0);
  // A MIX holds the foreground operation in its low byte and the background one in the next, so
  // both are set to R2_NOP. The calls still report success, but not even a pen or clip change
  // reaches the job.
  constexpr MIX kNoOp = R2_NOP | R2_NOP << 8;
  size_t stroke = Draw([&] { EXPECT_TRUE(Stroke(path, black, Cosmetic(), nullptr, nullptr, kNoOp)); });
  size_t both = Draw([&] { EXPECT_TRUE(StrokeAndFill(path, black, Cosmetic(), black, nullptr, 0, kNoOp)); });
  End();
  ExpectCleanJob();
  EXPECT_THAT(TextsOf(stroke), ElementsAre());
  EXPECT_THAT(TextsOf(both), ElementsAre());
  EngDeletePath(path);
  DeleteBrush(black);
}

// Every path comes back from the job with the document's points in dots: Beziers, many
// batches, open and closed figures, lines after curves.
TEST_F(VectorPathTest, PathsKeepTheirPoints) {
  // The same path objects are drawn in both languages and compared after each job, so they are
  // deleted once, after the loop.
  std::vector<PATHOBJ*> paths;
  PATHOBJ* ellipse = CreatePath();
  PathAddEllipse(ellipse, RECTFX{Fx(100, 100).x, Fx(100, 100).y, Fx(700, 400).x, Fx(700, 400).y});
  paths.push_back(ellipse);
  std::vector<POINTFIX> star;
  // 37 and 400 have no common factor, so the 250 x values all differ and no point occurs twice; a
  // lost or repeated point at a batch boundary shows up in the comparison.
  for (int k = 0; k < 250; ++k) star.push_back(Fx(1000 + (k * 37) % 400, 1000 + (k * 91) % 300));
  PATHOBJ* many = CreatePath();
  PathAddPolygon(many, star);
  paths.push_back(many);
  PATHOBJ* mixed = CreatePath();
  PathMoveTo(mixed, Fx(50, 50));
  const POINTFIX lines[] = {Fx(80, 50), Fx(80, 90)};
  // Six points are two whole triples, so one call adds two curves that run on from each other.
  const POINTFIX curve[] = {Fx(90, 100), Fx(110, 100), Fx(120, 90), Fx(130, 80), Fx(140, 70), Fx(150, 60)};
  const POINTFIX back[] = {Fx(160, 60), Fx(160, 120)};
  PathLineTo(mixed, lines, 2);
  PathBezierTo(mixed, curve, 6);
  PathLineTo(mixed, back, 2);
  PathCloseFigure(mixed);
  // The move starts a second figure that is left open, so one path holds a closed and an open one.
  PathMoveTo(mixed, Fx(300, 300));
  PathLineTo(mixed, lines, 2);
  paths.push_back(mixed);
  for (BYTE language : {kLanguagePcl5, kLanguagePclXl}) {
    SCOPED_TRACE(int(language));
    Use({.language = language});
    calls_.clear();
    Begin();
    BRUSHOBJ* black = Solid(0);
    for (PATHOBJ* path : paths) Draw([&] { EXPECT_TRUE(Fill(path, black)); });
    End();
    ExpectCleanJob();
    for (size_t k = 0; k < paths.size(); ++k) {
      SCOPED_TRACE(k);
      std::vector<Figure> expected = FiguresOfPath(paths[k]);
      if (language == kLanguagePcl5) {
        ASSERT_EQ(PolygonsOf(k).size(), 1u);
        EXPECT_EQ(PolygonsOf(k)[0].figures, expected) << Describe(PolygonsOf(k)[0].figures);
      } else {
        // All paths are painted in one job, so the count is checked before k is used as an index.
        ASSERT_EQ(PaintedPaths().size(), paths.size());
        EXPECT_EQ(PaintedPaths()[k].figures, expected) << Describe(PaintedPaths()[k].figures);
      }
    }
    DeleteBrush(black);
  }
  for (PATHOBJ* path : paths) EngDeletePath(path);
}

// Points of 32,768 dots or more keep their low 16 bits: wrong places, a job that reads.
TEST_F(VectorPathTest, PointsPastSixteenBitsWrapButTheJobReads) {
  for (BYTE language : {kLanguagePcl5, kLanguagePclXl}) {
    SCOPED_TRACE(int(language));
    Use({.language = language});
    calls_.clear();
    Begin();
    // In 16 bits 40000 becomes 40000 - 65536 = -25536, and 70000 becomes 4464.
    PATHOBJ* path = Polygon({{40000, 100}, {40100, 100}, {40100, 70000}});
    BRUSHOBJ* black = Solid(0);
    size_t call = Draw([&] { EXPECT_TRUE(Fill(path, black)); });
    End();
    ExpectCleanJob();
    // An empty result is turned into an empty list, so that a missing polygon fails the size check
    // below instead of being indexed.
    std::vector<Figure> figures = language == kLanguagePcl5
                                      ? (PolygonsOf(call).empty() ? std::vector<Figure>{} : PolygonsOf(call)[0].figures)
                                      : (PaintedPaths().empty() ? std::vector<Figure>{} : PaintedPaths()[0].figures);
    ASSERT_EQ(figures.size(), 1u);
    EXPECT_EQ(figures[0].start, (Point{int16_t(40000), 100}));
    EngDeletePath(path);
    DeleteBrush(black);
  }
}

}  // namespace
}  // namespace zbtest

namespace zbtest {
namespace {

// The application's pen sizes everything: a style array longer than PCL XL's arrays and
// a width past the pen width's 16 bits are written within their fields.
TEST_F(VectorPathTest, PclXlLongStyleArrayAndWideWidth) {
  UseXl();
  Begin();
  PATHOBJ* path = Polyline({{10, 10}, {200, 10}});
  BRUSHOBJ* black = Solid(0);
  // 70000 entries are more than a 16-bit count can hold, so the array is expected to be cut at
  // 65535. The lengths run 1, 2, 3, 4, 5 and start over.
  std::vector<FLOAT_LONG> styles(70000);
  for (size_t i = 0; i < styles.size(); ++i) styles[i].l = LONG(1 + i % 5);
  LINEATTRS dashed = Cosmetic(1);
  dashed.fl = LA_STYLED;
  dashed.cstyle = ULONG(styles.size());
  // The attributes borrow the vector's memory, so it must not be resized or destroyed before the
  // stroke.
  dashed.pstyle = styles.data();
  size_t styled = Draw([&] { EXPECT_TRUE(Stroke(path, black, dashed)); });
  size_t wide = Draw([&] { EXPECT_TRUE(Stroke(path, black, Geometric(1e6f))); });
  End();
  ExpectCleanJob();
  const XlOperation* dash = nullptr;
  for (const JobItem* item : ItemsOf(styled))
    if (item->kind == Kind::kXl && item->xl.op == 0x70) dash = &item->xl;
  ASSERT_NE(dash, nullptr);
  const XlAttribute* entries = dash->Find(0x4A);
  ASSERT_NE(entries, nullptr);
  ASSERT_EQ(entries->value.numbers.size(), 65535u);
  // Entry 6 has the length 1 + 6 % 5 = 2, the same as the second entry, and one unit is 600 / 50 =
  // 12 dots, which gives 24.
  EXPECT_EQ(entries->value.numbers[6], 2 * 12);  // the second entry, in 1/50 inch at 600 dpi
  // A width of 1,000,000 dots is held at the largest 16-bit value rather than wrapped.
  EXPECT_THAT(Starting(wide, "7A"), ElementsAre("7A 4B=65535"));
  EngDeletePath(path);
  DeleteBrush(black);
}

}  // namespace
}  // namespace zbtest
