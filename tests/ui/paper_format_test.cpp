// Paper geometry: the exported GetPaperFormat of the loaded library for standard papers,
// the user-sized paper, the envelope rule and spooler forms; the paper descriptions of
// the dialogs; and the invariants every row and set of the built-in tables keeps.
#include "ui_test.h"

#include <standin/kernel_object.h>
#include <standin/system.h>
#include <ui/settings/model_tables.h>
#include <ui/settings/papers/paper_format.h>
#include <ui/settings/papers/paper_tables.h>
#include <win/spooler.h>

#include <cstring>
#include <set>

namespace {

using GetPaperFormatFn = WORD(WINAPI*)(LPCSTR, HANDLE, PaperFormat*, const DriverDevmode*, SHORT, SHORT, SHORT, WORD,
                                       WORD);

class PaperFormatTest : public zbtest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    getPaperFormat_ = Export<GetPaperFormatFn>("GetPaperFormat");
    ASSERT_NE(getPaperFormat_, nullptr);
  }
  // A record whose model has paper set `set` (and the other model words given).
  static DriverDevmode Record(WORD set, WORD w29 = 0, WORD limits = 0) {
    DriverDevmode dm;
    memset(&dm, 0, sizeof dm);
    dm.priv.pdModel.w[kMwPaperSet] = set;
    dm.priv.pdModel.w[kMwFeatures29] = w29;
    dm.priv.pdModel.w[kMwPaperLimits] = limits;
    return dm;
  }
  WORD Format(PaperFormat* f, const DriverDevmode& dm, SHORT paper, SHORT orientation, SHORT alternate, WORD dpi,
              WORD noCustomSize = 0, HANDLE printer = nullptr) {
    memset(f, 0xAA, sizeof *f);
    return getPaperFormat_("Office", printer, f, &dm, paper, orientation, alternate, dpi, noCustomSize);
  }
  GetPaperFormatFn getPaperFormat_ = nullptr;
};

TEST_F(PaperFormatTest, LetterPortraitAt600DpiFieldByField) {
  PaperFormat f;
  ASSERT_EQ(Format(&f, Record(0), 1, 1, 0, 600), 1);
  EXPECT_EQ(f.paperId, 1);
  EXPECT_EQ(f.orientation, 1);
  EXPECT_EQ(f.resolvedPaperId, 1);
  EXPECT_EQ(f.resolvedOrientation, 1);
  for (auto [first, second] : {std::pair{f.paperWidth, f.resolvedPaperWidth}, {f.paperHeight, f.resolvedPaperHeight},
                               {f.printableWidth, f.resolvedPrintableWidth},
                               {f.printableHeight, f.resolvedPrintableHeight}, {f.leftMargin, f.resolvedLeftMargin},
                               {f.topMargin, f.resolvedTopMargin}, {f.secondLeftMargin, f.resolvedSecondLeftMargin},
                               {f.secondTopMargin, f.resolvedSecondTopMargin},
                               {f.secondPrintableWidth, f.resolvedSecondPrintableWidth},
                               {f.secondPrintableHeight, f.resolvedSecondPrintableHeight}})
    EXPECT_EQ(first, second);
  EXPECT_EQ(f.resolvedPaperWidth, 5100);
  EXPECT_EQ(f.resolvedPaperHeight, 6600);
  EXPECT_EQ(f.resolvedPrintableWidth, 4800);
  EXPECT_EQ(f.resolvedPrintableHeight, 6336);
  EXPECT_EQ(f.resolvedLeftMargin, 150);
  EXPECT_EQ(f.resolvedTopMargin, 150);
  EXPECT_EQ(f.printableWidthDecipoints, 5760);  // not divided
  EXPECT_EQ(f.printableHeightDecipoints, 7603);
  EXPECT_EQ(f.resolvedSecondLeftMargin, 100);
  EXPECT_EQ(f.resolvedSecondTopMargin, 100);
  EXPECT_EQ(f.resolvedSecondPrintableWidth, 4900);
  EXPECT_EQ(f.resolvedSecondPrintableHeight, 6400);
  EXPECT_EQ(f.paperFlags, 7);
}

TEST_F(PaperFormatTest, OrientationAndAlternateVariants) {
  PaperFormat f;
  ASSERT_EQ(Format(&f, Record(0), 1, 2, 0, 300), 1);
  EXPECT_EQ(f.paperWidth, 3300);
  EXPECT_EQ(f.paperHeight, 2550);
  EXPECT_EQ(f.leftMargin, 60);
  EXPECT_EQ(f.topMargin, 50);
  EXPECT_EQ(f.orientation, 2);
  // The alternate flag negates the orientation code.
  ASSERT_EQ(Format(&f, Record(0), 1, 2, 1, 300), 1);
  EXPECT_EQ(f.resolvedOrientation, -2);
  // An orientation that is neither 1 nor 2 is taken as portrait.
  ASSERT_EQ(Format(&f, Record(0), 9, 7, 0, 1200), 1);
  EXPECT_EQ(f.resolvedOrientation, 1);
  EXPECT_EQ(f.paperWidth, 9920);
}

TEST_F(PaperFormatTest, UserSizedPaperTakesTheRecordsSizeUnlessToldNotTo) {
  DriverDevmode dm = Record(2);
  dm.pub.dmPaperWidth = 1000;
  dm.pub.dmPaperLength = 2000;
  PaperFormat f;
  ASSERT_EQ(Format(&f, dm, 256, 1, 0, 1200), 1);
  EXPECT_EQ(f.paperWidth, 4724);
  EXPECT_EQ(f.paperHeight, 9449);
  EXPECT_EQ(f.printableWidth, 4124);
  EXPECT_EQ(f.printableHeight, 9449 - 600);
  EXPECT_EQ(f.secondPrintableWidth, 4324);
  EXPECT_EQ(f.printableWidthDecipoints, (4124 * 720 + 600) / 1200);
  ASSERT_EQ(Format(&f, dm, 256, 2, 0, 1200), 1);
  EXPECT_EQ(f.paperWidth, 9449);
  EXPECT_EQ(f.paperHeight, 4724);

  ASSERT_EQ(Format(&f, dm, 256, 1, 0, 1200, 1), 1);
  EXPECT_EQ(f.paperWidth, 14040);
  EXPECT_EQ(f.paperHeight, 21240);

  // A user size smaller than its margins leaves no printable area rather than a huge one.
  dm.pub.dmPaperWidth = 10;
  ASSERT_EQ(Format(&f, dm, 256, 1, 0, 1200), 1);
  EXPECT_EQ(f.paperWidth, 47);
  EXPECT_EQ(f.printableWidth, 0);
  // A negative size counts as none.
  dm.pub.dmPaperWidth = -1000;
  ASSERT_EQ(Format(&f, dm, 256, 1, 0, 1200), 1);
  EXPECT_EQ(f.paperWidth, 14040);
}

TEST_F(PaperFormatTest, EnvelopeRuleSwapsTheDefaultAndTheAlternatePortrait) {
  PaperFormat f;
  // Without the rule, Com-10 portrait is row 8.
  ASSERT_EQ(Format(&f, Record(0), 20, 1, 0, 1200), 1);
  EXPECT_EQ(f.topMargin, 220);
  EXPECT_EQ(f.orientation, 1);
  // With it, the flag clear takes the alternate row (other top margin) and reports -1 ...
  ASSERT_EQ(Format(&f, Record(0, 0x10), 20, 1, 0, 1200), 1);
  EXPECT_EQ(f.topMargin, 300);
  EXPECT_EQ(f.orientation, -1);
  // ... and the flag set the plain row, reporting 1.
  ASSERT_EQ(Format(&f, Record(0, 0x10), 20, 1, 1, 1200), 1);
  EXPECT_EQ(f.topMargin, 220);
  EXPECT_EQ(f.orientation, 1);
  // Landscape and papers that are not envelopes are not concerned.
  ASSERT_EQ(Format(&f, Record(0, 0x10), 20, 2, 0, 1200), 1);
  EXPECT_EQ(f.orientation, 2);
  ASSERT_EQ(Format(&f, Record(0, 0x10), 1, 1, 0, 1200), 1);
  EXPECT_EQ(f.orientation, 1);
}

TEST_F(PaperFormatTest, RefusalsWriteOnlyThePaperId) {
  struct Case {
    const char* what;
    WORD set;
    SHORT paper;
    WORD dpi;
  } cases[] = {
      {"A3 is not in set 0", 0, 8, 600},
      {"resolution 0", 0, 1, 0},
      {"resolution 1201", 0, 1, 1201},
      {"resolution 2400", 0, 1, 2400},
      {"a symbolic quality taken as unsigned", 0, 1, WORD(-4)},
      {"a paper set outside the tables", 25, 1, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PaperFormat f;
    EXPECT_EQ(Format(&f, Record(c.set), c.paper, 1, 0, c.dpi), 0);
    EXPECT_EQ(f.paperId, WORD(c.paper));
    EXPECT_EQ(f.orientation, SHORT(0xAAAA));
    EXPECT_EQ(f.paperFlags, 0xAAAA);
  }
  // 1200 dots per inch is the finest resolution, in the settings' own units.
  PaperFormat f;
  ASSERT_EQ(Format(&f, Record(0), 1, 1, 0, 1200), 1);
  EXPECT_EQ(f.paperWidth, 10200);
  EXPECT_EQ(f.leftMargin, 300);
  // An id the tables do not name counts as Letter.
  ASSERT_EQ(Format(&f, Record(0), 600, 1, 0, 1200), 1);
  EXPECT_EQ(f.paperId, 600);
  EXPECT_EQ(f.resolvedPaperId, 600);
  EXPECT_EQ(f.paperWidth, 10200);
}

TEST_F(PaperFormatTest, SpoolerFormsKeepTheCustomEntrysBorders) {
  AddUiPrinter("Office", "Zembrik XL 4500");
  HANDLE printer = OpenTestPrinter("Office");
  FORM_INFO_1W form{FORM_USER, const_cast<LPWSTR>(u"Label"), {100000, 200000}, {0, 0, 100000, 200000}};
  ASSERT_TRUE(AddFormW(printer, 1, reinterpret_cast<BYTE*>(&form)));
  DriverDevmode dm = Record(2, 0, 1);  // legal-size limits
  PaperFormat f;
  ASSERT_EQ(Format(&f, dm, 896, 1, 0, 1200, 0, printer), 1);
  EXPECT_EQ(f.paperId, 896);
  EXPECT_EQ(f.resolvedPaperId, 768);
  EXPECT_EQ(f.paperWidth, 4724);
  EXPECT_EQ(f.paperHeight, 9449);
  // The custom entry of set 2 (row 68: 14040 x 21240, printable 13440 x 20736, margins
  // 300/300, second margins 200/200).
  EXPECT_EQ(f.printableWidth, 13440 + 4724 - 14040);
  EXPECT_EQ(f.printableHeight, 20736 + 9449 - 21240);
  EXPECT_EQ(f.leftMargin, 300);
  EXPECT_EQ(f.topMargin, 300);
  EXPECT_EQ(f.printableWidthDecipoints, ((13440 + 4724 - 14040) * 720 + 600) / 1200);
  EXPECT_EQ(f.secondLeftMargin, 200);
  EXPECT_EQ(f.secondPrintableWidth, 4724 - 400);
  EXPECT_EQ(f.paperFlags, 0x1001);
  EXPECT_EQ(f.orientation, 1);
  ASSERT_EQ(Format(&f, dm, 896, 2, 1, 600, 0, printer), 1);
  EXPECT_EQ(f.paperWidth, 9449 / 2);
  EXPECT_EQ(f.orientation, -2);
  // A form number that does not exist is no spooler form: it counts as Letter.
  ASSERT_EQ(Format(&f, dm, 897, 1, 0, 1200, 0, printer), 1);
  EXPECT_EQ(f.resolvedPaperId, 897);
  EXPECT_EQ(f.paperWidth, 10200);
}

TEST_F(PaperFormatTest, StandardDescriptionsForTheDialogs) {
  InstallDouble("ZBQRN4DU.DLL", standin::kDriverFolder, "ZBQRN4DU.DLL");
  char name[64];
  WORD id = 0, flags = 0, width = 0, height = 0;
  PaperVariantMargins variants[4];
  ASSERT_EQ(GetStandardPaperGeometry(0, 9, name, sizeof name, &id, &flags, &width, &height, variants, 0), 1);
  EXPECT_STREQ(name, "text 1003/0");
  EXPECT_EQ(id, 9);
  EXPECT_EQ(flags, 7);
  EXPECT_EQ(width, 9920);
  EXPECT_EQ(height, 14028);
  EXPECT_EQ(variants[0].printableWidth, 9344);
  EXPECT_EQ(variants[1].printableWidth, 13536);
  EXPECT_EQ(variants[1].leftMargin, 236);
  EXPECT_EQ(variants[3].topMargin, 200);
  EXPECT_EQ(GetStandardPaperGeometry(0, 8, name, sizeof name, &id, &flags, &width, &height, variants, 0), 0);

  // The custom entry (768) outside the USA gets flag 0x1000.
  standin::SetUserLocale({0x0407, 49, "DE", "de"});
  ASSERT_EQ(GetStandardPaperGeometry(2, 768, name, sizeof name, &id, &flags, &width, &height, variants, 0), 1);
  EXPECT_STREQ(name, "text 6104/0");
  EXPECT_EQ(flags, 0x1001);
  standin::SetUserLocale(standin::UserLocale{});
  ASSERT_EQ(GetStandardPaperGeometry(2, 768, name, sizeof name, &id, &flags, &width, &height, variants, 0), 1);
  EXPECT_EQ(flags, 1);
}

TEST_F(PaperFormatTest, DescriptionsWithoutTheDialogLibraryHaveEmptyNames) {
  char name[64] = "stale";
  WORD width = 0;
  ASSERT_EQ(GetStandardPaperGeometry(0, 1, name, sizeof name, nullptr, nullptr, &width, nullptr, nullptr, 0), 1);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(width, 10200);
}

TEST_F(PaperFormatTest, CustomPaperLimitsInTheirOrder) {
  CustomPaperLimits limits;
  ASSERT_EQ(GetCustomPaperLimits(library_, 1, &limits), 1);
  EXPECT_EQ(limits.minWidth, 4320u);
  EXPECT_EQ(limits.minHeight, 8640u);
  EXPECT_EQ(limits.maxWidth, 14040u);
  EXPECT_EQ(limits.maxHeight, 19800u);
  limits.maxWidth = 5;
  EXPECT_EQ(GetCustomPaperLimits(library_, 97, &limits), 0);
  EXPECT_EQ(limits.maxWidth, 0u);
}

TEST_F(PaperFormatTest, MaskBitsAndStringIds) {
  EXPECT_EQ(PaperIdToMaskBit(1), 0x1u);
  EXPECT_EQ(PaperIdToMaskBit(12), 0x4000u);
  EXPECT_EQ(PaperIdToMaskBit(262), 0x1000000u);
  EXPECT_EQ(PaperIdToMaskBit(768), 0x80000000u);
  EXPECT_EQ(PaperIdToMaskBit(512), 0x80000000u);
  EXPECT_EQ(PaperIdToMaskBit(0xFFFF), 0x80000000u);
  EXPECT_EQ(PaperIdToMaskBit(2), 0u);
  EXPECT_EQ(PaperIdToMaskBit(0), 0u);  // the entry without a paper id is not id 0
  EXPECT_EQ(PaperIdToMaskBit(511), 0u);
  EXPECT_EQ(GeometryMaskBit(2), 0x1u);
  EXPECT_EQ(GeometryMaskBit(600), 0x1u);
  EXPECT_EQ(GeometryMaskBit(768), 0x80000000u);
  EXPECT_EQ(PaperMaskBitToStringId(0x1000), 1012);
  EXPECT_EQ(PaperMaskBitToStringId(0x8000), 1014);
  EXPECT_EQ(PaperMaskBitToStringId(0x4000), 1015);
  EXPECT_EQ(PaperMaskBitToStringId(0x80000000), 6104);
  EXPECT_EQ(PaperMaskBitToStringId(0x2000000), 6104);
  EXPECT_EQ(GetModelPaperMask(1), 0xFu);
  EXPECT_EQ(GetModelPaperMask(3), 0x8004003Fu);
  EXPECT_EQ(GetModelPaperMask(25), 0u);
}

// Every row of the geometry table is a whole paper: the landscape row of each entry is
// its portrait row turned, the decipoint sizes follow from the printable area, the second
// area is the paper less the second margins, and the printable area lies on the paper.
TEST_F(PaperFormatTest, EveryRowAndSetOfTheTablesHoldsTogether) {
  static const WORD kCounts[kPaperSetCount] = {12, 4,  17, 8,  14, 18, 17, 11, 13, 14, 12, 17, 16,
                                               19, 15, 17, 15, 15, 19, 15, 15, 22, 16, 16, 15};
  std::set<WORD> used;
  for (WORD s = 0; s < kPaperSetCount; ++s) {
    SCOPED_TRACE("set " + std::to_string(s));
    PaperSet set;
    ASSERT_TRUE(LoadPaperSet(s, &set));
    EXPECT_EQ(set.count, kCounts[s]);
    EXPECT_EQ(set.entries[0].maskBit, kLetterMaskBit);
    std::set<DWORD> bits;
    for (WORD e = 0; e < set.count; ++e) {
      const PaperSetEntry& entry = set.entries[e];
      EXPECT_TRUE(bits.insert(entry.maskBit).second) << "paper listed twice";
      PaperGeometryRow rows[4];
      for (int v = 0; v < 4; ++v) {
        ASSERT_TRUE(LoadEntryRow(entry, v, &rows[v]));
        used.insert(entry.rows[v]);
      }
      for (int v = 0; v < 2; ++v) {
        EXPECT_EQ(rows[v].width, rows[v + 2].width);
        EXPECT_EQ(rows[v].height, rows[v + 2].height);
      }
      EXPECT_EQ(rows[0].width, rows[1].height);
      EXPECT_EQ(rows[0].height, rows[1].width);
    }
  }
  EXPECT_EQ(used.size(), size_t(kPaperGeometryRowCount)) << "every row belongs to some set";
  for (WORD r = 0; r < kPaperGeometryRowCount; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    PaperGeometryRow row;
    ASSERT_TRUE(LoadPaperGeometryRow(r, &row));
    EXPECT_EQ(row.printableWidthDecipoints, (row.printableWidth * 720 + 600) / 1200);
    EXPECT_EQ(row.printableHeightDecipoints, (row.printableHeight * 720 + 600) / 1200);
    EXPECT_EQ(row.secondPrintableWidth, row.width - 2 * row.secondLeftMargin);
    EXPECT_EQ(row.secondPrintableHeight, row.height - 2 * row.secondTopMargin);
    EXPECT_LE(row.leftMargin + row.printableWidth, row.width);
    EXPECT_LE(row.topMargin + row.printableHeight, row.height);
    EXPECT_TRUE(row.flags == 0 || row.flags == 1 || row.flags == 6 || row.flags == 7 || row.flags == 11);
  }
  PaperGeometryRow row;
  EXPECT_FALSE(LoadPaperGeometryRow(kPaperGeometryRowCount, &row));
  // Two rows that the model data must hold exactly.
  ASSERT_TRUE(LoadPaperGeometryRow(256, &row));
  EXPECT_EQ(row.height, 57600);
  EXPECT_EQ(row.printableWidth, 13900);
  ASSERT_TRUE(LoadPaperGeometryRow(68, &row));
  EXPECT_EQ(row.printableHeight, 20736);
}

}  // namespace
