// Driver-configuration data through the printer's current settings: DefDrvCfgData on a
// rebuild and a refresh, and the install-time configuration registered in the registry
// or in printer data, read through the profile library ZBQRN4PU, with the boxes a user
// answers and none where the spooler calls.
#include "dcd_fixture.h"

#include <common/printer_data.h>
#include <standin/driver_interface.h>
#include <standin/messagebox.h>
#include <standin/registry_store.h>
#include <standin/system.h>
#include <ui/settings/dcd/dcd_install.h>
#include <win/messagebox.h>
#include <win/spooler_types.h>

#include <filesystem>

namespace zbtest {
namespace {

constexpr char kKey[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Zembrik\\DrvCfg\\Office";
constexpr char kConfigFile[] = "C:\\Configs\\office.dcd";

class InstallTest : public DcdTest {
 protected:
  void SetUp() override {
    DcdTest::SetUp();
    InstallDriverFile("ZBQRN4PU.DLL");
    printer_ = AddModelPrinter("Office", "Zembrik XL 4500");
  }
  // A configuration file setting the copies (and the memory, an installed option).
  static void WriteConfig(const std::string& path, DWORD copies, DWORD memoryKb = 0) {
    std::filesystem::create_directories(std::filesystem::path(standin::MapPath(std::string_view(path))).parent_path());
    WriteMachineFile(path, std::string(Text(DcdRootOf({DcdElement(0x12, DcdNumber(1, copies)),
                                                       memoryKb ? DcdElement(0x103, DcdNumber(1, memoryKb)) : Bytes{}}))));
  }
  static std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }
  static void RemoveProfileLibrary() {
    std::string path = std::string(standin::kDriverFolder) + "\\ZBQRN4PU.DLL";
    ASSERT_TRUE(std::filesystem::remove(standin::MapPath(std::string_view(path))));
  }
  void Register(const std::string& file, const std::string& description = "Office set-up") {
    standin::registry::SetString(kKey, "DCDConfigFile", file);
    if (!description.empty()) standin::registry::SetString(kKey, "DCDShortDesc", description);
  }
  // The settings as a rebuild makes them.
  DriverDevmode Rebuilt() {
    SetPrinterData(printer_, printer_data::kCurrentDevmode, {});
    return Settings(printer_);
  }
  std::string PrinterText(const char* name) {
    Bytes b = PrinterData(printer_, name);
    return std::string(b.begin(), b.end());
  }
  void SetPrinterText(const char* name, const std::string& text) {
    Bytes b(text.begin(), text.end());
    b.push_back(0);
    SetPrinterData(printer_, name, b, REG_SZ);
  }

  // The profile library's journal: one line per call.
  static std::vector<std::string> ProfileCalls() {
    std::vector<std::string> lines;
    std::string text = ReadMachineFile("C:\\WINDOWS\\TEMP\\zbqrn4pu.txt");
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find('\n', at);
      lines.push_back(text.substr(at, end - at));
      at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
  }

  HANDLE printer_ = nullptr;
};

TEST_F(InstallTest, DefDrvCfgDataFollowsTheCurrentSettings) {
  DriverDevmode first = Settings(printer_);
  DcdNode stored = DcdRoot(PrinterData(printer_, printer_data::kDefDrvCfgData));
  EXPECT_TRUE(stored.Child(0x100) && stored.Child(0x12));  // installed options and document settings
  EXPECT_FALSE(stored.Child(0x120));

  // A refresh takes the installed options from it and keeps the stored job settings.
  SetPrinterData(printer_, printer_data::kDefDrvCfgData,
                 DcdRootOf({DcdElement(0x103, DcdNumber(1, 64 * 1024)), DcdElement(0x12, DcdNumber(1, 9))}));
  DriverDevmode refreshed = Settings(printer_);
  EXPECT_EQ(refreshed.priv.pdMemoryMB, 64);
  EXPECT_EQ(refreshed.pub.dmCopies, first.pub.dmCopies);

  // A rebuild applies all of it, and the new DefDrvCfgData says so.
  DriverDevmode rebuilt = Rebuilt();
  EXPECT_EQ(rebuilt.pub.dmCopies, 9);
  EXPECT_EQ(rebuilt.priv.pdMemoryMB, 64);
  EXPECT_EQ(DcdRoot(PrinterData(printer_, printer_data::kDefDrvCfgData)).At({0x12, 1})->Number(), 9u);

  // A damaged value applies nothing and is reset.
  SetPrinterData(printer_, printer_data::kDefDrvCfgData, Bytes{1, 0, 0, 0, 0xFF, 0xFF, 0, 0, 7});
  EXPECT_EQ(Rebuilt().pub.dmCopies, 1);
  EXPECT_TRUE(DcdRoot(PrinterData(printer_, printer_data::kDefDrvCfgData)).Child(0x12));
}

TEST_F(InstallTest, ARegistrationIsAppliedOnceAndConsumed) {
  WriteConfig(kConfigFile, 7, 32 * 1024);
  Bytes config(32);
  config[4] = 0x40;
  SetPrinterData(printer_, printer_data::kPrinterConfig, config);
  Register(kConfigFile);
  standin::registry::SetDword(kKey, "DCDRemoteConfigInstall", 1);
  DriverDevmode dm = Rebuilt();
  EXPECT_EQ(dm.pub.dmCopies, 7);
  EXPECT_EQ(dm.priv.pdMemoryMB, 32);
  EXPECT_EQ(dm.priv.pdProfileType, 4u);
  EXPECT_EQ(dm.priv.pdProfileId[0], 2u);
  EXPECT_FALSE(standin::registry::KeyExists(kKey));
  EXPECT_EQ(PrinterText(printer_data::kDcdConfigFile), std::string(kConfigFile) + '\0');
  EXPECT_EQ(PrinterText(printer_data::kDcdShortDesc), std::string("Office set-up") + '\0');
  EXPECT_EQ(PrinterData(printer_, printer_data::kCurrentDefaultConfig), config);
  DcdNode installed = DcdRoot(PrinterData(printer_, printer_data::kDcdInstalledDocDefaults));
  EXPECT_EQ(installed.At({0x12, 1})->Number(), 7u);
  EXPECT_FALSE(installed.Child(0x103));  // document settings only
  // Asked for the length, then for the bytes, with the registration's remote flag.
  EXPECT_EQ(ProfileCalls(), (std::vector<std::string>{"GetDCD|C:\\Configs\\office.dcd|Office set-up|1|-",
                                                      "GetDCD|C:\\Configs\\office.dcd|Office set-up|1|buffer"}));
  EXPECT_TRUE(standin::RecordedMessageBoxes().empty());

  // Consumed: the next rebuild takes the printer's own settings again.
  DriverDevmode again = Rebuilt();
  EXPECT_EQ(again.pub.dmCopies, 7);  // now from DefDrvCfgData
  EXPECT_EQ(again.priv.pdProfileType, 0u);
}

TEST_F(InstallTest, RegistrationsThatDoNotFitOrLackADescriptionAreLeft) {
  WriteConfig(kConfigFile, 7);
  Register(kConfigFile, "");
  EXPECT_EQ(Rebuilt().pub.dmCopies, 1);
  EXPECT_TRUE(standin::registry::KeyExists(kKey));
  EXPECT_TRUE(PrinterData(printer_, printer_data::kDcdConfigFile).empty());

  Register(std::string("C:\\") + std::string(300, 'x') + ".dcd");
  EXPECT_EQ(Rebuilt().pub.dmCopies, 1);
  EXPECT_TRUE(standin::registry::KeyExists(kKey));
  Register(kConfigFile, std::string(256, 'd'));  // 257 bytes with the terminator
  EXPECT_EQ(Rebuilt().pub.dmCopies, 1);
  Register(kConfigFile, std::string(255, 'd'));
  EXPECT_EQ(Rebuilt().pub.dmCopies, 7);
  EXPECT_FALSE(standin::registry::KeyExists(kKey));
}

TEST_F(InstallTest, AFailingRegistrationAsksRetryOrCancel) {
  Register("C:\\Configs\\missing.dcd");
  standin::ScriptMessageBoxAnswers({IDRETRY, IDCANCEL});
  DriverDevmode dm = Rebuilt();
  EXPECT_EQ(dm.pub.dmCopies, 1);
  EXPECT_EQ(dm.priv.pdProfileId[0], 1u);  // the model defaults', not a configuration's
  auto boxes = standin::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].type, UINT(MB_ICONERROR | MB_RETRYCANCEL));
  EXPECT_EQ(boxes[0].caption, "Printer configuration");
  EXPECT_NE(boxes[0].text.find("the printer Office could not be read"), std::string::npos) << boxes[0].text;
  EXPECT_NE(boxes[0].text.find("Cancel to go on"), std::string::npos);
  // Asked once, the registration is the printer's: copied and gone from the registry.
  EXPECT_FALSE(standin::registry::KeyExists(kKey));
  EXPECT_EQ(PrinterText(printer_data::kDcdConfigFile), std::string("C:\\Configs\\missing.dcd") + '\0');
}

TEST_F(InstallTest, NoBoxWhereTheSpoolerCallsAndTheRegistrationWaits) {
  Register("C:\\Configs\\missing.dcd");
  SetPrinterData(printer_, printer_data::kCurrentDevmode, {});
  standin::spooler::DriverInterface spooler("Office");
  ASSERT_TRUE(spooler.Loaded());
  DriverDevmode dm{};
  DWORD size = sizeof dm;
  ASSERT_TRUE(spooler.ConvertDevMode("Office", nullptr, &dm.pub, &size, CDM_DRIVER_DEFAULT));
  EXPECT_TRUE(standin::RecordedMessageBoxes().empty());
  EXPECT_TRUE(standin::registry::KeyExists(kKey));
  EXPECT_TRUE(PrinterData(printer_, printer_data::kDcdConfigFile).empty());

  // The same where the profile library is missing: no warning, nothing counted.
  RemoveProfileLibrary();
  SetPrinterData(printer_, printer_data::kCurrentDevmode, {});
  ASSERT_TRUE(spooler.ConvertDevMode("Office", nullptr, &dm.pub, &size, CDM_DRIVER_DEFAULT));
  EXPECT_TRUE(standin::RecordedMessageBoxes().empty());
  EXPECT_NE(dm.priv.pdProfileId[0], 2u);  // no configuration's marker
  EXPECT_TRUE(standin::registry::KeyExists(kKey));
}

TEST_F(InstallTest, AMissingProfileLibraryWarnsOnceAndCountsAsApplied) {
  RemoveProfileLibrary();
  Register(kConfigFile);
  DriverDevmode dm = Rebuilt();
  auto boxes = standin::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].type, UINT(MB_ICONWARNING));
  EXPECT_EQ(boxes[0].caption, "Office");
  const std::string suffix = " (ZBQRN4PU.DLL)1[0x0000]";
  ASSERT_LE(boxes[0].text.size(), 127u);
  EXPECT_EQ(boxes[0].text.substr(boxes[0].text.size() - suffix.size()), suffix) << boxes[0].text;
  EXPECT_EQ(boxes[0].text.rfind("The printer's configuration could not be loaded", 0), 0u);
  EXPECT_EQ(dm.priv.pdProfileType, 4u);
  EXPECT_EQ(dm.pub.dmCopies, 1);
  EXPECT_FALSE(standin::registry::KeyExists(kKey));
  EXPECT_FALSE(PrinterData(printer_, printer_data::kDcdInstalledDocDefaults).empty());
}

TEST_F(InstallTest, ThePrinterDataConfigurationIsFoundInTheSystemThenTheWindowsFolder) {
  SetPrinterData(printer_, printer_data::kPwConfigFlag, {1, 0, 0, 0});
  SetPrinterText(printer_data::kPwConfigName, "Site");
  SetPrinterText(printer_data::kPwConfigFile, "site.dcd");
  WriteConfig(std::string(standin::kWindowsFolder) + "\\site.dcd", 4);
  DriverDevmode dm = Rebuilt();
  EXPECT_EQ(dm.pub.dmCopies, 4);
  EXPECT_EQ(dm.priv.pdProfileType, 4u);
  EXPECT_EQ(ProfileCalls().back(), "GetDCD|C:\\WINDOWS\\site.dcd|Site|0|buffer");
  WriteConfig(std::string(standin::kSystemFolder) + "\\site.dcd", 5);
  EXPECT_EQ(Rebuilt().pub.dmCopies, 5);  // applied at every build while it is set up
  EXPECT_TRUE(standin::RecordedMessageBoxes().empty());
}

TEST_F(InstallTest, APrinterDataConfigurationOutsideItsFoldersIsRefused) {
  SetPrinterData(printer_, printer_data::kPwConfigFlag, {1, 0, 0, 0});
  SetPrinterText(printer_data::kPwConfigName, "Site");
  WriteConfig("C:\\evil.dcd", 6);
  WriteConfig("C:\\WINDOWS\\system32\\inner\\ok.dcd", 3);
  // Texts longer than a path: 261 characters, and more than the value is read with.
  const std::string tooLong = "inner\\" + std::string(255, 'a'), farTooLong(400, 'a');
  const struct {
    std::string text;
    WORD copies;
  } cases[] = {
      {"..\\..\\evil.dcd", 1}, {"C:\\evil.dcd", 1},  {"\\evil.dcd", 1}, {"inner\\..\\..\\..\\evil.dcd", 1},
      {tooLong, 1},            {farTooLong, 1}, {"inner\\ok.dcd", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    standin::ClearMessageBoxes();
    SetPrinterText(printer_data::kPwConfigFile, c.text);
    EXPECT_EQ(Rebuilt().pub.dmCopies, c.copies);
    auto boxes = standin::RecordedMessageBoxes();
    if (c.copies == 1) {
      // Refused counts as not found: one warning with the configuration's name.
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].type, UINT(MB_ICONWARNING));
      EXPECT_NE(boxes[0].text.find("(Site)"), std::string::npos) << boxes[0].text;
    } else {
      EXPECT_TRUE(boxes.empty());
    }
  }
  EXPECT_FALSE(IsContainedConfigPath(std::string(261, 'a').c_str()));
  EXPECT_TRUE(IsContainedConfigPath(std::string(260, 'a').c_str()));
  EXPECT_FALSE(IsContainedConfigPath("a/../b"));
  EXPECT_TRUE(IsContainedConfigPath("a..b\\c"));
}

}  // namespace
}  // namespace zbtest
