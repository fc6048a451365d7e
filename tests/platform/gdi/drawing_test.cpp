// Drawing calls as the driver gets them: a table of calls on a printer context, each with
// the one driver call it must become and the objects that call carries (clip, path points
// and flags, line attributes, brushes and their realization, source pixels, glyphs, mix,
// rop4).
#include "gdi_fixture.h"

#include <standin/engine.h>
#include <win/kernel.h>

#include <functional>

namespace zbtest {
namespace {

using recording::Call;

// Draws through the public calls and inspects the recorded driver call that results. Most of the
// work is a table: a case's `draw` runs on a fresh printed page, exactly one drawing call must
// come out, and `check` looks at what it carried. Points, Flags and Fixes flatten recorded paths
// so they compare with plain pixel coordinates, and MemoryImage supplies source pixels. Later
// tests follow blits, device-independent bitmaps and the reuse of realized brushes across calls on
// one page. The recorder is shared, so the calls are cleared before a measured step; otherwise the
// counts would include the set-up.
std::vector<POINTFIX> Points(const Call& c) {
  std::vector<POINTFIX> out;
  for (const auto& b : c.path) out.insert(out.end(), b.points.begin(), b.points.end());
  return out;
}

// A path arrives as blocks that carry their own flags, so a subpath may begin in one block and end
// in another. Joining the flags tells whether something occurs, but not how often.
FLONG Flags(const Call& c) {
  FLONG f = 0;
  for (const auto& b : c.path) f |= b.flags;
  return f;
}

// Turns whole pixels into the driver's 28.4 fixed-point numbers, in which pixel 10 is 160. The
// expected paths can then be written in pixels.
std::vector<POINTFIX> Fixes(std::initializer_list<std::pair<LONG, LONG>> points) {
  std::vector<POINTFIX> out;
  for (auto [x, y] : points) out.push_back(Fix(x, y));
  return out;
}

// Exact to the sixteenth of a pixel, and the order and count of the points matter too.
bool Same(const std::vector<POINTFIX>& a, const std::vector<POINTFIX>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  return true;
}

bool SameRect(const RECTL& a, const RECTL& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A memory context over a bitmap of `bits` per pixel, w x h, with its pixels set by the
// caller through the DIB section's bits.
struct MemoryImage {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  // Points into the DIB section's own memory, so it is valid until the bitmap is deleted.
  BYTE* bits = nullptr;
  MemoryImage(HDC like, int w, int h, int bitCount, const std::vector<RGBQUAD>& colors = {}) {
    // Has room for the header and a full table of 256 colours, so `colors` may hold up to that
    // many.
    std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
    auto* h0 = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
    h0->biSize = sizeof(BITMAPINFOHEADER);
    h0->biWidth = w;
    // A negative height makes the rows run from the top down, so `bits` starts at the top left
    // pixel.
    h0->biHeight = -h;
    h0->biPlanes = 1;
    h0->biBitCount = WORD(bitCount);
    h0->biClrUsed = DWORD(colors.size());
    if (!colors.empty()) memcpy(info.data() + sizeof(BITMAPINFOHEADER), colors.data(), colors.size() * sizeof(RGBQUAD));
    void* p = nullptr;
    bitmap = CreateDIBSection(like, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<BYTE*>(p);
    dc = CreateCompatibleDC(like);
    SelectObject(dc, bitmap);
  }
  ~MemoryImage() {
    // The context goes first, because a bitmap still selected into a context cannot be deleted.
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
};

// `draw` gets a context with an open page and must cause exactly one drawing call; `check` is
// given that call once its index has matched driverCall.
struct Case {
  const char* name;
  std::function<void(HDC)> draw;
  ULONG driverCall;
  std::function<void(const Call&)> check;
};

class DrawingTest : public GdiTest {};

TEST_F(DrawingTest, EachCallBecomesTheDriverCallTheEngineMakes) {
  const Case cases[] = {
      {"a line with a cosmetic pen",
       [](HDC dc) {
         HPEN pen = CreatePen(PS_SOLID, 0, RGB(10, 20, 30));
         DeleteObject(SelectObject(dc, pen));
         MoveToEx(dc, 10, 20, nullptr);
         EXPECT_TRUE(LineTo(dc, 110, 20));
       },
       INDEX_DrvStrokePath,
       [](const Call& c) {
         EXPECT_TRUE(Same(Points(c), Fixes({{10, 20}, {110, 20}})));
         // The line is one subpath that both begins and ends here and is left open.
         EXPECT_EQ(Flags(c) & (PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE), PD_BEGINSUBPATH | PD_ENDSUBPATH);
         EXPECT_EQ(c.line.fl, 0u);
         // A cosmetic width is a whole number of pixels and is read from the `l` member; geometric
         // pens use the float member `e` of the same union.
         EXPECT_EQ(c.line.elWidth.l, 1);
         // Colours have red in the lowest byte, so 10, 20, 30 reads as 1E 14 0A from the top.
         EXPECT_EQ(c.stroke.solidColor, 0x1E140Au);
         // The low byte of a mix is for the foreground and the next one for the background. An
         // opaque background gives both the same operation.
         EXPECT_EQ(c.mix, MIX(R2_COPYPEN | R2_COPYPEN << 8));
         EXPECT_EQ(c.clipComplexity, DC_TRIVIAL);
       }},
      {"a dashed line on a transparent background",
       [](HDC dc) {
         SelectObject(dc, CreatePen(PS_DASH, 0, 0));
         SetBkMode(dc, TRANSPARENT);
         SetROP2(dc, R2_XORPEN);
         MoveToEx(dc, 0, 0, nullptr);
         LineTo(dc, 50, 50);
       },
       INDEX_DrvStrokePath,
       [](const Call& c) {
         EXPECT_EQ(c.line.fl, FLONG(LA_STYLED));
         ASSERT_EQ(c.styles.size(), 2u);
         // A dash of 6 and a gap of 2, as whole numbers because the pen is cosmetic.
         EXPECT_EQ(c.styles[0].l, 6);
         EXPECT_EQ(c.styles[1].l, 2);
         // On a transparent background the gaps must leave the page alone, so the background half
         // is R2_NOP while the dashes keep the XOR.
         EXPECT_EQ(c.mix, MIX(R2_XORPEN | R2_NOP << 8));
       }},
      {"a geometric pen with caps, joins and its own styles",
       [](HDC dc) {
         LOGBRUSH brush{BS_SOLID, RGB(0, 0, 255), 0};
         DWORD styles[] = {20, 10};
         HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT | PS_JOIN_MITER, 8, &brush, 2, styles);
         ASSERT_TRUE(pen);
         SelectObject(dc, pen);
         POINT points[] = {{10, 10}, {100, 10}, {100, 100}};
         EXPECT_TRUE(Polyline(dc, points, 3));
       },
       INDEX_DrvStrokePath,
       [](const Call& c) {
         EXPECT_EQ(c.line.fl, FLONG(LA_GEOMETRIC | LA_STYLED));
         // A geometric width is a float in world units, as are the style lengths below. The driver
         // scales them by the transform it is given, which is the identity in this mapping.
         EXPECT_EQ(c.line.elWidth.e, 8.0f);
         EXPECT_EQ(c.line.iEndCap, ENDCAP_BUTT);
         EXPECT_EQ(c.line.iJoin, JOIN_MITER);
         EXPECT_EQ(c.line.eMiterLimit, 10.0f);
         ASSERT_EQ(c.styles.size(), 2u);
         EXPECT_EQ(c.styles[0].e, 20.0f);
         EXPECT_EQ(c.xform.eM11, 1.0f);
         EXPECT_EQ(c.xform.eM22, 1.0f);
         EXPECT_EQ(c.stroke.solidColor, 0xFF0000u);
         EXPECT_TRUE(Same(Points(c), Fixes({{10, 10}, {100, 10}, {100, 100}})));
       }},
      {"an alternate cosmetic pen",
       [](HDC dc) {
         LOGBRUSH brush{BS_SOLID, 0, 0};
         // Alternate pens carry a line flag of their own instead of a style array.
         SelectObject(dc, ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &brush, 0, nullptr));
         MoveToEx(dc, 0, 0, nullptr);
         LineTo(dc, 10, 0);
       },
       INDEX_DrvStrokePath, [](const Call& c) { EXPECT_EQ(c.line.fl, FLONG(LA_ALTERNATE)); }},
      {"a rectangle with a pen and a brush",
       [](HDC dc) {
         SelectObject(dc, CreateSolidBrush(RGB(255, 0, 0)));
         EXPECT_TRUE(Rectangle(dc, 10, 20, 110, 70));
       },
       INDEX_DrvStrokeAndFillPath,
       [](const Call& c) {
         // The right and bottom edges of the rectangle are not part of it, so the far corner (110,
         // 70) becomes (109, 69). Four points are enough, since the close flag supplies the last
         // side.
         EXPECT_TRUE(Same(Points(c), Fixes({{10, 20}, {109, 20}, {109, 69}, {10, 69}})));
         EXPECT_NE(Flags(c) & PD_CLOSEFIGURE, 0u);
         EXPECT_EQ(c.fill.solidColor, 0x0000FFu);
         EXPECT_EQ(c.stroke.solidColor, 0u);
         EXPECT_EQ(c.fillMode, FLONG(FP_ALTERNATEMODE));
       }},
      {"a rectangle without a pen",
       [](HDC dc) {
         // With nothing to stroke, the call narrows from stroke and fill to a plain DrvFillPath.
         SelectObject(dc, GetStockObject(NULL_PEN));
         SelectObject(dc, GetStockObject(GRAY_BRUSH));
         Rectangle(dc, 0, 0, 10, 10);
       },
       INDEX_DrvFillPath, [](const Call& c) { EXPECT_EQ(c.fill.solidColor, 0x808080u); }},
      {"a rectangle without a brush",
       [](HDC dc) {
         // The counterpart of the case before: with nothing to fill, only the stroke is left and
         // no fill brush is passed.
         SelectObject(dc, GetStockObject(NULL_BRUSH));
         Rectangle(dc, 0, 0, 10, 10);
       },
       INDEX_DrvStrokePath, [](const Call& c) { EXPECT_FALSE(c.fill.present); }},
      {"an ellipse as four Beziers", [](HDC dc) { Ellipse(dc, 0, 0, 201, 101); }, INDEX_DrvStrokeAndFillPath,
       [](const Call& c) {
         auto points = Points(c);
         // One starting point and three more for each of four curves: 1 + 4 * 3 = 13.
         ASSERT_EQ(points.size(), 13u);
         EXPECT_NE(Flags(c) & PD_BEZIERS, 0u);
         // The edges shrink by one as for a rectangle, so the ellipse spans 0 to 200 by 0 to 100.
         // It starts at the rightmost point, and two curves later point 6 is the leftmost.
         EXPECT_EQ(points[0].x, Fix(200, 50).x);
         EXPECT_EQ(points[0].y, Fix(200, 50).y);
         EXPECT_EQ(points[6].x, Fix(0, 50).x);
       }},
      {"an open Bezier curve",
       [](HDC dc) {
         POINT points[] = {{0, 0}, {10, 30}, {20, 30}, {30, 0}};
         EXPECT_TRUE(PolyBezier(dc, points, 4));
       },
       INDEX_DrvStrokePath,
       [](const Call& c) {
         EXPECT_TRUE(Same(Points(c), Fixes({{0, 0}, {10, 30}, {20, 30}, {30, 0}})));
         // The curve flag is there and the close flag is not: a Bezier drawn by itself stays an
         // open line.
         EXPECT_EQ(Flags(c) & (PD_BEZIERS | PD_CLOSEFIGURE), FLONG(PD_BEZIERS));
       }},
      {"a polygon filled by winding",
       [](HDC dc) {
         SetPolyFillMode(dc, WINDING);
         POINT points[] = {{0, 0}, {40, 0}, {20, 30}};
         EXPECT_TRUE(Polygon(dc, points, 3));
       },
       INDEX_DrvStrokeAndFillPath, [](const Call& c) { EXPECT_EQ(c.fillMode, FLONG(FP_WINDINGMODE)); }},
      {"two polygons in one path",
       [](HDC dc) {
         POINT points[] = {{0, 0}, {10, 0}, {10, 10}, {50, 50}, {60, 50}, {60, 60}};
         INT counts[] = {3, 3};
         EXPECT_TRUE(PolyPolygon(dc, points, counts, 2));
       },
       INDEX_DrvStrokeAndFillPath,
       [](const Call& c) {
         int begun = 0;
         // Counted block by block, because joined flags could not tell two subpaths from one.
         for (const auto& b : c.path) begun += (b.flags & PD_BEGINSUBPATH) != 0;
         EXPECT_EQ(begun, 2);
       }},
      {"a pattern blit with a solid brush",
       [](HDC dc) {
         SelectObject(dc, CreateSolidBrush(RGB(0, 255, 0)));
         EXPECT_TRUE(PatBlt(dc, 5, 6, 20, 10, PATCOPY));
       },
       INDEX_DrvBitBlt,
       [](const Call& c) {
         // The call gives a corner and a size, the driver a rectangle: 5 + 20 = 25 and 6 + 10 =
         // 16.
         EXPECT_TRUE(SameRect(c.target, RECTL{5, 6, 25, 16}));
         // The raster operation F0 of PATCOPY stands twice, for the foreground and for the
         // background half.
         EXPECT_EQ(c.rop4, 0xF0F0u);
         EXPECT_FALSE(c.hasSource);
         EXPECT_EQ(c.fill.solidColor, 0x00FF00u);
       }},
      {"a hatched fill on a transparent background",
       [](HDC dc) {
         SetBkMode(dc, TRANSPARENT);
         SetBkColor(dc, RGB(1, 2, 3));
         HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(200, 0, 0));
         RECT r{0, 0, 40, 40};
         EXPECT_TRUE(FillRect(dc, &r, hatch));
         DeleteObject(hatch);
       },
       INDEX_DrvBitBlt,
       [](const Call& c) {
         // The low half F0 paints the pattern where the hatch has its lines. The high half AA
         // keeps the destination between them, which is how a transparent background is expressed.
         EXPECT_EQ(c.rop4, 0xAAF0u);
         // This value says that the brush has no single colour and must be realized.
         EXPECT_EQ(c.fill.solidColor, 0xFFFFFFFFu);
         ASSERT_TRUE(c.fill.realized);
         EXPECT_EQ(c.fill.hatch, ULONG(HS_CROSS));
         // Entry 0 is the background and entry 1 the hatch colour: RGB(1, 2, 3) is 0x030201 and
         // 200 is 0xC8. The background is supplied even though the rop4 leaves it unpainted.
         EXPECT_EQ(c.fill.patternColors, (std::vector<ULONG>{0x030201, 0x0000C8}));
       }},
      {"a pattern brush from a monochrome bitmap",
       [](HDC dc) {
         // CreateBitmap rows are padded to two bytes, so every second byte is padding. The upper
         // four rows have their left half set, the lower four their right half.
         BYTE rows[16] = {0xF0, 0, 0xF0, 0, 0xF0, 0, 0xF0, 0, 0x0F, 0, 0x0F, 0, 0x0F, 0, 0x0F, 0};
         HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, rows);
         SetTextColor(dc, RGB(0, 0, 128));
         SetBkColor(dc, RGB(255, 255, 0));
         SelectObject(dc, CreatePatternBrush(bitmap));
         // The brush keeps a pattern of its own, so the bitmap can go before the brush is used.
         DeleteObject(bitmap);
         PatBlt(dc, 0, 0, 16, 16, PATCOPY);
       },
       INDEX_DrvBitBlt,
       [](const Call& c) {
         ASSERT_TRUE(c.fill.realized);
         EXPECT_EQ(c.fill.patternFormat, ULONG(BMF_1BPP));
         EXPECT_EQ(c.fill.patternColors, (std::vector<ULONG>{0x800000, 0x00FFFF}));
         ASSERT_EQ(c.fill.patternPixels.size(), 64u);
         EXPECT_EQ(c.fill.patternPixels[0], 0x00FFFFu);  // a set bit: the background colour
         // Pixel 4 is the first clear bit of the top row and takes the text colour, RGB(0, 0,
         // 128).
         EXPECT_EQ(c.fill.patternPixels[4], 0x800000u);
         EXPECT_EQ(c.rop4, 0xF0F0u);
       }},
      {"text in an engine face",
       [](HDC dc) {
         LOGFONTW lf{};
         lf.lfHeight = -20;
         // Five letters and the terminator are six characters of two bytes.
         memcpy(lf.lfFaceName, u"Arial", 12);
         SelectObject(dc, CreateFontIndirectW(&lf));
         SetTextColor(dc, RGB(0, 0, 255));
         // Makes the point of the call the baseline, which is what the driver's glyph positions
         // refer to. With the default top alignment, y would be off by the font's ascent.
         SetTextAlign(dc, TA_BASELINE);
         EXPECT_TRUE(TextOutW(dc, 100, 200, u"Hi", 2));
       },
       INDEX_DrvTextOut,
       [](const Call& c) {
         ASSERT_EQ(c.glyphs.size(), 2u);
         EXPECT_EQ(c.text, u"Hi");
         EXPECT_EQ(c.positions[0].x, 100);
         EXPECT_EQ(c.positions[0].y, 200);
         // The second glyph moves on by the advance of the first. The exact width depends on the
         // font, so just the direction is checked.
         EXPECT_GT(c.positions[1].x, 100);
         EXPECT_EQ(c.positions[1].y, 200);
         EXPECT_EQ(c.accel & (SO_FLAG_DEFAULT_PLACEMENT | SO_HORIZONTAL),
                   FLONG(SO_FLAG_DEFAULT_PLACEMENT | SO_HORIZONTAL));
         EXPECT_EQ(c.fontType & FO_TYPE_TRUETYPE, FLONG(FO_TYPE_TRUETYPE));
         EXPECT_GT(c.fontXform.eM11, 0.0f);
         EXPECT_EQ(c.fore.solidColor, 0xFF0000u);
         EXPECT_TRUE(c.hasOpaque);  // an opaque background
       }},
      {"a clip rectangle",
       [](HDC dc) {
         IntersectClipRect(dc, 20, 20, 60, 60);
         Rectangle(dc, 0, 0, 100, 100);
       },
       INDEX_DrvStrokeAndFillPath,
       [](const Call& c) {
         EXPECT_EQ(c.clipComplexity, DC_RECT);
         ASSERT_EQ(c.clipRects.size(), 1u);
         EXPECT_TRUE(SameRect(c.clipRects[0], RECTL{20, 20, 60, 60}));
       }},
      {"a clip region of two rectangles",
       [](HDC dc) {
         HRGN a = CreateRectRgn(0, 0, 30, 30), b = CreateRectRgn(50, 50, 90, 80);
         CombineRgn(a, a, b, RGN_OR);
         // The context takes a copy of the region, so both regions can be deleted before the
         // drawing.
         SelectClipRgn(dc, a);
         DeleteObject(a);
         DeleteObject(b);
         Rectangle(dc, 0, 0, 100, 100);
       },
       INDEX_DrvStrokeAndFillPath,
       [](const Call& c) {
         // A single rectangle is reported as DC_RECT; two separate ones need DC_COMPLEX and have
         // to be listed one by one.
         EXPECT_EQ(c.clipComplexity, DC_COMPLEX);
         ASSERT_EQ(c.clipRects.size(), 2u);
         EXPECT_TRUE(SameRect(c.clipRects[0], RECTL{0, 0, 30, 30}));
         EXPECT_TRUE(SameRect(c.clipRects[1], RECTL{50, 50, 90, 80}));
       }},
      {"a metric map mode",
       [](HDC dc) {
         SetMapMode(dc, MM_LOMETRIC);  // 0.1 mm, y up; the device has 100 dots an inch
         MoveToEx(dc, 0, 0, nullptr);
         LineTo(dc, 254, -254);
       },
       INDEX_DrvStrokePath,
       [](const Call& c) {
         // 254 units of 0.1 mm are one inch, which is 100 dots. Since y points up in this mode,
         // -254 lands 100 dots down the page.
         EXPECT_TRUE(Same(Points(c), Fixes({{0, 0}, {100, 100}})));
       }},
      {"an anisotropic mapping with origins",
       [](HDC dc) {
         SetMapMode(dc, MM_ANISOTROPIC);
         SetWindowExtEx(dc, 10, 10, nullptr);
         SetViewportExtEx(dc, 20, 40, nullptr);
         SetWindowOrgEx(dc, 5, 5, nullptr);
         SetViewportOrgEx(dc, 100, 100, nullptr);
         MoveToEx(dc, 5, 5, nullptr);
         LineTo(dc, 15, 10);
       },
       INDEX_DrvStrokePath,
       [](const Call& c) {
         // The scale is 20 / 10 = 2 across and 40 / 10 = 4 down, and the window origin (5, 5) maps
         // to (100, 100). The end (15, 10) becomes 100 + 10 * 2 and 100 + 5 * 4.
         EXPECT_TRUE(Same(Points(c), Fixes({{100, 100}, {120, 120}})));
       }},
      {"the brush origin",
       [](HDC dc) {
         SetBrushOrgEx(dc, 3, 4, nullptr);
         PatBlt(dc, 0, 0, 8, 8, PATCOPY);
       },
       INDEX_DrvBitBlt,
       [](const Call& c) {
         EXPECT_EQ(c.brushOrigin.x, 3);
         EXPECT_EQ(c.brushOrigin.y, 4);
       }},
      {"a path filled: its figures closed",
       [](HDC dc) {
         BeginPath(dc);
         MoveToEx(dc, 0, 0, nullptr);
         LineTo(dc, 30, 0);
         LineTo(dc, 30, 30);
         EndPath(dc);
         EXPECT_TRUE(FillPath(dc));
       },
       INDEX_DrvFillPath,
       [](const Call& c) {
         // The closing side comes from the flag, not from a fourth point that repeats the first.
         EXPECT_TRUE(Same(Points(c), Fixes({{0, 0}, {30, 0}, {30, 30}})));
         EXPECT_NE(Flags(c) & PD_CLOSEFIGURE, 0u);
       }},
      {"a path stroked: its figures as they are",
       [](HDC dc) {
         BeginPath(dc);
         MoveToEx(dc, 0, 0, nullptr);
         LineTo(dc, 30, 0);
         EndPath(dc);
         // Stroking uses the path's figures as drawn, so the single line is not closed as it would
         // be for a fill.
         EXPECT_TRUE(StrokePath(dc));
         EXPECT_FALSE(StrokePath(dc));  // used up
       },
       INDEX_DrvStrokePath, [](const Call& c) { EXPECT_EQ(Flags(c) & PD_CLOSEFIGURE, 0u); }},
      {"a DIB pattern brush",
       [](HDC dc) {
         // A packed DIB has its header, colour table and bits directly one after another, which
         // this struct lays out. Eight pixels of 4 bits make a row of 4 bytes, so 32 bytes hold
         // eight rows and the last starts at 28.
         struct {
           BITMAPINFOHEADER header;
           RGBQUAD colors[2];
           BYTE bits[32];
         } dib{};
         dib.header = {sizeof(BITMAPINFOHEADER), 8, 8, 1, 4, BI_RGB, 0, 0, 0, 2, 0};
         dib.colors[0] = RGBQUAD{0, 0, 0xFF, 0};
         dib.colors[1] = RGBQUAD{0, 0xFF, 0, 0};
         dib.bits[28] = 0x10;  // the top row (last in memory): 1, 0, 0, ...
         SelectObject(dc, CreateDIBPatternBrushPt(&dib, DIB_RGB_COLORS));
         PatBlt(dc, 0, 0, 8, 8, PATCOPY);
       },
       INDEX_DrvBitBlt,
       [](const Call& c) {
         ASSERT_TRUE(c.fill.realized);
         EXPECT_EQ(c.fill.patternFormat, ULONG(BMF_4BPP));
         ASSERT_EQ(c.fill.patternPixels.size(), 64u);
         // The byte 0x10 holds index 1 and then index 0. RGBQUAD lists blue, green, red, so entry
         // 1 is green and entry 0 is red.
         EXPECT_EQ(c.fill.patternPixels[0], 0x00FF00u);
         EXPECT_EQ(c.fill.patternPixels[1], 0x0000FFu);
       }},
      {"a whole-page blackness", [](HDC dc) { PatBlt(dc, 0, 0, 800, 1000, BLACKNESS); }, INDEX_DrvBitBlt,
       [](const Call& c) {
         // Blackness depends neither on a source nor on a pattern, so the rop4 is zero and no
         // brush goes along.
         EXPECT_EQ(c.rop4, 0x0000u);
         EXPECT_FALSE(c.fill.present);
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // A new context for each case, so map modes, clips and colours set by one do not reach the
    // next.
    HDC dc = StartPrinting();
    ASSERT_TRUE(dc);
    // Removes the calls made by creating the context and starting the page.
    ClearCalls();
    test.draw(dc);
    auto calls = DrawingCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->index, test.driverCall);
    test.check(*calls[0]);
    // The context's objects go with the context; what the case selected is freed with it.
    HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ brush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    HGDIOBJ font = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(pen);
    DeleteObject(brush);
    DeleteObject(font);
    FinishPrinting(dc);
    DeleteDC(dc);
  }
}

TEST_F(DrawingTest, BlitsFromMemoryContextsCarryTheirPixelsAndColours) {
  HDC dc = StartPrinting();
  ASSERT_TRUE(dc);
  // A plain copy of a 24-bit image: DrvCopyBits.
  {
    // Four pixels of 3 bytes make 12, already a multiple of four, so the rows have no padding and
    // pixel i starts at byte i * 3.
    MemoryImage image(dc, 4, 2, 24);
    for (int i = 0; i < 8; ++i) {
      image.bits[i * 3] = BYTE(i);   // blue
      image.bits[i * 3 + 2] = 0x80;  // red
    }
    ClearCalls();
    EXPECT_TRUE(BitBlt(dc, 10, 10, 4, 2, image.dc, 0, 0, SRCCOPY));
    auto calls = DrawingCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->index, ULONG(INDEX_DrvCopyBits));
    EXPECT_TRUE(SameRect(calls[0]->target, RECTL{10, 10, 14, 12}));
    ASSERT_EQ(calls[0]->sourceColors.size(), 8u);
    // Pixel 3 has blue 3 and red 0x80; blue is the high byte of the colour, red the low one.
    EXPECT_EQ(calls[0]->sourceColors[3], 0x030080u);
    // Another raster operation: DrvBitBlt with the source.
    ClearCalls();
    EXPECT_TRUE(BitBlt(dc, 10, 10, 4, 2, image.dc, 0, 0, SRCAND));
    calls = DrawingCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->index, ULONG(INDEX_DrvBitBlt));
    // SRCAND has the operation 88, repeated for both halves of the rop4.
    EXPECT_EQ(calls[0]->rop4, 0x8888u);
    EXPECT_TRUE(calls[0]->hasSource);
    // A stretch: DrvStretchBlt with both rectangles and the stretch mode.
    ClearCalls();
    SetStretchBltMode(dc, HALFTONE);
    // Twice the size each way; the differing rectangles turn the copy into a stretch.
    EXPECT_TRUE(StretchBlt(dc, 0, 0, 8, 4, image.dc, 0, 0, 4, 2, SRCCOPY));
    calls = DrawingCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->index, ULONG(INDEX_DrvStretchBlt));
    EXPECT_TRUE(SameRect(calls[0]->target, RECTL{0, 0, 8, 4}));
    EXPECT_TRUE(SameRect(calls[0]->sourceRect, RECTL{0, 0, 4, 2}));
    EXPECT_EQ(calls[0]->stretchMode, ULONG(HALFTONE));
  }
  // A monochrome bitmap takes the target's colours: 0 the text colour, 1 the background.
  {
    HBITMAP mono = CreateBitmap(8, 1, 1, 1, nullptr);
    // The left four pixels are clear and the right four set, so pixel 0 shows the text colour and
    // pixel 7 the background colour; the second byte is padding.
    BYTE row[2] = {0x0F, 0};
    HBITMAP filled = CreateBitmap(8, 1, 1, 1, row);
    HDC memory = CreateCompatibleDC(dc);
    SelectObject(memory, filled);
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkColor(dc, RGB(0, 0, 255));
    ClearCalls();
    EXPECT_TRUE(BitBlt(dc, 0, 0, 8, 1, memory, 0, 0, SRCCOPY));
    auto calls = DrawingCalls();
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0]->sourceColors.size(), 8u);
    EXPECT_EQ(calls[0]->sourceColors[0], 0x0000FFu);
    EXPECT_EQ(calls[0]->sourceColors[7], 0xFF0000u);
    DeleteDC(memory);
    DeleteObject(filled);
    DeleteObject(mono);
  }
  FinishPrinting(dc);
}

// Device-independent bitmaps go to DrvStretchBlt, rows the right way up whatever their
// order, colours through their table.
TEST_F(DrawingTest, DibsReachTheDriverAsStretchesInBothRowOrders) {
  HDC dc = StartPrinting();
  ASSERT_TRUE(dc);
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[2];
  } info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = 2;
  info.header.biPlanes = 1;
  info.header.biBitCount = 8;
  info.header.biClrUsed = 2;
  info.colors[0] = RGBQUAD{0, 0, 0xFF, 0};  // red
  info.colors[1] = RGBQUAD{0xFF, 0, 0, 0};  // blue
  // Two rows of four bytes (two pixels and padding): the first row in memory is index 0.
  BYTE bits[8] = {0, 0, 0, 0, 1, 1, 0, 0};
  // The same memory is read in both orders: a positive height means bottom-up, a negative one
  // top-down. For 2 the top left pixel is index 1, blue; for -2 it is index 0, red.
  for (LONG height : {2, -2}) {
    info.header.biHeight = height;
    ClearCalls();
    EXPECT_EQ(
        StretchDIBits(dc, 0, 0, 2, 2, 0, 0, 2, 2, bits, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY),
        2);
    auto calls = DrawingCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->index, ULONG(INDEX_DrvStretchBlt));
    ASSERT_EQ(calls[0]->sourceColors.size(), 4u);
    // Bottom-up: the first row in memory is the lower one.
    ULONG top = height > 0 ? 0xFF0000u : 0x0000FFu;
    EXPECT_EQ(calls[0]->sourceColors[0], top);
    // The pixels arrive with their 8-bit indexes, not converted to another depth, and the colours
    // are found through the table.
    EXPECT_EQ(calls[0]->sourceFormat, ULONG(BMF_8BPP));
  }
  ClearCalls();
  info.header.biHeight = 2;
  // Start scan 0 and two lines cover the whole bitmap, and the answer is the number of lines set.
  // Even at its own size the DIB goes through DrvStretchBlt.
  EXPECT_EQ(SetDIBitsToDevice(dc, 30, 40, 2, 2, 0, 0, 0, 2, bits, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS),
            2);
  auto calls = DrawingCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0]->index, ULONG(INDEX_DrvStretchBlt));
  EXPECT_TRUE(SameRect(calls[0]->target, RECTL{30, 40, 32, 42}));
  FinishPrinting(dc);
}

// Every depth and colour layout of a DIB reaches the driver with colours that read back
// as the DIB's.
TEST_F(DrawingTest, DibsOfEachDepthAndLayoutKeepTheirColours) {
  HDC dc = StartPrinting();
  ASSERT_TRUE(dc);
  struct Case {
    const char* name;
    WORD bits;
    DWORD compression;
    std::vector<DWORD> table;  // colours (or masks)
    std::vector<BYTE> row;     // the only row's bytes, padded
    ULONG first;               // the first pixel as the driver reads it
    ULONG format;
  };
  // Rows hold the low byte first. In 5-5-5, 00 7C is 0x7C00, full red, read back as 0xFF. Without
  // masks the bytes 11 22 33 are blue, green, red and give 0x112233; masks that put red in the
  // lowest byte turn the same bytes into 0x332211.
  const Case cases[] = {
      {"1 bit with colours", 1, BI_RGB, {0x0000FF, 0xFF0000}, {0x80, 0, 0, 0}, 0xFF0000, BMF_1BPP},
      {"4 bits", 4, BI_RGB, {0, 0x00FF00}, {0x10, 0, 0, 0}, 0x00FF00, BMF_4BPP},
      {"8 bits", 8, BI_RGB, {0, 0, 0x808080}, {2, 0, 0, 0}, 0x808080, BMF_8BPP},
      {"16 bits of 5-5-5", 16, BI_RGB, {}, {0x00, 0x7C, 0, 0}, 0x0000FF, BMF_16BPP},
      {"16 bits of 5-6-5", 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, {0xE0, 0x07, 0, 0}, 0x00FF00, BMF_16BPP},
      {"24 bits", 24, BI_RGB, {}, {0x11, 0x22, 0x33, 0}, 0x112233, BMF_24BPP},
      {"32 bits", 32, BI_RGB, {}, {0x11, 0x22, 0x33, 0}, 0x112233, BMF_32BPP},
      {"32 bits of fields",
       32,
       BI_BITFIELDS,
       {0x000000FF, 0x0000FF00, 0x00FF0000},
       {0x11, 0x22, 0x33, 0},
       0x332211,
       BMF_32BPP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + c.table.size() * 4);
    BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), 1, 1, 1, c.bits, c.compression, 0, 0, 0, 0, 0};
    // Masks follow the header in the place of a colour table, but they are not colours, so the
    // colour count stays zero for them.
    if (c.compression == BI_RGB) header.biClrUsed = DWORD(c.table.size());
    memcpy(info.data(), &header, sizeof header);
    for (size_t i = 0; i < c.table.size(); ++i) {
      // Colour tables are blue, green, red; masks are plain numbers.
      DWORD v = c.table[i];
      // Exchanges red and blue: red is 0x0000FF in the table above and becomes 0xFF0000, stored as
      // the bytes 00 00 FF 00, which an RGBQUAD reads as red.
      if (c.compression == BI_RGB) v = (v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF);
      memcpy(info.data() + sizeof header + i * 4, &v, 4);
    }
    ClearCalls();
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 1, 1, 0, 0, 1, 1, c.row.data(), reinterpret_cast<BITMAPINFO*>(info.data()),
                            DIB_RGB_COLORS, SRCCOPY),
              1);
    auto calls = CallsOf(INDEX_DrvStretchBlt);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->sourceFormat, c.format);
    ASSERT_FALSE(calls[0]->sourceColors.empty());
    EXPECT_EQ(calls[0]->sourceColors[0], c.first);
  }
  FinishPrinting(dc);
}

// Brushes are realized once per brush and colours: the same brush twice is one
// realization; a new background colour for a hatch is another.
TEST_F(DrawingTest, BrushesAreRealizedOncePerBrushAndColours) {
  HDC dc = StartPrinting();
  ASSERT_TRUE(dc);
  HBRUSH hatch = CreateHatchBrush(HS_BDIAGONAL, RGB(0, 0, 0));
  SelectObject(dc, hatch);
  // Cleared before the brush is first used, so the first realization is counted.
  ClearCalls();
  PatBlt(dc, 0, 0, 10, 10, PATCOPY);
  // Another place on the page, but the same brush and colours, so the first realization serves
  // again.
  PatBlt(dc, 20, 0, 10, 10, PATCOPY);
  EXPECT_EQ(CallsOf(INDEX_DrvRealizeBrush).size(), 1u);
  // The background colour is part of a realized hatch, so changing it makes the earlier
  // realization unusable. The count goes from 1 to 2, as the calls are not cleared in between.
  SetBkColor(dc, RGB(0, 255, 0));
  PatBlt(dc, 40, 0, 10, 10, PATCOPY);
  EXPECT_EQ(CallsOf(INDEX_DrvRealizeBrush).size(), 2u);
  // The hatch is replaced in the context first, so that it is no longer selected when it is
  // deleted.
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(hatch);
  FinishPrinting(dc);
}

}  // namespace
}  // namespace zbtest
