// The engine objects a driver reads: clip enumeration in every direction and batch size,
// the clip's outline and its unique id; path batches; brush realization by kind, once per
// brush, the mono pre-realization and tiling at a brush origin; translations and
// transforms.
#include "engine_fixture.h"

#include <cstring>

using namespace standin::engine;

namespace zbtest {
namespace {

// Builds clips, paths, brushes, translations and transforms through the engine's create calls,
// reads them back through the calls a driver makes, and compares the answers with fixed values.
// The clip tests gather rectangles through Enumerate, and Names turns such a list into text so
// that its order can be compared. The brush tests use Calls(), which both records what the driver
// was asked and sets how it answers. Each test deletes the clips, paths, brushes, translations and
// transforms it made.
class ObjectsTest : public EngineTest {};

// Restarts the enumeration and collects its batches until the engine reports no more. The last
// expectation in the loop guards the word just after the byte count: with 804 bytes that is
// buffer[201], which must keep its fill value. The two extra words in the buffer keep that index
// valid for small counts too.
std::vector<RECTL> Enumerate(CLIPOBJ* clip, ULONG direction, ULONG bytes) {
  std::vector<RECTL> out;
  std::vector<ULONG> buffer(bytes / 4 + 2, 0xCDCDCDCD);
  CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, direction, 1000);
  BOOL more;
  // Bounds the loop, so an enumeration that keeps promising more fails a test instead of hanging
  // it.
  int guard = 0;
  do {
    more = CLIPOBJ_bEnum(clip, bytes, buffer.data());
    auto* e = reinterpret_cast<ENUMRECTS*>(buffer.data());
    // A batch takes 4 bytes for the count and 16 for each rectangle.
    EXPECT_LE(sizeof(ULONG) + e->c * sizeof(RECTL), bytes);
    for (ULONG i = 0; i < e->c; ++i) out.push_back(e->arcl[i]);
    EXPECT_EQ(buffer[bytes / 4], 0xCDCDCDCDu) << "written past the byte count";
  } while (more && ++guard < 10000);
  return out;
}

// Writes only the left and top of each rectangle, with a space after each pair, so expected
// strings must end in a space too.
std::string Names(const std::vector<RECTL>& rects) {
  std::string s;
  for (const RECTL& r : rects) s += std::to_string(r.left) + "," + std::to_string(r.top) + " ";
  return s;
}

TEST_F(ObjectsTest, ClipRegionsEnumerateInTheAskedOrder) {
  // Two bands: [0,10) with two spans, [10,20) with one; overlapping input is merged.
  CLIPOBJ* clip = CreateClip(std::vector<RECTL>{{0, 0, 10, 10}, {5, 0, 10, 10}, {20, 0, 30, 10}, {0, 10, 30, 20}});
  // Three rectangles remain after merging, because {5, 0, 10, 10} lies inside the first one.
  EXPECT_EQ(clip->iDComplexity, DC_COMPLEX);
  EXPECT_EQ(clip->rclBounds.right, 30);
  // Left or right sets the order of spans within a band, and up or down the order of the bands.
  // CD_LEFTUP therefore gives the lower band first, then the upper band's spans from the right.
  struct {
    ULONG direction;
    const char* order;
  } cases[] = {{CD_RIGHTDOWN, "0,0 20,0 0,10 "}, {CD_LEFTDOWN, "20,0 0,0 0,10 "},
               {CD_RIGHTUP, "0,10 0,0 20,0 "},  {CD_LEFTUP, "0,10 20,0 0,0 "},
               {CD_ANY, "0,0 20,0 0,10 "}};
  for (auto& c : cases) EXPECT_EQ(Names(Enumerate(clip, c.direction, 804)), c.order) << c.direction;
  // An unknown direction starts nothing.
  EXPECT_EQ(CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, 9, 100), 0u);
  // Five words are 20 bytes, room for the count and one rectangle, so the empty answer is not due
  // to a lack of space.
  ULONG buffer[5] = {0};
  EXPECT_FALSE(CLIPOBJ_bEnum(clip, sizeof buffer, buffer));
  EXPECT_EQ(buffer[0], 0u);
  DeleteClip(clip);
}

TEST_F(ObjectsTest, ClipBatchesFitTheByteCount) {
  std::vector<RECTL> many;
  // Each rectangle is one row high with an empty row after it, so neighbours cannot merge and the
  // region keeps all 120.
  for (LONG i = 0; i < 120; ++i) many.push_back(RECTL{0, i * 2, 5, i * 2 + 1});
  CLIPOBJ* clip = CreateClip(many);
  // 804 bytes hold 50 rectangles.
  std::vector<ULONG> buffer(201);
  ASSERT_EQ(CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_RIGHTDOWN, 200), 120u);
  EXPECT_TRUE(CLIPOBJ_bEnum(clip, 804, buffer.data()));
  EXPECT_EQ(buffer[0], 50u);
  // The last argument limits the count: 120 rectangles exceed 100, so the call returns all ones
  // instead of a total. With the limit of 200 above it returned 120.
  EXPECT_EQ(CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_RIGHTDOWN, 100), 0xFFFFFFFFu);
  // The smallest useful batch is 20 bytes, the count plus one rectangle; 19 bytes yield nothing.
  // 1000 bytes hold 62 rectangles, as (1000 - 4) / 16 is rounded down.
  for (ULONG bytes : {4u, 19u, 20u, 804u, 1000u}) EXPECT_EQ(Enumerate(clip, CD_ANY, bytes).size(), bytes < 20 ? 0u : 120u);
  // Three bytes cannot hold even the count.
  EXPECT_FALSE(CLIPOBJ_bEnum(clip, 3, buffer.data()));
  DeleteClip(clip);
}

TEST_F(ObjectsTest, ClipOutlineAndUniqueId) {
  CLIPOBJ* clip = CreateClip(std::vector<RECTL>{{0, 0, 10, 10}, {20, 0, 30, 10}});
  ULONG first = clip->iUniq;
  SetClipRegion(clip, {{20, 0, 30, 10}, {0, 0, 10, 10}});  // the same region
  EXPECT_EQ(clip->iUniq, first);
  // One more row on the first rectangle makes a different region, so the id has to change. The
  // order of the list alone, as above, must not change it.
  SetClipRegion(clip, {{0, 0, 10, 11}, {20, 0, 30, 10}});
  EXPECT_NE(clip->iUniq, first);
  // The outline is a path of its own, which the caller deletes with EngDeletePath.
  PATHOBJ* outline = CLIPOBJ_ppoGetPath(clip);
  ASSERT_NE(outline, nullptr);
  RECTFX bounds;
  PATHOBJ_vGetBounds(outline, &bounds);
  EXPECT_EQ(bounds.xLeft, 0);
  // Path coordinates have four fraction bits, so pixel 30 is 480.
  EXPECT_EQ(bounds.xRight, 30 * 16);
  EXPECT_EQ(bounds.yBottom, 11 * 16);
  // Filled, the outline covers the region.
  SURFOBJ* so = Bitmap(BMF_1BPP, 40, 20);
  Fill(so, 1);
  BRUSHOBJ* black = CreateSolidBrush(so, 0);
  ASSERT_TRUE(EngFillPath(so, outline, nullptr, black, nullptr, 0x0D0D, FP_WINDINGMODE));
  EXPECT_EQ(CountSet(so, 0), 10 * 11 + 10 * 10);
  DeleteBrush(black);
  EngDeletePath(outline);
  DeleteClip(clip);
}

TEST_F(ObjectsTest, PathBatchesKeepBezierTriplesWhole) {
  PATHOBJ* path = CreatePath();
  PathMoveTo(path, Fx(0, 0));
  std::vector<POINTFIX> beziers;
  for (int i = 0; i < 150; ++i) beziers.push_back(Fx(i, i % 7));
  PathBezierTo(path, beziers.data(), ULONG(beziers.size()));
  POINTFIX line = Fx(3, 3);
  PathLineTo(path, &line, 1);
  PathCloseFigure(path);
  PathMoveTo(path, Fx(50, 50));  // a figure of one point
  EXPECT_TRUE(path->fl & PO_BEZIERS);
  // 150 control points make 50 curves, and the line counts as one more. The moves add nothing.
  EXPECT_EQ(path->cCurves, 51u);
  PATHOBJ_vEnumStart(path);
  PATHDATA data;
  std::vector<std::pair<FLONG, ULONG>> batches;
  BOOL more;
  do {
    more = PATHOBJ_bEnum(path, &data);
    batches.push_back({data.flags, data.count});
    if (data.flags & PD_BEZIERS) {
      // The figure's start point comes on top of the triples: the first batch has 100 points,
      // which is 1 + 33 * 3.
      EXPECT_EQ((data.count - (data.flags & PD_BEGINSUBPATH ? 1 : 0)) % 3, 0u);
    }
  } while (more);
  ASSERT_EQ(batches.size(), 4u);
  EXPECT_EQ(batches[0], std::make_pair(FLONG(PD_BEGINSUBPATH | PD_RESETSTYLE | PD_BEZIERS), 100u));
  // 99 of the 150 control points went out in the first batch, so 51 remain. The flags no longer
  // include the begin, as the figure continues.
  EXPECT_EQ(batches[1], std::make_pair(FLONG(PD_BEZIERS), 51u));
  EXPECT_EQ(batches[2], std::make_pair(FLONG(PD_ENDSUBPATH | PD_CLOSEFIGURE), 1u));
  // A lone move still makes a batch that both begins and ends its figure, but it is not closed.
  EXPECT_EQ(batches[3], std::make_pair(FLONG(PD_BEGINSUBPATH | PD_RESETSTYLE | PD_ENDSUBPATH), 1u));
  EngDeletePath(path);
}

TEST_F(ObjectsTest, BrushRealizationByKindOncePerBrush) {
  UseMonoDevice(false);
  SURFOBJ* target = DeviceBitmap(BMF_24BPP, 16, 16);
  BRUSHOBJ* hatch = CreateHatchBrush(target, HS_CROSS, 0x0000FF, 0x00FF00);
  // All ones marks a brush that has no single colour.
  EXPECT_EQ(hatch->iSolidColor, 0xFFFFFFFFu);
  EXPECT_EQ(Calls().realize.size(), 0u);  // realized only when asked
  void* r = BRUSHOBJ_pvGetRbrush(hatch);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(hatch), r);
  ASSERT_EQ(Calls().realize.size(), 1u);
  const auto& h = Calls().realize[0];
  EXPECT_EQ(h.hatch, HS_CROSS);
  EXPECT_EQ(h.patternSize.cx, 8);
  EXPECT_EQ(h.patternFormat, ULONG(BMF_1BPP));
  EXPECT_EQ(h.patternBits, (std::vector<BYTE>{0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08}));
  EXPECT_EQ(h.xlate, (std::vector<ULONG>{0x00FF00, 0x0000FF}));  // index 0 background, 1 foreground
  // A pattern: its own bitmap and translation, a hatch value outside 0 to 5.
  SURFOBJ* pattern = Bitmap(BMF_8BPP, 4, 4);
  XLATEOBJ* xlate = CreateXlate({0x111111, 0x222222});
  BRUSHOBJ* patterned = CreatePatternBrush(target, pattern, xlate);
  BRUSHOBJ_pvGetRbrush(patterned);
  ASSERT_EQ(Calls().realize.size(), 2u);
  // The driver tells the kinds apart by this value: 0 to 5 is a hatch style, RB_DITHERCOLOR with a
  // colour in the low bits asks for a dither, and other values mean a pattern.
  EXPECT_GT(Calls().realize[1].hatch, 5u);
  EXPECT_EQ(Calls().realize[1].hatch & RB_DITHERCOLOR, 0u);
  EXPECT_EQ(Calls().realize[1].patternFormat, ULONG(BMF_8BPP));
  EXPECT_EQ(Calls().realize[1].xlate[1], 0x222222u);
  // A solid colour: asked for its dither.
  BRUSHOBJ* solid = CreateSolidBrush(target, 0x808080);
  EXPECT_EQ(Calls().realize.size(), 2u);  // not ahead of time on an RGB palette
  BRUSHOBJ_pvGetRbrush(solid);
  EXPECT_EQ(Calls().realize.back().hatch, RB_DITHERCOLOR | 0x808080u);
  // A failed realization gives none, and is not tried again.
  Calls().realizeResult = FALSE;
  BRUSHOBJ* failed = CreateHatchBrush(target, HS_HORIZONTAL, 0, 0xFFFFFF);
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(failed), nullptr);
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(failed), nullptr);
  // The failure has to be remembered apart from the pointer, since a null pointer alone would look
  // like a brush not yet realized.
  EXPECT_EQ(DescribeBrush(failed).realizeCalls, 1u);
  for (BRUSHOBJ* b : {hatch, patterned, solid, failed}) DeleteBrush(b);
  DeleteXlate(xlate);
}

TEST_F(ObjectsTest, GrayOnTheTwoEntryPaletteArrivesRealizedWithItsColour) {
  SURFOBJ* band = DeviceBitmap(BMF_1BPP, 64, 8);
  BRUSHOBJ* gray = CreateSolidBrush(band, 0x808080);
  EXPECT_EQ(gray->iSolidColor, 0x808080u);
  ASSERT_NE(gray->pvRbrush, nullptr);
  ASSERT_EQ(Calls().realize.size(), 1u);
  EXPECT_EQ(Calls().realize[0].hatch, RB_DITHERCOLOR | 0x808080u);
  BRUSHOBJ* black = CreateSolidBrush(band, 0);
  // Black needs no dither on this palette, so nothing is realized for it.
  EXPECT_EQ(black->pvRbrush, nullptr);
  // Painted, the gray tiles the driver's dither cell (a checkerboard, bit set white).
  Fill(band, 0);
  RECTL rect{0, 0, 64, 8};
  ASSERT_TRUE(EngBitBlt(band, nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, gray, nullptr, 0xF0F0));
  // With the dither cell in place (0, 0) is white and (1, 0) black, and so on alternately over the
  // whole band.
  for (LONG y = 0; y < 8; ++y)
    for (LONG x = 0; x < 64; ++x) ASSERT_EQ(Pixel(band, x, y), ULONG((x + y + 1) & 1)) << x << "," << y;
  EXPECT_EQ(Calls().dithered.back(), 0x808080u);
  // A driver that does not dither: the nearest of black and white.
  Calls().ditherAnswer = DCR_SOLID;
  BRUSHOBJ* light = CreateSolidBrush(band, 0xC0C0C0);
  ASSERT_TRUE(EngBitBlt(band, nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, light, nullptr, 0xF0F0));
  // The band still held the checkerboard, so a count of 512 shows that the light gray turned its
  // black half white.
  EXPECT_EQ(CountSet(band, 1), 64 * 8);
  for (BRUSHOBJ* b : {gray, black, light}) DeleteBrush(b);
}

TEST_F(ObjectsTest, HatchTilesFromTheBrushOrigin) {
  SURFOBJ* so = Bitmap(BMF_1BPP, 16, 16);
  Fill(so, 1);
  BRUSHOBJ* hatch = CreateHatchBrush(nullptr, HS_HORIZONTAL, 0x000000, 0xFFFFFF);
  RECTL rect{0, 0, 16, 16};
  POINTL origin{0, 2};
  ASSERT_TRUE(EngBitBlt(so, nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, hatch, &origin, 0xF0F0));
  // The pattern's line is in its row 3. The origin moves it down by 2 to row 5, and it repeats 8
  // rows later at 13.
  for (LONG y = 0; y < 16; ++y) EXPECT_EQ(Pixel(so, 5, y), (y == 5 || y == 13) ? 0u : 1u) << y;
  DeleteBrush(hatch);
}

TEST_F(ObjectsTest, TranslationsAndTransforms) {
  XLATEOBJ* table = CreateXlate({0x0000FF, 0x00FF00});
  EXPECT_EQ(XLATEOBJ_iXlate(table, 1), 0x00FF00u);
  // An index past the end of the table gives 0.
  EXPECT_EQ(XLATEOBJ_iXlate(table, 7), 0u);
  XLATEOBJ* bgr = CreateDirectXlate(PAL_BGR);
  EXPECT_EQ(XLATEOBJ_iXlate(bgr, 0x0000FF), 0xFF0000u);  // blue in the first byte
  XLATEOBJ* fields = CreateDirectXlate(PAL_BITFIELDS, 0xF800, 0x07E0, 0x001F);
  // The full five-bit red field widens to a full byte, 31 to 255, and red goes to the low byte of
  // the colour.
  EXPECT_EQ(XLATEOBJ_iXlate(fields, 0xF800), 0x0000FFu);
  XFORMOBJ* xo = CreateXform(XFORML{2, 0, 0, 3, 10, 0});
  XFORML m;
  EXPECT_EQ(XFORMOBJ_iGetXform(xo, &m), ULONG(GX_SCALE));
  POINTL in{1, 1}, out;
  ASSERT_TRUE(XFORMOBJ_bApplyXform(xo, XF_LTOL, 1, &in, &out));
  // x is 1 * 2 + 10 and y is 1 * 3.
  EXPECT_EQ(out.x, 12);
  EXPECT_EQ(out.y, 3);
  ASSERT_TRUE(XFORMOBJ_bApplyXform(xo, XF_LTOFX, 1, &in, &out));
  EXPECT_EQ(out.x, 12 * 16);
  // Input and output are the same array here.
  ASSERT_TRUE(XFORMOBJ_bApplyXform(xo, XF_INV_LTOL, 1, &out, &out));
  FLOATOBJ_XFORM f;
  XFORMOBJ_iGetFloatObjXform(xo, &f);
  FLOATOBJ w = 2.5f;
  FLOATOBJ_Mul(&w, &f.eM22);
  // 2.5 * 3 is 7.5, and the conversion drops the fraction instead of rounding to 8.
  EXPECT_EQ(FLOATOBJ_GetLong(&w), 7);
  DeleteXlate(table);
  DeleteXlate(bgr);
  DeleteXlate(fields);
  DeleteXform(xo);
}

}  // namespace
}  // namespace zbtest
