// The job-time companions on the real stack: a document printed on a printer device
// context of the family's driver with the interface library as its configuration file
// starts the status monitor and the companion program, and a journaled one is
// redirected into a temporary file that the network conversion library then receives,
// through the DLL runner or in the printing process.
#include "ui/ui_test.h"

#include <standin/gdi.h>
#include <standin/process.h>
#include <standin/spooler_store.h>
#include <win/gdi.h>
#include <win/spooler.h>

#include <common/devmode.h>

#include <string>

namespace zbtest {
namespace {

const std::string kFolder = std::string(standin::kDriverFolder) + "\\";
constexpr const char* kConverterJournal = "C:\\WINDOWS\\TEMP\\zbqrn4lu.txt";

class CompanionEventsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    InstallDialogLibraries();
    AddUiPrinter(printer_, "Zembrik XL 4500");
    for (const char* file : {"ZBQRSTAT.EXE", "ZBQRN7AA.EXE", "ZBQRN4LU.DLL"}) InstallDriverFile(file);
    standin::ClearProgramStarts();
  }
  void TearDown() override {
    standin::gdi::ReleaseModules();
    UiTest::TearDown();
  }
  // A one-page document in `language`; false when a step failed.
  bool Print(BYTE language, const char16_t* document = u"Report") {
    DriverDevmode dm = ModelDefaults(library_, "Zembrik XL 4500", printer_.c_str());
    dm.priv.pdLanguage = language;
    StampDevmodeCrc(&dm);
    std::u16string name = standin::Utf8ToWide(printer_);
    HDC dc = CreateDCW(u"WINSPOOL", name.c_str(), nullptr, &dm.pub);
    if (!dc) return false;
    DOCINFOW info{sizeof(DOCINFOW), document, nullptr, nullptr, 0};
    bool ok = StartDocW(dc, &info) > 0 && StartPage(dc) > 0 && EndPage(dc) > 0;
    ok = EndDoc(dc) > 0 && ok;
    DeleteDC(dc);
    EXPECT_TRUE(standin::WaitForStartedPrograms(20000));
    return ok;
  }
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    for (const standin::ProgramStart& start : standin::ListProgramStarts())
      lines.push_back(start.application.value_or("") + " | " + start.commandLine.value_or(""));
    standin::ClearProgramStarts();
    return lines;
  }
  std::string printer_ = "Zembrik XL";
};

TEST_F(CompanionEventsTest, ADirectJobStartsTheCompanionsAndNoConversion) {
  ASSERT_TRUE(Print(kLanguagePclXl));
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         kFolder + "ZBQRSTAT.EXE | " + kFolder + "ZBQRSTAT.EXE Zembrik XL;LPT1:;PP;",
                         kFolder + "ZBQRN7AA.EXE | " + kFolder + "ZBQRN7AA.EXE Zembrik XL;Report;Zembrik XL 4500;LPT1:;PP;"}));
  EXPECT_FALSE(MachineFileExists(kConverterJournal));
}

TEST_F(CompanionEventsTest, AJournaledJobIsConvertedThroughTheDllRunnerOrInProcess) {
  const std::string runner = std::string(standin::kSystemFolder) + "\\rundll32.exe";
  ASSERT_TRUE(Print(kLanguageJournal, u"Q;1"));
  std::vector<standin::ProgramStart> starts = standin::ListProgramStarts();
  ASSERT_EQ(starts.size(), 3u);
  const standin::ProgramStart& conversion = starts[2];
  EXPECT_EQ(conversion.application, runner);
  EXPECT_EQ(conversion.folder, std::string(standin::kDriverFolder));
  EXPECT_EQ(conversion.show, 0u);
  EXPECT_EQ(conversion.exitCode, 0u);
  // The document name is the job's own: only the companion's line has its separator blanked.
  const std::string prefix = "rundll32.exe ZBQRN4LU.DLL,runConvert Q;1\x01Zembrik XL\x01";
  ASSERT_EQ(conversion.commandLine->rfind(prefix, 0), 0u) << *conversion.commandLine;
  std::string temp = conversion.commandLine->substr(prefix.size());
  ASSERT_EQ(temp.back(), '\x01');  // no output name
  temp.pop_back();
  EXPECT_EQ(temp.rfind(std::string(standin::kTempFolder) + "\\QEM", 0), 0u) << temp;
  EXPECT_NE(starts[1].commandLine->find("ZBQRN7AA.EXE Zembrik XL;Q 1;"), std::string::npos);
  // The converter (its wide entry, through the runner) got the job's file, not empty, and
  // deleted it; ConvertDataForNetwork was only looked up.
  std::string journal = ReadMachineFile(kConverterJournal);
  EXPECT_EQ(journal.rfind("runConvertW|Q;1<01>Zembrik XL<01>" + temp + "<01>|size ", 0), 0u)
      << journal;
  EXPECT_EQ(journal.find("|size 0\n"), std::string::npos);
  EXPECT_EQ(journal.find("|size -1\n"), std::string::npos);
  EXPECT_FALSE(MachineFileExists(temp));
  standin::ClearProgramStarts();

  // In the printing process: no DLL runner, the file deleted all the same.
  WriteMachineFile(kConverterJournal, "");
  HANDLE printer = OpenTestPrinter(printer_);
  DWORD one = 1;
  ASSERT_EQ(SetPrinterDataA(printer, const_cast<LPSTR>("ConvertInOwnProcess"), REG_DWORD,
                            reinterpret_cast<BYTE*>(&one), sizeof one),
            DWORD(ERROR_SUCCESS));
  ASSERT_TRUE(Print(kLanguageJournal));
  EXPECT_EQ(standin::ListProgramStarts().size(), 2u);  // the companions only
  journal = ReadMachineFile(kConverterJournal);
  EXPECT_EQ(journal.rfind("runConvertW|Report<01>Zembrik XL<01>", 0), 0u) << journal;
  EXPECT_EQ(journal.find("|size 0\n"), std::string::npos);
  EXPECT_TRUE(standin::spooler::ListJobs(printer_).size() >= 2u);
}

TEST_F(CompanionEventsTest, WithoutTheConversionLibraryTheJobPrintsAsUsual) {
  DeleteFileA((kFolder + "ZBQRN4LU.DLL").c_str());
  ASSERT_TRUE(Print(kLanguageJournal));
  EXPECT_EQ(standin::ListProgramStarts().size(), 2u);
  auto jobs = standin::spooler::ListJobs(printer_);
  ASSERT_FALSE(jobs.empty());
  EXPECT_EQ(jobs.back().spoolFile.rfind(std::string(standin::kSpoolFolder), 0), 0u) << jobs.back().spoolFile;
  EXPECT_FALSE(standin::spooler::JobData(jobs.back().id).empty());
}

}  // namespace
}  // namespace zbtest
