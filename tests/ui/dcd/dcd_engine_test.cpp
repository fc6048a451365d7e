// The item table and its engine: the format's top level, the generic converters at
// their edges, the import passes, the completion and the resolution repair, and stream
// failures on both sides.
#include "dcd_fixture.h"

#include <common/printer_data.h>
#include <standin/system.h>
#include <ui/settings/dcd/device/dcd_resources.h>
#include <ui/settings/dcd/engine/dcd_completion.h>
#include <ui/settings/tables/typed_tables.h>
#include <ui/settings/tagstream/tag_stream.h>

#include <functional>

namespace zbtest {
namespace {

// Tests that turn a printer's settings record into tagged configuration data and back, and check
// both directions at their limits. Export cases alter a copy of the model's default record and
// look for elements in the resulting tree; import cases build elements by hand, apply them to such
// a copy and compare fields. The fixture's printer handle and default record are the shared
// starting point, so tests work on copies of the record. Some tests also go past the converters to
// the tables behind them, the stored printer values, the ownership of memory blocks and failing
// allocations.
constexpr const char* kXl = "Zembrik XL 4500";

class EngineTest : public DcdTest {
 protected:
  // The base SetUp has to run first; the printer is then added, and its handle is what the default
  // record is read from.
  void SetUp() override {
    DcdTest::SetUp();
    printer_ = AddModelPrinter("Office", kXl);
    defaults_ = Settings(printer_);
  }
  // The record after importing `items` (the root's payload) into the printer's defaults.
  DriverDevmode Imported(std::initializer_list<Bytes> items, WORD* result = nullptr) {
    DriverDevmode dm = defaults_;
    WORD r = Import("Office", DcdRootOf(items), kDcdAll, &dm, printer_);
    if (result) *result = r;
    return dm;
  }
  // Gives the root node of an export, with all contexts unless told otherwise. It is tied to
  // printer_, so a test with a second model calls Export with that model's handle instead.
  DcdNode Exported(const DriverDevmode& dm, DWORD contexts = kDcdAll) { return DcdRoot(Export(dm, contexts, printer_)); }

  HANDLE printer_ = nullptr;
  // The baseline for each test. Take a copy before changing anything, because import cases also
  // compare their result against this record to show that a field was left alone.
  DriverDevmode defaults_;
};

// Pins both the set and the order of the top-level rows. A row added, removed or moved in the
// table must be matched here at the same position.
TEST_F(EngineTest, TheTopLevelIsTheFormatsSixtyNineItemsInOrder) {
  const DWORD tags[] = {0x100, 0x101, 0x103, 0x102, 0x104,   0x105, 0x120, 0x20001, 0x9,   0x18,  0x20201, 0xB,
                        0x1,   0x1E,  0x12,  0x2,   0x3,     0x5,   0x10,  0x191,   0xC,   0x13,  0x1A0,   0x1A3,
                        0x1A2, 0x20202, 0xD, 0xB4,  0x20020, 0xB1,  0x190, 0x6,     0x47,  0x1F,  0x80,    0x20002,
                        0x121, 0x1C0, 0xB8,  0xB3,  0x14,    0xF,   0x15,  0x16,    0x4B,  0xB5,  0xC2,    0x83,
                        0x17,  0x20021, 0x160, 0xBA, 0xBB,   0xBF,  0x162, 0x163,   0xB2,  0xC1,  0x19,    0x4A,
                        0x1A,  0x1B,  0x1C,  0x1D,  0xB7,    0x165, 0x1E1, 0x1E2,   0x166};
  const DriverConfigItemTable& top = DcdTopLevelTable();
  // This must stop the test on a mismatch: the loop below runs to top.count and would read past
  // the end of tags if the table were longer.
  ASSERT_EQ(top.count, std::size(tags));
  for (DWORD i = 0; i < top.count; ++i) EXPECT_EQ(top.rows[i].tag, tags[i]) << "row " << i;
  ASSERT_EQ(DcdRootTable().count, 1u);
  EXPECT_EQ(DcdRootTable().rows[0].tag, 1u);

  // Every field a generic row converts lies inside the record.
  std::function<void(const DriverConfigItemTable&)> check = [&](const DriverConfigItemTable& t) {
    for (DWORD i = 0; i < t.count; ++i) {
      const DriverConfigItem& row = t.rows[i];
      // The export routine tells what the untyped parameter points to: a nested table for a group,
      // a field description for the two converters below. Checking the routine before the cast is
      // what makes the cast valid, and the recursion carries the check down to inner tables.
      if (row.exportRoutine == WriteDcdGroup) check(*static_cast<const DriverConfigItemTable*>(row.exportParameter));
      if (row.exportRoutine == WriteDcdMapped || row.exportRoutine == WriteDcdRange) {
        auto* f = static_cast<const DriverConfigField*>(row.exportParameter);
        // A width may be negative, so its magnitude is the byte count. Without this, a width of -2
        // at offset 100 would seem to end at 98 instead of 102, and a field crossing the end of
        // the record could pass.
        int width = f->width < 0 ? -f->width : f->width;
        EXPECT_LE(f->offset + width, int(kDevmodeTotalSize)) << "tag " << row.tag;
        EXPECT_LE(f->elementSize, 4);
      }
    }
  };
  // Starting at the root table takes in the top level through the root's single row, so one call
  // covers the nested groups as well.
  check(DcdRootTable());
}

// Each case spoils or sets a few fields in a fresh copy of the defaults, exports it with all
// contexts and inspects the tree. An absent element and an element holding a default are different
// outcomes, and the cases tell them apart.
TEST_F(EngineTest, ExportEdges) {
  struct Case {
    const char* what;
    std::function<void(DriverDevmode&)> change;
    std::function<void(const DcdNode&)> expect;
  };
  const Case cases[] = {
      {"an orientation without a pair leaves 0xB with its other items",
       [](auto& d) { d.pub.dmOrientation = 3; },
       [](auto& r) {
         // Only the item whose value has no counterpart is dropped. Items 2 and 3 still being
         // there shows that one unmapped value does not cost the group its other items.
         EXPECT_FALSE(r.At({0xB, 1}));
         EXPECT_TRUE(r.At({0xB, 2}) && r.At({0xB, 3}));
       }},
      {"a group whose items all lack pairs is cut away",
       [](auto& d) {
         // Each of the three items of 0xB gets a value its mapping lacks. The previous case spoils
         // only the first and keeps the group; here nothing is left inside, so not even an empty
         // 0xB may be written.
         d.pub.dmOrientation = 3;
         d.priv.pdByte453 = 7;
         d.priv.pdAlternateFormat = 9;
       },
       [](auto& r) { EXPECT_FALSE(r.Child(0xB)); }},
      {"copies 0 travel as the default", [](auto& d) { d.pub.dmCopies = 0; },
       [](auto& r) { EXPECT_EQ(r.At({0x12, 1})->Number(), 1u); }},
      {"copies 10000 too", [](auto& d) { d.pub.dmCopies = 10000; },
       [](auto& r) { EXPECT_EQ(r.At({0x12, 1})->Number(), 1u); }},
      {"a signed field maps by its sign", [](auto& d) { d.pub.dmPrintQuality = -2; },
       [](auto& r) { EXPECT_EQ(r.At({0x10, 1})->Number(), 8u); }},
      {"paper 512 is a reference with a name", [](auto& d) { d.pub.dmPaperSize = 512; },
       [](auto& r) {
         // The reference is the high bit plus the paper number less 511: 512 gives 0x80000001. The
         // name travels beside it in item 4.
         EXPECT_EQ(r.At({0x1, 1})->Number(), 0x80000001u);
         EXPECT_EQ(r.At({0x1, 4})->Text(), "Label");
       }},
      {"custom form 640 likewise", [](auto& d) { d.pub.dmPaperSize = 640; },
       [](auto& r) {
         // The same numbering carries on for custom forms: 640 less 511 is 129, which is 0x81, so
         // the code is 0x80000081.
         EXPECT_EQ(r.At({0x1, 1})->Number(), 0x80000081u);
         EXPECT_EQ(r.At({0x1, 4})->Text(), "Memo");
       }},
      {"an output paper of 0 is written as 0", [](auto& d) { d.priv.pdOutputPaperSize = 0; },
       [](auto& r) { EXPECT_EQ(r.At({0x1E, 1})->Number(), 0u); }},
      {"the held-job user name needs the personal flag", [](auto& d) { strcpy(d.priv.pdHoldUserName, "Bob"); },
       [](auto& r) { EXPECT_FALSE(r.At({0x14, 4})); }},
  };
  // Both forms have to be on record before the loop, since the cases for papers 512 and 640 expect
  // their names in the export.
  PaperVariantMargins margins[4] = {};
  ASSERT_EQ(SetUserDefFormRecord("Office", 512, "Label", 768, 0, 6000, 9000, 32, margins), 1);
  CustomFormBody memo{};
  strcpy(memo.name, "Memo");
  memo.paperId = 1;
  ASSERT_EQ(AddUserAssocFormRecord("Office", 640, memo), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DriverDevmode dm = defaults_;
    c.change(dm);
    c.expect(Exported(dm));
  }
}

// The same item, 0x4B, belongs to the installed options on one model and to the document settings
// on another. Each model is therefore exported once per context, and the item must show up in
// exactly one of the two.
TEST_F(EngineTest, AccountingFollowsTheModelsContext) {
  // The XL 4500 keeps the account number with its installed options (w27 bit 0x4).
  EXPECT_TRUE(Exported(defaults_, kDcdInstalled).Child(0x4B));
  EXPECT_FALSE(Exported(defaults_, kDcdDocument).Child(0x4B));
  HANDLE ml = AddModelPrinter("Mono", "Zembrik ML 1200");
  DriverDevmode mono = Settings(ml);
  EXPECT_TRUE(DcdRoot(Export(mono, kDcdDocument, ml)).Child(0x4B));
  Bytes installed = Export(mono, kDcdInstalled, ml);
  EXPECT_FALSE(DcdRoot(installed).Child(0x4B));
  // The rule holds on import too.
  DriverDevmode dm = defaults_;
  // The same bytes are imported twice and only the context differs. With document settings the
  // item is filtered out, nothing applies and the result is 0; with installed options it applies
  // and the result is 1.
  EXPECT_EQ(Import("Office", DcdRootOf({DcdElement(0x4B, DcdNumber(1, 1))}), kDcdDocument, &dm, printer_), 0);
  EXPECT_EQ(dm.priv.pdAccounting, defaults_.priv.pdAccounting);
  EXPECT_EQ(Import("Office", DcdRootOf({DcdElement(0x4B, DcdNumber(1, 1))}), kDcdInstalled, &dm, printer_), 1);
  EXPECT_EQ(dm.priv.pdAccounting, 1);
}

// Each case imports a few elements into a copy of the defaults. The expectation gets the changed
// record and the untouched one, so that a case can demand either a fixed value or no change.
TEST_F(EngineTest, ImportEdges) {
  struct Case {
    const char* what;
    std::vector<Bytes> items;
    std::function<void(const DriverDevmode&, const DriverDevmode&)> expect;
  };
  // Several inputs are picked so that a careless conversion would show. Copies of 0x10005 cut to
  // 16 bits would be stored as 5, so the expected 1 proves the range is checked before narrowing.
  // A resolution of 450 likewise must end as 600, neither kept nor ignored.
  const Case cases[] = {
      {"copies 0 store the default", {DcdElement(0x12, DcdNumber(1, 0))},
       [](auto& d, auto&) { EXPECT_EQ(d.pub.dmCopies, 1); }},
      {"a value that does not fit its field is out of range", {DcdElement(0x12, DcdNumber(1, 0x10005))},
       [](auto& d, auto&) { EXPECT_EQ(d.pub.dmCopies, 1); }},
      {"the later of two elements of one field wins",
       {DcdElement(0x10, DcdElements({DcdNumber(1, 300), DcdNumber(2, 1200)}))},
       [](auto& d, auto&) { EXPECT_EQ(d.pub.dmPrintQuality, 1200); }},
      {"a print quality the record does not offer becomes its default resolution",
       {DcdElement(0x10, DcdNumber(1, 450))}, [](auto& d, auto&) { EXPECT_EQ(d.pub.dmPrintQuality, 600); }},
      {"a quality level stays", {DcdElement(0x10, DcdNumber(1, 8))},
       [](auto& d, auto&) { EXPECT_EQ(d.pub.dmPrintQuality, -2); }},
      {"an import without 0x1E sets the output paper to 0", {DcdElement(0x12, DcdNumber(1, 3))},
       [](auto& d, auto&) { EXPECT_EQ(d.priv.pdOutputPaperSize, 0); }},
      {"an output paper code of 0 stays 0", {DcdElement(0x1E, DcdNumber(1, 0))},
       [](auto& d, auto&) { EXPECT_EQ(d.priv.pdOutputPaperSize, 0); }},
      {"resolution enhancement 1 without toner saving resets both to the model's defaults",
       {DcdNumber(0xB8, 2), DcdElement(0xB3, DcdNumber(1, 0))},
       [](auto& d, auto&) {
         // Element value 2 of 0xB8 maps to a stored 1, as the next case shows. Here the stored
         // value ends as 2, so the completion step after the conversion has replaced it because
         // toner saving was 0.
         EXPECT_EQ(d.priv.pdRet, 2);
         EXPECT_EQ(d.priv.pdEconoMode, 0);
       }},
      {"with toner saving it stays", {DcdNumber(0xB8, 2), DcdElement(0xB3, DcdNumber(1, 2))},
       [](auto& d, auto&) {
         EXPECT_EQ(d.priv.pdRet, 1);
         EXPECT_EQ(d.priv.pdEconoMode, 1);
       }},
      {"a memory that does not fit its field is not stored", {DcdElement(0x103, DcdNumber(1, 0xFFFFFFFF))},
       [](auto& d, auto& base) { EXPECT_EQ(d.priv.pdMemoryMB, base.priv.pdMemoryMB); }},
      {"a short payload reads what is there", {DcdElement(0x12, DcdElement(1, Bytes{7}))},
       [](auto& d, auto&) { EXPECT_EQ(d.pub.dmCopies, 7); }},
      {"an empty payload, an unknown tag, a value without a pair and a foreign element change nothing",
       {DcdElement(0x12, DcdElement(1, {})), DcdElement(0x777, DcdNumber(1, 5)), DcdElement(0xB, DcdNumber(1, 9)),
       },
       [](auto& d, auto& base) {
         // Three elements are imported together, each ineffective for its own reason, so the
         // fields they aim at must equal the baseline rather than some fixed value.
         EXPECT_EQ(d.pub.dmCopies, base.pub.dmCopies);
         EXPECT_EQ(d.pub.dmOrientation, base.pub.dmOrientation);
       }},
      {"a string in the flat form", {DcdElement(0x14, DcdElement(4, Bytes{'E', 'v', 'e', 0}))},
       [](auto& d, auto&) { EXPECT_STREQ(d.priv.pdHoldUserName, "Eve"); }},
      {"a long user name keeps its terminator", {DcdElement(0x14, DcdString(4, std::string(40, 'x')))},
       [](auto& d, auto&) { EXPECT_EQ(std::string(d.priv.pdHoldUserName), std::string(24, 'x')); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DriverDevmode dm = defaults_;
    Bytes items;
    // The elements are laid end to end in the order listed and wrapped in tag 1, the root table's
    // only tag. Import's result is not checked here, so a case speaks only through the record.
    for (const Bytes& i : c.items) items.insert(items.end(), i.begin(), i.end());
    Import("Office", DcdElement(1, items), kDcdAll, &dm, printer_);
    c.expect(dm, defaults_);
  }
}

// The fixture module SETTFIX.DLL holds tables whose count word names more entries than
// their bytes hold.
TEST_F(EngineTest, AModelTableCountsOnlyTheEntriesItsBytesHold) {
  InstallDouble("SETTFIX.DLL", standin::kDriverFolder, "SETTFIX.DLL");
  HMODULE fixture = LoadLibraryA((std::string(standin::kDriverFolder) + "\\SETTFIX.DLL").c_str());
  ASSERT_NE(fixture, nullptr);
  // Redirects the table lookups from the normal library to the fixture module. It stays in force
  // until the call at the end of the test puts library_ back.
  SetLibraryModule(fixture);

  // Twelve code pages and a count of 20, in a buffer of ten.
  DcdCodePages pages;
  ASSERT_TRUE(pages.Load(kCodePageTableType, 1));
  // Three numbers compete: the count word says 20, the table stores 12 and the buffer takes 10.
  // The smallest must win, or a loop over the count would run off the buffer.
  EXPECT_EQ(pages.count, 10);
  EXPECT_EQ(pages.entries[9].codePage, 1252);

  // A RetTable of one entry (toner saving 2) that counts 200, past its buffer of six:
  // toner saving 4 is not listed, so it becomes 2, the value of the same meaning that is,
  // and no entry past the buffer is read (the sanitizer build sees one).
  DriverDevmode dm = defaults_;
  dm.priv.pdModel.w[kMwRet] = 0;  // 264 id 1
  dm.priv.pdEconoMode = 4;
  DcdPendingPapers pending{};
  // The context is filled in by hand so that the completion step runs alone, without an import
  // before it. The working record and the defaults are separate pointers, and only dm is expected
  // to change.
  DcdContext context{kDcdAll, 0, "Office", printer_, 1, 0, &dm, &defaults_, &pending};
  EXPECT_EQ(CompleteDcdApply(&context), 1);
  EXPECT_EQ(dm.priv.pdEconoMode, 2);

  // The normal library goes back before the fixture is unloaded; otherwise later lookups would use
  // the handle of a freed module.
  SetLibraryModule(library_);
  FreeLibrary(fixture);
}

TEST_F(EngineTest, CollectionsComeBeforeCustomFormsAndTheSelection) {
  // Written in the wrong order on purpose: the custom form first, then its paper.
  Bytes dcd = DcdRootOf({
      DcdElement(0x1, DcdString(4, "Memo")),
      DcdElement(0x18, DcdElement(0x10000, DcdElements({DcdString(1, "Memo"), DcdString(5, "Label")}))),
      DcdElement(0x9, DcdElement(0x10000, DcdElement(0x10000, DcdElements({DcdString(1, "Label"), DcdMeasure(2, 6000),
                                                                           DcdMeasure(3, 9000)})))),
  });
  DriverDevmode dm = defaults_;
  // Applying in byte order would fail: the selection names Memo before it exists, and Memo names
  // Label before that does. The import has to store the paper first (512), then the form built on
  // it (640), and resolve the selection last, which is why dmPaperSize ends as 640.
  ASSERT_EQ(Import("Office", dcd, kDcdAll, &dm, printer_), 1);
  EXPECT_EQ(FindUserDefFormId("Office", "Label"), 512);
  EXPECT_EQ(FindUserAssocFormId("Office", "Memo"), 640);
  EXPECT_EQ(dm.pub.dmPaperSize, 640);
}

TEST_F(EngineTest, SoftwareEnableIsWrittenUnlessTheDriverIsTheOemsOwn) {
  const struct {
    const char* driver;
    bool written;
  } cases[] = {{"Zembrik XL 4500", true}, {"oVIX Laser", false}, {"Ovi", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.driver);
    // The value outlives a round of the loop. Without clearing it, the byte written for the first
    // driver name would still be there when the second expects nothing.
    SetPrinterData(printer_, printer_data::kSwEnable, {});
    DriverDevmode dm = defaults_;
    strcpy(dm.priv.pdDriverName, c.driver);
    dm.priv.pdSoftwareEnable = 1;
    ASSERT_EQ(Import("Office", DcdRootOf({DcdElement(0x12, DcdNumber(1, 2))}), kDcdAll, &dm, printer_), 1);
    EXPECT_EQ(PrinterData(printer_, printer_data::kSwEnable), c.written ? Bytes{1} : Bytes{});
  }
}

// The two imports share one record, and their order matters: the first holds only an unknown tag,
// returns 0 and must leave the marker at 4, so that the second, which applies, has something to
// clear.
TEST_F(EngineTest, AnImportThatAppliesClearsTheProfileMarker) {
  DriverDevmode dm = defaults_;
  dm.priv.pdProfileType = 4;
  dm.priv.pdProfileId[0] = 2;
  EXPECT_EQ(Import("Office", DcdRootOf({DcdElement(0x777, {})}), kDcdAll, &dm, printer_), 0);
  EXPECT_EQ(dm.priv.pdProfileType, 4u);
  EXPECT_EQ(Import("Office", DcdRootOf({DcdElement(0x12, DcdNumber(1, 2))}), kDcdAll, &dm, printer_), 1);
  EXPECT_EQ(dm.priv.pdProfileType, 0u);
  EXPECT_EQ(dm.priv.pdProfileId[0], 0u);
}

TEST_F(EngineTest, TheCallersBlockIsFreedOnEveryPath) {
  // The fixture counts the global blocks: each call below takes its block over.
  Bytes dcd = DcdRootOf({DcdElement(0x12, DcdNumber(1, 2))});
  DriverDevmode dm = defaults_;
  // The rejected calls come first, each with a fresh copy because the callee keeps the block: a
  // length of 0, a length one byte beyond the data, no record, no context, and no block at all.
  // Each returns 0.
  EXPECT_EQ(ApplyDcdToDevmode("Office", GlobalCopy(dcd), 0, kDcdAll, &dm, printer_, 0), 0);
  EXPECT_EQ(ApplyDcdToDevmode("Office", GlobalCopy(dcd), DWORD(dcd.size() + 1), kDcdAll, &dm, printer_, 0), 0);
  EXPECT_EQ(ApplyDcdToDevmode("Office", GlobalCopy(dcd), DWORD(dcd.size()), kDcdAll, nullptr, printer_, 0), 0);
  EXPECT_EQ(ApplyDcdToDevmode("Office", GlobalCopy(dcd), DWORD(dcd.size()), 0, &dm, printer_, 0), 0);
  EXPECT_EQ(ApplyDcdToDevmode("Office", nullptr, 5, kDcdAll, &dm, printer_, 0), 0);
  EXPECT_EQ(dm.pub.dmCopies, defaults_.pub.dmCopies);
  // The same bytes with correct arguments do apply, which shows that the refusals above came from
  // the arguments and not from the data.
  EXPECT_EQ(ApplyDcdToDevmode("Office", GlobalCopy(dcd), DWORD(dcd.size()), kDcdAll, &dm, printer_, 0), 1);
  EXPECT_EQ(dm.pub.dmCopies, 2);
}

TEST_F(EngineTest, DefDrvCfgDataCarriesTheHeldJobUserName) {
  DriverDevmode dm = defaults_;
  strcpy(dm.priv.pdHoldUserName, "Alice");
  strcpy(dm.priv.pdHoldPin, "1234");
  ASSERT_EQ(WriteDcdValue("Office", printer_data::kDefDrvCfgData, &dm, printer_), 1);
  DcdNode stored = DcdRoot(PrinterData(printer_, printer_data::kDefDrvCfgData));
  EXPECT_EQ(stored.At({0x14, 4})->Text(), "Alice");
  // The PIN was set in the record before writing, so its absence here shows it was held back,
  // while the user name in the same group was stored.
  EXPECT_FALSE(stored.At({0x14, 5}));
  EXPECT_FALSE(stored.Child(0x120));  // document settings and installed options only
  // Reading goes into a record that was never given the name, so Alice can only come from the
  // stored value.
  DriverDevmode back = defaults_;
  ASSERT_EQ(ReadDcdValue("Office", printer_data::kDefDrvCfgData, &back, printer_, 0), 1);
  EXPECT_STREQ(back.priv.pdHoldUserName, "Alice");
}

TEST_F(EngineTest, MemoryFailuresEndTheConversionsWithoutLeaks) {
  // The full export is made while allocations still succeed; it serves as the input for each
  // import in the loop.
  Bytes full = Export(defaults_, kDcdAll, printer_);
  ASSERT_FALSE(full.empty());
  // Every allocation of an export and of an import in turn fails once; each conversion
  // reports what it managed, and nothing is left behind (the fixture counts blocks).
  for (int64_t n = 0; n < 60; ++n) {
    standin::memory::FailAllocationAfter(n);
    BYTE* dcd = nullptr;
    DWORD length = 0;
    WORD r = ConvertDevmodeToDcd(&defaults_, kDcdAll, &dcd, &length, printer_, 0);
    // The failure is switched off before the checks, so that parsing and taking over the block
    // below are not hit by it.
    standin::memory::FailAllocationAfter(-1);
    EXPECT_TRUE(r == kDcdConverted || r == kDcdNothing) << n;
    // Result and pointer must agree: a caller frees the block only when told there is one, so a
    // mismatch would mean a leak or a use of null.
    EXPECT_EQ(r == kDcdConverted, dcd != nullptr);
    if (dcd) {
      // An export cut short by a failed allocation may lack items, but what it hands out must
      // still be well-formed. TakeGlobal also takes the block over, which keeps the fixture's
      // block count even.
      EXPECT_TRUE(ParseDcd(TakeGlobal(dcd, length)));
    }

    DriverDevmode dm = defaults_;
    // The copy is made before the failure is armed, so that the failing allocation falls inside
    // the import and not in its preparation.
    BYTE* copy = GlobalCopy(full);
    standin::memory::FailAllocationAfter(n);
    ApplyDcdToDevmode("Office", copy, DWORD(full.size()), kDcdAll, &dm, printer_, 0);
    standin::memory::FailAllocationAfter(-1);
    // How much was applied depends on where the failure fell, so the import's result is left
    // unchecked. What must hold in each round is that the record still carries its signature.
    EXPECT_EQ(dm.priv.pdSignature3, kDevmodeSignature);
  }
}

}  // namespace
}  // namespace zbtest
