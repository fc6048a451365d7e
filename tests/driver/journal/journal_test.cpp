// The EMF journal written by the real driver and read back with the journal decoder:
// document and page records, job tags over settings, state caching, pens, brushes and
// their table, clips, paths, raster-operation rectangles, images and their compression,
// resets, and the driver's pool after every way a document can end.
#include "driver/drawing_job.h"

#include <common/journal_format.h>
#include <standin/spooler_store.h>
#include <support/journal_decoder.h>
#include <win/registry.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>

namespace zbtest {
namespace {

using standin::engine::CreateClip;
using standin::engine::CreatePath;
using standin::engine::DeleteBrush;
using standin::engine::DeleteClip;
using standin::engine::PathBezierTo;
using standin::engine::PathFaultyBezierTo;
using standin::engine::PathMoveTo;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The nine default-state records of every page.
const std::vector<uint32_t> kDefaultState = {18, 20, 19, 21, 22, 25, 24, 75, 58};

class JournalTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    Journal();
  }
  // Settings that record the journal in a printer language (played back later), or in
  // language 4.
  void Journal(BYTE language = kLanguagePcl5) {
    Use({.language = language});
    Settings().priv.pdRenderSelect = 1;
  }
  DecodedJournal Decoded() const { return DecodeJournal(JobBytes()); }
  // The records of the first page after its default state.
  std::vector<uint32_t> Drawn(const DecodedJournal& j) const {
    std::vector<uint32_t> t = j.Types(0);
    return std::vector<uint32_t>(t.begin() + 9, t.end());
  }
  const JournalRecord& DrawnRecord(const DecodedJournal& j, size_t i) const { return j.Record(0, 9 + i); }
  void Finish() {
    ASSERT_TRUE(dc_->SendPage());
    ASSERT_TRUE(dc_->EndDoc());
    journal_ = Decoded();
    ASSERT_TRUE(journal_.ok()) << journal_.Describe();
  }
  DecodedJournal journal_;
};

TEST_F(JournalTest, EmptyDocumentIsTheTagAndAnEmptyPageTable) {
  ASSERT_TRUE(Create());
  ASSERT_TRUE(dc_->StartDoc(u"Empty"));
  ASSERT_TRUE(dc_->EndDoc());
  std::vector<BYTE> expected = JournalBuilder().Tag().U32(14).U32(16).U16(0).U16(0).U32(16).bytes();
  EXPECT_EQ(JobBytes(), expected);
}

TEST_F(JournalTest, BlankPageHasItsDefaultStateAndProperties) {
  for (BYTE language : {kLanguagePcl5, kLanguageJournal}) {
    Journal(language);
    ASSERT_TRUE(PrintDocument(1, u"C:\\docs\\Blank"));
    DecodedJournal j = Decoded();
    ASSERT_TRUE(j.ok()) << j.Describe();
    ASSERT_EQ(j.pages.size(), 1u);
    EXPECT_EQ(j.Types(0), kDefaultState);
    ASSERT_EQ(j.table.size(), 1u);
    const auto& row = j.table[0];
    EXPECT_EQ(row.properties[2], 1u) << "black and white";
    EXPECT_EQ(row.properties[5], 116u);
    EXPECT_EQ(row.properties[6], 9u);
    EXPECT_EQ(row.properties[3], uint32_t(Pdev()->pageFormat.printableWidth) * Pdev()->pageFormat.printableHeight);
    EXPECT_EQ(j.playback, language == kLanguageJournal ? 0u : 1u);
    // The first row points at the settings record (played-back languages) or at the page
    // start (language 4), right after the job and job options records.
    size_t first = j.records[2].offset;
    EXPECT_EQ(j.records[2].type, language == kLanguageJournal ? 106u : 117u);
    EXPECT_EQ(row.offset, first);
    EXPECT_EQ(j.pages[0].tags.size(), language == kLanguageJournal ? 20u : 8u);
    dc_.reset();
  }
}

TEST_F(JournalTest, JobTagsFollowTheSettings) {
  struct Case {
    const char* what;
    std::function<void(DriverDevmode&)> tweak;
    uint32_t tag;
    std::vector<uint32_t> value;  // empty: the tag is absent
  } cases[] = {
      {"copies", [](DriverDevmode& d) { d.pub.dmCopies = 3; }, 5, {3}},
      {"collated copies", [](DriverDevmode& d) { d.pub.dmCopies = 2, d.pub.dmCollate = 1; }, 10, {1}},
      {"uncollated", [](DriverDevmode& d) { d.pub.dmCollate = 0; }, 10, {0}},
      {"byte 1077", [](DriverDevmode& d) { d.priv.pdByte1077 = 7; }, 15, {7}},
      {"byte 1229 absent at 0", [](DriverDevmode& d) { d.priv.pdByte1229 = 0; }, 48, {}},
      {"byte 1229", [](DriverDevmode& d) { d.priv.pdByte1229 = 5; }, 48, {5}},
      {"scaled grid", [](DriverDevmode& d) { d.priv.pdByte1082 = 2, d.priv.pdByte1083 = 9; }, 18,
       {3, 3, 0x3E800000, 9}},
      {"output paper size", [](DriverDevmode& d) { d.priv.pdOutputPaperSize = 9; }, 53, {9}},
      {"always 36", [](DriverDevmode&) {}, 36, {1}},
  };
  for (const Case& c : cases) {
    Journal();
    c.tweak(Settings());
    ASSERT_TRUE(PrintDocument(1));
    DecodedJournal j = Decoded();
    ASSERT_TRUE(j.ok()) << c.what << ": " << j.Describe();
    const JournalTag* tag = j.JobTag(c.tag);
    if (c.value.empty()) {
      EXPECT_EQ(tag, nullptr) << c.what;
    } else {
      ASSERT_NE(tag, nullptr) << c.what;
      std::vector<uint32_t> got;
      for (size_t i = 0; i < tag->value.size() / 4; ++i) got.push_back(tag->U32(i));
      EXPECT_EQ(got, c.value) << c.what;
    }
    // The column descriptors close every job list.
    ASSERT_FALSE(j.jobTags.empty());
    EXPECT_EQ(j.jobTags.back().tag, 14u);
    EXPECT_EQ(j.jobTags.back().value.size(), 36u);
    dc_.reset();
  }
}

// Tag 41 holds the part after the last backslash, cut to 27 bytes at a whole character;
// tag 40's texts stay inside their fields even when a field has no terminator.
TEST_F(JournalTest, DocumentNameAndAccountTextsAreBounded) {
  memset(Settings().priv.pdAccountNumber, 'A', sizeof Settings().priv.pdAccountNumber);
  strcpy(Settings().priv.pdUserId, "user");
  Settings().priv.pdHostId[0] = 0;
  ASSERT_TRUE(PrintDocument(1, u"C:\\folder\\A document name longer than twenty-seven bytes"));
  DecodedJournal j = Decoded();
  ASSERT_TRUE(j.ok()) << j.Describe();
  const JournalTag* name = j.JobTag(41);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(std::string(name->value.begin(), name->value.end()), std::string("A document name longer than", 27) + '\0');
  const JournalTag* account = j.JobTag(40);
  ASSERT_NE(account, nullptr);
  std::string texts(account->value.begin(), account->value.end());
  EXPECT_EQ(texts, std::string(17, 'A') + '\0' + "user" + '\0' + '\0');
  dc_.reset();

  // No document name: no tag 41; empty texts are their three zeros.
  Journal();
  ASSERT_TRUE(Create());
  ASSERT_TRUE(dc_->StartDoc(u""));
  ASSERT_TRUE(dc_->StartPage());
  ASSERT_TRUE(dc_->SendPage());
  ASSERT_TRUE(dc_->EndDoc());
  j = Decoded();
  EXPECT_EQ(j.JobTag(41), nullptr);
  ASSERT_NE(j.JobTag(40), nullptr);
  EXPECT_EQ(j.JobTag(40)->value.size(), 3u);
}

TEST_F(JournalTest, StartPageTwiceWritesOnePageAndPagesCount) {
  ASSERT_TRUE(Create());
  ASSERT_TRUE(dc_->StartDoc(u"Pages"));
  ASSERT_TRUE(dc_->StartPage());
  ASSERT_TRUE(dc_->StartPage());
  ASSERT_TRUE(dc_->SendPage());
  ASSERT_TRUE(dc_->StartPage());
  ASSERT_TRUE(dc_->SendPage());
  ASSERT_TRUE(dc_->EndDoc());
  DecodedJournal j = Decoded();
  ASSERT_TRUE(j.ok()) << j.Describe();
  EXPECT_EQ(j.pages.size(), 2u);
  EXPECT_EQ(j.settings.size(), 1u);
}

// Two strokes with the same mix and geometric pen write the state and the pen once; a
// cosmetic pen is created once and selected at each stroke.
TEST_F(JournalTest, StateAndPensAreCached) {
  Begin();
  PATHOBJ* path = Polyline({{10, 10}, {200, 10}, {200, 90}});
  BRUSHOBJ* red = Solid(0x0000FF);
  POINTL origin{0, 0};
  LINEATTRS wide = Geometric(6, JOIN_ROUND, ENDCAP_ROUND, 4);
  auto stroke = [&](const LINEATTRS& line) {
    LINEATTRS engine = line;
    EXPECT_TRUE(host_.Fn<PFN_DrvStrokePath>(INDEX_DrvStrokePath)(Surface(), path, nullptr, nullptr, red, &origin,
                                                                  &engine, kCopyPen));
  };
  stroke(wide);
  stroke(wide);
  stroke(Cosmetic(2));
  stroke(Cosmetic(2));
  Finish();
  // bk mode 2, miter limit 4, the extended pen and its selection, then the path; the
  // second stroke only its path; the cosmetic pen deletes the extended pen it replaces.
  std::vector<uint32_t> path5 = {59, 27, 6, 60, 64};
  std::vector<uint32_t> expected = {18, 58, 95, 37};
  expected.insert(expected.end(), path5.begin(), path5.end());
  expected.insert(expected.end(), path5.begin(), path5.end());
  expected.insert(expected.end(), {38, 37, 40});
  expected.insert(expected.end(), path5.begin(), path5.end());
  expected.insert(expected.end(), {37});
  expected.insert(expected.end(), path5.begin(), path5.end());
  EXPECT_EQ(Drawn(journal_), expected);
  const JournalRecord& pen = DrawnRecord(journal_, 2);
  EXPECT_EQ(pen.U32(28), 0x10000u) << "geometric, round join and cap";
  EXPECT_EQ(pen.U32(32), 6u);
  EXPECT_EQ(pen.U32(40), 0x0000FFu);
  EXPECT_EQ(journal_.table[0].properties[2], 0u) << "colour";
  EngDeletePath(path);
  DeleteBrush(red);
}

TEST_F(JournalTest, BrushOriginRecords) {
  Begin();
  PATHOBJ* path = Polygon({{10, 10}, {50, 10}, {50, 50}});
  BRUSHOBJ* gray = Solid(0x808080);
  POINTL zero{0, 0}, moved{3, 4};
  auto fill = [&](POINTL* origin) {
    EXPECT_TRUE(host_.Fn<PFN_DrvFillPath>(INDEX_DrvFillPath)(Surface(), path, nullptr, gray, origin, kCopyPen,
                                                              FP_WINDINGMODE));
  };
  fill(&zero);
  fill(&moved);
  fill(nullptr);
  Finish();
  std::vector<uint32_t> types = Drawn(journal_);
  // Winding fill mode and opaque background once; the brush is created once and selected
  // at each fill; SETBRUSHORGEX for a moved origin and for none.
  EXPECT_EQ(types, (std::vector<uint32_t>{19, 18, 39, 37, 59, 27, 6, 61, 60, 62, 13, 37, 59, 27, 6, 61, 60, 62, 13,
                                          37, 59, 27, 6, 61, 60, 62}));
  EXPECT_EQ(DrawnRecord(journal_, 10).I32(8), 3);
  EXPECT_EQ(DrawnRecord(journal_, 18).I32(8), 0);
  EXPECT_EQ(journal_.table[0].properties[2], 2u) << "gray";
  EngDeletePath(path);
  DeleteBrush(gray);
}

// After 64 different solid brushes, the 65th deletes the least recently used one first.
TEST_F(JournalTest, The65thBrushEvictsTheOldest) {
  Begin();
  PATHOBJ* path = Polygon({{10, 10}, {50, 10}, {50, 50}});
  std::vector<BRUSHOBJ*> brushes;
  for (int i = 0; i < 65; ++i) brushes.push_back(Solid(ULONG(0x010101 * (i + 1))));
  for (BRUSHOBJ* b : brushes) EXPECT_TRUE(Fill(path, b));
  EXPECT_TRUE(Fill(path, brushes[1]));  // still in the table
  Finish();
  std::vector<uint32_t> creations, deletions, selections;
  for (size_t i = 0; i < journal_.pages[0].records.size(); ++i) {
    const JournalRecord& r = journal_.Record(0, i);
    if (r.type == 39) creations.push_back(r.U32(8));
    if (r.type == 40) deletions.push_back(r.U32(8));
    if (r.type == 37) selections.push_back(r.U32(8));
  }
  EXPECT_EQ(creations.size(), 65u);
  EXPECT_THAT(deletions, ElementsAre(creations[0]));
  EXPECT_EQ(selections.back(), creations[1]);
  EngDeletePath(path);
  for (BRUSHOBJ* b : brushes) DeleteBrush(b);
}

// Two hatch brushes realized with no object made in between keep keys of their own.
TEST_F(JournalTest, HatchBrushesRealizedInARowDrawAsThemselves) {
  Begin();
  PATHOBJ* path = Polygon({{10, 10}, {50, 10}, {50, 50}});
  BRUSHOBJ* cross = Hatch(HS_CROSS, 0xFF0000);
  BRUSHOBJ* diagonal = Hatch(HS_BDIAGONAL, 0x00FF00);
  ASSERT_NE(Realized(cross), nullptr);
  ASSERT_NE(Realized(diagonal), nullptr);
  EXPECT_TRUE(Fill(path, cross));
  EXPECT_TRUE(Fill(path, diagonal));
  Finish();
  std::vector<std::pair<uint32_t, uint32_t>> hatches;
  for (size_t i = 0; i < journal_.pages[0].records.size(); ++i) {
    const JournalRecord& r = journal_.Record(0, i);
    if (r.type == 39) hatches.push_back({r.U32(12), r.U32(20)});
  }
  EXPECT_THAT(hatches, ElementsAre(std::make_pair(2u, uint32_t(HS_CROSS)), std::make_pair(2u, uint32_t(HS_BDIAGONAL))));
  EngDeletePath(path);
  DeleteBrush(cross);
  DeleteBrush(diagonal);
}

TEST_F(JournalTest, ClipsAreWrittenOnlyWhenTheyChange) {
  Begin();
  PATHOBJ* path = Polygon({{10, 10}, {50, 10}, {50, 50}});
  BRUSHOBJ* black = Solid(0);
  CLIPOBJ* rect = CreateClip(RECTL{5, 6, 300, 400});
  CLIPOBJ* complex = CreateClip(std::vector<RECTL>{{0, 0, 100, 100}, {200, 200, 300, 300}});
  EXPECT_TRUE(Fill(path, black, rect));
  EXPECT_TRUE(Fill(path, black, rect));
  EXPECT_TRUE(Fill(path, black, complex));
  EXPECT_TRUE(Fill(path, black, complex));
  EXPECT_TRUE(Fill(path, black, nullptr));
  Finish();
  std::vector<uint32_t> types = Drawn(journal_);
  size_t clipPaths = 0, resets = 0;
  for (uint32_t t : types) clipPaths += t == 67, resets += t == 75;
  EXPECT_EQ(clipPaths, 2u);
  EXPECT_EQ(resets, 1u);
  // The rectangle clip: its corners in order.
  EXPECT_EQ(DrawnRecord(journal_, 4).type, 59u);
  EXPECT_EQ(DrawnRecord(journal_, 5).I32(8), 5);
  EXPECT_EQ(DrawnRecord(journal_, 6).I32(28), 5);
  EXPECT_EQ(DrawnRecord(journal_, 6).I32(32), 400);
  EngDeletePath(path);
  DeleteBrush(black);
  DeleteClip(rect);
  DeleteClip(complex);
}

// A path whose Bezier run is not whole triples is refused before anything is written.
TEST_F(JournalTest, RefusedBezierWritesNothing) {
  Begin();
  PATHOBJ* path = CreatePath();
  PathMoveTo(path, Fx(10, 10));
  POINTFIX two[2] = {Fx(20, 20), Fx(30, 10)};
  PathFaultyBezierTo(path, two, 2);
  BRUSHOBJ* black = Solid(0);
  size_t before = Mark();
  EXPECT_FALSE(Stroke(path, black, Cosmetic()));
  EXPECT_EQ(EngGetLastError(), ULONG(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(Mark(), before);
  PATHOBJ* curve = CreatePath();
  PathMoveTo(curve, Fx(10, 10));
  POINTFIX three[3] = {Fx(20, 20), Fx(30, 20), Fx(40, 10)};
  PathBezierTo(curve, three, 3);
  EXPECT_TRUE(Stroke(curve, black, Cosmetic()));
  Finish();
  std::vector<uint32_t> types = Drawn(journal_);
  EXPECT_EQ(std::count(types.begin(), types.end(), 5u), 1);
  EngDeletePath(path);
  EngDeletePath(curve);
  DeleteBrush(black);
}

TEST_F(JournalTest, PatternOperationsBecomeRopRectangles) {
  Begin();
  BRUSHOBJ* blue = Solid(0xFF0000);
  RECTL target{10, 20, 110, 70};
  auto blt = [&](ROP4 rop, BRUSHOBJ* brush) {
    return host_.Fn<PFN_DrvBitBlt>(INDEX_DrvBitBlt)(Surface(), nullptr, nullptr, nullptr, nullptr, &target, nullptr,
                                                    nullptr, brush, nullptr, rop);
  };
  EXPECT_TRUE(blt(0xF0F0, blue));
  EXPECT_TRUE(blt(0x5A5A, blue));
  EXPECT_TRUE(blt(0x0000, nullptr));
  EXPECT_FALSE(blt(0xF0F0, nullptr)) << "a pattern operation needs its brush";
  Finish();
  std::vector<uint32_t> types = Drawn(journal_);
  EXPECT_EQ(types, (std::vector<uint32_t>{18, 39, 37, 108, 37, 108, 108}));
  const JournalRecord& r = DrawnRecord(journal_, 3);
  EXPECT_EQ(r.I32(24), 10);
  EXPECT_EQ(r.I32(28), 20);
  EXPECT_EQ(r.I32(32), 100);
  EXPECT_EQ(r.I32(36), 50);
  EXPECT_EQ(r.U32(40), 0xF0u);
  EXPECT_EQ(journal_.table[0].properties[0], 1u) << "0x5A is not a plain operation";
  DeleteBrush(blue);
}

}  // namespace
}  // namespace zbtest

namespace zbtest {
namespace {

using PFN_DrvCopyBitsT = BOOL(WINAPI*)(SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*);
using PFN_DrvStretchBltT = BOOL(WINAPI*)(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*,
                                         RECTL*, RECTL*, POINTL*, ULONG);
using PFN_DrvTextOutT = BOOL(WINAPI*)(SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*,
                                      POINTL*, MIX);

class JournalImageTest : public JournalTest {
 protected:
  BOOL Copy(SURFOBJ* src, RECTL target, POINTL from, XLATEOBJ* xlate = nullptr) {
    return host_.Fn<PFN_DrvCopyBitsT>(INDEX_DrvCopyBits)(Surface(), src, nullptr, xlate, &target, &from);
  }
  BOOL Stretch(SURFOBJ* src, RECTL dst, RECTL from, CLIPOBJ* clip, XLATEOBJ* xlate = nullptr) {
    return host_.Fn<PFN_DrvStretchBltT>(INDEX_DrvStretchBlt)(Surface(), src, nullptr, clip, xlate, nullptr, nullptr,
                                                            &dst, &from, nullptr, COLORONCOLOR);
  }
  // The image records of the first page.
  std::vector<const JournalRecord*> Images() const {
    std::vector<const JournalRecord*> out;
    for (size_t i : journal_.pages[0].records)
      if (journal_.records[i].type == 76 || journal_.records[i].type == 81) out.push_back(&journal_.records[i]);
    return out;
  }
};

TEST_F(JournalImageTest, ImagesByFormat) {
  Begin();
  XLATEOBJ* two = standin::engine::CreateXlate({0x000000, 0xFFFFFF});
  std::vector<ULONG> gray(256);
  for (ULONG i = 0; i < 256; ++i) gray[i] = i * 0x010101;
  XLATEOBJ* ramp = standin::engine::CreateXlate(gray);
  XLATEOBJ* direct = standin::engine::CreateDirectXlate(PAL_BGR);
  TestBitmap mono(BMF_1BPP, 33, 4, true, [](LONG x, LONG) { return ULONG(x & 1); });
  TestBitmap eight(BMF_8BPP, 10, 3, false, [](LONG x, LONG y) { return ULONG(x * 10 + y); });
  TestBitmap rgb(BMF_32BPP, 5, 2, true, [](LONG x, LONG) { return x == 0 ? 0x0000FFu : 0x00FF00u; });
  EXPECT_TRUE(Copy(mono.so(), RECTL{0, 0, 33, 4}, POINTL{0, 0}, two));
  EXPECT_TRUE(Copy(eight.so(), RECTL{100, 100, 110, 103}, POINTL{0, 0}, ramp));
  EXPECT_TRUE(Copy(rgb.so(), RECTL{200, 0, 205, 2}, POINTL{0, 0}, direct));
  Finish();
  std::vector<const JournalRecord*> images = Images();
  ASSERT_EQ(images.size(), 3u);
  // One bit, 33 pixels: rows of 8 bytes, the bitmap 64 wide, top-down.
  EXPECT_EQ(images[0]->bitCount, 1u);
  EXPECT_EQ(images[0]->bitmapWidth, 64);
  EXPECT_EQ(images[0]->bitmapHeight, -4);
  EXPECT_EQ(images[0]->bits.size(), 32u);
  EXPECT_EQ(images[0]->bits[0], 0x55);
  EXPECT_EQ(images[0]->bits[4], 0x00) << "the bytes past the copied pixels are zero";
  EXPECT_EQ(images[0]->U32(40), 0xCCu);
  // Eight bits: a 256-entry table, bottom-up rows kept bottom-up.
  EXPECT_EQ(images[1]->bitCount, 8u);
  EXPECT_EQ(images[1]->colorTable.size(), 256u);
  EXPECT_EQ(images[1]->colorTable[200], 0xC8C8C8u);
  EXPECT_EQ(images[1]->bitmapHeight, 3);
  EXPECT_EQ(images[1]->bits[0], 2) << "the first stored row is the bottom one";
  // 32 bits: 24-bit rows of blue, green, red and a zero u32 for the table.
  EXPECT_EQ(images[2]->bitCount, 24u);
  EXPECT_TRUE(images[2]->colorTable.empty());
  EXPECT_EQ(images[2]->bits[0], 0xFF) << "blue";
  EXPECT_EQ(images[2]->bits[2], 0x00);
  EXPECT_EQ(images[2]->bits[4], 0xFF) << "green";
  EXPECT_EQ(journal_.table[0].properties[7], 1u);
  EXPECT_EQ(journal_.table[0].properties[2], 0u) << "colour";
  standin::engine::DeleteXlate(two);
  standin::engine::DeleteXlate(ramp);
  standin::engine::DeleteXlate(direct);
}

// A copy whose source reaches past the surface reads only what lies on it; one wholly off
// the surface writes nothing.
TEST_F(JournalImageTest, ASourcePastTheSurfaceIsClipped) {
  Begin();
  XLATEOBJ* ramp = standin::engine::CreateXlate(std::vector<ULONG>(256, 0x808080));
  TestBitmap eight(BMF_8BPP, 20, 10, true, [](LONG x, LONG) { return ULONG(x); });
  EXPECT_TRUE(Copy(eight.so(), RECTL{100, 100, 130, 120}, POINTL{12, 4}, ramp));
  EXPECT_TRUE(Copy(eight.so(), RECTL{0, 0, 10, 10}, POINTL{40, 0}, ramp));
  Finish();
  std::vector<const JournalRecord*> images = Images();
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0]->I32(32), 8) << "width";
  EXPECT_EQ(images[0]->I32(36), 6) << "height";
  EXPECT_EQ(images[0]->bits[0], 12);
  standin::engine::DeleteXlate(ramp);
}

// A stretched image under a rectangle clip of its lower half sends the source rows of that
// half, with the half as its destination; a clip beside it sends nothing.
TEST_F(JournalImageTest, StretchUnderALowerHalfClip) {
  Begin();
  XLATEOBJ* ramp = standin::engine::CreateXlate(std::vector<ULONG>(256, 0));
  TestBitmap eight(BMF_8BPP, 4, 8, true, [](LONG, LONG y) { return ULONG(y); });
  CLIPOBJ* lower = CreateClip(RECTL{0, 150, 1000, 1000});
  CLIPOBJ* beside = CreateClip(RECTL{500, 0, 600, 50});
  EXPECT_TRUE(Stretch(eight.so(), RECTL{100, 100, 140, 200}, RECTL{0, 0, 4, 8}, lower, ramp));
  EXPECT_TRUE(Stretch(eight.so(), RECTL{100, 100, 140, 200}, RECTL{0, 0, 4, 8}, beside, ramp));
  Finish();
  std::vector<const JournalRecord*> images = Images();
  ASSERT_EQ(images.size(), 1u);
  const JournalRecord& r = *images[0];
  EXPECT_EQ(r.type, 81u);
  EXPECT_EQ(r.I32(28), 150) << "destination top";
  EXPECT_EQ(r.I32(80), 50) << "destination height";
  EXPECT_EQ(r.I32(44), 4) << "source rows";
  EXPECT_EQ(r.bitmapHeight, -4);
  EXPECT_EQ(r.bits[0], 4) << "the first row of the lower half";
  EXPECT_EQ(journal_.table[0].properties[4], 40u * 50u) << "the sent area";
  EXPECT_EQ(journal_.table[0].properties[1], 1u) << "stretched images only";
  DeleteClip(lower);
  DeleteClip(beside);
  standin::engine::DeleteXlate(ramp);
}

// With Compress on the bits are run-encoded and decode to the pixels; with Compress 0 no
// type carries bit 31.
TEST_F(JournalImageTest, CompressedBitsDecodeToThePixels) {
  for (DWORD compress : {1u, 0u}) {
    Journal();
    DWORD value = compress;
    standin::spooler::SetData(printer_, "Compress", REG_DWORD, &value, 4);
    Begin();
    XLATEOBJ* direct = standin::engine::CreateDirectXlate(PAL_BGR);
    TestBitmap rgb(BMF_24BPP, 64, 16, true, [](LONG x, LONG y) { return x < 32 ? 0xFFFFFFu : ULONG(y * 0x10203); });
    XLATEOBJ* ramp = standin::engine::CreateXlate(std::vector<ULONG>(256, 0x404040));
    TestBitmap eight(BMF_8BPP, 64, 16, true, [](LONG x, LONG) { return ULONG(x / 16); });
    EXPECT_TRUE(Copy(rgb.so(), RECTL{0, 0, 64, 16}, POINTL{0, 0}, direct));
    EXPECT_TRUE(Copy(eight.so(), RECTL{0, 0, 64, 16}, POINTL{0, 0}, ramp));
    Finish();
    std::vector<const JournalRecord*> images = Images();
    ASSERT_EQ(images.size(), 2u);
    for (const JournalRecord* r : images) EXPECT_EQ(r->compressed, compress != 0);
    EXPECT_EQ(images[0]->bits[192 + 3 * 40], BYTE(0x03)) << "row 1, pixel 40, blue";
    EXPECT_EQ(images[0]->bits[192 + 3 * 40 + 2], BYTE(0x01)) << "red";
    EXPECT_EQ(images[0]->bits[0], 0xFF);
    EXPECT_EQ(images[1]->bits[20], 1);
    standin::engine::DeleteXlate(direct);
    standin::engine::DeleteXlate(ramp);
    dc_.reset();
  }
}

// Language 4: a glyph is sent once per glyph set; a bold simulation writes 16 text
// records. Other languages: a font not listed by the interface library prints as filled
// outlines.
TEST_F(JournalImageTest, TextAsGlyphSetsAndAsOutlines) {
  Journal(kLanguageJournal);
  Begin();
  XFORML size{40, 0, 0, 40, 0, 0};
  FONTOBJ* font = standin::engine::RealizeFont(u"Arial", size);
  FONTOBJ* bold = standin::engine::RealizeFont(u"Arial", size);
  ASSERT_NE(font, nullptr);
  ASSERT_NE(bold, nullptr);
  bold->flFontType |= FO_SIM_BOLD;  // as the engine marks a face it emboldens
  BRUSHOBJ* black = Solid(0);
  auto text = [&](FONTOBJ* f, const std::u16string& s) {
    STROBJ* str = standin::engine::CreateTextString(f, s, POINTL{100, 200});
    EXPECT_TRUE(host_.Fn<PFN_DrvTextOutT>(INDEX_DrvTextOut)(Surface(), str, f, nullptr, nullptr, nullptr, black,
                                                            nullptr, nullptr, kCopyPen));
    standin::engine::DeleteString(str);
  };
  text(font, u"aa");
  text(font, u"a");
  text(bold, u"b");
  Finish();
  std::vector<uint32_t> types = Drawn(journal_);
  EXPECT_EQ(std::count(types.begin(), types.end(), 111u), 2) << "one image of a, one of b";
  EXPECT_EQ(std::count(types.begin(), types.end(), 82u), 2) << "two glyph sets";
  EXPECT_EQ(std::count(types.begin(), types.end(), 84u), 1 + 1 + 16);
  EXPECT_EQ(std::count(types.begin(), types.end(), 40u), 2) << "the sets are deleted at the page end";
  dc_.reset();

  Journal(kLanguagePcl5);
  Begin();
  FONTOBJ* again = standin::engine::RealizeFont(u"Arial", size);
  text(again, u"ab");
  Finish();
  types = Drawn(journal_);
  EXPECT_EQ(std::count(types.begin(), types.end(), 84u), 0);
  EXPECT_EQ(std::count(types.begin(), types.end(), 62u), 2) << "one filled outline per glyph";
  standin::engine::DeleteFont(again);
  standin::engine::DeleteFont(font);
  standin::engine::DeleteFont(bold);
  DeleteBrush(black);
}

TEST_F(JournalImageTest, FontRecordFieldsAndAngles) {
  ASSERT_EQ(sizeof(journal::EXTLOGFONTW), 320u);
  Begin();
  // A turned TrueType font listed by the interface library prints as a font and a string.
  struct Case {
    XFORML m;
    LONG angle;
  } cases[] = {{{40, 0, 0, 40, 0, 0}, 0}, {{-40, 0, 0, -40, 0, 0}, 1800}, {{0, -40, 40, 0, 0, 0}, 900},
               {{0, 40, -40, 0, 0, 0}, 2700}, {{34.7f, -20, 20, 34.7f, 0, 0}, 300}};
  WCHAR family[32] = u"Arial";
  Pdev()->fontFamilyList = family;
  Pdev()->fontFamilyCount = 1;
  BRUSHOBJ* black = Solid(0);
  for (const Case& c : cases) {
    FONTOBJ* f = standin::engine::RealizeFont(u"Arial", c.m);
    ASSERT_NE(f, nullptr);
    STROBJ* str = standin::engine::CreateTextString(f, u"Hi", POINTL{300, 300});
    EXPECT_TRUE(host_.Fn<PFN_DrvTextOutT>(INDEX_DrvTextOut)(Surface(), str, f, nullptr, nullptr, nullptr, black,
                                                            nullptr, nullptr, kCopyPen));
    standin::engine::DeleteString(str);
    standin::engine::DeleteFont(f);
  }
  ASSERT_TRUE(dc_->SendPage());
  Pdev()->fontFamilyList = nullptr;
  Pdev()->fontFamilyCount = 0;
  ASSERT_TRUE(dc_->EndDoc());
  journal_ = Decoded();
  ASSERT_TRUE(journal_.ok()) << journal_.Describe();
  std::vector<LONG> angles;
  std::vector<const JournalRecord*> texts;
  for (size_t i : journal_.pages[0].records) {
    const JournalRecord& r = journal_.records[i];
    if (r.type == 82) angles.push_back(r.I32(20));
    if (r.type == 84) texts.push_back(&r);
  }
  EXPECT_EQ(angles, (std::vector<LONG>{0, 1800, 900, 2700, 300}));
  ASSERT_FALSE(texts.empty());
  const JournalRecord& t = *texts[0];
  EXPECT_EQ(t.U32(44), 2u);
  EXPECT_EQ(t.U32(76) & 0xFFFF, uint32_t(u'H'));
  EXPECT_GT(t.I32(76 + 4), 0) << "a positive advance along the baseline";
  EXPECT_EQ(t.I32(76 + 4 + 4), 0) << "the last advance";
  const JournalRecord* font = nullptr;
  for (size_t i : journal_.pages[0].records)
    if (!font && journal_.records[i].type == 82) font = &journal_.records[i];
  ASSERT_NE(font, nullptr);
  EXPECT_LT(font->I32(12), 0) << "height: minus the em under the transform";
  EXPECT_EQ(font->bytes[36], 3) << "output precision";
  EXPECT_EQ(font->bytes[37], 2) << "clip precision";
  EXPECT_EQ(char16_t(font->U32(40) & 0xFFFF), u'A') << "face name";
  DeleteBrush(black);
}

// Device-font text in a printer language is recorded with the clip reset, so the string
// carries only the characters inside the clip: the reference point is the first kept
// glyph's, and a clip that keeps none writes no string.
TEST_F(JournalImageTest, DeviceFontTextCarriesOnlyTheCharactersInsideTheClip) {
  Begin();
  ULONG face = 0;
  for (const standin::EnumeratedFace& f : dc_->EnumerateDeviceFaces())
    if (!face && f.faceName.compare(0, 8, u"CG Times") == 0) face = f.face;
  ASSERT_NE(face, 0u);
  FONTOBJ* font = dc_->RealizeDeviceFace(face, 100);
  ASSERT_NE(font, nullptr);
  standin::engine::StringLayout layout;
  layout.text = u"Hello";
  for (size_t i = 0; i < layout.text.size(); ++i) {
    layout.glyphs.push_back(HGLYPH(layout.text[i]));
    layout.origins.push_back(POINTL{300 + 50 * LONG(i), 400});  // glyphs at 300, 350, ... 500
  }
  STROBJ* str = standin::engine::CreateString(font, layout);
  BRUSHOBJ* black = Solid(0);
  struct Case {
    RECTL clip;
    std::u16string kept;
    LONG x;
  } cases[] = {
      {{340, 300, 510, 500}, u"ell", 350},  // cuts off the H and the o
      {{0, 0, 2000, 2000}, u"Hello", 300},
      {{700, 300, 900, 500}, u"", 0},  // right of the whole string
  };
  for (const Case& c : cases) {
    CLIPOBJ* clip = CreateClip(c.clip);
    RECTL opaque{290, 300, 560, 430};
    EXPECT_TRUE(host_.Fn<PFN_DrvTextOutT>(INDEX_DrvTextOut)(Surface(), str, font, clip, nullptr, &opaque, black,
                                                            nullptr, nullptr, kCopyPen));
    DeleteClip(clip);
  }
  Finish();
  std::vector<const JournalRecord*> texts;
  for (size_t i : journal_.pages[0].records)
    if (journal_.records[i].type == 84) texts.push_back(&journal_.records[i]);
  ASSERT_EQ(texts.size(), 2u) << "the clip that keeps nothing writes no string";
  for (size_t k = 0; k < texts.size(); ++k) {
    SCOPED_TRACE(k);
    const JournalRecord& t = *texts[k];
    const Case& c = cases[k];
    ASSERT_EQ(t.U32(44), c.kept.size());
    std::u16string chars;
    for (size_t i = 0; i < c.kept.size(); ++i) chars += char16_t(t.bytes[76 + 2 * i] | t.bytes[77 + 2 * i] << 8);
    EXPECT_EQ(chars, c.kept);
    EXPECT_EQ(t.I32(36), c.x);
    EXPECT_EQ(t.I32(40), 400);
    EXPECT_EQ(t.I32(56), std::max(LONG(290), c.clip.left)) << "the opaque rectangle is clipped too";
    size_t advances = 76 + 2 * c.kept.size();
    EXPECT_EQ(t.I32(advances), 50);
    EXPECT_EQ(t.I32(advances + 4 * (c.kept.size() - 1)), 0) << "the last advance";
  }
  standin::engine::DeleteString(str);
  standin::engine::DeleteFont(font);
  DeleteBrush(black);
}

// A reset between pages keeps the document: the stream goes on with the next page, the
// handles go on counting, and the page table lists both pages.
TEST_F(JournalTest, AMidDocumentResetContinuesTheJournal) {
  Begin();
  PATHOBJ* path = Polygon({{10, 10}, {50, 10}, {50, 50}});
  BRUSHOBJ* red = Solid(0x0000FF);
  EXPECT_TRUE(Fill(path, red));
  ASSERT_TRUE(dc_->SendPage());
  DeleteBrush(red);
  DWORD handle = Pdev()->nextObjectHandle;
  std::vector<BYTE> landscape = standin::MakeSettingsRecord({.orientation = DMORIENT_LANDSCAPE});
  AsDevmode(landscape)->priv.pdRenderSelect = 1;
  ASSERT_TRUE(dc_->Reset(landscape));
  EXPECT_EQ(Pdev()->nextObjectHandle, handle);
  ASSERT_TRUE(dc_->StartPage());
  BRUSHOBJ* blue = Solid(0xFF0000);
  EXPECT_TRUE(Fill(path, blue));
  Finish();
  ASSERT_EQ(journal_.pages.size(), 2u);
  uint32_t created = 0;
  for (size_t i : journal_.pages[1].records)
    if (journal_.records[i].type == 39) created = journal_.records[i].U32(8);
  EXPECT_EQ(created, handle);
  EngDeletePath(path);
  DeleteBrush(blue);
}

// A document whose pool fails at each allocation in turn still ends, and every block is
// freed (the fixture counts them); the calls that fail answer FALSE with error 8.
TEST_F(JournalImageTest, EveryBlockIsFreedAfterAFailureAtEachAllocation) {
  XLATEOBJ* ramp = standin::engine::CreateXlate(std::vector<ULONG>(256, 0x202020));
  TestBitmap eight(BMF_8BPP, 40, 40, true, [](LONG x, LONG) { return ULONG(x); });
  for (int64_t n = 0; n < 40; ++n) {
    Journal();
    ASSERT_TRUE(Create());
    ASSERT_TRUE(dc_->StartDoc(u"Failing"));
    ASSERT_TRUE(dc_->StartPage());
    PATHOBJ* path = Polyline({{10, 10}, {100, 10}, {100, 80}});
    BRUSHOBJ* black = Solid(0);
    LINEATTRS line = Geometric(4);
    FLOAT_LONG dashes[2];
    dashes[0].e = 8, dashes[1].e = 4;
    line.cstyle = 2;
    line.pstyle = dashes;
    line.fl |= LA_STYLED;
    standin::engine::FailPoolAllocationAfter(n);
    if (!Stroke(path, black, line)) {
      EXPECT_EQ(EngGetLastError(), 8u) << n;
    }
    if (!Copy(eight.so(), RECTL{0, 0, 40, 40}, POINTL{0, 0}, ramp)) {
      EXPECT_EQ(EngGetLastError(), 8u) << n;
    }
    standin::engine::FailPoolAllocationAfter(-1);
    dc_->SendPage();
    dc_->EndDoc();
    EngDeletePath(path);
    DeleteBrush(black);
    dc_.reset();
    EXPECT_EQ(LiveDriverBlocks(), baselineBlocks_) << "failure after " << n;
  }
  standin::engine::DeleteXlate(ramp);
}

// Page 65,536 is refused; a document of more pages than the first table holds keeps a row
// for each.
TEST_F(JournalTest, ThePageTableGrowsAndRefusesPastItsCount) {
  ASSERT_TRUE(Create());
  ASSERT_TRUE(dc_->StartDoc(u"Long"));
  for (int i = 0; i < 1825; ++i) {
    ASSERT_TRUE(dc_->StartPage());
    ASSERT_TRUE(dc_->SendPage());
  }
  ASSERT_TRUE(dc_->EndDoc());
  DecodedJournal j = Decoded();
  ASSERT_TRUE(j.ok()) << j.Describe();
  EXPECT_EQ(j.pages.size(), 1825u);
  EXPECT_EQ(j.table.size(), 1825u);
  EXPECT_EQ(j.table[1824].offset, j.pages[1824].firstOffset);

  ASSERT_TRUE(dc_->StartDoc(u"Full"));
  Pdev()->pageCount = 65535;
  EXPECT_FALSE(dc_->StartPage());
  EXPECT_EQ(EngGetLastError(), 534u);
  Pdev()->pageCount = 0;
  ASSERT_TRUE(dc_->EndDoc());
}

// A printer that takes less than it is given fails the end of the document.
TEST_F(JournalTest, AShortPrinterWriteFailsTheDocument) {
  ASSERT_TRUE(Create());
  ASSERT_TRUE(dc_->StartDoc(u"Short"));
  ASSERT_TRUE(dc_->StartPage());
  ASSERT_TRUE(dc_->SendPage());
  standin::engine::LimitPrinterWrites(10);
  EXPECT_FALSE(dc_->EndDoc());
  standin::engine::LimitPrinterWrites(-1);
}

}  // namespace
}  // namespace zbtest
