// The text output's internals on the device record of an enabled device: the code-range
// tests at their boundary codes, the symbol-set coding of PCL XL runs, the substitution
// list and name and PANOSE searches, the selection strings (placeholders, soft fonts,
// n-up scaling), the height rule and the character angle.
#include "driver/drawing_job.h"

#include <gmock/gmock.h>

#include <common/fonts/device_font_table.h>
#include <driver/fonts/device_fonts.h>
#include <driver/output/format.h>
#include <driver/text/font_selection.h>
#include <driver/text/pcl5_text.h>
#include <driver/text/substitution.h>
#include <driver/text/xl_text.h>

#include <standin/system.h>

#include <cmath>
#include <cstring>

namespace zbtest {
namespace {

// The character a double-byte code (lead * 256 + trail, or one byte) stands for.
char16_t CharOf(UINT codePage, unsigned code) {
  // A code above 0xFF is taken apart lead byte first, so 0xA140 becomes the bytes A1 40. A code
  // such as 0xA1 stays one byte, which is how the half-width katakana case is written.
  std::string bytes;
  if (code > 0xFF) bytes += char(code >> 8);
  bytes += char(code & 0xFF);
  std::u16string out;
  // The bytes must decode to exactly one UTF-16 unit. The check is not fatal, so the next line
  // needs its own answer for an empty result.
  EXPECT_TRUE(standin::DecodeCodePage(codePage, bytes, out) && out.size() == 1) << codePage << " " << code;
  return out.empty() ? u'?' : out[0];
}

// A STROBJ that only carries a text.
struct Chars {
  // so.pwszOrg points into this string, so a Chars has to stay in place for as long as its STROBJ
  // is used. A copy's STROBJ would still point at the text of the object it was copied from.
  std::u16string text;
  STROBJ so{};
  explicit Chars(std::u16string t) : text(std::move(t)) {
    // The count is in UTF-16 units. The other STROBJ fields stay zero, so there are no glyph
    // positions and no accelerator flags, and only functions that read the text alone can be given
    // this object.
    so.cGlyphs = ULONG(text.size());
    so.pwszOrg = reinterpret_cast<LPWSTR>(text.data());
  }
};

// The functions do not all answer in the same sense. The HasNon tests and HasKsc5601OnlyChar give
// 1 when some character fails the range, AllJohabChars gives 1 when none does, so an inside
// character wants 0 from the former and 1 from the latter.
TEST(CodeRanges, BoundaryCodesOfEachTest) {
  const char16_t thai = u'\u0E01';  // in none of the double-byte code pages
  struct Case {
    const char* what;
    int (*test)(STROBJ*);
    char16_t ch;
    int want;
  } cases[] = {
      {"Big5 first", HasNonBig5Char, CharOf(950, 0xA140), 0},
      {"Big5 end of the first block", HasNonBig5Char, CharOf(950, 0xC67E), 0},
      {"Big5 start of the second block", HasNonBig5Char, CharOf(950, 0xC940), 0},
      {"Big5 last", HasNonBig5Char, CharOf(950, 0xF9D5), 0},
      {"Big5 outside", HasNonBig5Char, thai, 1},
      {"GB2312 first hanzi", HasNonGb2312Char, CharOf(936, 0xB0A1), 0},
      {"GB2312 last hanzi", HasNonGb2312Char, CharOf(936, 0xF7FE), 0},
      {"GB2312 outside", HasNonGb2312Char, thai, 1},
      {"Shift-JIS first", HasNonShiftJisChar, CharOf(932, 0x8140), 0},
      {"Shift-JIS end of the first block", HasNonShiftJisChar, CharOf(932, 0x9FFC), 0},
      {"Shift-JIS second block", HasNonShiftJisChar, CharOf(932, 0xE040), 0},
      {"Shift-JIS half-width katakana", HasNonShiftJisChar, CharOf(932, 0xA1), 0},
      {"Shift-JIS outside", HasNonShiftJisChar, thai, 1},
      {"Johab first", AllJohabChars, CharOf(1361, 0x8861), 1},
      {"Johab outside", AllJohabChars, thai, 0},
      {"KS C 5601 Hanja", HasKsc5601OnlyChar, CharOf(949, 0xCAA1), 1},
      {"KS C 5601 Hangul", HasKsc5601OnlyChar, CharOf(949, 0xB0A1), 0},
      {"ASCII passes every test", HasNonBig5Char, u'A', 0},
      {"an unpaired surrogate is in no range", HasNonBig5Char, u'\xD800', 1},
  };
  for (const Case& c : cases) {
    // The leading "A" passes in each test, so the second character alone decides the result, and
    // the scan has to go past the first character to find it.
    Chars text(std::u16string(u"A") + c.ch);
    EXPECT_EQ(c.test(&text.so), c.want) << c.what;
  }
  // Without Unicode text no test passes.
  STROBJ none{};
  // Three glyphs with a null text pointer. Each function must give its refusing answer, which is 1
  // for the two Has tests and 0 for AllJohabChars.
  none.cGlyphs = 3;
  EXPECT_EQ(HasNonBig5Char(&none), 1);
  EXPECT_EQ(AllJohabChars(&none), 0);
  EXPECT_EQ(HasKsc5601OnlyChar(&none), 1);
}

TEST(XlCharAngle, RightAnglesAndTheTangentTable) {
  auto angle = [](float m11, float m12, float m21, float m22) { return XlCharAngle(XFORML{m11, m12, m21, m22, 0, 0}); };
  EXPECT_EQ(angle(1, 0, 0, 1), 0);
  EXPECT_EQ(angle(-1, 0, 0, -1), 180);
  EXPECT_EQ(angle(0, -1, 1, 0), 90);
  EXPECT_EQ(angle(0, 1, -1, 0), 270);
  // The half degree shows the rounding: the tangent of 30.5 degrees is expected to give 31. The
  // four sign combinations below carry that 31 into each quadrant, as 31, 329, 149 and 211.
  float t = std::tan(30.5f * 3.14159265f / 180);
  EXPECT_EQ(angle(1, -t, t, 1), 31);
  EXPECT_EQ(angle(1, t, -t, 1), 360 - 31);
  EXPECT_EQ(angle(-1, t, -t, -1), 180 - 31);
  EXPECT_EQ(angle(-1, -t, t, -1), 180 + 31);
  // A tangent of 100 belongs to about 89.4 degrees, and the result must be the full right angle.
  EXPECT_EQ(angle(1, -100, 100, 1), 90) << "past the last tangent";
}

// Holds an open document with its device record and a view of that record's font table. The tests
// write straight into both, so whatever a test changes has to be put back before the document
// ends.
class TextOutputUnitTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    Begin();
    p_ = Pdev();
    view_ = ViewDeviceFontTable(p_->deviceFontTable);
  }
  void TearDown() override {
    // The record must not keep pointing into this fixture's string while End runs, so the original
    // pointer goes back first.
    if (swapped_) p_->fontSubstitutes = keptSubstitutes_;
    End();
    DrawingTest::TearDown();
  }
  // The first font (1-based) with the face name and weight.
  ULONG FontNamed(const char* name, SHORT weight = 400) {
    // The name must match in full and in case, and italic entries are passed over. The result is
    // the index plus one because 0 means no font, so the entry itself is at view_.entries[result -
    // 1].
    for (WORD i = 0; i < view_.count; ++i) {
      const char* face = EntryString(view_, view_.entries[i].faceName);
      if (face && !strcmp(face, name) && view_.entries[i].dfWeight == weight && !view_.entries[i].dfItalic)
        return i + 1u;
    }
    ADD_FAILURE() << name;
    return 0;
  }
  // The first device face whose name begins with `name`.
  ULONG Face(const std::u16string& name) {
    // Compares only the beginning of the name, so the first enumerated face wins where several
    // begin alike. The number returned is the enumeration's face number, not the font table index
    // that FontNamed gives.
    for (const standin::EnumeratedFace& f : dc_->EnumerateDeviceFaces())
      if (f.faceName.compare(0, name.size(), name) == 0) return f.face;
    ADD_FAILURE() << "no face";
    return 0;
  }
  void UseSubstitutes(const std::string& list) {
    // Only the first call saves the record's pointer. A second save would keep the test's own
    // string instead, and TearDown would then restore that.
    if (!swapped_) keptSubstitutes_ = p_->fontSubstitutes;
    swapped_ = true;
    // The string owns the bytes the record points to. Assigning may move them, so the record's
    // pointer is taken again after each assignment.
    substitutes_ = list;
    p_->fontSubstitutes = substitutes_.data();
  }
  // What the record writes during `write`.
  std::string Written(const std::function<void()>& write) {
    // Takes the bytes added between the two counts. This holds only while the spool buffer is not
    // emptied during the call, since the offset taken before would then mean nothing.
    ULONG from = p_->spoolCount;
    write();
    return std::string(reinterpret_cast<const char*>(p_->spoolBuffer) + from, p_->spoolCount - from);
  }
  DriverPdev* p_ = nullptr;
  DeviceFontTableView view_;
  std::string substitutes_;
  char* keptSubstitutes_ = nullptr;
  bool swapped_ = false;
};

TEST_F(TextOutputUnitTest, MapToSymbolSetCodesOneSymbolSetAtATime) {
  ULONG times = FontNamed("CG Times");
  std::u16string text = u"A\u0416B\u4E00C";
  BYTE out[8] = {};
  WORD set = 0;
  struct Chunk {
    ULONG count;
    WORD set;
  };
  std::vector<Chunk> chunks;
  // Each call codes as many characters as one symbol set can take and returns their number, and
  // the loop goes on from there. The five characters go as 1, 1 and 3.
  for (size_t at = 0; at < text.size();) {
    ULONG n = MapToSymbolSet(p_, out, &set, reinterpret_cast<const WCHAR*>(text.data() + at), ULONG(text.size() - at),
                             times);
    // A count of 0 would leave the loop standing at the same character for ever, so it ends the
    // test.
    ASSERT_GT(n, 0u);
    chunks.push_back({n, set});
    at += n;
  }
  // "A", then the Cyrillic letter, then "B", the character no set holds (byte 0) and "C".
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].set, 629);
  EXPECT_EQ(chunks[1].set, 306);
  EXPECT_EQ(chunks[2].set, 629);
  EXPECT_EQ(chunks[2].count, 3u);
  // Each call writes from the start of the buffer, so it now holds the last chunk only. The length
  // is given because the middle byte is 0 and would end a plain C string.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 3), std::string("B\0C", 3));
  // A run of characters no set holds still codes (nothing printing) and advances.
  std::u16string unheld = u"\u4E00\u4E01";
  EXPECT_EQ(MapToSymbolSet(p_, out, &set, reinterpret_cast<const WCHAR*>(unheld.data()), 2, times), 2u);
  EXPECT_EQ(set, 629);
  // PCL5 writes nothing for them.
  EXPECT_EQ(Written([&] { EmitSymbolSetText(p_, reinterpret_cast<const WCHAR*>(unheld.data()), 2, times); }), "");
}

// A list is a row of name and partner strings, each ended by a zero byte, and an empty name ends
// the whole. The case strings state their lengths because they contain zero bytes. The search
// steps by pairs, compares case, and finds nothing in a list that opens with an empty name.
TEST_F(TextOutputUnitTest, TheSubstitutionListIsWalkedWithinItsPairs) {
  struct Case {
    std::string list;
    const char* name;
    const char* want;
  } cases[] = {
      {std::string("Arial\0Univers\0\0", 15), "Arial", "Univers"},
      {std::string("Times\0CG Times\0Arial\0Univers\0\0", 31), "Arial", "Univers"},
      {std::string("Arial\0Univers\0\0", 15), "arial", nullptr},
      // A name without its partner ends the list.
      {std::string("Times\0CG Times\0Arial\0\0", 23), "Arial", nullptr},
      {std::string("\0Arial\0Univers\0\0", 16), "Arial", nullptr},
  };
  for (const Case& c : cases) {
    UseSubstitutes(c.list);
    const char* got = LookupFontSubstitute(p_, c.name);
    if (c.want)
      EXPECT_STREQ(got, c.want) << c.name;
    else
      EXPECT_EQ(got, nullptr) << c.name;
  }
}

// Both searches return the 1-based font number, or 0 when nothing fits. The style value 0x20
// selects the entry of weight 700 under the same face name.
TEST_F(TextOutputUnitTest, NameAndPanoseSearchesTakeTheStyle) {
  ULONG regular = FontNamed("Univers"), bold = FontNamed("Univers", 700);
  EXPECT_EQ(FindDeviceFontByName(p_, "Univers", 0), regular);
  EXPECT_EQ(FindDeviceFontByName(p_, "Univers", 0x20), bold);
  EXPECT_EQ(FindDeviceFontByName(p_, "univers", 0), 0u);
  const BYTE* panose = EntryData(view_, view_.entries[regular - 1].panose, kPanoseSize);
  ASSERT_TRUE(panose);
  EXPECT_EQ(FindDeviceFontByPanose(p_, 0, 0, panose), regular);
  EXPECT_EQ(FindDeviceFontByPanose(p_, 0, 1, panose), 0u) << "another culture";
  // The pointer found above leads into the font table itself, so the changed PANOSE is made in a
  // copy. Its first byte alone differs, and that is enough to lose the match.
  BYTE decorative[kPanoseSize];
  memcpy(decorative, panose, kPanoseSize);
  decorative[0] = 4;
  EXPECT_EQ(FindDeviceFontByPanose(p_, 0, 0, decorative), 0u);
}

TEST_F(TextOutputUnitTest, ControlCharactersAndUnheldCharactersAreNotPrintedWithADeviceFont) {
  ULONG times = FontNamed("CG Times");
  // The first text is printable although its letters need two symbol sets, because a run can be
  // divided between sets. The tab and the ideograph each make their whole string unprintable.
  Chars plain(u"Text \u0416"), control(u"Tab\there"), unheld(u"\u4E00");
  EXPECT_EQ(CanPrintWithDeviceFont(p_, times, &plain.so), 1);
  EXPECT_EQ(CanPrintWithDeviceFont(p_, times, &control.so), 0);
  EXPECT_EQ(CanPrintWithDeviceFont(p_, times, &unheld.so), 0);
  // A font bound to one symbol set takes 32 to 255 only.
  DeviceFontEntry& e = view_.entries[times - 1];
  // The entry belongs to the table in use, so the character set is kept here and put back once the
  // two checks are done.
  BYTE charSet = e.charSet;
  e.charSet = 0;
  EXPECT_EQ(CanPrintWithDeviceFont(p_, times, &control.so), 0);
  EXPECT_EQ(CanPrintWithDeviceFont(p_, times, &unheld.so), 0);
  e.charSet = charSet;
  STROBJ none{};
  none.cGlyphs = 2;
  EXPECT_EQ(CanPrintWithDeviceFont(p_, times, &none), 0) << "no Unicode text";
}

TEST_F(TextOutputUnitTest, SelectionStringsAndTheirPlaceholders) {
  ULONG times = FontNamed("CG Times"), courier = FontNamed("Courier");
  char buffer[kSelectStringSize];
  // The stored string, cut to the buffer.
  EXPECT_EQ(GetFontSelectString(p_, buffer, 8, kSelectionString, LONG(times - 1), 1200), 1);
  // A buffer of 8 holds seven characters and the closing zero: the escape, "(", "#" and "SYMS".
  EXPECT_STREQ(buffer, std::string("\x1B(#SYMS").c_str());
  // This function takes a 0-based index, so the entry count is the first index out of range. It
  // fails and leaves an empty string rather than the text of the call before.
  EXPECT_EQ(GetFontSelectString(p_, buffer, sizeof buffer, kSelectionString, LONG(view_.count), 1200), 0);
  EXPECT_STREQ(buffer, "");
  // A soft font without a selection string gets one built from its record id, and its use
  // is noted.
  DeviceFontEntry& e = view_.entries[courier - 1];
  // The whole entry is copied because several fields change below. It is restored before the
  // template cases and again after them.
  DeviceFontEntry kept = e;
  e.selectCommand = kAbsentOffset;
  e.recordId = 7;
  e.scalable = 0;
  e.usedInDocument = 0;
  EXPECT_EQ(GetFontSelectString(p_, buffer, sizeof buffer, kSelectionString, LONG(courier - 1), 1200), 1);
  EXPECT_STREQ(buffer, "\x1B(07X");
  EXPECT_EQ(e.usedInDocument, 1);

  // A template without a placeholder, and one whose '#' is no placeholder, go out as they
  // are; "#PITCH" takes the pitch.
  TextRunInfo run{};
  run.deviceFont = TRUE;
  run.fontIndex = courier;
  FONTOBJ* font = dc_->RealizeDeviceFace(Face(u"Courier"), 100);
  e = kept;
  // The face name's offset serves as a selection string, which gives a template known to hold no
  // placeholder.
  DWORD facePlain = view_.entries[courier - 1].faceName;  // "Courier"
  struct Case {
    DWORD select;
    BYTE charSet;
    std::string want;
  } cases[] = {
      {facePlain, 1, "Courier"},
      {kept.selectCommand, 0, "\x1B(#SYMSET\x1B(s0p0s0b4099T\x1B(s#PITCHH"},
      {kept.selectCommand, 1, "\x1B(s0p0s0b4099T\x1B(s10.0H"},
  };
  // The stored template is used twice. With character set 0 it goes out with "#SYMSET" and
  // "#PITCH" still in it; with 1 the symbol-set command is dropped and "#PITCH" becomes 10.0.
  for (const Case& c : cases) {
    e.selectCommand = c.select;
    e.charSet = c.charSet;
    // Clears the record of the font in force, so that each pass selects the same font index
    // afresh.
    p_->selectedDeviceFont = -1;
    EXPECT_EQ(Written([&] { EXPECT_EQ(SelectPclFont(p_, font, nullptr, &run), 1); }), c.want);
  }
  e = kept;
  standin::engine::DeleteFont(font);
}

TEST_F(TextOutputUnitTest, TheHeightRuleRoundsToQuarterPoints) {
  WORD resolution = p_->resolution;
  p_->resolution = 7200;  // one dot a hundredth of a point
  // Results are multiples of 25. 1012 lies 12 above 1000 and falls back, 1013 lies 13 above and
  // goes up to 1025; 1037 and 1038 part in the same way around 1025 and 1050.
  for (auto [dots, want] : std::vector<std::pair<LONG, LONG>>{
           {1000, 1000}, {1012, 1000}, {1013, 1025}, {1037, 1025}, {1038, 1050}}) {
    // The transform scales 2048 font units to the wanted number of dots, which makes the em height
    // equal to the number in the table.
    float s = float(dots) / 2048;
    FONTOBJ* font = standin::engine::RealizeFont(u"Arial", XFORML{s, 0, 0, s, 0, 0});
    EXPECT_EQ(ComputeFontHeight(p_, font, nullptr, 0, nullptr), want) << dots;
    standin::engine::DeleteFont(font);
  }
  // A font of no size has no height or pitch, and is not selected.
  FONTOBJ* none = standin::engine::RealizeFont(u"Arial", XFORML{0, 0, 0, 0, 0, 0});
  // The fourth argument chooses the measure, 0 for the height and 1 for the pitch, and -1 reports
  // that there is none.
  EXPECT_EQ(ComputeFontHeight(p_, none, nullptr, 0, nullptr), -1);
  EXPECT_EQ(ComputeFontHeight(p_, none, nullptr, 1, nullptr), -1);
  TextRunInfo run{};
  EXPECT_EQ(SelectPclFont(p_, none, nullptr, &run), 0);
  standin::engine::DeleteFont(none);
  p_->resolution = resolution;
}

TEST_F(TextOutputUnitTest, TwoUpScalesTheHeightAndThePitch) {
  ULONG times = FontNamed("CG Times"), courier = FontNamed("Courier");
  LONG ph = p_->pageFormat.printableHeight, pw = p_->pageFormat.printableWidth;
  p_->pagesPerSheet = 2;
  // The two ratios differ on purpose of telling them apart: the height must follow 7/10 and the
  // pitch 1/2. Thus 1200 hundredths of a point become about 840, while 10 characters per inch
  // become 20.
  p_->frameHeight = WORD(ph * 7 / 10);
  p_->frameWidth = WORD(pw / 2);
  TextRunInfo run{};
  run.deviceFont = TRUE;
  FONTOBJ* courierFace = dc_->RealizeDeviceFace(Face(u"Courier"), 100);  // 10 characters per inch
  FONTOBJ* font = dc_->RealizeDeviceFace(Face(u"CG Times"), 100);        // 12 points
  char height[16];
  // The expected height is worked out from the frame height after its cut to a whole number, so
  // the result agrees for whatever printable height the page has.
  FormatHundredths(ULONG(EngMulDiv(1200, p_->frameHeight, ph)), height);
  run.fontIndex = times;
  p_->selectedDeviceFont = -1;
  EXPECT_EQ(Written([&] { SelectPclFont(p_, font, nullptr, &run); }),
            std::string("\x1B(s1p0s0b4101T\x1B(s") + height + "V");
  run.fontIndex = courier;
  EXPECT_EQ(Written([&] { SelectPclFont(p_, courierFace, nullptr, &run); }), "\x1B(s0p0s0b4099T\x1B(s20.0H");
  standin::engine::DeleteFont(courierFace);
  p_->pagesPerSheet = 1;
  p_->frameHeight = WORD(ph);
  p_->frameWidth = WORD(pw);
  standin::engine::DeleteFont(font);
}

TEST_F(TextOutputUnitTest, ABig5RunSwitchesTheParsingMethodAroundItsIdeographs) {
  ULONG times = FontNamed("CG Times");
  DeviceFontEntry& e = view_.entries[times - 1];
  BYTE charSet = e.charSet;
  // Character set 136 together with active code page 950 makes the run go out as Big5. Both are
  // shared state and are put back at the end of the test.
  e.charSet = 136;
  UINT codePage = standin::ActiveCodePage();
  standin::SetActiveCodePage(950);
  std::u16string chars = u"A\u4E00\u4E01B\u4E09";
  std::vector<GLYPHPOS> glyphs;
  for (size_t i = 0; i < chars.size(); ++i) glyphs.push_back(GLYPHPOS{HGLYPH(chars[i]), nullptr, {100 + 50 * LONG(i), 200}});
  STROBJ text{};
  text.cGlyphs = ULONG(glyphs.size());
  // With default placement the positions within the run are not sent, so the output below has one
  // cursor move, to 100, 200, and none between characters.
  text.flAccel = SO_FLAG_DEFAULT_PLACEMENT;
  text.pgp = glyphs.data();
  text.pwszOrg = reinterpret_cast<LPWSTR>(chars.data());
  TextRunInfo run{};
  run.accel = text.flAccel;
  run.deviceFont = TRUE;
  run.fontIndex = times;
  FONTOBJ* font = dc_->RealizeDeviceFace(Face(u"CG Times"), 100);
  // An identity text transform, so the glyph positions reach the cursor commands unchanged.
  p_->textXform[0] = p_->textXform[3] = 1;
  p_->textXform[1] = p_->textXform[2] = 0;
  std::string big5;
  ASSERT_TRUE(standin::EncodeCodePage(950, u"\u4E00\u4E01", big5));
  std::string last;
  ASSERT_TRUE(standin::EncodeCodePage(950, u"\u4E09", last));
  std::string written = Written([&] {
    EXPECT_EQ(OutputGlyphRun(p_, text.cGlyphs, text.pgp, font, &text, &run, text.pwszOrg, 1, text.cGlyphs), 1);
  });
  // The two neighbouring ideographs share one switch to method 38. The method returns to 0 before
  // "B" and again after the last ideograph, so no later text is read as double-byte.
  EXPECT_EQ(written, "\x1B*p100X\x1B*p200YA\x1B&t38P" + big5 + "\x1B&t0PB\x1B&t38P" + last + "\x1B&t0P");
  standin::SetActiveCodePage(codePage);
  e.charSet = charSet;
  standin::engine::DeleteFont(font);
}

}  // namespace
}  // namespace zbtest
