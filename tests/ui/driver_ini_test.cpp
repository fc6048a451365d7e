// The driver INI file kept up to date from its template.
#include "ui_test.h"

#include <win/messagebox.h>
#include <win/spooler_types.h>

#include <standin/messagebox.h>
#include <standin/system.h>
#include <ui/front/driver_ini.h>
#include <ui/settings/model_resources.h>
#include <win/profile.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Runs UpdateDriverIni against a template in the driver folder and reads the result back from the
// INI file in the Windows folder. A test plants a template with WriteTemplate, or keeps the
// shipped one, seeds entries through the profile calls, runs the update and then checks single
// values, the whole file text or the recorded message boxes. The stamp that a completed update
// leaves in the ZBQRN4DD section decides whether a later run does any work, so entries have to be
// seeded before the run they are meant for.
class DriverIniTest : public zbtest::UiTest {
 protected:
  std::string Value(const char* section, const char* key) {
    char buffer[256];
    // A missing key, section or file reads as "(none)", so a test can tell an absent entry from an
    // empty one.
    GetPrivateProfileStringA(section, key, "(none)", buffer, sizeof buffer, kDriverIniFile);
    return buffer;
  }
  std::string TemplatePath() {
    return standin::MapPath(std::string_view(std::string(standin::kDriverFolder) + "\\ZBQRN4D$.INI"));
  }
  void WriteTemplate(const std::string& text) { WriteMachineFile(std::string(standin::kDriverFolder) + "\\ZBQRN4D$.INI", text); }
  std::string IniText() { return ReadMachineFile("C:\\WINDOWS\\ZBQRN4DD.INI"); }
};

TEST_F(DriverIniTest, TheShippedTemplateMapsDriverNamesToModels) {
  // No model is found under this name until the update has written its Model entry; the same
  // lookup gives 0 afterwards.
  EXPECT_EQ(FindModelIndex(library_, "Zembrik Laser"), -1);
  EXPECT_EQ(UpdateDriverIni(u"Office", nullptr), 1);
  EXPECT_EQ(Value("Zembrik Laser", "Model"), "Zembrik ML 1200");
  EXPECT_EQ(Value("ZBQRN4DD", "ZBQRN4DA"), "100");
  EXPECT_EQ(FindModelIndex(library_, "Zembrik Laser"), 0);
  EXPECT_EQ(FindModelIndex(library_, "Zembrik JP 2400 (Kanji)"), 5);

  // With the stamp equal to the template's version nothing is written.
  WritePrivateProfileStringA("Zembrik Laser", "Model", "Zembrik GT 300", kDriverIniFile);
  // The snapshot is taken after the Model entry was altered by hand, so a second update that ran
  // the template again would put the old model back and change the text.
  std::string before = IniText();
  EXPECT_EQ(UpdateDriverIni(u"Office", nullptr), 1);
  EXPECT_EQ(IniText(), before);
  EXPECT_TRUE(standin::RecordedMessageBoxes().empty());
}

TEST_F(DriverIniTest, AMissingTemplateChangesNothing) {
  fs::remove(TemplatePath());
  // The call still reports success, and it does not even create the INI file.
  EXPECT_EQ(UpdateDriverIni(u"Office", nullptr), 1);
  EXPECT_FALSE(fs::exists(standin::MapPath(std::string_view("C:\\WINDOWS\\ZBQRN4DD.INI"))));
}

TEST_F(DriverIniTest, TestsAndActionsOfTheUpdateCommands) {
  // The first character of a command is its separator, so | and # both work. A REPLACE with the
  // key * copies the whole section named after file and section, here a and b into S6.
  WriteTemplate(
      "[ZBQRN4DD]\ntag=T\nver=2\n"
      "[UpdateControl]\n"
      "|EXIST|0|ZBQRN4DD.INI|S1|k=written when absent\n"
      "|EXIST|0|ZBQRN4DD.INI|S2|present=not written\n"
      "#NOTEXIST#0#ZBQRN4DD.INI#S2#present#REMOVE#0#ZBQRN4DD.INI#S3#*=\n"
      "|NOTEXIST|0|ZBQRN4DD.INI|S4|missing|REMOVE|0|ZBQRN4DD.INI|S5|*=\n"
      "|REPLACE|0|ZBQRN4DD.INI|S6|*=ignored\n"
      "|REMOVE|0|ZBQRN4DD.INI|S2|gone=\n"
      "[ZBQRN4DD.INI|S6]\na=1\nb=2\n"
      "[AdditionalFonts]\nF1=FONTS\\A.SFP\n");
  // These entries must exist before the update: S2 present decides the tests on it, while gone, S3
  // and S5 are what the REMOVE commands may delete.
  WritePrivateProfileStringA("S2", "present", "1", kDriverIniFile);
  WritePrivateProfileStringA("S2", "gone", "1", kDriverIniFile);
  WritePrivateProfileStringA("S3", "a", "1", kDriverIniFile);
  WritePrivateProfileStringA("S5", "a", "1", kDriverIniFile);
  ASSERT_EQ(UpdateDriverIni(u"Office", nullptr), 1);
  EXPECT_EQ(Value("S1", "k"), "written when absent");
  EXPECT_EQ(Value("S2", "present"), "1");
  EXPECT_EQ(Value("S3", "a"), "(none)");  // tested entry present: section removed
  EXPECT_EQ(Value("S5", "a"), "1");       // tested entry absent: key skipped
  EXPECT_EQ(Value("S6", "a"), "1");
  EXPECT_EQ(Value("S6", "b"), "2");
  EXPECT_EQ(Value("S2", "gone"), "(none)");
  // The template gives a path relative to the driver folder, and the update stores it with that
  // folder in front.
  EXPECT_EQ(Value("AdditionalFonts", "F1"), std::string(standin::kDriverFolder) + "\\FONTS\\A.SFP");
  // The tag value names the stamp's key and ver gives its value, so tag=T and ver=2 end up as T=2.
  EXPECT_EQ(Value("ZBQRN4DD", "T"), "2");
}

TEST_F(DriverIniTest, AMalformedCommandShowsTheErrorBoxAndLeavesTheStamp) {
  // The valid REPLACE stands before the unknown COPY, which shows that earlier commands are not
  // rolled back when a later one fails.
  WriteTemplate("[ZBQRN4DD]\ntag=T\nver=3\n[UpdateControl]\n|REPLACE|0|ZBQRN4DD.INI|S1|k=1\n|COPY|0|F|S|K=x\n");
  EXPECT_EQ(UpdateDriverIni(u"Office", nullptr), 0);
  auto boxes = standin::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Failed to update initialization files.");
  EXPECT_EQ(boxes[0].caption, "Office");
  EXPECT_EQ(boxes[0].type, UINT(MB_ICONEXCLAMATION));
  EXPECT_EQ(Value("S1", "k"), "1");  // done before the bad key
  EXPECT_EQ(Value("ZBQRN4DD", "T"), "(none)");

  // An UpdateControl section without commands counts as a failure too. The box count is 2 because
  // the first box is still recorded.
  WriteTemplate("[ZBQRN4DD]\ntag=T\nver=3\n[UpdateControl]\n");
  EXPECT_EQ(UpdateDriverIni(u"Office", nullptr), 0);
  EXPECT_EQ(standin::RecordedMessageBoxes().size(), 2u);
}

}  // namespace
