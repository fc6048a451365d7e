// Banded pages: the page's calls are kept from the start-of-page event on and replayed
// once per band, translated by the band's origin and clipped to the band, with their
// PASSTHROUGH escapes, until DrvNextBand answers (-1, -1); such a page gets no
// DrvSendPage.
#include "gdi_fixture.h"

#include <win/kernel.h>

namespace zbtest {
namespace {

using recording::Call;
using recording::Event;

class BandingTest : public GdiTest {
 protected:
  void SetUp() override {
    GdiTest::SetUp();
    Device().bands = 3;  // 1000 rows in bands of 334
  }
};

TEST_F(BandingTest, EachCallIsReplayedPerBandTranslatedAndClipped) {
  HDC dc = CreateDc();
  ASSERT_TRUE(dc);
  DOCINFOW info{sizeof(DOCINFOW), u"Banded", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &info), 0);
  // Drawing of the start-of-page event belongs to the page too.
  events_->action = [](const Event& e, ULONG, PVOID, ULONG, PVOID) {
    if (e.event == DOCUMENTEVENT_STARTPAGE) {
      MoveToEx(e.dc, 400, 0, nullptr);
      LineTo(e.dc, 400, 1000);
    }
    return recording::kKeepResult;
  };
  ASSERT_GT(StartPage(dc), 0);
  events_->action = nullptr;
  SelectObject(dc, CreateHatchBrush(HS_CROSS, RGB(0, 0, 255)));
  EXPECT_TRUE(Rectangle(dc, 0, 0, 800, 1000));
  char data[] = {3, 0, 'a', 'b', 'c'};
  EXPECT_EQ(ExtEscape(dc, PASSTHROUGH, sizeof data, data, 0, nullptr), 3);
  TextOutW(dc, 100, 500, u"mid", 3);  // in the middle band only
  // Nothing reached the driver yet.
  EXPECT_TRUE(DrawingCalls().empty());
  EXPECT_TRUE(CallsOf(INDEX_DrvEscape).empty());
  ASSERT_GT(EndPage(dc), 0);
  DeleteObject(SelectObject(dc, GetStockObject(WHITE_BRUSH)));

  EXPECT_TRUE(CallsOf(INDEX_DrvSendPage).empty());
  ASSERT_EQ(CallsOf(INDEX_DrvStartBanding).size(), 1u);
  auto nexts = CallsOf(INDEX_DrvNextBand);
  ASSERT_EQ(nexts.size(), 3u);
  EXPECT_EQ(nexts[2]->bandOrigin.x, -1);
  auto strokes = CallsOf(INDEX_DrvStrokePath);
  auto shapes = CallsOf(INDEX_DrvStrokeAndFillPath);
  auto escapes = CallsOf(INDEX_DrvEscape);
  ASSERT_EQ(strokes.size(), 3u);
  ASSERT_EQ(shapes.size(), 3u);
  ASSERT_EQ(escapes.size(), 3u);
  EXPECT_EQ(CallsOf(INDEX_DrvTextOut).size(), 1u);
  for (int band = 0; band < 3; ++band) {
    SCOPED_TRACE(band);
    LONG top = band * 334;
    const Call& line = *strokes[size_t(band)];
    ASSERT_EQ(line.path.size(), 1u);
    EXPECT_EQ(line.path[0].points[0].y, -top * 16);
    EXPECT_EQ(line.path[0].points[1].y, (1000 - top) * 16);
    EXPECT_EQ(line.clipComplexity, DC_RECT);
    EXPECT_EQ(line.clipRects[0].bottom, band == 2 ? 1000 - 668 : 334);
    // Each run had attributes of its own (the driver raises the miter limit it gets).
    EXPECT_EQ(line.line.eMiterLimit, 10.0f);
    const Call& shape = *shapes[size_t(band)];
    EXPECT_EQ(shape.path[0].points[0].y, -top * 16);
    EXPECT_EQ(escapes[size_t(band)]->escape, ULONG(PASSTHROUGH));
    EXPECT_EQ(escapes[size_t(band)]->input, std::vector<BYTE>(data, data + sizeof data));
  }
  // The middle band's text, at the band's origin (its baseline below its top).
  LONG baseline = CallsOf(INDEX_DrvTextOut)[0]->positions[0].y + 334;
  EXPECT_GT(baseline, 500);
  EXPECT_LT(baseline, 530);
  // The hatch was realized once for all bands.
  EXPECT_EQ(CallsOf(INDEX_DrvRealizeBrush).size(), 1u);
  EXPECT_GT(EndDoc(dc), 0);
}

TEST_F(BandingTest, AKeptBlitReplaysThePixelsOfTheTimeOfTheCall) {
  HDC dc = StartPrinting();
  ASSERT_TRUE(dc);
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateBitmap(8, 8, 1, 24, nullptr);
  SelectObject(memory, bitmap);
  PatBlt(memory, 0, 0, 8, 8, WHITENESS);
  EXPECT_TRUE(BitBlt(dc, 0, 330, 8, 8, memory, 0, 0, SRCCOPY));
  PatBlt(memory, 0, 0, 8, 8, BLACKNESS);
  ASSERT_GT(EndPage(dc), 0);
  auto copies = CallsOf(INDEX_DrvCopyBits);
  ASSERT_EQ(copies.size(), 2u);  // the first two bands
  for (const Call* c : copies) {
    ASSERT_FALSE(c->sourceColors.empty());
    EXPECT_EQ(c->sourceColors[0], 0xFFFFFFu);
  }
  EXPECT_EQ(copies[1]->target.top, 330 - 334);
  DeleteDC(memory);
  DeleteObject(bitmap);
  EXPECT_GT(EndDoc(dc), 0);
}

// Band origins that do not move down the page, or lie below it, stop the loop: the page
// fails.
TEST_F(BandingTest, BandOriginsThatDoNotMoveDownFailThePage) {
  for (auto origins : {std::vector<POINTL>{{0, 334}, {0, 334}}, std::vector<POINTL>{{0, 1000}},
                       std::vector<POINTL>{{0, 334}, {0, 100}}}) {
    Device().bandOrigins = origins;
    HDC dc = StartPrinting();
    ASSERT_TRUE(dc);
    Rectangle(dc, 0, 0, 800, 1000);
    ClearCalls();
    EXPECT_EQ(EndPage(dc), SP_ERROR);
    EXPECT_LE(CallsOf(INDEX_DrvNextBand).size(), origins.size());
    EXPECT_TRUE(CallsOf(INDEX_DrvSendPage).empty());
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
  }
}

}  // namespace
}  // namespace zbtest
