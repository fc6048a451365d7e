// The device faces the engine learns from the driver, through the engine host: the face
// count and its switches, the symbol-set faces, the IFIMETRICS blocks, glyph sets and
// kerning pairs, glyph data and advance widths upright and turned, the double-byte
// widths, the errors, and every block handed back.
#include <gtest/gtest.h>
#include <standin/engine.h>
#include <standin/spooler_store.h>
#include <standin/system.h>
#include <support/font_fixtures.h>

#include <common/fonts/device_font_table.h>
#include <common/printer_data.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "support/driver_device.h"

namespace zbtest {
namespace {

using standin::EnumeratedFace;

// Checks the driver's device faces from the engine's side. A test edits the printer data or the
// devmode, enables a device context, then enumerates and realizes faces or calls the driver's
// entry points through the host. What comes back is compared with fixed numbers or with the entry
// in the driver's own font table that the face was built from. Printer data stays set between
// steps of a test, so it is written before the context that should see it is created. Pointers
// from the helpers go into the face list or the device record and last no longer than those.
class DeviceFacesTest : public DriverTest {
 protected:
  // The tweak edits the devmode before the enable. A failed create is recorded without stopping
  // the test, so the caller still gets a context object back.
  std::unique_ptr<standin::DeviceContext> Create(const DevmodeTweak& tweak = {},
                                                 standin::SettingsRecordOptions options = {}) {
    auto dc = std::make_unique<standin::DeviceContext>(host_, printer_);
    EXPECT_TRUE(dc->Create(Settings(options, tweak)));
    return dc;
  }
  // The stored length is the string's own and leaves out the terminating null. The assertion
  // inside returns from this helper, not from the calling test.
  void SetPrinterData(const char* name, const std::string& value) {
    ASSERT_TRUE(standin::spooler::SetData(printer_, name, REG_BINARY, value.data(), value.size()));
  }
  static std::string Name(const EnumeratedFace& f) { return standin::WideToUtf8(f.faceName); }
  // Returns a pointer into the caller's vector, or null when no face has exactly this name,
  // symbol-set suffix included.
  static const EnumeratedFace* Find(const std::vector<EnumeratedFace>& faces, const std::string& name) {
    for (const EnumeratedFace& f : faces)
      if (Name(f) == name) return &f;
    return nullptr;
  }
  // The table entry of a face's font, read from the device record.
  static const DeviceFontEntry* EntryOf(const standin::DeviceContext& dc, const std::string& face) {
    DeviceFontTableView view = ViewDeviceFontTable(PdevOf(dc)->deviceFontTable);
    for (WORD i = 0; i < view.count; ++i) {
      const char* name = EntryString(view, view.entries[i].faceName);
      if (name && face == name) return &view.entries[i];
    }
    return nullptr;
  }
  // With these model words the table holds 12 resident entries followed by 6 double-byte ones, as
  // the double-byte test below checks.
  static void DoubleByteModel(DriverDevmode& d) {
    d.priv.pdModel.w[6] = 3;
    d.priv.pdModel.w[26] = 0x0478;
  }
};

TEST_F(DeviceFacesTest, FaceCountFollowsTheSwitchesAndLanguages) {
  struct Case {
    const char* what;
    DevmodeTweak tweak;
    ULONG faces;
  };
  const Case cases[] = {
      {"PCL5", {}, 51},
      {"PCL XL", [](DriverDevmode& d) { d.priv.pdLanguage = 2; }, 51},
      {"switch 226 off", [](DriverDevmode& d) { d.priv.pdFlag226 = 0; }, 0},
      {"journal", [](DriverDevmode& d) { d.priv.pdLanguage = 4; }, 0},
      {"halftoned tiles", [](DriverDevmode& d) { d.priv.pdLanguage = 5; }, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Create(c.tweak)->DeviceFaceCount(), c.faces) << c.what;
  // The faces of the double-byte fonts named by "DBCSpfm" are left out, when there are
  // that many faces.
  SetPrinterData(printer_data::kDbcsPfm, "A;B;C");
  EXPECT_EQ(Create()->DeviceFaceCount(), 48u);
  // One item remains after the empty ones are dropped, so 51 - 1 = 50 faces.
  SetPrinterData(printer_data::kDbcsPfm, ";;x;");  // empty items are not counted
  EXPECT_EQ(Create()->DeviceFaceCount(), 50u);
  std::string many;
  // Builds "F0;" to "F51;", 52 names against 51 faces. Subtracting them would go below zero, so
  // the full count of 51 is expected.
  for (int i = 0; i < 52; ++i) many += "F" + std::to_string(i) + ";";
  SetPrinterData(printer_data::kDbcsPfm, many);
  EXPECT_EQ(Create()->DeviceFaceCount(), 51u);
}

TEST_F(DeviceFacesTest, OneFacePerAllowedSymbolSet) {
  // Two mask bits allow two symbol sets, so Courier appears twice, under consecutive face numbers.
  auto dc = Create([](DriverDevmode& d) { d.priv.pdFontMask1 = 0x3; });
  auto faces = dc->EnumerateDeviceFaces();
  ASSERT_EQ(faces.size(), dc->DeviceFaceCount());
  const EnumeratedFace* w1 = Find(faces, "Courier (W1)");
  const EnumeratedFace* we = Find(faces, "Courier (WE)");
  ASSERT_NE(w1, nullptr);
  ASSERT_NE(we, nullptr);
  EXPECT_EQ(we->face, w1->face + 1);
  EXPECT_EQ(w1->Metrics().jWinCharSet, 0);
  EXPECT_EQ(we->Metrics().jWinCharSet, 238);
  // The charset list is 16 bytes with the face's own charset first and 1 in the remaining places.
  // Two DWORD masks follow at offsets 16 and 20, copied out with memcpy because the block is a
  // plain byte array.
  const BYTE* sets = we->ifi.data() + we->Metrics().dpCharSets;
  EXPECT_EQ(sets[0], 238);
  for (int i = 1; i < 16; ++i) EXPECT_EQ(sets[i], 1);
  DWORD mask1, mask2;
  memcpy(&mask1, sets + 16, 4);
  memcpy(&mask2, sets + 20, 4);
  // The face carries its own bit of the allowed mask 0x3, not the whole mask.
  EXPECT_EQ(mask1, 0x2u);
  EXPECT_EQ(mask2, 0u);
  // The symbol faces have no code page the masks allow: one plain face each.
  const EnumeratedFace* symbol = Find(faces, "Symbol");
  ASSERT_NE(symbol, nullptr);
  // A zero offset means the block has no charset list, so nothing may be read through it.
  EXPECT_EQ(symbol->Metrics().dpCharSets, 0);
  EXPECT_EQ(symbol->Metrics().jWinCharSet, 2);
  // The symbol bit of an application's mask is carried by no row: still a plain face.
  auto withSymbolBit = Create([](DriverDevmode& d) { d.priv.pdFontMask1 = 0x80000000; });
  // The enumerated vector is a temporary that dies at the end of the statement, so the pointer may
  // be compared with null here but not kept.
  EXPECT_NE(Find(withSymbolBit->EnumerateDeviceFaces(), "Symbol"), nullptr);
  EXPECT_NE(Find(withSymbolBit->EnumerateDeviceFaces(), "Courier"), nullptr);
}

TEST_F(DeviceFacesTest, IfiMetricsOfScalableBitmapAndAliasedFaces) {
  // Both page languages run through the same checks. The scalable face differs between them in its
  // flags and simulations, and so in its size and offsets, while the Courier block is the same.
  for (BYTE language : {BYTE(1), BYTE(2)}) {
    auto dc = Create([&](DriverDevmode& d) { d.priv.pdLanguage = language; });
    auto faces = dc->EnumerateDeviceFaces();
    bool xl = language == 2;

    // Albertus Xb (W1): scalable, extra bold, a symbol-set face without aliases.
    const EnumeratedFace* albertus = Find(faces, "Albertus Xb (W1)");
    ASSERT_NE(albertus, nullptr);
    const IFIMETRICS& a = albertus->Metrics();
    const DeviceFontEntry* e = EntryOf(*dc, "Albertus Xb");
    ASSERT_NE(e, nullptr);
    // The block ends with the 24 bytes of charset list and masks: 252 + 24 = 276, or 292 + 24 =
    // 316 with PCL XL.
    EXPECT_EQ(a.cjThis, xl ? 316u : 276u);
    EXPECT_EQ(a.dpwszFamilyName, 184);
    EXPECT_EQ(a.dpwszFaceName, 184);
    // The name is 16 characters and a null, 34 bytes in UTF-16, so the next string starts at 184 +
    // 34 = 218. Style and unique name share that one string.
    EXPECT_EQ(a.dpwszStyleName, 218);
    EXPECT_EQ(a.dpwszUniqueName, 218);
    EXPECT_EQ(a.dpFontSim, 220);
    EXPECT_EQ(a.dpCharSets, xl ? 292 : 252);
    EXPECT_EQ(a.flInfo, xl ? 0x82038u : 0x1282028u);
    EXPECT_EQ(a.fsSelection, 0x20);
    EXPECT_EQ(a.usWinWeight, 800);
    EXPECT_EQ(a.jWinPitchAndFamily, e->dfPitchAndFamily + 1);
    EXPECT_EQ(a.fwdUnitsPerEm, 8782);
    EXPECT_EQ(a.fwdLowestPPEm, 4);
    EXPECT_EQ(a.fwdWinAscender, e->maxAscent);
    // The two descenders have opposite signs: this one is the table's value negated, the
    // typographic one keeps the table's sign. The font box below takes its bottom from the
    // typographic one.
    EXPECT_EQ(a.fwdWinDescender, -e->maxDescent);
    EXPECT_EQ(a.fwdTypoDescender, e->maxDescent);
    EXPECT_EQ(a.fwdMaxCharInc, e->dfMaxWidth);
    EXPECT_EQ(a.fwdCapHeight, e->etm.etmCapHeight);
    EXPECT_EQ(a.fwdUnderscorePosition, -e->etm.etmUnderlineOffset);
    EXPECT_EQ(a.wcFirstChar, 0x20);
    EXPECT_EQ(a.wcLastChar, 0xFB02);
    EXPECT_EQ(a.wcDefaultChar, 0x20);
    EXPECT_EQ(a.ptlAspect.x, 300);
    EXPECT_EQ(a.cKerningPairs, 40u);
    EXPECT_EQ(a.panose.bFamilyType, 2);
    EXPECT_EQ(memcmp(a.achVendId, "Unkn", 4), 0);
    EXPECT_EQ(a.rclFontBox.top, a.fwdWinAscender);
    EXPECT_EQ(a.rclFontBox.bottom, a.fwdTypoDescender);
    FONTSIM sim;
    memcpy(&sim, albertus->ifi.data() + a.dpFontSim, sizeof sim);
    EXPECT_EQ(sim.dpBold, 0);  // already bold
    // Offsets count from the start of the FONTSIM, and 0 means no such simulation. The FONTSIM is
    // 12 bytes and a FONTDIFF 20, so 32 and 52 are the second and third places; the bold place at
    // 12 is left unused.
    EXPECT_EQ(sim.dpItalic, xl ? 32 : 0);
    EXPECT_EQ(sim.dpBoldItalic, xl ? 52 : 0);
    if (xl) {
      FONTDIFF italic;
      memcpy(&italic, albertus->ifi.data() + a.dpFontSim + sim.dpItalic, sizeof italic);
      EXPECT_EQ(italic.fsSelection, 1);
      // Slanted text is given 30 percent more average width. The product is formed before the
      // division, which truncates: 501 units would give 651.
      EXPECT_EQ(italic.fwdAveCharWidth, e->dfAvgWidth * 130 / 100);
      EXPECT_EQ(italic.ptlCaret.x, 2);
    }

    // Courier (W1): a bitmap face of fixed pitch with its alias.
    const EnumeratedFace* courier = Find(faces, "Courier (W1)");
    ASSERT_NE(courier, nullptr);
    const IFIMETRICS& c = courier->Metrics();
    const DeviceFontEntry* ce = EntryOf(*dc, "Courier");
    EXPECT_EQ(c.cjThis, 288u);
    EXPECT_EQ(c.flInfo, 0x82020u | 0x8000000u | 2u | 0x401000u);
    EXPECT_EQ(courier->aliases, (std::vector<std::u16string>{u"Courier"}));
    // A bitmap face uses its pixel height as the em, so one font unit is one pixel. Ascender and
    // descender below add up to that height.
    EXPECT_EQ(c.fwdUnitsPerEm, ce->dfPixHeight);
    EXPECT_EQ(c.fwdLowestPPEm, ce->dfPoints);
    EXPECT_EQ(c.fwdWinAscender, ce->dfAscent);
    EXPECT_EQ(c.fwdWinDescender, ce->dfPixHeight - ce->dfAscent);
    EXPECT_EQ(c.fwdMaxCharInc, ce->dfAvgWidth);
    EXPECT_EQ(c.ptlAspect.y, 600);
    EXPECT_EQ(c.cKerningPairs, 0u);
    FONTSIM csim;
    memcpy(&csim, courier->ifi.data() + c.dpFontSim, sizeof csim);
    // 12 is the size of the FONTSIM itself, so the bold record follows it directly. The copy below
    // relies on the same number.
    EXPECT_EQ(csim.dpBold, 12);
    FONTDIFF bold;
    memcpy(&bold, courier->ifi.data() + c.dpFontSim + 12, sizeof bold);
    EXPECT_EQ(bold.usWinWeight, 700);
    EXPECT_EQ(bold.fwdAveCharWidth, ce->dfAvgWidth * 102 / 100);

    const EnumeratedFace* times = Find(faces, "CG Times (W1)");
    ASSERT_NE(times, nullptr);
    EXPECT_EQ(times->aliases.size(), 8u);
    EXPECT_EQ(times->aliases.front(), u"Tms Rmn");
    EXPECT_EQ(times->familyName, u"CG Times (W1)");
  }
}

TEST_F(DeviceFacesTest, KerningPairsAndGlyphSets) {
  auto dc = Create();
  auto faces = dc->EnumerateDeviceFaces();
  const EnumeratedFace* albertus = Find(faces, "Albertus Xb (W1)");
  ASSERT_NE(albertus, nullptr);
  const auto& pairs = albertus->kerningPairs;
  ASSERT_EQ(pairs.size(), 40u);
  // The second character goes in the high word, so it decides the order before the first one does.
  // The pair V, A gives 0x00410056 and A, V gives 0x00560041, which is why VA must come before AV
  // below.
  auto key = [](const FD_KERNINGPAIR& p) { return DWORD(p.wcSecond) << 16 | p.wcFirst; };
  for (size_t i = 1; i < pairs.size(); ++i) EXPECT_LE(key(pairs[i - 1]), key(pairs[i]));
  size_t va = 0, av = 0;
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].wcFirst == 'V' && pairs[i].wcSecond == 'A') va = i;
    if (pairs[i].wcFirst == 'A' && pairs[i].wcSecond == 'V') av = i;
  }
  EXPECT_LT(va, av);
  EXPECT_FALSE(albertus->defaultGlyphSet);
  EXPECT_EQ(albertus->glyphsSupported, 304u);
  ASSERT_EQ(albertus->runs.size(), 31u);
  // 95 glyphs from 0x20 reach 0x7E, the printable ASCII range.
  EXPECT_EQ(albertus->runs[0], (std::pair<WCHAR, USHORT>{0x20, 95}));
  const EnumeratedFace* symbol = Find(faces, "Symbol");
  ASSERT_NE(symbol, nullptr);
  // Symbol brings no glyph set of its own and relies on the engine's default one.
  EXPECT_TRUE(symbol->defaultGlyphSet);
  EXPECT_TRUE(symbol->kerningPairs.empty());
}

TEST_F(DeviceFacesTest, GlyphDataAndAdvanceWidthsUprightAndTurned) {
  auto dc = Create();
  auto faces = dc->EnumerateDeviceFaces();
  const EnumeratedFace* albertus = Find(faces, "Albertus Xb (W1)");
  ASSERT_NE(albertus, nullptr);
  auto data = host_.Fn<PFN_DrvQueryFontData>(INDEX_DrvQueryFontData);
  auto widths = host_.Fn<PFN_DrvQueryAdvanceWidths>(INDEX_DrvQueryAdvanceWidths);
  // These device faces take character codes as glyph handles. The last one lies above 0xFF, so the
  // lookup is not confined to single-byte codes.
  HGLYPH glyphs[] = {'A', 'i', 'W', 0x0142};
  USHORT upright[4] = {}, turned[4] = {};
  FONTOBJ* font = dc->RealizeDeviceFace(albertus->face, 100);
  FONTOBJ* rotated = dc->RealizeDeviceFace(albertus->face, 100, 90);
  ASSERT_NE(font, nullptr);
  ASSERT_NE(rotated, nullptr);
  EXPECT_EQ(font->flFontType, FO_TYPE_DEVICE);
  EXPECT_EQ(font->iFace, albertus->face);
  EXPECT_EQ(FONTOBJ_pifi(font)->cjThis, albertus->Metrics().cjThis);
  ASSERT_TRUE(widths(dc->Pdev(), font, QAW_GETWIDTHS, glyphs, upright, 4));
  ASSERT_TRUE(widths(dc->Pdev(), rotated, QAW_GETEASYWIDTHS, glyphs, turned, 4));
  const DeviceFontEntry* e = EntryOf(*dc, "Albertus Xb");
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(upright[i], turned[i]);
    // Widths are in 28.4 fixed point, so a multiple of 16 is a whole number of pixels. At an em of
    // 100 pixels over 8,782 units, 4,391 units would be 50 pixels, or 800.
    EXPECT_EQ(upright[i] % 16, 0);
    EXPECT_GT(upright[i], 0);
    EXPECT_LE(upright[i], USHORT((e->dfMaxWidth * 100 / 8782 + 1) * 16));
  }
  EXPECT_GT(upright[2], upright[1]);  // 'W' is wider than 'i'

  GLYPHDATA gd{}, gdTurned{};
  ASSERT_EQ(data(dc->Pdev(), font, QFD_GLYPHANDBITMAP, 'W', &gd, nullptr, 0), 0);
  ASSERT_EQ(data(dc->Pdev(), rotated, QFD_GLYPHANDBITMAP, 'W', &gdTurned, nullptr, 0), 0);
  EXPECT_EQ(gd.hg, HGLYPH('W'));
  EXPECT_EQ(gd.fxD, FIX(upright[2]));
  EXPECT_EQ(gd.fxAB, gd.fxD);
  EXPECT_EQ(gd.fxA, 0);
  // The high half of each ptqD component holds the same 28.4 value as fxD. Upright text advances
  // along x; the font turned by 90 degrees must move the whole advance to y.
  EXPECT_EQ(gd.ptqD.x.HighPart, gd.fxD);
  EXPECT_EQ(gd.ptqD.y.HighPart, 0);
  EXPECT_EQ(gd.fxInkTop % 16, 0);
  EXPECT_GT(gd.fxInkTop, 0);
  EXPECT_LT(gd.fxInkBottom, 0);
  EXPECT_EQ(gdTurned.fxD, gd.fxD);
  EXPECT_EQ(gdTurned.ptqD.x.HighPart, 0);
  EXPECT_EQ(std::abs(gdTurned.ptqD.y.HighPart), gd.fxD);

  // Without a buffer the call reports the size it needs instead of filling anything in.
  EXPECT_EQ(data(dc->Pdev(), font, QFD_MAXEXTENTS, 0, nullptr, nullptr, 0), LONG(sizeof(FD_DEVICEMETRICS)));
  FD_DEVICEMETRICS m{};
  ASSERT_EQ(data(dc->Pdev(), font, QFD_MAXEXTENTS, 0, nullptr, &m, sizeof m), 124);
  EXPECT_FLOAT_EQ(m.pteBase.x, 1.0f);
  EXPECT_FLOAT_EQ(m.pteBase.y, 0.0f);
  // Device y grows downward, so the side vector of upright text, which points up from the
  // baseline, is (0, -1).
  EXPECT_FLOAT_EQ(m.pteSide.y, -1.0f);
  EXPECT_EQ(m.lD, 0);  // variable pitch
  EXPECT_NEAR(double(m.cxMax), e->dfMaxWidth * 100.0 / 8782, 1.0);
  EXPECT_EQ(m.fxMaxAscender % 16, 0);
  // Through the font's transform, which keeps the notional y direction.
  EXPECT_EQ(m.ptlUnderline1.y, -LONG(std::lround(e->etm.etmUnderlineOffset * 100.0 / 8782)));
  EXPECT_EQ(m.ptlULThickness.y, LONG(std::lround(e->etm.etmUnderlineWidth * 100.0 / 8782)));
  FD_DEVICEMETRICS turnedMetrics{};
  ASSERT_EQ(data(dc->Pdev(), rotated, QFD_MAXEXTENTS, 0, nullptr, &turnedMetrics, sizeof turnedMetrics), 124);
  EXPECT_NEAR(turnedMetrics.pteBase.x, 0.0f, 1e-6);
  EXPECT_NEAR(std::fabs(turnedMetrics.pteBase.y), 1.0f, 1e-6);

  // Errors: an unknown mode, a face number past the faces, no device record.
  EXPECT_EQ(data(dc->Pdev(), font, 7, 0, nullptr, nullptr, 0), -1);
  ULONG saved = font->iFace;
  // Face numbers start at 1, so 0 names no face. The error value is cleared first so that the 87
  // read afterwards comes from this call.
  font->iFace = 0;
  standin::SetLastErrorValue(0);
  EXPECT_EQ(data(dc->Pdev(), font, QFD_GLYPHANDBITMAP, 'A', &gd, nullptr, 0), -1);
  EXPECT_EQ(standin::LastError(), 87u);
  EXPECT_FALSE(widths(dc->Pdev(), font, QAW_GETWIDTHS, glyphs, upright, 4));
  // The real face number goes back before the next calls, so that each can fail for its own
  // reason: an unknown width mode, then a null device. Zero glyphs is a valid request that
  // succeeds.
  font->iFace = saved;
  EXPECT_FALSE(widths(dc->Pdev(), font, 2, glyphs, upright, 4));
  EXPECT_TRUE(widths(dc->Pdev(), font, QAW_GETWIDTHS, glyphs, upright, 0));
  EXPECT_FALSE(widths(nullptr, font, QAW_GETWIDTHS, glyphs, upright, 4));
  auto query = host_.Fn<PFN_DrvQueryFont>(INDEX_DrvQueryFont);
  auto tree = host_.Fn<PFN_DrvQueryFontTree>(INDEX_DrvQueryFontTree);
  ULONG_PTR id = 5;
  // 52 is one past the 51 faces. The id starts at 5 to show that a failed query resets it to 0.
  EXPECT_EQ(query(dc->Pdev(), 0, 52, &id), nullptr);
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(tree(dc->Pdev(), 0, 1, QFT_LIGATURES, &id), nullptr);
  EXPECT_EQ(standin::LastError(), 87u);
  standin::engine::DeleteFont(font);
  standin::engine::DeleteFont(rotated);
}

TEST_F(DeviceFacesTest, DoubleByteFontsComeLastWithDoubleWidths) {
  SetPrinterData(printer_data::kDbcsPfm, "MD_BatangChe");
  auto dc = Create(DoubleByteModel);
  // 12 resident faces, 6 double-byte fonts of which "DBCSpfm" names one.
  EXPECT_EQ(dc->DeviceFaceCount(), 17u);
  DeviceFontTableView view = ViewDeviceFontTable(PdevOf(*dc)->deviceFontTable);
  ASSERT_EQ(view.count, 18);
  EXPECT_STREQ(EntryString(view, view.entries[12].faceName), "MD_BatangChe");
  EXPECT_STREQ(EntryString(view, view.entries[17].faceName), "MD_KaiB5");
  const DeviceFontEntry& e = view.entries[12];
  // Face 13 is entry 12 of the table, since faces count from 1. The size works out to 125 pixels
  // per em.
  FONTOBJ* font = dc->RealizeDeviceFace(13, 2 * 1000 / 16);
  ASSERT_NE(font, nullptr);
  // Of the three bits tested, 0x10000000 and 0x400000 must be set and 0x1000 clear.
  EXPECT_EQ(FONTOBJ_pifi(font)->flInfo & 0x10401000u, 0x10400000u);
  auto widths = host_.Fn<PFN_DrvQueryAdvanceWidths>(INDEX_DrvQueryAdvanceWidths);
  HGLYPH glyphs[] = {'A', 0xAC00, 0x20, 0x4E00};
  USHORT w[4];
  ASSERT_TRUE(widths(dc->Pdev(), font, QAW_GETWIDTHS, glyphs, w, 4));
  // An em of 125 pixels over 1,000 units: 500 units are 62.5 pixels, 1,000 are 125; each
  // width is doubled before it is rounded to whole pixels.
  EXPECT_EQ(e.dfAvgWidth, 500);
  EXPECT_EQ(w[0], 63 * 16);
  EXPECT_EQ(w[2], 63 * 16);
  // Rounding before doubling would give 2 * 63 = 126 pixels instead of 125.
  EXPECT_EQ(w[1], 125 * 16);
  EXPECT_EQ(w[3], 125 * 16);
  standin::engine::DeleteFont(font);
  // A face whose row has no suffix keeps its plain name.
  auto gb = Create([](DriverDevmode& d) {
    DoubleByteModel(d);
    d.priv.pdFontMask1 = 0x40000;
  });
  DeviceFontTableView gbView = ViewDeviceFontTable(PdevOf(*gb)->deviceFontTable);
  EXPECT_EQ(gbView.count, 18);
  auto query = host_.Fn<PFN_DrvQueryFont>(INDEX_DrvQueryFont);
  auto release = host_.Fn<PFN_DrvFree>(INDEX_DrvFree);
  ULONG_PTR id = 0;
  IFIMETRICS* song = query(gb->Pdev(), 0, 15, &id);  // faces 13 to 18: the double-byte fonts
  ASSERT_NE(song, nullptr);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(reinterpret_cast<BYTE*>(song) + 184)), u"MD_SongGB");
  EXPECT_EQ(song->jWinCharSet, 134);
  EXPECT_NE(song->dpCharSets, 0);
  // The block belongs to the driver and goes back through DrvFree with the id that the query
  // wrote.
  release(song, id);
}

TEST_F(DeviceFacesTest, DriverSortsInAsciiOrderAndEveryBlockComesBack) {
  std::filesystem::create_directories(standin::MapPath(std::string_view("C:\\FONTS")));
  std::string value;
  int i = 0;
  // The names are given out of order, with mixed case and one byte above 0x7F, so neither file
  // order nor a plain byte comparison gives the expected result.
  for (const char* face : {"Zeta", "\xC4rger", "arial", "Alpha"}) {
    TestFont design;
    design.face = face;
    std::string path = "C:\\FONTS\\F" + std::to_string(i++) + ".PFM";
    WriteMachineFile(path, PackedMetrics(design));
    value += path + ";";
  }
  SetPrinterData(printer_data::kAdditionalFonts, value);
  {
    auto dc = Create([](DriverDevmode& d) { d.priv.pdModel.w[6] = 5; });  // no resident list
    DeviceFontTableView view = ViewDeviceFontTable(PdevOf(*dc)->deviceFontTable);
    std::vector<std::string> faces;
    for (WORD k = 0; k < view.count; ++k) faces.push_back(EntryString(view, view.entries[k].faceName));
    // Case is ignored, which puts "arial" before "Zeta" although 'a' is 0x61 and 'Z' is 0x5A. The
    // name starting with byte 0xC4 sorts by that value, after the ASCII letters, and not beside A.
    EXPECT_EQ(faces, (std::vector<std::string>{"Alpha", "arial", "Zeta", "\xC4rger"}));
    auto all = dc->EnumerateDeviceFaces();
    EXPECT_EQ(all.size(), 4u);
    // A turned realization makes the engine query the driver for this font too, so its blocks are
    // part of the count at the end.
    FONTOBJ* font = dc->RealizeDeviceFace(1, 50, 30);
    ASSERT_NE(font, nullptr);
    standin::engine::DeleteFont(font);
    EXPECT_EQ(standin::engine::LiveDrawingObjects(), 0);
  }
  // The context went out of scope with the block above, so whatever is still live beyond the
  // baseline was not given back.
  EXPECT_EQ(LiveDriverBlocks(), baselineBlocks_);
}

TEST_F(DeviceFacesTest, AnEnableWhoseFontTableCannotBeHadGoesOnWithoutDeviceFonts) {
  // The first allocation failure the enable survives is one inside the font table's
  // build: the device then has no device fonts, answers no faces and prints.
  for (int64_t allowed = 0; allowed < 200; ++allowed) {
    // Lets this many allocations through before one fails. Counting up from 0 moves the failure
    // one allocation deeper into the enable on each pass.
    standin::engine::FailPoolAllocationAfter(allowed);
    auto dc = std::make_unique<standin::DeviceContext>(host_, printer_);
    bool created = dc->Create(Settings());
    // Turns the failure off before anything else runs, so the printing below has its memory.
    standin::engine::FailPoolAllocationAfter(-1);
    // The enable itself failed at this depth; the context is destroyed and the next pass fails
    // later.
    if (!created) continue;
    EXPECT_EQ(PdevOf(*dc)->deviceFontTable, nullptr);
    EXPECT_EQ(dc->DeviceFaceCount(), 0u);
    EXPECT_TRUE(dc->EnumerateDeviceFaces().empty());
    EXPECT_TRUE(dc->StartDoc(u"no device fonts"));
    EXPECT_TRUE(dc->StartPage());
    EXPECT_TRUE(dc->SendPage());
    EXPECT_TRUE(dc->EndDoc());
    // The device must be gone before the driver's blocks are counted, so the context is released
    // here and not at the end of the scope.
    dc.reset();
    EXPECT_EQ(LiveDriverBlocks(), baselineBlocks_);
    return;
  }
  // Reached when the enable failed at each of the 200 depths tried.
  FAIL() << "no enable got through";
}

}  // namespace
}  // namespace zbtest
