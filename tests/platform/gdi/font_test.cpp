// Fonts and text: the face a logical font resolves to among the device's faces and the
// engine's, the enumeration of both kinds, metrics and extents against the advances the
// text is drawn with, and the glyph positions, decorations and options of text output.
#include "gdi_fixture.h"

#include <standin/system.h>
#include <win/kernel.h>

#include <cmath>
#include <set>

namespace zbtest {
namespace {

using recording::Call;
using recording::DeviceFace;

struct Seen {
  std::vector<std::pair<std::u16string, DWORD>> fonts;
  std::set<BYTE> arialSets;
};

int WINAPI Collect(const LOGFONTW* lf, const TEXTMETRICW*, DWORD type, LPARAM p) {
  auto& s = *reinterpret_cast<Seen*>(p);
  s.fonts.push_back({lf->lfFaceName, type});
  if (std::u16string(lf->lfFaceName) == u"Arial") s.arialSets.insert(lf->lfCharSet);
  return 1;
}

int WINAPI StopAtFirst(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM p) {
  ++*reinterpret_cast<int*>(p);
  return 0;
}

int WINAPI CollectAnsi(const LOGFONTA* lf, const TEXTMETRICA* tm, DWORD type, LPARAM p) {
  reinterpret_cast<std::vector<std::pair<std::string, DWORD>>*>(p)->push_back({lf->lfFaceName, type});
  EXPECT_EQ(tm->tmCharSet, EASTEUROPE_CHARSET);
  return 1;
}

class FontTest : public GdiTest {
 protected:
  void UseDeviceFaces() {
    Device().faces = {
        DeviceFace{u"Univers", {u"Helvetica", u"Helv", u"MS Sans Serif", u"Swiss", u"Univers"}, ANSI_CHARSET},
        DeviceFace{u"Courier (W1)", {u"Courier"}, ANSI_CHARSET, true},
        DeviceFace{u"Courier (WE)", {u"Courier"}, EASTEUROPE_CHARSET, true},
        DeviceFace{u"Line Printer", {}, ANSI_CHARSET, true, true},
    };
  }
  // Selects a new font of the face (the previous one deleted).
  static void UseFont(HDC dc, const char16_t* face, LONG height = -100, BYTE charset = DEFAULT_CHARSET,
                      BYTE pitchAndFamily = 0, BYTE precision = 0, LONG escapement = 0) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfCharSet = charset;
    lf.lfPitchAndFamily = pitchAndFamily;
    lf.lfOutPrecision = precision;
    lf.lfEscapement = lf.lfOrientation = escapement;
    memcpy(lf.lfFaceName, face, standin::WideLength(face) * 2);
    DeleteObject(SelectObject(dc, CreateFontIndirectW(&lf)));
  }
  static std::u16string FaceOf(HDC dc) {
    WCHAR face[64] = {};
    GetTextFaceW(dc, 64, face);
    return face;
  }
};

TEST_F(FontTest, ALogicalFontResolvesByNameAliasSubstituteThenPitch) {
  struct Case {
    const char16_t* face;
    BYTE charset;
    BYTE pitch;
    BYTE precision;
    const char16_t* withFaces;
    const char16_t* withoutFaces;
  };
  const Case cases[] = {
      {u"Arial", DEFAULT_CHARSET, 0, 0, u"Arial", u"Arial"},
      {u"Helvetica", DEFAULT_CHARSET, 0, 0, u"Univers", u"Arial"},
      {u"Univers", DEFAULT_CHARSET, 0, 0, u"Univers", u"Arial"},
      {u"Univers", ANSI_CHARSET, 0, OUT_TT_ONLY_PRECIS, u"Arial", u"Arial"},
      {u"Univers", EASTEUROPE_CHARSET, 0, 0, u"Arial", u"Arial"},
      {u"Courier", EASTEUROPE_CHARSET, 0, 0, u"Courier (WE)", u"Courier New"},
      {u"Courier", ANSI_CHARSET, 0, 0, u"Courier (W1)", u"Courier New"},
      {u"Courier (W1)", DEFAULT_CHARSET, FIXED_PITCH | FF_MODERN, 0, u"Courier (W1)", u"Courier New"},
      {u"", DEFAULT_CHARSET, 0, 0, u"Arial", u"Arial"},
      {u"", DEFAULT_CHARSET, VARIABLE_PITCH | FF_ROMAN, 0, u"Times New Roman", u"Times New Roman"},
      {u"No Such Face", EASTEUROPE_CHARSET, FIXED_PITCH, 0, u"Courier New", u"Courier New"},
  };
  for (bool faces : {true, false}) {
    if (faces)
      UseDeviceFaces();
    else
      Device().faces.clear();
    HDC dc = CreateDc();
    ASSERT_TRUE(dc);
    for (const Case& c : cases) {
      SCOPED_TRACE(standin::WideToUtf8(c.face) + (faces ? " with device faces" : " without"));
      UseFont(dc, c.face, -100, c.charset, c.pitch, c.precision);
      EXPECT_EQ(FaceOf(dc), faces ? c.withFaces : c.withoutFaces);
    }
    DeleteObject(SelectObject(dc, GetStockObject(SYSTEM_FONT)));
    DeleteDC(dc);
  }
}

TEST_F(FontTest, EnumerationReportsDeviceAndTrueTypeFacesWithTheirTypes) {
  UseDeviceFaces();
  HDC dc = CreateDc();
  ASSERT_TRUE(dc);
  Seen seen;
  LOGFONTW all{};
  all.lfCharSet = DEFAULT_CHARSET;
  EXPECT_EQ(EnumFontFamiliesExW(dc, &all, Collect, reinterpret_cast<LPARAM>(&seen), 0), 1);
  auto typeOf = [&](const std::u16string& name) {
    for (auto& f : seen.fonts)
      if (f.first == name) return f.second;
    return DWORD(0);
  };
  EXPECT_EQ(typeOf(u"Univers"), DWORD(DEVICE_FONTTYPE));
  EXPECT_EQ(typeOf(u"Line Printer"), DWORD(DEVICE_FONTTYPE | RASTER_FONTTYPE));
  EXPECT_EQ(typeOf(u"Arial"), DWORD(TRUETYPE_FONTTYPE));
  EXPECT_GT(seen.arialSets.size(), 1u);  // once per character set
  EXPECT_TRUE(seen.arialSets.count(EASTEUROPE_CHARSET));

  // A callback that answers 0 stops the enumeration.
  int calls = 0;
  EXPECT_EQ(EnumFontFamiliesW(dc, nullptr, StopAtFirst, reinterpret_cast<LPARAM>(&calls)), 0);
  EXPECT_EQ(calls, 1);

  // The ANSI form of the old enumeration, by face.
  std::vector<std::pair<std::string, DWORD>> ansi;
  EXPECT_EQ(EnumFontsA(dc, "Courier (WE)", CollectAnsi, reinterpret_cast<LPARAM>(&ansi)), 1);
  ASSERT_EQ(ansi.size(), 1u);
  EXPECT_EQ(ansi[0].first, "Courier (WE)");
  EXPECT_EQ(ansi[0].second, DWORD(DEVICE_FONTTYPE));
}

// The extent of a string is the sum of the advances the driver is handed positions by.
TEST_F(FontTest, ExtentsAndPositionsFollowTheFontsAdvances) {
  UseDeviceFaces();
  HDC dc = StartPrinting();
  ASSERT_TRUE(dc);
  // A device face: the recording driver's advances are 400 + (glyph mod 4) x 100 in an em
  // of 1000; at 100 pixels an em "ABC" takes 50 + 60 + 70.
  UseFont(dc, u"Univers");
  SIZE size{};
  ASSERT_TRUE(GetTextExtentPoint32W(dc, u"ABC", 3, &size));
  EXPECT_EQ(size.cx, 180);
  EXPECT_EQ(size.cy, 100);
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(dc, &tm));
  EXPECT_EQ(tm.tmAscent, 80);
  EXPECT_EQ(tm.tmDescent, 20);
  EXPECT_NE(tm.tmPitchAndFamily & TMPF_DEVICE, 0);
  SetTextAlign(dc, TA_BASELINE);
  ClearCalls();
  ASSERT_TRUE(TextOutW(dc, 10, 300, u"ABC", 3));
  auto text = CallsOf(INDEX_DrvTextOut);
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0]->fontType & FO_TYPE_DEVICE, FLONG(FO_TYPE_DEVICE));
  EXPECT_EQ(text[0]->glyphs, (std::vector<HGLYPH>{'A', 'B', 'C'}));
  ASSERT_EQ(text[0]->positions.size(), 3u);
  EXPECT_EQ(text[0]->positions[1].x - text[0]->positions[0].x, 50);
  EXPECT_EQ(text[0]->positions[2].x - text[0]->positions[0].x, 110);
  // Character extra and justification move the glyphs and end the default placement.
  SetTextCharacterExtra(dc, 5);
  ASSERT_TRUE(GetTextExtentPoint32W(dc, u"ABC", 3, &size));
  EXPECT_EQ(size.cx, 195);
  SetTextJustification(dc, 20, 2);
  ClearCalls();
  ASSERT_TRUE(TextOutW(dc, 10, 300, u"A B C", 5));
  text = CallsOf(INDEX_DrvTextOut);
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0]->accel & SO_FLAG_DEFAULT_PLACEMENT, 0u);
  EXPECT_NE(text[0]->accel & SO_CHARACTER_EXTRA, 0u);
  // A: 50 + 5; space (32 mod 4 = 0): 40 + 5 + 10 of the break extra.
  EXPECT_EQ(text[0]->positions[2].x - text[0]->positions[0].x, 55 + 55);
  SetTextCharacterExtra(dc, 0);
  SetTextJustification(dc, 0, 0);
  SIZE ansi{};
  ASSERT_TRUE(GetTextExtentPoint32A(dc, "ABC", 3, &ansi));
  EXPECT_EQ(ansi.cx, 180);

  // An engine face: the extent of "AV" is where the string ends when it is drawn.
  UseFont(dc, u"Arial", -60);
  SIZE one{}, two{};
  ASSERT_TRUE(GetTextExtentPoint32W(dc, u"A", 1, &one));
  ASSERT_TRUE(GetTextExtentPoint32W(dc, u"AV", 2, &two));
  ClearCalls();
  ASSERT_TRUE(TextOutW(dc, 10, 300, u"AV", 2));
  text = CallsOf(INDEX_DrvTextOut);
  ASSERT_EQ(text.size(), 1u);
  EXPECT_NEAR(text[0]->positions[1].x - text[0]->positions[0].x, one.cx, 1);
  EXPECT_GT(two.cx, one.cx);
  ASSERT_TRUE(GetTextMetricsW(dc, &tm));
  EXPECT_NE(tm.tmPitchAndFamily & TMPF_TRUETYPE, 0);
  DeleteObject(SelectObject(dc, GetStockObject(SYSTEM_FONT)));
  FinishPrinting(dc);
}

TEST_F(FontTest, TextOptionsReachTheDriver) {
  HDC dc = StartPrinting();
  ASSERT_TRUE(dc);
  SetTextAlign(dc, TA_BASELINE);
  SetBkMode(dc, TRANSPARENT);
  // Spacing of the caller's.
  UseFont(dc, u"Arial", -50);
  INT dx[] = {30, 40, 50};
  ClearCalls();
  ASSERT_TRUE(ExtTextOutW(dc, 100, 200, 0, nullptr, u"abc", 3, dx));
  auto calls = CallsOf(INDEX_DrvTextOut);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0]->positions[1].x, 130);
  EXPECT_EQ(calls[0]->positions[2].x, 170);
  EXPECT_EQ(calls[0]->accel & SO_FLAG_DEFAULT_PLACEMENT, 0u);
  EXPECT_FALSE(calls[0]->hasOpaque);
  // Glyph indices, an opaque rectangle and a clip rectangle.
  ClearCalls();
  RECT box{90, 150, 300, 220};
  WCHAR glyphs[] = {36, 37};
  ASSERT_TRUE(ExtTextOutW(dc, 100, 200, ETO_GLYPH_INDEX | ETO_OPAQUE | ETO_CLIPPED, &box, glyphs, 2, nullptr));
  calls = CallsOf(INDEX_DrvTextOut);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0]->glyphs, (std::vector<HGLYPH>{36, 37}));
  EXPECT_FALSE(calls[0]->hasText);
  EXPECT_NE(calls[0]->accel & SO_GLYPHINDEX_TEXTOUT, 0u);
  ASSERT_TRUE(calls[0]->hasOpaque);
  EXPECT_EQ(calls[0]->opaque.left, 90);
  EXPECT_EQ(calls[0]->opaque.bottom, 220);
  EXPECT_EQ(calls[0]->clipComplexity, DC_RECT);
  // The ANSI form takes 16-bit glyph indices too.
  ClearCalls();
  WORD wideGlyphs[] = {300, 301};
  ASSERT_TRUE(ExtTextOutA(dc, 100, 200, ETO_GLYPH_INDEX, nullptr, reinterpret_cast<LPCSTR>(wideGlyphs), 2, nullptr));
  EXPECT_EQ(CallsOf(INDEX_DrvTextOut)[0]->glyphs, (std::vector<HGLYPH>{300, 301}));
  // Right alignment: the string ends at the origin.
  SetTextAlign(dc, TA_RIGHT | TA_BASELINE);
  SIZE size{};
  GetTextExtentPoint32W(dc, u"abc", 3, &size);
  ClearCalls();
  ASSERT_TRUE(TextOutW(dc, 500, 200, u"abc", 3));
  EXPECT_NEAR(CallsOf(INDEX_DrvTextOut)[0]->positions[0].x, 500 - size.cx, 1);
  SetTextAlign(dc, TA_BASELINE);
  // Underline and strike-out: two extra rectangles along the baseline.
  LOGFONTW lf{};
  lf.lfHeight = -50;
  lf.lfUnderline = lf.lfStrikeOut = 1;
  memcpy(lf.lfFaceName, u"Arial", 12);
  DeleteObject(SelectObject(dc, CreateFontIndirectW(&lf)));
  ClearCalls();
  ASSERT_TRUE(TextOutW(dc, 100, 400, u"Under", 5));
  calls = CallsOf(INDEX_DrvTextOut);
  ASSERT_EQ(calls[0]->extra.size(), 2u);
  EXPECT_GT(calls[0]->extra[0].top, 400);     // the underline below the baseline
  EXPECT_LT(calls[0]->extra[1].bottom, 400);  // the strike-out above it
  EXPECT_EQ(calls[0]->extra[0].left, 100);
  // Turned text runs up the page for 90 degrees; its decorations are filled shapes.
  lf.lfEscapement = lf.lfOrientation = 900;
  DeleteObject(SelectObject(dc, CreateFontIndirectW(&lf)));
  ClearCalls();
  ASSERT_TRUE(TextOutW(dc, 100, 600, u"Up", 2));
  calls = CallsOf(INDEX_DrvTextOut);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0]->accel & SO_HORIZONTAL, 0u);
  EXPECT_EQ(calls[0]->positions[1].x, 100);
  EXPECT_LT(calls[0]->positions[1].y, 600);
  EXPECT_LT(calls[0]->fontXform.eM12, 0.0f);
  EXPECT_TRUE(calls[0]->extra.empty());
  EXPECT_EQ(CallsOf(INDEX_DrvFillPath).size(), 2u);
  DeleteObject(SelectObject(dc, GetStockObject(SYSTEM_FONT)));
  FinishPrinting(dc);
}

}  // namespace
}  // namespace zbtest
