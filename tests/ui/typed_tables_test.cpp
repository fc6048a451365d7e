// The typed record tables in printer data: each table's records, its id range up to
// full, replacing by id and by name, reads cut to the caller's buffers, the lists handed
// out as locked global blocks, and records that lack fields.
#include "ui_test.h"

#include <win/memory.h>
#include <win/spooler_types.h>

#include <standin/memory.h>
#include <standin/spooler_store.h>
#include <ui/settings/tables/printer_data_table.h>
#include <ui/settings/tables/typed_tables.h>

#include <cstring>
#include <string>

namespace {

using standin::memory::Kind;
using standin::memory::UsageOf;
using zbtest::TakeList;
using zbtest::TakeNames;

constexpr char kPrinter[] = "Office";

// One stored field and a record of them, for tables laid down directly.
struct RawField {
  // The data length is taken from the string's size, so a test can lay down a field that is
  // shorter than its type or a text without its NUL.
  WORD key;
  std::string data;
};
// Stores the low byte first: 768 (0x0300) becomes the bytes 00 03. AppendRecord also uses the data
// part alone, with a throwaway key of 0, to write its own lengths and keys.
RawField Word(WORD key, WORD value) { return {key, std::string{char(value & 0xFF), char(value >> 8)}}; }
// The NUL counts as part of the field's data, so "Form" takes five bytes. A text that must lack
// its NUL is given as a RawField directly.
RawField Text(WORD key, const std::string& text) { return {key, text + '\0'}; }

// Lays down one record: a two-byte total length, the fields, then an end field. Each field is its
// key (2), its length (2), the data and one closing zero byte, hence 5 bytes more than the data.
// The total starts at 7 for the record's own length (2) and the end field (5). A record of one
// Word is 7 + 2 + 5 = 14 bytes. The total must fit a WORD, as the cast would cut a larger one.
void AppendRecord(std::string& table, const std::vector<RawField>& fields) {
  size_t length = 7;
  for (const RawField& f : fields) length += f.data.size() + 5;
  table += Word(0, WORD(length)).data;
  for (const RawField& f : fields) {
    table += Word(0, f.key).data + Word(0, WORD(f.data.size() + 5)).data + f.data + '\0';
  }
  // The end field has key 0, length 5 and no data. The explicit count is needed because a string
  // built from the literal alone would stop at its first zero byte.
  table += std::string("\0\0\5\0\0", 5);
}

// The face name is copied without a length check and must fit lfFaceName with its NUL. The
// escapement is in tenths of a degree, so 450 is 45 degrees; the first watermark test reads it
// back to show that the whole font was stored, not just its face.
LOGFONTA Font(const char* face) {
  LOGFONTA font{};
  font.lfHeight = -960;
  font.lfEscapement = 450;
  strcpy(font.lfFaceName, face);
  return font;
}


// Runs each test against one installed printer and checks for leaks around it. Live global and
// local blocks are counted after setup and again before teardown, so a test must close each table
// it opens and free each list it receives, usually through TakeList or TakeNames. Tests write
// tables either through the library's functions or as raw bytes with Store, and read the order of
// records back with Ids.
class TypedTablesTest : public zbtest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    AddUiPrinter(kPrinter, "Zembrik XL 4500");
    ClearNamedTable(kPrinter, "Warmup");  // the spooler lock's one block per process
    // The counts are taken after the warm-up call, so the block that stays for the whole process
    // is part of the baseline and does not show up as a leak in whichever test runs first.
    globalBefore_ = UsageOf(Kind::Global).liveBlocks;
    localBefore_ = UsageOf(Kind::Local).liveBlocks;
  }
  // The counts are compared before the base class tears down, so that its own releases cannot hide
  // or imitate a leak of the test.
  void TearDown() override {
    EXPECT_EQ(UsageOf(Kind::Global).liveBlocks, globalBefore_);
    EXPECT_EQ(UsageOf(Kind::Local).liveBlocks, localBefore_);
    UiTest::TearDown();
  }
  // Writes the value straight to the spooler store, past the table functions, which lets a test
  // start from full tables or from records with missing or short fields.
  void Store(const char* table, const std::string& bytes) {
    standin::spooler::SetData(kPrinter, table, REG_BINARY, bytes.data(), bytes.size());
  }
  // The ids of a table's records in order.
  std::vector<WORD> Ids(const char* name) {
    // Walks the table in stored order, without sorting. Tests depend on this: a replaced record
    // shows up at the end of the result, which proves that it was removed and appended rather than
    // changed in place.
    std::vector<WORD> ids;
    PrinterDataTable* table = OpenPrinterDataTable(kPrinter, name);
    for (WORD more = TableFirstRecord(table); more; more = TableNextRecord(table)) {
      WORD id = 0;
      TableGetWordField(table, 1, &id);
      ids.push_back(id);
    }
    ClosePrinterDataTable(table);
    return ids;
  }
  // A table of records {1: id} for every id from `first` to `last`.
  std::string IdsFrom(int first, int last) {
    std::string bytes;
    for (int id = first; id <= last; ++id) AppendRecord(bytes, {Word(1, WORD(id)), Text(2, "n" + std::to_string(id))});
    return bytes;
  }
  // The fixed values are what the read-back test expects: colour 0x0000FF, which is red in a
  // COLORREF, intensity 40, and 0 for x, y and units. An id of 0 asks for the lowest free one.
  WORD AddWatermark(WORD id, const char* name, const char* text = "DRAFT") {
    LOGFONTA font = Font("Arial");
    return AddWatermarkRecord(kPrinter, id, name, text, &font, 0x0000FF, 40, 0, 0, 0);
  }
  WORD AddPaper(WORD id, const char* name, WORD width = 6000, WORD height = 9000) {
    // The margins fit the default size: 6000 - 2 * 300 = 5400 and 9000 - 2 * 300 = 8400. The
    // second variant has the two swapped, and the last two stay zero. A caller that passes another
    // width or height still gets these margins.
    PaperVariantMargins margins[4] = {{5400, 8400, 300, 300}, {8400, 5400, 300, 300}, {}, {}};
    return AddUserDefFormRecord(kPrinter, id, name, 768, 0x1000, width, height, sizeof margins, margins);
  }
  static CustomFormBody Form(const char* name, WORD paper) {
    // The zero fill matters beyond the unset members: a later test compares a whole body with
    // memcmp, so the bytes after each name's NUL must be the same in every body made here.
    CustomFormBody form{};
    strcpy(form.name, name);
    form.paperId = paper;
    form.paperType = 3;
    strcpy(form.frontOverlay.name, "LOGO");
    form.frontOverlay.flag = 1;
    strcpy(form.backWatermark.name, "Copy");
    form.backWatermark.flag = 2;
    return form;
  }

  int64_t globalBefore_ = 0, localBefore_ = 0;
};

TEST_F(TypedTablesTest, AWatermarkTakesTheLowestFreeIdAndReadsBack) {
  Store(kWatermarkTable, [&] {
    std::string bytes;
    // These records hold just an id and a name. The gap at 3 is the id the next add should take,
    // and the missing fields serve the failing read further down.
    for (WORD id : {1, 2, 4}) AppendRecord(bytes, {Word(1, id), Text(2, "w" + std::to_string(id))});
    return bytes;
  }());
  EXPECT_EQ(NextFreeWatermarkId(kPrinter), 3);
  EXPECT_EQ(AddWatermark(0, "Confidential", "CONFIDENTIAL"), kTableStored);
  // The new record goes to the end of the table although its id fills a gap in the middle.
  EXPECT_EQ(Ids(kWatermarkTable), (std::vector<WORD>{1, 2, 4, 3}));
  EXPECT_EQ(FindWatermarkId(kPrinter, "CONFIDENTIAL"), 3);  // names match without regard to case
  EXPECT_EQ(FindWatermarkId(kPrinter, "Secret"), 0);

  char name[64], text[4];
  LOGFONTA font;
  COLORREF colour = 0;
  // The last three start at 9 because their stored values are 0: the sum checked below is 0 only
  // if all three were written.
  WORD intensity = 0, x = 9, y = 9, units = 9;
  ASSERT_EQ(GetWatermarkRecord(kPrinter, 3, nullptr, {name, sizeof name}, {text, sizeof text}, &font, &colour,
                               &intensity, &x, &y, &units),
            1);
  EXPECT_STREQ(name, "Confidential");
  EXPECT_STREQ(text, "CON");  // cut to the caller's buffer, with its NUL
  EXPECT_STREQ(font.lfFaceName, "Arial");
  EXPECT_EQ(font.lfEscapement, 450);
  EXPECT_EQ(colour, 0x0000FFu);
  EXPECT_EQ(intensity, 40);
  EXPECT_EQ(x + y + units, 0);
  // Any id (0xFFFF) with a name; a record without field 3 cannot give it.
  EXPECT_EQ(GetWatermarkRecord(kPrinter, 0xFFFF, "confidential", {}, {}, nullptr, nullptr, &intensity, nullptr,
                               nullptr, nullptr),
            1);
  // Record 2 was laid down without a text field, so asking for the text fails the whole call even
  // though the record itself is found.
  EXPECT_EQ(GetWatermarkRecord(kPrinter, 2, nullptr, {}, {text, sizeof text}, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr),
            0);

  char cut[6];
  // The result is the full length of the name, 12 characters, not the 5 that fit in the buffer
  // beside the NUL. A caller can therefore tell that the name was cut. An id that is not stored
  // gives 0.
  EXPECT_EQ(GetWatermarkName(kPrinter, 3, cut, sizeof cut), 12);
  EXPECT_STREQ(cut, "Confi");
  EXPECT_EQ(GetWatermarkName(kPrinter, 7, nullptr, 0), 0);
}

TEST_F(TypedTablesTest, AnAddReplacesTheRecordOfItsIdAndTheRecordOfItsName) {
  AddWatermark(1, "One");
  AddWatermark(2, "Two");
  AddWatermark(3, "Three");
  // Id 1 with the name of 3: both records go.
  EXPECT_EQ(AddWatermark(1, "THREE", "NEW"), kTableStored);
  // Record 1 went by its id and record 3 by its name, compared without regard to case. Record 2
  // keeps its place and the new record follows it.
  EXPECT_EQ(Ids(kWatermarkTable), (std::vector<WORD>{2, 1}));
  char text[16];
  GetWatermarkRecord(kPrinter, 1, nullptr, {}, {text, sizeof text}, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr);
  EXPECT_STREQ(text, "NEW");

  // The dialogs' store: an empty text deletes by name; missing data changes nothing.
  WORD zero = 0;
  COLORREF colour = 0;
  LOGFONTA font = Font("Arial");
  // Id 0 with an empty text removes the record named "Two"; the missing font, colour and numbers
  // do not matter for a delete.
  EXPECT_EQ(SetWatermarkRecord(kPrinter, 0, "two", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(Ids(kWatermarkTable), (std::vector<WORD>{1}));
  // One null pointer, the last, is enough to keep the record from being stored. The call still
  // returns 1, so that result alone does not tell a caller that anything changed; the ids below
  // show that nothing did.
  EXPECT_EQ(SetWatermarkRecord(kPrinter, 5, "Five", "5", &font, &colour, &zero, &zero, &zero, nullptr), 1);
  EXPECT_EQ(Ids(kWatermarkTable), (std::vector<WORD>{1}));
  EXPECT_EQ(SetWatermarkRecord(kPrinter, 5, "Five", "5", &font, &colour, &zero, &zero, &zero, &zero), kTableStored);
  // Unlike the dialogs' store above, the add takes an empty text as a refusal and not as a delete.
  // An empty name is refused too.
  EXPECT_EQ(AddWatermark(0, "", "text"), kTableNotStored);
  EXPECT_EQ(AddWatermark(0, "Name", ""), kTableNotStored);
  EXPECT_EQ(DeleteWatermarkRecord(kPrinter, 0, "five"), 1);
  EXPECT_EQ(DeleteWatermarkRecord(kPrinter, 0, "five"), 0);
  EXPECT_EQ(Ids(kWatermarkTable), (std::vector<WORD>{1}));
}

TEST_F(TypedTablesTest, TheDialogsWalkTheWatermarkTableThroughAHandle) {
  AddWatermark(1, "One");
  AddWatermark(2, "Two");
  AddWatermark(3, "Three");
  PrinterDataTable* table = OpenWatermarkTable(kPrinter);
  std::vector<std::string> seen;
  for (WORD more = RewindTable(table); more; more = AdvanceTable(table)) {
    const BYTE *id = nullptr, *name = nullptr, *units = nullptr;
    ASSERT_EQ(GetWatermarkFields(table, &id, &name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &units), 1);
    // The name is copied before the delete, so the comparison and the later check do not depend on
    // the field pointers once the record has gone.
    seen.push_back(reinterpret_cast<const char*>(name));
    if (seen.back() == "Two") DeleteCurrentTableRecord(table);
  }
  CloseWatermarkTable(table);
  // Deleting inside the walk moves the cursor onto the next record, which the advance then
  // passes over.
  EXPECT_EQ(seen, (std::vector<std::string>{"One", "Two"}));
  // Record 3 was passed over by the walk but is still in the table. Code that deletes inside such
  // a loop must not advance after a delete if it wants to visit each record.
  EXPECT_EQ(Ids(kWatermarkTable), (std::vector<WORD>{1, 3}));
}

TEST_F(TypedTablesTest, AFullWatermarkTableStoresNothingAndSaysSo) {
  // Ids 1 to 32767 are all taken, so there is no free id to give out, and 0 stands for "none".
  Store(kWatermarkTable, IdsFrom(1, 32767));
  EXPECT_EQ(NextFreeWatermarkId(kPrinter), 0);
  EXPECT_EQ(AddWatermark(0, "One more"), kTableFull);
  WORD zero = 0;
  COLORREF colour = 0;
  LOGFONTA font = Font("Arial");
  // All data is present here, so the call gets as far as choosing an id and reports the full table
  // just as the add does.
  EXPECT_EQ(SetWatermarkRecord(kPrinter, 0, "One more", "x", &font, &colour, &zero, &zero, &zero, &zero),
            kTableFull);
  EXPECT_EQ(FindWatermarkId(kPrinter, "One more"), 0);
  // An explicit id still replaces.
  EXPECT_EQ(AddWatermark(100, "Hundred"), kTableStored);
  EXPECT_EQ(FindWatermarkId(kPrinter, "hundred"), 100);
}

TEST_F(TypedTablesTest, TheListsAreLockedGlobalBlocksWithTheirEndMarks) {
  EXPECT_EQ(ListWatermarks(kPrinter, nullptr, nullptr), 0);  // empty: no lists
  // The pointers start with a value that is neither null nor usable, so the null checks below
  // prove that the call itself clears them when the table is empty.
  WORD* ids = reinterpret_cast<WORD*>(1);
  char* names = reinterpret_cast<char*>(1);
  EXPECT_EQ(ListWatermarks(kPrinter, &ids, &names), 0);
  EXPECT_EQ(ids, nullptr);
  EXPECT_EQ(names, nullptr);

  AddWatermark(7, "Seven");
  AddWatermark(3, "Three");
  ASSERT_EQ(ListWatermarks(kPrinter, &ids, &names), 2);
  // The ids come in stored order, 7 before 3, with a 0 as the end mark. TakeList also checks that
  // the block was locked exactly once, then frees it.
  EXPECT_EQ(TakeList(ids, 2), (std::vector<WORD>{7, 3, 0}));
  EXPECT_EQ(TakeNames(names), (std::vector<std::string>{"Seven", "Three"}));
  // Only the lists asked for.
  ASSERT_EQ(ListWatermarks(kPrinter, nullptr, &names), 2);
  EXPECT_EQ(TakeNames(names).size(), 2u);

  // A list that cannot get its first block: 0 and nothing left behind.
  standin::memory::FailAllocationAfter(3);  // the table's handle, name and block
  EXPECT_EQ(ListWatermarks(kPrinter, &ids, &names), 0);
  EXPECT_EQ(ids, nullptr);
  // Failing allocations must be switched off again, or the following tests would inherit them.
  standin::memory::FailAllocationAfter(-1);
}

TEST_F(TypedTablesTest, LongListsGrowInSteps) {
  std::string bytes;
  for (int id = 1; id <= 600; ++id) AppendRecord(bytes, {Word(1, WORD(id)), Text(2, std::string(20, 'a') + std::to_string(id))});
  Store(kWatermarkTable, bytes);
  WORD* ids = nullptr;
  char* names = nullptr;
  ASSERT_EQ(ListWatermarks(kPrinter, &ids, &names), 600);
  // The sizes must be read before TakeList frees the block. 601 words take 1,202 bytes, which
  // needs two steps of 1,024.
  EXPECT_EQ(GlobalSize(GlobalHandle(ids)), 2048u);    // 600 ids and the end mark in 1,024-byte steps
  // Each name has 20 letters, one to three digits and a NUL: 600 * 21 + 1,692 digits + the final
  // NUL = 14,293 bytes. Three steps give 12,288, so a fourth is needed.
  EXPECT_EQ(GlobalSize(GlobalHandle(names)), 16384u);  // about 13 KB of names in 4,096-byte steps
  std::vector<WORD> listed = TakeList(ids, 600);
  // TakeList returns one item more than the count, so index 599 is the last id and index 600 the
  // end mark.
  EXPECT_EQ(listed[599], 600);
  EXPECT_EQ(listed[600], 0);
  std::vector<std::string> listedNames = TakeNames(names);
  ASSERT_EQ(listedNames.size(), 600u);
  EXPECT_EQ(listedNames[599], std::string(20, 'a') + "600");
}

TEST_F(TypedTablesTest, UserPapersTakeIds512To519AndTheNinthIsNotStored) {
  for (int i = 0; i < 8; ++i) EXPECT_EQ(AddPaper(0, ("Paper " + std::to_string(i)).c_str()), kTableStored);
  EXPECT_EQ(Ids(kUserDefFormsTable), (std::vector<WORD>{512, 513, 514, 515, 516, 517, 518, 519}));
  EXPECT_EQ(NextFreeUserDefFormId(kPrinter), 0);
  EXPECT_EQ(AddPaper(0, "Ninth"), kTableFull);
  PaperDescription ninth{};
  strcpy(ninth.name, "Ninth");
  // The store with a full description reports the lack of a free id in the same way as the add,
  // and the lookup below shows that neither left a record behind.
  EXPECT_EQ(StoreUserDefFormDefinition(kPrinter, 0, &ninth), kTableFull);
  EXPECT_EQ(FindUserDefFormId(kPrinter, "Ninth"), 0);

  // The same name in other case with a new id replaces that paper.
  DeleteUserDefFormRecord(kPrinter, 515, nullptr);
  EXPECT_EQ(NextFreeUserDefFormId(kPrinter), 515);
  // Id 515 was just freed, while the name belongs to record 514 ("Paper 2"). That record is
  // removed, so the gap moves from 515 to 514 and the new record stands last.
  EXPECT_EQ(AddPaper(515, "PAPER 2"), kTableStored);
  EXPECT_EQ(Ids(kUserDefFormsTable), (std::vector<WORD>{512, 513, 516, 517, 518, 519, 515}));
  EXPECT_EQ(FindUserDefFormId(kPrinter, "paper 2"), 515);
  // Deleting through the store: no description, the id alone.
  EXPECT_EQ(StoreUserDefFormDefinition(kPrinter, 519, nullptr), 1);
  EXPECT_EQ(FindUserDefFormId(kPrinter, "Paper 7"), 0);
}

TEST_F(TypedTablesTest, AUserPaperReadsBackAndListsItsSizeInTenthsOfAMillimetre) {
  PaperDescription paper{};
  strcpy(paper.name, "Photo 10x15");
  paper.paperId = 768;
  paper.flags = 0x1000;
  paper.width = 4724;   // 100 mm
  paper.height = 1000;  // 21.17 mm
  paper.variants[1] = {1000, 4124, 300, 300};
  ASSERT_EQ(StoreUserDefFormDefinition(kPrinter, 0, &paper), kTableStored);

  char name[8];
  WORD base = 0, flags = 0, width = 0, height = 0;
  PaperVariantMargins margins[4] = {};
  // The byte count limits how much of the margins is copied. Each variant is four words, 8 bytes,
  // so 16 bytes cover the first two entries of the array.
  ASSERT_EQ(GetUserDefFormRecord(kPrinter, 512, {name, sizeof name}, &base, &flags, &width, &height, 16, margins),
            1);
  EXPECT_STREQ(name, "Photo 1");
  EXPECT_EQ(base, 768);
  EXPECT_EQ(flags, 0x1000);
  EXPECT_EQ(width, 4724);
  EXPECT_EQ(margins[1].printableHeight, 4124);  // 16 bytes asked: two variants
  EXPECT_EQ(margins[2].printableWidth, 0);
  EXPECT_EQ(GetUserDefFormRecord(kPrinter, 513, {}, &base, nullptr, nullptr, nullptr, 0, nullptr), 0);

  WORD* ids = nullptr;
  PaperSizeEntry* sizes = nullptr;
  char* names = nullptr;
  ASSERT_EQ(ListUserDefForms(kPrinter, &ids, &sizes, &names), 1);
  std::vector<PaperSizeEntry> listed = TakeList(sizes, 1);
  // The sizes are stored in 1/1200 inch, and an inch is 254 tenths of a millimetre. MulDiv rounds
  // to the nearest whole number, where plain integer division would give 999 and 211.
  EXPECT_EQ(listed[0].width, 1000);   // MulDiv(4724, 254, 1200) = 999.9 -> 1000
  EXPECT_EQ(listed[0].height, 212);   // 211.67 -> 212
  // The size list ends with an entry whose width and height are both 0, as the id list ends with a
  // 0.
  EXPECT_EQ(listed[1].width, 0);
  EXPECT_EQ(listed[1].height, 0);
  EXPECT_EQ(TakeList(ids, 1), (std::vector<WORD>{512, 0}));
  EXPECT_EQ(TakeNames(names), (std::vector<std::string>{"Photo 10x15"}));
}

TEST_F(TypedTablesTest, CustomFormsTakeIds640To671AndTheThirtyThirdIsNotStored) {
  for (int i = 0; i < 32; ++i) {
    CustomFormBody form = Form(("Form " + std::to_string(i)).c_str(), 9);
    EXPECT_EQ(StoreCustomFormDefinition(kPrinter, 0, &form), kTableStored);
  }
  std::vector<WORD> ids = Ids(kUserAssocFormsTable);
  ASSERT_EQ(ids.size(), 32u);
  EXPECT_EQ(ids.front(), 640);
  EXPECT_EQ(ids.back(), 671);
  EXPECT_EQ(NextFreeUserAssocFormId(kPrinter), 0);
  CustomFormBody extra = Form("Extra", 1);
  // This entry point also takes id 0 as a request for a free id, and it reports the full range
  // instead of replacing a form.
  EXPECT_EQ(SetUserAssocFormRecord(kPrinter, 0, extra), kTableFull);
  EXPECT_EQ(FindUserAssocFormId(kPrinter, "extra"), 0);

  CustomFormBody read{};
  // Ids are given out from 640 in order, so 650 belongs to "Form 10".
  ASSERT_EQ(ReadCustomFormDefinition(kPrinter, 650, &read), 1);
  CustomFormBody expected = Form("Form 10", 9);
  // Comparing all bytes covers each overlay and watermark name and flag at once, including those
  // that are empty. It works because both bodies start zero-filled.
  EXPECT_EQ(memcmp(&read, &expected, sizeof read), 0);
  EXPECT_EQ(FormIdExists(kPrinter, nullptr, 650, nullptr), 1);

  WORD* listIds = nullptr;
  char* names = nullptr;
  ASSERT_EQ(ListUserAssocForms(kPrinter, nullptr, &listIds, nullptr, &names, nullptr), 32);
  EXPECT_EQ(TakeList(listIds, 32)[31], 671);
  EXPECT_EQ(TakeNames(names)[31], "Form 31");
}

TEST_F(TypedTablesTest, ARecordThatLacksAFieldCannotGiveIt) {
  std::string forms;
  // The record stops at field 11, so each read that needs field 12 must fail, while reads of
  // earlier fields still work.
  std::vector<RawField> eleven = {Word(1, 640), Text(2, "Short"), Word(3, 1), Word(4, 0), Text(5, ""),
                                  Word(6, 0),   Text(7, ""),      Word(8, 0), Text(9, ""), Word(10, 0),
                                  Text(11, "")};
  AppendRecord(forms, eleven);
  Store(kUserAssocFormsTable, forms);
  WORD flag = 0;
  UserAssocFormOut out;
  out.attachmentFlags[3] = &flag;  // field 12
  EXPECT_EQ(GetUserAssocFormRecord(kPrinter, 640, out), 0);
  // With one output set, the call looks for that field alone and succeeds on the same record.
  UserAssocFormOut paperOnly;
  WORD paper = 0;
  paperOnly.paperId = &paper;
  EXPECT_EQ(GetUserAssocFormRecord(kPrinter, 640, paperOnly), 1);
  EXPECT_EQ(paper, 1);
  CustomFormBody body;
  // Reading the full definition needs the missing field, so it fails, and the existence check
  // agrees: a form that cannot be read in full counts as absent.
  EXPECT_EQ(ReadCustomFormDefinition(kPrinter, 640, &body), 0);
  EXPECT_EQ(FormIdExists(kPrinter, nullptr, 640, nullptr), 0);

  // A user paper without its margins does not exist as a paper; nor do standard papers.
  std::string papers;
  AppendRecord(papers, {Word(1, 512), Text(2, "P"), Word(3, 768), Word(4, 0), Word(5, 1), Word(6, 1)});
  Store(kUserDefFormsTable, papers);
  EXPECT_EQ(FormIdExists(kPrinter, nullptr, 512, nullptr), 0);
  // The whole paper joins the incomplete one in the same table, which shows that the check judges
  // each record by itself.
  AddPaper(513, "Whole");
  EXPECT_EQ(FormIdExists(kPrinter, nullptr, 513, nullptr), 1);
  EXPECT_EQ(FormIdExists(kPrinter, nullptr, 9, nullptr), 0);
}

TEST_F(TypedTablesTest, StoredTextsAreReadWithinTheirFields) {
  // A name that lacks its NUL, and an id field one byte short.
  std::string bytes;
  AppendRecord(bytes, {Word(1, 1), {2, "NoTerminator"}, {6, std::string(1, '\x07')}});
  Store(kWatermarkTable, bytes);
  char name[64];
  // The buffer is filled with a letter so that the string ends correctly only if the call writes
  // the NUL itself.
  memset(name, 'x', sizeof name);
  ASSERT_EQ(GetWatermarkRecord(kPrinter, 1, nullptr, {name, sizeof name}, {}, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr),
            1);
  EXPECT_STREQ(name, "NoTerminator");
  WORD intensity = 0xBEEF;
  // Field 6 holds the intensity but has one byte where a word needs two. It is treated like a
  // missing field, so no byte beyond its data is taken as the high half.
  EXPECT_EQ(GetWatermarkRecord(kPrinter, 1, nullptr, {}, {}, nullptr, nullptr, &intensity, nullptr, nullptr,
                               nullptr),
            0);
  EXPECT_EQ(FindWatermarkId(kPrinter, "noterminator"), 1);
}

TEST_F(TypedTablesTest, MacroIdsComeFromTheTopOfTheRange) {
  // New macros start at 32752, which leaves 16 ids up to 32767 before the choice has to turn to
  // lower ones.
  EXPECT_EQ(NextFreeMacroId(kPrinter), 32752);
  EXPECT_EQ(AddMacroRecord(kPrinter, 0, "LOGO", 0, kPclXlMacroType), kTableStored);
  EXPECT_EQ(AddMacroRecord(kPrinter, 0, "SIGN", 7, kPclXlMacroType), kTableStored);
  EXPECT_EQ(Ids(kMacroTable), (std::vector<WORD>{32752, 32753}));
  EXPECT_EQ(NextFreeMacroId(kPrinter), 32754);
  // Id 0 is for PCL XL overlays only; ids of 32,768 and up store nothing.
  EXPECT_EQ(AddMacroRecord(kPrinter, 0, "PCL", 0, kDefaultMacroType), kTableNotStored);
  EXPECT_EQ(AddMacroRecord(kPrinter, 0x8000, "PCL", 0, 0), kTableNotStored);
  EXPECT_EQ(AddMacroRecord(kPrinter, 20, "PCL", 0, 0), kTableStored);  // stored without a type

  PrinterDataTable* table = OpenMacroTable(kPrinter);
  std::vector<WORD> types;
  for (WORD more = RewindTable(table); more; more = AdvanceTable(table)) {
    const BYTE* type = nullptr;
    ASSERT_EQ(GetMacroFields(table, nullptr, nullptr, &type), 1);
    // The pointer leads to raw bytes, low byte first. Putting the word together byte by byte
    // avoids reading it from an address that may be odd.
    types.push_back(WORD(type[0] | type[1] << 8));
  }
  CloseWatermarkTable(table);
  // The third record was stored without a type, and the field access reports it as 5, the default.
  EXPECT_EQ(types, (std::vector<WORD>{6, 6, 5}));

  WORD* ids = nullptr;
  char* names = nullptr;
  WORD* listedTypes = nullptr;
  ASSERT_EQ(ListMacros(kPrinter, &ids, &names, &listedTypes), 3);
  // The third value is the macro without a type and the fourth is the end mark. Both are 0, so a
  // reader of this list must go by the returned count and not stop at the first 0.
  EXPECT_EQ(TakeList(listedTypes, 3), (std::vector<WORD>{6, 6, 0, 0}));  // absent types list as 0
  EXPECT_EQ(TakeList(ids, 3), (std::vector<WORD>{32752, 32753, 20, 0}));
  EXPECT_EQ(TakeNames(names), (std::vector<std::string>{"LOGO", "SIGN", "PCL"}));

  // A full table.
  Store(kMacroTable, IdsFrom(1, 32767));
  EXPECT_EQ(NextFreeMacroId(kPrinter), 0);
  EXPECT_EQ(AddMacroRecord(kPrinter, 0, "More", 0, kPclXlMacroType), kTableFull);
  WORD id = 0;
  char name[] = "More";
  WORD type = kPclXlMacroType;
  // Operation 1 adds a record, and id 0 asks it to choose one. It passes on the same result for a
  // full table as the direct add.
  EXPECT_EQ(MacroTableOperation(kPrinter, 1, &id, name, sizeof name, nullptr, &type), kTableFull);
  EXPECT_EQ(ChooseMacroId(kPrinter, 0, "More", 6), 0);
}

TEST_F(TypedTablesTest, AMacroWithoutATypeCountsAsType5) {
  std::string bytes;
  AppendRecord(bytes, {Word(1, 3), Text(2, "Form")});
  Store(kMacroTable, bytes);
  // The name matches, but the absent type counts as 5 and not as 6, so nothing is deleted until
  // the next call asks for the right type.
  EXPECT_EQ(DeleteMacroRecord(kPrinter, 0, "FORM", kPclXlMacroType), 0);
  EXPECT_EQ(DeleteMacroRecord(kPrinter, 0, "FORM", kDefaultMacroType), 1);
  EXPECT_TRUE(Ids(kMacroTable).empty());

  // An add removes the first record of its name only when the types agree.
  AddMacroRecord(kPrinter, 3, "Form", 0, 0);
  EXPECT_EQ(AddMacroRecord(kPrinter, 4, "form", 0, kPclXlMacroType), kTableStored);
  // Record 3 counts as type 5 and record 4 has type 6, so the same name may stand twice. The add
  // below has type 5, finds record 3 first and replaces it, leaving 4 and 5.
  EXPECT_EQ(Ids(kMacroTable), (std::vector<WORD>{3, 4}));
  EXPECT_EQ(AddMacroRecord(kPrinter, 5, "FORM", 0, kDefaultMacroType), kTableStored);
  EXPECT_EQ(Ids(kMacroTable), (std::vector<WORD>{4, 5}));

  // Finding: every given criterion, then the empty slots filled from the record.
  WORD id = 0, value = 0, type = kPclXlMacroType;
  char name[3] = "";
  // The id is 0 and the name is empty, so both are slots to fill, and the type alone selects the
  // record. That is number 4, the one with type 6.
  EXPECT_EQ(MacroTableOperation(kPrinter, 3, &id, name, sizeof name, nullptr, &type), 1);
  EXPECT_EQ(id, 4);
  EXPECT_STREQ(name, "fo");  // cut to its slot
  id = 0xFFFF;
  type = 0;
  char byName[] = "Form";
  // Here the name alone selects. Records 4 and 5 both match "Form" in some case, and the first in
  // stored order gives its type.
  EXPECT_EQ(MacroTableOperation(kPrinter, 3, &id, byName, sizeof byName, nullptr, &type), 1);
  EXPECT_EQ(type, kPclXlMacroType);  // the first of that name
  EXPECT_EQ(MacroTableOperation(kPrinter, 3, &id, byName, sizeof byName, &value, nullptr), 0);  // no key 3
  EXPECT_EQ(MacroTableOperation(kPrinter, 2, nullptr, nullptr, 0, nullptr, nullptr), 0);
  EXPECT_EQ(MacroTableOperation(kPrinter, 9, nullptr, nullptr, 0, nullptr, nullptr), 0);

  // Choosing: the requested id when free, else the lowest free; 0 for a name and type
  // already stored.
  EXPECT_EQ(ChooseMacroId(kPrinter, 4, "New", 6), 1);
  EXPECT_EQ(ChooseMacroId(kPrinter, 9, "New", 6), 9);
  EXPECT_EQ(ChooseMacroId(kPrinter, 9, "form", 5), 0);
  EXPECT_EQ(ChooseMacroId(kPrinter, 9, "", 5), 0);
  ClearMacroTable(kPrinter);
  // Clearing leaves the value in place with no bytes, rather than removing it from the printer's
  // data.
  EXPECT_TRUE(standin::spooler::GetData(kPrinter, kMacroTable)->data.empty());
}

TEST_F(TypedTablesTest, NameTablesKeepOneRecordPerIdAndPerText) {
  for (WORD id : {1, 3, 5}) EXPECT_EQ(SetCustomName(kPrinter, "Ptype", id, ("Type " + std::to_string(id)).c_str()), 1);
  EXPECT_EQ(DeleteCustomName(kPrinter, "Ptype", 3), 1);
  EXPECT_EQ(Ids("Ptype"), (std::vector<WORD>{1, 5}));
  // The same text under another id replaces it; the table's name matches in any case.
  EXPECT_EQ(SetCustomName(kPrinter, "PType", 7, "TYPE 1"), 1);
  // "TYPE 1" matches the text of record 1 in another case, so that record goes and id 7 is
  // appended after 5.
  EXPECT_EQ(Ids("Ptype"), (std::vector<WORD>{5, 7}));
  char text[5];
  EXPECT_EQ(GetCustomName(kPrinter, "Ptype", 7, text, sizeof text), 1);
  EXPECT_STREQ(text, "TYPE");
  EXPECT_EQ(GetCustomName(kPrinter, "Ptype", 1, text, sizeof text), 0);
  // Ids outside 1 to 32,767 store nothing.
  EXPECT_EQ(SetCustomName(kPrinter, "Bin", 0, "Zero"), 0);
  EXPECT_EQ(SetCustomName(kPrinter, "Bin", 0x8000, "Big"), 0);
  // The refused ids do not even create an empty table value.
  EXPECT_FALSE(standin::spooler::GetData(kPrinter, "Bin"));
  ClearNamedTable(kPrinter, "Ptype");
  EXPECT_TRUE(Ids("Ptype").empty());
}

TEST_F(TypedTablesTest, AReplaceThatCannotAppendLosesNothing) {
  AddWatermark(1, "One");
  std::vector<BYTE> before = standin::spooler::GetData(kPrinter, kWatermarkTable)->data;
  // The table opens, the old record is removed, and the new one cannot get memory.
  standin::memory::FailAllocationAfter(3, true);
  EXPECT_EQ(AddWatermark(1, "One", "LONGER TEXT"), kTableNotStored);
  standin::memory::FailAllocationAfter(-1);
  EXPECT_EQ(standin::spooler::GetData(kPrinter, kWatermarkTable)->data, before);
}

TEST_F(TypedTablesTest, APrinterThatDoesNotExistStoresNothing) {
  EXPECT_EQ(OpenMacroTable("Nowhere"), nullptr);
  EXPECT_EQ(AddMacroRecord("Nowhere", 1, "X", 0, 0), kTableNotStored);
  // The result 0 covers both a full range and a printer that cannot be opened, so a caller cannot
  // tell the two apart by it.
  EXPECT_EQ(NextFreeUserDefFormId("Nowhere"), 0);
  EXPECT_EQ(SetCustomName("Nowhere", "Bin", 1, "Upper"), 0);
  EXPECT_EQ(ListMacros("Nowhere", nullptr, nullptr, nullptr), 0);
}

}  // namespace
