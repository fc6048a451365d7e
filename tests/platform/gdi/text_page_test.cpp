// The text page of the main job's test document printed through a printer device context
// of the real driver in PCL5, the job decoded character by character: each line in its
// device face, the turned lines in their print directions, the clipped line without its
// ends, the underline, Cyrillic and Greek in their symbol sets, and the TrueType line in
// the device face FontSubstitutes pairs it with.
#include "gdi_fixture.h"

#include "platform/host/test_document.h"
#include "support/job_decoder.h"

#include <standin/settings_record.h>
#include <standin/spooler_store.h>
#include <standin/system.h>
#include <win/spooler_types.h>

#include <gmock/gmock.h>

#include <cstring>

namespace zbtest {
namespace {

class TextPageTest : public DriverTest {
 protected:
  void Print() {
    const char* pair = standin::kTextPageSubstitutes;
    ASSERT_TRUE(standin::spooler::SetData(printer_, "FontSubstitutes", REG_BINARY, pair, DWORD(strlen(pair))));
    standin::SettingsRecordOptions options;
    options.language = kLanguagePcl5;
    std::vector<BYTE> record = standin::MakeSettingsRecord(options);
    AsDevmode(record)->priv.pdRenderSelect = 0;
    DWORD job = PrintOnePage(printer_, AsDevmode(record), standin::DrawTextPage);
    ASSERT_TRUE(job);
    standin::gdi::ReleaseModules();
    job_ = DecodeJob(standin::spooler::JobData(job));
    ASSERT_TRUE(job_.errors.empty()) << job_.Describe();
    chars_ = PrintedText(job_);
  }
  const PrintedChar* First(const std::u16string& start) const {
    std::u16string s = PrintedString(chars_);
    size_t at = s.find(start);
    return at == std::u16string::npos ? nullptr : &chars_[at];
  }
  DecodedJob job_;
  std::vector<PrintedChar> chars_;
};

TEST_F(TextPageTest, EachLineInItsFaceDirectionAndSymbolSet) {
  Print();
  std::u16string all = PrintedString(chars_);
  for (const char16_t* line : {u"CG Times (W1), 18 points", u"Courier (W1), 10 points: fixed pitch",
                               u"CG Times (W1), underlined", u"DejaVu Sans, printed with Univers"})
    EXPECT_NE(all.find(line), std::u16string::npos) << standin::WideToUtf8(line);
  struct Face {
    const char16_t* start;
    const char* typeface;
    int direction;
  } faces[] = {{u"CG Times (W1), 18", "4101", 0},     {u"Courier (W1), 14", "4099", 0},
               {u"Univers (W1), 90", "4148", 90},     {u"Univers (W1), 180", "4148", 180},
               {u"Univers (W1), 270", "4148", 270},   {u"DejaVu Sans", "4148", 0}};
  for (const Face& f : faces) {
    const PrintedChar* c = First(f.start);
    ASSERT_TRUE(c) << standin::WideToUtf8(f.start);
    EXPECT_EQ(c->font.typeface, f.typeface) << standin::WideToUtf8(f.start);
    EXPECT_EQ(c->direction, f.direction) << standin::WideToUtf8(f.start);
  }
  // The clipped line lost its first characters and its end.
  EXPECT_EQ(all.find(u"CG Times (W1), clipped"), std::u16string::npos);
  EXPECT_EQ(all.find(u"of this line"), std::u16string::npos);
  EXPECT_NE(all.find(u"clipped at"), std::u16string::npos);
  // Cyrillic and Greek each in their own symbol set.
  const PrintedChar* cyrillic = First(u"\u0420\u0443\u0441");
  const PrintedChar* greek = First(u"\u0395\u03BB");
  ASSERT_TRUE(cyrillic && greek);
  EXPECT_EQ(cyrillic->symbolSet, "9R");
  EXPECT_EQ(greek->symbolSet, "9G");
  // The underline is a rectangle under its line.
  EXPECT_THAT(job_.HpglCommands(), ::testing::Contains(::testing::Field(&HpglCommand::mnemonic, "RR")));
}

}  // namespace
}  // namespace zbtest
