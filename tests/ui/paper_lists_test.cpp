// The paper groups of a printer: spooler forms within the model's limits (numbering,
// geometry, the lists and their growth), user papers and custom forms in the paper
// geometry and the lists, and the all-papers list with its capacity.
#include "ui_test.h"

#include <win/memory.h>
#include <win/spooler.h>

#include <standin/memory.h>
#include <standin/system.h>
#include <ui/settings/devmode/devmode_defaults.h>
#include <ui/settings/devmode/devmode_merge.h>
#include <ui/settings/devmode/print_query.h>
#include <ui/settings/papers/paper_format.h>
#include <ui/settings/papers/paper_lists.h>
#include <ui/settings/papers/server_forms.h>
#include <ui/settings/tables/typed_tables.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using zbtest::TakeList;
using zbtest::TakeNames;

// Builds a printer with spooler forms, user papers and custom forms, then checks that the listing,
// geometry, description and merge calls agree on which papers exist. The groups are told apart by
// id: user papers are numbered from 512, custom forms from 640 and spooler forms from 896. The
// fixture's devmode supplies the model's paper set and size limits, so a test that changes it
// changes what is offered. Lists returned through pointers are owned by the test, which hands them
// to TakeList or TakeNames.
constexpr char kPrinter[] = "Office";


class PaperListTest : public zbtest::UiTest {
 protected:
  // The order matters: the printer must exist before it can be opened, and the defaults are built
  // for that same printer.
  void SetUp() override {
    UiTest::SetUp();
    AddUiPrinter(kPrinter, "Zembrik XL 4500");  // set 2; limits 4320..14040 x 8640..19800 (1/1200 inch)
    printer_ = OpenTestPrinter(kPrinter);
    devmode_ = Defaults("Zembrik XL 4500");
  }
  DriverDevmode Defaults(const char* driver) { return zbtest::ModelDefaults(library_, driver, kPrinter); }
  // Sizes are in thousandths of a millimetre, so 100000 is 100 mm. The imageable area is the whole
  // sheet.
  BOOL AddForm(const std::u16string& name, LONG cx, LONG cy) {
    FORM_INFO_1W form{FORM_USER, const_cast<LPWSTR>(name.c_str()), {cx, cy}, {0, 0, cx, cy}};
    return AddFormW(printer_, 1, reinterpret_cast<BYTE*>(&form));
  }
  // Width and height are in 1/1200 inch. Odd variants are landscape and swap the two sides; the
  // left margin 300 + v differs per variant, so a test can tell which one was used. With id 0 the
  // store picks the number, 512 for the first paper. A failed ASSERT here leaves only this helper,
  // not the calling test.
  void AddUserPaper(const char* name, WORD width, WORD height, WORD id = 0) {
    PaperDescription paper{};
    strcpy(paper.name, name);
    paper.paperId = 768;
    paper.width = width;
    paper.height = height;
    for (int v = 0; v < 4; ++v) {
      bool landscape = v & 1;
      paper.variants[v] = {WORD((landscape ? height : width) - 600), WORD((landscape ? width : height) - 640),
                           WORD(300 + v), 320};
    }
    ASSERT_EQ(StoreUserDefFormDefinition(kPrinter, id, &paper), kTableStored);
  }
  // Ties a name to an existing paper id. Id 0 again lets the store number the form, giving 640 and
  // then 641.
  void AddCustomForm(const char* name, WORD paper) {
    CustomFormBody form{};
    strcpy(form.name, name);
    form.paperId = paper;
    ASSERT_EQ(StoreCustomFormDefinition(kPrinter, 0, &form), kTableStored);
  }
  // The 0xAA fill makes a field that the call leaves unwritten show up as a wrong value instead of
  // a plausible zero.
  WORD Format(PaperFormat* f, SHORT paper, SHORT orientation = 1, WORD dpi = 1200) {
    memset(f, 0xAA, sizeof *f);
    return GetPaperFormat(kPrinter, printer_, f, &devmode_, paper, orientation, 0, dpi, 0);
  }

  HANDLE printer_ = nullptr;
  DriverDevmode devmode_;
};

// Limits are compared after conversion to 1/1200 inch, both ends included: Card is 91440 / 25400 *
// 1200 = 4320 wide, the minimum, and Poster is 14040 x 19800, the maximum. "Too small" comes to
// about 2362 and "Too long" to about 23622. Refused forms use up no number, so Card is 897
// although "Too long" was added before it.
TEST_F(PaperListTest, SpoolerFormsWithinTheLimitsAreNumberedInTheSpoolersOrder) {
  ASSERT_TRUE(AddForm(u"Too small", 50000, 50000));
  ASSERT_TRUE(AddForm(u"Label", 100000, 200000));
  ASSERT_TRUE(AddForm(u"Too long", 100000, 500000));
  ASSERT_TRUE(AddForm(u"Card", 91440, 182880));    // exactly the minimum
  ASSERT_TRUE(AddForm(u"Poster", 297180, 419100));  // exactly the maximum
  // The built-in forms (A4 among them, well within the limits) are not listed.
  WORD* ids = nullptr;
  PaperSizeEntry* sizes = nullptr;
  char* names = nullptr;
  ASSERT_EQ(ListServerForms(printer_, &devmode_, &ids, &sizes, &names), 3);
  // TakeList returns one element more than the count, so the closing zero is checked as well.
  EXPECT_EQ(TakeList(ids, 3), (std::vector<WORD>{896, 897, 898, 0}));
  std::vector<PaperSizeEntry> listed = TakeList(sizes, 3);
  EXPECT_EQ(listed[0].width, 1000);
  EXPECT_EQ(listed[0].height, 2000);
  EXPECT_EQ(listed[2].width, 2971);  // micrometres / 100, cut
  EXPECT_EQ(listed[3].width, 0);
  EXPECT_EQ(listed[3].height, 0);
  EXPECT_EQ(TakeNames(names), (std::vector<std::string>{"Label", "Card", "Poster"}));

  // The third one is 898.
  WORD id = 0, flags = 9, width = 0, height = 0;
  PaperVariantMargins areas[4];
  ASSERT_EQ(GetServerFormGeometry(printer_, &devmode_, 898, &id, &flags, &width, &height, 2, areas), 1);
  // The geometry reports the custom paper 768 as its base, not the form number that was asked for.
  EXPECT_EQ(id, 768);
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(width, 14040);
  EXPECT_EQ(height, 19800);
  // The form keeps the borders of the custom entry: the printable length changes by as much as the
  // paper does, 20736 + (19800 - 21240) = 19296.
  EXPECT_EQ(areas[1].printableWidth, 20736 + 19800 - 21240);  // the custom entry's landscape row
  // One number below the first form and one past the last are both refused.
  EXPECT_EQ(GetServerFormGeometry(printer_, &devmode_, 895, &id, &flags, &width, &height, 2, areas), 0);
  EXPECT_EQ(GetServerFormGeometry(printer_, &devmode_, 899, &id, &flags, &width, &height, 2, areas), 0);

  FORM_INFO_1W form{};
  ASSERT_EQ(GetServerForm(printer_, &devmode_, 897, &form), 1);
  EXPECT_EQ(std::u16string(form.pName), u"Card");
  EXPECT_EQ(form.Size.cy, 182880);
  // The name inside the returned form is a local memory block that the caller has to free.
  EXPECT_EQ(LocalFree(form.pName), nullptr);

  // Deleting a form renumbers those behind it.
  ASSERT_TRUE(DeleteFormW(printer_, const_cast<LPWSTR>(u"Label")));
  // Form ids are positions in the current list, not stored values: with Label gone, Card moves
  // from 897 to 896. An id kept across a deletion can therefore mean another form.
  ASSERT_EQ(GetServerForm(printer_, &devmode_, 896, &form), 1);
  EXPECT_EQ(std::u16string(form.pName), u"Card");
  LocalFree(form.pName);
}

TEST_F(PaperListTest, FiveHundredFormsAreAllListedAndTheListsGrow) {
  for (int i = 0; i < 500; ++i)
    ASSERT_TRUE(AddForm(standin::Utf8ToWide("A rather long form name for growth, number " + std::to_string(i)),
                        100000 + i, 200000));
  WORD* ids = nullptr;
  PaperSizeEntry* sizes = nullptr;
  char* names = nullptr;
  ASSERT_EQ(ListServerForms(printer_, &devmode_, &ids, &sizes, &names), 500);
  // The block sizes are read before TakeList releases the lists. They are whole multiples of a
  // step, 4096 bytes for the sizes and 1024 for the ids, and must also hold the closing element,
  // hence 501 entries for 500 forms.
  EXPECT_EQ(GlobalSize(GlobalHandle(sizes)) % 4096, 0u);
  EXPECT_GE(GlobalSize(GlobalHandle(sizes)), 501 * sizeof(PaperSizeEntry));
  EXPECT_EQ(GlobalSize(GlobalHandle(ids)) % 1024, 0u);
  std::vector<WORD> listedIds = TakeList(ids, 500);
  EXPECT_EQ(listedIds[499], 896 + 499);
  EXPECT_EQ(listedIds[500], 0);
  std::vector<PaperSizeEntry> listed = TakeList(sizes, 500);
  // The last form is 100499 wide; divided by 100 and cut, that is 1004.
  EXPECT_EQ(listed[499].width, 1004);
  EXPECT_EQ(listed[500].width, 0);
  EXPECT_EQ(listed[500].height, 0);
  std::vector<std::string> listedNames = TakeNames(names);
  ASSERT_EQ(listedNames.size(), 500u);
  EXPECT_EQ(listedNames[499], "A rather long form name for growth, number 499");
  EXPECT_EQ(standin::memory::UsageOf(standin::memory::Kind::Global).liveBlocks, 0);
}

// When one list cannot grow, the walk stops with a shorter count instead of failing. The three
// lists must still agree: a form whose name found no room may not be counted through its id or
// size, and each list needs its end mark.
TEST_F(PaperListTest, AListThatCannotGrowEndsTheWalkWithEveryListEnded) {
  for (int i = 0; i < 300; ++i)
    ASSERT_TRUE(AddForm(standin::Utf8ToWide("A rather long form name for growth, number " + std::to_string(i)),
                        100000, 200000));
  WORD* ids = nullptr;
  PaperSizeEntry* sizes = nullptr;
  char* names = nullptr;
  // The enumeration block, the form index and the three first blocks succeed; the first
  // growth (of the names) fails.
  standin::memory::FailAllocationAfter(5, true);
  WORD count = ListServerForms(printer_, &devmode_, &ids, &sizes, &names);
  standin::memory::FailAllocationAfter(-1);
  ASSERT_GT(count, 0);
  ASSERT_LT(count, 300);
  std::vector<WORD> listedIds = TakeList(ids, count);
  EXPECT_EQ(listedIds[count], 0);
  EXPECT_EQ(TakeList(sizes, count)[count].width, 0);
  EXPECT_EQ(TakeNames(names).size(), size_t(count));
  EXPECT_EQ(standin::memory::UsageOf(standin::memory::Kind::Global).liveBlocks, 0);
}

TEST_F(PaperListTest, ModelsWithoutLimitsListNoSpoolerForms) {
  ASSERT_TRUE(AddForm(u"Label", 100000, 200000));
  DriverDevmode none = Defaults("Zembrik ML 1200");  // its limits entry is all zero
  // The pointer starts as a non-null value to prove that the call itself sets it to null when
  // there is nothing to list.
  WORD* ids = reinterpret_cast<WORD*>(1);
  EXPECT_EQ(ListServerForms(printer_, &none, &ids, nullptr, nullptr), 0);
  EXPECT_EQ(ids, nullptr);
  DriverDevmode missing = devmode_;
  // Word 23 selects the model's limits entry. Without usable limits no spooler form is offered, so
  // 896 does not exist for this record although it does for the unchanged one.
  missing.priv.pdModel.w[23] = 97;  // no such entry
  EXPECT_EQ(ListServerForms(printer_, &missing, &ids, nullptr, nullptr), 0);
  EXPECT_EQ(FormIdExists(kPrinter, &missing, 896, printer_), 0);
  EXPECT_EQ(FormIdExists(kPrinter, &devmode_, 896, printer_), 1);
  EXPECT_EQ(FormIdExists(kPrinter, &devmode_, 897, printer_), 0);
}

TEST_F(PaperListTest, CustomFormsAndUserPapersInThePaperGeometry) {
  AddCustomForm("Letterhead", 9);  // 640 on A4
  AddUserPaper("Photo", 6000, 9000);  // 512
  PaperFormat f;
  ASSERT_EQ(Format(&f, 640), 1);
  EXPECT_EQ(f.paperId, 640);
  EXPECT_EQ(f.resolvedPaperId, 9);
  EXPECT_EQ(f.paperWidth, 9920);
  EXPECT_EQ(f.leftMargin, 284);
  // A custom form the printer does not have falls back to Letter.
  ASSERT_EQ(Format(&f, 641), 1);
  EXPECT_EQ(f.paperId, 641);
  EXPECT_EQ(f.resolvedPaperId, 1);
  EXPECT_EQ(f.paperWidth, 10200);

  // The user paper's own size and margins, its base paper, flag 0x1000, and the second
  // margins of the set's custom entry.
  ASSERT_EQ(Format(&f, 512, 2, 600), 1);
  EXPECT_EQ(f.resolvedPaperId, 768);
  EXPECT_EQ(f.paperWidth, 4500);
  EXPECT_EQ(f.paperHeight, 3000);
  EXPECT_EQ(f.printableWidth, (9000 - 600) / 2);
  // The division cuts, so 301 / 2 gives 150.
  EXPECT_EQ(f.leftMargin, 301 / 2);  // the landscape variant
  EXPECT_EQ(f.topMargin, 160);
  // Decipoints come from the undivided 8400 and do not depend on the resolution: (8400 * 720 +
  // 600) / 1200 = 5040.
  EXPECT_EQ(f.printableWidthDecipoints, ((9000 - 600) * 720 + 600) / 1200);
  EXPECT_EQ(f.secondLeftMargin, 100);
  EXPECT_EQ(f.secondPrintableWidth, (9000 - 400) / 2);
  EXPECT_EQ(f.paperFlags, 0x1000);
  EXPECT_EQ(f.orientation, 2);
  // A custom form on the user paper takes the user paper's geometry.
  AddCustomForm("On photo", 512);
  ASSERT_EQ(Format(&f, 641), 1);
  EXPECT_EQ(f.paperWidth, 6000);

  PaperDescription d;
  ASSERT_EQ(GetPaperDescription(kPrinter, 2, 512, &d, 0), 1);
  EXPECT_STREQ(d.name, "Photo");
  EXPECT_EQ(d.paperId, 768);
  EXPECT_EQ(d.width, 6000);
  EXPECT_EQ(d.variants[3].leftMargin, 303);
  ASSERT_EQ(GetPaperDescription(kPrinter, 2, 8, &d, 0), 1);
  EXPECT_EQ(d.paperId, 8);
  EXPECT_EQ(d.width, 14028);
  // Paper 14 is not offered by set 2, so there is no description and no fallback to Letter.
  EXPECT_EQ(GetPaperDescription(kPrinter, 2, 14, &d, 0), 0);

  // A user paper stored under an id of its own is found by that id, as the merge finds it.
  AddUserPaper("Poster", 7000, 9500, 600);
  ASSERT_EQ(Format(&f, 600), 1);
  EXPECT_EQ(f.resolvedPaperId, 768);
  EXPECT_EQ(f.paperWidth, 7000);
  EXPECT_EQ(FormIdExists(kPrinter, &devmode_, 600, printer_), 1);
  ASSERT_EQ(GetPaperDescription(kPrinter, 2, 600, &d, 0), 1);
  EXPECT_STREQ(d.name, "Poster");
}

TEST_F(PaperListTest, CustomFormListsGiveTheirPapersUprightSize) {
  AddCustomForm("Letterhead", 9);
  AddCustomForm("Invoice", 5);
  // Landscape is set on purpose: the listed sizes must stay portrait whatever the record's
  // orientation is.
  devmode_.pub.dmOrientation = 2;
  WORD* ids = nullptr;
  PaperSizeEntry* sizes = nullptr;
  char* names = nullptr;
  ASSERT_EQ(ListUserAssocForms(kPrinter, printer_, &ids, &sizes, &names, &devmode_), 2);
  std::vector<PaperSizeEntry> listed = TakeList(sizes, 2);
  // Tenths of a millimetre, rounded by MulDiv: 2099.7 becomes 2100. Spooler form sizes are cut
  // instead, as 2971.8 is to 2971.
  EXPECT_EQ(listed[0].width, 2100);  // MulDiv(9920, 254, 1200)
  EXPECT_EQ(listed[0].height, 2969);
  EXPECT_EQ(listed[1].width, 2159);
  EXPECT_EQ(listed[1].height, 3556);
  EXPECT_EQ(TakeList(ids, 2), (std::vector<WORD>{640, 641, 0}));
  EXPECT_EQ(TakeNames(names), (std::vector<std::string>{"Letterhead", "Invoice"}));
}

// An id survives the merge only if the printer has that paper at that moment. 641, 897 and 512 lie
// in valid ranges but nothing is stored under them, so they come back as 1.
TEST_F(PaperListTest, TheMergeTakesPapersThePrinterHas) {
  AddCustomForm("Letterhead", 9);
  ASSERT_TRUE(AddForm(u"Label", 100000, 200000));
  struct Case {
    SHORT paper;
    SHORT expected;
  } cases[] = {{640, 640}, {641, 1}, {896, 896}, {897, 1}, {512, 1}};
  for (const Case& c : cases) {
    DriverDevmode in = devmode_;
    in.pub.dmPaperSize = c.paper;
    DriverDevmode out;
    ASSERT_EQ(MergeDevmode(&out, &in.pub, DevmodeCrcMatches, &devmode_, DevQueryPrintEx, kPrinter, printer_), 1);
    EXPECT_EQ(out.pub.dmPaperSize, c.expected) << "paper " << c.paper;
  }
}

TEST_F(PaperListTest, AllPapersInTheirGroupsAndWithinTheCapacity) {
  InstallDouble("ZBQRN4DU.DLL", standin::kDriverFolder, "ZBQRN4DU.DLL");
  AddUserPaper("Photo", 6000, 9000);
  AddUserPaper("Card", 5000, 8000);
  AddCustomForm("Letterhead", 9);
  // Set 2 offers 15 standard papers with ids: 1, 5, 7, 8, 9, 11, 12, 13, 19, 20, 27, 28,
  // 34, 37, 256 in id order.
  WORD ids[40];
  PaperNameSlot names[40];
  memset(ids, 0xEE, sizeof ids);
  // The total is 15 standard papers, 2 user papers and 1 custom form. The groups keep this order,
  // and a spooler form added later follows them at index 18.
  ASSERT_EQ(ListAllPapers(kPrinter, printer_, ids, names, &devmode_, 40), 18);
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(ids[3], 8);
  EXPECT_EQ(ids[14], 256);
  EXPECT_STREQ(names[14], "text 1016/0");
  EXPECT_EQ(ids[15], 512);
  EXPECT_STREQ(names[15], "Photo");
  EXPECT_EQ(ids[16], 513);
  EXPECT_EQ(ids[17], 640);
  EXPECT_STREQ(names[17], "Letterhead");
  EXPECT_EQ(ids[18], 0);  // the element after the last is cleared
  EXPECT_EQ(ids[19], 0xEEEE);

  // With a spooler form, and a capacity smaller than the number of papers: the arrays
  // are never written past it.
  ASSERT_TRUE(AddForm(u"Label", 100000, 200000));
  memset(ids, 0xEE, sizeof ids);
  memset(names, 'x', sizeof names);
  EXPECT_EQ(ListAllPapers(kPrinter, printer_, ids, names, &devmode_, 40), 19);
  EXPECT_EQ(ids[18], 896);
  EXPECT_STREQ(names[18], "Label");
  // The refill is needed: the call before left 513 in ids[16], which would hide whether this one
  // writes past its capacity.
  memset(ids, 0xEE, sizeof ids);
  memset(names, 'x', sizeof names);
  // Capacity 16 takes the 15 standard papers and the first user paper. A full array gets no
  // closing zero, so callers must go by the returned count.
  EXPECT_EQ(ListAllPapers(kPrinter, printer_, ids, names, &devmode_, 16), 16);
  EXPECT_EQ(ids[15], 512);
  EXPECT_EQ(ids[16], 0xEEEE);
  EXPECT_EQ(names[16][0], 'x');
  EXPECT_EQ(ListAllPapers(kPrinter, printer_, ids, nullptr, &devmode_, 10), 10);
  EXPECT_EQ(ListAllPapers(kPrinter, printer_, nullptr, nullptr, &devmode_, 0), 0);
}

TEST_F(PaperListTest, StandardPapersWithNamesNeedTheDialogLibrary) {
  WORD ids[20];
  PaperNameSlot names[20];
  // Names come from the dialog library, so asking for them before it is installed lists nothing,
  // while the ids alone need no library.
  EXPECT_EQ(ListStandardPapers(kPrinter, printer_, &devmode_, ids, names, 2, 20), 0);
  EXPECT_EQ(ListStandardPapers(kPrinter, printer_, &devmode_, ids, nullptr, 2, 20), 15);
  EXPECT_EQ(ListStandardPapers(kPrinter, printer_, &devmode_, ids, nullptr, 1, 20), 4);
  EXPECT_EQ(ids[3], 13);
  // The call for set 2 left a paper id in this element, so the zero shows that the shorter list
  // writes its own end.
  EXPECT_EQ(ids[4], 0);
  InstallDouble("ZBQRN4DU.DLL", standin::kDriverFolder, "ZBQRN4DU.DLL");
  EXPECT_EQ(ListStandardPapers(kPrinter, printer_, &devmode_, ids, names, 1, 20), 4);
  EXPECT_STREQ(names[1], "text 1001/0");
}

}  // namespace
