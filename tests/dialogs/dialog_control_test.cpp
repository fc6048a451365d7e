// DialogControl of the loaded dialog library, with a recording common-UI callback: the
// records offered for each page list, page flags, sheet kind, printer manufacturer and
// web-access configuration, and the result.
#include "support/ui_library.h"

#include <common/dialog_exports.h>
#include <common/sheet_state.h>
#include <standin/system.h>
#include <win/compstui.h>
#include <win/propsheet.h>
#include <win/registry.h>
#include <win/spooler.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The fields of an offered page that the tests compare, copied during the callback so that they
// don't depend on how long the caller keeps its structure.
struct Offered {
  DWORD size;
  DWORD flags;
  WORD templateId;
  DLGPROC procedure;
  LPARAM parameter;
  HINSTANCE instance;
};
std::vector<Offered> g_offered;
// -1 equals no index and refuses nothing. SetUp resets it, but Run does not, so a value set in a
// test holds for its later runs too.
int g_refuseAt = -1;  // the add (from 0) the sheet refuses

// Answers 1 for an accepted page and 0 for a refused one. The page is recorded before the answer
// is chosen, so a refused page is in g_offered as well: with g_refuseAt 2 the third push makes the
// size 3, and 3 - 1 matches.
LONG_PTR CALLBACK RecordingComPropSheet(HANDLE, UINT function, LPARAM lParam1, LPARAM) {
  if (function != CPSFUNC_ADD_PROPSHEETPAGEW) return 0;
  auto* page = reinterpret_cast<const PROPSHEETPAGEW*>(lParam1);
  // pszTemplate holds a resource id in place of a string pointer, and the cast to WORD takes that
  // id out.
  g_offered.push_back({page->dwSize, page->dwFlags, WORD(ULONG_PTR(page->pszTemplate)), page->pfnDlgProc,
                       page->lParam, page->hInstance});
  return int(g_offered.size()) - 1 == g_refuseAt ? 0 : 1;
}

// Slots 0 to 9 serve the document sheet (kind 10) and slots from 10 on the printer sheet (kind 3).
// A 0 is a slot without a page.
constexpr DialogPageList kXl4500Pages = {
    {5002, 5006, 5011, 5015, 5017, 0, 0, 5041, 5030, 5000, 5021, 5022, 5000, 0, 0, 0}};
// One flag for each document slot: 0 leaves the page out, 1 offers it with Help, 2 offers it
// without Help, and 3 makes it depend on the manufacturer's web access.
constexpr WORD kDocumentFlags[10] = {1, 1, 1, 1, 1, 1, 1, 1, 3, 2};
// These count from the start of the printer part: flag 0 belongs to slot 10, flag 1 to slot 11,
// flag 2 to slot 12.
constexpr WORD kPrinterFlags[10] = {1, 1, 2};
constexpr DWORD kWhole = DWORD(-2);  // a text value with its terminator

class DialogControlTest : public zbtest::InterfaceLibraryTest {
 protected:
  void SetUp() override {
    InterfaceLibraryTest::SetUp();
    InstallDialogLibraries();
    AddUiPrinter("Office", "Zembrik XL 4500");
    printer_ = OpenTestPrinter("Office");
    dialogs_ = LoadLibraryA((std::string(standin::kDriverFolder) + "\\ZBQRN4DU.DLL").c_str());
    ASSERT_NE(dialogs_, nullptr);
    control_ = reinterpret_cast<PFN_DialogControl>(reinterpret_cast<void*>(GetProcAddress(dialogs_, "DialogControl")));
    ASSERT_NE(control_, nullptr);
    memset(&sheet_, 0, sizeof sheet_);
    // Both pointers must lead back to the state itself. DialogControl refuses a state whose
    // selfCheck is null, as the last test shows.
    sheet_.self = sheet_.selfCheck = &sheet_;
    sheet_.pfnComPropSheet = RecordingComPropSheet;
    g_offered.clear();
    g_refuseAt = -1;
  }
  void TearDown() override {
    // TearDown also runs when an ASSERT has stopped SetUp early, so the library may not have been
    // loaded.
    if (dialogs_) FreeLibrary(dialogs_);
    InterfaceLibraryTest::TearDown();
  }

  // Copies the flags into the state and calls the library for the current printer_. The record is
  // emptied first, so g_offered describes this call alone and refusal indexes start from 0 again.
  DWORD Run(DWORD kind, const WORD (&flags)[10], DialogPageList pages = kXl4500Pages) {
    g_offered.clear();
    memcpy(sheet_.pageFlags, flags, sizeof sheet_.pageFlags);
    return control_(&sheet_, nullptr, pages, kind, printer_);
  }
  std::vector<WORD> Templates() const {
    std::vector<WORD> ids;
    for (const Offered& o : g_offered) ids.push_back(o.templateId);
    return ids;
  }
  // Gives null for a name the library does not export, so a test that compares with it must also
  // check that the procedure is not null.
  DLGPROC Procedure(const char* name) {
    return reinterpret_cast<DLGPROC>(reinterpret_cast<void*>(GetProcAddress(dialogs_, name)));
  }

  // Stores exactly the given number of bytes, which decides whether a terminator is included:
  // "Acme" with 10 bytes has one, twelve letters with 24 bytes have none. The buffer is padded
  // with zeros so that the byte count never reads past its end.
  void SetManufacturer(const std::u16string& name, DWORD bytes) {
    std::u16string data = name;
    data.resize(bytes / 2 + 1);
    ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"Manufacturer"), REG_SZ,
                              reinterpret_cast<BYTE*>(data.data()), bytes),
              DWORD(ERROR_SUCCESS));
  }
  // The web-access key of a manufacturer; a configuration of bytes -1 is not written.
  void SetWebAccess(const std::u16string& manufacturer, const std::u16string& isSupported,
                    const std::u16string& configuration = u"", DWORD configurationBytes = DWORD(-1)) {
    HKEY key = nullptr;
    std::u16string path = u"SOFTWARE\\Zembrik\\Web_Access\\" + manufacturer;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, u"IsSupported", 0, REG_SZ, reinterpret_cast<const BYTE*>(isSupported.c_str()),
                   DWORD((isSupported.size() + 1) * 2));
    // The marker becomes a real size before the next test, which then has to tell apart just
    // "write it" and "no value".
    if (configurationBytes == kWhole) configurationBytes = DWORD((configuration.size() + 1) * 2);
    if (configurationBytes != DWORD(-1)) {
      std::u16string data = configuration;
      // As with the manufacturer, the count decides what is stored: 256 letters with 512 bytes go
      // in without the zero that the padding adds.
      data.resize(configurationBytes / 2 + 1);
      RegSetValueExW(key, u"ConfigurationFile", 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                     configurationBytes);
    }
    RegCloseKey(key);
  }

  HMODULE dialogs_ = nullptr;
  PFN_DialogControl control_ = nullptr;
  HANDLE printer_ = nullptr;
  SheetState sheet_;
};

TEST_F(DialogControlTest, TheDocumentSheetsPagesWithTheirProceduresHelpAndState) {
  EXPECT_EQ(Run(10, kDocumentFlags), 0u);
  // Slots 5 and 6 have no template, and 5030 is missing although its flag is 3, because no
  // web-access key has been written.
  EXPECT_EQ(Templates(), (std::vector<WORD>{5002, 5006, 5011, 5015, 5017, 5041, 5000}));
  // In the order of the templates above, so that index i pairs a page with its procedure.
  const char* procedures[] = {"SetupDlgProc", "PaperDlgProc",  "GraphicsDlgProc", "FontDlgProc",
                              "OverlayDlgProc", "CnfgDlgProc", "AboutDlgProc"};
  ASSERT_EQ(g_offered.size(), 7u);
  for (size_t i = 0; i < g_offered.size(); ++i) {
    const Offered& o = g_offered[i];
    EXPECT_EQ(o.size, 48u);
    EXPECT_EQ(o.procedure, Procedure(procedures[i])) << procedures[i];
    EXPECT_NE(o.procedure, nullptr);
    EXPECT_EQ(o.parameter, LPARAM(&sheet_));
    // The templates are taken from a different module than the procedures, which come from the
    // library loaded in SetUp.
    EXPECT_EQ(o.instance, GetModuleHandleA("ZBQRN4DL.DLL"));
    // The About page has no Help button; every other page has.
    EXPECT_EQ(o.flags, o.templateId == 5000 ? 0u : DWORD(PSP_HASHELP)) << o.templateId;
  }
}

TEST_F(DialogControlTest, ThePrinterSheetsPages) {
  EXPECT_EQ(Run(3, kPrinterFlags), 0u);
  EXPECT_EQ(Templates(), (std::vector<WORD>{5021, 5022, 5000}));
  ASSERT_EQ(g_offered.size(), 3u);
  EXPECT_EQ(g_offered[0].procedure, Procedure("DeviceDlgProc"));
  EXPECT_EQ(g_offered[1].procedure, Procedure("UserCustDlgProc"));
  EXPECT_EQ(g_offered[2].procedure, Procedure("AboutDlgProc"));
  EXPECT_EQ(g_offered[0].flags, DWORD(PSP_HASHELP));
  EXPECT_EQ(g_offered[2].flags, 0u);
  // In the printer sheet only flag 1 has Help, and flag 3 is no web test.
  const WORD flags[10] = {3, 1, 1};
  EXPECT_EQ(Run(3, flags), 0u);
  EXPECT_EQ(Templates(), (std::vector<WORD>{5021, 5022, 5000}));
  // The flags are swapped against the first run to show that Help follows the flag and not the
  // page: the first page loses it and the About page gains it.
  EXPECT_EQ(g_offered[0].flags, 0u);
  EXPECT_EQ(g_offered[2].flags, DWORD(PSP_HASHELP));
}

TEST_F(DialogControlTest, FlagsAndTemplatesLeavePagesOut) {
  // A page needs both a nonzero flag and a nonzero template. In the second row the zero flags drop
  // 5006, 5015 and 5000, slots 5 and 6 are empty, and 5030 lacks a web-access key, which leaves
  // four pages.
  struct Case {
    const char* what;
    WORD flags[10];
    DialogPageList pages;
    std::vector<WORD> offered;
  } cases[] = {
      {"no document pages", {1, 1, 1, 1, 1, 1, 1, 1, 3, 2}, {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5021, 5022, 5000}}, {}},
      {"flag 0 with a template", {1, 0, 1, 0, 1, 1, 1, 1, 3, 0}, kXl4500Pages, {5002, 5011, 5017, 5041}},
      {"template 0 with a flag", {1, 1, 1, 1, 1, 1, 1, 1, 3, 2},
       {{0, 5006, 0, 5015, 5017, 5018, 5020, 0, 5030, 0}}, {5006, 5015, 5017, 5018, 5020}},
      {"the colour pages", {1, 1, 1, 1, 1, 1, 1, 1, 3, 2},
       {{5004, 5008, 5013, 5015, 5017, 5018, 5020, 5041, 5030, 5000}},
       {5004, 5008, 5013, 5015, 5017, 5018, 5020, 5041, 5000}},
  };
  for (const Case& c : cases) {
    // Leaving pages out is no failure: the result is 0 even for the first row, where nothing is
    // offered.
    EXPECT_EQ(Run(10, c.flags, c.pages), 0u) << c.what;
    EXPECT_EQ(Templates(), c.offered) << c.what;
  }
}

TEST_F(DialogControlTest, TheWebPageFollowsTheManufacturersWebAccess) {
  WriteMachineFile("C:\\WINDOWS\\off.ini", "[CONFIGURE]\r\nWEB_SUPPORT=0\r\n");
  WriteMachineFile("C:\\WINDOWS\\on.ini", "[CONFIGURE]\r\nWEB_SUPPORT=1\r\n");
  const std::u16string twelve = u"ABCDEFGHIJKL";  // 24 bytes without a terminator
  // The manufacturer picks the key to look in. Without a value, or with one over 24 bytes, it is
  // "Other OEMs"; with an empty one, "Zembrik". Twelve letters fill 24 bytes and still name their
  // own key, while thirteen need 28 with the terminator. The page then requires IsSupported to be
  // "1" and no configuration that turns it off.
  struct Case {
    const char* what;
    std::u16string manufacturer;  // empty with bytes 0: no value
    DWORD manufacturerBytes;
    std::u16string key;  // the manufacturer key that is configured
    std::u16string isSupported;
    std::u16string configuration;
    DWORD configurationBytes;
    bool offered;
  } cases[] = {
      {"no manufacturer, no key", u"", 0, u"", u"", u"", DWORD(-1), false},
      {"no manufacturer: Other OEMs", u"", 0, u"Other OEMs", u"1", u"", DWORD(-1), true},
      {"a named manufacturer", u"Acme", 10, u"Acme", u"1", u"", DWORD(-1), true},
      {"another manufacturer's key", u"Acme", 10, u"Other OEMs", u"1", u"", DWORD(-1), false},
      {"24 bytes without a terminator", twelve, 24, twelve, u"1", u"", DWORD(-1), true},
      {"longer than 24 bytes: Other OEMs", u"ABCDEFGHIJKLM", 28, u"Other OEMs", u"1", u"", DWORD(-1), true},
      {"empty: the maker", u"", 2, u"Zembrik", u"1", u"", DWORD(-1), true},
      {"a backslash would name another key", u"Acme\\Sub", 18, u"Acme\\Sub", u"1", u"", DWORD(-1), false},
      {"IsSupported 0", u"Acme", 10, u"Acme", u"0", u"", DWORD(-1), false},
      {"IsSupported compared whole", u"Acme", 10, u"Acme", u"10", u"", DWORD(-1), false},
      {"configuration switches it off", u"Acme", 10, u"Acme", u"1", u"C:\\WINDOWS\\off.ini", kWhole, false},
      {"configuration leaves it on", u"Acme", 10, u"Acme", u"1", u"C:\\WINDOWS\\on.ini", kWhole, true},
      {"a missing configuration file", u"Acme", 10, u"Acme", u"1", u"C:\\WINDOWS\\none.ini", kWhole, true},
      {"a configuration without a terminator in 512 bytes", u"Acme", 10, u"Acme", u"1", std::u16string(256, u'a'),
       512, false},
  };
  int row = 0;
  for (const Case& c : cases) {
    // A printer of its own for each row, and only the row's key.
    std::string name = "Row " + std::to_string(++row);
    AddUiPrinter(name, "Zembrik XL 4500");
    printer_ = OpenTestPrinter(name);
    // A count of 0 writes no value at all, unlike the "empty" row, whose 2 bytes store a lone
    // terminator and lead to another key.
    if (c.manufacturerBytes) SetManufacturer(c.manufacturer, c.manufacturerBytes);
    if (!c.key.empty()) SetWebAccess(c.key, c.isSupported, c.configuration, c.configurationBytes);
    EXPECT_EQ(Run(10, kDocumentFlags), 0u) << c.what;
    std::vector<WORD> ids = Templates();
    EXPECT_EQ(std::find(ids.begin(), ids.end(), 5030) != ids.end(), c.offered) << c.what;
    // Deleted because a later row may use the same manufacturer. If the "Acme" key of the third
    // row stayed, the fourth, which expects no page for Acme, would find it.
    if (!c.key.empty())
      RegDeleteKeyA(HKEY_LOCAL_MACHINE, ("SOFTWARE\\Zembrik\\Web_Access\\" + standin::WideToUtf8(c.key)).c_str());
  }
}

TEST_F(DialogControlTest, ARefusedPageIsReportedAndTheOthersAreStillOffered) {
  g_refuseAt = 2;
  // Refusing the third page makes the result 1, yet the count below is still seven: the loop over
  // the pages does not stop at a failure.
  EXPECT_EQ(Run(10, kDocumentFlags), 1u);
  EXPECT_EQ(g_offered.size(), 7u);
  g_refuseAt = 0;
  EXPECT_EQ(Run(3, kPrinterFlags), 1u);
  EXPECT_EQ(g_offered.size(), 3u);
}

TEST_F(DialogControlTest, AStateThatFailsItsTestOrAnUnknownKindOffersNothing) {
  EXPECT_EQ(Run(5, kDocumentFlags), 1u);
  EXPECT_TRUE(g_offered.empty());
  EXPECT_EQ(Run(0, kDocumentFlags), 1u);
  EXPECT_TRUE(g_offered.empty());
  // Called directly because Run always passes the fixture's state. g_offered is not cleared on
  // this path, so just the result is checked.
  EXPECT_EQ(control_(nullptr, nullptr, kXl4500Pages, 10, printer_), 1u);
  sheet_.selfCheck = nullptr;
  EXPECT_EQ(Run(10, kDocumentFlags), 1u);
  EXPECT_TRUE(g_offered.empty());
  // The kind is read from its low word.
  sheet_.selfCheck = &sheet_;
  // The low word of 0x10003 is 3, so the 1 in the high word is ignored and the three printer pages
  // are offered.
  EXPECT_EQ(Run(0x10003, kPrinterFlags), 0u);
  EXPECT_EQ(g_offered.size(), 3u);
}

}  // namespace
