// Text that cannot go as text, through the real driver's DrvTextOut: the glyphs decoded
// from the job as HP-GL/2 polygons and PCL XL paths equal the engine's glyph outlines at
// each glyph's origin; bold double-byte glyphs are drawn nine times; a glyph without an
// outline is left out and the call says so; the rectangles are filled as pattern copies.
#include "driver/drawing_job.h"

#include <support/truetype_writer.h>

#include <standin/engine.h>

#include <gmock/gmock.h>

namespace zbtest {
namespace {

using standin::engine::CreateClip;
using standin::engine::DeleteBrush;
using standin::engine::DeleteClip;
using PFN_DrvTextOut = BOOL(WINAPI*)(SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*,
                                     POINTL*, MIX);

class TextGraphicsTest : public DrawingTest {
 protected:
  void UseGraphics(BYTE language) {
    Use({.language = language});
    Settings().pub.dmTTOption = DMTT_BITMAP;  // TrueType printed as graphics
  }
  BOOL TextOut(STROBJ* text, FONTOBJ* font, CLIPOBJ* clip = nullptr, RECTL* extra = nullptr, RECTL* opaque = nullptr,
               BRUSHOBJ* fore = nullptr, MIX mix = kCopyPen) {
    BRUSHOBJ* black = fore ? nullptr : Solid(0);
    BRUSHOBJ* white = Solid(0xFFFFFF);
    BOOL ok = host_.Fn<PFN_DrvTextOut>(INDEX_DrvTextOut)(Surface(), text, font, clip, extra, opaque,
                                                          fore ? fore : black, white, nullptr, mix);
    if (black) DeleteBrush(black);
    DeleteBrush(white);
    return ok;
  }
  // The engine's outline of a glyph at an origin, in dots.
  static std::vector<Figure> Outline(FONTOBJ* font, HGLYPH g, POINTL at) {
    GLYPHDATA* d = nullptr;
    EXPECT_EQ(FONTOBJ_cGetGlyphs(font, FO_PATHOBJ, 1, &g, reinterpret_cast<PVOID*>(&d)), 1u);
    return d ? FiguresOfPath(d->gdf.ppo, at.x, at.y) : std::vector<Figure>{};
  }
  // The figures of each polygon (PCL5) or painted path (PCL XL) of a call.
  std::vector<std::vector<Figure>> Drawn(size_t call, BYTE language) const {
    std::vector<std::vector<Figure>> out;
    if (language == kLanguagePcl5) {
      for (const HpglPolygon& p : PolygonsOf(call)) out.push_back(p.figures);
    } else {
      for (const XlPath& p : graphics_.xlPaths)
        if (p.usedBy == 0x86) out.push_back(p.figures);
    }
    return out;
  }
  size_t Count(size_t call, const std::string& prefix) const {
    size_t n = 0;
    for (const std::string& t : TextsOf(call)) n += t.compare(0, prefix.size(), prefix) == 0;
    return n;
  }
};

TEST_F(TextGraphicsTest, GlyphsAreTheirOutlinesInBothLanguages) {
  for (BYTE language : {kLanguagePcl5, kLanguagePclXl}) {
    SCOPED_TRACE(int(language));
    UseGraphics(language);
    calls_.clear();
    Begin();
    const float s = 100.0f / 2048;
    FONTOBJ* font = standin::engine::RealizeFont(u"Liberation Sans", XFORML{s, 0, 0, s, 0, 0});
    ASSERT_NE(font, nullptr);
    STROBJ* text = standin::engine::CreateTextString(font, u"Ab", {300, 400}, SO_DO_NOT_SUBSTITUTE_DEVICE_FONT);
    RECTL extra[] = {{300, 410, 400, 415}, {0, 0, 0, 0}};
    RECTL opaque{290, 300, 420, 430};
    size_t call = Draw([&] { EXPECT_TRUE(TextOut(text, font, nullptr, extra, &opaque)); });
    std::vector<std::vector<Figure>> want;
    for (ULONG k = 0; k < text->cGlyphs; ++k) want.push_back(Outline(font, text->pgp[k].hg, text->pgp[k].ptl));
    standin::engine::DeleteString(text);
    standin::engine::DeleteFont(font);
    End();
    ASSERT_TRUE(job_.errors.empty()) << job_.Describe();
    ASSERT_TRUE(graphics_.errors.empty()) << graphics_.errors.front();
    EXPECT_EQ(Drawn(call, language), want);
    // Nothing of it is text; the opaque and underline rectangles are filled.
    if (language == kLanguagePcl5) {
      EXPECT_EQ(Count(call, "text"), 0u);
      EXPECT_EQ(Count(call, "gl FP1"), 2u) << "each glyph filled by the winding rule";
      EXPECT_EQ(Count(call, "gl RR130,-130"), 1u) << "the opaque rectangle";
      EXPECT_EQ(Count(call, "gl RR100,-5"), 1u) << "the underline";
    } else {
      EXPECT_EQ(Count(call, "A8 "), 0u) << "no Text operation";
      EXPECT_EQ(Count(call, "A0 "), 2u) << "two rectangles" << ::testing::PrintToString(TextsOf(call));
    }
    dc_.reset();
  }
}

// A double-byte face with simulated bold: each glyph nine times, 0 to 2 dots apart, each
// filled, under a rectangle clip whose window is set once.
TEST_F(TextGraphicsTest, BoldDoubleByteGlyphsAreDrawnNineTimes) {
  TrueTypeDesign d = GlyphTestDesign("Wide Sans");
  d.codePageRange1 = 1u << 19;
  InstallTrueTypeFace({d.family}, "WIDE.TTF", TrueTypeFile(d));
  for (BYTE language : {kLanguagePcl5, kLanguagePclXl}) {
    SCOPED_TRACE(int(language));
    UseGraphics(language);
    calls_.clear();
    Begin();
    const float s = 100.0f / 2048;
    FONTOBJ* font = standin::engine::RealizeFont(u"Wide Sans", XFORML{s, 0, 0, s, 0, 0}, FO_SIM_BOLD);
    ASSERT_NE(font, nullptr);
    STROBJ* text = standin::engine::CreateTextString(font, u"\uAC00", {300, 400}, SO_DO_NOT_SUBSTITUTE_DEVICE_FONT);
    CLIPOBJ* clip = CreateClip(std::vector<RECTL>{{100, 100, 900, 900}});
    size_t call = Draw([&] { EXPECT_TRUE(TextOut(text, font, clip)); });
    std::vector<std::vector<Figure>> want;
    for (LONG dx = 0; dx < 3; ++dx)
      for (LONG dy = 0; dy < 3; ++dy)
        want.push_back(Outline(font, text->pgp[0].hg, {text->pgp[0].ptl.x + dx, text->pgp[0].ptl.y + dy}));
    DeleteClip(clip);
    standin::engine::DeleteString(text);
    standin::engine::DeleteFont(font);
    End();
    ASSERT_TRUE(graphics_.errors.empty()) << graphics_.errors.front();
    EXPECT_EQ(Drawn(call, language), want);
    if (language == kLanguagePcl5) EXPECT_EQ(Count(call, "gl FP1"), 9u);
    dc_.reset();
  }
}

// A glyph the engine gives no outline for is left out: the glyphs around it and the
// underline are still drawn, and the call answers FALSE.
TEST_F(TextGraphicsTest, AGlyphWithoutAnOutlineIsLeftOutAndTheCallFails) {
  for (BYTE language : {kLanguagePcl5, kLanguagePclXl}) {
    SCOPED_TRACE(int(language));
    UseGraphics(language);
    calls_.clear();
    Begin();
    const float s = 100.0f / 2048;
    FONTOBJ* font = standin::engine::RealizeFont(u"Liberation Sans", XFORML{s, 0, 0, s, 0, 0});
    standin::engine::StringLayout layout;
    layout.glyphs = {36, 37, 60000, 38};  // the third past the font's glyphs
    layout.origins = {{300, 400}, {360, 400}, {420, 400}, {480, 400}};
    layout.accel = SO_GLYPHINDEX_TEXTOUT | SO_DO_NOT_SUBSTITUTE_DEVICE_FONT;
    STROBJ* text = standin::engine::CreateString(font, layout);
    RECTL extra[] = {{300, 410, 500, 415}, {0, 0, 0, 0}};
    size_t call = Draw([&] { EXPECT_FALSE(TextOut(text, font, nullptr, extra)); });
    std::vector<std::vector<Figure>> want;
    for (int k : {0, 1, 3}) want.push_back(Outline(font, layout.glyphs[k], layout.origins[k]));
    standin::engine::DeleteString(text);
    standin::engine::DeleteFont(font);
    End();
    EXPECT_EQ(Drawn(call, language), want);
    if (language == kLanguagePcl5) {
      EXPECT_EQ(Count(call, "gl RR200,-5"), 1u) << "the underline";
      EXPECT_EQ(Count(call, "%0A"), 1u) << "back to PCL5 after the outlines";
    } else {
      EXPECT_EQ(Count(call, "A0 "), 1u) << "the underline";
    }
    dc_.reset();
  }
}

// The brush code 768 (no brush) sends the outlines unfilled; the logical operation comes
// from the mix, or is 0xA8 while a watermark is pending; the window follows the clip.
TEST_F(TextGraphicsTest, BrushRopAndWindow) {
  struct Case {
    bool noBrush;
    bool watermark;
    MIX mix;
    bool rectClip;
    std::vector<std::string> want;  // items that must appear
    std::vector<std::string> absent;
  } cases[] = {
      {false, false, kCopyPen, false, {"gl FP1"}, {"gl IW"}},
      {true, false, kCopyPen, false, {"gl PE"}, {"gl FP1", "gl FP"}},
      {false, true, kCopyPen, false, {"gl MC1,168"}, {}},
      {false, false, R2_MERGEPEN | R2_MERGEPEN << 8, false, {"gl MC1,250"}, {}},
      {false, false, kCopyPen, true, {"gl IW100,900,900,100"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.want));
    UseGraphics(kLanguagePcl5);
    calls_.clear();
    Begin();
    if (c.watermark) Pdev()->watermarkPending = 1;
    const float s = 100.0f / 2048;
    FONTOBJ* font = standin::engine::RealizeFont(u"Liberation Sans", XFORML{s, 0, 0, s, 0, 0});
    STROBJ* text = standin::engine::CreateTextString(font, u"H", {300, 400}, SO_DO_NOT_SUBSTITUTE_DEVICE_FONT);
    CLIPOBJ* clip = c.rectClip ? CreateClip(std::vector<RECTL>{{100, 100, 900, 900}}) : nullptr;
    BRUSHOBJ* fore = Solid(0);
    if (c.noBrush) const_cast<RealizedBrush*>(Realized(fore))->brushCode = kCodeNoBrush;
    size_t call = Draw([&] { EXPECT_TRUE(TextOut(text, font, clip, nullptr, nullptr, fore, c.mix)); });
    DeleteBrush(fore);
    if (clip) DeleteClip(clip);
    standin::engine::DeleteString(text);
    standin::engine::DeleteFont(font);
    End();
    std::vector<std::string> t = TextsOf(call);
    for (const std::string& w : c.want) EXPECT_GT(Count(call, w), 0u) << w << ::testing::PrintToString(t);
    for (const std::string& a : c.absent) EXPECT_EQ(Count(call, a), 0u) << a << ::testing::PrintToString(t);
    dc_.reset();
  }
}

}  // namespace
}  // namespace zbtest
