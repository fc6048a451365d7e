// The PJL block of the job header: every setting's line with its value, the order of the
// lines, the job information and print-and-hold blocks, the filtering of settings text,
// and the job-control variants.
#include <support/print_job.h>
#include <standin/spooler_store.h>
#include <standin/system.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace zbtest {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;
using Kind = JobItem::Kind;

// Each test fills in the settings record through Settings() and then calls PrintPjl, which creates
// the device, prints and decodes the job. The record outlives a print, so a second PrintPjl in the
// same test sees the earlier changes too; tests that loop over cases replace settings_ first to
// start from a fresh record.
class PjlHeaderTest : public JobTest {
 protected:
  // Prints a one-page document with the current settings and returns its PJL lines.
  std::vector<std::string> PrintPjl(const std::u16string& name = u"Test document") {
    // EXPECT is used because the fatal ASSERT macros only compile in functions that return void.
    // After a failure the function still decodes and returns whatever was written.
    EXPECT_TRUE(Create());
    EXPECT_TRUE(PrintDocument(1, name));
    // Decoding errors are checked here, so a malformed job fails even a test that looks at a
    // single line of it.
    DecodedJob job = Job();
    EXPECT_TRUE(job.errors.empty()) << job.Describe();
    return job.PjlLines();
  }
  // Clears the whole field, then copies at most width - 1 bytes, so the text is cut to fit and a
  // zero byte always follows it. The cut counts bytes, not characters. Pass the sizeof of the
  // array itself; a width of 0 would wrap around in width - 1.
  static void SetString(char* field, size_t width, const std::string& text) {
    memset(field, 0, width);
    memcpy(field, text.data(), std::min(text.size(), width - 1));
  }
};

// One row of the settings table. setup changes a fresh record; present holds whole lines that may
// have others between them, while absent holds prefixes, so "@PJL SET ZMANUALCOLOR" rules out the
// text, graphics and image lines at once.
struct PjlCase {
  const char* name;
  std::function<void(DriverDevmode&)> setup;
  std::vector<std::string> present;  // in this order among the PJL lines
  std::vector<std::string> absent;   // line prefixes that must not occur
};

// Gives write access to one word of the model record. The cases assign rather than OR, which
// replaces the whole word, so bits needed together must be given in one value, as in 0x0041 for
// 0x0040 and 0x0001.
WORD& W(DriverDevmode& d, int n) { return d.priv.pdModel.w[n]; }

// Many lines depend on both a model bit and a setting, so the cases come in pairs that vary one of
// the two. When adding a case, set the model bit even if the line is expected to be absent, or its
// absence proves nothing about the setting.
TEST_F(PjlHeaderTest, EachSettingWritesItsLineWithItsValue) {
  const PjlCase cases[] = {
      {"page protect", [](DriverDevmode& d) { d.priv.pdPageProtect = 1; }, {"@PJL SET PAGEPROTECT = LEGAL"}, {}},
      {"page protect auto", [](DriverDevmode& d) { W(d, 30) = 0x0100; }, {"@PJL SET PAGEPROTECT = AUTO"}, {}},
      {"ret", [](DriverDevmode& d) { d.priv.pdRet = 2; }, {"@PJL SET RET = ON"}, {}},
      {"ret empty", [](DriverDevmode& d) { d.priv.pdRet = 0; }, {}, {"@PJL SET RET"}},
      {"ret on colour model",
       [](DriverDevmode& d) {
         // The same value gives RET = ON in the case above; here only the model bit 0x0008 takes
         // the line away.
         d.priv.pdRet = 2;
         W(d, 30) = 0x0008;
       },
       {},
       {"@PJL SET RET"}},
      {"picture grade",
       [](DriverDevmode& d) {
         W(d, 30) = 0x1000;
         d.priv.pdPictureGrade = 1;
       },
       {"@PJL SET ZPICTUREGRADE = OFF"},
       {}},
      {"small font enhancer",
       [](DriverDevmode& d) {
         W(d, 27) = 0x0400;
         d.priv.pdSmallFontEnhancer = 2;
       },
       {"@PJL SET ZSMALLFONTENHANCER = ON"},
       {}},
      {"image enhance 4",
       [](DriverDevmode& d) {
         // Here 0x0001 brings the enhancement lines, and 0x0040 with the value 4 gives type 4 and
         // the colour extensions line. The next case has 0x0001 alone and the value 1, and expects
         // type 2 without that line.
         W(d, 30) = 0x0041;
         d.priv.pdImageEnhance = 4;
       },
       {"@PJL SET ZIMAGEENHANCE = ON", "@PJL SET ZIMAGEENHANCETYPE = 4", "@PJL SET LPARM : PCL ZCOLOREXTENSIONS = ON"},
       {}},
      {"image enhance 1",
       [](DriverDevmode& d) {
         W(d, 30) = 0x0001;
         d.priv.pdImageEnhance = 1;
       },
       {"@PJL SET ZIMAGEENHANCE = ON", "@PJL SET ZIMAGEENHANCETYPE = 2"},
       {"@PJL SET LPARM : PCL ZCOLOREXTENSIONS"}},
      {"image enhance off", [](DriverDevmode& d) { W(d, 30) = 0x0001; }, {"@PJL SET ZIMAGEENHANCE = OFF"},
       {"@PJL SET ZIMAGEENHANCETYPE"}},
      {"density on a colour model", [](DriverDevmode& d) { W(d, 30) = 0x0008; }, {}, {"@PJL SET DENSITY"}},
      {"density on a colour model with selectable toner", [](DriverDevmode& d) { W(d, 30) = 0x0808; },
       {"@PJL SET DENSITY = 3"}, {}},
      {"economy", [](DriverDevmode& d) { d.priv.pdEconoMode = 2; }, {"@PJL SET ECONOMODE = TONERSAVER"}, {}},
      {"colour economy",
       [](DriverDevmode& d) {
         // Both economy fields are set to show which one counts. With 0x0008 the colour field's 2
         // is written as ON, whereas the same 2 in pdEconoMode gives TONERSAVER in the case above.
         W(d, 30) = 0x0008;
         d.priv.pdColorEconoMode = 2;
         d.priv.pdEconoMode = 3;
       },
       {"@PJL SET ECONOMODE = ON"},
       {"@PJL SET ECONOMODE = DRAFT"}},
      {"trays",
       [](DriverDevmode& d) {
         // The printer variable picks the name and the paper type the value: variable 1 with type
         // 3 gives ZTRAY2PAPERTYPE = CARDSTOCK, variable 5 with type 5 gives ZMANUALPAPERTYPE =
         // LABELS. Tray variables count from 0, so the entry without a bin would have been ZTRAY1
         // and the one without a type ZTRAY3.
         d.priv.pdTrayBins[0] = 1, d.priv.pdTrayPjlVar[0] = 1, d.priv.pdTrayPaperType[0] = 3;
         d.priv.pdTrayBins[1] = 1, d.priv.pdTrayPjlVar[1] = 5, d.priv.pdTrayPaperType[1] = 5;
         d.priv.pdTrayBins[2] = 0, d.priv.pdTrayPjlVar[2] = 0, d.priv.pdTrayPaperType[2] = 1;  // no bin
         d.priv.pdTrayBins[3] = 1, d.priv.pdTrayPjlVar[3] = 2, d.priv.pdTrayPaperType[3] = 0;  // no type
       },
       {"@PJL SET ZTRAY2PAPERTYPE = CARDSTOCK", "@PJL SET ZMANUALPAPERTYPE = LABELS"},
       {"@PJL SET ZTRAY1PAPERTYPE", "@PJL SET ZTRAY3PAPERTYPE"}},
      {"tray variables without a printer variable",
       [](DriverDevmode& d) {
         // All eleven entries have a bin and a paper type, so only the variable can keep a line
         // back. The remainder runs through 6 to 10 twice and starts again at 6 for the last
         // entry, which is then overwritten with 11.
         for (int i = 0; i < 11; ++i) {
           d.priv.pdTrayBins[i] = 1;
           d.priv.pdTrayPjlVar[i] = BYTE(6 + i % 5);  // 6 to 10
           d.priv.pdTrayPaperType[i] = 1;
         }
         d.priv.pdTrayPjlVar[10] = 11;  // beyond the table
       },
       {},
       {"@PJL SET  =", "@PJL SET Z"}},
      {"trays on models without tray types",
       [](DriverDevmode& d) {
         // Bin, variable and type are all usable here, so it is the bit 0x0008 in word 28 that
         // suppresses the line.
         W(d, 28) = 0x0008;
         d.priv.pdTrayBins[0] = 1, d.priv.pdTrayPjlVar[0] = 0, d.priv.pdTrayPaperType[0] = 1;
       },
       {},
       {"@PJL SET ZTRAY1PAPERTYPE"}},
      {"collation",
       [](DriverDevmode& d) {
         W(d, 28) = 0x0004;
         d.pub.dmCollate = 1;
       },
       {"@PJL SET ZCOLLATION = ON"},
       {}},
      {"collation disabled",
       [](DriverDevmode& d) {
         // The model bit is the same as in the case above. Clearing pdCollateEnabled drops the
         // line altogether, which differs from dmCollate = 0, where the line is written as OFF.
         W(d, 28) = 0x0004;
         d.priv.pdCollateEnabled = 0;
       },
       {},
       {"@PJL SET ZCOLLATION"}},
      {"contone model",
       [](DriverDevmode& d) {
         W(d, 30) = 0x0088;
         d.priv.pdColorRegistration = 2;
         d.priv.pdFinishQuality = 3;
         d.priv.pdScreening = 1;
       },
       {"@PJL SET ZCOLORREGISTRATION = HIGHQUALITY", "@PJL SET ZFINISHQUALITY = LOWGLOSS",
        "@PJL SET ZCOLORMODEL = RGB", "@PJL SET ZSCREENING = CONTONE"},
       {"@PJL SET ECONOMODE"}},
      {"manual colour",
       [](DriverDevmode& d) {
         W(d, 30) = 0x0008;
         d.pub.dmColor = DMCOLOR_COLOR;
         // The value 5 selects MANUAL, and with it the three per-object lines appear. The next
         // case uses 4, which gives AUTO, and its pdManualColorText then has no effect.
         d.priv.pdColorCorrection = 5;
         d.priv.pdManualColorText = 1;
         d.priv.pdManualColorGraphics = 3;
         d.priv.pdManualColorImage = 5;
       },
       {"@PJL SET ZCOLORMODEL = RGB", "@PJL SET ZCOLORCORRECTION = MANUAL", "@PJL SET ZMANUALCOLORRGBTEXT = OFF",
        "@PJL SET ZMANUALCOLORRGBGRAPHICS = SRGBDISPLAY", "@PJL SET ZMANUALCOLORRGBIMAGE = DISPLAYREALBLACK"},
       {}},
      {"colour correction",
       [](DriverDevmode& d) {
         W(d, 30) = 0x0008;
         d.priv.pdColorCorrection = 4;
         d.priv.pdManualColorText = 1;
       },
       {"@PJL SET ZCOLORCORRECTION = AUTO"},
       {"@PJL SET ZMANUALCOLOR"}},
      {"screening images only",
       [](DriverDevmode& d) {
         W(d, 30) = 0x0008;
         // With pdColorScreening at 1, the object mode 2 turns the value into IMAGESONLY. The next
         // case keeps the object mode and changes the screening to 3, which is written as IET
         // regardless.
         d.priv.pdColorScreening = 1;
         d.priv.pdObjectMode2 = 2;
       },
       {"@PJL SET ZSCREENING = IMAGESONLY"},
       {}},
      {"screening",
       [](DriverDevmode& d) {
         W(d, 30) = 0x0008;
         d.priv.pdColorScreening = 3;
         d.priv.pdObjectMode2 = 2;
       },
       {"@PJL SET ZSCREENING = IET"},
       {}},
      {"output bin",
       [](DriverDevmode& d) {
         W(d, 28) = 0x0020;
         d.priv.pdOutputBin = 2;
       },
       {"@PJL SET OUTBIN = LOWER"},
       {}},
      {"optional output bin",
       [](DriverDevmode& d) {
         // Combines the output bin bit 0x0020 of the case above with 0x0080, under which bin 3 is
         // written as OPTIONALOUTBIN2.
         W(d, 28) = 0x00A0;
         d.priv.pdOutputBin = 3;
       },
       {"@PJL SET OUTBIN = OPTIONALOUTBIN2"},
       {}},
      {"staple w29",
       [](DriverDevmode& d) {
         // The three staple cases differ in model bits, paper flag and the wording of the value:
         // 0x0001 in word 29 with flag 0x02 gives names such as FRONT, 0x0008 in word 28 with flag
         // 0x04 gives ON, and neither bit with flag 0x08 gives a number, 3 becoming 2.
         W(d, 28) = 0x0010;
         W(d, 29) = 0x0001;
         d.priv.pdPageFormat.paperFlags = 0x02;
         d.priv.pdStaple = 5;
       },
       {"@PJL SET ZSTAPLE = FRONT"},
       {}},
      {"staple w28",
       [](DriverDevmode& d) {
         W(d, 28) = 0x0018;
         d.priv.pdPageFormat.paperFlags = 0x04;
         d.priv.pdStaple = 2;
       },
       {"@PJL SET ZSTAPLE = ON"},
       {}},
      {"staple other models",
       [](DriverDevmode& d) {
         W(d, 28) = 0x0010;
         d.priv.pdPageFormat.paperFlags = 0x08;
         d.priv.pdStaple = 3;
       },
       {"@PJL SET ZSTAPLE = 2"},
       {}},
      {"staple on a paper that cannot be stapled",
       [](DriverDevmode& d) {
         // Model and staple value match the case above. Only the paper flag differs: 0x01 is none
         // of the flags 0x02, 0x04 and 0x08 used by the stapling cases.
         W(d, 28) = 0x0010;
         d.priv.pdPageFormat.paperFlags = 0x01;
         d.priv.pdStaple = 3;
       },
       {},
       {"@PJL SET ZSTAPLE"}},
      {"two-hole punch",
       [](DriverDevmode& d) {
         // The value 3 writes two lines, the punch and its hole mode. The value 2 writes ZPUNCH =
         // ON alone, as the order test below shows, and 1 writes OFF.
         W(d, 28) = 0x2000;
         d.priv.pdHolePunch = 3;
       },
       {"@PJL SET ZPUNCH = ON", "@PJL SET ZHOLEPUNCHMODE = 2HOLE"},
       {}},
      {"punch off",
       [](DriverDevmode& d) {
         W(d, 28) = 0x2000;
         d.priv.pdHolePunch = 1;
       },
       {"@PJL SET ZPUNCH = OFF"},
       {"@PJL SET ZHOLEPUNCHMODE"}},
      {"job offset",
       [](DriverDevmode& d) {
         W(d, 29) = 0x0002;
         d.priv.pdJobOffset = 2;
       },
       {"@PJL SET JOBOFFSET = BETWEENCOPIES"},
       {}},
      {"multi-page print", [](DriverDevmode& d) { W(d, 28) = 0x0400; }, {"@PJL SET ZMULTIPAGEPRINT = OFF"}, {}},
      {"blank pages",
       [](DriverDevmode& d) {
         W(d, 28) = 0x0800;
         d.priv.pdPrintBlankPages = 1;
         d.priv.pdRenderSelect = 0;  // render, rather than record the job for the print processor
       },
       {"@PJL SET ZBLANKPAGES = PRINT"},
       {}},
      {"out-of-range values write no line",
       [](DriverDevmode& d) {
         // The model bits for punch, output bin and job offset are all on, so a missing line is
         // due to its value. The valid output bin 1 is the control: its UPPER line must still come
         // out among the rejected settings.
         W(d, 28) = 0x2020;
         W(d, 29) = 0x0002;
         d.priv.pdPageProtect = 7;
         d.priv.pdDensity = 9;
         d.priv.pdEconoMode = 200;
         d.priv.pdOutputBin = 1;
         d.priv.pdHolePunch = 9;
         d.priv.pdJobOffset = 3;
       },
       {"@PJL SET OUTBIN = UPPER"},
       {"@PJL SET PAGEPROTECT", "@PJL SET DENSITY", "@PJL SET ECONOMODE", "@PJL SET ZPUNCH", "@PJL SET JOBOFFSET"}},
  };
  for (const PjlCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a fresh record, the model bits and values of one case would carry over into the
    // next.
    settings_ = standin::MakeSettingsRecord();
    c.setup(Settings());
    std::vector<std::string> lines = PrintPjl();
    // Index from which the next expected line is searched, one past the last match. After a match
    // at index 4 the search goes on at 5, so a line that comes too early is not found. A missing
    // line leaves the index alone, and the remaining lines are still checked.
    size_t at = 0;
    for (const std::string& expected : c.present) {
      auto it = std::find(lines.begin() + long(at), lines.end(), expected);
      EXPECT_NE(it, lines.end()) << "missing or out of order: " << expected;
      if (it != lines.end()) at = size_t(it - lines.begin()) + 1;
    }
    // compare stops at the end of a line shorter than the prefix, so short lines simply count as
    // different.
    for (const std::string& prefix : c.absent)
      for (const std::string& line : lines) EXPECT_NE(line.compare(0, prefix.size(), prefix), 0) << line;
    // Two spaces in a row betray a line put together with an empty name or value, such as "@PJL
    // SET  = ON".
    for (const std::string& line : lines) EXPECT_EQ(line.find("  "), std::string::npos) << "malformed: " << line;
  }
}

// Turns on many settings in one job and compares the complete list, so an extra line fails the
// test as much as a missing or misplaced one. A new header line with a default value has to be
// added here.
TEST_F(PjlHeaderTest, LinesComeInTheirOrder) {
  W(Settings(), 27) = 0x0400;
  W(Settings(), 28) = 0x3C34;  // collation, staple, output bin, multi-page, blank pages, punch
  W(Settings(), 29) = 0x0002;
  // Bit 0x1000 enables the picture grade line, and 0x0040 with 0x0001 the image enhancement lines.
  // Bit 0x0100 stays clear, so the page protection is written as OFF and not AUTO.
  W(Settings(), 30) = 0x1041;
  DriverDevmode& d = Settings();
  d.priv.pdRet = 1;
  d.priv.pdPictureGrade = 2;
  d.priv.pdSmallFontEnhancer = 1;
  d.priv.pdImageEnhance = 4;
  d.priv.pdEconoMode = 4;
  d.priv.pdTrayBins[0] = 1, d.priv.pdTrayPjlVar[0] = 0, d.priv.pdTrayPaperType[0] = 2;
  d.pub.dmCollate = 0;
  d.priv.pdOutputBin = 1;
  d.priv.pdPageFormat.paperFlags = 0x02;
  d.priv.pdStaple = 1;
  d.priv.pdHolePunch = 2;
  d.priv.pdJobOffset = 1;
  d.priv.pdPrintBlankPages = 1;
  d.priv.pdRenderSelect = 0;
  SetString(d.priv.pdUserId, sizeof d.priv.pdUserId, "alice");
  // Some of these lines, such as density, resolution and timeout, appear without being set above.
  // ENTER LANGUAGE must be last, because the printer leaves PJL at that line and reads what
  // follows as PCL.
  EXPECT_THAT(PrintPjl(), ElementsAre("@PJL COMMENT ZBQRN4DD Version 1.0.0.0 for Windows NT",
                                      "@PJL COMMENT Zembrik Laser", "@PJL SET PAGEPROTECT = OFF",
                                      "@PJL SET RET = OFF", "@PJL SET ZPICTUREGRADE = ON",
                                      "@PJL SET ZSMALLFONTENHANCER = OFF", "@PJL SET ZIMAGEENHANCE = ON",
                                      "@PJL SET ZIMAGEENHANCETYPE = 4", "@PJL SET LPARM : PCL ZCOLOREXTENSIONS = ON",
                                      "@PJL SET DENSITY = 3", "@PJL SET ECONOMODE = ON",
                                      "@PJL SET ZTRAY1PAPERTYPE = ROUGH", "@PJL SET ZCOLLATION = OFF",
                                      "@PJL SET OUTBIN = UPPER", "@PJL SET ZSTAPLE = OFF", "@PJL SET ZPUNCH = ON",
                                      "@PJL SET JOBOFFSET = OFF", "@PJL SET ZMULTIPAGEPRINT = OFF",
                                      "@PJL SET LPARM : PCL ZFONTCOMPATIBILITY = PCL5", "@PJL SET ZBLANKPAGES = PRINT",
                                      "@PJL ZJOBINFO USERID = \"alice\" HOSTID = \"\"", "@PJL SET RESOLUTION = 600",
                                      "@PJL SET TIMEOUT=0", "@PJL ENTER LANGUAGE=PCL"));
}

// The table above expects no density line for the same model word 0x0008. Here only the printer's
// name is different, so the name alone must bring the line back.
TEST_F(PjlHeaderTest, DensityFollowsTheNamedModelsOnColourModels) {
  standin::spooler::Printer q360;
  q360.name = "Zembrik Q360";
  q360.driver = "Zembrik Laser";
  q360.port = "LPT1:";
  ASSERT_TRUE(standin::spooler::AddPrinter(q360));
  // Must be set before PrintPjl, which creates the device.
  printer_ = q360.name;
  W(Settings(), 30) = 0x0008;
  EXPECT_THAT(PrintPjl(), Contains("@PJL SET DENSITY = 3"));
}

TEST_F(PjlHeaderTest, JobInformationCarriesUserHostAndAccount) {
  DriverDevmode& d = Settings();
  SetString(d.priv.pdUserId, sizeof d.priv.pdUserId, "alice");
  SetString(d.priv.pdHostId, sizeof d.priv.pdHostId, "WS-17");
  EXPECT_THAT(PrintPjl(), Contains("@PJL ZJOBINFO USERID = \"alice\" HOSTID = \"WS-17\""));
  // The second print reuses the record, so user and host stay as they were and only the account
  // number is added, in front of them.
  d.priv.pdAccounting = 1;
  SetString(d.priv.pdAccountNumber, sizeof d.priv.pdAccountNumber, "4711");
  EXPECT_THAT(PrintPjl(), Contains("@PJL ZJOBINFO ACCOUNTNUMBER = \"4711\" USERID = \"alice\" HOSTID = \"WS-17\""));
}

// Settings text cannot end the PJL line, leave its quotes, or smuggle in PJL or PCL.
TEST_F(PjlHeaderTest, SettingsTextCannotInjectCommands) {
  DriverDevmode& d = Settings();
  // Quotes and control characters each become one asterisk, so the length stays the same, while
  // the tab is kept. The literal is split after \x1B because E is a hexadecimal digit and would
  // otherwise be read as part of the escape.
  SetString(d.priv.pdUserId, sizeof d.priv.pdUserId, "a\"\n@PJL SET X=1\x1B" "E\tz");
  SetString(d.priv.pdHostId, sizeof d.priv.pdHostId, "h\r\n");
  // Held jobs are enabled so that the user name and the document name reach the header as well,
  // each through its own line.
  W(d, 30) = 0x0400;
  d.priv.pdHoldType = 3;
  SetString(d.priv.pdHoldUserName, sizeof d.priv.pdHoldUserName, "bob\"\n@PJL");
  std::vector<std::string> lines = PrintPjl(u"Q3 \"final\"\n@PJL SET Y=2\x1B" u"E");
  EXPECT_THAT(lines, Contains("@PJL ZJOBINFO USERID = \"a**@PJL SET X=1*E\tz\" HOSTID = \"h**\""));
  EXPECT_THAT(lines, Contains("@PJL SET USERNAME = \"bob**@PJL\""));
  EXPECT_THAT(lines, Contains("@PJL SET JOBNAME = \"Q3 *final**@PJL SET Y=2*E\""));
  // The stray commands may appear inside quotes but not at the start of a line; 10 is the length
  // of "@PJL SET X".
  for (const std::string& line : lines) {
    EXPECT_NE(line.compare(0, 10, "@PJL SET X"), 0);
    EXPECT_NE(line.compare(0, 10, "@PJL SET Y"), 0);
  }
  // No reset but the job's own two.
  std::vector<std::string> pcl = Job().PclTexts();
  // "E" is the PCL reset without its escape character. The job sends one at each end, so a third
  // would mean that an escape from the settings text got through.
  EXPECT_EQ(std::count(pcl.begin(), pcl.end(), "E"), 2);
  EXPECT_EQ(pcl.front(), "E");
  EXPECT_EQ(pcl.back(), "E");
}

TEST_F(PjlHeaderTest, DoubleByteCodePagesSendTextAsUtf8WithinItsField) {
  standin::SetActiveCodePage(932);
  DriverDevmode& d = Settings();
  W(d, 30) = 0x0400;
  d.priv.pdHoldType = 1;
  // Twelve kanji in Shift JIS fill the 24 bytes of the user name; in UTF-8 only eight of
  // them fit in its 25-byte buffer.
  std::string sjis, utf8;
  // Eight characters of three bytes make 24, which leaves one byte of the 25 for the terminator.
  // All twelve would need 36.
  for (int i = 0; i < 12; ++i) {
    sjis += "\x8E\x52";  // U+5C71
    if (i < 8) utf8 += "\xE5\xB1\xB1";
  }
  SetString(d.priv.pdHoldUserName, sizeof d.priv.pdHoldUserName, sjis);
  SetString(d.priv.pdUserId, sizeof d.priv.pdUserId, "\x8E\x52\x93\x63");  // U+5C71 U+7530
  // The document name starts out as UTF-16 and the two settings as Shift JIS, yet all three must
  // arrive as UTF-8.
  std::vector<std::string> lines = PrintPjl(u"\u5831\u544A");
  EXPECT_THAT(lines, Contains("@PJL SET USERNAME = \"" + utf8 + "\""));
  EXPECT_THAT(lines, Contains("@PJL ZJOBINFO USERID = \"\xE5\xB1\xB1\xE7\x94\xB0\" HOSTID = \"\""));
  EXPECT_THAT(lines, Contains("@PJL SET JOBNAME = \"\xE5\xA0\xB1\xE5\x91\x8A\""));
}

TEST_F(PjlHeaderTest, WesternTextGoesToThePrintersCodePage) {
  DriverDevmode& d = Settings();
  SetString(d.priv.pdUserId, sizeof d.priv.pdUserId, "Ren\xE9");  // é in code page 1252
  EXPECT_THAT(PrintPjl(), Contains("@PJL ZJOBINFO USERID = \"Ren\x82\" HOSTID = \"\""));  // code page 850
}

// One row of the hold table. The quantity line is expected only for more than one copy, and
// duplicate only shows with hold type 2, where 0 is written as DELETE and 1 as SAVE.
struct HoldCase {
  BYTE holdType;
  SHORT copies;
  BYTE duplicate;
  std::vector<std::string> lines;  // the print-and-hold block
};

TEST_F(PjlHeaderTest, PrintAndHoldBlockByHoldType) {
  const HoldCase cases[] = {
      {1, 1, 0, {"@PJL SET HOLD = PROOF", "@PJL SET USERNAME = \"bob\"", "@PJL SET JOBNAME = \"Report\""}},
      {2, 3, 0, {"@PJL SET QTY = 3", "@PJL SET HOLD = ON", "@PJL SET HOLDTYPE = PRIVATE",
                 "@PJL SET HOLDKEY = \"1234\"", "@PJL SET ZDUPLICATEHELDJOBS = DELETE",
                 "@PJL SET USERNAME = \"bob\"", "@PJL SET JOBNAME = \"Report\""}},
      {2, 1, 1, {"@PJL SET HOLD = ON", "@PJL SET HOLDTYPE = PRIVATE", "@PJL SET HOLDKEY = \"1234\"",
                 "@PJL SET ZDUPLICATEHELDJOBS = SAVE", "@PJL SET USERNAME = \"bob\"",
                 "@PJL SET JOBNAME = \"Report\""}},
      {3, 1, 0, {"@PJL SET HOLD = STORE", "@PJL SET USERNAME = \"bob\"", "@PJL SET JOBNAME = \"Report\""}},
      {4, 2, 0, {"@PJL SET QTY = 2", "@PJL SET HOLD = ON", "@PJL SET HOLDTYPE = PUBLIC",
                 "@PJL SET USERNAME = \"bob\"", "@PJL SET JOBNAME = \"Report\""}},
  };
  for (const HoldCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "hold type " << int(c.holdType));
    settings_ = standin::MakeSettingsRecord();
    DriverDevmode& d = Settings();
    // Hold type 4 is tested with its own model bit, 0x2000; the other types use 0x0400.
    W(d, 30) = c.holdType == 4 ? 0x2000 : 0x0400;
    d.priv.pdHoldType = c.holdType;
    d.pub.dmCopies = c.copies;
    d.priv.pdDuplicateHeldJobs = c.duplicate;
    SetString(d.priv.pdHoldUserName, sizeof d.priv.pdHoldUserName, "bob");
    // The PIN is set for every hold type, which shows that only type 2 sends it as HOLDKEY.
    SetString(d.priv.pdHoldPin, sizeof d.priv.pdHoldPin, "1234");
    std::vector<std::string> lines = PrintPjl(u"Report");
    // The block is located by its first line, and from there its lines must follow one another
    // without gaps, unlike in the settings table.
    auto first = std::find(lines.begin(), lines.end(), c.lines.front());
    ASSERT_NE(first, lines.end());
    // The min keeps the range inside the list when the header ends early; the shorter result then
    // fails the comparison.
    EXPECT_EQ(std::vector<std::string>(first, first + long(std::min<size_t>(c.lines.size(), size_t(lines.end() - first)))),
              c.lines);
  }
}

// Takes away one condition at a time: first the model bit with a hold type and a good PIN in
// place, then the hold type with the bit set. The second check looks for an empty user name
// because none is set here.
TEST_F(PjlHeaderTest, NoHoldBlockWithoutHoldTypeOrHoldModel) {
  DriverDevmode& d = Settings();
  d.priv.pdHoldType = 2;
  SetString(d.priv.pdHoldPin, sizeof d.priv.pdHoldPin, "1234");
  EXPECT_THAT(PrintPjl(), Not(Contains("@PJL SET HOLD = ON")));  // model without held jobs
  W(d, 30) = 0x0400;
  d.priv.pdHoldType = 0;
  EXPECT_THAT(PrintPjl(), Not(Contains("@PJL SET USERNAME = \"\"")));
}

// A confidential job is held under a PIN of digits; anything else is refused at the
// document start rather than sent unprotected or with a key the printer cannot take.
TEST_F(PjlHeaderTest, ConfidentialJobWithoutAUsablePinIsRefused) {
  // Covers an empty PIN, a letter, a space and a quote, the last of which would also end the
  // quoted value early.
  for (const char* pin : {"", "12a4", "12 4", "1\"34"}) {
    SCOPED_TRACE(pin);
    settings_ = standin::MakeSettingsRecord();
    DriverDevmode& d = Settings();
    W(d, 30) = 0x0400;
    d.priv.pdHoldType = 2;
    SetString(d.priv.pdHoldPin, sizeof d.priv.pdHoldPin, pin);
    ASSERT_TRUE(Create());
    EXPECT_FALSE(dc_->StartDoc(u"Secret"));
    // The error is read before EndDoc, so it is the one StartDoc left. EndDoc is still called, and
    // even then not a single byte may have been written.
    EXPECT_EQ(standin::LastError(), ERROR_INVALID_PARAMETER);
    dc_->EndDoc();
    EXPECT_TRUE(JobBytes().empty());
  }
  // A single digit is enough, and leading zeros must survive, so the PIN is handled as text and
  // not as a number.
  for (const char* pin : {"7", "0042"}) {
    settings_ = standin::MakeSettingsRecord();
    DriverDevmode& d = Settings();
    W(d, 30) = 0x0400;
    d.priv.pdHoldType = 2;
    SetString(d.priv.pdHoldPin, sizeof d.priv.pdHoldPin, pin);
    EXPECT_THAT(PrintPjl(), Contains("@PJL SET HOLDKEY = \"" + std::string(pin) + "\""));
  }
}

// With 0x0040 the comments and the settings lines are left out, but resolution, timeout and the
// language switch remain, and the PCL part starts and ends as usual.
TEST_F(PjlHeaderTest, JobControlWithoutPjlStillEntersTheLanguage) {
  Settings().priv.pdJobControl = 0x0040;
  ASSERT_TRUE(PrintDocument());
  DecodedJob job = Job();
  ASSERT_TRUE(job.errors.empty()) << job.Describe();
  EXPECT_THAT(job.PjlLines(), ElementsAre("@PJL SET RESOLUTION = 600", "@PJL SET TIMEOUT=0", "@PJL ENTER LANGUAGE=PCL"));
  EXPECT_EQ(job.items.front().kind, Kind::kPjl);
  EXPECT_EQ(job.items.front().offset, 0u);
  std::vector<std::string> pcl = job.PclTexts();
  // Guards the range of three below and makes sure that the closing reset is a separate command
  // after them.
  ASSERT_GE(pcl.size(), 4u);
  EXPECT_THAT(std::vector<std::string>(pcl.begin(), pcl.begin() + 3), ElementsAre("E", "&u600D", "*t600R"));
  EXPECT_EQ(pcl.back(), "E");
  EXPECT_EQ(job.items.back().kind, Kind::kUel);
}

TEST_F(PjlHeaderTest, JobControlSequenceReplacesTheHeader) {
  Settings().priv.pdJobControl = 0x0002;
  ASSERT_TRUE(PrintDocument());
  std::vector<BYTE> bytes = JobBytes();
  // The lengths are spelled out because the second sequence contains zero bytes. Built without the
  // 8, the string would end after its first four bytes and the comparison would cover less.
  std::string expected = std::string("\x1B%-12345X", 9) + std::string("\x1B\x5B\x4B\x03\x00\x00\x31\x02", 8);
  ASSERT_GE(bytes.size(), expected.size());
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + long(expected.size())), expected);
  DecodedJob job = Job();
  EXPECT_TRUE(job.PjlLines().empty());
  // Even without any PJL line, the job still closes with the exit sequence.
  EXPECT_EQ(job.items.back().kind, Kind::kUel);
}

}  // namespace
}  // namespace zbtest
