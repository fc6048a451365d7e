// Device capabilities as applications ask for them: through the spooler stand-in's
// DeviceCapabilitiesW, which loads the printer's configuration file (the interface
// library) and asks it, with the real dialog and language libraries beside it for the
// names; the lists are decoded from the caller's buffers. What the family lacks (twelve
// sources, other limits, no source table) is asked of the routines with the fixture.
#include "ui_test.h"

#include <ui/settings/caps/capabilities.h>
#include <ui/settings/devmode/devmode_merge.h>
#include <ui/settings/model_tables.h>
#include <ui/settings/papers/paper_tables.h>
#include <ui/settings/tables/typed_tables.h>
#include <win/device_caps.h>
#include <win/spooler.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using zbtest::kModelNames;

// One entry put together from three separate answers: the id from DC_PAPERS, the name from
// DC_PAPERNAMES and the size from DC_PAPERSIZE. Sizes are in tenths of a millimetre, so Letter is
// 2159 by 2794.
struct Paper {
  WORD id;
  std::u16string name;
  LONG width, height;
};

class DeviceCapsTest : public zbtest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    InstallDialogLibraries();
  }
  // A printer of `model`, named after it.
  std::u16string Printer(const char* model) {
    std::string name = std::string("Office ") + model;
    // A second request for the same model reuses the printer and its open handle, so tests may
    // call this freely.
    if (!added_.count(name)) {
      AddUiPrinter(name, model);
      added_[name] = OpenTestPrinter(name);
    }
    return standin::Utf8ToWide(name);
  }
  // A null `output` asks for the count alone. Otherwise the buffer must be large enough for that
  // count, because no size is passed along. The cast lets words, longs and characters share one
  // parameter.
  int Ask(const std::u16string& printer, WORD code, void* output = nullptr, const DEVMODEW* devmode = nullptr) {
    return DeviceCapabilitiesW(printer.c_str(), u"LPT1:", code, static_cast<LPWSTR>(output), devmode);
  }
  // The papers of all three paper codes, checked to agree in count.
  std::vector<Paper> Papers(const std::u16string& printer, const DEVMODEW* devmode = nullptr) {
    // The checks in this function are EXPECT and not ASSERT, since ASSERT cannot be used in a
    // function that returns a value. That is why a failed count needs its own early return.
    int count = Ask(printer, DC_PAPERS, nullptr, devmode);
    EXPECT_GT(count, 0);
    EXPECT_EQ(Ask(printer, DC_PAPERSIZE, nullptr, devmode), count);
    EXPECT_EQ(Ask(printer, DC_PAPERNAMES, nullptr, devmode), count);
    if (count <= 0) return {};
    // Each buffer has room past the last entry and is filled with a marker. The markers show
    // whether a routine wrote beyond `count`, and in the names also whether it left part of a slot
    // unwritten.
    std::vector<WORD> ids(size_t(count) + 1, 0xEEEE);
    std::vector<LONG> sizes(size_t(count) * 2 + 2, -7);
    std::vector<WCHAR> names(size_t(count) * CCHPAPERNAME + 1, 0xEEEE);
    EXPECT_EQ(Ask(printer, DC_PAPERS, ids.data(), devmode), count);
    EXPECT_EQ(Ask(printer, DC_PAPERSIZE, sizes.data(), devmode), count);
    EXPECT_EQ(Ask(printer, DC_PAPERNAMES, names.data(), devmode), count);
    // Exactly `count` entries were written.
    EXPECT_EQ(ids[size_t(count)], 0xEEEE);
    EXPECT_EQ(sizes[size_t(count) * 2], -7);
    EXPECT_EQ(names[size_t(count) * CCHPAPERNAME], 0xEEEE);
    std::vector<Paper> papers;
    for (size_t i = 0; i < size_t(count); ++i) {
      const WCHAR* name = &names[i * CCHPAPERNAME];
      // A name may fill its slot without a closing zero, so the length is bounded by the slot as
      // well as by the first zero.
      size_t n = 0;
      while (n < CCHPAPERNAME && name[n]) ++n;
      // The rest of the slot must be zeros. The buffer was filled with 0xEEEE, so those zeros can
      // only come from the routine.
      for (size_t k = n; k < CCHPAPERNAME; ++k) EXPECT_EQ(name[k], 0) << "slot " << i;
      papers.push_back({ids[i], std::u16string(name, n), sizes[i * 2], sizes[i * 2 + 1]});
    }
    return papers;
  }
  // Width and height are in 1/1200 inch. The 0 passed for the id leaves the choice to the routine,
  // and the first paper stored is listed as 512, not as the 768 in its record.
  void AddUserPaper(const std::string& printer, const char* name, WORD width, WORD height) {
    PaperDescription paper{};
    strcpy(paper.name, name);
    paper.paperId = 768;
    paper.width = width;
    paper.height = height;
    ASSERT_EQ(StoreUserDefFormDefinition(printer.c_str(), 0, &paper), kTableStored);
  }
  // `paper` is the id of the sheet the form prints on, and the form is listed with that sheet's
  // size. The first form stored gets id 640.
  void AddCustomForm(const std::string& printer, const char* name, WORD paper) {
    CustomFormBody form{};
    strcpy(form.name, name);
    form.paperId = paper;
    ASSERT_EQ(StoreCustomFormDefinition(printer.c_str(), 0, &form), kTableStored);
  }
  // Sizes are in thousandths of a millimetre, and the imageable area covers the whole sheet. The
  // form goes into the machine's one list, so its name must be new to the machine and not just to
  // this printer.
  void AddSpoolerForm(HANDLE printer, const std::u16string& name, LONG cx, LONG cy) {
    FORM_INFO_1W form{FORM_USER, const_cast<LPWSTR>(name.c_str()), {cx, cy}, {0, 0, cx, cy}};
    ASSERT_TRUE(AddFormW(printer, 1, reinterpret_cast<BYTE*>(&form)));
  }
  // Handles by narrow printer name. Indexing a name that is not there would insert a null handle,
  // so Printer() has to run before added_[name] is used.
  std::map<std::string, HANDLE> added_;
};

TEST_F(DeviceCapsTest, TheVersionIsAnsweredBeforeAnythingElse) {
  auto caps = Export<PFN_DrvDeviceCapabilities>("DrvDeviceCapabilities");
  ASSERT_NE(caps, nullptr);
  // With a handle that belongs to no printer, an answer that needs the printer's settings has to
  // fail. The version, 1025 or 0x401, must still come back, while DC_FIELDS gives -1 seen as a
  // DWORD.
  HANDLE invalid = reinterpret_cast<HANDLE>(0x4711);
  EXPECT_EQ(caps(invalid, const_cast<LPWSTR>(u"Nowhere"), DC_VERSION, nullptr, nullptr), 1025u);
  EXPECT_EQ(caps(invalid, const_cast<LPWSTR>(u"Nowhere"), DC_FIELDS, nullptr, nullptr), 0xFFFFFFFFu);
  EXPECT_EQ(DeviceCapabilitiesW(u"Nowhere", u"LPT1:", DC_PAPERS, nullptr, nullptr), -1);
}

TEST_F(DeviceCapsTest, ThePaperCodesAgreeForEveryModel) {
  for (const char* model : kModelNames) {
    SCOPED_TRACE(model);
    std::u16string printer = Printer(model);
    std::string ansi = standin::WideToUtf8(printer);
    AddUserPaper(ansi, "Photo", 6000, 9000);
    AddCustomForm(ansi, "Letterhead", 9);
    std::vector<Paper> papers = Papers(printer);
    ASSERT_FALSE(papers.empty());
    for (const Paper& p : papers) {
      EXPECT_FALSE(p.name.empty()) << p.id;
      EXPECT_GT(p.width, 0) << p.id;
      EXPECT_GE(p.height, p.width) << p.id;  // upright
    }
    // Standard papers in id order, then the printer's own.
    for (size_t i = 1; i < papers.size() && papers[i].id < 512; ++i) EXPECT_LT(papers[i - 1].id, papers[i].id);
    // No spooler form is added in this test, so nothing with an id from 896 up follows the custom
    // form.
    EXPECT_EQ(papers.back().id, 640);
    EXPECT_EQ(papers.back().name, u"Letterhead");
    EXPECT_EQ(papers.back().width, 2100);  // the form's A4
  }
}

TEST_F(DeviceCapsTest, ThePrintersOwnPapersAndSpoolerFormsWhereTheModelAllowsThem) {
  // Many spooler forms within the XL 4500's limits, and some outside them.
  std::u16string xl = Printer("Zembrik XL 4500");
  std::string xlName = standin::WideToUtf8(xl);
  // The forms run from 100 to 139 mm wide and are 200 mm high, inside the model's 91.4 to 297.2 by
  // 182.9 to 419.1 mm. The 50 mm square added next is below both minimums and must not be listed.
  for (int i = 0; i < 40; ++i)
    AddSpoolerForm(added_[xlName], u"Form " + standin::Utf8ToWide(std::to_string(i)), 100000 + i * 1000, 200000);
  AddSpoolerForm(added_[xlName], u"Too small", 50000, 50000);
  AddUserPaper(xlName, "Photo", 6000, 9000);
  AddCustomForm(xlName, "Letterhead", 9);
  std::vector<Paper> papers = Papers(xl);
  // Fifteen standard papers, the user paper, the custom form and the forty fitting spooler forms
  // make 57. The indexes below follow from that order: 15 is the user paper, 16 the custom form
  // and 17 the first spooler form.
  ASSERT_EQ(papers.size(), 15u + 1 + 1 + 40);
  EXPECT_EQ(papers[0].id, 1);
  EXPECT_EQ(papers[0].name, u"Letter");
  EXPECT_EQ(papers[0].width, 2159);
  EXPECT_EQ(papers[0].height, 2794);
  EXPECT_EQ(papers[14].id, 256);
  EXPECT_EQ(papers[14].name, u"Custom size");
  EXPECT_EQ(papers[15].id, 512);
  EXPECT_EQ(papers[15].name, u"Photo");
  // From 1/1200 inch to tenths of a millimetre: 6000 * 254 / 1200 = 1270, which is 5 inches.
  EXPECT_EQ(papers[15].width, MulDiv(6000, 254, 1200));
  EXPECT_EQ(papers[16].id, 640);
  EXPECT_EQ(papers[17].id, 896);
  EXPECT_EQ(papers[17].name, u"Form 0");
  // Spooler sizes are divided by 100 on the way: 100000 thousandths of a millimetre become 1000
  // tenths.
  EXPECT_EQ(papers[17].width, 1000);
  EXPECT_EQ(papers.back().id, 896 + 39);

  // Paper set 0 has no custom papers; PCL XL on a model without w28 bit 0x8000 keeps
  // them out: only the custom forms stay.
  for (const char* model : {"Zembrik ML 1200", "Zembrik JP 2400"}) {
    SCOPED_TRACE(model);
    std::u16string printer = Printer(model);
    std::string name = standin::WideToUtf8(printer);
    // The printer's name is part of the form's name because both models add to the same
    // machine-wide list, where a second form of the same name would be refused.
    AddSpoolerForm(added_[name], u"Label " + printer, 100000, 200000);
    AddUserPaper(name, "Photo", 6000, 9000);
    AddCustomForm(name, "Letterhead", 9);
    papers = Papers(printer);
    ASSERT_GE(papers.size(), 2u);
    EXPECT_EQ(papers.back().id, 640);
    // The entry before the custom form is a standard paper, so the user paper with id 512 was left
    // out. With 640 in last place, the spooler forms, including the XL 4500's forty, are out as
    // well.
    EXPECT_LT(papers[papers.size() - 2].id, 512);
  }
  // The same JP 2400 in PCL5 lists them.
  std::u16string jp = Printer("Zembrik JP 2400");
  DriverDevmode pcl5;
  ASSERT_EQ(Ask(jp, DC_SIZE), 220);
  HANDLE jpHandle = added_[standin::WideToUtf8(jp)];
  // The low word holds the success code, hence the mask. DM_OUT_BUFFER fills the caller's copy,
  // and the language is then changed in that copy alone, so the printer's own settings stay as
  // they are.
  ASSERT_EQ(GetPrinterDevmode(jpHandle, &pcl5, nullptr, DM_OUT_BUFFER) & 0xFFFF, 1u);
  pcl5.priv.pdLanguage = kLanguagePcl5;
  // The pointer names the public part, but the language lies in the private part, so the two must
  // be passed as one object.
  papers = Papers(jp, &pcl5.pub);
  ASSERT_GE(papers.size(), 3u);
  bool photo = false;
  for (const Paper& p : papers) photo = photo || (p.id == 512 && p.name == u"Photo");
  EXPECT_TRUE(photo);
  EXPECT_GE(papers.back().id, 896);  // the machine's one list of spooler forms
}

TEST_F(DeviceCapsTest, LetterIsUprightInBothOrientations) {
  std::u16string printer = Printer("Zembrik XL 4500");
  DEVMODEW landscape = {};
  // This devmode has no private part: dmDriverExtra stays zero. The routine must accept it and
  // list the papers as it does for a null devmode.
  landscape.dmSize = sizeof landscape;
  landscape.dmSpecVersion = 0x401;
  landscape.dmFields = DM_ORIENTATION | DM_PAPERSIZE;
  landscape.dmOrientation = DMORIENT_LANDSCAPE;
  landscape.dmPaperSize = DMPAPER_LETTER;
  // The casts give both list entries one type, without which the compiler could not deduce the
  // type of the list.
  for (const DEVMODEW* in : {static_cast<const DEVMODEW*>(nullptr), static_cast<const DEVMODEW*>(&landscape)}) {
    std::vector<Paper> papers = Papers(printer, in);
    ASSERT_FALSE(papers.empty());
    EXPECT_EQ(papers[0].id, 1);
    EXPECT_EQ(papers[0].width, 2159);
    EXPECT_EQ(papers[0].height, 2794);
  }
}

TEST_F(DeviceCapsTest, SourcesWithTheirNamesAndWithoutTheLanguageLibrary) {
  // 0x93 has four bits set (0x80, 0x10, 0x02 and 0x01), matching the four sources counted below.
  std::u16string printer = Printer("Zembrik XL 4500");  // installed sources 0x93 of six
  ASSERT_EQ(Ask(printer, DC_BINS), 4);
  ASSERT_EQ(Ask(printer, DC_BINNAMES), 4);
  WORD bins[5] = {0, 0, 0, 0, 0xEEEE};
  ASSERT_EQ(Ask(printer, DC_BINS, bins), 4);
  EXPECT_EQ(std::vector<WORD>(bins, bins + 5), std::vector<WORD>({1, 2, 4, 7, 0xEEEE}));
  WCHAR names[4][CCHBINNAME];
  ASSERT_EQ(Ask(printer, DC_BINNAMES, names), 4);
  EXPECT_EQ(std::u16string(names[0]), u"Tray 1");
  // Names come in the order of the ids, so slot 2 belongs to source 4 and slot 3 to source 7.
  EXPECT_EQ(std::u16string(names[2]), u"Manual feed");
  EXPECT_EQ(std::u16string(names[3]), u"Automatically select");

  // Without the language library the dialog library does not load: the counts stay, and
  // every slot is written empty.
  std::filesystem::remove(standin::MapPath(std::string_view(std::string(standin::kDriverFolder) + "\\ZBQRN4DL.DLL")));
  // The array still holds the names from the call above. Overwriting it shows that the zeros found
  // next were written by this call.
  memset(names, 0xEE, sizeof names);
  ASSERT_EQ(Ask(printer, DC_BINNAMES, names), 4);
  for (auto& name : names)
    for (WCHAR c : name) EXPECT_EQ(c, 0);
  int count = Ask(printer, DC_PAPERNAMES);
  EXPECT_EQ(count, Ask(printer, DC_PAPERS));
  std::vector<WCHAR> paperNames(size_t(count) * CCHPAPERNAME, 0xEEEE);
  ASSERT_EQ(Ask(printer, DC_PAPERNAMES, paperNames.data()), count);
  for (WCHAR c : paperNames) EXPECT_EQ(c, 0);
}

TEST_F(DeviceCapsTest, ResolutionsExtentsAndTheFixedAnswers) {
  std::u16string xl = Printer("Zembrik XL 4500");  // slots 1200, 600, 300; 600 dpi
  // The fourth pair stays zero as a guard: three answers must not touch it. The current 600 dpi
  // comes first, then the other slots in their own order.
  LONG pairs[4][2] = {};
  ASSERT_EQ(Ask(xl, DC_ENUMRESOLUTIONS), 3);
  ASSERT_EQ(Ask(xl, DC_ENUMRESOLUTIONS, pairs), 3);
  EXPECT_EQ(std::vector<LONG>({pairs[0][0], pairs[0][1], pairs[1][0], pairs[2][0], pairs[3][0]}),
            std::vector<LONG>({600, 600, 1200, 300, 0}));
  // Limits {14040, 4320, 19800, 8640} in 1/1200 inch.
  EXPECT_EQ(DWORD(Ask(xl, DC_MINEXTENT)), DWORD(914 | (1829 << 16)));
  // The minimum is 4320 * 254 / 1200 = 914.4 and 8640 * 254 / 1200 = 1828.8, rounded to 914 and
  // 1829. The maximum comes from 14040 and 19800 in the same way. Width goes in the low word and
  // height in the high word.
  EXPECT_EQ(DWORD(Ask(xl, DC_MAXEXTENT)), DWORD(2972 | (4191 << 16)));
  EXPECT_EQ(Ask(Printer("Zembrik ML 1200"), DC_MAXEXTENT), 0);  // limits of all zeros

  // Size and extra together give the 1256 bytes of a full devmode. TrueType 11 is the sum of the
  // flags 1, 2 and 8. The last four rows are codes the driver does not answer, and they must give
  // -1 rather than 0.
  struct Fixed {
    WORD code;
    const char* model;
    int answer;
  } fixed[] = {
      {DC_SIZE, "Zembrik XL 4500", 220},         {DC_EXTRA, "Zembrik XL 4500", 1036},
      {DC_DRIVER, "Zembrik XL 4500", 0x1400},    {DC_TRUETYPE, "Zembrik XL 4500", 11},
      {DC_ORIENTATION, "Zembrik XL 4500", 90},   {DC_COPIES, "Zembrik XL 4500", 9999},
      {DC_BINADJUST, "Zembrik XL 4500", 2},      {DC_FILEDEPENDENCIES, "Zembrik XL 4500", 0},
      {DC_DUPLEX, "Zembrik XL 4500", 1},         {DC_DUPLEX, "Zembrik ML 1200", 0},
      {DC_DUPLEX, "Zembrik CL 3300", 1},         {DC_ENUMRESOLUTIONS, "Zembrik CL 3300", 1},
      {DC_FIELDS, "Zembrik ML 1200", int(kDefaultDevmodeFields)},
      {0, "Zembrik XL 4500", -1},                {20, "Zembrik XL 4500", -1},
      {21, "Zembrik XL 4500", -1},               {0xFFFF, "Zembrik XL 4500", -1},
  };
  for (const Fixed& f : fixed) EXPECT_EQ(Ask(Printer(f.model), f.code), f.answer) << f.model << " code " << f.code;
  // There are no dependencies, yet an empty string is still written: one closing zero in the first
  // character and nothing after it.
  WCHAR dependencies[2] = {0xEEEE, 0xEEEE};
  EXPECT_EQ(Ask(xl, DC_FILEDEPENDENCIES, dependencies), 0);
  EXPECT_EQ(dependencies[0], 0);
  EXPECT_EQ(dependencies[1], 0xEEEE);
}

TEST_F(DeviceCapsTest, TheListsOfTheRoutinesWithWhatTheFamilyLacks) {
  // Slots 1200, 600, 600, 300, 0 at 600 dpi: three, the print quality first.
  DriverDevmode dm = zbtest::ModelDefaults(library_, "Zembrik XL 4500", "Office");
  // Five slots give three answers because the second 600 is a duplicate and the 0 is skipped.
  WORD slots[5] = {1200, 600, 600, 300, 0};
  memcpy(dm.priv.pdResolutions, slots, sizeof slots);
  dm.pub.dmPrintQuality = 600;
  LONG pairs[4][2] = {};
  EXPECT_EQ(ListResolutions(dm, pairs), 3);
  EXPECT_EQ(std::vector<LONG>({pairs[0][0], pairs[1][0], pairs[2][0], pairs[3][0]}),
            std::vector<LONG>({600, 1200, 300, 0}));
  dm.pub.dmPrintQuality = 150;  // not among them: slot order
  EXPECT_EQ(ListResolutions(dm, pairs), 3);
  EXPECT_EQ(pairs[0][0], 1200);
  memset(dm.priv.pdResolutions, 0, sizeof dm.priv.pdResolutions);
  // Even with all slots zero the count is 1, not 0. A null list asks for the count alone here too.
  EXPECT_EQ(ListResolutions(dm, nullptr), 1);  // the first slot always counts

  InstallDouble("SETTFIX.DLL", standin::kDriverFolder, "SETTFIX.DLL");
  HMODULE fixture = LoadLibraryA((std::string(standin::kDriverFolder) + "\\SETTFIX.DLL").c_str());
  ASSERT_NE(fixture, nullptr);
  // This word chooses a table inside the library passed in, so the value 0 finds twelve sources
  // here because the fixture supplies that table.
  dm.priv.pdModel.w[kMwPaperSources] = 0;  // twelve sources, all installed
  dm.priv.pdSourceMask = 0xFFFF;
  WORD bins[13] = {};
  EXPECT_EQ(GetPaperSourceList(fixture, dm, DC_BINS, bins), 11);  // the 272 bytes read hold eleven
  EXPECT_EQ(bins[10], 11);
  EXPECT_EQ(bins[11], 0);
  // Bits 0 and 2 select the first and third sources, so the second entry written is 3.
  dm.priv.pdSourceMask = 0x0005;
  EXPECT_EQ(GetPaperSourceList(fixture, dm, DC_BINS, bins), 2);
  EXPECT_EQ(bins[1], 3);
  dm.priv.pdModel.w[kMwPaperSources] = 98;  // no such table
  // A missing table gives -1, which a caller can tell apart from a printer with no sources
  // installed.
  EXPECT_EQ(GetPaperSourceList(fixture, dm, DC_BINS, bins), -1);
  EXPECT_EQ(GetPaperSourceList(fixture, dm, DC_BINNAMES, nullptr), -1);
  // Limits {14040, 3600, 21240, 5400}.
  dm.priv.pdModel.w[kMwPaperLimits] = 0;
  // The last argument chooses the minimum (false) or the maximum (true). Here 3600 * 254 / 1200 =
  // 762 and 5400 * 254 / 1200 = 1143.
  EXPECT_EQ(CustomPaperExtent(fixture, dm, false), DWORD(762 | (1143 << 16)));
  dm.priv.pdModel.w[kMwPaperLimits] = 98;
  // A missing limits table gives 0 and not -1, the same answer as for a model whose limits are all
  // zero.
  EXPECT_EQ(CustomPaperExtent(fixture, dm, true), 0u);
  // The routines above read their tables from this module, so it is released after the last of
  // them.
  FreeLibrary(fixture);
}

}  // namespace
