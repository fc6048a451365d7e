// The front-end services the settings code calls: the dialog-library bridge, files and
// libraries beside the library, the uninstall log, the printer tests, and the two
// routines shared with the graphics driver.
#include "ui_test.h"

#include <win/messagebox.h>
#include <win/spooler_types.h>

#include <common/glyph_memory.h>
#include <common/padded_string.h>
#include <standin/system.h>
#include <ui/front/dialog_bridge.h>
#include <ui/front/install_log.h>
#include <ui/front/module_folder.h>
#include <ui/front/printer_checks.h>

#include <cstring>

namespace {

TEST(SharedRoutines, GlyphMemoryEstimate) {
  EXPECT_EQ(EstimateGlyphMemory(1, 1, 1), 64);
  EXPECT_EQ(EstimateGlyphMemory(2, 9, 10), 166);
  EXPECT_EQ(EstimateGlyphMemory(256, 16, 24), 256 * (24 * 2 + 63));
}

TEST(SharedRoutines, PaddedStringCopy) {
  char field[10];
  memset(field, 'x', sizeof field);
  EXPECT_EQ(CopyPaddedString(field, "abc", 8), 3);
  EXPECT_EQ(memcmp(field, "abc\0\0\0\0\0xx", 10), 0);
  memset(field, 'x', sizeof field);
  EXPECT_EQ(CopyPaddedString(field, "abcdefghij", 8), 8);
  EXPECT_EQ(memcmp(field, "abcdefghxx", 10), 0);  // no terminator
  EXPECT_EQ(CopyPaddedString(field, "abc", 0), 0);
  EXPECT_EQ(field[0], 'a');
}

class FrontTest : public zbtest::UiTest {
 protected:
  std::string Log() { return ReadMachineFile("C:\\WINDOWS\\TEMP\\zemlog.txt"); }
};

TEST_F(FrontTest, TheDialogLibraryIsLoadedFromTheLibrarysFolder) {
  EXPECT_EQ(LoadDialogLibrary(0), nullptr);  // not installed
  InstallDouble("ZBQRN4DU.DLL", standin::kDriverFolder, "ZBQRN4DU.DLL");
  HMODULE dialogs = LoadDialogLibrary(1);
  ASSERT_NE(dialogs, nullptr);
  char text[32] = {};
  EXPECT_EQ(CallLoadXlatedString(dialogs, 0, 23, text, sizeof text), 9);
  EXPECT_STREQ(text, "text 23/0");
  EXPECT_EQ(CallLoadXlatedString(dialogs, 1, 0, text, sizeof text), 0);
  EXPECT_EQ(CallLoadXlatedString(nullptr, 0, 23, text, sizeof text), 0);
  EXPECT_EQ(CallLoadXlatedString(library_, 0, 23, text, sizeof text), 0);  // no such export
  FreeLibrary(dialogs);

  HMODULE beside = LoadModuleFolderLibrary(library_, "ZBQRN4DU.DLL");
  ASSERT_NE(beside, nullptr);
  char path[MAX_PATH];
  GetModuleFileNameA(beside, path, MAX_PATH);
  EXPECT_EQ(std::string(path), std::string(standin::kDriverFolder) + "\\ZBQRN4DU.DLL");
  FreeLibrary(beside);
  EXPECT_EQ(LoadModuleFolderLibrary(library_, "MISSING.DLL"), nullptr);
}

TEST_F(FrontTest, TheLoadedLibraryFindsItsOwnModule) {
  HMODULE found = nullptr;
  auto inside = reinterpret_cast<LPCSTR>(reinterpret_cast<void*>(GetProcAddress(library_, "isUSA")));
  ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 inside, &found));
  EXPECT_EQ(found, library_);
}

TEST_F(FrontTest, FilesAreOpenedAsGivenOrBesideTheLibrary) {
  WriteMachineFile(std::string(standin::kDriverFolder) + "\\ZBQRN4DA.SFM", "metrics");
  HFILE file = OpenModuleFolderFile("C:\\elsewhere\\zbqrn4da.sfm", OF_READ);
  ASSERT_GT(file, 0);
  char buffer[16] = {};
  EXPECT_EQ(_lread(file, buffer, sizeof buffer), 7u);
  EXPECT_STREQ(buffer, "metrics");
  _lclose(file);
  EXPECT_LE(OpenModuleFolderFile("C:\\elsewhere\\none.sfm", OF_READ), 0);
  std::string tooLong = "C:\\" + std::string(140, 'n') + ".sfm";
  EXPECT_LE(OpenModuleFolderFile(tooLong.c_str(), OF_READ), 0);
}

TEST_F(FrontTest, InstalledFilesAreLoggedUnderThePrintersSection) {
  AddUiPrinter("Office", "Zembrik XL 4500");
  HANDLE printer = OpenTestPrinter("Office");
  LogInstalledItem(printer, "C:\\WINDOWS\\fonts.sum", kLogPrinterItem);  // no log library: nothing
  InstallDouble("ZEMLOG.DLL", standin::kSystemFolder, "ZEMLOG.DLL");
  LogInstalledItem(printer, "C:\\WINDOWS\\fonts.sum", kLogPrinterItem);
  LogInstalledItem(printer, "C:\\WINDOWS\\ZBQRN4DD.INI", kLogDriverItem);
  LogInstalledItem(printer, "C:\\WINDOWS\\other", 3);
  LogInstalledItem(nullptr, "C:\\WINDOWS\\other", kLogPrinterItem);
  EXPECT_EQ(Log(),
            "FindLogFile|Zembrik|2\nAddFile|Printer Office|C:\\WINDOWS\\fonts.sum\n"
            "FindLogFile|Zembrik|2\nAddFile|Drivers|C:\\WINDOWS\\ZBQRN4DD.INI\n");

  AddUiPrinter("Other", "Acme Laser");
  LogInstalledItem(OpenTestPrinter("Other"), "C:\\x", kLogPrinterItem);
  EXPECT_NE(Log().find("FindLogFile|Generic|2\nAddFile|Printer Other|C:\\x\n"), std::string::npos);
}

TEST_F(FrontTest, PrinterTests) {
  AddUiPrinter("Office", "Zembrik XL 4500");
  HANDLE printer = OpenTestPrinter("Office");
  EXPECT_EQ(IsOemPrinter(printer, u"OVIX Laser 12"), 1);
  EXPECT_EQ(IsOemPrinter(printer, u"ovix"), 1);
  EXPECT_EQ(IsOemPrinter(printer, u"Ovi"), 0);
  EXPECT_EQ(IsOemPrinter(printer, u"Zembrik XL 4500"), 0);
  char name[16] = "ZEMBRIK XL";
  EXPECT_EQ(HasMakerNamePrefix(name), 1);
  EXPECT_STREQ(name, "ZEMBRIK");
  char other[16] = "Acme";
  EXPECT_EQ(HasMakerNamePrefix(other), 0);
}

}  // namespace
