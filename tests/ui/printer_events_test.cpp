// Printer events through the spooler stand-in (AddPrinterW, AddPrinterConnectionW,
// DeletePrinter, a replaced driver) and the loaded library's exports: the post-install
// command line byte for byte, the silent request, the INI sections copied into the
// printer's data, the deletion's clean-up, the upgrade.
#include "ui_test.h"

#include <standin/process.h>
#include <standin/registry_store.h>
#include <standin/spooler_setup.h>
#include <standin/spooler_store.h>
#include <ui/front/printer_events.h>
#include <win/printer_interface.h>
#include <win/spooler.h>
#include <win/spooler_install.h>

#include <map>
#include <optional>
#include <string>

namespace zbtest {
namespace {

const std::string kFolder = std::string(standin::kDriverFolder) + "\\";
constexpr const char* kSilentKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Zembrik\\DriverSetup\\";

class PrinterEventsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    AddUiPrinter("Model", "Zembrik XL 4500");  // installs the driver
    standin::ClearProgramStarts();
  }

  HANDLE AddPrinter(const std::u16string& name, const std::u16string& port = u"LPT1:") {
    std::u16string driver = u"Zembrik XL 4500";
    PRINTER_INFO_2W info{};
    info.pPrinterName = const_cast<LPWSTR>(name.c_str());
    info.pPortName = const_cast<LPWSTR>(port.c_str());
    info.pDriverName = driver.data();
    HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    if (printer) printers_.push_back(printer);
    return printer;
  }

  // The command lines of the post-install starts since the last call.
  std::vector<std::string> PostInstallLines() {
    std::vector<std::string> lines;
    for (const standin::ProgramStart& start : standin::ListProgramStarts()) {
      EXPECT_EQ(start.application, kFolder + "ZBQRN4PI.EXE");
      EXPECT_EQ(start.show, 0u);
      EXPECT_EQ(start.creationFlags, 0x28u);
      EXPECT_FALSE(start.folder);
      lines.push_back(start.commandLine.value_or(""));
    }
    standin::ClearProgramStarts();
    return lines;
  }

  static std::optional<std::vector<BYTE>> Data(const std::string& printer, const std::string& name) {
    auto value = standin::spooler::GetData(printer, name);
    return value ? std::optional<std::vector<BYTE>>(value->data) : std::nullopt;
  }
  static std::string Text(const std::optional<std::vector<BYTE>>& data) {
    return data ? std::string(data->begin(), data->end()) : std::string("(none)");
  }
};

TEST_F(PrinterEventsTest, AddingAPrinterInitialisesItAndRunsThePostInstallProgram) {
  WriteMachineFile("C:\\WINDOWS\\ZBQRN4DD.INI", "[FontSubstitutes]\r\nArial=Univers\r\n");
  ASSERT_NE(AddPrinter(u"Office"), nullptr);
  // The printer now carries its settings record and the INI file's sections.
  auto devmode = Data("Office", "CurrentDevmode");
  ASSERT_TRUE(devmode);
  EXPECT_EQ(devmode->size(), size_t(kDevmodeTotalSize));
  EXPECT_EQ(Text(Data("Office", "FontSubstitutes")), std::string("Arial=Univers;\0", 15));
  const std::string tail = " -i " + kFolder + "ZBQRN4DA.ALL -d ZBQRN4DD.DLL -p \"LPT1:\" -n \"";
  EXPECT_EQ(PostInstallLines(), (std::vector<std::string>{kFolder + "ZBQRN4PI.EXE" + tail + "Office\""}));

  // A silent request puts " -s" before " -i", and is gone once read.
  standin::registry::SetDword(std::string(kSilentKey) + "Silent", "SilentInstall", 1);
  ASSERT_NE(AddPrinter(u"Silent"), nullptr);
  EXPECT_EQ(PostInstallLines(), (std::vector<std::string>{kFolder + "ZBQRN4PI.EXE -s" + tail + "Silent\""}));
  EXPECT_FALSE(standin::registry::KeyExists(std::string(kSilentKey) + "Silent"));

  // A quote or a control character in the port or the name: no run, the printer is added.
  ASSERT_NE(AddPrinter(u"Quoted", u"a\" -i x.ALL -n \"b"), nullptr);
  ASSERT_NE(AddPrinter(u"Tab\tName"), nullptr);
  EXPECT_TRUE(PostInstallLines().empty());

  // A connection runs it too, under the connection's name.
  ASSERT_TRUE(AddPrinterConnectionW(const_cast<LPWSTR>(u"\\\\PRINTSRV\\Office")));
  EXPECT_EQ(PostInstallLines(),
            (std::vector<std::string>{kFolder + "ZBQRN4PI.EXE" + tail + "\\\\PRINTSRV\\Office\""}));
  EXPECT_EQ(AddPrinter(u"Office"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PRINTER_ALREADY_EXISTS));
}

TEST_F(PrinterEventsTest, SectionsCopiedIntoThePrinterData) {
  HANDLE printer = OpenTestPrinter("Model");
  std::string big(5000, 'x');
  struct Case {
    const char* name;
    std::string ini;
    UINT codePage;
    std::map<std::string, std::string> expected;  // "(none)" for a value not written
  } cases[] = {
      {"all four",
       "[FontSubstitutes]\r\nArial=Univers\r\nTimes=CG Times\r\n[ALIAS]\r\nWINWORD=Word\r\nEMPTY=Nothing\r\n"
       "[Word]\r\nGraphicMode=2\r\nMetaSpool=1\r\n[AdditionalFonts]\r\nf1=A.TTF\r\nf2=B.TTF\r\n"
       "[DBCSpfm]\r\n932=MINCHO.PFM\r\n",
       932,
       {{"FontSubstitutes", std::string("Arial=Univers;Times=CG Times;\0", 30)},
        {"ALIAS", "WINWORD!GraphicMode=2!WINWORD!MetaSpool=1;"},
        {"AdditionalFonts", std::string("A.TTF;B.TTF;\0", 13)},
        {"DBCSpfm", std::string("MINCHO.PFM\0", 11)}}},
      // An alias whose section has no keys adds nothing, the value is still stored; no
      // double-byte code page, no DBCSpfm.
      {"empty alias", "[ALIAS]\r\nAPP=Missing\r\n[DBCSpfm]\r\n932=M.PFM\r\n", 1252,
       {{"FontSubstitutes", "(none)"}, {"ALIAS", ""}, {"DBCSpfm", "(none)"}}},
      // Past 8 KB the first entry that does not fit ends the text.
      {"overflow", "[FontSubstitutes]\r\na=" + big + "\r\nb=" + big + "\r\nc=d\r\n", 1252,
       {{"FontSubstitutes", "a=" + big + ";" + std::string(1, '\0')}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* value : {"FontSubstitutes", "ALIAS", "AdditionalFonts", "DBCSpfm"})
      standin::spooler::DeleteData("Model", value);
    WriteMachineFile("C:\\WINDOWS\\ZBQRN4DD.INI", c.ini);
    standin::SetActiveCodePage(c.codePage);
    EXPECT_EQ(CopyIniSectionsToPrinterData(printer), 1);
    for (const auto& [name, text] : c.expected) EXPECT_EQ(Text(Data("Model", name)), text) << name;
  }
}

TEST_F(PrinterEventsTest, DeletionOtherEventsAndTheUpgrade) {
  ASSERT_NE(AddPrinter(u"Office"), nullptr);
  auto event = Export<PFN_DrvPrinterEvent>("DrvPrinterEvent");
  ASSERT_NE(event, nullptr);
  // Other events answer FALSE, after the silent request's clean-up.
  standin::registry::SetDword(std::string(kSilentKey) + "Office", "SilentInstall", 1);
  EXPECT_FALSE(event(const_cast<LPWSTR>(u"Office"), PRINTER_EVENT_DELETE_CONNECTION, 0, 0));
  EXPECT_FALSE(standin::registry::KeyExists(std::string(kSilentKey) + "Office"));
  EXPECT_TRUE(event(const_cast<LPWSTR>(u"Office"), PRINTER_EVENT_CACHE_REFRESH, 0, 0));
  SetLastError(0);
  EXPECT_FALSE(event(const_cast<LPWSTR>(u"No Such Printer"), PRINTER_EVENT_INITIALIZE, 0, 0));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

  // The upgrade: level 1 only.
  auto upgrade = Export<PFN_DrvUpgradePrinter>("DrvUpgradePrinter");
  std::u16string name = u"Office";
  DRIVER_UPGRADE_INFO_1W info{name.data(), nullptr};
  SetLastError(0);
  EXPECT_FALSE(upgrade(2, reinterpret_cast<LPBYTE>(&info)));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(upgrade(1, nullptr));
  standin::spooler::DeleteData("Office", "CurrentDevmode");
  EXPECT_TRUE(upgrade(1, reinterpret_cast<LPBYTE>(&info)));
  EXPECT_TRUE(Data("Office", "CurrentDevmode"));

  // The deletion event empties the driver's values; DeletePrinter raises it, then removes
  // the printer.
  standin::spooler::SetData("Office", "Watermark", REG_BINARY, "abc", 3);
  EXPECT_TRUE(event(const_cast<LPWSTR>(u"Office"), PRINTER_EVENT_DELETE, 0, 0));
  for (const char* value : {"Watermark", "CurrentDevmode", "FontSubstitutes", "Permission"})
    EXPECT_EQ(Text(Data("Office", value)), "") << value;
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSA all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterA(const_cast<LPSTR>("Office"), &printer, &all));
  ASSERT_TRUE(DeletePrinter(printer));
  ClosePrinter(printer);
  EXPECT_FALSE(standin::spooler::FindPrinter("Office"));
}

}  // namespace
}  // namespace zbtest

namespace zbtest {
namespace {

struct RenameRecord {
  DWORD unused0 = 0;
  DWORD unused1 = 0;
  const char* oldName;
  const char* newName;
};
using RenameEntry = DWORD(WINAPI*)(const RenameRecord*);
constexpr const char* kUserKey = "HKEY_CURRENT_USER\\Software\\Zembrik\\Printers\\";

TEST_F(PrinterEventsTest, RenameCarriesTheValuesOver) {
  InstallDouble("ZEMLOG.DLL", standin::kSystemFolder, "ZEMLOG.DLL");
  AddUiPrinter("Office 2", "Zembrik XL 4500");  // the spooler renamed the printer already
  auto rename = Export<RenameEntry>("Rename");
  ASSERT_NE(rename, nullptr);
  standin::registry::CreateKey(std::string(kUserKey) + "Office");
  standin::registry::SetString(std::string(kUserKey) + "Office", "Current Account ID", "1001");
  standin::registry::SetDword(std::string(kUserKey) + "Office", "Count", 3);
  standin::spooler::SetData("Model", "Watermark", REG_BINARY, "wm", 2);

  // Refused names copy nothing.
  std::string longName(256, 'n');
  for (auto [from, to] : {std::pair<const char*, const char*>{"Model", ""}, {"Model", longName.c_str()},
                          {"Model", "a\\b"}, {"Model", "MODEL"}, {nullptr, "x"}}) {
    RenameRecord record{0, 0, from, to};
    EXPECT_EQ(rename(&record), 0u) << (to ? to : "(null)");
  }
  EXPECT_EQ(rename(nullptr), 0u);
  EXPECT_FALSE(standin::registry::KeyExists(std::string(kUserKey) + "a\\b"));

  // The printer data is seen in the registry and carried over; its old place stays.
  RenameRecord record{0, 0, "Model", "Office 2"};
  EXPECT_EQ(rename(&record), 0u);  // no per-user key of "Model": 0, but the data is copied
  EXPECT_EQ(Text(Data("Office 2", "Watermark")), "wm");
  EXPECT_EQ(Text(Data("Model", "Watermark")), "wm");
  HANDLE renamed = OpenTestPrinter("Office 2");
  char buffer[8] = {};
  DWORD type = 0, needed = 0;
  EXPECT_EQ(GetPrinterDataA(renamed, const_cast<LPSTR>("Watermark"), &type, reinterpret_cast<BYTE*>(buffer),
                            sizeof buffer, &needed),
            DWORD(ERROR_SUCCESS));
  EXPECT_EQ(std::string(buffer, needed), "wm");

  // The per-user key moves whole, each value logged with and without its name.
  RenameRecord user{0, 0, "Office", "Office 2"};
  AddUiPrinter("Office", "Zembrik XL 4500");
  EXPECT_EQ(rename(&user), 1u);
  EXPECT_FALSE(standin::registry::KeyExists(std::string(kUserKey) + "Office"));
  EXPECT_EQ(standin::registry::GetString(std::string(kUserKey) + "Office 2", "Current Account ID"), "1001");
  ASSERT_TRUE(standin::registry::GetValue(std::string(kUserKey) + "Office 2", "Count"));
  std::string log = ReadMachineFile("C:\\WINDOWS\\TEMP\\zemlog.txt");
  const std::string key = "hkcu, \"Software\\Zembrik\\Printers\\Office 2\"";
  EXPECT_NE(log.find("AddRegistry|Printer Office 2|" + key + ", Current Account ID\n"), std::string::npos) << log;
  EXPECT_NE(log.find("AddRegistry|Printer Office 2|" + key + "\n"), std::string::npos) << log;
  EXPECT_NE(log.find("AddRegistry|Printer Office 2|" + key + ", Count\n"), std::string::npos) << log;
}

}  // namespace
}  // namespace zbtest
