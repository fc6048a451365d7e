// The printer option query: the printer's code page and the names converted from it
// under several system code pages, the answer read within its limits (a table of
// malformed answers), the configuration rebuilt from an answer (tray capacities, the
// unnamed finisher bin, the duplex unit in a drawer position), and the query library
// stand-in playing a printer from its description, loaded as the page loads it.
#include "support/ui_library.h"
#include "ui/front/sheet_host.h"

#include <dialogs/device/printer_query.h>
#include <common/callback_access.h>
#include <common/settings_block.h>
#include <standin/messagebox.h>
#include <standin/spooler_store.h>
#include <standin/system.h>
#include <win/document_properties.h>
#include <win/messagebox.h>
#include <win/spooler.h>
#include <win/window.h>
#include <win/kernel.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace npa;

TEST(PrinterQuery, ThePrinterCodePageFollowsTheSystemCodePage) {
  struct Row {
    UINT acp, printer;
  };
  for (const Row& r : {Row{932, 65001}, Row{936, 65001}, Row{949, 65001}, Row{950, 65001}, Row{1250, 28592},
                       Row{1251, 28595}, Row{1252, 850}, Row{1253, 850}})
    EXPECT_EQ(PrinterCodePage(r.acp), r.printer) << r.acp;
}

class PrinterQueryMachine : public zbtest::MachineTest {
 protected:
  void TearDown() override {
    standin::SetActiveCodePage(1252);
    MachineTest::TearDown();
  }
};

TEST_F(PrinterQueryMachine, GivenNamesAreConvertedIntoTheSystemCodePageAndCutBetweenCharacters) {
  standin::SetActiveCodePage(1252);
  EXPECT_EQ(ConvertPrinterName("M\x81ller", 255), "M\xFCller");  // 850 to 1252
  standin::SetActiveCodePage(1250);
  EXPECT_EQ(ConvertPrinterName("\xB1", 255), "\xB9");  // ISO 8859-2 to 1250
  standin::SetActiveCodePage(932);
  EXPECT_EQ(ConvertPrinterName("\xE6\x97\xA5\xE6\x9C\xAC", 255), "\x93\xFA\x96\x7B");  // UTF-8 to Shift-JIS
  EXPECT_EQ(ConvertPrinterName("\xE6\x97\xA5\xE6\x9C\xAC", 3), "\x93\xFA");           // a whole character
  EXPECT_EQ(ConvertPrinterName(std::string(300, 'a'), 255).size(), 255u);
}

TEST(PrinterQuery, MalformedAnswersAreRefusedWhole) {
  NpaTray trays[2] = {};
  trays[0].capacity = 500;
  trays[0].name = "Tray 2";
  NpaBin bins[1] = {};
  NpaPaperType types[1] = {};
  auto good = [&] {
    NpaAnswer a{};
    a.trayCount = 2;
    a.trays = trays;
    a.binCount = 1;
    a.bins = bins;
    a.paperTypeCount = 1;
    a.paperTypes = types;
    return a;
  };
  NpaAnswer whole = good();
  ASSERT_TRUE(ReadAnswer(&whole));
  EXPECT_FALSE(ReadAnswer(nullptr));
  struct Bad {
    const char* what;
    void (*spoil)(NpaAnswer&);
  };
  const Bad bad[] = {
      {"257 trays", [](NpaAnswer& a) { a.trayCount = 257; }},
      {"trays without an array", [](NpaAnswer& a) { a.trays = nullptr; }},
      {"bins without an array", [](NpaAnswer& a) { a.bins = nullptr; }},
      {"a huge bin count", [](NpaAnswer& a) { a.binCount = 0xFFFFFFFF; }},
      {"paper types without an array", [](NpaAnswer& a) { a.paperTypes = nullptr; }},
      {"300 paper types", [](NpaAnswer& a) { a.paperTypeCount = 300; }},
  };
  for (const Bad& b : bad) {
    NpaAnswer a = good();
    b.spoil(a);
    EXPECT_FALSE(ReadAnswer(&a)) << b.what;
  }
  // Counts of 0 need no array; a null name reads empty; a name without its end within
  // 255 bytes is cut there.
  std::string longName(300, 'x');
  bins[0].name = longName.c_str();
  NpaAnswer a = good();
  a.trayCount = 0;
  a.trays = nullptr;
  auto read = ReadAnswer(&a);
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->trays.empty());
  EXPECT_EQ(read->bins[0].name.size(), 255u);
  EXPECT_EQ(read->bins[0].userName, "");
  EXPECT_EQ(read->paperTypes[0].name, "");
}

Inputs XlInputs(WORD deviceClass = 16) {
  Inputs in;
  in.deviceClass = deviceClass;
  in.hasCaps = true;
  in.caps = 0x83;
  in.sources = {{0, 0x0001}, {2, 0x0004}, {3, 0x0002}, {8, 0x0010}};
  in.outputs = {{0, 0x0001}, {4, 0x0800}, {5, 0x0010}};
  const char* sources[] = {"", "Tray 1", "Tray 2", "Tray 3", "Feeder", "Feeder 2", "Manual Paper", "Manual Envelope",
                           "MP Tray", "Tray 4", "Tray 5"};
  for (int k = 0; k < kSourceKinds; ++k) in.sourceNames[k] = sources[k];
  const char* bins[] = {"Bin1:500-Sheet Output Stacker", "", "", "", "Bin1:Finisher", "Bin1:Mailbox"};
  for (int k = 0; k < 6; ++k) in.binNames[k] = bins[k];
  in.memoryMinimum = 4;
  in.memoryMaximum = 256;
  in.paperTypeItems = {{6154, 0xFFFF}, {6300, 128}, {6301, 129}};
  return in;
}

TEST(PrinterQuery, TheConfigurationHoldsWhatThePrinterReported) {
  for (auto [capacity, cls] : {std::pair{250u, 1u}, std::pair{550u, 2u}, std::pair{551u, 3u}}) {
    Answer a;
    a.trays = {{capacity, "tray 2"}};  // names compare without regard to case
    Result r = Rebuild(XlInputs(), a);
    EXPECT_EQ(options::Tray(r.state, 2), cls) << capacity;
    EXPECT_EQ(r.state.sources, 0x0005) << capacity;  // the always-installed source too
  }
  Answer a;
  a.duplex = true;
  a.memoryMB = 9999;
  a.option[1] = true;
  a.trays = {{500, "Tray 3"}, {100, "MP Tray"}, {2000, "Tray 3"}};  // the last one wins
  a.bins = {{kNpaFinisherBinType, "", "Stapled"}, {0, "Unknown bin", ""}};
  a.paperTypes = {{129, "Glossy"}, {200, "Nothing matches"}, {128, ""}};
  Result r = Rebuild(XlInputs(), a);
  EXPECT_EQ(options::Tray(r.state, 3), 3u);
  EXPECT_EQ(r.state.word0 & (1u << 11), 1u << 11);  // the MP feeder
  EXPECT_EQ(r.state.word0 & (1u << 10), 1u << 10);  // the duplex unit
  EXPECT_EQ(r.state.duplex, 3);
  EXPECT_EQ(r.state.sources, 0x0013);
  EXPECT_EQ(r.memoryMB, 256);  // into setting 20's range
  EXPECT_EQ(r.state.plugInInstalled[0], 0);
  EXPECT_EQ(r.state.plugInInstalled[1], 1);
  EXPECT_EQ(options::Slot(r.state, 1), 4u);  // the unnamed 7204 bin is the finisher
  EXPECT_EQ(r.state.bins, 0x0800);
  EXPECT_EQ(r.binNames, (std::vector<std::pair<WORD, std::string>>{{1, "Stapled"}}));
  EXPECT_EQ(r.paperTypeNames, (std::vector<std::pair<WORD, std::string>>{{6301, "Glossy"}}));
  EXPECT_EQ(options::Tray(r.state, 1), 0u);  // class 16 keeps tray 1 as reported

  // A duplex unit in a drawer position: tray 1 from the printer's "Tray 1", or 3 without
  // the unit; other classes force tray 1 to 3.
  Inputs drawer = XlInputs(0);
  drawer.caps = 0x183;
  Answer withUnit;
  withUnit.duplex = true;
  withUnit.trays = {{150, "Tray 1"}};
  EXPECT_EQ(options::Tray(Rebuild(drawer, withUnit).state, 1), 1u);
  withUnit.duplex = false;
  Result noUnit = Rebuild(drawer, withUnit);
  EXPECT_EQ(options::Tray(noUnit.state, 1), 3u);
  EXPECT_EQ(noUnit.state.duplex, 0);
  EXPECT_EQ(noUnit.state.word0 & (1u << 10), 0u);
  drawer.caps = 0x83;
  EXPECT_EQ(options::Tray(Rebuild(drawer, withUnit).state, 1), 3u);
  // A built-in duplex unit keeps its value when the printer reports none.
  drawer.caps = 0x0883;
  drawer.duplexBefore = 2;
  EXPECT_EQ(Rebuild(drawer, withUnit).state.duplex, 2);
}

// The stand-in of the query library, loaded from the driver folder.
class QueryLibraryTest : public zbtest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    path_ = InstallDriverFile("ZBQRN4BJ.DLL");
    library_ = LoadLibraryA(path_.c_str());
    ASSERT_TRUE(library_);
    get_ = reinterpret_cast<PFN_GetDrvNPAData>(reinterpret_cast<void*>(GetProcAddress(library_, "GetDrvNPAData")));
    free_ = reinterpret_cast<PFN_FreeDrvNPAData>(reinterpret_cast<void*>(GetProcAddress(library_, "FreeDrvNPAData")));
    ASSERT_TRUE(get_ && free_);
    std::filesystem::create_directories(standin::MapPath(std::string_view("C:\\WINDOWS\\system32\\spool\\ZBQRN4BJ")));
  }
  void TearDown() override {
    FreeLibrary(library_);
    MachineTest::TearDown();
  }
  std::string path_;
  HMODULE library_ = nullptr;
  PFN_GetDrvNPAData get_ = nullptr;
  PFN_FreeDrvNPAData free_ = nullptr;
};

TEST_F(QueryLibraryTest, ThePrinterIsPlayedFromItsDescription) {
  WriteMachineFile("C:\\WINDOWS\\system32\\spool\\ZBQRN4BJ\\IP_10.0.0.7.txt",
                   "duplex 1\nmemory 64\noption2 1\ntray 550 Tray 2\ntray 100 MP Tray\n"
                   "bin 7204 |Stapler\nbin 0 Bin1:Mailbox\nptype 128 Heavy\n");
  NpaAnswer* answer = nullptr;
  EXPECT_EQ(get_("Office", "IP_10.0.0.7", kNpaProbe, &answer, 2), 0u);
  free_(answer);
  EXPECT_EQ(get_("Office", "LPT1:", kNpaProbe, &answer, 2), 2u);  // no such printer
  EXPECT_EQ(answer, nullptr);
  ASSERT_EQ(get_("Office", "IP_10.0.0.7", kNpaQuery, &answer, 2), 0u);
  auto read = ReadAnswer(answer);
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->duplex);
  EXPECT_EQ(read->memoryMB, 64);
  EXPECT_TRUE(read->option[1]);
  ASSERT_EQ(read->trays.size(), 2u);
  EXPECT_EQ(read->trays[0].capacity, 550u);
  EXPECT_EQ(read->trays[1].name, "MP Tray");
  ASSERT_EQ(read->bins.size(), 2u);
  EXPECT_EQ(read->bins[0].type, kNpaFinisherBinType);
  EXPECT_EQ(read->bins[0].name, "");
  EXPECT_EQ(read->bins[0].userName, "Stapler");
  EXPECT_EQ(read->paperTypes[0].number, 128);
  free_(answer);

  // A scripted failure of the query only.
  WriteMachineFile("C:\\WINDOWS\\system32\\spool\\ZBQRN4BJ\\IP_10.0.0.7.txt", "tray 250 Tray 2\nfail 510 5\n");
  EXPECT_EQ(get_("Office", "IP_10.0.0.7", kNpaQuery, &answer, 2), 5u);
  EXPECT_EQ(answer, nullptr);
  EXPECT_EQ(get_("Office", "IP_10.0.0.7", kNpaProbe, &answer, 2), 0u);
  free_(answer);

  std::istringstream journal(ReadMachineFile("C:\\WINDOWS\\TEMP\\zbqrn4bj.txt"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(journal, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "GetDrvNPAData|Office|IP_10.0.0.7|1|2|-> 0|live 1");
  EXPECT_EQ(lines[1], "FreeDrvNPAData|answer|live 0");
  EXPECT_EQ(lines[5], "GetDrvNPAData|Office|IP_10.0.0.7|510|2|-> 5|live 0");
  EXPECT_EQ(lines.back(), "FreeDrvNPAData|answer|live 0");
}

}  // namespace

// The page's two routines on an open sheet of the loaded interface library: the button
// follows the communication library and the probe; the query replaces the configuration
// with what the printer reported, writes the given names at once, and parks word 5; a
// refused query shows the failure box and changes nothing.
class QueryOnSheetTest : public zbtest::InterfaceLibraryTest {
 protected:
  void SetUp() override {
    InterfaceLibraryTest::SetUp();
    InstallDialogLibraries();
    InstallPictureLibraries();
    AddUiPrinter("Office", "Zembrik XL 4500");
    auto printer = standin::spooler::FindPrinter("Office");
    printer->port = "IP_10.0.0.7,LPT1:";
    standin::spooler::UpdatePrinter(*printer);
    handle_ = OpenTestPrinter("Office");
    header_.cbSize = sizeof header_;
    header_.hPrinter = handle_;
    header_.pszPrinterName = name_.data();
    header_.fMode = DM_PROMPT;
    host_ = std::make_unique<zbtest::SheetHost>(Export<PFNPROPSHEETUI>("DrvDocumentPropertySheets"), LPARAM(&header_),
                                                Export<PFN_CallBackAccess>("CallBackAccess"));
    ASSERT_EQ(host_->Open(), 1);
    sheet_ = host_->State();
    page_ = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    button_ = CreateWindowExW(0, u"Button", u"Ask", WS_CHILD, 0, 0, 50, 20, page_,
                              reinterpret_cast<HMENU>(uintptr_t(6378)), nullptr, nullptr);
    std::filesystem::create_directories(standin::MapPath(std::string_view("C:\\WINDOWS\\system32\\spool\\ZBQRN4BJ")));
    // The static build of the dialog library has no file of its own in the machine, so it
    // looks for the query library in the system folder.
    WriteMachineFile(std::string(standin::kSystemFolder) + "\\ZBQRN4BJ.DLL",
                     ReadMachineFile(InstallDriverFile("ZBQRN4BJ.DLL")));
    standin::ClearMessageBoxes();
  }
  void TearDown() override {
    DestroyWindow(page_);
    host_->Destroy();
    host_.reset();
    InterfaceLibraryTest::TearDown();
  }
  void Describe(const std::string& text) {
    WriteMachineFile("C:\\WINDOWS\\system32\\spool\\ZBQRN4BJ\\IP_10.0.0.7.txt", text);
  }
  void InstallComm() {
    WriteMachineFile(std::string(standin::kSystemFolder) + "\\ZBQRCOMM.DLL",
                     ReadMachineFile(InstallDriverFile("ZBQRCOMM.DLL")));
  }
  std::string BinName(WORD id) {
    CustomNameRequest request{};
    strcpy(request.table, "Bin");
    request.id = id;
    WORD found = 0;
    Export<PFN_CallBackAccess>("CallBackAccess")(sheet_, kCbaGetCustomName, &request, &found);
    return found ? request.text : "";
  }

  std::u16string name_ = u"Office";
  HANDLE handle_ = nullptr;
  DOCUMENTPROPERTYHEADER header_{};
  std::unique_ptr<zbtest::SheetHost> host_;
  SheetState* sheet_ = nullptr;
  HWND page_ = nullptr, button_ = nullptr;
};

TEST_F(QueryOnSheetTest, TheButtonNeedsTheCommunicationLibraryAndAnAnsweringPrinter) {
  Describe("tray 500 Tray 2\n");
  EnableWindow(button_, TRUE);
  CanQueryPrinter(page_, sheet_);
  EXPECT_FALSE(IsWindowEnabled(button_));  // no ZBQRCOMM
  InstallComm();
  CanQueryPrinter(page_, sheet_);
  EXPECT_TRUE(IsWindowEnabled(button_));
  Describe("fail 1 7\n");
  CanQueryPrinter(page_, sheet_);
  EXPECT_FALSE(IsWindowEnabled(button_));
}

TEST_F(QueryOnSheetTest, WithoutTheCommunicationLibraryTheQueryEndsSilently) {
  Describe("tray 550 Tray 2\n");
  PrinterConfigWords before = sheet_->printerConfig;
  standin::ScriptMessageBoxAnswers({IDOK});
  QueryPrinterOptions(page_, sheet_);
  EXPECT_EQ(standin::RecordedMessageBoxes().size(), 1u);  // the confirmation only
  EXPECT_EQ(memcmp(&sheet_->printerConfig, &before, sizeof before), 0);
  EXPECT_EQ(ReadMachineFile("C:\\WINDOWS\\TEMP\\zbqrn4bj.txt"), "");  // the printer was not asked
}

TEST_F(QueryOnSheetTest, TheQueryReplacesTheConfigurationWithWhatThePrinterReported) {
  InstallComm();
  Describe("duplex 0\nmemory 48\ntray 550 Tray 2\nbin 7204 |Stapled\n");
  PrinterConfigWords before = sheet_->printerConfig;
  sheet_->printerConfig.words[5] = 0x00030002;
  standin::ScriptMessageBoxAnswers({IDCANCEL});
  QueryPrinterOptions(page_, sheet_);
  EXPECT_EQ(sheet_->printerConfig.words[5], 0x00030002u);
  EXPECT_EQ(memcmp(&sheet_->printerConfig, &before, 5 * sizeof(DWORD)), 0);

  // The model's sources carry no kinds; the third is made tray 2 here.
  ASSERT_GE(sheet_->sourceCount, 3u);
  sheet_->sourceTrayCodes[2] = 2;
  // What the paper source's sync puts into word 5, to be parked.
  Export<PFN_CallBackAccess>("CallBackAccess")(sheet_, kCbaSyncConfigPaperSource, nullptr, nullptr);
  WORD paperSource = LOWORD(sheet_->printerConfig.words[5]);
  standin::ScriptMessageBoxAnswers({IDOK});
  QueryPrinterOptions(page_, sheet_);
  ASSERT_EQ(standin::RecordedMessageBoxes().size(), 2u);  // the two confirmations only
  EXPECT_EQ(standin::RecordedMessageBoxes()[1].type & 0xF0, UINT(MB_ICONQUESTION));
  EXPECT_EQ(options::Tray(options::State{sheet_->printerConfig.words[0]}, 2), 2u);
  EXPECT_EQ(options::Tray(options::State{sheet_->printerConfig.words[0]}, 1), 3u);  // forced in this class
  auto* sources = reinterpret_cast<NumericSetting*>(sheet_->settingIndex[24]);
  ASSERT_TRUE(sources);
  EXPECT_EQ(sources->current, 0x009F);  // the sources without a kind, and tray 2
  EXPECT_EQ(sheet_->printerConfig.words[0] & (1u << 10), 0u);
  EXPECT_EQ(sheet_->printerConfig.words[5], 0u);
  EXPECT_EQ(sheet_->parkedPaperSource, paperSource);
  EXPECT_EQ(BinName(1), "Stapled");
  auto* memory = reinterpret_cast<NumericSetting*>(sheet_->settingIndex[20]);
  ASSERT_TRUE(memory);
  EXPECT_EQ(memory->current, 48);

  // A refused query: the failure box, nothing changed, the answer freed.
  Describe("tray 250 Tray 2\nfail 510 5\n");
  PrinterConfigWords kept = sheet_->printerConfig;
  standin::ScriptMessageBoxAnswers({IDOK});
  QueryPrinterOptions(page_, sheet_);
  auto boxes = standin::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[3].type & 0xF0, UINT(MB_ICONWARNING));
  EXPECT_EQ(memcmp(&sheet_->printerConfig, &kept, sizeof kept), 0);
  std::string journal = ReadMachineFile("C:\\WINDOWS\\TEMP\\zbqrn4bj.txt");
  EXPECT_NE(journal.find("GetDrvNPAData|Office|IP_10.0.0.7|510|2|-> 0|live 1\nFreeDrvNPAData|answer|live 0"),
            std::string::npos)
      << journal;
}
