// TrueType text through the real driver's DrvTextOut in PCL5, downloaded as outlines:
// each soft font rebuilt from the job (header, segments, checksum, glyphs per code) and
// compared with the file the test wrote, with glyph pages, composites, a 40,000-byte
// glyph, a double-byte face, and broken glyphs that must not go half-way. (PCL XL text
// does not print from soft fonts yet; its downloads are tested on the driver's internals.)
#include "driver/drawing_job.h"

#include <support/soft_font_reader.h>
#include <support/truetype_writer.h>

#include <standin/engine.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace zbtest {
namespace {

using PFN_DrvTextOut = BOOL(WINAPI*)(SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*,
                                     POINTL*, MIX);

class TrueTypeDownloadTest : public DrawingTest {
 protected:
  void Install(const TrueTypeDesign& d, bool brokenGlyph = true) {
    file_ = TrueTypeFile(d);
    if (brokenGlyph) {
      uint32_t loca = TrueTypeTables(file_).at("loca").offset;
      Poke16(file_, loca + 2 * 31, 0xFFFF);  // glyph 30 ends past glyf
    }
    InstallTrueTypeFace({d.family}, "DOWNLOAD.TTF", file_);
    family_ = std::u16string(d.family.begin(), d.family.end());
  }
  // Prints each string in its own call (glyphs from the font's map, no device font in
  // the way) and reads the soft fonts back.
  void PrintStrings(const std::vector<std::u16string>& strings, BYTE language, float em = 100) {
    Use({.language = language});
    Settings().pub.dmTTOption = DMTT_DOWNLOAD_OUTLINE;
    Begin();
    // A model that downloads double-byte outlines in both languages.
    Pdev()->modelW26[0] |= 0x0180;
    const float s = em / 2048;
    FONTOBJ* font = standin::engine::RealizeFont(family_, XFORML{s, 0, 0, s, 0, 0});
    ASSERT_NE(font, nullptr);
    results_.clear();
    for (const std::u16string& text : strings) {
      STROBJ* str = standin::engine::CreateTextString(font, text, {300, 400},
                                                      SO_FLAG_DEFAULT_PLACEMENT | SO_DO_NOT_SUBSTITUTE_DEVICE_FONT);
      Draw([&] {
        BRUSHOBJ* fore = Solid(0);
        results_.push_back(host_.Fn<PFN_DrvTextOut>(INDEX_DrvTextOut)(Surface(), str, font, nullptr, nullptr, nullptr,
                                                                      fore, nullptr, nullptr, kCopyPen));
        standin::engine::DeleteBrush(fore);
      });
      standin::engine::DeleteString(str);
    }
    standin::engine::DeleteFont(font);
    End();
    ASSERT_TRUE(job_.errors.empty()) << job_.Describe();
    fonts_ = ReadTrueTypeSoftFonts(job_);
    ASSERT_TRUE(fonts_.errors.empty()) << fonts_.errors[0];
  }
  std::string Table(const char* tag) const {
    auto t = TrueTypeTables(file_).at(tag);
    return file_.substr(t.offset, t.length);
  }
  // The font's header and GT tables are the file's.
  void ExpectTheFilesTables(const TrueTypeSoftFont& f, bool xlDbcs = false) const {
    EXPECT_TRUE(f.checksumOk) << f.id;
    if (!f.xl) {
      EXPECT_EQ(f.declaredSize, f.actualSize);
    }
    for (const char* tag : {"cvt ", "fpgm", "head", "maxp", "prep"}) EXPECT_EQ(f.tables.at(tag), Table(tag)) << tag;
    if (!xlDbcs) {
      EXPECT_EQ(f.tables.at("hhea"), Table("hhea"));
      EXPECT_EQ(f.tables.at("hmtx"), Table("hmtx"));
    }
  }
  std::vector<std::string> PclTexts() const {
    std::vector<std::string> out;
    for (const PclCommand& c : job_.PclCommands()) out.push_back(c.Text());
    return out;
  }

  std::string file_;
  std::u16string family_;
  std::vector<BOOL> results_;
  SoftFontReading fonts_;
};

TEST_F(TrueTypeDownloadTest, Pcl5TextGoesAsAFormat15FontWithItsGlyphsUnderTheirCodes) {
  Install(GlyphTestDesign("Download Sans"));
  PrintStrings({u"ABBA", u"C~&"}, kLanguagePcl5);
  ASSERT_EQ(fonts_.fonts.size(), 1u) << "one font for the document" << ::testing::PrintToString(TextsOf(0));
  const TrueTypeSoftFont& f = fonts_.fonts[0];
  EXPECT_EQ(f.format, 15);
  ExpectTheFilesTables(f);
  EXPECT_EQ(Peek16(f.header, 38), 240) << "last code: numGlyphs";
  // Glyph g under code g + 256, each once; the composite's parts under 65,535.
  std::map<uint32_t, int> sent;
  for (const SoftFontChar& c : f.chars) {
    ++sent[c.code];
    EXPECT_TRUE(c.checksumOk);
    EXPECT_EQ(c.data, GlyphBytes(file_, c.glyph)) << c.glyph;
    if (c.code != 0xFFFF) {
      EXPECT_EQ(c.code, c.glyph + 256u);
    }
  }
  EXPECT_EQ(sent, (std::map<uint32_t, int>{{258, 1}, {259, 1}, {260, 1}, {284, 1}, {230 + 256, 1}, {0xFFFF, 2}}));
  // The composite's parts follow it.
  auto composite = std::find_if(f.chars.begin(), f.chars.end(), [](const SoftFontChar& c) { return c.glyph == 28; });
  ASSERT_LE(composite + 3, f.chars.end());
  EXPECT_EQ((composite + 1)->glyph, 2);
  EXPECT_EQ((composite + 2)->glyph, 3);
  // Glyph page 1 (glyph 230) defines symbol set 2050 and selects it.
  std::vector<std::string> texts = PclTexts();
  auto has = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
  EXPECT_TRUE(has("*c2049R"));
  EXPECT_TRUE(has("*c2050R"));
  EXPECT_TRUE(has("(64B"));
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "(f466W"), 2);
  for (BOOL ok : results_) EXPECT_TRUE(ok);
}

// The 40,000-byte glyph: in a piece of 32,757 glyph bytes and one of 7,243, read back whole.
TEST_F(TrueTypeDownloadTest, AGlyphOf40000BytesGoesInTwoPieces) {
  Install(GlyphTestDesign("Download Sans"));
  for (BYTE language : {kLanguagePcl5}) {
    PrintStrings({u"#"}, language);
    ASSERT_EQ(fonts_.fonts.size(), 1u);
    const SoftFontChar* c = fonts_.fonts[0].Glyph(29);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->data.size(), 40000u);
    EXPECT_EQ(c->data, GlyphBytes(file_, 29));
    {
      std::vector<std::string> texts = PclTexts();
      auto first = std::find(texts.begin(), texts.end(), "(s32765W");
      ASSERT_NE(first, texts.end());
      EXPECT_EQ(*(first + 1), "(s7247W");
    }
    dc_.reset();
  }
}

// Glyphs that do not hold together send nothing of themselves and are not marked; the
// call still succeeds (the text goes another way), and good glyphs around them go.
TEST_F(TrueTypeDownloadTest, BrokenGlyphsSendNothingAndTheTextStillPrints) {
  Install(GlyphTestDesign("Download Sans"));
  PrintStrings({u"A!", u"%", u"*", u"!", u"B"}, kLanguagePcl5);
  for (BOOL ok : results_) EXPECT_TRUE(ok);
  ASSERT_EQ(fonts_.fonts.size(), 1u);
  std::set<uint16_t> glyphs;
  for (const SoftFontChar& c : fonts_.fonts[0].chars) glyphs.insert(c.glyph);
  EXPECT_EQ(glyphs, (std::set<uint16_t>{2, 3})) << "loca past glyf, a part past numGlyphs, a cycle: none sent";
}

// A double-byte face (Korean, code page 1361) goes as a format-16 font, its characters
// under their Johab codes read as little-endian words (a one-byte code with high byte
// 0). A character the code page lacks fails its mapping.
TEST_F(TrueTypeDownloadTest, ADoubleByteFaceGoesAsFormat16UnderItsCodePage) {
  TrueTypeDesign d = GlyphTestDesign("Wide Sans");
  d.codePageRange1 = 1u << 19;
  Install(d, false);
  PrintStrings({u"\uAC00A", u"\u0E01"}, kLanguagePcl5);
  ASSERT_EQ(fonts_.fonts.size(), 1u);
  EXPECT_EQ(fonts_.fonts[0].format, 16);
  ExpectTheFilesTables(fonts_.fonts[0]);
  std::map<uint32_t, uint16_t> codes;
  for (const SoftFontChar& c : fonts_.fonts[0].chars) codes[c.code] = c.glyph;
  EXPECT_EQ(codes, (std::map<uint32_t, uint16_t>{{0x6188, 33}, {'A', 2}}));
  for (BOOL ok : results_) EXPECT_TRUE(ok);
}

}  // namespace
}  // namespace zbtest
