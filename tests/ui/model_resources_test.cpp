// Model resources of the loaded library: resource copies, model records, the model of a
// driver through the driver INI file, and the per-program ALIAS overrides.
#include "ui_test.h"

#include <win/messagebox.h>
#include <win/spooler_types.h>

#include <standin/spooler_store.h>
#include <standin/system.h>
#include <ui/front/driver_ini.h>
#include <ui/settings/model_resources.h>
#include <ui/settings/model_tables.h>
#include <win/profile.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class ModelResourceTest : public zbtest::UiTest {};

TEST_F(ModelResourceTest, CopiesAtMostTheMaximumAndReportsTheSize) {
  EXPECT_EQ(LoadModelResource(library_, kResolutionTableType, 1, nullptr, 0), 48);
  BYTE buffer[16];
  memset(buffer, 0xEE, sizeof buffer);
  EXPECT_EQ(LoadModelResource(library_, kResolutionTableType, 1, buffer, 10), 10);
  EXPECT_EQ(buffer[10], 0xEE);
  WORD firstDpi;
  memcpy(&firstDpi, buffer + 8, 2);
  EXPECT_EQ(firstDpi, 600);
  ResolutionTable whole;
  EXPECT_EQ(LoadModelResource(library_, kResolutionTableType, 1, &whole, 200), 48);
  EXPECT_EQ(LoadModelResource(library_, kResolutionTableType, 99, buffer, 16), 0);
  EXPECT_EQ(LoadModelResource(library_, 999, 1, nullptr, 0), 0);
}

TEST_F(ModelResourceTest, LoadsModelRecordsByIndex) {
  ModelRecord record;
  ASSERT_EQ(LoadModelRecord(&record, 1, library_), 1);
  EXPECT_STREQ(record.name, "Zembrik XL 4500");
  EXPECT_EQ(record.w[kMwMemory], 16);
  EXPECT_EQ(record.w[kMwFamily], 44);
  EXPECT_EQ(LoadModelRecord(&record, 6, library_), 0);  // the list has six models
  EXPECT_EQ(LoadModelRecord(&record, -1, library_), 0);
}

TEST_F(ModelResourceTest, FindsTheModelOfADriver) {
  // Without a section for the driver, its own name is the model name.
  EXPECT_EQ(FindModelIndex(library_, "Zembrik XL 4500"), 1);
  EXPECT_EQ(FindModelIndex(library_, "ZEMBRIK jp 2400"), 5);
  EXPECT_EQ(FindModelIndex(library_, "Zembrik Laser"), -1);
  WritePrivateProfileStringA("Zembrik Laser", "Model", "zembrik gt 300", kDriverIniFile);
  EXPECT_EQ(FindModelIndex(library_, "Zembrik Laser"), 2);
  WritePrivateProfileStringA("Zembrik Laser", "Model", "Zembrik XL 9999", kDriverIniFile);
  EXPECT_EQ(FindModelIndex(library_, "Zembrik Laser"), -1);
}

// GetAliasValue reads the running program's name, so each case runs the probe program
// installed in the machine under the program name wanted.
class AliasTest : public zbtest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    AddUiPrinter("Office", "Zembrik XL 4500");
  }
  void SetAlias(const std::string& text) {
    standin::spooler::SetData("Office", "ALIAS", REG_BINARY, text.data(), text.size());
  }
  int Run(const std::string& program, const char* key, int current, int trigger) {
    std::string target = standin::MapPath(std::string_view("C:\\Program Files\\Apps\\" + program));
    fs::create_directories(fs::path(target).parent_path());
    fs::copy_file(zbtest::BinDir() + "/alias_probe", target, fs::copy_options::overwrite_existing);
    std::string command = "'" + target + "' '" + root_ + "' Office " + key + " " + std::to_string(current) + " " +
                          std::to_string(trigger);
    FILE* out = popen(command.c_str(), "r");
    int value = -1;
    if (!out || fscanf(out, "%d", &value) != 1) value = -1;
    if (out) pclose(out);
    return value;
  }
};

TEST_F(AliasTest, TheEntryOfTheRunningProgramOverridesTheTriggerValue) {
  SetAlias("WORD!GraphicMode=1;REPORT!GraphicMode=2!MetaSpool=1;");
  EXPECT_EQ(Run("report.exe", "GraphicMode", 6, 6), 2);
  EXPECT_EQ(Run("Report.EXE", "MetaSpool", 2, 2), 1);
  EXPECT_EQ(Run("report.exe", "graphicmode", 6, 6), 6);  // keys are case-sensitive
  EXPECT_EQ(Run("report.exe", "GraphicMode", 1, 6), 1);  // not the trigger value: not read
  EXPECT_EQ(Run("reports.exe", "GraphicMode", 6, 6), 6);
  // A program whose name is the start of another's does not take that one's entry.
  EXPECT_EQ(Run("rep.exe", "GraphicMode", 6, 6), 6);
  EXPECT_EQ(Run("word.exe", "GraphicMode", 6, 6), 1);
}

TEST_F(AliasTest, LaterMatchesWinAndTheScanStaysInsideTheValue) {
  SetAlias("REPORT!GraphicMode=2;REPORT!GraphicMode=259");  // no final semicolon; 259 keeps its low byte
  EXPECT_EQ(Run("report.exe", "GraphicMode", 6, 6), 3);
  SetAlias("REPORT!GraphicModeX=4!GraphicMode");
  EXPECT_EQ(Run("report.exe", "GraphicMode", 6, 6), 6);
  SetAlias("");
  EXPECT_EQ(Run("report.exe", "GraphicMode", 6, 6), 6);
}

TEST_F(AliasTest, AKeyMatchesOnlyWhole) {
  // Longer keys that begin with the key would give 5 and 2 if read as the key.
  SetAlias("REPORT!GraphicMode=3!GraphicModeX5!GraphicMode12;");
  EXPECT_EQ(Run("report.exe", "GraphicMode", 6, 6), 3);
}

}  // namespace
