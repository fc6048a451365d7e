// Objects and state: stock objects, selection and deletion, object records, regions and
// clipping (paths as clip regions among them), saved states, map modes, and memory
// contexts that the engine draws into.
#include "gdi_fixture.h"

#include <standin/engine.h>
#include <win/kernel.h>

namespace zbtest {
namespace {

using recording::Call;

class ObjectsTest : public GdiTest {};

TEST_F(ObjectsTest, AnObjectDeletedWhileSelectedLivesOnForTheContextButItsHandleIsDead) {
  HDC dc = StartPrinting();
  ASSERT_TRUE(dc);
  EXPECT_EQ(GetStockObject(BLACK_PEN), GetStockObject(BLACK_PEN));
  // Deleting a stock object reports success but leaves it usable, as the next line confirms.
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), DWORD(OBJ_PEN));

  HPEN pen = CreatePen(PS_SOLID, 0, RGB(0, 0, 200));
  // SelectObject returns the object it replaces, which also shows that a new context starts with
  // the stock black pen.
  EXPECT_EQ(SelectObject(dc, pen), GetStockObject(BLACK_PEN));
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_EQ(GetObjectType(pen), 0u);
  // Drops the calls made by starting the document, so that the count below covers the line alone.
  ClearCalls();
  MoveToEx(dc, 0, 0, nullptr);
  EXPECT_TRUE(LineTo(dc, 10, 10));
  ASSERT_EQ(CallsOf(INDEX_DrvStrokePath).size(), 1u);
  // A COLORREF holds red in its lowest byte and blue in its third, so blue 200, or 0xC8, becomes
  // 0xC80000.
  EXPECT_EQ(CallsOf(INDEX_DrvStrokePath)[0]->stroke.solidColor, 0xC80000u);
  // Takes the deleted pen out of the context. Its handle is already dead, so it cannot be selected
  // again.
  SelectObject(dc, GetStockObject(BLACK_PEN));
  EXPECT_FALSE(SelectObject(dc, pen));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  FinishPrinting(dc);
}

TEST_F(ObjectsTest, GetObjectDescribesEachKind) {
  LOGPEN pen{};
  HPEN plain = CreatePen(PS_DOT, 3, RGB(1, 2, 3));
  EXPECT_EQ(GetObjectW(plain, sizeof pen, &pen), int(sizeof pen));
  EXPECT_EQ(pen.lopnStyle, UINT(PS_DOT));
  EXPECT_EQ(pen.lopnWidth.x, 3);
  EXPECT_EQ(pen.lopnColor, RGB(1, 2, 3));
  LOGBRUSH hatch{BS_HATCHED, RGB(9, 9, 9), HS_VERTICAL};
  DWORD styles[] = {4, 2, 1};
  HPEN geometric = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 5, &hatch, 3, styles);
  ASSERT_TRUE(geometric);
  // With no buffer, GetObjectW returns the size needed. It is counted from the start of the style
  // array because EXTLOGPEN itself already includes one entry, and three are wanted here.
  EXPECT_EQ(GetObjectW(geometric, 0, nullptr), int(offsetof(EXTLOGPEN, elpStyleEntry) + 3 * sizeof(DWORD)));
  BYTE record[64] = {};
  GetObjectW(geometric, sizeof record, record);
  auto* ext = reinterpret_cast<EXTLOGPEN*>(record);
  EXPECT_EQ(ext->elpWidth, 5u);
  EXPECT_EQ(ext->elpBrushStyle, UINT(BS_HATCHED));
  EXPECT_EQ(ext->elpNumEntries, 3u);
  EXPECT_EQ(ext->elpStyleEntry[2], 1u);
  LOGBRUSH brush{};
  HBRUSH solid = CreateSolidBrush(RGB(4, 5, 6));
  EXPECT_EQ(GetObjectW(solid, sizeof brush, &brush), int(sizeof brush));
  EXPECT_EQ(brush.lbColor, RGB(4, 5, 6));
  LOGFONTA lf{};
  lf.lfHeight = -33;
  strcpy(lf.lfFaceName, "Arial");
  HFONT font = CreateFontIndirectA(&lf);
  LOGFONTW wide{};
  // The font was made from an ANSI record and is read back as a wide one, so the face name must
  // have been converted.
  EXPECT_EQ(GetObjectW(font, sizeof wide, &wide), int(sizeof wide));
  EXPECT_EQ(std::u16string(wide.lfFaceName), u"Arial");
  EXPECT_EQ(wide.lfHeight, -33);
  BITMAP bm{};
  HBITMAP bitmap = CreateBitmap(13, 2, 1, 1, nullptr);
  EXPECT_EQ(GetObjectW(bitmap, sizeof bm, &bm), int(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 13);
  EXPECT_EQ(bm.bmWidthBytes, 2);  // rows of whole 16-bit words
  EXPECT_EQ(bm.bmBitsPixel, 1);
  // Each object must go before TearDown, which compares the number of live objects with the
  // baseline.
  for (HGDIOBJ o : {HGDIOBJ(plain), HGDIOBJ(geometric), HGDIOBJ(solid), HGDIOBJ(font), HGDIOBJ(bitmap)})
    EXPECT_TRUE(DeleteObject(o));
}

TEST_F(ObjectsTest, RegionsCombineIntoCanonicalRectangles) {
  struct Case {
    int mode;
    int complexity;
    RECT box;
  };
  // The squares run from 0 to 10 and from 5 to 15. Their overlap is the single rectangle 5 to 10,
  // while the difference is an L shape whose bounding box is still the whole first square.
  const Case cases[] = {
      {RGN_AND, SIMPLEREGION, {5, 5, 10, 10}},  {RGN_OR, COMPLEXREGION, {0, 0, 15, 15}},
      {RGN_XOR, COMPLEXREGION, {0, 0, 15, 15}}, {RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}},
      {RGN_COPY, SIMPLEREGION, {0, 0, 10, 10}},
  };
  // CombineRgn writes into an existing region, so the output starts as an empty one.
  HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), out = CreateRectRgn(0, 0, 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(CombineRgn(out, a, b, c.mode), c.complexity);
    RECT box{};
    GetRgnBox(out, &box);
    EXPECT_EQ(box.left, c.box.left);
    EXPECT_EQ(box.bottom, c.box.bottom);
  }
  CombineRgn(out, a, b, RGN_XOR);
  // The point (2, 2) lies only in the first square, (7, 7) in both and (12, 12) only in the
  // second, so XOR drops just the middle one.
  EXPECT_TRUE(PtInRegion(out, 2, 2));
  EXPECT_FALSE(PtInRegion(out, 7, 7));
  EXPECT_TRUE(PtInRegion(out, 12, 12));
  // The union of two halves is the whole, as one rectangle.
  HRGN left = CreateRectRgn(0, 0, 5, 10), right = CreateRectRgn(5, 0, 10, 10);
  EXPECT_EQ(CombineRgn(out, left, right, RGN_OR), SIMPLEREGION);
  for (HRGN r : {a, b, out, left, right}) DeleteObject(r);
}

TEST_F(ObjectsTest, ClipsFromRectanglesRegionsAndPaths) {
  HDC dc = StartPrinting();
  ASSERT_TRUE(dc);
  // A hole in the page leaves four rectangles: the band above it, the parts to its left and right,
  // and the band below. The rectangle drawn from 50 to 250 surrounds the hole and so touches all
  // four.
  ExcludeClipRect(dc, 100, 100, 200, 200);
  ClearCalls();
  Rectangle(dc, 50, 50, 250, 250);
  auto calls = DrawingCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0]->clipComplexity, DC_COMPLEX);
  EXPECT_EQ(calls[0]->clipRects.size(), 4u);
  // A null region removes the clip, so the exclusion does not affect the path clips below.
  SelectClipRgn(dc, nullptr);

  // A path as the clip: the watermark's rectangle around the page's part.
  BeginPath(dc);
  MoveToEx(dc, 10, 20, nullptr);
  LineTo(dc, 10, 70);
  LineTo(dc, 110, 70);
  LineTo(dc, 110, 20);
  CloseFigure(dc);
  EndPath(dc);
  EXPECT_TRUE(SelectClipPath(dc, RGN_COPY));
  RECT box{};
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.top, 20);
  EXPECT_EQ(box.right, 110);
  EXPECT_EQ(box.bottom, 70);
  EXPECT_FALSE(SelectClipPath(dc, RGN_COPY));  // the path is used up
  // A triangle path clips to its pixels.
  BeginPath(dc);
  // The slanted edge gives rows of different widths, which cannot merge into one rectangle. A
  // height of 100 therefore yields far more than 50 clip rectangles.
  POINT triangle[] = {{0, 0}, {100, 0}, {0, 100}};
  Polygon(dc, triangle, 3);
  EndPath(dc);
  SelectClipPath(dc, RGN_COPY);
  ClearCalls();
  // The fill covers the triangle's whole bounding square, so only the clip gives it its shape.
  PatBlt(dc, 0, 0, 100, 100, PATCOPY);
  calls = DrawingCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0]->clipComplexity, DC_COMPLEX);
  EXPECT_GT(calls[0]->clipRects.size(), 50u);
  FinishPrinting(dc);
}

TEST_F(ObjectsTest, SaveDcAndRestoreDcBringBackTheState) {
  HDC dc = CreateDc();
  ASSERT_TRUE(dc);
  SetTextColor(dc, RGB(1, 1, 1));
  IntersectClipRect(dc, 0, 0, 10, 10);
  int first = SaveDC(dc);
  EXPECT_EQ(first, 1);
  SetTextColor(dc, RGB(2, 2, 2));
  SetMapMode(dc, MM_TWIPS);
  // Removes the clip after the first save, so the box checked at the end can only come from the
  // restored state.
  SelectClipRgn(dc, nullptr);
  EXPECT_EQ(SaveDC(dc), 2);
  SetTextColor(dc, RGB(3, 3, 3));
  // A negative number counts back from the latest save, so -1 restores level 2; a positive one, as
  // used below, names the level itself.
  EXPECT_TRUE(RestoreDC(dc, -1));
  EXPECT_EQ(GetTextColor(dc), RGB(2, 2, 2));
  EXPECT_EQ(GetMapMode(dc), MM_TWIPS);
  EXPECT_TRUE(RestoreDC(dc, first));
  EXPECT_EQ(GetTextColor(dc), RGB(1, 1, 1));
  EXPECT_EQ(GetMapMode(dc), MM_TEXT);
  RECT box{};
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 10);
  // Restoring a level also discards it, so level 1 can be restored only once; 0 names no level.
  EXPECT_FALSE(RestoreDC(dc, 1));
  EXPECT_FALSE(RestoreDC(dc, 0));
}

TEST_F(ObjectsTest, MapModesConvertPointsBothWays) {
  HDC dc = CreateDc();  // 100 dots an inch
  ASSERT_TRUE(dc);
  struct Case {
    int mode;
    POINT logical;
    POINT device;
  };
  // At 100 dots an inch, 254 tenths of a millimetre are one inch, or 100 dots, and -720 twips are
  // half an inch, or 50 dots down. The y axis points up in all modes here but MM_TEXT, hence the
  // negative values. Each pair converts to whole dots, so the way back is exact.
  const Case cases[] = {
      {MM_TEXT, {10, 20}, {10, 20}},
      {MM_LOMETRIC, {254, -508}, {100, 200}},
      {MM_HIMETRIC, {2540, 0}, {100, 0}},
      {MM_LOENGLISH, {100, -50}, {100, 50}},
      {MM_HIENGLISH, {1000, -1000}, {100, 100}},
      {MM_TWIPS, {1440, -720}, {100, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    SetMapMode(dc, c.mode);
    POINT p = c.logical;
    LPtoDP(dc, &p, 1);
    EXPECT_EQ(p.x, c.device.x);
    EXPECT_EQ(p.y, c.device.y);
    DPtoLP(dc, &p, 1);
    EXPECT_EQ(p.x, c.logical.x);
    EXPECT_EQ(p.y, c.logical.y);
  }
  // Isotropic: one scale for both axes, the smaller.
  SetMapMode(dc, MM_ISOTROPIC);
  // The window extent has to be set before the viewport extent, which is then adjusted to fit. The
  // scales asked for are 200/100 = 2 and 400/100 = 4; the smaller wins, and the height shrinks to
  // 200.
  SetWindowExtEx(dc, 100, 100, nullptr);
  SetViewportExtEx(dc, 200, 400, nullptr);
  SIZE extent{};
  GetViewportExtEx(dc, &extent);
  EXPECT_EQ(extent.cx, 200);
  EXPECT_EQ(extent.cy, 200);
}

TEST_F(ObjectsTest, AMemoryContextIsDrawnIntoByTheEngineAndKeepsItsDevicesCapabilities) {
  HDC dc = CreateDc();
  ASSERT_TRUE(dc);
  // A new memory context holds a one-pixel monochrome bitmap, so a bitmap compatible with it has 1
  // bit per pixel, while one compatible with the printer context has 24.
  HDC memory = CreateCompatibleDC(dc);
  EXPECT_EQ(GetDeviceCaps(memory, LOGPIXELSX), 100);
  EXPECT_EQ(GetDeviceCaps(memory, BITSPIXEL), 1);  // its first bitmap
  HBITMAP compatible = CreateCompatibleBitmap(memory, 4, 4);
  BITMAP bm{};
  GetObjectW(compatible, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  DeleteObject(compatible);
  compatible = CreateCompatibleBitmap(dc, 4, 4);
  GetObjectW(compatible, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 24);
  DeleteObject(compatible);

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 20;
  // A negative height stores the top row first, so a pixel's offset is simply y * stride + x * 3.
  info.bmiHeader.biHeight = -10;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_TRUE(section && bits);
  SelectObject(memory, section);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  SelectObject(memory, red);
  // Without an outline, the fill is all that Rectangle draws.
  SelectObject(memory, GetStockObject(NULL_PEN));
  ClearCalls();
  EXPECT_TRUE(Rectangle(memory, 2, 2, 12, 8));
  // The driver sees nothing, because the engine draws into the bitmap itself.
  EXPECT_TRUE(DrawingCalls().empty());
  auto* pixels = static_cast<BYTE*>(bits);
  // Twenty pixels of 3 bytes make 60, already a multiple of 4, so the rows have no padding.
  size_t stride = 60;
  // The pixel at (5, 4), inside the rectangle; the first pixel, checked below, lies outside it.
  BYTE* inside = pixels + 4 * stride + 5 * 3;
  EXPECT_EQ(inside[0], 0);     // blue
  EXPECT_EQ(inside[2], 0xFF);  // red
  EXPECT_EQ(pixels[0], 0);
  DIBSECTION ds{};
  EXPECT_EQ(GetObjectW(section, sizeof ds, &ds), int(sizeof ds));
  EXPECT_EQ(ds.dsBm.bmBits, bits);
  EXPECT_EQ(ds.dsBmih.biHeight, -10);
  // The bitmap cannot go into a second context at once.
  HDC other = CreateCompatibleDC(dc);
  EXPECT_FALSE(SelectObject(other, section));
  DeleteDC(other);
  // The brush is swapped out before it is deleted, and the context goes before the bitmap it still
  // holds. CreateCompatibleDC bypasses the fixture's list, so the test must delete both memory
  // contexts itself.
  SelectObject(memory, GetStockObject(WHITE_BRUSH));
  DeleteObject(red);
  DeleteDC(memory);
  DeleteObject(section);
}

}  // namespace
}  // namespace zbtest
