// Collections and paper references in driver-configuration data, imported into a printer
// from DCDs built here or exported by another printer: the checks each import makes
// before it adds an entry, the paper references, watermark fonts and the measures.
#include "dcd_fixture.h"

#include "support/font_fixtures.h"

#include <common/fonts/font_files.h>
#include <standin/system.h>
#include <ui/settings/dcd/engine/dcd_completion.h>
#include <ui/settings/fonts/font_files.h>
#include <ui/settings/papers/paper_lists.h>
#include <ui/settings/tables/typed_tables.h>
#include <win/spooler.h>

#include <filesystem>

namespace zbtest {
namespace {

// Each test starts with the printer "Office" and its default settings in defaults_. The helpers
// build collection elements as bytes, and the tests then read the printer's tables back to see
// what an import stored.
class CollectionsTest : public DcdTest {
 protected:
  void SetUp() override {
    DcdTest::SetUp();
    printer_ = AddModelPrinter("Office", "Zembrik XL 4500");  // user sizes 4320..14040 x 8640..19800
    defaults_ = Settings(printer_);
  }
  // Imports into a copy of defaults_ unless the caller passes settings to inspect, so defaults_
  // itself stays as SetUp read it. The result is no count of entries: seven user papers of which
  // two are stored still give 1.
  WORD ImportItems(std::initializer_list<Bytes> items, DriverDevmode* dm = nullptr) {
    DriverDevmode local = defaults_;
    return Import("Office", DcdRootOf(items), kDcdAll, dm ? dm : &local, printer_);
  }
  // Width and height are in 1/1200 inch, the default unit of the measure helper. The height goes
  // in ahead of the width, so the import has to find both by tag and not by position.
  static Bytes UserPaper(const std::string& name, DWORD width, DWORD height, DWORD kind = 4) {
    return DcdElement(0x10000, DcdElements({DcdString(1, name), DcdMeasure(3, height), DcdMeasure(2, width),
                                            DcdNumber(4, kind)}));
  }
  static Bytes UserPapers(std::initializer_list<Bytes> papers) {
    return DcdElement(0x9, DcdElement(0x10000, DcdElements(papers)));
  }
  std::vector<std::string> UserPaperNames() {
    char* names = nullptr;
    ListUserDefForms("Office", nullptr, nullptr, &names);
    return TakeNames(names);
  }

  HANDLE printer_ = nullptr;
  DriverDevmode defaults_;
};

// Two of the seven papers pass. The second is 14040 + 1200 = 15240 wide, past the model's limit;
// "letter" matches a standard name despite its case; a zero height and an empty name are refused;
// and the centimetre width converts to 0. "Inches" passes with 5 * 1200 = 6000 by 8 * 1200 = 9600.
TEST_F(CollectionsTest, UserPapersWithinTheLimitsAndUnderNewNamesAreAdded) {
  const DWORD maxWidth = 14040;
  EXPECT_EQ(ImportItems({UserPapers({
                UserPaper("At the limit", maxWidth, 10000),
                UserPaper("An inch too wide", maxWidth + 1200, 10000),
                UserPaper("letter", 10200, 13200),       // a standard paper's name
                UserPaper("No height", 6000, 0),
                UserPaper("", 6000, 9000),
                DcdElement(0x10000, DcdElements({DcdString(1, "Centimetres"), DcdMeasure(2, 20, 1, 254, 35),
                                                 DcdMeasure(3, 9000)})),
                DcdElement(0x10000, DcdElements({DcdString(1, "Inches"), DcdMeasure(2, 5, 1, 1),
                                                 DcdMeasure(3, 8, 1, 1)})),
            })}),
            1);
  EXPECT_EQ(UserPaperNames(), (std::vector<std::string>{"At the limit", "Inches"}));
  PaperDescription paper{};
  // Ids are handed out from 512 upwards in the order the papers are accepted, so "At the limit"
  // has 512 and "Inches" 513; the refused papers between them use up no id.
  ASSERT_EQ(GetUserDefFormRecord("Office", 512, {}, nullptr, &paper.flags, &paper.width, &paper.height, 32,
                                 paper.variants),
            1);
  EXPECT_EQ(paper.width, maxWidth);
  EXPECT_EQ(paper.flags & 0x1000, 0x1000);
  // The printable extents follow the size, rounded down to a multiple of 4.
  EXPECT_EQ(paper.variants[0].printableWidth, (maxWidth - 2 * paper.variants[0].leftMargin) & ~3u);
  // The second variant's width runs along the paper's height, so it starts from 10000 and not from
  // 14040. With a left margin of 61, for example, 10000 - 122 = 9878 becomes 9876.
  EXPECT_EQ(paper.variants[1].printableWidth, (10000 - 2 * paper.variants[1].leftMargin) & ~3u);
  WORD width = 0, height = 0;
  ASSERT_EQ(GetUserDefFormRecord("Office", 513, {}, nullptr, nullptr, &width, &height, 0, nullptr), 1);
  EXPECT_EQ(width, 6000);
  EXPECT_EQ(height, 9600);

  // An existing name counts without being added again.
  EXPECT_EQ(ImportItems({UserPapers({UserPaper("AT THE LIMIT", 6000, 9000)})}), 1);
  EXPECT_EQ(UserPaperNames().size(), 2u);
}

TEST_F(CollectionsTest, NoFreeUserPaperIdAddsNothing) {
  PaperVariantMargins margins[4] = {};
  // User papers have the eight ids 512 to 519. Filling them all leaves a valid ninth paper with
  // nowhere to go.
  for (WORD id = 512; id <= 519; ++id)
    ASSERT_EQ(SetUserDefFormRecord("Office", id, ("Paper " + std::to_string(id)).c_str(), 768, 0, 6000, 9000, 32,
                                   margins),
              1);
  EXPECT_EQ(ImportItems({UserPapers({UserPaper("Ninth", 6000, 9000)})}), 1);  // it passed the checks
  // 0 means that no user paper has this name. The result of the import alone would not show that
  // the paper was dropped.
  EXPECT_EQ(FindUserDefFormId("Office", "Ninth"), 0);
  EXPECT_EQ(UserPaperNames().size(), 8u);
}

// A paper id has meaning for one printer only, so the reference carries the name. The first import
// finds no "Cheque" on "Office" and keeps the current paper, yet still returns 1; the second finds
// it once "Office" has a paper of that name.
TEST_F(CollectionsTest, APaperReferenceResolvesByNameOrLeavesThePaper) {
  HANDLE other = AddModelPrinter("Other", "Zembrik XL 4500");
  PaperVariantMargins margins[4] = {};
  ASSERT_EQ(SetUserDefFormRecord("Other", 512, "Cheque", 768, 0, 6000, 9000, 32, margins), 1);
  DriverDevmode dm = Settings(other);
  dm.pub.dmPaperSize = 512;
  Bytes dcd = Export(dm, kDcdDocument, other);  // the reference without the collection
  DriverDevmode mine = defaults_;
  ASSERT_EQ(Import("Office", dcd, kDcdAll, &mine, printer_), 1);
  EXPECT_EQ(mine.pub.dmPaperSize, defaults_.pub.dmPaperSize);
  // The id differs from the 512 used on "Other", so a number copied from the export cannot pass
  // for a resolved name. The capitals show that the match ignores case.
  ASSERT_EQ(SetUserDefFormRecord("Office", 514, "CHEQUE", 768, 0, 6000, 9000, 32, margins), 1);
  ASSERT_EQ(Import("Office", dcd, kDcdAll, &mine, printer_), 1);
  EXPECT_EQ(mine.pub.dmPaperSize, 514);
}

TEST_F(CollectionsTest, SpoolerFormsAreAddedWithinTheLimitsUnderNewNames) {
  // Items 3 and 4 are the size, 5 and 6 the top and bottom of the printable area, 7 and 8 its left
  // and right edges, in 1/1200 inch. With `flags` false, item 2 is left out altogether, which is
  // not the same as an item holding 0.
  auto form = [](const std::string& name, DWORD width, DWORD height, bool flags = true) {
    return DcdElement(0x20000, DcdElements({DcdString(1, name), flags ? DcdNumber(2, 0) : Bytes{},
                                            DcdNumber(3, width), DcdNumber(4, height), DcdNumber(5, 120),
                                            DcdNumber(6, height - 120), DcdNumber(7, 60), DcdNumber(8, width - 60)}));
  };
  // Only the first form is stored: "Poster" is larger than the model takes, "Unflagged" lacks item
  // 2, and the second "Ticket" repeats a name, even though its width differs.
  EXPECT_EQ(ImportItems({DcdElement(0x9, DcdElement(0x20000, DcdElements({
                                               form("Ticket", 6000, 9000),
                                               form("Poster", 20000, 30000),
                                               form("Unflagged", 6000, 9000, false),
                                               form("Ticket", 7000, 9000),
                                           })))}),
            1);
  DWORD needed = 0, count = 0;
  // The first call has no buffer and just reports the bytes needed. The names in the records point
  // into the same buffer, so it must outlive every use of `forms`.
  EnumFormsW(printer_, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(EnumFormsW(printer_, 1, buffer.data(), needed, &needed, &count));
  auto* forms = reinterpret_cast<FORM_INFO_1W*>(buffer.data());
  std::vector<std::u16string> user;
  // Flags 0 marks a form added by a user; the spooler's built-in forms carry another value and are
  // passed over.
  for (DWORD i = 0; i < count; ++i)
    if (forms[i].Flags == 0) user.push_back(forms[i].pName);
  ASSERT_EQ(user, std::vector<std::u16string>{u"Ticket"});
  for (DWORD i = 0; i < count; ++i) {
    if (std::u16string(forms[i].pName) != u"Ticket") continue;
    // The spooler counts in thousandths of a millimetre: 6000 / 1200 = 5 inches = 127000, and 9000
    // / 1200 = 7.5 inches = 190500. The margins follow the same way, 60 giving 1270 and 120 giving
    // 2540.
    EXPECT_EQ(forms[i].Size.cx, 127000);
    EXPECT_EQ(forms[i].Size.cy, 190500);
    EXPECT_EQ(forms[i].ImageableArea.left, 1270);
    EXPECT_EQ(forms[i].ImageableArea.top, 2540);
  }
  // Exported again from the spooler, in 1/1200 inch.
  DcdNode root = DcdRoot(Export(defaults_, kDcdPapers, printer_));
  auto exported = root.At({0x9, 0x20000, 0x20000});
  ASSERT_TRUE(exported);
  EXPECT_EQ(exported->Child(1)->Text(), "Ticket");
  EXPECT_EQ(exported->Child(3)->Number(), 6000u);
  EXPECT_EQ(exported->Child(7)->Number(), 60u);
}

// The complete paper list is read into 66 entries and the spooler's forms into 98: each
// filled exactly and by one more, the imports that read them still run (and the sanitizer
// build sees any write past them), and a name past the complete list resolves to nothing.
TEST_F(CollectionsTest, ThePaperListsAreFilledToTheirCapacityAndPast) {
  auto spoolerForm = [](const std::string& name) {
    return DcdElement(0x20000, DcdElements({DcdString(1, name), DcdNumber(2, 0), DcdNumber(3, 6000),
                                            DcdNumber(4, 9000), DcdNumber(5, 120), DcdNumber(6, 8880),
                                            DcdNumber(7, 60), DcdNumber(8, 5940)}));
  };
  auto customForm = [](const std::string& name, const std::string& paper) {
    return DcdElement(0x18, DcdElement(0x10000, DcdElements({DcdString(1, name), DcdString(5, paper)})));
  };
  // Asks for up to 300 papers, well above the 66 the import's own list holds, so the total
  // returned here is the true one even when that list is overfull.
  auto allPapers = [&](std::vector<WORD>* ids, std::vector<std::string>* names) {
    std::vector<WORD> i(300);
    std::vector<PaperNameSlot> n(300);
    WORD total = ListAllPapers("Office", printer_, i.data(), n.data(), &defaults_, 300);
    ids->assign(i.begin(), i.begin() + total);
    names->clear();
    for (WORD k = 0; k < total; ++k) names->push_back(n[k]);
  };
  ASSERT_EQ(ImportItems({UserPapers({UserPaper("Extra", 6000, 9000)})}), 1);
  std::vector<WORD> ids;
  std::vector<std::string> names;
  allPapers(&ids, &names);
  const size_t before = ids.size();
  // The total grows by one for each form added, so a start below 60 makes sure that the loop
  // passes through both 66 and 67.
  ASSERT_LT(before, 60u);
  bool sawFull = false, sawPast = false;
  for (int forms = 1; forms <= 99; ++forms) {
    SCOPED_TRACE(forms);
    std::u16string name = u"Form " + standin::Utf8ToWide(std::to_string(forms));
    FORM_INFO_1W form{};
    form.pName = name.data();
    form.Size = {100000, 200000};
    form.ImageableArea = {0, 0, 100000, 200000};
    ASSERT_TRUE(AddFormW(printer_, 1, reinterpret_cast<BYTE*>(&form)));
    allPapers(&ids, &names);
    ASSERT_EQ(ids.size(), before + forms);
    // The costly checks run just at the edges: 66 and 67 papers for the complete list, 98 and 99
    // added forms for the spooler's list.
    if (ids.size() != 66 && ids.size() != 67 && forms != 98 && forms != 99) continue;
    sawFull |= ids.size() == 66;
    sawPast |= ids.size() == 67;
    // The last paper the complete list holds resolves; one past it does not.
    EXPECT_EQ(ResolveDcdPaper(0, names[std::min<size_t>(ids.size(), 66) - 1].c_str(), "Office", printer_,
                              &defaults_),
              ids[std::min<size_t>(ids.size(), 66) - 1]);
    // With 67 papers the last one held is at index min(67, 66) - 1 = 65, and index 66 is the first
    // left out. An unresolved name gives 0.
    if (ids.size() > 66) {
      EXPECT_EQ(ResolveDcdPaper(0, names[66].c_str(), "Office", printer_, &defaults_), 0);
    }
    // Imports that read both lists: names already there add nothing (the custom form is
    // named as a paper the printer has).
    Bytes spoolerForms = DcdElements({spoolerForm("Form 1"), spoolerForm("Form " + std::to_string(forms))});
    EXPECT_EQ(ImportItems({UserPapers({UserPaper("Extra", 6000, 9000)}),
                           DcdElement(0x9, DcdElement(0x20000, spoolerForms)), customForm("Extra", "Extra")}),
              1);
    EXPECT_EQ(UserPaperNames(), std::vector<std::string>{"Extra"});
    allPapers(&ids, &names);
    // The total must still be the starting count plus the forms added by the loop: a repeated user
    // paper or spooler form that slipped through would raise it.
    EXPECT_EQ(ids.size(), before + forms);
  }
  // Guards against a loop that skipped the edges with `continue` and so passed without checking
  // them.
  EXPECT_TRUE(sawFull && sawPast);
}

// The printer first gets one of each thing a custom form can refer to: a watermark, an overlay, a
// user paper and another custom form. The import then mixes names that resolve with names that do
// not, and the stored forms show which references were kept.
TEST_F(CollectionsTest, CustomFormsNamePapersWatermarksAndOverlaysThePrinterHas) {
  LOGFONTA font{};
  strcpy(font.lfFaceName, "Arial");
  ASSERT_EQ(AddWatermarkRecord("Office", 0, "Secret", "SECRET", &font, 0, 0, 0, 0, 0), 1);
  ASSERT_EQ(AddMacroRecord("Office", 9, "Crest", 0, 6), 1);
  PaperVariantMargins margins[4] = {};
  ASSERT_EQ(SetUserDefFormRecord("Office", 512, "Label", 768, 0, 6000, 9000, 32, margins), 1);
  CustomFormBody existing{};
  strcpy(existing.name, "Memo");
  existing.paperId = 1;
  ASSERT_EQ(AddUserAssocFormRecord("Office", 640, existing), 1);
  // Watermarks and overlays have the same content under different tags: a watermark keeps side and
  // flag in items 2 and 3, an overlay in items 3 and 4. The caller therefore passes the item
  // numbers along with the values.
  auto mark = [](DWORD entry, const std::string& name, DWORD side, DWORD flag, DWORD sideItem, DWORD flagItem) {
    return DcdElement(entry, DcdElements({DcdString(1, name), DcdNumber(sideItem, side), DcdNumber(flagItem, flag)}));
  };
  auto customForm = [](std::initializer_list<Bytes> items) { return DcdElement(0x10000, DcdElements(items)); };
  // The first two forms are stored. "On a form" names the custom form "Memo" as its paper, "No
  // paper" names none, and "memo" repeats an existing name in another case.
  EXPECT_EQ(ImportItems({DcdElement(
                0x18, DcdElements({
                          customForm({DcdString(1, "Both sides"), DcdNumber(2, 4), DcdNumber(4, 259),
                                      mark(0x20000, "secret", 50, 26, 2, 3), mark(0x40000, "Crest", 52, 27, 3, 4),
                                      mark(0x20000, "Unknown", 51, 26, 2, 3)}),
                          customForm({DcdString(1, "On a label"), DcdString(5, "LABEL")}),
                          customForm({DcdString(1, "On a form"), DcdString(5, "Memo")}),
                          customForm({DcdString(1, "No paper")}),
                          customForm({DcdString(1, "memo"), DcdNumber(2, 1)}),
                      }))}),
            1);
  CustomFormBody form{};
  ASSERT_EQ(ReadCustomFormDefinition("Office", FindUserAssocFormId("Office", "Both sides"), &form), 1);
  EXPECT_EQ(form.paperId, 8);  // DCD paper code 4
  EXPECT_EQ(form.paperType, 4);  // media code 259: transparency
  // Side 50 sets both sides. "Unknown" then asks for side 51, but the printer has no such
  // watermark, so the front keeps its name. The stored name is spelled as in the imported data,
  // not as in the printer's "Secret".
  EXPECT_STREQ(form.frontWatermark.name, "secret");
  EXPECT_STREQ(form.backWatermark.name, "secret");
  // Flag code 26 is stored as 1, and the overlay's 27 below as 0.
  EXPECT_EQ(form.frontWatermark.flag, 1);
  // Side 52 is the back alone, so the front overlay stays empty.
  EXPECT_STREQ(form.frontOverlay.name, "");
  EXPECT_STREQ(form.backOverlay.name, "Crest");
  EXPECT_EQ(form.backOverlay.flag, 0);
  ASSERT_EQ(ReadCustomFormDefinition("Office", FindUserAssocFormId("Office", "On a label"), &form), 1);
  EXPECT_EQ(form.paperId, 512);
  EXPECT_EQ(FindUserAssocFormId("Office", "On a form"), 0);  // a form does not print on a form
  EXPECT_EQ(FindUserAssocFormId("Office", "No paper"), 0);

  // Exported, the both-sides watermark is one element of side 50.
  DcdNode root = DcdRoot(Export(defaults_, kDcdCustomForms, printer_));
  // Index 1, because "Memo" was in the table before the import and is exported first.
  auto both = root.At({0x18})->Child(0x10000, 1);
  ASSERT_TRUE(both);
  EXPECT_EQ(both->Child(1)->Text(), "Both sides");
  EXPECT_EQ(both->Child(4)->Number(), 259u);
  EXPECT_EQ(both->At({0x20000, 2})->Number(), 50u);
  // Equal front and back watermarks must be joined into one element; a second one here would mean
  // that they were written side by side.
  EXPECT_FALSE(both->Child(0x20000, 1));
  EXPECT_EQ(both->At({0x40000, 3})->Number(), 52u);
}

// Heights are stored as negative twentieths of a point and travel as points, so -240 becomes 12.
// Escapement is in tenths of a degree and travels as whole degrees, with 2700 written as -90 while
// 1800 stays 180. Each case is exported, deleted and imported again, and must return to the same
// font.
TEST_F(CollectionsTest, WatermarkFontsTravelInTheirUnits) {
  const struct {
    LONG height, escapement, weight;
    BYTE italic, charset;
    DWORD heightCode, angle, style, charsetCode;
  } cases[] = {
      {-240, 2700, 400, 0, 0, 12, DWORD(-90), 1, 1},
      {-200, 900, 700, 255, 238, 10, 90, 4, 2},
      {-100, 1800, 500, 0, 204, 5, 180, 3, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.escapement);
    LOGFONTA font{};
    font.lfHeight = c.height;
    font.lfEscapement = c.escapement;
    font.lfWeight = c.weight;
    font.lfItalic = c.italic;
    font.lfCharSet = c.charset;
    ASSERT_EQ(AddWatermarkRecord("Office", 1, "Mark", "TEXT", &font, 0, 0, 0, 0, 0), 1);
    auto mark = DcdRoot(Export(defaults_, kDcdWatermarks, printer_)).At({0x120, 0x10000});
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->Child(4)->Number(), c.heightCode);
    EXPECT_EQ(mark->Child(7)->Number(), c.angle);
    EXPECT_EQ(mark->Child(5)->Number(), c.style);
    // Character sets travel as codes of their own: 0 as 1, 238 as 2 and 204 as 3.
    EXPECT_EQ(mark->Child(6)->Number(), c.charsetCode);
    EXPECT_EQ(mark->Children().back().tag, 5u);  // the style comes last

    // The original has to go first, or the lookup below could find it and the import would prove
    // nothing.
    ASSERT_EQ(DeleteWatermarkRecord("Office", 1, nullptr), 1);
    ASSERT_EQ(ImportItems({DcdElement(0x120, DcdElement(0x10000, mark->payload))}), 1);
    LOGFONTA back{};
    ASSERT_EQ(GetWatermarkRecord("Office", 0, "Mark", {}, {}, &back, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(back.lfHeight, c.height);
    EXPECT_EQ(back.lfEscapement, c.escapement);
    // The test sets no orientation, so this value comes from the import, which turns the
    // characters together with the line.
    EXPECT_EQ(back.lfOrientation, c.escapement);
    // The weight 500 shows that the weight has an item of its own: a style code by itself could
    // give back just a standard weight.
    EXPECT_EQ(back.lfWeight, c.weight);
    EXPECT_EQ(back.lfItalic, c.italic);
    EXPECT_EQ(back.lfCharSet, c.charset);
  }
  // A positive height in points, and the style's weight where no weight item says one.
  ASSERT_EQ(ImportItems({DcdElement(0x120, DcdElement(0x10000, DcdElements({DcdString(1, "Plain"),
                                                                             DcdString(2, "X"), DcdNumber(4, 9),
                                                                             DcdNumber(5, 4)})))}),
            1);
  LOGFONTA plain{};
  ASSERT_EQ(GetWatermarkRecord("Office", 0, "Plain", {}, {}, &plain, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
  // 9 points * 20 = 180, stored as a negative height. Style 4 is bold italic, as in the second
  // case above, and supplies both the weight 700 and the italic value 255.
  EXPECT_EQ(plain.lfHeight, -180);
  EXPECT_EQ(plain.lfWeight, 700);
  EXPECT_EQ(plain.lfItalic, 255);
  // Without a text nothing is stored.
  EXPECT_EQ(ImportItems({DcdElement(0x120, DcdElement(0x10000, DcdString(1, "Empty")))}), 0);
}

// "Stamp" has a type and a value and "Plain" has neither, so the export shows both the items
// written and the items left out. The same bytes are then imported into an emptied table.
TEST_F(CollectionsTest, MacrosKeepTheirIdTypeAndValue) {
  ASSERT_EQ(AddMacroRecord("Office", 7, "Stamp", 3, 4), 1);
  ASSERT_EQ(AddMacroRecord("Office", 8, "Plain", 0, 0), 1);
  auto items = DcdRoot(Export(defaults_, kDcdMacros, printer_)).At({0x20001});
  ASSERT_TRUE(items);
  auto stamp = items->Child(0x10000);
  EXPECT_EQ(stamp->Child(3)->Number(), 7u);
  EXPECT_EQ(stamp->Child(4)->Number(), 2u);
  Bytes code = DcdCodeRecord(5, 41);
  // The built record starts with 8 bytes that a node's payload does not include, so they are
  // skipped before comparing.
  EXPECT_EQ(stamp->Child(5)->payload, Bytes(code.begin() + 8, code.end()));
  auto plain = items->Child(0x10000, 1);
  EXPECT_FALSE(plain->Child(4));
  EXPECT_FALSE(plain->Child(5));

  // With the table emptied, what is read back below can only come from the import.
  ClearMacroTable("Office");
  ASSERT_EQ(ImportItems({DcdElement(0x20001, items->payload)}), 1);
  // Operation 3 looks a macro up by the id passed in and fills in the rest. Value and type start
  // at 0 so that fields left untouched would fail the checks.
  WORD id = 7, value = 0, type = 0;
  char name[64] = {};
  ASSERT_EQ(MacroTableOperation("Office", 3, &id, name, sizeof name, &value, &type), 1);
  EXPECT_STREQ(name, "Stamp");
  EXPECT_EQ(value, 3);
  EXPECT_EQ(type, 4);
  // A macro without an id is not added.
  EXPECT_EQ(ImportItems({DcdElement(0x20001, DcdElement(0x10000, DcdString(1, "Lost")))}), 0);
}

// Overlays are told apart by position. An empty first overlay must still be written as an element,
// or "Back" would move into first place on import.
TEST_F(CollectionsTest, OverlaySelectionWithoutAFirstOverlay) {
  DriverDevmode dm = defaults_;
  dm.priv.pdString468[0] = 0;
  strcpy(dm.priv.pdString532, "Back");
  dm.priv.pdByte466 = 0;
  dm.priv.pdByte467 = 1;
  auto group = DcdRoot(Export(dm, kDcdDocument, printer_)).At({0x20002});
  ASSERT_TRUE(group);
  auto first = group->Child(0x10000), second = group->Child(0x10000, 1);
  // The missing name item is what marks the overlay as empty; the element's other items are still
  // there.
  EXPECT_FALSE(first->Child(1));
  EXPECT_EQ(first->Child(4)->Number(), 26u);
  EXPECT_EQ(first->At({3, 1})->Number(), 18u);
  EXPECT_EQ(second->Child(1)->Text(), "Back");
  EXPECT_EQ(second->At({3, 1})->Number(), 19u);

  DriverDevmode target = defaults_;
  // The target starts with a first overlay and a set byte, so the empty name and the 0 below show
  // that the nameless element clears old settings and is not merely skipped.
  strcpy(target.priv.pdString468, "Old");
  target.priv.pdByte466 = 1;
  ASSERT_EQ(Import("Office", DcdRootOf({DcdElement(0x20002, group->payload)}), kDcdAll, &target, printer_), 1);
  EXPECT_STREQ(target.priv.pdString468, "");
  EXPECT_STREQ(target.priv.pdString532, "Back");
  EXPECT_EQ(target.priv.pdByte466, 0);
  EXPECT_EQ(target.priv.pdByte467, 1);
}

// A measure is value * numerator * 1200 / denominator in 1/1200 inch, so 85 * 1 * 1200 / 10 =
// 10200. Whatever cannot be converted gives 0, which also serves as the refusal: a user paper with
// such a width or height is not added.
TEST(MeasureTest, OnlyInchFractionsThatFitConvert) {
  // The leading :: below names the importer's struct, not the helper of the same name that builds
  // measure elements for the tests above.
  const struct {
    ::DcdMeasure measure;
    WORD expected;
  } cases[] = {
      {{20, 8500, 1, 1200, 37}, 8500},      // 1/1200 inch itself
      {{20, 85, 1, 10, 37}, 10200},         // tenths of an inch
      {{20, 5, 1, 1, 37}, 6000},            // inches
      {{20, 70000, 1, 1200, 37}, 0},        // does not fit 16 bits
      {{20, 0xFFFFFFFF, 0xFFFFFFFF, 1, 37}, 0},  // a product past 32 bits
      {{20, 5, 1, 0, 37}, 0},               // no denominator
      {{20, 210, 1, 1, 35}, 0},             // metric units: not written by anyone, not read
      {{20, 210, 1, 1, 36}, 0},
      {{20, 210, 1, 1, 12}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(MeasureToPrinterUnits(c.measure), c.expected) << c.measure.value;
}

}  // namespace
}  // namespace zbtest

namespace zbtest {
namespace {

// Adds real font files to the printer of CollectionsTest. These entries name files, so an import
// has to open each path and judge its contents before it installs anything.
class FontFilesTest : public CollectionsTest {
 protected:
  // `path` is a Windows path of the test machine; MapPath gives its place on the host, where the
  // folder may not exist yet.
  static void Place(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(standin::MapPath(std::string_view(path))).parent_path());
    WriteMachineFile(path, bytes);
  }
  // The installed copy of the soft font at `path`, empty when there is none.
  std::string InstalledCopy(const char* printer, HANDLE handle, const std::string& path) {
    // Reads the printer's own copy of the metrics and not the file at `path`, which is how a test
    // can tell that a copy outlives its source.
    PrinterDataTable* table = LoadSoftFontMetricsFile(printer, handle);
    std::string copy;
    for (WORD more = TableFirstRecord(table); more; more = TableNextRecord(table)) {
      const BYTE *p = nullptr, *bytes = nullptr;
      // Records are matched by the exact path, case included; a record whose fields cannot be read
      // is passed over.
      if (!GetSoftFontFields(table, &p, nullptr, nullptr, nullptr) || path != reinterpret_cast<const char*>(p)) continue;
      WORD length = 0;
      if (TableGetFieldData(table, kSoftFontBytes, &bytes, &length)) copy.assign(reinterpret_cast<const char*>(bytes), length);
    }
    // The table goes back through the save call even after mere reading, and the bytes were copied
    // into a string before that.
    SaveSoftFontMetricsFile(table, handle);
    return copy;
  }
};

// A soft font and a cartridge go from "Office" to "Other" by path. The second half then takes the
// source away, and afterwards offers files that must be refused, checking that the fonts already
// installed stay as they were.
TEST_F(FontFilesTest, InstalledFilesTravelByPathAndOnlyReadableMetricsAreTaken) {
  const std::string soft = "C:\\Fonts\\courier.pfm", cartridge = "C:\\Fonts\\office.pcm";
  std::string metrics = PackedMetrics(TestFont{});
  Place(soft, metrics);
  Place(cartridge, CartridgeFile({PackedMetrics(TestFont{})}));
  ASSERT_EQ(AddSoftFontRecord("Office", soft.c_str(), "C:\\Fonts\\courier.sfp", 1), 1);
  ASSERT_EQ(AddCartridgeMetricsRecord("Office", cartridge.c_str(), 3), 1);
  auto files = DcdRoot(Export(defaults_, kDcdFontFiles, printer_)).At({0x20201});
  ASSERT_TRUE(files);
  ASSERT_EQ(files->Children().size(), 2u);
  // The item holding the path tells the kinds apart: item 1 for a soft font, item 2 for a
  // cartridge. Item 3, the path of the font file itself, is there for the soft font only.
  auto first = files->Child(0x10000), second = files->Child(0x10000, 1);
  EXPECT_EQ(first->Child(1)->Text(), soft);
  EXPECT_EQ(first->Child(3)->Text(), "C:\\Fonts\\courier.sfp");
  EXPECT_EQ(second->Child(2)->Text(), cartridge);
  EXPECT_FALSE(second->Child(3));
  Bytes kind = DcdCodeRecord(4, 41);
  EXPECT_EQ(second->Child(4)->payload, Bytes(kind.begin() + 8, kind.end()));

  // Another printer takes both from their paths.
  HANDLE other = AddModelPrinter("Other", "Zembrik XL 4500");
  DriverDevmode dm = Settings(other);
  Bytes dcd = DcdRootOf({DcdElement(0x20201, files->payload)});
  ASSERT_EQ(Import("Other", dcd, kDcdAll, &dm, other), 1);
  EXPECT_EQ(InstalledCopy("Other", other, soft), metrics);

  // The source gone: the copy installed before stays; a file that is no metrics file,
  // or is a soft font offered as a cartridge, is refused.
  std::filesystem::remove(standin::MapPath(std::string_view(soft)));
  // The unreadable soft font does not fail the import as a whole, because one good entry is enough
  // for a 1.
  EXPECT_EQ(Import("Other", dcd, kDcdAll, &dm, other), 1);  // the cartridge still there
  EXPECT_EQ(InstalledCopy("Other", other, soft), metrics);
  const std::string junk = "C:\\Fonts\\junk.pfm";
  Place(junk, "This is no font at all, only some text in a file.");
  // The metrics file is put back so that the refusal below comes from its being offered in item 2,
  // as a cartridge, and not from a missing file.
  Place(soft, metrics);
  WORD result = Import("Other",
                       DcdRootOf({DcdElement(0x20201, DcdElements({DcdElement(0x10000, DcdString(1, junk)),
                                                                   DcdElement(0x10000, DcdString(2, soft))}))}),
                       kDcdAll, &dm, other);
  EXPECT_EQ(result, 0);
  WORD* sources = nullptr;
  char* paths = nullptr;
  // The caller states the structure's size and passes null for the lists it does not want.
  InstalledFontLists lists{sizeof(InstalledFontLists), 0, &sources, &paths, nullptr, nullptr};
  WORD count = ListInstalledFontFiles("Other", other, &lists);
  // Just the two fonts taken by the first import are listed: the refused entries left no record
  // behind, and the second import added no duplicates.
  EXPECT_EQ(TakeNames(paths), (std::vector<std::string>{soft, cartridge}));
  TakeList(sources, count);
}

}  // namespace
}  // namespace zbtest
