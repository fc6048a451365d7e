// PCL XL text through the real driver's DrvTextOut, decoded operator by operator: the
// character transform, the bold value, the cursor, SetFont per symbol set or glyph page,
// the spacing arrays and the codes of each Text, with runs cut where the binding's limits
// ask, and a run whose soft font cannot be made drawn as outlines.
#include "driver/drawing_job.h"

#include <gmock/gmock.h>

#include <common/fonts/device_font_table.h>
#include <driver/alloc.h>
#include <standin/engine.h>
#include <support/truetype_writer.h>

#include <cmath>

namespace zbtest {
namespace {

using ::testing::ElementsAre;
using PFN_DrvTextOut = BOOL(WINAPI*)(SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*,
                                     POINTL*, MIX);

// Operator tags to compare with XlOperation::op. The constants below are attribute ids, to be
// looked up with Find on an operation.
constexpr BYTE kSetCharAngle = 0x64, kSetCharScale = 0x65, kSetCharShear = 0x66, kSetCursor = 0x6B,
               kSetFont = 0x6F, kSetCharBold = 0x7D, kTextOp = 0xA8, kPaintPath = 0x86;
constexpr WORD kCharAngle = 0xA1, kFontName = 0xA8, kSymbolSet = 0xAA, kTextData = 0xAB, kXSpacing = 0xAF,
               kYSpacing = 0xB0, kCharBoldValue = 0xB1, kPoint = 0x4C, kCharShear = 0xA5;

// One Text operation with the font and cursor in force.
struct XlRun {
  // Runs also uses this struct as its running state, so -1 and an empty name mean that no SetFont
  // has come yet within the call.
  long symbolSet = -1;
  std::string fontName;
  std::vector<double> codes, xs, ys;
  // Kept apart from the arrays so that a test can tell a spacing array that was not sent from one
  // that was sent.
  bool hasX = false, hasY = false;
  long cursorX = 0, cursorY = 0;
  bool cursorMoved = false;  // a SetCursor came since the last Text
};

class XlTextTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    // The language is chosen before the tests call Begin, so the document opens as PCL XL.
    Use({.language = kLanguagePclXl});
  }
  ULONG Face(const std::u16string& name) {
    for (const standin::EnumeratedFace& f : dc_->EnumerateDeviceFaces())
      if (f.faceName.compare(0, name.size(), name) == 0) return f.face;
    ADD_FAILURE() << "no face";
    return 0;
  }
  // Lays the characters out on one baseline, dx apart. Each glyph handle is the character code
  // itself, which suits the resident faces; tests of downloaded fonts build their strings in other
  // ways. The caller owns the string until Print deletes it.
  STROBJ* Chars(FONTOBJ* font, const std::u16string& text, POINTL at, LONG dx, FLONG accel, ULONG inc = 0) {
    standin::engine::StringLayout layout;
    layout.text = text;
    layout.accel = accel;
    layout.charInc = inc;
    for (size_t i = 0; i < text.size(); ++i) {
      layout.glyphs.push_back(HGLYPH(text[i]));
      layout.origins.push_back(POINTL{at.x + dx * LONG(i), at.y});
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
  // Prints one string in its own call; the call's number.
  size_t Print(FONTOBJ* font, STROBJ* text, BOOL want = TRUE) {
    // The string is deleted here, so it can be printed once only. The call number is used after
    // End to find the operations this call wrote.
    size_t call = Draw([&] { EXPECT_EQ(TextOut(text, font), want); });
    standin::engine::DeleteString(text);
    return call;
  }
  std::vector<const XlOperation*> Ops(size_t call) const {
    // The pointers lead into the decoded job and hold only while that job is kept. The tests ask
    // for them after End.
    std::vector<const XlOperation*> out;
    for (const JobItem* item : ItemsOf(call))
      if (item->kind == Kind::kXl) out.push_back(&item->xl);
    return out;
  }
  std::vector<XlRun> Runs(size_t call) const {
    std::vector<XlRun> out;
    // Carries font and cursor from one operation to the next, as the printer does. It starts blank
    // for each call, so a call that relies on a font selected in an earlier one shows symbol set
    // -1.
    XlRun font;
    for (const XlOperation* op : Ops(call)) {
      if (op->op == kSetCursor) {
        font.cursorX = op->Find(kPoint)->value.Int(0);
        font.cursorY = op->Find(kPoint)->value.Int(1);
        font.cursorMoved = true;
      } else if (op->op == kSetFont) {
        font.symbolSet = op->Find(kSymbolSet)->value.Int();
        const XlValue& name = op->Find(kFontName)->value;
        font.fontName.assign(name.bytes.begin(), name.bytes.end());
      } else if (op->op == kTextOp) {
        // The run is a copy of the state, so its codes and spacing do not pass on to the next run.
        XlRun r = font;
        r.codes = op->Find(kTextData)->value.numbers;
        // Text data comes either as an array of numbers or as plain bytes. Bytes are widened here,
        // so the tests compare codes in the same way for single-byte and double-byte runs.
        if (r.codes.empty())
          for (BYTE b : op->Find(kTextData)->value.bytes) r.codes.push_back(b);
        if (const XlAttribute* x = op->Find(kXSpacing)) r.xs = x->value.numbers, r.hasX = true;
        if (const XlAttribute* y = op->Find(kYSpacing)) r.ys = y->value.numbers, r.hasY = true;
        out.push_back(r);
        // Cleared after each Text, so in a later run the flag means that a SetCursor came between
        // the two.
        font.cursorMoved = false;
      }
    }
    return out;
  }
  std::vector<std::string> Kinds(size_t call, std::initializer_list<BYTE> ops) const {
    std::vector<std::string> out;
    for (const XlOperation* op : Ops(call))
      for (BYTE o : ops)
        if (op->op == o) out.push_back(XlItem(*op));
    return out;
  }
};

TEST_F(XlTextTest, AnUprightResidentRunSendsItsTransformThenItsFontAndText) {
  Begin();
  FONTOBJ* font = dc_->RealizeDeviceFace(Face(u"CG Times"), 100);
  size_t call = Print(font, Chars(font, u"Hello", {300, 400}, 50, SO_FLAG_DEFAULT_PLACEMENT));
  standin::engine::DeleteFont(font);
  End();
  ASSERT_TRUE(job_.errors.empty()) << job_.Describe();
  std::vector<const XlOperation*> ops = Ops(call);
  // Finds the first operation of a kind. A missing one is reported and gives -1.
  auto at = [&](BYTE op) {
    for (size_t i = 0; i < ops.size(); ++i)
      if (ops[i]->op == op) return long(i);
    ADD_FAILURE() << int(op);
    return -1L;
  };
  EXPECT_LT(at(kSetCharShear), at(kSetCharScale));
  EXPECT_LT(at(kSetCharScale), at(kSetCharAngle));
  EXPECT_LT(at(kSetCharAngle), at(kSetCursor));
  EXPECT_LT(at(kSetCursor), at(kSetFont));
  EXPECT_LT(at(kSetFont), at(kTextOp));
  EXPECT_EQ(ops[at(kSetCharShear)]->Find(kCharShear)->value.numbers, (std::vector<double>{0, 0}));
  EXPECT_EQ(ops[at(kSetCharAngle)]->Find(kCharAngle)->value.Int(), 0);
  std::vector<XlRun> runs = Runs(call);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].symbolSet, 629);
  // A resident font goes by a name of exactly 16 bytes, which must not begin with a blank.
  ASSERT_EQ(runs[0].fontName.size(), 16u);
  EXPECT_NE(runs[0].fontName[0], ' ');
  EXPECT_EQ(runs[0].codes, (std::vector<double>{'H', 'e', 'l', 'l', 'o'}));
  EXPECT_EQ(runs[0].cursorX, 300);
  EXPECT_EQ(runs[0].cursorY, 400);
  EXPECT_TRUE(runs[0].hasX);
  EXPECT_FALSE(runs[0].hasY) << "default placement sends X spacing only";
}

TEST_F(XlTextTest, TheCharacterAngleOfEachTransform) {
  struct Case {
    double angle;
    long want;
  } cases[] = {{0, 0}, {90, 90}, {180, 180}, {270, 270}, {30.5, 31}, {149.5, 211}, {210.5, 149}, {330.5, 330}};
  Begin();
  ULONG face = Face(u"CG Times");
  std::vector<long> got, want;
  for (const Case& c : cases) {
    FONTOBJ* font = dc_->RealizeDeviceFace(face, 100, c.angle);
    size_t call = Print(font, Chars(font, u"a", {300, 400}, 0, SO_FLAG_DEFAULT_PLACEMENT));
    standin::engine::DeleteFont(font);
    // Moves the end of this call's part of the job past the deletion of the font, so anything
    // written by that still counts to this case.
    calls_[call].second = Mark();
    want.push_back(c.want);
  }
  End();
  for (size_t k = 0; k < calls_.size(); ++k) {
    std::vector<std::string> angles = Kinds(k, {kSetCharAngle});
    // Stays -1 if the call sent no SetCharAngle, which then shows as a mismatch at that case's
    // place in the list. If there were several, the last would count.
    long angle = -1;
    for (const XlOperation* op : Ops(k))
      if (op->op == kSetCharAngle) angle = op->Find(kCharAngle)->value.Int();
    got.push_back(angle);
  }
  EXPECT_EQ(got, want);
}

TEST_F(XlTextTest, CharactersOfAnotherSymbolSetGoInTheirOwnText) {
  Begin();
  FONTOBJ* font = dc_->RealizeDeviceFace(Face(u"CG Times"), 100);
  // No accelerator flags, so each glyph has its own position and the runs must carry both spacing
  // arrays, even where the Y gaps are 0.
  size_t call = Print(font, Chars(font, u"A\u0416B", {300, 400}, 50, 0));
  standin::engine::DeleteFont(font);
  End();
  std::vector<XlRun> runs = Runs(call);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].symbolSet, 629);
  EXPECT_EQ(runs[1].symbolSet, 306);
  EXPECT_EQ(runs[2].symbolSet, 629);
  EXPECT_EQ(runs[1].codes, std::vector<double>{0xC6}) << "Ж in code page 1251";
  // Individual placement: each run's last gap leads to the next run's first glyph.
  EXPECT_EQ(runs[0].xs, std::vector<double>{50});
  EXPECT_EQ(runs[0].ys, std::vector<double>{0});
  EXPECT_EQ(runs[2].xs, std::vector<double>{0});
  EXPECT_FALSE(runs[1].cursorMoved);
}

// A face without a bold style of its own gets simulated bold.
TEST_F(XlTextTest, BoldIsSentWhenItChanges) {
  InstallTrueTypeFace({"Plain Sans"}, "PLAIN.TTF", TrueTypeFile(TrueTypeDesign{.family = "Plain Sans"}));
  // Set before Begin, since the settings go into the document when it opens.
  Settings().pub.dmTTOption = DMTT_DOWNLOAD_OUTLINE;
  Begin();
  // Scales an em of 2048 font units to 100 dots.
  const float s = 100.0f / 2048;
  FONTOBJ* bold = standin::engine::RealizeFont(u"Plain Sans", XFORML{s, 0, 0, s, 0, 0}, FO_SIM_BOLD);
  FONTOBJ* plain = standin::engine::RealizeFont(u"Plain Sans", XFORML{s, 0, 0, s, 0, 0});
  ASSERT_TRUE(bold && plain);
  // The second flag keeps the driver from putting a resident font in place of this face, which
  // would leave no download to look at.
  const FLONG accel = SO_FLAG_DEFAULT_PLACEMENT | SO_DO_NOT_SUBSTITUTE_DEVICE_FONT;
  size_t first = Print(bold, standin::engine::CreateTextString(bold, u"BOLD", {300, 400}, accel));
  size_t again = Print(bold, standin::engine::CreateTextString(bold, u"AGAIN", {300, 500}, accel));
  size_t second = Print(plain, standin::engine::CreateTextString(plain, u"PLAIN", {300, 600}, accel));
  standin::engine::DeleteFont(bold);
  standin::engine::DeleteFont(plain);
  End();
  ASSERT_TRUE(job_.errors.empty()) << job_.Describe();
  auto boldValues = [&](size_t call) {
    std::vector<double> out;
    // The value is sent as a real number, so it is rounded to thousandths before it is compared
    // with a decimal constant.
    for (const XlOperation* op : Ops(call))
      if (op->op == kSetCharBold) out.push_back(std::round(op->Find(kCharBoldValue)->value.numbers[0] * 1000) / 1000);
    return out;
  };
  // The bold value stays in force between calls. The first string sets 0.02, the second finds it
  // already set and sends none, and the plain font has to send 0 to end it.
  EXPECT_EQ(boldValues(first), std::vector<double>{0.02});
  EXPECT_TRUE(boldValues(again).empty());
  EXPECT_EQ(boldValues(second), std::vector<double>{0});
  ASSERT_EQ(Runs(first).size(), 1u);
  EXPECT_EQ(Runs(first)[0].symbolSet, 629);
  EXPECT_EQ(Runs(first)[0].fontName.find_first_not_of("0123456789"), std::string::npos) << "a soft font's id";
}

// A double-byte face downloaded as outlines: simulated bold is 0.01, the codes go as
// 16-bit values, and each spacing array goes only when some gap along it is not 0.
TEST_F(XlTextTest, DoubleByteRunsTheirBoldAndSpacing) {
  TrueTypeDesign d = GlyphTestDesign("Wide Sans");
  // Bit 19 of this field declares Korean code page 949, which is what makes the face double-byte.
  d.codePageRange1 = 1u << 19;
  InstallTrueTypeFace({d.family}, "WIDE.TTF", TrueTypeFile(d));
  Settings().pub.dmTTOption = DMTT_DOWNLOAD_OUTLINE;
  Begin();
  const float s = 100.0f / 2048;
  FONTOBJ* font = standin::engine::RealizeFont(u"Wide Sans", XFORML{s, 0, 0, s, 0, 0}, FO_SIM_BOLD);
  ASSERT_NE(font, nullptr);
  // Prints two glyphs, the first at 300, 400 and the second where the caller asks, so that only
  // the direction of the gap differs between the calls.
  auto run = [&](POINTL second) {
    standin::engine::StringLayout layout;
    layout.text = u"\uAC00A";
    layout.glyphs = {33, 2};
    layout.origins = {{300, 400}, second};
    layout.accel = SO_DO_NOT_SUBSTITUTE_DEVICE_FONT;
    return Print(font, standin::engine::CreateString(font, layout));
  };
  size_t across = run({400, 400}), down = run({300, 500});
  standin::engine::DeleteFont(font);
  End();
  ASSERT_TRUE(job_.errors.empty()) << job_.Describe();
  std::vector<double> bold;
  for (const XlOperation* op : Ops(across))
    if (op->op == kSetCharBold) bold.push_back(std::round(op->Find(kCharBoldValue)->value.numbers[0] * 1000) / 1000);
  EXPECT_EQ(bold, std::vector<double>{0.01});
  // One call moves 100 dots to the right and the other 100 down. In each the other axis has only
  // zero gaps and its array is left out; the array that is sent ends in 0 for the last glyph.
  struct Case {
    size_t call;
    bool hasX, hasY;
    std::vector<double> gaps;
  } cases[] = {{across, true, false, {100, 0}}, {down, false, true, {100, 0}}};
  for (const Case& c : cases) {
    std::vector<XlRun> runs = Runs(c.call);
    ASSERT_EQ(runs.size(), 1u) << ::testing::PrintToString(TextsOf(c.call));
    EXPECT_EQ(runs[0].codes.size(), 2u);
    EXPECT_EQ(runs[0].hasX, c.hasX);
    EXPECT_EQ(runs[0].hasY, c.hasY);
    EXPECT_EQ(c.hasX ? runs[0].xs : runs[0].ys, c.gaps);
  }
}

// A double-byte device font (character set 129, as a double-byte system's table has it;
// set here on the entries of the resident faces): Hangul goes as its code-page-1361 code lead
// byte first in a uint16 array, a Latin letter as its byte, under a FontName of 20 bytes.
TEST_F(XlTextTest, DoubleByteDeviceCodesGoLeadByteFirst) {
  Begin();
  const ULONG face = Face(u"CG Times");
  ASSERT_NE(Pdev()->deviceFontTable, nullptr);
  DeviceFontTableView view = ViewDeviceFontTable(Pdev()->deviceFontTable);
  // Done after Begin, when the table exists, and before the font is realized and printed, so the
  // whole run is treated as double-byte.
  for (WORD i = 0; i < view.count; ++i) view.entries[i].charSet = 129;
  FONTOBJ* font = dc_->RealizeDeviceFace(face, 100);
  size_t call = Print(font, Chars(font, u"\uAC00A", {300, 400}, 50, 0));
  standin::engine::DeleteFont(font);
  End();
  std::vector<XlRun> runs = Runs(call);
  ASSERT_EQ(runs.size(), 1u) << ::testing::PrintToString(TextsOf(call));
  // The Hangul syllable has the Johab bytes 88 61, which read lead byte first make 0x8861. The "A"
  // stays in the same Text as the value 65.
  EXPECT_EQ(runs[0].codes, (std::vector<double>{0x8861, 'A'}));
  EXPECT_EQ(runs[0].fontName.size(), 20u);
}

TEST_F(XlTextTest, GlyphsOfTwoGlyphPagesGoUnderTwoFontIds) {
  Settings().pub.dmTTOption = DMTT_DOWNLOAD_OUTLINE;
  Begin();
  const float s = 100.0f / 2048;
  FONTOBJ* font = standin::engine::RealizeFont(u"DejaVu Sans", XFORML{s, 0, 0, s, 0, 0});
  ASSERT_NE(font, nullptr);
  standin::engine::StringLayout layout;
  layout.glyphs = {36, 37, 500};
  layout.origins = {{300, 400}, {360, 400}, {420, 400}};
  // With glyph-index text the handles are glyph numbers and the layout needs no characters.
  layout.accel = SO_GLYPHINDEX_TEXTOUT | SO_DO_NOT_SUBSTITUTE_DEVICE_FONT;
  size_t call = Print(font, standin::engine::CreateString(font, layout));
  standin::engine::DeleteFont(font);
  End();
  std::vector<XlRun> runs = Runs(call);
  ASSERT_EQ(runs.size(), 2u) << ::testing::PrintToString(TextsOf(call));
  EXPECT_NE(runs[0].fontName, runs[1].fontName);
  // A glyph page holds 224 glyphs and its codes start at 32. Glyphs 36 and 37 are on page 0 with
  // codes 68 and 69; glyph 500 is on page 2, where 500 % 224 is 52, giving code 84.
  EXPECT_EQ(runs[0].codes, (std::vector<double>{36 + 32, 37 + 32}));
  EXPECT_EQ(runs[1].codes, std::vector<double>{500 % 224 + 32});
  // The second 60 is the gap to the glyph on the other page, so a change of font does not lose the
  // distance.
  EXPECT_EQ(runs[0].xs, (std::vector<double>{60, 60}));
}

TEST_F(XlTextTest, AFixedIncrementIsTheSpacingOfEveryGlyphButTheLast) {
  Begin();
  FONTOBJ* font = dc_->RealizeDeviceFace(Face(u"Courier"), 100);
  // The last argument is the fixed increment. It equals the distance between the origins, so both
  // describe the same layout.
  size_t call = Print(font, Chars(font, u"abcd", {300, 400}, 50, SO_FLAG_DEFAULT_PLACEMENT, 50));
  standin::engine::DeleteFont(font);
  End();
  std::vector<XlRun> runs = Runs(call);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].xs, (std::vector<double>{50, 50, 50, 0}));
  EXPECT_FALSE(runs[0].hasY);
}

// Arrays hold at most 65,535 entries, spacing is sint16: a longer run takes another Text
// that goes on from where the first ended, a gap too wide for the spacing starts a new
// Text at its own cursor.
TEST_F(XlTextTest, LongRunsAndWideGapsTakeMoreTextOperations) {
  Begin();
  FONTOBJ* font = dc_->RealizeDeviceFace(Face(u"Courier"), 100);
  // 70,000 characters are 4,465 more than one array can hold. They all stand at the same place, so
  // only the count can divide the run.
  std::u16string many(70000, u'x');
  size_t longRun = Print(font, Chars(font, many, {100, 400}, 0, SO_FLAG_DEFAULT_PLACEMENT));
  standin::engine::StringLayout layout;
  layout.text = u"abc";
  layout.glyphs = {'a', 'b', 'c'};
  // The first gap is 40,000 dots, beyond the 32,767 a sint16 can hold, while the second is only
  // 50.
  layout.origins = {{-20000, 500}, {20000, 500}, {20050, 500}};
  size_t wide = Print(font, standin::engine::CreateString(font, layout));
  standin::engine::DeleteFont(font);
  End();
  std::vector<XlRun> runs = Runs(longRun);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].codes.size(), 65535u);
  EXPECT_EQ(runs[1].codes.size(), 70000u - 65535u);
  // The division by length happens without a new cursor, because the first Text already leaves the
  // cursor where the second begins.
  EXPECT_FALSE(runs[1].cursorMoved);
  runs = Runs(wide);
  ASSERT_EQ(runs.size(), 2u);
  // The gap that does not fit is sent as 0, and the second Text gets its place from a SetCursor to
  // 20000 instead.
  EXPECT_EQ(runs[0].xs, std::vector<double>{0});
  EXPECT_TRUE(runs[1].cursorMoved);
  EXPECT_EQ(runs[1].cursorX, 20000);
  EXPECT_EQ(runs[1].xs, (std::vector<double>{50, 0}));
}

// A soft font that cannot be made (the printer's memory used up) sends the run as filled
// outlines instead: paths painted, no Text.
TEST_F(XlTextTest, ARunWhoseSoftFontCannotBeMadeIsDrawnAsOutlines) {
  Settings().pub.dmTTOption = DMTT_DOWNLOAD_OUTLINE;
  Begin();
  // Changed after Begin, when the record exists, and before the first print, when the font would
  // be downloaded.
  Pdev()->freeMemory = 50010;
  const float s = 100.0f / 2048;
  FONTOBJ* font = standin::engine::RealizeFont(u"Liberation Sans", XFORML{s, 0, 0, s, 0, 0});
  size_t call = Print(font, standin::engine::CreateTextString(font, u"Out", {300, 400},
                                                              SO_DO_NOT_SUBSTITUTE_DEVICE_FONT));
  standin::engine::DeleteFont(font);
  End();
  EXPECT_TRUE(Runs(call).empty());
  // One painted path for each of the three letters.
  EXPECT_EQ(Kinds(call, {kPaintPath}).size(), 3u);
}

// The pool failing at each allocation of a call: the run's buffers are freed and the text
// goes as outlines; no block stays behind.
TEST_F(XlTextTest, APoolFailureAtEachAllocationLosesNoBlock) {
  Begin();
  FONTOBJ* font = dc_->RealizeDeviceFace(Face(u"CG Times"), 100);
  // The same string is printed in each pass, so it goes through TextOut directly; Print would
  // delete it after the first.
  STROBJ* text = Chars(font, u"Pool", {300, 400}, 50, 0);
  // Counted after the font and the string are made, so that only what a call leaves behind can
  // change the number.
  const int64_t before = standin::engine::PoolUsage(kTagBlock).liveBlocks;
  // Each pass lets one more allocation succeed before the failure. A pass whose number is beyond
  // the allocations the call makes runs without a failure and must balance as well.
  for (int after = 0; after < 8; ++after) {
    SCOPED_TRACE(after);
    standin::engine::FailPoolAllocationAfter(after);
    TextOut(text, font);
    // Failing is switched off before the blocks are counted, so it cannot reach into the next pass
    // or the last print.
    standin::engine::FailPoolAllocationAfter(-1);
    EXPECT_EQ(standin::engine::PoolUsage(kTagBlock).liveBlocks, before);
  }
  // After the failed passes the same string and font must still print normally, as a single Text.
  size_t call = Draw([&] { EXPECT_TRUE(TextOut(text, font)); });
  standin::engine::DeleteString(text);
  standin::engine::DeleteFont(font);
  End();
  ASSERT_EQ(Runs(call).size(), 1u);
}

}  // namespace
}  // namespace zbtest
