// A call whose function the surface does not hook goes to the engine's own drawing: into
// an engine-bitmap surface directly, or through the copy hook on a device surface.
#include "gdi_fixture.h"

#include <standin/engine.h>

#include <functional>

namespace zbtest {
namespace {

// Same value as RGB(255, 0, 0), which keeps red in the low byte, so pixels compare directly with
// the colour the cases draw in.
constexpr ULONG kRed = 0x0000FF;
constexpr FLONG kAllHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_STROKEPATH | HOOK_FILLPATH |
                            HOOK_STROKEANDFILLPATH | HOOK_COPYBITS;

// The right and bottom edges are excluded, so {10, 10, 30, 30} covers 20 x 20 = 400 pixels and an
// empty area gives 0.
int64_t CountColor(SURFOBJ* so, const RECTL& area, ULONG color) {
  int64_t n = 0;
  for (LONG y = area.top; y < area.bottom; ++y)
    for (LONG x = area.left; x < area.right; ++x) n += standin::engine::ReadPixel(so, x, y) == color;
  return n;
}

struct Case {
  const char* name;
  FLONG hook;
  ULONG driverCall;
  std::function<BOOL(HDC)> draw;
  RECTL area;  // where red must show
};

// The bitmap starts without defined contents, so it is filled before blit runs. The result is kept
// until cleanup is done, and the bitmap is deselected first because GDI does not delete one still
// selected into a DC.
BOOL WithRedSource(HDC dc, const std::function<BOOL(HDC, HDC)>& blit) {
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateBitmap(4, 4, 1, 24, nullptr);
  HGDIOBJ old = SelectObject(memory, bitmap);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT all{0, 0, 4, 4};
  FillRect(memory, &all, red);
  BOOL ok = blit(dc, memory);
  SelectObject(memory, old);
  DeleteObject(red);
  DeleteObject(bitmap);
  DeleteDC(memory);
  return ok;
}

const Case kCases[] = {
    {"stroke",
     HOOK_STROKEPATH,
     INDEX_DrvStrokePath,
     [](HDC dc) {
       MoveToEx(dc, 10, 10, nullptr);
       // LineTo leaves out its end point; the checked area, x 20 to 89 on row 10, stays clear of
       // both ends.
       return LineTo(dc, 100, 10);
     },
     {20, 10, 90, 11}},
    {"fill",
     HOOK_FILLPATH,
     INDEX_DrvFillPath,
     [](HDC dc) {
       // Without a pen Rectangle only fills, which separates this case from "stroke and fill". The
       // caller still holds the red pen it displaces and deletes it later.
       SelectObject(dc, GetStockObject(NULL_PEN));
       return Rectangle(dc, 10, 10, 50, 50);
     },
     {15, 15, 45, 45}},
    {"stroke and fill",
     HOOK_STROKEANDFILLPATH,
     INDEX_DrvStrokeAndFillPath,
     [](HDC dc) { return Rectangle(dc, 10, 10, 50, 50); },
     {15, 15, 45, 45}},
    {"pattern blit",
     HOOK_BITBLT,
     INDEX_DrvBitBlt,
     [](HDC dc) { return PatBlt(dc, 10, 10, 20, 20, PATCOPY); },
     {10, 10, 30, 30}},
    {"copy",
     HOOK_COPYBITS,
     INDEX_DrvCopyBits,
     [](HDC dc) {
       return WithRedSource(dc, [](HDC to, HDC from) { return BitBlt(to, 10, 10, 4, 4, from, 0, 0, SRCCOPY); });
     },
     {10, 10, 14, 14}},
    {"stretch",
     HOOK_STRETCHBLT,
     INDEX_DrvStretchBlt,
     [](HDC dc) {
       // Doubling 4 x 4 to 8 x 8 makes this a real stretch; at equal sizes it would be a plain
       // copy.
       return WithRedSource(dc,
                            [](HDC to, HDC from) { return StretchBlt(to, 10, 10, 8, 8, from, 0, 0, 4, 4, SRCCOPY); });
     },
     {10, 10, 18, 18}},
    {"text",
     HOOK_TEXTOUT,
     INDEX_DrvTextOut,
     [](HDC dc) {
       LOGFONTW lf{};
       lf.lfHeight = -40;
       // 12 bytes are the five UTF-16 units of the name and its terminator.
       memcpy(lf.lfFaceName, u"Arial", 12);
       HGDIOBJ old = SelectObject(dc, CreateFontIndirectW(&lf));
       SetBkMode(dc, TRANSPARENT);
       BOOL ok = TextOutW(dc, 10, 10, u"WM", 2);
       DeleteObject(SelectObject(dc, old));
       return ok;
     },
     {10, 10, 90, 60}},
};

class FallbackTest : public GdiTest {};

TEST_F(FallbackTest, EachFunctionNotHookedIsDrawnByTheEngineIntoTheBitmapSurface) {
  Device().bitmapSurface = true;
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    // Just the hook under test is cleared, so a missing driver call comes from that one bit while
    // the other functions stay hooked.
    Device().hooks = kAllHooks & ~test.hook;
    HDC dc = StartPrinting();
    ASSERT_TRUE(dc);
    SURFOBJ* surface = standin::gdi::SurfaceOf(dc);
    ASSERT_TRUE(surface);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HPEN pen = CreatePen(PS_SOLID, 0, RGB(255, 0, 0));
    SelectObject(dc, red);
    SelectObject(dc, pen);
    // Text takes its colour from here, not from the brush or pen.
    SetTextColor(dc, RGB(255, 0, 0));
    // Drops calls recorded during setup, so the check below sees only what draw caused.
    ClearCalls();
    EXPECT_TRUE(test.draw(dc));
    EXPECT_TRUE(CallsOf(test.driverCall).empty());
    // Any red pixel is enough, since glyphs cover just part of their area.
    EXPECT_GT(CountColor(surface, test.area, kRed), 0);
    // Stock objects displace the red ones, which can then be deleted.
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(red);
    DeleteObject(pen);
    FinishPrinting(dc);
    DeleteDC(dc);
  }
}

// On a device surface the engine reads the affected pixels from the driver with
// DrvCopyBits and hands them back drawn; without the copy hook there is nothing to draw on.
TEST_F(FallbackTest, OnADeviceSurfaceTheEngineDrawsThroughTheCopyHook) {
  Device().hooks = HOOK_COPYBITS;
  HDC dc = StartPrinting();
  ASSERT_TRUE(dc);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  SelectObject(dc, red);
  ClearCalls();
  EXPECT_TRUE(PatBlt(dc, 10, 10, 20, 20, PATCOPY));
  EXPECT_TRUE(CallsOf(INDEX_DrvBitBlt).empty());
  EXPECT_FALSE(CallsOf(INDEX_DrvCopyBits).empty());
  // The whole 20 x 20 pattern must arrive in the recorder's backing surface.
  EXPECT_EQ(CountColor(recorder_->backing, {10, 10, 30, 30}, kRed), 400);
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(red);
  FinishPrinting(dc);
  DeleteDC(dc);

  // The hooks are changed before the next StartPrinting, so the new surface is made without the
  // copy hook.
  Device().hooks = 0;
  dc = StartPrinting();
  ASSERT_TRUE(dc);
  ClearCalls();
  EXPECT_FALSE(PatBlt(dc, 10, 10, 20, 20, PATCOPY));
  EXPECT_TRUE(DrawingCalls().empty());
  FinishPrinting(dc);
}

}  // namespace
}  // namespace zbtest
