// The front-end services the settings code calls: the dialog-library bridge, files and
// libraries beside the library, the uninstall log, the printer tests, and the two
// routines shared with the graphics driver.
#include "ui_test.h"

#include <win/messagebox.h>
#include <win/spooler_types.h>

#include <common/glyph_memory.h>
#include <common/padded_string.h>
#include <standin/machine_settings.h>
#include <standin/system.h>
#include <ui/front/dialog_bridge.h>
#include <ui/front/install_log.h>
#include <ui/front/module_folder.h>
#include <ui/front/printer_checks.h>

#include <cstring>

namespace {

// The expected values fit count * (height * bytes per row + 63), with the width in bits rounded up
// to whole bytes. For two glyphs of 9 by 10, a row takes 2 bytes, so 2 * (10 * 2 + 63) = 166.
TEST(SharedRoutines, GlyphMemoryEstimate) {
  EXPECT_EQ(EstimateGlyphMemory(1, 1, 1), 64);
  EXPECT_EQ(EstimateGlyphMemory(2, 9, 10), 166);
  // A width of 16 is exactly 2 bytes, so rounding up must not add a third.
  EXPECT_EQ(EstimateGlyphMemory(256, 16, 24), 256 * (24 * 2 + 63));
}

TEST(SharedRoutines, PaddedStringCopy) {
  char field[10];
  // The buffer is two bytes longer than the size passed below and filled with 'x', so a write past
  // the eighth byte would show.
  memset(field, 'x', sizeof field);
  // The result counts the characters copied, not the zeros that fill the rest of the field.
  EXPECT_EQ(CopyPaddedString(field, "abc", 8), 3);
  EXPECT_EQ(memcmp(field, "abc\0\0\0\0\0xx", 10), 0);
  memset(field, 'x', sizeof field);
  EXPECT_EQ(CopyPaddedString(field, "abcdefghij", 8), 8);
  EXPECT_EQ(memcmp(field, "abcdefghxx", 10), 0);  // no terminator
  // With a size of zero nothing may be written, not even a terminator: the 'a' is left from the
  // copy before.
  EXPECT_EQ(CopyPaddedString(field, "abc", 0), 0);
  EXPECT_EQ(field[0], 'a');
}

class FrontTest : public zbtest::UiTest {
 protected:
  // Returns the whole file, so a test that wants the lines of one call has to empty it first.
  std::string Log() { return ReadMachineFile("C:\\WINDOWS\\TEMP\\zemlog.txt"); }
};

TEST_F(FrontTest, TheDialogLibraryIsLoadedFromTheLibrarysFolder) {
  EXPECT_EQ(LoadDialogLibrary(0), nullptr);  // not installed
  InstallDouble("ZBQRN4DU.DLL", standin::kDriverFolder, "ZBQRN4DU.DLL");
  // The handle is owned by the caller, hence the FreeLibrary further down.
  HMODULE dialogs = LoadDialogLibrary(1);
  ASSERT_NE(dialogs, nullptr);
  char text[32] = {};
  // The result is the length without the terminator: "text 23/0" has 9 characters. The text
  // repeats the string number and then the argument before it.
  EXPECT_EQ(CallLoadXlatedString(dialogs, 0, 23, text, sizeof text), 9);
  EXPECT_STREQ(text, "text 23/0");
  EXPECT_EQ(CallLoadXlatedString(dialogs, 1, 0, text, sizeof text), 0);
  EXPECT_EQ(CallLoadXlatedString(nullptr, 0, 23, text, sizeof text), 0);
  EXPECT_EQ(CallLoadXlatedString(library_, 0, 23, text, sizeof text), 0);  // no such export
  FreeLibrary(dialogs);

  HMODULE beside = LoadModuleFolderLibrary(library_, "ZBQRN4DU.DLL");
  ASSERT_NE(beside, nullptr);
  char path[MAX_PATH];
  // The full path is compared because a successful load alone would not tell which folder the
  // library came from.
  GetModuleFileNameA(beside, path, MAX_PATH);
  EXPECT_EQ(std::string(path), std::string(standin::kDriverFolder) + "\\ZBQRN4DU.DLL");
  FreeLibrary(beside);
  EXPECT_EQ(LoadModuleFolderLibrary(library_, "MISSING.DLL"), nullptr);
}

TEST_F(FrontTest, TranslatedResourcesComeFromTheDialogLibrary) {
  InstallDialogLibraries();
  HMODULE dialogs = LoadDialogLibrary(0);
  ASSERT_NE(dialogs, nullptr);
  // GetModuleHandleA finds only modules already in the process, so this has to come after
  // LoadDialogLibrary. It adds no reference, and so only the dialog library is freed at the end.
  HMODULE language = GetModuleHandleA("ZBQRN4DL.DLL");
  HRSRC own = FindResourceW(language, MAKEINTRESOURCEW(6602), MAKEINTRESOURCEW(2));
  ASSERT_NE(own, nullptr);
  DWORD bytes = SizeofResource(language, own);
  // The number asked for, 10001, differs from the 6602 under which the language library keeps the
  // same bitmap. The size and then the bytes are compared to show that both lead to one resource.
  EXPECT_EQ(CallGetSizeofXlatedResource(dialogs, 0, 10001, 2), bytes);
  HGLOBAL picture = CallLoadXlatedResource(dialogs, 0, 10001, 2);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(memcmp(LockResource(picture), LockResource(LoadResource(language, own)), bytes), 0);
  EXPECT_EQ(CallLoadXlatedResource(dialogs, 0, 10001, 5), nullptr);  // a wrong type
  EXPECT_EQ(CallGetSizeofXlatedResource(dialogs, 0, 10001, 5), 0u);
  char text[128] = {};
  EXPECT_GT(CallLoadXlatedString(dialogs, 0, 21, text, sizeof text), 0);
  // No library, or a library without the exports.
  EXPECT_EQ(CallLoadXlatedResource(nullptr, 0, 10001, 2), nullptr);
  EXPECT_EQ(CallGetSizeofXlatedResource(nullptr, 0, 10001, 2), 0u);
  EXPECT_EQ(CallLoadXlatedResource(library_, 0, 10001, 2), nullptr);
  EXPECT_EQ(CallGetSizeofXlatedResource(library_, 0, 10001, 2), 0u);
  FreeLibrary(dialogs);
}

TEST_F(FrontTest, TheLoadedLibraryFindsItsOwnModule) {
  HMODULE found = nullptr;
  // With the from-address flag, GetModuleHandleExA takes its name parameter as an address inside
  // the module, so the export's address is passed through as a string pointer.
  auto inside = reinterpret_cast<LPCSTR>(reinterpret_cast<void*>(GetProcAddress(library_, "isUSA")));
  // The unchanged-refcount flag leaves the module's count alone, so no FreeLibrary has to follow.
  ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 inside, &found));
  EXPECT_EQ(found, library_);
}

TEST_F(FrontTest, FilesAreOpenedAsGivenOrBesideTheLibrary) {
  WriteMachineFile(std::string(standin::kDriverFolder) + "\\ZBQRN4DA.SFM", "metrics");
  // The folder given does not hold the file; it is found by its file name beside the library, and
  // in a different case.
  HFILE file = OpenModuleFolderFile("C:\\elsewhere\\zbqrn4da.sfm", OF_READ);
  ASSERT_GT(file, 0);
  char buffer[16] = {};
  EXPECT_EQ(_lread(file, buffer, sizeof buffer), 7u);
  EXPECT_STREQ(buffer, "metrics");
  _lclose(file);
  EXPECT_LE(OpenModuleFolderFile("C:\\elsewhere\\none.sfm", OF_READ), 0);
  // 3 + 140 + 4 = 147 characters: an overlong path has to come back as a failed open.
  std::string tooLong = "C:\\" + std::string(140, 'n') + ".sfm";
  EXPECT_LE(OpenModuleFolderFile(tooLong.c_str(), OF_READ), 0);
}

TEST_F(FrontTest, InstalledItemsAreLoggedUnderTheirSection) {
  AddUiPrinter("Office", "Zembrik XL 4500");
  HANDLE printer = OpenTestPrinter("Office");
  // Both name parameters stay null, so the section name has to come from the printer handle.
  auto logFile = [&](const char* path, int kind) {
    LogInstalledItem(nullptr, nullptr, printer, nullptr, path, nullptr, nullptr, nullptr, nullptr, nullptr, kind);
  };
  logFile("C:\\WINDOWS\\fonts.sum", kLogPrinterItem);  // no log library: nothing
  EXPECT_EQ(Log(), "");
  InstallDouble("ZEMLOG.DLL", standin::kSystemFolder, "ZEMLOG.DLL");

  // One character more than the 260 that are accepted. Later cases take its tail to get other
  // lengths.
  const std::string over(261, 'p');
  const std::u16string wideKey = u"Software\\Zembrik\\Printers\\Office";
  struct Case {
    const char* what;
    // Where both forms are given, the ANSI printer name wins over the wide one, but the wide path
    // wins over the ANSI one.
    const WCHAR* printerW;
    const char* printerA;
    const WCHAR* pathW;
    const char* pathA;
    // Root and key are needed together; the value is optional. The root is written as given, the
    // key in quotes, the value without them.
    const char* root;
    const WCHAR* keyW;
    const char* keyA;
    const WCHAR* valueW;
    const char* valueA;
    int kind;
    // Empty for a refused item. The FindLogFile line is still expected then, since these items are
    // refused only after the log has been found.
    std::string logged;  // after FindLogFile
  } cases[] = {
      {"a file of the printer", nullptr, nullptr, nullptr, "C:\\WINDOWS\\fonts.sum", nullptr, nullptr, nullptr, nullptr,
       nullptr, kLogPrinterItem, "AddFile|Printer Office|C:\\WINDOWS\\fonts.sum\n"},
      {"a file of the driver", nullptr, nullptr, nullptr, "C:\\WINDOWS\\ZBQRN4DD.INI", nullptr, nullptr, nullptr,
       nullptr, nullptr, kLogDriverItem, "AddFile|Drivers|C:\\WINDOWS\\ZBQRN4DD.INI\n"},
      {"a wide path, before the ANSI one", nullptr, nullptr, u"C:\\Temp\\ZkReDir.htm", "C:\\ansi", nullptr, nullptr,
       nullptr, nullptr, nullptr, kLogPrinterItem, "AddFile|Printer Office|C:\\Temp\\ZkReDir.htm\n"},
      {"the ANSI name, before the wide one", u"Wide", "Ansi", nullptr, "C:\\x", nullptr, nullptr, nullptr, nullptr,
       nullptr, kLogPrinterItem, "AddFile|Printer Ansi|C:\\x\n"},
      {"the wide name", u"Wide", nullptr, nullptr, "C:\\x", nullptr, nullptr, nullptr, nullptr, nullptr,
       kLogPrinterItem, "AddFile|Printer Wide|C:\\x\n"},
      {"a key without a value (the example)", nullptr, nullptr, nullptr, nullptr, "hkcu", wideKey.c_str(), nullptr,
       nullptr, nullptr, kLogPrinterItem, "AddRegistry|Printer Office|hkcu, \"Software\\Zembrik\\Printers\\Office\"\n"},
      {"a value, ANSI", nullptr, nullptr, nullptr, nullptr, "hklm", nullptr, "SOFTWARE\\Zembrik\\Web_Access\\Acme",
       nullptr, "ConfigurationFile", kLogPrinterItem,
       "AddRegistry|Printer Office|hklm, \"SOFTWARE\\Zembrik\\Web_Access\\Acme\", ConfigurationFile\n"},
      {"a file and a value, wide", nullptr, nullptr, u"C:\\f", nullptr, "HKLM", u"K", nullptr, u"V", nullptr,
       kLogDriverItem, "AddFile|Drivers|C:\\f\nAddRegistry|Drivers|HKLM, \"K\", V\n"},
      {"a key without a root", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "K", nullptr, nullptr,
       kLogPrinterItem, ""},
      {"a root without a key", nullptr, nullptr, nullptr, nullptr, "HKLM", nullptr, nullptr, nullptr, "V",
       kLogPrinterItem, ""},
      {"a path over 260 characters", nullptr, nullptr, nullptr, over.c_str(), nullptr, nullptr, nullptr, nullptr,
       nullptr, kLogPrinterItem, ""},
      {"a registry item over 260 characters", nullptr, nullptr, nullptr, nullptr, "HKLM", nullptr, over.c_str() + 7,
       nullptr, nullptr, kLogPrinterItem, ""},
      {"a quote in the key", nullptr, nullptr, nullptr, nullptr, "HKLM", nullptr, "A\"B", nullptr, nullptr,
       kLogPrinterItem, ""},
      {"a control character in the value", nullptr, nullptr, nullptr, nullptr, "HKLM", nullptr, "K", nullptr, "V\tW",
       kLogPrinterItem, ""},
  };
  // The file is emptied before each call, so what is read back belongs to one case. In the
  // overlong registry case the key alone has 254 characters; root, comma, blank and quotes bring
  // the item to 262.
  for (const Case& c : cases) {
    WriteMachineFile("C:\\WINDOWS\\TEMP\\zemlog.txt", "");
    LogInstalledItem(c.printerW, c.printerA, printer, c.pathW, c.pathA, c.root, c.keyW, c.keyA, c.valueW, c.valueA,
                     c.kind);
    EXPECT_EQ(Log(), "FindLogFile|Zembrik|2\n" + c.logged) << c.what;
  }
  // The section's length counts "Printer " too: 252 characters of name fit, 253 do not.
  WriteMachineFile("C:\\WINDOWS\\TEMP\\zemlog.txt", "");
  // 8 + 253 = 261 characters. Unlike an overlong path, this leaves the log without even a
  // FindLogFile line: the section is checked before the log is looked up.
  LogInstalledItem(nullptr, over.c_str() + 8, printer, nullptr, "C:\\x", nullptr, nullptr, nullptr, nullptr, nullptr,
                   kLogPrinterItem);
  EXPECT_EQ(Log(), "");
  WriteMachineFile("C:\\WINDOWS\\TEMP\\zemlog.txt", "");
  // 8 + 252 = 260 characters, the longest section that is still logged.
  LogInstalledItem(nullptr, over.c_str() + 9, printer, nullptr, "C:\\x", nullptr, nullptr, nullptr, nullptr, nullptr,
                   kLogPrinterItem);
  EXPECT_EQ(Log(), "FindLogFile|Zembrik|2\nAddFile|Printer " + over.substr(9) + "|C:\\x\n");

  // Nothing at all: another kind, no printer, a refusing log, a library without the entries.
  WriteMachineFile("C:\\WINDOWS\\TEMP\\zemlog.txt", "");
  // A kind that is neither the printer's nor the driver's stops before the log is looked up.
  logFile("C:\\WINDOWS\\other", 3);
  // With no name and no handle there is nothing to build a section from.
  LogInstalledItem(nullptr, nullptr, nullptr, nullptr, "C:\\x", nullptr, nullptr, nullptr, nullptr, nullptr,
                   kLogPrinterItem);
  EXPECT_EQ(Log(), "");
  // The log is asked for but refuses, so FindLogFile is recorded and no item follows. The setting
  // stays until it is reset below.
  standin::SetMachineSetting("zemlog.refuse", 1);
  logFile("C:\\x", kLogPrinterItem);
  EXPECT_EQ(Log(), "FindLogFile|Zembrik|2\n");
  standin::SetMachineSetting("zemlog.refuse", 0);
  WriteMachineFile("C:\\WINDOWS\\TEMP\\zemlog.txt", "");
  // The dialog library's double is put under the log library's name: a file that is there but has
  // no log entries.
  InstallDouble("ZBQRN4DU.DLL", standin::kSystemFolder, "ZEMLOG.DLL");
  logFile("C:\\x", kLogPrinterItem);
  EXPECT_EQ(Log(), "");

  // Another maker's driver logs under the generic product.
  InstallDouble("ZEMLOG.DLL", standin::kSystemFolder, "ZEMLOG.DLL");
  // The driver's name decides the product, here Generic, while the section still carries the
  // printer's name.
  AddUiPrinter("Other", "Acme Laser");
  LogInstalledItem(nullptr, nullptr, OpenTestPrinter("Other"), nullptr, "C:\\x", nullptr, nullptr, nullptr, nullptr,
                   nullptr, kLogPrinterItem);
  EXPECT_EQ(Log(), "FindLogFile|Generic|2\nAddFile|Printer Other|C:\\x\n");
}

TEST_F(FrontTest, PrinterTests) {
  AddUiPrinter("Office", "Zembrik XL 4500");
  HANDLE printer = OpenTestPrinter("Office");
  // The same handle gives both answers in these four calls, so the name passed in decides. Case is
  // ignored, and a shortened "Ovi" is not enough.
  EXPECT_EQ(IsOemPrinter(printer, u"OVIX Laser 12"), 1);
  EXPECT_EQ(IsOemPrinter(printer, u"ovix"), 1);
  EXPECT_EQ(IsOemPrinter(printer, u"Ovi"), 0);
  EXPECT_EQ(IsOemPrinter(printer, u"Zembrik XL 4500"), 0);
  // The array has to be writable: on a match the name is cut after the maker's seven letters, so a
  // caller that still needs the model must keep a copy.
  char name[16] = "ZEMBRIK XL";
  EXPECT_EQ(HasMakerNamePrefix(name), 1);
  EXPECT_STREQ(name, "ZEMBRIK");
  char other[16] = "Acme";
  EXPECT_EQ(HasMakerNamePrefix(other), 0);
}

}  // namespace
