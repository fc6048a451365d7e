// Engine fonts: the font list and its names, IFIMETRICS against the font's own tables,
// glyph bits, metrics and outlines, transforms at the four right angles, unique ids,
// collections and malformed files, and EngTextOut.
#include "engine_fixture.h"

#include <standin/machine_layout.h>
#include <standin/registry_store.h>
#include <standin/system.h>

#include <cmath>
#include <fstream>
#include <iterator>

using namespace standin::engine;

namespace zbtest {
namespace {

// A file that cannot be opened gives an empty vector, while the readers below need a complete
// font, so the Liberation files must be installed.
std::vector<BYTE> ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
// Font files are big-endian. Each byte is widened before the shift, since a BYTE promotes to a
// signed int and one of 0x80 or more would not fit it after a shift by 24.
uint32_t Be32(const std::vector<BYTE>& f, size_t at) {
  return uint32_t(f[at]) << 24 | uint32_t(f[at + 1]) << 16 | uint32_t(f[at + 2]) << 8 | f[at + 3];
}
int Be16(const std::vector<BYTE>& f, size_t at) { return int16_t(f[at] << 8 | f[at + 1]); }
// Finds a table's offset from the start of the file. The directory holds its count at byte 4 and
// 16-byte records from byte 12, each with the offset at its byte 8; for the second record that is
// 12 + 16 + 8 = 36. An absent tag gives 0.
size_t Table(const std::vector<BYTE>& f, const char* tag, size_t directory = 0) {
  for (int i = 0; i < Be16(f, directory + 4); ++i)
    if (!memcmp(&f[directory + 12 + 16 * i], tag, 4)) return Be32(f, directory + 12 + 16 * i + 8);
  return 0;
}

// Two single fonts joined as a collection: the tables copied behind one header, each
// font's directory pointing at its own copies.
std::vector<BYTE> Collection(const std::vector<std::vector<BYTE>>& fonts) {
  // The header is 12 bytes and one 4-byte directory offset per font: 20 bytes for two, so the
  // first directory begins at 20. The number of fonts is written in the lowest byte alone, so it
  // must stay below 256.
  std::vector<BYTE> out(12 + 4 * fonts.size(), 0);
  memcpy(out.data(), "ttcf", 4);
  out[5] = 1;
  out[11] = BYTE(fonts.size());
  for (size_t k = 0; k < fonts.size(); ++k) {
    const auto& f = fonts[k];
    size_t dir = out.size(), tables = size_t(Be16(f, 4));
    for (int b = 0; b < 4; ++b) out[12 + 4 * k + b] = BYTE(dir >> (24 - 8 * b));
    // The directory is copied as it stands, still with the offsets of the single file; the loop
    // corrects each record once the place of its table is known.
    out.insert(out.end(), f.begin(), f.begin() + 12 + 16 * tables);
    for (size_t i = 0; i < tables; ++i) {
      size_t offset = Be32(f, 12 + 16 * i + 8), length = Be32(f, 12 + 16 * i + 12);
      size_t at = out.size();
      // The padding that follows keeps the next table, and the next font's directory, aligned to 4
      // bytes; the recorded length stays the unpadded one.
      out.insert(out.end(), f.begin() + offset, f.begin() + offset + length);
      while (out.size() % 4) out.push_back(0);
      // Offsets in a collection count from the start of the whole file, not from the font's
      // directory, so the position is stored as it is.
      for (int b = 0; b < 4; ++b) out[dir + 12 + 16 * i + 8 + b] = BYTE(at >> (24 - 8 * b));
    }
  }
  return out;
}

class FontsTest : public EngineTest {
 protected:
  // A negative height asks for an em of that many pixels rather than a cell height, and escapement
  // is in tenths of a degree. At most 31 characters are copied, so the zeroed name keeps its
  // terminator. The caller deletes the font.
  FONTOBJ* Font(const std::u16string& face, LONG emPixels, LONG escapement = 0, LONG weight = 400) {
    LOGFONTW lf{};
    lf.lfHeight = -emPixels;
    lf.lfEscapement = escapement;
    lf.lfWeight = weight;
    for (size_t i = 0; i < face.size() && i < 31; ++i) lf.lfFaceName[i] = face[i];
    return RealizeFont(lf);
  }
  // The returned data stays the font's, so it must not be used after DeleteFont; null means that
  // the engine delivered no glyph.
  GLYPHDATA* Glyph(FONTOBJ* font, char16_t c, ULONG mode) {
    HGLYPH hg = GlyphOfCharacter(font, c);
    PVOID out = nullptr;
    return FONTOBJ_cGetGlyphs(font, mode, 1, &hg, &out) ? static_cast<GLYPHDATA*>(out) : nullptr;
  }
  // The stream is a temporary and closes at the end of its statement, so the file is complete
  // before the registry names it. Tests call ReloadFontList afterwards to have the entry read.
  void Register(const std::string& entry, const std::string& file, const std::vector<BYTE>& bytes) {
    std::ofstream(standin::MapPath(std::string(standin::kFontsFolder) + "\\" + file), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    standin::registry::SetString(standin::kFontsKey, entry, file);
  }
  // The result points into the vector passed in, so that must outlive it; a temporary list is
  // enough only within a single expression.
  const FaceInfo* Find(const std::vector<FaceInfo>& faces, const std::u16string& name) {
    for (const FaceInfo& f : faces)
      if (f.name == name) return &f;
    return nullptr;
  }
};

TEST_F(FontsTest, TheStandardNamesAreTheLiberationFiles) {
  std::vector<FaceInfo> faces = EngineFaces();
  const FaceInfo* arial = Find(faces, u"Arial");
  ASSERT_NE(arial, nullptr);
  EXPECT_NE(arial->hostFile.find("LiberationSans-Regular.ttf"), std::string::npos);
  EXPECT_EQ(arial->family, u"Arial");
  const FaceInfo* bold = Find(faces, u"Times New Roman Bold");
  ASSERT_NE(bold, nullptr);
  EXPECT_EQ(bold->family, u"Times New Roman");
  EXPECT_TRUE(bold->bold);
  EXPECT_TRUE(Find(faces, u"Courier New")->fixedPitch);
  EXPECT_NE(Find(faces, u"DejaVu Sans"), nullptr);
  // Aliases and the fallback by pitch and family.
  EXPECT_EQ(ResolveFaceName(u"Helvetica"), u"Arial");
  EXPECT_EQ(ResolveFaceName(u"Tms Rmn"), u"Times New Roman");
  EXPECT_EQ(ResolveFaceName(u"Courier"), u"Courier New");
  EXPECT_EQ(ResolveFaceName(u"Courier (W1)", FIXED_PITCH | FF_MODERN), u"Courier New");
  EXPECT_EQ(ResolveFaceName(u"Arial (W1)", VARIABLE_PITCH | FF_SWISS), u"Arial");
  // The entry's name, not the file's family, is the face name the metrics report.
  FONTOBJ* font = Font(u"Arial", 50);
  IFIMETRICS* ifi = FONTOBJ_pifi(font);
  ASSERT_NE(ifi, nullptr);
  auto name = [&](PTRDIFF at) { return std::u16string(reinterpret_cast<const char16_t*>(reinterpret_cast<BYTE*>(ifi) + at)); };
  EXPECT_EQ(name(ifi->dpwszFamilyName), u"Arial");
  EXPECT_EQ(name(ifi->dpwszFaceName), u"Arial");
  EXPECT_EQ(font->flFontType, FLONG(FO_TYPE_TRUETYPE));
  DeleteFont(font);
}

// The expected values are read from the font file at run time. They are in the font's design
// units, so they compare directly although the font is realized at 40 pixels.
TEST_F(FontsTest, MetricsComeFromTheFontsTables) {
  FONTOBJ* font = Font(u"Courier New", 40);
  IFIMETRICS* ifi = FONTOBJ_pifi(font);
  std::vector<BYTE> f = ReadHost("/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf");
  size_t head = Table(f, "head"), os2 = Table(f, "OS/2"), hhea = Table(f, "hhea"), post = Table(f, "post");
  EXPECT_EQ(ifi->fwdUnitsPerEm, Be16(f, head + 18));
  EXPECT_EQ(ifi->fwdAveCharWidth, Be16(f, os2 + 2));
  EXPECT_EQ(ifi->usWinWeight, Be16(f, os2 + 4));
  EXPECT_EQ(ifi->fwdWinAscender, Be16(f, os2 + 74));
  EXPECT_EQ(ifi->fwdWinDescender, Be16(f, os2 + 76));
  EXPECT_EQ(ifi->fwdTypoAscender, Be16(f, os2 + 68));
  EXPECT_EQ(ifi->fwdMaxCharInc, Be16(f, hhea + 10));
  EXPECT_EQ(ifi->fwdMacAscender, Be16(f, hhea + 4));
  EXPECT_EQ(ifi->fwdUnderscorePosition, Be16(f, post + 8));
  EXPECT_EQ(ifi->fwdStrikeoutSize, Be16(f, os2 + 26));
  EXPECT_EQ(0, memcmp(&ifi->panose, &f[os2 + 32], 10));
  EXPECT_EQ(0, memcmp(ifi->achVendId, &f[os2 + 58], 4));
  EXPECT_EQ(ifi->jWinPitchAndFamily & 3, FIXED_PITCH);
  EXPECT_EQ(ifi->jWinCharSet, ANSI_CHARSET);
  EXPECT_EQ(ifi->wcBreakChar, u' ');
  EXPECT_TRUE(ifi->flInfo & FM_INFO_TECH_TRUETYPE);
  // The character sets end with DEFAULT_CHARSET; the simulations lie inside the block.
  ASSERT_GT(ifi->dpCharSets, 0);
  const BYTE* sets = reinterpret_cast<BYTE*>(ifi) + ifi->dpCharSets;
  EXPECT_EQ(sets[0], ANSI_CHARSET);
  EXPECT_NE(std::find(sets, sets + 16, DEFAULT_CHARSET), sets + 16);
  ASSERT_GT(ifi->dpFontSim, 0);
  // Offsets nest here: the simulation block is counted from the metrics, and its differences from
  // the simulation block itself. The bound on cjThis therefore adds both offsets and the size of
  // the structure they lead to.
  auto* sim = reinterpret_cast<FONTSIM*>(reinterpret_cast<BYTE*>(ifi) + ifi->dpFontSim);
  ASSERT_GT(sim->dpBold, 0);
  EXPECT_LE(ULONG(ifi->dpFontSim + sim->dpBoldItalic + sizeof(FONTDIFF)), ifi->cjThis);
  auto* diff = reinterpret_cast<FONTDIFF*>(reinterpret_cast<BYTE*>(sim) + sim->dpBold);
  EXPECT_EQ(diff->usWinWeight, FW_BOLD);
  EXPECT_EQ(ULONG_PTR(font->iTTUniq), Find(EngineFaces(), u"Courier New")->iTTUniq);
  DeleteFont(font);
}

// An em of 100 pixels comes from 12 x 600 / 72. Design units scale by 100 / 2048, so the advance
// of 1479 is about 72.2 pixels; the tolerances leave room for rounding to whole pixels.
TEST_F(FontsTest, BitsAndMetricsOfHAt600Dpi) {
  FONTOBJ* font = Font(u"Arial", 100);  // 12 points at 600 dots per inch
  GLYPHDATA* d = Glyph(font, u'H', FO_GLYPHBITS);
  ASSERT_NE(d, nullptr);
  const GLYPHBITS* gb = d->gdf.pgb;
  std::vector<BYTE> f = ReadHost("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
  double cap = Be16(f, Table(f, "OS/2") + 88) * 100.0 / 2048;  // sCapHeight
  EXPECT_NEAR(gb->sizlBitmap.cy, cap, 1.5);
  EXPECT_NEAR(-gb->ptlOrigin.y, cap, 1.5);  // the top of the bitmap above the baseline
  EXPECT_NEAR(d->fxInkTop / 16.0, cap, 1.5);
  // This one is not divided by 16, so the tolerance of 8 is half a pixel.
  EXPECT_NEAR(d->fxInkBottom, 0, 8);  // on the baseline
  EXPECT_NEAR(d->fxD / 16.0, 1479 * 100.0 / 2048, 1.0);  // the advance of H
  EXPECT_EQ(d->ptqD.x.HighPart, d->fxD);
  EXPECT_EQ(d->ptqD.y.HighPart, 0);
  // Two stems and a bar: the middle of the top row is clear, the bar's middle is set.
  LONG rowBytes = (gb->sizlBitmap.cx + 7) / 8, w = gb->sizlBitmap.cx, h = gb->sizlBitmap.cy;
  auto bit = [&](LONG x, LONG y) { return gb->aj[y * rowBytes + x / 8] >> (7 - x % 8) & 1; };
  EXPECT_TRUE(bit(1, 2));
  EXPECT_TRUE(bit(w - 2, 2));
  EXPECT_FALSE(bit(w / 2, 2));
  EXPECT_TRUE(bit(w / 2, h / 2));
  // An inkless glyph: 0 x 0.
  GLYPHDATA* space = Glyph(font, u' ', FO_GLYPHBITS);
  ASSERT_NE(space, nullptr);
  EXPECT_EQ(space->gdf.pgb->sizlBitmap.cx, 0);
  EXPECT_GT(space->fxD, 0);
  DeleteFont(font);
}

TEST_F(FontsTest, OutlineOfO) {
  FONTOBJ* font = Font(u"Arial", 100);
  GLYPHDATA* bits = Glyph(font, u'O', FO_GLYPHBITS);
  GLYPHDATA* outline = Glyph(font, u'O', FO_PATHOBJ);
  ASSERT_NE(outline, nullptr);
  PATHOBJ* path = outline->gdf.ppo;
  EXPECT_TRUE(path->fl & PO_BEZIERS);
  PATHOBJ_vEnumStart(path);
  PATHDATA data;
  int figures = 0, closed = 0;
  BOOL more;
  // The last batch of points comes together with FALSE, so the flags are counted before the loop
  // looks at the result. O has an outer and an inner contour, hence two figures.
  do {
    more = PATHOBJ_bEnum(path, &data);
    figures += (data.flags & PD_BEGINSUBPATH) != 0;
    closed += (data.flags & PD_CLOSEFIGURE) != 0;
  } while (more);
  EXPECT_EQ(figures, 2);
  EXPECT_EQ(closed, 2);
  RECTFX box;
  PATHOBJ_vGetBounds(path, &box);
  const GLYPHBITS* gb = bits->gdf.pgb;
  EXPECT_NEAR(box.yTop / 16.0, gb->ptlOrigin.y, 2.5);  // y down from the origin
  EXPECT_NEAR((box.yBottom - box.yTop) / 16.0, gb->sizlBitmap.cy, 3);
  EXPECT_NEAR((box.xRight - box.xLeft) / 16.0, gb->sizlBitmap.cx, 3);
  EngDeletePath(path);  // belongs to the font: a no-op
  DeleteFont(font);
}

TEST_F(FontsTest, TransformSignsAtRightAngles) {
  // Escapement turns counterclockwise while y runs down on the device. At 900, a quarter turn, the
  // baseline vector (1, 0) becomes (m11, m12) = (0, -1), which points up the page.
  struct {
    LONG escapement;
    int m11, m12, m21, m22;  // signs
  } cases[] = {{0, 1, 0, 0, 1}, {900, 0, -1, 1, 0}, {1800, -1, 0, 0, -1}, {2700, 0, 1, -1, 0}};
  // Zero has to be exact: a tiny remainder of a sine or cosine at a right angle would count as a
  // sign and fail.
  auto sign = [](float v) { return v > 0 ? 1 : v < 0 ? -1 : 0; };
  for (auto& c : cases) {
    FONTOBJ* font = Font(u"Arial", 50, c.escapement);
    XFORML m;
    ASSERT_NE(XFORMOBJ_iGetXform(FONTOBJ_pxoGetXform(font), &m), DDI_ERROR);
    EXPECT_EQ(sign(m.eM11), c.m11) << c.escapement;
    EXPECT_EQ(sign(m.eM12), c.m12) << c.escapement;
    EXPECT_EQ(sign(m.eM21), c.m21) << c.escapement;
    EXPECT_EQ(sign(m.eM22), c.m22) << c.escapement;
    // The advance follows the direction of the text.
    GLYPHDATA* d = Glyph(font, u'H', FO_GLYPHBITS);
    ASSERT_NE(d, nullptr);
    POINTL in{2048, 0}, out;
    XFORMOBJ_bApplyXform(FONTOBJ_pxoGetXform(font), XF_LTOFX, 1, &in, &out);
    EXPECT_EQ(sign(float(d->ptqD.x.HighPart)), sign(float(out.x))) << c.escapement;
    EXPECT_EQ(sign(float(d->ptqD.y.HighPart)), sign(float(out.y))) << c.escapement;
    DeleteFont(font);
  }
}

// iUniq tells realizations apart, iTTUniq font files and iFace faces: the size changes only the
// first, while another family or a separate bold file changes the second.
TEST_F(FontsTest, UniqueIdsAcrossSizesAndSimulations) {
  FONTOBJ* small = Font(u"Arial", 20);
  FONTOBJ* large = Font(u"Arial", 80);
  FONTOBJ* other = Font(u"Times New Roman", 20);
  EXPECT_NE(small->iUniq, large->iUniq);
  EXPECT_EQ(small->iTTUniq, large->iTTUniq);
  EXPECT_NE(small->iTTUniq, other->iTTUniq);
  EXPECT_EQ(small->iFace, large->iFace);
  // Bold asks for the bold face; a family without one simulates it.
  FONTOBJ* bold = Font(u"Arial", 20, 0, 700);
  EXPECT_EQ(bold->flFontType & FO_SIM_BOLD, 0u);
  EXPECT_NE(bold->iTTUniq, small->iTTUniq);
  FONTOBJ* simulated = Font(u"DejaVu Sans Mono", 20, 0, 400);
  LOGFONTW lf{};
  lf.lfHeight = -20;
  lf.lfItalic = 1;
  memcpy(lf.lfFaceName, u"DejaVu Sans Mono", 34);
  FONTOBJ* italic = RealizeFont(lf);
  EXPECT_TRUE(italic->flFontType & FO_SIM_ITALIC);
  for (FONTOBJ* f : {small, large, other, bold, simulated, italic}) DeleteFont(f);
}

// A realization's id is never handed out again, not after the font is deleted nor after
// the font list is read again; a file read again gets a new TrueType id.
TEST_F(FontsTest, IdsAreNeverReused) {
  FONTOBJ* first = Font(u"Arial", 20);
  ULONG uniq = first->iUniq;
  ULONG_PTR file = first->iTTUniq;
  DeleteFont(first);
  ReloadFontList();
  FONTOBJ* again = Font(u"Arial", 20);
  EXPECT_NE(again->iUniq, uniq);
  EXPECT_NE(again->iTTUniq, file);
  DeleteFont(again);
}

// The font file and IFIMETRICS a driver is handed are read-only: a write faults.
TEST_F(FontsTest, FileAndMetricsAreReadOnly) {
  // The threadsafe style runs each death test in a newly started process, not a bare fork, which
  // matters if other threads are running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  FONTOBJ* font = Font(u"Arial", 20);
  ULONG size = 0;
  // volatile keeps the compiler from dropping a store whose result is never used. Each write
  // faults in the child process, so the parent still has the font for the reads below.
  auto* file = static_cast<volatile BYTE*>(FONTOBJ_pvTrueTypeFontFile(font, &size));
  ASSERT_NE(file, nullptr);
  EXPECT_DEATH(file[0] = 0, "");
  auto* ifi = reinterpret_cast<volatile IFIMETRICS*>(FONTOBJ_pifi(font));
  EXPECT_DEATH(ifi->jWinCharSet = 0, "");
  EXPECT_NE(file[0], 0xEE) << "still readable";
  DeleteFont(font);
}

TEST_F(FontsTest, CollectionsAndMalformedFiles) {
  std::vector<BYTE> sans = ReadHost("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
  std::vector<BYTE> mono = ReadHost("/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf");
  std::vector<BYTE> ttc = Collection({sans, mono});
  // Names are matched to the collection's fonts by position; the third has no font behind it and
  // must be dropped without losing the first two.
  Register("Pair Sans & Pair Mono & Pair Third (TrueType)", "pair.ttc", ttc);
  Register("Garbage (TrueType)", "garbage.ttf", std::vector<BYTE>(5000, 0x41));
  // The first 4,000 bytes keep the table directory, but tables it lists lie past the end of the
  // file.
  Register("Truncated (TrueType)", "truncated.ttf", std::vector<BYTE>(sans.begin(), sans.begin() + 4000));
  standin::registry::SetString(standin::kFontsKey, "Missing (TrueType)", "missing.ttf");
  testing::internal::CaptureStderr();
  ReloadFontList();
  std::vector<FaceInfo> faces = EngineFaces();
  std::string log = testing::internal::GetCapturedStderr();
  ASSERT_NE(Find(faces, u"Pair Sans"), nullptr);
  ASSERT_NE(Find(faces, u"Pair Mono"), nullptr);
  EXPECT_EQ(Find(faces, u"Pair Mono")->faceIndex, 1u);
  EXPECT_TRUE(Find(faces, u"Pair Mono")->fixedPitch);
  for (const char16_t* gone : {u"Pair Third", u"Garbage", u"Truncated", u"Missing"}) EXPECT_EQ(Find(faces, gone), nullptr);
  for (const char* entry : {"Pair Sans & Pair Mono & Pair Third", "Garbage", "Truncated", "Missing"})
    EXPECT_NE(log.find(entry), std::string::npos) << entry;
  // Logged once: a second reading is quiet.
  testing::internal::CaptureStderr();
  ReloadFontList();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // The collection's font file comes whole.
  FONTOBJ* font = Font(u"Pair Mono", 30);
  ULONG size = 0;
  PVOID file = FONTOBJ_pvTrueTypeFontFile(font, &size);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(size, ttc.size());
  EXPECT_EQ(0, memcmp(file, "ttcf", 4));
  EXPECT_EQ(FONTOBJ_pifi(font)->jWinPitchAndFamily & 3, FIXED_PITCH);
  DeleteFont(font);
}

TEST_F(FontsTest, TextWithClipOpaqueAndExtraRectangles) {
  UseMonoDevice(false);
  SURFOBJ* so = DeviceBitmap(BMF_24BPP, 400, 120);
  Fill(so, 0xFFFFFF);
  FONTOBJ* font = Font(u"Arial", 60);
  STROBJ* text = CreateTextString(font, u"Hello", POINTL{20, 80});
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->cGlyphs, 5u);
  EXPECT_EQ(text->pwszOrg[0], u'H');
  // Colours are 0x00BBGGRR, so 0xFF0000 is blue and 0x00FFFF yellow.
  BRUSHOBJ* blue = CreateSolidBrush(so, 0xFF0000);
  BRUSHOBJ* yellow = CreateSolidBrush(so, 0x00FFFF);
  RECTL opaque = text->rclBkGround;
  RECTL extra[2] = {{20, 90, 200, 94}, {0, 0, 0, 0}};  // an underline, then the end mark
  // The underline runs to x = 200, so this clip has something to cut: (100, 92) is painted, while
  // (130, 92) must stay white.
  CLIPOBJ* clip = CreateClip(RECTL{0, 0, 120, 120});
  ASSERT_TRUE(EngTextOut(so, text, font, clip, extra, &opaque, blue, yellow, nullptr, 0x0D0D));
  Picture(so, "text");
  // Ink inside the clip, nothing past it; the background and the underline.
  LONG ink = 0, past = 0;
  for (LONG y = 0; y < 120; ++y)
    for (LONG x = 0; x < 400; ++x) {
      ULONG p = Pixel(so, x, y);
      if (x < 120) ink += p == 0xFF0000;
      else past += p != 0xFFFFFF;
    }
  EXPECT_GT(ink, 300);
  EXPECT_EQ(past, 0);
  EXPECT_EQ(Pixel(so, 100, 92), 0xFF0000u);
  EXPECT_EQ(Pixel(so, 21, opaque.top + 1), 0x00FFFFu);
  EXPECT_EQ(Pixel(so, 130, 92), 0xFFFFFFu);
  DeleteClip(clip);
  DeleteBrush(blue);
  DeleteBrush(yellow);
  DeleteString(text);
  DeleteFont(font);
}

}  // namespace
}  // namespace zbtest
