// Block transfers through the loaded driver, as the engine calls them, the job decoded:
// one-bit copies in mono and colour PCL5 (rows equal to the source bits), halftoned
// photos (no ink where the source is white, all ink where it is black, halved and offset
// on a 2-up page), printer-scaled colour images, rectangle fills, the clip enumeration,
// PCL XL images with their palettes and split blocks, the raster languages' band road
// and gray shortcut, and the faults: reads at a bitmap's end, bottom-up sources, indexes
// past a short translation, off-page targets, a row wider than the output buffer, and
// pool failures.
#include "driver/drawing_job.h"

#include <driver/pclxl/pclxl_encoder.h>
#include <driver/raster/banding.h>

#include <algorithm>
#include <functional>

namespace zbtest {
namespace {

using PFN_DrvBitBlt = BOOL(WINAPI*)(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*, POINTL*,
                                    BRUSHOBJ*, POINTL*, ROP4);
using PFN_DrvCopyBits = BOOL(WINAPI*)(SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*);
using PFN_DrvStretchBlt = BOOL(WINAPI*)(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*,
                                        RECTL*, RECTL*, POINTL*, ULONG);

std::vector<BYTE> UnpackBits(const std::vector<BYTE>& in, size_t& at, size_t rowBytes) {
  std::vector<BYTE> out;
  while (out.size() < rowBytes && at < in.size()) {
    int control = int8_t(in[at++]);
    if (control >= 0) {
      for (int i = 0; i <= control && at < in.size(); ++i) out.push_back(in[at++]);
    } else if (control != -128 && at < in.size()) {
      out.insert(out.end(), size_t(1 - control), in[at++]);
    }
  }
  return out;
}

class BitmapOutputTest : public DrawingTest {
 protected:
  void TearDown() override {
    for (XLATEOBJ* x : xlates_) standin::engine::DeleteXlate(x);
    for (CLIPOBJ* c : clips_) standin::engine::DeleteClip(c);
    DrawingTest::TearDown();
  }
  XLATEOBJ* Xlate(std::vector<ULONG> colours) {
    xlates_.push_back(standin::engine::CreateXlate(colours));
    return xlates_.back();
  }
  XLATEOBJ* Direct() {
    xlates_.push_back(standin::engine::CreateDirectXlate(PAL_BGR));
    return xlates_.back();
  }
  CLIPOBJ* Clip(std::vector<RECTL> region) {
    clips_.push_back(standin::engine::CreateClip(region));
    return clips_.back();
  }

  BOOL Copy(SURFOBJ* source, XLATEOBJ* xlate, RECTL target, POINTL from = {0, 0}, CLIPOBJ* clip = nullptr) {
    return host_.Fn<PFN_DrvCopyBits>(INDEX_DrvCopyBits)(Surface(), source, clip, xlate, &target, &from);
  }
  BOOL Stretch(SURFOBJ* source, XLATEOBJ* xlate, RECTL target, RECTL from, CLIPOBJ* clip = nullptr) {
    POINTL origin{0, 0};
    return host_.Fn<PFN_DrvStretchBlt>(INDEX_DrvStretchBlt)(Surface(), source, nullptr, clip, xlate, nullptr, &origin,
                                                           &target, &from, nullptr, COLORONCOLOR);
  }
  BOOL Blt(RECTL target, BRUSHOBJ* brush, ROP4 rop, CLIPOBJ* clip = nullptr, SURFOBJ* source = nullptr,
           XLATEOBJ* xlate = nullptr, SURFOBJ* surface = nullptr) {
    POINTL from{0, 0}, origin{0, 0};
    return host_.Fn<PFN_DrvBitBlt>(INDEX_DrvBitBlt)(surface ? surface : Surface(), source, nullptr, clip, xlate,
                                                   &target, &from, nullptr, brush, &origin, rop);
  }

  bool Has(size_t call, const std::string& text) const {
    std::vector<std::string> t = TextsOf(call);
    return std::find(t.begin(), t.end(), text) != t.end();
  }
  size_t CountOf(size_t call, const std::string& text) const {
    std::vector<std::string> t = TextsOf(call);
    return size_t(std::count(t.begin(), t.end(), text));
  }
  std::vector<const RasterGraphic*> RastersOf(size_t call) const {
    std::vector<const RasterGraphic*> out;
    for (const RasterGraphic& g : job_.rasters)
      if (g.offset >= calls_[call].first && g.offset < calls_[call].second) out.push_back(&g);
    return out;
  }
  std::vector<const XlOperation*> XlOf(size_t call, BYTE op) const {
    std::vector<const XlOperation*> out;
    for (const JobItem* item : ItemsOf(call))
      if (item->kind == Kind::kXl && item->xl.op == op) out.push_back(&item->xl);
    return out;
  }
  // The ink of a call's raster graphics at page position (x, y): -1 where none covers it.
  int InkAt(size_t call, long x, long y) const {
    for (const RasterGraphic* g : RastersOf(call)) {
      long j = y - g->y, i = x - g->x;
      if (j >= 0 && j < long(g->rows.size()) && i >= 0 && i < g->RowPixels()) return g->Pixel(size_t(j), i) != 0;
    }
    return -1;
  }
  void ExpectClean() {
    for (const std::string& e : job_.errors) ADD_FAILURE() << e;
    EXPECT_TRUE(graphics_.errors.empty()) << graphics_.errors.front();
  }
  void Colour() { Settings().pub.dmColor = DMCOLOR_COLOR; }

  std::vector<XLATEOBJ*> xlates_;
  std::vector<CLIPOBJ*> clips_;
};

ULONG Stripes(LONG x, LONG y) { return (x + 2 * y) % 5 < 2 ? 0 : 1; }

TEST_F(BitmapOutputTest, MonoOneBitCopiesSendTheSourceBitsInverted) {
  Begin();
  TestBitmap logo(BMF_1BPP, 45, 12, true, Stripes);
  XLATEOBJ* blackOnWhite = Xlate({0x000000, 0xFFFFFF});
  size_t aligned = Draw([&] { EXPECT_TRUE(Copy(logo.so(), blackOnWhite, {100, 200, 145, 212})); });
  // From column 5: the rows are shifted into place.
  size_t shifted = Draw([&] { EXPECT_TRUE(Copy(logo.so(), blackOnWhite, {300, 400, 340, 412}, {5, 0})); });
  End();
  ExpectClean();
  for (size_t call : {aligned, shifted}) {
    SCOPED_TRACE(call);
    ASSERT_EQ(RastersOf(call).size(), 1u);
    EXPECT_TRUE(Has(call, "*l204O"));
    EXPECT_TRUE(Has(call, "*b2M"));
    EXPECT_EQ(CountOf(call, "&f0S"), 1u);
    EXPECT_EQ(CountOf(call, "&f1S"), 1u);
  }
  const RasterGraphic& a = *RastersOf(aligned)[0];
  EXPECT_EQ(a.x, 100);
  EXPECT_EQ(a.y, 200);
  ASSERT_EQ(a.rows.size(), 12u);
  for (long y = 0; y < 12; ++y)
    for (long x = 0; x < 45; ++x) ASSERT_EQ(InkAt(aligned, 100 + x, 200 + y), Stripes(x, y) == 0) << x << "," << y;
  for (long y = 0; y < 12; ++y)
    for (long x = 0; x < 40; ++x) ASSERT_EQ(InkAt(shifted, 300 + x, 400 + y), Stripes(x + 5, y) == 0) << x << "," << y;
}

TEST_F(BitmapOutputTest, ColourOneBitCopyUsesTheSimplePaletteInverted) {
  Colour();
  Begin();
  TestBitmap logo(BMF_1BPP, 32, 8, true, Stripes);
  size_t blackOnWhite = Draw([&] { EXPECT_TRUE(Copy(logo.so(), Xlate({0x000000, 0xFFFFFF}), {0, 0, 32, 8})); });
  size_t twoColours = Draw([&] { EXPECT_TRUE(Copy(logo.so(), Xlate({0x0000FF, 0x00FF00}), {0, 100, 32, 108})); });
  End();
  ExpectClean();
  EXPECT_TRUE(Has(blackOnWhite, "*r1U"));
  EXPECT_TRUE(Has(blackOnWhite, "*l51O"));
  EXPECT_TRUE(Has(twoColours, "*l204O"));
  EXPECT_FALSE(Has(twoColours, "*l51O"));
}

// A photo of a black left half and a white right half, stretched to twice its size.
TEST_F(BitmapOutputTest, HalftonedPhotosPrintBlackAndWhiteAsTheyAre) {
  for (bool twoUp : {false, true}) {
    SCOPED_TRACE(twoUp ? "2-up" : "1-up");
    Use({});
    if (twoUp) Settings().priv.pdNupCode = 1;
    calls_.clear();
    Begin();
    TestBitmap photo(BMF_24BPP, 64, 64, false, [](LONG x, LONG) { return x < 32 ? 0x000000u : 0xFFFFFFu; });
    size_t call = Draw([&] { EXPECT_TRUE(Stretch(photo.so(), Direct(), {1000, 1000, 1128, 1128}, {0, 0, 64, 64})); });
    End();
    ExpectClean();
    EXPECT_EQ(CountOf(call, "&f0S"), 1u);
    EXPECT_EQ(CountOf(call, "&f1S"), 1u);
    ASSERT_FALSE(RastersOf(call).empty());
    // The frame of a 2-up portrait sheet: (1333, 75), 2134 x 3000 of 4800 x 6300.
    auto place = [&](long v, bool x) {
      if (!twoUp) return v;
      return x ? 1333 + v * 2134 / 4800 : 75 + v * 3000 / 6300;
    };
    long ink = 0, wrong = 0;
    for (long y = place(1000, false); y < place(1128, false); ++y)
      for (long x = place(1000, true); x < place(1128, true); ++x) {
        int at = InkAt(call, x, y);
        bool left = x < place(1064, true);
        if (at < 0) continue;
        ink += at;
        wrong += at != (left ? 1 : 0);
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(ink, twoUp ? 1000 : 8000);
    EXPECT_EQ(InkAt(call, place(1128, true) + 2, place(1064, false)), -1);
    dc_.reset();
  }
}

TEST_F(BitmapOutputTest, PrinterScaledColourImagesGiveTheirSizeInDecipoints) {
  Colour();
  Settings().priv.pdModel.w[30] |= 0x0020;
  Begin();
  TestBitmap photo(BMF_24BPP, 10, 10, true, [](LONG x, LONG y) { return ULONG(x * 20 | y * 20 << 8); });
  // 101 x 51 dots at 600 dpi: 121.2 and 61.2 decipoints, rounded up; one more column.
  size_t call = Draw([&] { EXPECT_TRUE(Stretch(photo.so(), Direct(), {600, 600, 700, 651}, {0, 0, 10, 10})); });
  End();
  ExpectClean();
  for (const char* text : {"*r10T", "*r11S", "*t62V", "*t122H"}) EXPECT_TRUE(Has(call, text)) << text;
  EXPECT_TRUE(Has(call, "*r3A"));
  EXPECT_TRUE(Has(call, "*v6W"));
}

TEST_F(BitmapOutputTest, RectangleFillsInPcl5) {
  Colour();
  Begin();
  BRUSHOBJ* red = Solid(0x0000FF);
  BRUSHOBJ* hatch = Hatch(HS_DIAGCROSS, 0x000000, 0xFFFFFF);
  size_t black = Draw([&] { EXPECT_TRUE(Blt({100, 200, 300, 300}, nullptr, 0x0000)); });
  size_t filled = Draw([&] { EXPECT_TRUE(Blt({100, 200, 300, 300}, red, 0xF0F0)); });
  size_t hatched = Draw([&] { EXPECT_TRUE(Blt({100, 200, 300, 300}, hatch, 0xAAF0)); });
  CLIPOBJ* three = Clip({{0, 0, 150, 250}, {200, 0, 400, 250}, {0, 260, 400, 280}});
  size_t clipped = Draw([&] { EXPECT_TRUE(Blt({100, 200, 300, 300}, nullptr, 0x0000, three)); });
  End();
  ExpectClean();
  EXPECT_TRUE(Has(black, "gl MC1,0"));
  for (size_t call : {black, filled}) {
    EXPECT_TRUE(Has(call, "gl PA100,300"));
    EXPECT_TRUE(Has(call, "gl RR200,-100"));
  }
  EXPECT_FALSE(Has(black, "gl PC1,255,0,0"));
  EXPECT_TRUE(Has(filled, "gl PC1,255,0,0"));
  for (const char* text : {"*p100X", "*p200Y", "*c200A", "*c100B", "*c4P"}) EXPECT_TRUE(Has(hatched, text)) << text;
  std::vector<std::string> t = TextsOf(clipped);
  EXPECT_EQ(std::count_if(t.begin(), t.end(), [](const std::string& s) { return s.rfind("gl RR", 0) == 0; }), 3);
  EXPECT_TRUE(Has(clipped, "gl PA100,250"));
  EXPECT_TRUE(Has(clipped, "gl RR50,-50"));
  standin::engine::DeleteBrush(red);
  standin::engine::DeleteBrush(hatch);
}

// A clip of 120 rectangles comes in batches of 50; a count the engine overstates reads
// no rectangle past the batch, and each rectangle is filled once.
TEST_F(BitmapOutputTest, AClipOfManyRectanglesInBatchesHonestAndOverstated) {
  Begin();
  std::vector<RECTL> region;
  for (LONG i = 0; i < 120; ++i) region.push_back(RECTL{i * 20, 0, i * 20 + 10, 50});
  CLIPOBJ* clip = Clip(region);
  size_t honest = Draw([&] { EXPECT_TRUE(Blt({0, 0, 2400, 50}, nullptr, 0x0000, clip)); });
  standin::engine::OverstateClipCounts(true);
  size_t overstated = Draw([&] { EXPECT_TRUE(Blt({0, 0, 2400, 50}, nullptr, 0x0000, clip)); });
  standin::engine::OverstateClipCounts(false);
  End();
  ExpectClean();
  for (size_t call : {honest, overstated}) {
    SCOPED_TRACE(call);
    std::vector<std::string> t = TextsOf(call);
    EXPECT_EQ(std::count_if(t.begin(), t.end(), [](const std::string& s) { return s.rfind("gl RR", 0) == 0; }), 120);
    EXPECT_TRUE(Has(call, "gl PA2380,50"));
  }
}

TEST_F(BitmapOutputTest, AComplexClipSendsTheImageOncePerRectangleInOnePush) {
  Begin();
  TestBitmap photo(BMF_8BPP, 50, 50, true, [](LONG, LONG) { return 0u; });
  std::vector<ULONG> gray(256, 0x000000);
  CLIPOBJ* three = Clip({{0, 0, 120, 120}, {130, 0, 200, 120}, {0, 130, 200, 140}});
  size_t call = Draw([&] { EXPECT_TRUE(Copy(photo.so(), Xlate(gray), {100, 100, 150, 150}, {0, 0}, three)); });
  End();
  ExpectClean();
  std::vector<std::string> t = TextsOf(call);
  size_t pushes = 0, pops = 0;
  for (const std::string& s : t) pushes += s.find("&f0S") != std::string::npos, pops += s.find("&f1S") != std::string::npos;
  EXPECT_EQ(pushes, 1u);
  EXPECT_EQ(pops, 1u);
  EXPECT_EQ(RastersOf(call).size(), 3u);
  // Ink inside the clip only.
  EXPECT_EQ(InkAt(call, 110, 110), 1);
  EXPECT_EQ(InkAt(call, 125, 110), -1);
  EXPECT_EQ(InkAt(call, 135, 135), 1);
}

TEST_F(BitmapOutputTest, PclXlImagesWithPalettesAndGray) {
  Use({.language = kLanguagePclXl});
  Begin();
  TestBitmap logo(BMF_1BPP, 40, 10, true, Stripes);
  XLATEOBJ* blackOnWhite = Xlate({0x000000, 0xFFFFFF});
  size_t first = Draw([&] { EXPECT_TRUE(Copy(logo.so(), blackOnWhite, {100, 100, 140, 110})); });
  size_t second = Draw([&] { EXPECT_TRUE(Copy(logo.so(), blackOnWhite, {200, 100, 240, 110})); });
  TestBitmap photo(BMF_24BPP, 30, 4, false, [](LONG x, LONG) { return x < 15 ? 0x000000u : 0xFFFFFFu; });
  size_t deep = Draw([&] { EXPECT_TRUE(Copy(photo.so(), Direct(), {300, 300, 330, 304})); });
  End();
  ExpectClean();
  EXPECT_EQ(XlOf(first, xl::kSetColorSpace).size(), 1u);
  EXPECT_EQ(XlOf(second, xl::kSetColorSpace).size(), 0u);  // the palette once
  // The one-bit image's rows are the source's bits.
  auto images = XlOf(first, xl::kReadImage);
  ASSERT_EQ(images.size(), 1u);
  size_t at = 0;
  for (LONG y = 0; y < 10; ++y) {
    std::vector<BYTE> row = UnpackBits(images[0]->data, at, 8);
    ASSERT_EQ(row.size(), 8u);
    for (LONG x = 0; x < 40; ++x) ASSERT_EQ((row[x / 8] >> (7 - x % 8)) & 1, int(Stripes(x, y))) << x << "," << y;
  }
  // A 24-bit image in a mono job: 8-bit gray, bottom-up rows in page order.
  auto begin = XlOf(deep, xl::kBeginImage);
  ASSERT_EQ(begin.size(), 1u);
  EXPECT_EQ(begin[0]->Find(xl::kColorMapping)->value.Int(), 0);
  EXPECT_EQ(begin[0]->Find(xl::kColorDepth)->value.Int(), 2);
  auto rows = XlOf(deep, xl::kReadImage);
  ASSERT_EQ(rows.size(), 1u);
  at = 0;
  std::vector<BYTE> row = UnpackBits(rows[0]->data, at, 32);
  ASSERT_EQ(row.size(), 32u);
  EXPECT_EQ(row[0], 0);
  EXPECT_EQ(row[20], 255);
}

// A 25,000-pixel 24-bit row is 75,000 bytes in RGB, more than the output buffer: each row
// goes whole in a block of its own, and the blocks add up to the image.
TEST_F(BitmapOutputTest, PclXlRowsWiderThanTheOutputBufferArriveWhole) {
  Use({.language = kLanguagePclXl});
  Colour();
  Settings().priv.pdModel.w[30] |= 0x0200;
  Begin();
  TestBitmap wide(BMF_24BPP, 25000, 3, true, [](LONG x, LONG y) { return ULONG(x * 7 + y * 13) & 0xFFFFFF; });
  size_t call = Draw([&] { EXPECT_TRUE(Stretch(wide.so(), Direct(), {0, 0, 2500, 30}, {0, 0, 25000, 3})); });
  End();
  ExpectClean();
  auto blocks = XlOf(call, xl::kReadImage);
  ASSERT_EQ(blocks.size(), 3u);
  long lines = 0;
  for (const XlOperation* b : blocks) {
    EXPECT_EQ(b->Find(xl::kStartLine)->value.Int(), lines);
    lines += b->Find(xl::kBlockHeight)->value.Int();
    size_t at = 0;
    std::vector<BYTE> row = UnpackBits(b->data, at, 75000);
    EXPECT_EQ(row.size(), 75000u);
    EXPECT_EQ(at, b->data.size());
  }
  EXPECT_EQ(lines, 3);
}

// Sources read at their ends: a source point near the right edge of a bitmap (the
// sanitizer run sees any read past its bits), a bottom-up source, and 8-bit pixels past a
// 16-entry translation, which print black.
TEST_F(BitmapOutputTest, SourcesAreReadOnlyInsideTheirBits) {
  Begin();
  TestBitmap narrow(BMF_1BPP, 20, 6, false, [](LONG x, LONG y) { return ULONG((x + y) & 1); });
  XLATEOBJ* blackOnWhite = Xlate({0x000000, 0xFFFFFF});
  size_t edge = Draw([&] { EXPECT_TRUE(Copy(narrow.so(), blackOnWhite, {100, 100, 132, 106}, {15, 0})); });
  TestBitmap indexes(BMF_8BPP, 16, 4, true, [](LONG, LONG) { return 200u; });
  size_t beyond = Draw([&] {
    EXPECT_TRUE(Copy(indexes.so(), Xlate(std::vector<ULONG>(16, 0xFFFFFF)), {300, 300, 316, 304}));
  });
  End();
  ExpectClean();
  // Five columns of the source are left: the target is cut with them.
  ASSERT_EQ(RastersOf(edge).size(), 1u);
  EXPECT_EQ(RastersOf(edge)[0]->rows.size(), 6u);
  for (long y = 0; y < 6; ++y)
    for (long x = 0; x < 5; ++x) ASSERT_EQ(InkAt(edge, 100 + x, 100 + y), ((15 + x + y) & 1) == 0) << x << "," << y;
  EXPECT_NE(InkAt(edge, 106, 100), 1);
  for (long x = 300; x < 316; ++x) EXPECT_EQ(InkAt(beyond, x, 301), 1) << x;
}

// Formats the driver cannot read are refused with 2000 before anything is written; an
// inverted target goes to the engine, which hands the rendered result back as a copy.
TEST_F(BitmapOutputTest, BadFormatsAreRefusedAndInvertedTargetsGoToTheEngine) {
  for (BYTE language : {kLanguagePcl5, kLanguagePclXl}) {
    SCOPED_TRACE(int(language));
    Use({.language = language});
    calls_.clear();
    Begin();
    TestBitmap photo(BMF_24BPP, 16, 16, true, [](LONG, LONG) { return 0u; });
    ULONG format = photo.so()->iBitmapFormat;
    photo.so()->iBitmapFormat = 9;
    size_t before = Mark();
    EngSetLastError(0);
    EXPECT_FALSE(Copy(photo.so(), Direct(), {0, 0, 16, 16}));
    EXPECT_EQ(EngGetLastError(), ULONG(ERROR_INVALID_PIXEL_FORMAT));
    EXPECT_FALSE(Stretch(photo.so(), Direct(), {0, 0, 32, 32}, {0, 0, 16, 16}));
    EXPECT_EQ(EngGetLastError(), ULONG(ERROR_INVALID_PIXEL_FORMAT));
    EXPECT_EQ(Mark(), before);
    photo.so()->iBitmapFormat = format;
    size_t inverted = Draw([&] { EXPECT_TRUE(Stretch(photo.so(), Direct(), {132, 100, 100, 132}, {0, 0, 16, 16})); });
    End();
    ExpectClean();
    if (language == kLanguagePcl5)
      EXPECT_FALSE(RastersOf(inverted).empty());
    else
      EXPECT_FALSE(XlOf(inverted, xl::kBeginImage).empty());
    dc_.reset();
  }
}

TEST_F(BitmapOutputTest, AnOffPageTargetUnderATrivialClipIsCutToThePage) {
  Begin();
  TestBitmap logo(BMF_1BPP, 64, 64, true, [](LONG, LONG) { return 0u; });
  TestBitmap photo(BMF_24BPP, 64, 64, true, [](LONG, LONG) { return 0u; });
  size_t fast = Draw([&] { EXPECT_TRUE(Copy(logo.so(), Xlate({0x000000, 0xFFFFFF}), {-40, -30, 24, 34})); });
  size_t halftoned = Draw([&] { EXPECT_TRUE(Copy(photo.so(), Direct(), {-40, -30, 24, 34})); });
  End();
  ExpectClean();
  for (size_t call : {fast, halftoned}) {
    SCOPED_TRACE(call);
    for (const RasterGraphic* g : RastersOf(call)) {
      EXPECT_GE(g->x, 0);
      EXPECT_GE(g->y, 0);
    }
    EXPECT_EQ(InkAt(call, 0, 0), 1);
    EXPECT_EQ(InkAt(call, 23, 33), 1);
    EXPECT_EQ(InkAt(call, 24, 10), -1);
  }
}

// A pool that fails at each allocation of a call: the call answers FALSE with last error
// 8, and the job still decodes; every block is freed (the fixture checks).
TEST_F(BitmapOutputTest, PoolFailuresFailTheCallWithLastError8) {
  Begin();
  TestBitmap photo(BMF_24BPP, 16, 16, true, [](LONG, LONG) { return 0u; });
  TestBitmap logo(BMF_1BPP, 16, 16, true, [](LONG, LONG) { return 0u; });
  CLIPOBJ* two = Clip({{0, 0, 10, 100}, {20, 0, 100, 100}});
  struct Case {
    const char* name;
    std::function<BOOL()> call;
  } cases[] = {
      {"halftoned", [&] { return Copy(photo.so(), Direct(), {0, 0, 16, 16}); }},
      {"enumerated", [&] { return Copy(photo.so(), Direct(), {0, 0, 16, 16}, {0, 0}, two); }},
      {"one bit", [&] { return Copy(logo.so(), Xlate({0x000000, 0xFFFFFF}), {0, 0, 16, 16}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int64_t before = standin::engine::PoolAllocationCount();
    ASSERT_TRUE(c.call());
    int64_t allocations = standin::engine::PoolAllocationCount() - before;
    ASSERT_GT(allocations, 0);
    for (int64_t n = 0; n < allocations; ++n) {
      SCOPED_TRACE(n);
      standin::engine::FailPoolAllocationAfter(n);
      EngSetLastError(0);
      EXPECT_FALSE(c.call());
      EXPECT_EQ(EngGetLastError(), ULONG(ERROR_NOT_ENOUGH_MEMORY));
      standin::engine::FailPoolAllocationAfter(-1);
    }
  }
  End();
  ExpectClean();
}

// Language 0: the engine draws copies into the band; a solid gray fill of a mono job is
// the brush's downloaded cell filling the rectangle.
TEST_F(BitmapOutputTest, TheBandRoadAndTheMonoGrayShortcut) {
  Use({.language = kLanguageRaster});
  ASSERT_TRUE(Create());
  ASSERT_TRUE(dc_->StartDoc(u"Band"));
  ASSERT_TRUE(dc_->StartPage());
  BRUSHOBJ* gray = Solid(0x808080);
  ASSERT_TRUE(Realized(gray));
  TestBitmap logo(BMF_1BPP, 64, 16, true, Stripes);
  XLATEOBJ* blackOnWhite = Xlate({0x000000, 0xFFFFFF});
  bool drawn = false;
  size_t from = Mark();
  ASSERT_TRUE(dc_->SendPage([&](const POINTL& origin) {
    // The engine clips each band's drawing to the band.
    SIZEL band = Pdev()->bandSurfObj->sizlBitmap;
    CLIPOBJ* clip = Clip({{0, 0, band.cx, band.cy}});
    EXPECT_TRUE(Blt({100 - origin.x, 100 - origin.y, 300 - origin.x, 150 - origin.y}, gray, 0xF0F0, clip));
    EXPECT_TRUE(Copy(logo.so(), blackOnWhite, {400 - origin.x, 400 - origin.y, 464 - origin.x, 416 - origin.y}));
    drawn = true;
  }));
  calls_.push_back({from, Mark() + JobBytes().size()});
  ASSERT_TRUE(dc_->EndDoc());
  job_ = Job();
  graphics_ = DecodeGraphics(job_);
  ExpectClean();
  ASSERT_TRUE(drawn);
  std::vector<std::string> t;
  for (const JobItem& item : job_.items) t.push_back(PclItem(item));
  auto at = std::find(t.begin(), t.end(), "*c640G");
  ASSERT_NE(at, t.end());
  EXPECT_NE(std::find(at, t.end(), "*c200A"), t.end());
  EXPECT_NE(std::find(at, t.end(), "*c50B"), t.end());
  EXPECT_NE(std::find(at, t.end(), "*c5P"), t.end());
  // The logo is in the band's raster.
  PageImage page = RenderRasterPage(job_, 0, 4800, 6300, false);
  for (long y = 0; y < 16; ++y)
    for (long x = 0; x < 64; ++x) EXPECT_EQ(page.At(400 + x, 400 + y) != 0, Stripes(x, y) == 0) << x << "," << y;
  standin::engine::DeleteBrush(gray);
}

}  // namespace
}  // namespace zbtest
