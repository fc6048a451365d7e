// Drawing on a device surface through the driver's copy hook, device faces read within
// their sizes, the size bounds of a drawing's temporaries, and the engine's answers to
// bad input, as one table.
#include "engine_fixture.h"

#include <sys/mman.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace standin::engine;

namespace zbtest {
namespace {

// R2_COPYPEN is 13, so the value is 0x0D0D: the low byte is the foreground operation and the high
// byte the background one, both plain copies of the brush colour.
constexpr MIX kCopyPen = R2_COPYPEN | R2_COPYPEN << 8;

class DeviceSurfaceTest : public EngineTest {};

// The device surface has no pixels of its own, so the engine must copy the affected part into a
// temporary, draw there and copy it back. TestCopyBits records both copies and carries them out on
// the backing bitmap, which is where the result is checked.
TEST_F(DeviceSurfaceTest, AMaskedBlitMovesOnlyTheAffectedRectangleThroughCopyBits) {
  UseMonoDevice(false);
  SURFOBJ* backing = DeviceBitmap(BMF_24BPP, 200, 100);
  Fill(backing, 0x00FF00);
  Calls().backing = backing;
  SURFOBJ* device = DeviceSurface(200, 100);
  SURFOBJ* mask = Bitmap(BMF_1BPP, 20, 20);
  // Every mask bit is 1, so the low byte of 0xAACC applies everywhere and copies the source; a 0
  // bit would select 0xAA, which keeps the destination.
  Fill(mask, 1);
  SURFOBJ* source = DeviceBitmap(BMF_24BPP, 20, 20);
  Fill(source, 0x0000FF);
  RECTL rect{50, 20, 70, 40};
  POINTL zero{0, 0};
  ASSERT_TRUE(EngBitBlt(device, source, mask, nullptr, nullptr, &rect, &zero, &zero, nullptr, nullptr, 0xAACC));
  ASSERT_EQ(Calls().copies.size(), 2u);
  EXPECT_EQ(Calls().copies[0].first.right, 20);  // read: the temporary from the device
  EXPECT_EQ(Calls().copies[0].second.x, 50);
  EXPECT_EQ(Calls().copies[0].second.y, 20);
  EXPECT_EQ(Calls().copies[1].first.left, 50);  // handed back
  EXPECT_EQ(Calls().copies[1].first.bottom, 40);
  // The rectangle is 20 x 20, so exactly 400 red pixels also shows that nothing outside it turned
  // red. x = 49 below is the last column left of it and must stay green.
  EXPECT_EQ(CountSet(backing, 0x0000FF), 400);
  EXPECT_EQ(Pixel(backing, 60, 30), 0x0000FFu);
  EXPECT_EQ(Pixel(backing, 49, 30), 0x00FF00u);
  // Without the copy hook the engine cannot draw there.
  SURFOBJ* unhooked = DeviceSurface(200, 100, false);
  EXPECT_FALSE(EngBitBlt(unhooked, source, mask, nullptr, nullptr, &rect, &zero, &zero, nullptr, nullptr, 0xAACC));
  // An affected rectangle off the surface moves nothing and succeeds.
  RECTL outside{300, 300, 320, 320};
  Calls().copies.clear();
  EXPECT_TRUE(EngBitBlt(device, source, mask, nullptr, nullptr, &outside, &zero, &zero, nullptr, nullptr, 0xAACC));
  EXPECT_TRUE(Calls().copies.empty());
}

// A device surface's affected rectangle past 256 MiB (24 bits) gets no temporary: the
// call fails with 8 before the driver is asked for any pixels. The first size is under
// the bitmap's own bound, so only the temporary's bound refuses it; the second one's byte
// count is 2^32, which 32-bit arithmetic would read as 0.
TEST_F(DeviceSurfaceTest, ATemporaryPastItsBoundIsRefused) {
  UseMonoDevice(false);
  // Rows are padded to 4 bytes. 12000 x 3 x 10000 is 360,000,000 bytes against a bound of
  // 268,435,456; 21845 x 3 is 65,535, padded to 65,536, and 65,536 such rows make the 2^32.
  const SIZEL sizes[] = {{12000, 10000}, {21845, 65536}};
  for (const SIZEL& size : sizes) {
    SCOPED_TRACE(testing::Message() << size.cx << " x " << size.cy);
    SURFOBJ* device = DeviceSurface(size.cx, size.cy);
    BRUSHOBJ* black = CreateSolidBrush(device, 0);
    RECTL all{0, 0, size.cx, size.cy};
    Calls().copies.clear();
    EngSetLastError(0);
    EXPECT_FALSE(EngBitBlt(device, nullptr, nullptr, nullptr, nullptr, &all, nullptr, nullptr, black, nullptr, 0xF0F0));
    EXPECT_EQ(EngGetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_TRUE(Calls().copies.empty());
    DeleteBrush(black);
  }
}

// A fill or stroke whose one-bit coverage would pass 256 MiB is refused with 8 and draws
// nothing. The bitmap's pixels are reserved address space only, so they cost nothing
// until written.
TEST_F(DeviceSurfaceTest, ACoveragePastItsBoundIsRefused) {
  // 65,536 rows of 4,096 bytes would be exactly 268,435,456; the 64 rows more put the coverage
  // 262,144 bytes over.
  const LONG width = 32768, height = 65600;  // 4,096 bytes a row, just past 256 MiB
  const size_t bytes = size_t(width / 8) * height;
  // An anonymous mapping reads as zeros, which is black in this 1-bit page; the pixel checks at
  // the end rely on it.
  void* bits = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(bits, MAP_FAILED);
  HSURF handle = EngCreateBitmap(SIZEL{width, height}, 0, BMF_1BPP, BMF_TOPDOWN, bits);
  ASSERT_NE(handle, nullptr);
  EngAssociateSurface(handle, device_, 0);
  SURFOBJ* page = EngLockSurface(handle);
  BRUSHOBJ* white = CreateSolidBrush(page, 0xFFFFFF);
  PATHOBJ* path = CreatePath();
  PathMoveTo(path, Fx(0, 0));
  // The path follows the page's outermost pixels, so its bounds span the full page and the
  // coverage cannot be made smaller by trimming it to the path.
  POINTFIX corners[] = {Fx(width - 1, 0), Fx(width - 1, height - 1), Fx(0, height - 1)};
  PathLineTo(path, corners, 3);
  PathCloseFigure(path);
  LINEATTRS cosmetic{};
  cosmetic.elWidth.l = 1;
  const struct {
    const char* what;
    std::function<BOOL()> call;
  } cases[] = {
      {"fill", [&] { return EngFillPath(page, path, nullptr, white, nullptr, kCopyPen, FP_ALTERNATEMODE); }},
      {"cosmetic stroke", [&] { return EngStrokePath(page, path, nullptr, nullptr, white, nullptr, &cosmetic, kCopyPen); }},
  };
  for (const auto& c : cases) {
    EngSetLastError(0);
    EXPECT_FALSE(c.call()) << c.what;
    EXPECT_EQ(EngGetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY)) << c.what;
  }
  // These points lie on the path, where the stroke would have left white had it drawn anything.
  // Counting the whole page instead would mean reading over two billion pixels.
  for (auto [x, y] : {std::pair{0, 0}, {width / 2, 0}, {width - 1, height / 2}, {0, height - 1}})
    EXPECT_EQ(Pixel(page, x, y), 0u) << x << "," << y;  // on the outline, still black
  EngDeletePath(path);
  DeleteBrush(white);
  EngUnlockSurface(page);
  EngDeleteSurface(handle);
  // The bitmap was created over this memory, so the mapping goes only after the surface is
  // deleted.
  munmap(bits, bytes);
}

// A driver's device face: its metrics and glyph set, sound or broken on purpose.
struct FakeFace {
  IFIMETRICS ifi;
  char16_t names[16];
};
// Chooses one defect for the next realization: 0 none, 1 a face name offset past the block, 2 a
// size too small, 3 names without an end, 4 glyph handles outside the set.
int g_breakIfi = 0;
int g_freed = 0;
FakeFace g_face;
struct {
  FD_GLYPHSET set;
  HGLYPH glyphs[4];
} g_set;

// The block is rebuilt on each call, so a defect from one round cannot carry over into the next.
// Its address stays the same, which lets the test compare pointers.
IFIMETRICS* WINAPI QueryFont(DHPDEV, ULONG_PTR, ULONG, ULONG_PTR* id) {
  *id = 0;
  g_face = FakeFace{};
  g_face.ifi.cjThis = sizeof(FakeFace);
  memcpy(g_face.names, u"Courier (W1)", 26);
  PTRDIFF at = offsetof(FakeFace, names);
  g_face.ifi.dpwszFamilyName = g_face.ifi.dpwszFaceName = g_face.ifi.dpwszStyleName = g_face.ifi.dpwszUniqueName = at;
  if (g_breakIfi == 1) g_face.ifi.dpwszFaceName = PTRDIFF(sizeof(FakeFace) + 40);
  // cjThis is what the engine has to bound its reads by; 100 bytes end before the names, whose
  // offset is the size of IFIMETRICS.
  if (g_breakIfi == 2) g_face.ifi.cjThis = 100;
  if (g_breakIfi == 3) memset(g_face.names, 'x', sizeof g_face.names);  // no terminator
  return &g_face.ifi;
}
// One run maps the four characters A to D to handles stored right behind the set, and cjThis
// covers both. Defect 4 points the run 100 handles on, outside that size.
PVOID WINAPI QueryFontTree(DHPDEV, ULONG_PTR, ULONG, ULONG, ULONG_PTR*) {
  g_set.set.cjThis = sizeof g_set;
  g_set.set.cRuns = 1;
  g_set.set.awcrun[0] = WCRUN{u'A', 4, g_breakIfi == 4 ? g_set.glyphs + 100 : g_set.glyphs};
  return &g_set;
}
// The blocks are static, so freeing only counts; the count is how the test sees that the engine
// handed them back.
void WINAPI Free(PVOID, ULONG_PTR) { ++g_freed; }

TEST_F(DeviceSurfaceTest, DeviceFacesAreReadWithinTheirSizes) {
  const DRVFN table[] = {{INDEX_DrvQueryFont, reinterpret_cast<PFN>(reinterpret_cast<void*>(&QueryFont))},
                         {INDEX_DrvQueryFontTree, reinterpret_cast<PFN>(reinterpret_cast<void*>(&QueryFontTree))},
                         {INDEX_DrvFree, reinterpret_cast<PFN>(reinterpret_cast<void*>(&Free))}};
  BindDriverFunctions(device_, table, 3);
  XFORML upright{1, 0, 0, 1, 0, 0};
  for (int broken = 0; broken <= 4; ++broken) {
    g_breakIfi = broken;
    g_freed = 0;
    FONTOBJ* font = RealizeDeviceFont(device_, 1, upright);
    if (broken) {
      EXPECT_EQ(font, nullptr) << broken;
      // Defects 1 to 3 sit in the metrics and 4 in the glyph set, so the number of blocks fetched
      // before the refusal may differ; at least one must be returned in any case.
      EXPECT_GE(g_freed, 1) << broken;
      continue;
    }
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->flFontType, FLONG(FO_TYPE_DEVICE));
    EXPECT_EQ(FONTOBJ_pifi(font), &g_face.ifi);
    EXPECT_EQ(FONTOBJ_pfdg(font), &g_set.set);
    HGLYPH hg = 1;
    PVOID out;
    EXPECT_EQ(FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &hg, &out), 0u);  // the driver's glyphs
    DeleteFont(font);
    // Two blocks were handed out, metrics and glyph set, and both are back once the font is
    // deleted.
    EXPECT_EQ(g_freed, 2);
  }
}

class BadInputTest : public EngineTest {};

// Each row of the table is one call with its expected return value and, where it matters, last
// error. The rows share one page, and the pixel count at the end catches a refused call that drew
// all the same.
TEST_F(BadInputTest, TheEngineAnswersBadInputSafely) {
  SURFOBJ* page = DeviceBitmap(BMF_1BPP, 64, 32);
  Fill(page, 1);
  BRUSHOBJ* black = CreateSolidBrush(page, 0);
  BRUSHOBJ driverSolid{0x000000, nullptr, 0};
  // 0xFFFFFFFF in iSolidColor marks a brush that is not solid, and with no realization behind it
  // there is no colour to paint with.
  BRUSHOBJ driverPattern{0xFFFFFFFF, nullptr, 0};
  // Both clips are plain structs filled in here. A rectangle clip is complete with its bounds,
  // while a complex one needs a list of rectangles, which this struct does not carry.
  CLIPOBJ foreignComplex{1, {0, 0, 10, 10}, DC_COMPLEX, FC_COMPLEX, TC_RECTANGLES, 0};
  CLIPOBJ foreignRect{2, {0, 0, 10, 10}, DC_RECT, FC_RECT, TC_RECTANGLES, 0};
  SURFOBJ* badFormat = Bitmap(BMF_8BPP, 4, 4);
  SURFOBJ* source = Bitmap(BMF_1BPP, 8, 8);
  PATHOBJ* line = CreatePath();
  PathMoveTo(line, Fx(1, 1));
  POINTFIX end = Fx(30, 20);
  PathLineTo(line, &end, 1);
  FLOAT_LONG styles[2];
  styles[0].e = 2, styles[1].e = 1;
  auto geometric = [&](float width) {
    LINEATTRS la{};
    la.fl = LA_GEOMETRIC;
    la.elWidth.e = width;
    la.eMiterLimit = 4;
    return la;
  };
  LINEATTRS noArray{};
  noArray.elWidth.l = 1;
  noArray.cstyle = 2;
  LINEATTRS negative = geometric(-1), nan = geometric(std::numeric_limits<float>::quiet_NaN()),
            infinite = geometric(std::numeric_limits<float>::infinity()), fine = geometric(2);
  LINEATTRS badStyle = geometric(2);
  badStyle.cstyle = 2;
  // The attributes keep a pointer to styles, so the -1 stored just below is what the stroke reads.
  badStyle.pstyle = styles;
  styles[1].e = -1;
  XFORMOBJ* infXform = CreateXform(XFORML{std::numeric_limits<float>::infinity(), 0, 0, 1, 0, 0});
  XFORMOBJ* plain = CreateXform(XFORML{1, 0, 0, 1, 0, 0});
  FONTOBJ foreignFont{};
  FONTOBJ* font = nullptr;
  {
    LOGFONTW lf{};
    lf.lfHeight = -9000;  // a glyph bitmap past the bound
    memcpy(lf.lfFaceName, u"Arial", 12);
    font = RealizeFont(lf);
  }
  HGLYPH w = GlyphOfCharacter(font, u'W');
  PVOID out = nullptr;
  POINTL pts[2] = {{1, 1}, {2, 2}};
  RECTL inside{0, 0, 8, 8}, outside{100, 100, 120, 120}, empty{5, 5, 5, 9};
  POINTL zero{0, 0};

  // BOOL, count and pointer checks are all turned into ULONG so that one table holds them. The
  // calls capture by reference, so everything they use must live until the loop below ends.
  struct Case {
    const char* what;
    std::function<ULONG()> call;
    ULONG result;
    DWORD error;  // 0: not checked
  } cases[] = {
      {"rectangle outside the surface", [&] { return ULONG(EngBitBlt(page, nullptr, nullptr, nullptr, nullptr, &outside, nullptr, nullptr, black, nullptr, 0xF0F0)); }, TRUE, 0},
      {"empty rectangle", [&] { return ULONG(EngBitBlt(page, nullptr, nullptr, nullptr, nullptr, &empty, nullptr, nullptr, black, nullptr, 0xF0F0)); }, TRUE, 0},
      {"complex clip the engine did not make", [&] { return ULONG(EngBitBlt(page, nullptr, nullptr, &foreignComplex, nullptr, &inside, nullptr, nullptr, black, nullptr, 0xF0F0)); }, FALSE, 87},
      {"its enumeration", [&] { return CLIPOBJ_cEnumStart(&foreignComplex, FALSE, CT_RECTANGLES, CD_ANY, 10); }, 0, 87},
      {"a rectangle clip the engine did not make", [&] { return ULONG(EngBitBlt(page, nullptr, nullptr, &foreignRect, nullptr, &inside, nullptr, nullptr, black, nullptr, 0xF0F0)); }, TRUE, 0},
      {"a driver's solid brush", [&] { return ULONG(EngBitBlt(page, nullptr, nullptr, nullptr, nullptr, &inside, nullptr, nullptr, &driverSolid, nullptr, 0xF0F0)); }, TRUE, 0},
      {"a driver's brush without colour", [&] { return ULONG(EngBitBlt(page, nullptr, nullptr, nullptr, nullptr, &inside, nullptr, nullptr, &driverPattern, nullptr, 0xF0F0)); }, FALSE, 87},
      {"a pattern blit without a brush", [&] { return ULONG(EngBitBlt(page, nullptr, nullptr, nullptr, nullptr, &inside, nullptr, nullptr, nullptr, nullptr, 0xF0F0)); }, FALSE, 87},
      {"a source blit without a source", [&] { return ULONG(EngBitBlt(page, nullptr, nullptr, nullptr, nullptr, &inside, &zero, nullptr, nullptr, nullptr, 0xCCCC)); }, FALSE, 87},
      {"a destination of 8 bits", [&] { return ULONG(EngBitBlt(badFormat, source, nullptr, nullptr, nullptr, &inside, &zero, nullptr, nullptr, nullptr, 0xCCCC)); }, FALSE, 2000},
      {"a source rectangle past the source", [&] { POINTL far{6, 6}; return ULONG(EngBitBlt(page, source, nullptr, nullptr, nullptr, &inside, &far, nullptr, nullptr, nullptr, 0xCCCC)); }, TRUE, 0},
      {"styles without an array", [&] { return ULONG(EngStrokePath(page, line, nullptr, nullptr, black, nullptr, &noArray, 0x0D0D)); }, FALSE, 87},
      {"a negative width", [&] { return ULONG(EngStrokePath(page, line, nullptr, plain, black, nullptr, &negative, 0x0D0D)); }, FALSE, 87},
      {"a width that is not a number", [&] { return ULONG(EngStrokePath(page, line, nullptr, plain, black, nullptr, &nan, 0x0D0D)); }, FALSE, 87},
      {"an infinite width", [&] { return ULONG(EngStrokePath(page, line, nullptr, plain, black, nullptr, &infinite, 0x0D0D)); }, FALSE, 87},
      {"a negative style", [&] { return ULONG(EngStrokePath(page, line, nullptr, plain, black, nullptr, &badStyle, 0x0D0D)); }, FALSE, 87},
      {"an infinite transform", [&] { return ULONG(EngStrokePath(page, line, nullptr, infXform, black, nullptr, &fine, 0x0D0D)); }, FALSE, 87},
      {"glyphs of a font the engine did not make", [&] { HGLYPH g = 1; return FONTOBJ_cGetGlyphs(&foreignFont, FO_GLYPHBITS, 1, &g, &out); }, 0, 0},
      {"more than one glyph", [&] { HGLYPH g[2] = {w, w}; return FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 2, g, &out); }, 0, 0},
      {"an unknown glyph mode", [&] { return FONTOBJ_cGetGlyphs(font, 7, 1, &w, &out); }, 0, 0},
      {"a glyph handle past the font", [&] { HGLYPH g = 0xFFFFF; return FONTOBJ_cGetGlyphs(font, FO_PATHOBJ, 1, &g, &out); }, 0, 0},
      {"a glyph bitmap past the bound", [&] { return FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &w, &out); }, 0, 0},
      {"its outline", [&] { return FONTOBJ_cGetGlyphs(font, FO_PATHOBJ, 1, &w, &out); }, 1, 0},
      {"a transform without buffers", [&] { return ULONG(XFORMOBJ_bApplyXform(plain, XF_LTOL, 1, nullptr, pts)); }, FALSE, 0},
      {"a transform count that overflows", [&] { return ULONG(XFORMOBJ_bApplyXform(plain, XF_LTOL, 0x40000000u, pts, pts)); }, FALSE, 0},
      {"a realization of 0 bytes", [&] { return ULONG(BRUSHOBJ_pvAllocRbrush(black, 0) != nullptr); }, 0, 0},
      {"a realization past the bound", [&] { return ULONG(BRUSHOBJ_pvAllocRbrush(black, 1u << 30) != nullptr); }, 0, 0},
      {"a realization for a driver's brush", [&] { return ULONG(BRUSHOBJ_pvAllocRbrush(&driverSolid, 16) != nullptr); }, 0, 0},
  };
  for (const Case& c : cases) {
    EngSetLastError(0);
    EXPECT_EQ(c.call(), c.result) << c.what;
    if (c.error) {
      EXPECT_EQ(EngGetLastError(), c.error) << c.what;
    }
  }
  // Nothing was drawn by the calls that failed or had nothing to draw; the two accepted
  // blits filled their 8 x 8 rectangle.
  EXPECT_EQ(CountSet(page, 0), 64);
  // The surfaces are the fixture's and go in TearDown, but brushes, paths, transforms and fonts
  // are the test's own; one left here would fail the live-object check there. The foreign objects
  // are locals and need no release.
  DeleteBrush(black);
  EngDeletePath(line);
  DeleteXform(infXform);
  DeleteXform(plain);
  DeleteFont(font);
}

}  // namespace
}  // namespace zbtest
