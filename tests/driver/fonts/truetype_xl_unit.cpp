// PCL XL TrueType downloads through the download control on the driver's internals (the
// PCL XL text output does not print from soft fonts yet): page fonts with class-0
// characters, the double-byte class-1 font with its parts inside their characters, the
// 40,000-byte glyph in one ReadChar, broken glyphs, and handles past 65,535.
#include "driver/bare_pdev.h"

#include <support/job_decoder.h>
#include <support/soft_font_reader.h>
#include <support/truetype_writer.h>

#include <driver/alloc.h>
#include <driver/fonts/device_fonts.h>
#include <driver/fonts/download.h>
#include <driver/output/spool.h>

#include <standin/engine.h>

#include <gtest/gtest.h>

#include <map>

namespace zbtest {
namespace {

// Drives MapGlyphToDownloadedCode directly on a bare device record and decodes what reaches the
// spool. SetUp puts the record into the state the download code works from, Install builds a font
// file in memory, registers it and realizes it as font_, and Map asks for one glyph. Read then
// flushes the spool, puts a job header in front of the bytes and turns them back into soft fonts,
// which the tests compare with file_. Install has to come before Map and Table, since those use
// font_ and file_.
class XlTrueTypeTest : public BarePdevTest {
 protected:
  void SetUp() override {
    BarePdevTest::SetUp();
    DriverPdev* p = pdev_.get();
    p->outputLanguage = kLanguagePclXl;
    p->ttOption = DMTT_DOWNLOAD_OUTLINE;
    p->modelW26[0] |= 0x0180;
    p->pageCount = 1;
    p->freeMemory = 8u << 20;
    p->nextFontId = kSoftFontIdBase;
    p->lruHead = p->lruTail = -1;
    p->downloadTable = DriverAlloc(kDownloadTableSize);
    ASSERT_NE(p->downloadTable, nullptr);
    // Cleared before freeSlots is set; the other order would wipe the 10.
    memset(p->downloadTable, 0, kDownloadTableSize);
    static_cast<DownloadTable*>(p->downloadTable)->freeSlots = 10;
    ResetDownloadedFonts(p);
  }
  // The downloads are freed before the base teardown because that step still works on pdev_. font_
  // is null when a test stopped before Install was done, hence the check.
  void TearDown() override {
    if (font_) standin::engine::DeleteFont(font_);
    FreeDownloadedFonts(pdev_.get());
    BarePdevTest::TearDown();
  }
  void Install(TrueTypeDesign d, bool breakGlyph30 = true) {
    file_ = TrueTypeFile(d);
    // Entry n of loca is the start of glyph n and entry n + 1 its end, two bytes each. 0xFFFF in
    // entry 31 therefore breaks two glyphs: 30, whose end moves, and 31, whose start moves.
    if (breakGlyph30) Poke16(file_, TrueTypeTables(file_).at("loca").offset + 2 * 31, 0xFFFF);
    InstallTrueTypeFace({d.family}, "XL.TTF", file_);
    font_ = standin::engine::RealizeFont(std::u16string(d.family.begin(), d.family.end()),
                                         XFORML{0.05f, 0, 0, 0.05f, 0, 0});
    ASSERT_NE(font_, nullptr);
  }
  // Gives back the mapper's own result, so a test can expect 0 for a refusal. The code starts as
  // 0xEEEE, so a success that leaves it unset fails the comparison.
  int Map(HGLYPH glyph, WCHAR character = 0) {
    WORD code = 0xEEEE;
    int ok = MapGlyphToDownloadedCode(pdev_.get(), font_, glyph, character, &code, 0, nullptr);
    if (ok) {
      EXPECT_EQ(code, glyph) << "the glyph index comes back";
    }
    return ok;
  }
  // These tests start no job, so the decoder gets a PJL line and a PCL XL stream header put in
  // front of the spooled bytes. The flush comes first, or bytes still in the buffer would be left
  // out.
  SoftFontReading Read() {
    FlushSpool(pdev_.get());
    std::string stream = "\x1B%-12345X@PJL ENTER LANGUAGE = PCLXL\r\n) HP-PCL XL;2;0\r\n";
    std::vector<BYTE> bytes(stream.begin(), stream.end()), written = Written();
    bytes.insert(bytes.end(), written.begin(), written.end());
    DecodedJob job = DecodeJob(bytes);
    EXPECT_TRUE(job.errors.empty()) << job.Describe();
    SoftFontReading r = ReadTrueTypeSoftFonts(job);
    EXPECT_TRUE(r.errors.empty()) << (r.errors.empty() ? "" : r.errors[0]);
    return r;
  }
  std::string Table(const char* tag) const {
    auto t = TrueTypeTables(file_).at(tag);
    return file_.substr(t.offset, t.length);
  }

  std::string file_;
  FONTOBJ* font_ = nullptr;
};

TEST_F(XlTrueTypeTest, EachGlyphPageIsAFontWithClassZeroCharacters) {
  Install(GlyphTestDesign("Xl Sans"));
  // 2, 3, 28 and 29 fall in page 0 and 230 in page 1 (230 / 224 = 1). 29 comes after 230, so page
  // 0 has to take a character after page 1 was opened; the second 2 must add none.
  for (HGLYPH g : {2u, 3u, 2u, 28u, 230u, 29u}) EXPECT_EQ(Map(g), 1) << g;
  SoftFontReading r = Read();
  ASSERT_EQ(r.fonts.size(), 2u) << "glyph pages 0 and 1";
  for (const TrueTypeSoftFont& f : r.fonts) {
    EXPECT_TRUE(f.checksumOk);
    EXPECT_EQ(f.header, std::string("\0\0\x02\x75\x01\0\0\xF0", 8));
    for (const char* tag : {"cvt ", "fpgm", "head", "hhea", "hmtx", "maxp", "prep"}) EXPECT_EQ(f.tables.at(tag), Table(tag));
  }
  // The two parts share the code 0xFFFF, so a plain map would lose one. Equal keys keep their
  // insertion order, which also checks that part 2 went out before part 3.
  std::multimap<uint32_t, uint16_t> codes;
  for (const SoftFontChar& c : r.fonts[0].chars) {
    EXPECT_EQ(c.charClass, 0);
    EXPECT_EQ(c.data, GlyphBytes(file_, c.glyph)) << c.glyph;
    codes.insert({c.code, c.glyph});
  }
  // Codes glyph mod 224 + 32; the composite's parts under 0xFFFF, each its own character;
  // the 40,000-byte glyph in one ReadChar.
  EXPECT_EQ(codes, (std::multimap<uint32_t, uint16_t>{{34, 2}, {35, 3}, {60, 28}, {0xFFFF, 2}, {0xFFFF, 3}, {61, 29}}));
  ASSERT_EQ(r.fonts[1].chars.size(), 1u);
  EXPECT_EQ(r.fonts[1].chars[0].code, 230u % 224 + 32);
  EXPECT_EQ(r.fonts[1].chars[0].glyph, 230);
}

TEST_F(XlTrueTypeTest, BrokenGlyphsAndHandlesPast65535SendNothing) {
  Install(GlyphTestDesign("Xl Sans"));
  ASSERT_EQ(Map(2), 1);
  FlushSpool(pdev_.get());
  size_t before = Written().size();
  // Cut to 16 bits, 0x10002 would be glyph 2, which is already downloaded, and would wrongly map.
  for (HGLYPH g : {30u, 31u, 32u, 240u, 65535u, 65536u, 0x10002u}) EXPECT_EQ(Map(g), 0) << g;
  FlushSpool(pdev_.get());
  EXPECT_EQ(Written().size(), before) << "nothing of a refused glyph was sent";
  EXPECT_EQ(Map(30), 0) << "not marked: refused again";
}

// A composite is budgeted whole: room for its own bytes but not its parts' sends none
// of it. A glyph too big for CharDataSize fails its mapping.
TEST_F(XlTrueTypeTest, CompositesAreBudgetedWholeAndCharDataSizeBoundsAGlyph) {
  TrueTypeDesign d = GlyphTestDesign("Xl Sans");
  d.glyphs[33] = TtGlyphDesign{65532};
  Install(d);
  // Glyph 28 is built from 2 and 3, neither of them sent yet, so all three count. One byte below
  // the reserve plus this sum must refuse, the exact sum must pass.
  uint32_t need = uint32_t(GlyphBytes(file_, 28).size() + GlyphBytes(file_, 2).size() + GlyphBytes(file_, 3).size());
  ASSERT_EQ(Map(1), 1) << "an empty glyph, for the page font's header";
  pdev_->freeMemory = kFontMemoryReserve + need - 1;
  FlushSpool(pdev_.get());
  size_t before = Written().size();
  EXPECT_EQ(Map(28), 0);
  FlushSpool(pdev_.get());
  EXPECT_EQ(Written().size(), before);
  pdev_->freeMemory = kFontMemoryReserve + need;
  EXPECT_EQ(Map(28), 1);
  // Raised again so that the refusal of glyph 33 comes from its size: 65,532 + 6 = 65,538.
  pdev_->freeMemory = 8u << 20;
  EXPECT_EQ(Map(33), 0) << "65,532 bytes and the 6-byte head pass 65,535";
}

TEST_F(XlTrueTypeTest, ADoubleByteFontIsOneClassOneFontWithPartsInsideTheirCharacters) {
  TrueTypeDesign d = GlyphTestDesign("Wide Xl");
  d.codePageRange1 = 1u << 19;
  Install(d, false);
  EXPECT_EQ(Map(2, u'A'), 1);
  EXPECT_EQ(Map(28, u'&'), 1);
  EXPECT_EQ(Map(28, u'&'), 1) << "marked by character";
  EXPECT_EQ(Map(230, u'~'), 1);
  SoftFontReading r = Read();
  ASSERT_EQ(r.fonts.size(), 1u);
  const TrueTypeSoftFont& f = r.fonts[0];
  EXPECT_TRUE(f.checksumOk);
  // No hhea or hmtx here, unlike the page fonts: the advance and left side bearing travel with the
  // characters.
  EXPECT_EQ(f.tableOrder, (std::vector<std::string>{"cvt ", "fpgm", "gdir", "head", "maxp", "prep"}));
  ASSERT_EQ(f.chars.size(), 3u);
  for (const SoftFontChar& c : f.chars) {
    EXPECT_EQ(c.charClass, 1);
    EXPECT_EQ(c.code, c.glyph) << "the code is the glyph index";
    EXPECT_EQ(c.data, GlyphBytes(file_, c.glyph));
  }
  EXPECT_EQ(f.chars[0].advance, 1100);
  EXPECT_EQ(f.chars[0].leftSideBearing, 90);
  // The composite's parts ride inside it; each part once per font.
  ASSERT_EQ(f.chars[1].glyph, 28);
  ASSERT_EQ(f.chars[1].parts.size(), 2u);
  // Glyph 2 already went out as the character for 'A' and still rides here, so a character sent
  // earlier does not stand in for a part.
  EXPECT_EQ(f.chars[1].parts[0].glyph, 2);
  EXPECT_EQ(f.chars[1].parts[1].glyph, 3);
  EXPECT_EQ(f.chars[1].parts[1].data, GlyphBytes(file_, 3));
}

}  // namespace
}  // namespace zbtest
