// The family's settings tree with the engine's stand-in beside the interface library,
// both sheets opened through the spooler with the common property-sheet library and
// driven by an input script: the engine's page runs its script's commands, OK commits
// through the tree, and the settings reach the printer. Pictures of the pages are kept
// where ZB_PICTURES says.
#include "engine_fixture.h"

#include <standin/input_script.h>
#include <standin/window.h>
#include <win/document_properties.h>

#include <cstdlib>
#include <filesystem>

namespace {

// A global, because a timer procedure gets no pointer of the caller's through which the file name
// could be passed.
std::string g_picture;
void CALLBACK Picture(HWND, UINT, UINT_PTR timer, DWORD) {
  // Windows timers repeat until they are killed, so this one is ended on its first call and a
  // single picture is taken.
  KillTimer(nullptr, timer);
  if (!g_picture.empty()) standin::SaveWindowPng(GetActiveWindow(), g_picture);
}

class EngineSheetsTest : public zbtest::EngineFixture {
 protected:
  // Uses the family's own tree instead of one written by the test. Files already under the same
  // names are removed first, so that the installed copies are the ones the engine finds.
  void SetUp() override {
    EngineFixture::SetUp();
    for (const char* file : {"ZBQRN4DA.XML", "ZBQRN4DA.RES"}) std::filesystem::remove(standin::MapPath(std::string_view(DriverFile(file))));
    InstallDriverFile("ZBQRN4DA.XML");
    InstallDriverFile("ZBQRN4DA.RES");
    InstallDriverFile("ZBQRN4PU.DLL");
    InstallDriverFile("ZBQRN4TE.DLL");
  }
  void TearDown() override {
    // The script is dropped and the windows are counted before the base class tears down, so a
    // sheet left open is reported by the test that left it.
    standin::ClearInputScript();
    EXPECT_EQ(standin::LiveWindows(), 0u);
    EngineFixture::TearDown();
  }
  // Must be called before the sheet opens, since the sheet's call does not return until OK. The
  // timer fires after 50 ms in the sheet's message loop, inside the script's wait of 100 ms. The
  // leading :: is needed because this method hides the timer procedure of the same name.
  void Picture(const std::string& name) {
    const char* pictures = std::getenv("ZB_PICTURES");
    g_picture = (pictures ? std::string(pictures) : root_) + "/" + name + ".png";
    SetTimer(nullptr, 0, 50, ::Picture);
  }
  // Every load of the tree's coded nodes was one the interface library takes.
  void ExpectEveryLoadTaken() {
    // A journal line reads request, code, operation, path and answer, so |0| picks out the loads.
    // A load may answer 1 for having nothing to give; just the invalid-argument answer means that
    // the library does not know the request.
    for (const std::string& line : Journal())
      if (line.rfind("request|", 0) == 0 && line.find("|0|") != std::string::npos)
        EXPECT_EQ(line.find("0x80070057"), std::string::npos) << line;
  }
};

TEST_F(EngineSheetsTest, TheDocumentSheetRunsItsScriptAndCommitsOnOk) {
  // The commands run in this order for a reason: the watermark has to be added before its node 1
  // exists and can be chosen, and AllPages is set first so that the one choice reaches both ids of
  // the stored settings.
  WriteMachineFile(DriverFile("ZBQRN4UI.JS"),
                   "set \\PrivateDevmode\\Copies word 3\n"
                   "select \\PrivateDevmode\\Orientation Options\\Landscape\n"
                   "set \\Procedures\\AddWatermark\\wmId string \"Draft\"\n"
                   "set \\Procedures\\AddWatermark\\resId string \"DRAFT\"\n"
                   "action \\Procedures\\AddWatermark\n"
                   "select \\PrivateDevmode\\Watermarks Options\\AllPages\n"
                   "select \\PrivateDevmode\\Watermarks\\Watermark1 \\PrinterSpec\\Watermarks\\1\n");
  std::string error;
  ASSERT_TRUE(standin::LoadInputScript("wait 100\npress ok\n", &error)) << error;
  Picture("engine document sheet");
  LONG answer = DocumentPropertiesW(nullptr, printer_, name_.data(), nullptr, nullptr, DM_PROMPT | DM_UPDATE);
  EXPECT_EQ(standin::InputScriptErrors(), std::vector<standin::ScriptEvent>());
  EXPECT_EQ(answer, IDOK);
  // OK goes through the tree: it stores true in Commit, and the answer 1 is the normal one for
  // that node.
  EXPECT_TRUE(Journalled("request|1000|1|\\DeviceContext\\Commit|1"));
  EXPECT_TRUE(Journalled("request|9000|2|\\Procedures\\AddWatermark|0"));
  ExpectEveryLoadTaken();
  auto stored = StoredDevmode();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->pub.dmCopies, 3);
  EXPECT_EQ(stored->pub.dmOrientation, 2);
  EXPECT_EQ(stored->priv.pdBytes671[2], 1);  // the watermark on every page
  EXPECT_EQ(stored->priv.pdBytes671[3], 1);
  EXPECT_TRUE(std::filesystem::exists(g_picture));
}

TEST_F(EngineSheetsTest, ThePrinterSheetInstallsOptions) {
  WriteMachineFile(DriverFile("ZBQRN4UI.JS"), "select \\PrinterSpec\\Installed\\Tray3 Options\\Medium\n");
  std::string error;
  ASSERT_TRUE(standin::LoadInputScript("wait 100\npress ok\n", &error)) << error;
  Picture("engine printer sheet");
  EXPECT_EQ(PrinterProperties(nullptr, printer_), TRUE);
  EXPECT_EQ(standin::InputScriptErrors(), std::vector<standin::ScriptEvent>());
  EXPECT_TRUE(Journalled("info|2|\"PrintProps\""));
  EXPECT_TRUE(Journalled("request|3010|1|\\PrinterSpec\\Installed\\Tray3|1"));
  ExpectEveryLoadTaken();
  auto value = standin::spooler::GetData("Office", printer_data::kPrinterConfig);
  // The size is checked before the copy below, so that a short or missing value fails the test
  // here instead of being read past its end.
  ASSERT_TRUE(value && value->data.size() == sizeof(PrinterConfigRecord));
  PrinterConfigRecord record;
  memcpy(&record, value->data.data(), sizeof record);
  EXPECT_EQ((PrinterConfigOf(record).words[0] >> 4) & 3, 2u);
  EXPECT_TRUE(std::filesystem::exists(g_picture));
}

}  // namespace
