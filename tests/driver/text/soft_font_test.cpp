// Engine fonts printed through the driver as downloaded bitmap soft fonts: the fonts and
// glyphs rebuilt from the job equal what the engine renders, glyphs past the first page
// land in their own page fonts, the second document sends everything again under the old
// ids, and a printer without memory for a glyph gets the run another way.
#include "driver/drawing_job.h"

#include <gmock/gmock.h>

#include <driver/alloc.h>
#include <driver/fonts/download.h>
#include <support/soft_font_reader.h>

namespace zbtest {
namespace {

using PFN_DrvTextOut = BOOL(WINAPI*)(SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*,
                                     POINTL*, MIX);

class SoftFontTest : public DrawingTest {
 protected:
  // Glyph-index text: each glyph `step` dots right of the one before it.
  STROBJ* Glyphs(FONTOBJ* font, const std::vector<HGLYPH>& glyphs, POINTL at, LONG step = 60) {
    standin::engine::StringLayout layout;
    layout.accel = SO_GLYPHINDEX_TEXTOUT;
    for (size_t i = 0; i < glyphs.size(); ++i) {
      layout.glyphs.push_back(glyphs[i]);
      layout.origins.push_back(POINTL{at.x + step * LONG(i), at.y});
    }
    return standin::engine::CreateString(font, layout);
  }
  BOOL TextOut(STROBJ* text, FONTOBJ* font) {
    BRUSHOBJ* black = Solid(0);
    BOOL ok = host_.Fn<PFN_DrvTextOut>(INDEX_DrvTextOut)(Surface(), text, font, nullptr, nullptr, nullptr, black,
                                                          nullptr, nullptr, kCopyPen);
    standin::engine::DeleteBrush(black);
    return ok;
  }
  void Print(FONTOBJ* font, const std::vector<HGLYPH>& glyphs) {
    STROBJ* s = Glyphs(font, glyphs, {300, 600});
    EXPECT_TRUE(TextOut(s, font));
    standin::engine::DeleteString(s);
  }
  // The engine's bits of a glyph.
  static const GLYPHBITS* Bits(FONTOBJ* font, HGLYPH g) {
    GLYPHDATA* d = nullptr;
    EXPECT_EQ(FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &g, reinterpret_cast<PVOID*>(&d)), 1u);
    return d ? d->gdf.pgb : nullptr;
  }
};

// A stretched TrueType face goes as bitmaps in PCL5; the glyphs decoded from the job are
// the engine's, each page of 224 glyphs is its own font, codes are g mod 224 + 32.
TEST_F(SoftFontTest, BitmapGlyphsDecodeToTheEngineBitsInTheirPageFonts) {
  Begin();
  FONTOBJ* font = standin::engine::RealizeFont(u"Liberation Sans", XFORML{0.05f, 0, 0, 0.03f, 0, 0});
  ASSERT_NE(font, nullptr);
  const std::vector<HGLYPH> glyphs = {36, 68, 223, 224, 500, 3};
  size_t call = Draw([&] { Print(font, glyphs); });
  End();
  SoftFontSet set = ReadSoftFonts(job_);
  EXPECT_TRUE(set.errors.empty()) << ::testing::PrintToString(set.errors);
  ASSERT_EQ(set.fonts.size(), 3u) << ::testing::PrintToString(set.Summary());
  EXPECT_EQ(set.fonts[0].id, 16385);
  struct Want {
    HGLYPH g;
    long font, code;
  } wants[] = {{36, 16385, 68}, {68, 16385, 100}, {223, 16385, 255}, {224, 16386, 32}, {500, 16387, 84}};
  for (const Want& w : wants) {
    const SoftFont* f = set.Find(w.font);
    ASSERT_TRUE(f) << w.g;
    EXPECT_TRUE(f->Bitmap());
    EXPECT_EQ(f->U16(64), 600) << "resolution";
    auto it = f->glyphs.find(w.code);
    ASSERT_NE(it, f->glyphs.end()) << w.g;
    const GLYPHBITS* gb = Bits(font, w.g);
    ASSERT_TRUE(gb);
    EXPECT_EQ(it->second.width, gb->sizlBitmap.cx) << w.g;
    EXPECT_EQ(it->second.height, gb->sizlBitmap.cy) << w.g;
    EXPECT_EQ(it->second.left, gb->ptlOrigin.x) << w.g;
    EXPECT_EQ(it->second.top, -gb->ptlOrigin.y) << w.g;
    size_t n = size_t((gb->sizlBitmap.cx + 7) / 8) * size_t(gb->sizlBitmap.cy);
    EXPECT_TRUE(std::equal(gb->aj, gb->aj + n, it->second.bits.begin(), it->second.bits.end())) << w.g;
  }
  // The space (glyph 3) has no ink: no character is sent, but it prints as its code.
  EXPECT_EQ(set.Find(16385)->glyphs.count(35), 0u);
  std::vector<BYTE> codes;
  for (const PrintedChar& c : PrintedText(job_))
    if (job_.items[c.item].offset >= calls_[call].first && job_.items[c.item].offset < calls_[call].second)
      codes.push_back(c.code[0]);
  EXPECT_THAT(codes, ::testing::ElementsAre(68, 100, 255, 32, 84, 35));
  standin::engine::DeleteFont(font);
}

// A glyph already sent is not sent again; a second document sends its fonts and glyphs
// again under the same ids.
TEST_F(SoftFontTest, TheSecondDocumentSendsItsFontsAgainUnderTheOldIds) {
  ASSERT_TRUE(Create());
  FONTOBJ* font = standin::engine::RealizeFont(u"DejaVu Sans", XFORML{0.06f, 0, 0, 0.04f, 0, 0});
  ASSERT_NE(font, nullptr);
  for (int doc = 0; doc < 2; ++doc) {
    ASSERT_TRUE(dc_->StartDoc(u"Twice"));
    ASSERT_TRUE(dc_->StartPage());
    Print(font, {40, 41, 40});
    Print(font, {41, 42});
    ASSERT_TRUE(dc_->SendPage());
    ASSERT_TRUE(dc_->EndDoc());
    // Each document is its own job: it holds the header and each glyph once.
    job_ = Job();
    SoftFontSet set = ReadSoftFonts(job_);
    EXPECT_TRUE(set.errors.empty()) << ::testing::PrintToString(set.errors);
    ASSERT_EQ(set.fonts.size(), 1u) << ::testing::PrintToString(set.Summary());
    EXPECT_EQ(set.fonts[0].id, 16385) << doc;
    EXPECT_EQ(set.fonts[0].glyphs.size(), 3u) << doc;
    size_t characters = 0;
    for (const PclCommand& c : job_.PclCommands())
      characters += c.family == '*' && c.group == 'c' && c.terminator == 'E';
    EXPECT_EQ(characters, 3u) << doc;
  }
  EXPECT_EQ(static_cast<DownloadTable*>(Pdev()->downloadTable)->count, 1u);
  standin::engine::DeleteFont(font);
}

// With the printer memory used up, the glyph is not marked and the run goes as graphics:
// nothing prints as blank text, and the next document (with memory) sends the glyph.
TEST_F(SoftFontTest, AGlyphWithoutPrinterMemoryIsNotMarkedAndTheTextPrintsAnotherWay) {
  Begin();
  FONTOBJ* font = standin::engine::RealizeFont(u"Liberation Serif", XFORML{0.05f, 0, 0, 0.03f, 0, 0});
  ASSERT_NE(font, nullptr);
  Print(font, {36});
  DriverPdev* p = Pdev();
  p->freeMemory = 50010;  // enough for nothing but what is already there
  size_t call = Draw([&] { Print(font, {37}); });
  EXPECT_EQ(p->fontMemoryExhausted, 1);
  auto* table = static_cast<DownloadTable*>(p->downloadTable);
  EXPECT_FALSE(CodeMapTest(table->records[0].codeMap, 37 + 32));
  EXPECT_TRUE(CodeMapTest(table->records[0].codeMap, 36 + 32));
  End();
  SoftFontSet set = ReadSoftFonts(job_);
  ASSERT_EQ(set.fonts.size(), 1u);
  EXPECT_EQ(set.fonts[0].glyphs.count(36 + 32), 1u);
  EXPECT_EQ(set.fonts[0].glyphs.count(37 + 32), 0u);
  // The second call printed no character: its glyph went another way.
  size_t printed = 0;
  for (const PrintedChar& c : PrintedText(job_))
    printed += job_.items[c.item].offset >= calls_[call].first && job_.items[c.item].offset < calls_[call].second;
  EXPECT_EQ(printed, 0u);
  standin::engine::DeleteFont(font);
}

// One run whose glyphs lie on twelve pages: the table grows inside the run (the records
// move under it); with the pool failing at each allocation the call goes another way and
// leaves no block behind, and the next document prints the run from its page fonts.
TEST_F(SoftFontTest, TheTableGrowsInsideARunAndAFailedAllocationLosesNothing) {
  Begin();
  FONTOBJ* font = standin::engine::RealizeFont(u"DejaVu Sans", XFORML{0.02f, 0, 0, 0.015f, 0, 0});
  ASSERT_NE(font, nullptr);
  std::vector<HGLYPH> glyphs;
  for (HGLYPH page = 0; page < 12; ++page) glyphs.push_back(page * 224 + 40);
  STROBJ* s = Glyphs(font, glyphs, {100, 900}, 40);
  for (int after = 0; after < 4; ++after) {
    SCOPED_TRACE(after);
    int64_t before = standin::engine::PoolUsage(kTagBlock).liveBlocks;
    standin::engine::FailPoolAllocationAfter(after);
    TextOut(s, font);
    standin::engine::FailPoolAllocationAfter(-1);
    auto* table = static_cast<DownloadTable*>(Pdev()->downloadTable);
    ASSERT_TRUE(table);
    // Only the table's own growth may stay: it replaced the old block.
    EXPECT_EQ(standin::engine::PoolUsage(kTagBlock).liveBlocks, before);
  }
  size_t call = Draw([&] { EXPECT_TRUE(TextOut(s, font)); });
  standin::engine::DeleteString(s);
  End();
  auto* table = static_cast<DownloadTable*>(Pdev()->downloadTable);
  EXPECT_EQ(table->count, 12);
  EXPECT_EQ(table->count + table->freeSlots, 20);
  SoftFontSet set = ReadSoftFonts(job_);
  EXPECT_TRUE(set.errors.empty()) << ::testing::PrintToString(set.errors);
  std::vector<long> fonts;
  for (const PrintedChar& c : PrintedText(job_))
    if (job_.items[c.item].offset >= calls_[call].first && job_.items[c.item].offset < calls_[call].second) {
      fonts.push_back(c.font.softFont);
      EXPECT_EQ(c.code[0], 40 + 32);
    }
  ASSERT_EQ(fonts.size(), 12u);
  for (size_t k = 0; k < fonts.size(); ++k) {
    const SoftFont* f = set.Find(fonts[k]);
    ASSERT_TRUE(f) << k;
    EXPECT_EQ(f->glyphs.count(40 + 32), 1u) << k;
  }
  standin::engine::DeleteFont(font);
}

// A raster face has glyph bits only: no file, no outlines; its text prints from bitmap
// soft fonts.
TEST_F(SoftFontTest, ARasterFacePrintsFromBitmapFonts) {
  Begin();
  FONTOBJ* font = standin::engine::RealizeFont(u"Raster Mono", XFORML{0.03f, 0, 0, 0.03f, 0, 0});
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->flFontType & (FO_TYPE_RASTER | FO_TYPE_TRUETYPE), FLONG(FO_TYPE_RASTER));
  ULONG size = 1;
  EXPECT_EQ(FONTOBJ_pvTrueTypeFontFile(font, &size), nullptr);
  EXPECT_EQ(size, 0u);
  HGLYPH a = standin::engine::GlyphOfCharacter(font, u'a');
  PVOID out = nullptr;
  EXPECT_EQ(FONTOBJ_cGetGlyphs(font, FO_PATHOBJ, 1, &a, &out), 0u);
  STROBJ* s = standin::engine::CreateTextString(font, u"abc", POINTL{300, 700});
  EXPECT_TRUE(TextOut(s, font));
  standin::engine::DeleteString(s);
  End();
  SoftFontSet set = ReadSoftFonts(job_);
  EXPECT_TRUE(set.errors.empty()) << ::testing::PrintToString(set.errors);
  ASSERT_EQ(set.fonts.size(), 1u);
  EXPECT_TRUE(set.fonts[0].Bitmap());
  EXPECT_EQ(set.fonts[0].glyphs.size(), 3u);
  standin::engine::DeleteFont(font);
}

}  // namespace
}  // namespace zbtest
