// Text printed through the driver in PCL5: strings in printer-resident faces as the engine
// makes them, decoded character by character (cursor, print direction, symbol set, font).
#include "driver/drawing_job.h"

#include <gmock/gmock.h>

#include <driver/alloc.h>
#include <standin/spooler_store.h>
#include <win/spooler_types.h>

#include <algorithm>
#include <cmath>

namespace zbtest {
namespace {

using standin::engine::CreateClip;
using standin::engine::DeleteBrush;
using standin::engine::DeleteClip;
using ::testing::ElementsAre;

using PFN_DrvTextOut = BOOL(WINAPI*)(SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*,
                                     POINTL*, MIX);

class Pcl5TextTest : public DrawingTest {
 protected:
  // The first face whose name begins with `name` ("CG Times (W1)", "Courier").
  ULONG Face(const std::u16string& name) {
    for (const standin::EnumeratedFace& f : dc_->EnumerateDeviceFaces())
      if (f.faceName.compare(0, name.size(), name) == 0) return f.face;
    ADD_FAILURE() << "no face";
    return 0;
  }
  // A string of characters that are their own glyph handles, each glyph `step` along
  // (dx, dy) from (x, y), or with a fixed increment.
  STROBJ* Text(FONTOBJ* font, const std::u16string& text, POINTL at, LONG dx, LONG dy, FLONG accel, ULONG inc = 0) {
    standin::engine::StringLayout layout;
    layout.text = text;
    layout.accel = accel;
    layout.charInc = inc;
    for (size_t i = 0; i < text.size(); ++i) {
      layout.glyphs.push_back(HGLYPH(text[i]));
      layout.origins.push_back(POINTL{at.x + dx * LONG(i), at.y + dy * LONG(i)});
    }
    return standin::engine::CreateString(font, layout);
  }
  BOOL TextOut(STROBJ* text, FONTOBJ* font, CLIPOBJ* clip = nullptr, RECTL* extra = nullptr, RECTL* opaque = nullptr,
               ULONG color = 0) {
    BRUSHOBJ* fore = Solid(color);
    BRUSHOBJ* back = Solid(0xFFFFFF);
    BOOL ok = host_.Fn<PFN_DrvTextOut>(INDEX_DrvTextOut)(Surface(), text, font, clip, extra, opaque, fore, back,
                                                          nullptr, kCopyPen);
    DeleteBrush(fore);
    DeleteBrush(back);
    return ok;
  }
  std::vector<PrintedChar> CharsOf(size_t call) const {
    std::vector<PrintedChar> out;
    for (const PrintedChar& c : PrintedText(job_))
      if (job_.items[c.item].offset >= calls_[call].first && job_.items[c.item].offset < calls_[call].second)
        out.push_back(c);
    return out;
  }
};

// Where each glyph of a call printed: "x,y" for an explicit move, "+" for a glyph that
// followed the one before it, and the direction when the text is turned.
std::vector<std::string> Placements(const std::vector<PrintedChar>& chars) {
  std::vector<std::string> out;
  for (const PrintedChar& c : chars) {
    std::string p = c.sinceMove ? "+" : std::to_string(c.x) + "," + std::to_string(c.y);
    if (c.direction) p += "@" + std::to_string(c.direction);
    out.push_back(p);
  }
  return out;
}

TEST_F(Pcl5TextTest, AnUprightDefaultRunInAResidentFaceWritesItsPartsInOrder) {
  Begin();
  FONTOBJ* font = dc_->RealizeDeviceFace(Face(u"CG Times"), 100);  // 12 points at 600 dpi
  STROBJ* text = Text(font, u"Hello", {300, 400}, 50, 0, SO_FLAG_DEFAULT_PLACEMENT);
  RECTL extra[] = {{300, 410, 550, 415}, {0, 0, 0, 0}};
  RECTL opaque{290, 300, 560, 430};
  size_t call = Draw([&] { EXPECT_TRUE(TextOut(text, font, nullptr, extra, &opaque)); });
  standin::engine::DeleteString(text);
  standin::engine::DeleteFont(font);
  End();
  std::vector<std::string> t = TextsOf(call);
  auto at = [&](const std::string& item) {
    auto it = std::find(t.begin(), t.end(), item);
    EXPECT_NE(it, t.end()) << item;
    return it - t.begin();
  };
  // The selection without its symbol-set placeholder and with its height, the logical
  // operation, the opaque rectangle with its colour, the text colour, the cursor, the
  // symbol set and the characters, the underline last.
  EXPECT_EQ(t[0], "(s1P");
  EXPECT_EQ(t[3], "(s4101T");
  EXPECT_EQ(t[4], "(s12.0V");
  EXPECT_LT(at("(s12.0V"), at("*l252O"));
  EXPECT_LT(at("*l252O"), at("gl RR270,-130"));
  EXPECT_LT(at("gl RR270,-130"), at("*p300X"));
  EXPECT_LT(at("*p300X"), at("*p400Y"));
  EXPECT_LT(at("*p400Y"), at("(19U"));
  EXPECT_LT(at("(19U"), at("text Hello"));
  EXPECT_LT(at("text Hello"), at("gl RR250,-5"));
  EXPECT_EQ(at("gl RR250,-5"), long(t.size()) - 2);
  EXPECT_EQ(PrintedString(CharsOf(call)), u"Hello");
}

TEST_F(Pcl5TextTest, EachDirectionAndPlacement) {
  struct Case {
    double angle;
    const char* placement;  // "default", "individual", "increment"
    std::vector<std::string> want;
  } cases[] = {
      {0, "default", {"300,400", "+", "+"}},
      {0, "individual", {"300,400", "357,400", "414,400"}},
      {0, "increment", {"300,400", "341,400", "382,400"}},
      {90, "default", {"300,400@90", "+@90", "+@90"}},
      {90, "individual", {"300,400@90", "300,343@90", "300,286@90"}},
      {90, "increment", {"300,400@90", "341,400@90", "382,400@90"}},
      {180, "default", {"300,400@180", "+@180", "+@180"}},
      {180, "individual", {"300,400@180", "243,400@180", "186,400@180"}},
      {270, "default", {"300,400@270", "+@270", "+@270"}},
      {270, "individual", {"300,400@270", "300,457@270", "300,514@270"}},
      {30, "default", {"300,400", "+", "+"}},
      {30, "individual", {"300,400", "349,372", "398,344"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.angle)) + " " + c.placement);
    Begin();
    FONTOBJ* font = dc_->RealizeDeviceFace(Face(u"CG Times"), 100, c.angle);
    std::string placement = c.placement;
    double r = c.angle * 3.14159265358979 / 180;
    LONG dx = LONG(std::lround(57 * std::cos(r))), dy = LONG(std::lround(-57 * std::sin(r)));
    STROBJ* text = placement == "increment"
                       ? Text(font, u"abc", {300, 400}, 0, 0, 0, 41)
                       : Text(font, u"abc", {300, 400}, dx, dy, placement == "default" ? SO_FLAG_DEFAULT_PLACEMENT : 0);
    size_t call = Draw([&] { EXPECT_TRUE(TextOut(text, font)); });
    standin::engine::DeleteString(text);
    standin::engine::DeleteFont(font);
    End();
    std::vector<PrintedChar> chars = CharsOf(call);
    EXPECT_EQ(Placements(chars), c.want);
    EXPECT_EQ(PrintedString(chars), u"abc");
    // Turned text goes back upright after each glyph (after the run in default placement).
    std::vector<std::string> t = TextsOf(call);
    if (c.angle == 90 || c.angle == 180 || c.angle == 270) EXPECT_EQ(t.back(), "&a0P");
    dc_.reset();
  }
}

TEST_F(Pcl5TextTest, AClipCuttingTheFirstTwoGlyphsAndTheLastPrintsTheOnesBetween) {
  Begin();
  FONTOBJ* font = dc_->RealizeDeviceFace(Face(u"Courier"), 100);
  STROBJ* text = Text(font, u"ABCDEF", {300, 400}, 70, 0, 0);
  CLIPOBJ* clip = CreateClip(RECTL{415, 300, 660, 500});
  size_t call = Draw([&] { EXPECT_TRUE(TextOut(text, font, clip)); });
  DeleteClip(clip);
  standin::engine::DeleteString(text);
  standin::engine::DeleteFont(font);
  End();
  std::vector<PrintedChar> chars = CharsOf(call);
  EXPECT_EQ(PrintedString(chars), u"CDE");
  EXPECT_EQ(Placements(chars), (std::vector<std::string>{"440,400", "510,400", "580,400"}));
}

TEST_F(Pcl5TextTest, OneSelectionForTwoRunsAndAnotherAtANewHeight) {
  Begin();
  ULONG face = Face(u"CG Times");
  std::vector<size_t> calls;
  for (double em : {100.0, 100.0, 50.0}) {
    FONTOBJ* font = dc_->RealizeDeviceFace(face, em);
    STROBJ* text = Text(font, u"ab", {300, 400}, 50, 0, SO_FLAG_DEFAULT_PLACEMENT);
    calls.push_back(Draw([&] { EXPECT_TRUE(TextOut(text, font)); }));
    standin::engine::DeleteString(text);
    standin::engine::DeleteFont(font);
  }
  End();
  auto heights = [&](size_t call) {
    std::vector<std::string> out;
    for (const std::string& t : TextsOf(call))
      if (t.back() == 'V' && t.compare(0, 2, "(s") == 0) out.push_back(t);
    return out;
  };
  EXPECT_THAT(heights(calls[0]), ElementsAre("(s12.0V"));
  EXPECT_THAT(heights(calls[1]), ElementsAre());
  EXPECT_THAT(heights(calls[2]), ElementsAre("(s6.0V"));
  // A fixed-pitch face fills in its pitch: 100 dots of em make 10 characters per inch.
  dc_.reset();
  Begin();
  FONTOBJ* courier = dc_->RealizeDeviceFace(Face(u"Courier"), 100);
  STROBJ* text = Text(courier, u"ab", {300, 400}, 60, 0, SO_FLAG_DEFAULT_PLACEMENT);
  size_t call = Draw([&] { EXPECT_TRUE(TextOut(text, courier)); });
  standin::engine::DeleteString(text);
  standin::engine::DeleteFont(courier);
  End();
  EXPECT_THAT(TextsOf(call), ::testing::Contains("(s10.0H"));
}

TEST_F(Pcl5TextTest, CyrillicSwitchesTheSymbolSetOnceAndBack) {
  Begin();
  FONTOBJ* font = dc_->RealizeDeviceFace(Face(u"CG Times"), 100);
  // "\u4E00" is in no symbol set of the face: it prints nothing.
  STROBJ* text = Text(font, u"A\u0416\u0436\u4E00\u00E9B", {300, 400}, 50, 0, SO_FLAG_DEFAULT_PLACEMENT);
  size_t call = Draw([&] { EXPECT_TRUE(TextOut(text, font)); });
  standin::engine::DeleteString(text);
  standin::engine::DeleteFont(font);
  End();
  std::vector<PrintedChar> chars = CharsOf(call);
  std::vector<std::string> sets;
  for (const PrintedChar& c : chars) sets.push_back(c.symbolSet);
  EXPECT_THAT(sets, ElementsAre("19U", "9R", "9R", "19U", "19U"));
  EXPECT_EQ(PrintedString(chars), u"A\u0416\u0436\u00E9B");
  std::vector<std::string> t = TextsOf(call);
  EXPECT_EQ(std::count(t.begin(), t.end(), "(9R"), 1);
  EXPECT_EQ(std::count(t.begin(), t.end(), "(19U"), 2);
}

TEST_F(Pcl5TextTest, BadArgumentsAndNoDocument) {
  ASSERT_TRUE(Create());
  FONTOBJ* font = dc_->RealizeDeviceFace(Face(u"CG Times"), 100);
  STROBJ* text = Text(font, u"ab", {300, 400}, 50, 0, SO_FLAG_DEFAULT_PLACEMENT);
  EngSetLastError(0);
  EXPECT_FALSE(TextOut(text, font)) << "no document";
  ASSERT_TRUE(dc_->StartDoc(u"Text"));
  ASSERT_TRUE(dc_->StartPage());
  ULONG face = font->iFace;
  font->iFace = dc_->DeviceFaceCount() + 1;
  EXPECT_FALSE(TextOut(text, font));
  EXPECT_EQ(EngGetLastError(), ULONG(ERROR_INVALID_PARAMETER));
  font->iFace = face;
  EXPECT_TRUE(TextOut(text, font));
  standin::engine::DeleteString(text);
  standin::engine::DeleteFont(font);
  End();
}

TEST_F(Pcl5TextTest, EveryPoolBlockIsFreedAlsoAfterAFailedAllocation) {
  Begin();
  FONTOBJ* font = dc_->RealizeDeviceFace(Face(u"CG Times"), 100);
  STROBJ* text = Text(font, u"abc", {300, 400}, 50, 0, 0);
  RECTL extra[] = {{300, 410, 450, 415}, {0, 0, 0, 0}};
  int failed = 0;
  for (int after = 0; after < 6; ++after) {
    SCOPED_TRACE(after);
    int64_t before = standin::engine::PoolUsage(kTagBlock).liveBlocks;
    standin::engine::FailPoolAllocationAfter(after);
    // A genuine device font whose codes cannot be had fails the call.
    failed += !TextOut(text, font, nullptr, extra);
    standin::engine::FailPoolAllocationAfter(-1);
    EXPECT_EQ(standin::engine::PoolUsage(kTagBlock).liveBlocks, before);
  }
  EXPECT_GE(failed, 2) << "both the rectangle copy and the code buffers";
  EXPECT_TRUE(TextOut(text, font, nullptr, extra));
  standin::engine::DeleteString(text);
  standin::engine::DeleteFont(font);
  End();
}

TEST_F(Pcl5TextTest, DeferredTextOfAColourRasterJobGoesAfterTheRasterWithItsUnderline) {
  // At 300 dpi a colour row fits a raster block.
  Use({.resolution = 300, .language = kLanguageRaster});
  Settings().pub.dmColor = DMCOLOR_COLOR;
  Begin();
  DriverPdev* p = Pdev();
  ASSERT_TRUE(p->colorJob);
  ASSERT_EQ(p->outputLanguage, kLanguageRaster);
  FONTOBJ* font = dc_->RealizeDeviceFace(Face(u"CG Times"), 100);
  int bands = 0;
  WORD rop = 0, symbolSet = 0;
  ASSERT_TRUE(dc_->SendPage([&](const POINTL& o) {
    if (bands++) return;
    STROBJ* text = Text(font, u"Red", {300 - o.x, 400 - o.y}, 50, 0, SO_FLAG_DEFAULT_PLACEMENT);
    RECTL extra[] = {{300 - o.x, 410 - o.y, 450 - o.x, 415 - o.y}, {0, 0, 0, 0}};
    rop = p->hpglState.ropCache;
    symbolSet = p->currentSymbolSet;
    EXPECT_TRUE(TextOut(text, font, nullptr, extra, nullptr, 0x0000FF));
    // The output goes back to the main stream with the caches it had.
    EXPECT_EQ(p->deferOutput, 0u);
    EXPECT_EQ(p->selectedDeviceFont, -1);
    EXPECT_EQ(p->cursorY, 0xFFFF);
    EXPECT_EQ(p->hpglState.ropCache, rop);
    EXPECT_EQ(p->currentSymbolSet, symbolSet);
    EXPECT_GT(p->deferredCount, 0u);
    standin::engine::DeleteString(text);
  }));
  standin::engine::DeleteFont(font);
  ASSERT_TRUE(dc_->EndDoc());
  job_ = Job();
  ASSERT_TRUE(job_.errors.empty()) << job_.Describe();
  std::vector<std::string> texts = job_.PclTexts();
  auto underline = std::find(texts.begin(), texts.end(), "*c150A");
  ASSERT_NE(underline, texts.end()) << job_.Describe();
  EXPECT_THAT(std::vector<std::string>(underline - 2, underline + 3),
              ElementsAre("*p300X", "*p410Y", "*c150A", "*c5B", "*c5P"));
  // After the raster of the page.
  size_t lastRaster = 0, text = 0;
  for (const JobItem& item : job_.items) {
    if (item.kind == Kind::kPcl && item.pcl.terminator == 'W') lastRaster = item.offset;
    if (item.kind == Kind::kText && item.text == "Red") text = item.offset;
  }
  EXPECT_GT(text, lastRaster);
}

TEST_F(Pcl5TextTest, ThePathEachStringTakes) {
  // Font kind x language x TrueType option: whether the call succeeds and prints text.
  // Glyph download, outlines and PCL XL glyphs are not written yet: such strings print
  // nothing, and a device font's PCL XL run fails.
  struct Case {
    BYTE language;
    bool device;
    WORD ttOption;
    BOOL result;
    bool printed;
  } cases[] = {
      {kLanguagePcl5, true, DMTT_DOWNLOAD, TRUE, true},     {kLanguagePcl5, true, DMTT_BITMAP, TRUE, true},
      {kLanguagePcl5, false, DMTT_DOWNLOAD, TRUE, false},   {kLanguagePcl5, false, DMTT_BITMAP, TRUE, false},
      {kLanguagePclXl, true, DMTT_DOWNLOAD, FALSE, false},  {kLanguagePclXl, false, DMTT_DOWNLOAD, TRUE, false},
      {kLanguagePclXl, false, DMTT_BITMAP, TRUE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.language) + (c.device ? " device " : " TrueType ") + std::to_string(c.ttOption));
    Use({.language = c.language});
    Settings().pub.dmTTOption = SHORT(c.ttOption);
    Begin();
    const float s = 100.0f / 2048;
    FONTOBJ* font = c.device ? dc_->RealizeDeviceFace(Face(u"CG Times"), 100)
                             : standin::engine::RealizeFont(u"Arial", XFORML{s, 0, 0, s, 0, 0});
    STROBJ* text = c.device ? Text(font, u"Path", {300, 400}, 50, 0, SO_FLAG_DEFAULT_PLACEMENT)
                            : standin::engine::CreateTextString(font, u"Path", {300, 400},
                                                                SO_FLAG_DEFAULT_PLACEMENT | SO_DO_NOT_SUBSTITUTE_DEVICE_FONT);
    size_t call = Draw([&] { EXPECT_EQ(TextOut(text, font), c.result); });
    standin::engine::DeleteString(text);
    standin::engine::DeleteFont(font);
    End();
    EXPECT_EQ(PrintedString(CharsOf(call)) == u"Path", c.printed);
    dc_.reset();
  }
}

// TrueType strings: printed with a device font when the printer's FontSubstitutes pairs
// them with one (or a face of their name exists) and nothing stands in the way; else from
// a downloaded soft font ("id 16385"), or drawn another way ("").
class SubstitutionTest : public Pcl5TextTest {
 protected:
  void Substitutes(const std::string& value) {
    ASSERT_TRUE(standin::spooler::SetData(printer_, "FontSubstitutes", REG_BINARY, value.data(), DWORD(value.size())));
  }
  // The fonts in which the string printed ("" for nothing printed).
  std::string Print(const std::u16string& face, const XFORML& xform, const std::u16string& chars, FLONG accel = 0,
                    CLIPOBJ* clip = nullptr) {
    Begin();
    FONTOBJ* font = standin::engine::RealizeFont(face, xform);
    STROBJ* text = standin::engine::CreateTextString(font, chars, {300, 400}, accel);
    size_t call = Draw([&] { EXPECT_TRUE(TextOut(text, font, clip)); });
    standin::engine::DeleteString(text);
    standin::engine::DeleteFont(font);
    End();
    std::vector<PrintedChar> printed = CharsOf(call);
    std::string out;
    for (const PrintedChar& c : printed)
      if (out.find(c.font.Describe()) == std::string::npos) out += (out.empty() ? "" : "|") + c.font.Describe();
    // Soft-font codes belong to no symbol set the decoder knows.
    if (!printed.empty() && printed[0].font.softFont < 0) {
      EXPECT_EQ(PrintedString(printed), chars);
    }
    dc_.reset();
    return out;
  }
};

TEST_F(SubstitutionTest, APairWithTheStyleFitAndWhatStandsInTheWay) {
  Substitutes("Arial=Univers;Courier New=Courier");
  const float s = 100.0f / 2048;
  const XFORML upright{s, 0, 0, s, 0, 0};
  const float c = std::cos(0.5235988f) * s, n = std::sin(0.5235988f) * s;
  EXPECT_EQ(Print(u"Arial", upright, u"Substituted"), "4148T 12.0V");
  EXPECT_EQ(Print(u"Arial Bold", upright, u"Bold"), "4148T 12.0V");
  EXPECT_EQ(Print(u"Courier New", upright, u"Fixed"), "4099T 10.0H");
  EXPECT_EQ(Print(u"Arial", XFORML{0, -s, s, 0, 0, 0}, u"Turned"), "4148T 12.0V") << "a right angle";
  EXPECT_EQ(Print(u"Arial", XFORML{c, -n, n, c, 0, 0}, u"Thirty"), "id 16385") << "30 degrees";
  EXPECT_EQ(Print(u"Arial", XFORML{2 * s, 0, 0, s, 0, 0}, u"Wide"), "id 16385") << "stretched";
  EXPECT_EQ(Print(u"Arial", upright, u"Tab\there"), "id 16385") << "a control character";
  EXPECT_EQ(Print(u"Arial", upright, u"Kept", SO_DO_NOT_SUBSTITUTE_DEVICE_FONT), "id 16385");
  CLIPOBJ* complex = CreateClip(std::vector<RECTL>{{0, 0, 500, 300}, {0, 300, 900, 900}});
  EXPECT_EQ(Print(u"Arial", upright, u"Complex", 0, complex), "") << "a complex clip";
  DeleteClip(complex);
  Settings().pub.dmTTOption = DMTT_BITMAP;
  EXPECT_EQ(Print(u"Arial", upright, u"Graphics"), "") << "TrueType as graphics";
}

TEST_F(SubstitutionTest, AValueEndingInANameWithoutItsPartnerEndsTheList) {
  // The walk for a name no pair holds reaches the odd name at the value's end and stops
  // there, inside the device record's copy (the sanitizer run sees any byte read past).
  Substitutes("Arial=Univers;Times");
  const float s = 100.0f / 2048;
  EXPECT_EQ(Print(u"Arial", XFORML{s, 0, 0, s, 0, 0}, u"Paired"), "4148T 12.0V");
  EXPECT_EQ(Print(u"DejaVu Serif", XFORML{s, 0, 0, s, 0, 0}, u"Unpaired"), "id 16385");
}

TEST_F(SubstitutionTest, AGenuineDeviceFontPrintsUnderAComplexClip) {
  Begin();
  FONTOBJ* font = dc_->RealizeDeviceFace(Face(u"CG Times"), 100);
  STROBJ* text = Text(font, u"Device", {300, 400}, 50, 0, SO_FLAG_DEFAULT_PLACEMENT);
  CLIPOBJ* complex = CreateClip(std::vector<RECTL>{{0, 0, 500, 300}, {0, 300, 900, 900}});
  size_t call = Draw([&] { EXPECT_TRUE(TextOut(text, font, complex)); });
  DeleteClip(complex);
  standin::engine::DeleteString(text);
  standin::engine::DeleteFont(font);
  End();
  EXPECT_EQ(PrintedString(CharsOf(call)), u"Device");
}

}  // namespace
}  // namespace zbtest
