// The page-tag-list queries of the journal language (16377, 16379, 16380) over records
// built here, damaged ones among them, and the settings-block walk that sets a value.
#include <driver/job/escape.h>
#include <driver/journal/page_queries.h>

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

namespace zbtest {
namespace {

using Bytes = std::vector<BYTE>;
constexpr ULONG kFailed = 0xFFFFFFFF;

// Low byte first, whatever the host: 106 goes in as 6A 00 00 00. At() reads in host order, so the
// two agree on a little-endian host.
void Put(Bytes& b, DWORD v) {
  for (int i = 0; i < 4; ++i) b.push_back(BYTE(v >> (8 * i)));
}
DWORD At(const Bytes& b, size_t at) {
  DWORD v;
  memcpy(&v, b.data() + at, 4);
  return v;
}

// A value count is not stored anywhere; Record() derives the tag's byte size from values.size().
struct Tag {
  DWORD id;
  std::vector<DWORD> values;
};

// A page-start record: head, then the tags and the terminator.
Bytes Record(std::initializer_list<Tag> tags, DWORD page = 1) {
  // The list is built first because the head has to state its length. One tag with one value gives
  // 12 + 12 bytes of list, so a record of 44.
  Bytes list;
  for (const Tag& t : tags) {
    Put(list, t.id);
    // The size counts the tag's own id and size fields too: one value gives 12, four values give
    // 24.
    Put(list, DWORD(8 + 4 * t.values.size()));
    for (DWORD v : t.values) Put(list, v);
  }
  // The terminator is a full 12-byte tag with id 0, so even an empty list is 12 bytes long.
  Put(list, 0), Put(list, 12), Put(list, 0);
  Bytes r;
  // The 20-byte head, by offset: 106 at 0, record size at 4, page at 8, list length at 12, list
  // offset at 16. The damage tests patch these offsets directly.
  Put(r, 106), Put(r, DWORD(20 + list.size())), Put(r, page), Put(r, DWORD(list.size())), Put(r, 20);
  r.insert(r.end(), list.begin(), list.end());
  return r;
}
Bytes Input(std::initializer_list<Bytes> records) {
  Bytes in;
  // A recognisable filler ahead of the first record. Rotation carries it into its output, while
  // merging puts 0 in its place, and the expected buffers below differ accordingly.
  Put(in, 0x5A5A5A5A);
  for (const Bytes& r : records) in.insert(in.end(), r.begin(), r.end());
  return in;
}

// A portrait Letter page at 600 dpi, source 7.
Bytes Page(DWORD orientation = 1, DWORD width = 5100, DWORD height = 6600, DWORD source = 7) {
  // Tag 3 lies 150 inside each edge of tag 4's sizes. Each value that a comparison test varies is
  // a parameter, so two pages can differ in just one respect.
  return Record({{1, {orientation}}, {3, {150, 150, width - 150, height - 150}}, {4, {0, 0, width, height}},
                 {5, {3}}, {6, {source}}, {7, {600}}, {11, {0}}});
}

class PageQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    memset(&pdev_, 0, sizeof pdev_);
    pdev_.outputLanguage = kLanguageJournal;
  }
  // The sizes passed are those of the vectors, so a test sets the output limit by sizing `out`. An
  // empty vector goes in as a null pointer with size 0.
  ULONG Ask(ULONG code, const Bytes& in, Bytes& out) {
    return PageQueryEscape(&pdev_, code, ULONG(in.size()), in.empty() ? nullptr : in.data(), ULONG(out.size()),
                           out.empty() ? nullptr : out.data());
  }
  // The return value says whether the query was answered; the verdict is the first output byte.
  // The 0xCD fill makes a byte that was left unwritten differ from both 0 and 1.
  ULONG Equal(const Bytes& a, const Bytes& b, BYTE* answer) {
    Bytes out(4, 0xCD);
    ULONG r = Ask(kEscPageTagsEqual, Input({a, b}), out);
    *answer = out[0];
    if (r == 1) {
      EXPECT_EQ(At(out, 0) >> 8, 0u) << "bytes 1 to 3 carry nothing";
    }
    return r;
  }
  DriverPdev pdev_;
};

TEST_F(PageQueryTest, TagListsCompareTheirPageWithTurnedSizes) {
  struct Case {
    const char* what;
    Bytes a, b;
    BYTE equal;
  };
  // Swapping 6600 x 5100 for the landscape page gives 5100 x 6600, which matches the portrait one.
  // In the last row tag 4 has a valid size of 12 but holds one value instead of four, so the
  // answer is "not equal" rather than a refusal.
  const Case cases[] = {
      {"the same page", Page(), Page(), 1},
      {"landscape against portrait: the sizes turn", Page(2, 6600, 5100), Page(1, 5100, 6600), 1},
      {"landscape against portrait, sizes not turned", Page(2, 5100, 6600), Page(1, 5100, 6600), 0},
      {"another source", Page(), Page(1, 5100, 6600, 4), 0},
      {"another paper", Page(), Page(1, 5100, 8400), 0},
      {"a list without tag 7", Page(), Record({{1, {1}}, {4, {0, 0, 5100, 6600}}, {6, {7}}, {11, {0}}}), 0},
      {"a tag 4 too short for its sizes", Page(), Record({{1, {1}}, {4, {0}}, {6, {7}}, {7, {600}}, {11, {0}}}), 0},
  };
  for (const Case& c : cases) {
    BYTE equal = 0xCD;
    // Unequal pages still return 1, since the query itself succeeded.
    EXPECT_EQ(Equal(c.a, c.b, &equal), 1u) << c.what;
    EXPECT_EQ(equal, c.equal) << c.what;
  }
}

TEST_F(PageQueryTest, DamagedRecordsAndTagsAreRefusedBeforeAnythingIsWritten) {
  Bytes good = Page();
  // Patches one DWORD at a byte offset in a copy, so `good` stays intact for the other rows and
  // for the checks after the loop.
  auto with = [&good](size_t at, DWORD v) {
    Bytes r = good;
    memcpy(r.data() + at, &v, 4);
    return r;
  };
  // The list starts at 20 and a tag's size follows its 4-byte id, so this is offset 24.
  const size_t firstTagSize = 20 + 4;
  const struct {
    const char* what;
    Bytes record;
  } damaged[] = {
      {"record size 0", with(4, 0)},
      {"record size past the input", with(4, DWORD(good.size() + 1))},
      {"record size below its head", with(4, 12)},
      {"tag list past the record", with(12, DWORD(good.size()))},
      {"tag list offset inside the head", with(16, 8)},
      {"tag size 0", with(firstTagSize, 0)},
      {"tag size below 12", with(firstTagSize, 8)},
      {"tag size past the list", with(firstTagSize, 4000)},
      {"no terminator", Bytes(good.begin(), good.end() - 12)},
      {"a head cut short", Bytes(good.begin(), good.begin() + 16)},
  };
  for (const auto& d : damaged) {
    SCOPED_TRACE(d.what);
    Bytes record = d.record;
    // Page() makes 140 bytes: a 20-byte head and a 120-byte list. After the cut the sizes are
    // lowered to 128 and 108; otherwise the record would be refused for reaching past its input,
    // and the missing terminator would go untested.
    if (std::string(d.what) == "no terminator") {
      // The record's sizes still claim the whole list.
      DWORD size = DWORD(record.size()), length = size - 20;
      memcpy(record.data() + 4, &size, 4);
      memcpy(record.data() + 12, &length, 4);
    }
    EXPECT_EQ(CheckedPageRecord(record.data(), ULONG(record.size())), 0u);
    Bytes out(4, 0xCD);
    // The damaged record is tried in both positions, because a check of the first record alone
    // would let a bad second one through.
    EXPECT_EQ(Ask(kEscPageTagsEqual, Input({good, record}), out), kFailed);
    EXPECT_EQ(Ask(kEscPageTagsEqual, Input({record, good}), out), kFailed);
    EXPECT_EQ(out, Bytes(4, 0xCD));
    // Large enough for any of these results, so a failure comes from the record and not from lack
    // of room.
    Bytes wide(4096, 0xCD);
    EXPECT_EQ(Ask(kEscMergePageTags, Input({good, record}), wide), kFailed);
    EXPECT_EQ(Ask(kEscRotatePageTags, Input({record}), wide), kFailed);
    EXPECT_EQ(wide, Bytes(4096, 0xCD));
  }
  // For a sound record the check returns its size, here 140; 0 means refused.
  EXPECT_EQ(CheckedPageRecord(good.data(), ULONG(good.size())), good.size());
  Bytes out(3, 0xCD);
  EXPECT_EQ(Ask(kEscPageTagsEqual, Input({good, good}), out), kFailed) << "the output must be 4 bytes";
  Bytes none;
  EXPECT_EQ(Ask(kEscMergePageTags, none, out), kFailed);
  // Four bytes of input with no record behind them fail just as an empty input does.
  EXPECT_EQ(Ask(kEscMergePageTags, Input({}), out), kFailed);
}

TEST_F(PageQueryTest, RotationTurnsALandscapePageToPortrait) {
  // Tag 3 appears before and after tag 1 to show that the turn applies from the orientation
  // onwards. There each pair swaps: 1, 2, 3, 4 becomes 2, 1, 4, 3, and 66 x 51 becomes 51 x 66.
  Bytes in = Input({Record({{3, {10, 20, 30, 40}}, {1, {DWORD(-2)}}, {3, {1, 2, 3, 4}}, {4, {0, 0, 66, 51}},
                            {5, {3}}, {9, {8}}})});
  // Six spare bytes show what happens to output beyond the copied input.
  Bytes out(in.size() + 6, 0xCD);
  ASSERT_EQ(Ask(kEscRotatePageTags, in, out), 1u);
  Bytes expected = Input({Record({{3, {10, 20, 30, 40}}, {1, {1}}, {3, {2, 1, 4, 3}}, {4, {0, 0, 51, 66}},
                                  {5, {1}}, {9, {8}}})});
  expected.resize(out.size(), 0);
  EXPECT_EQ(out, expected) << "tags before the turn stay; the rest of the output is zeroed";

  // A reverse portrait page becomes portrait without turning.
  in = Input({Record({{1, {DWORD(-1)}}, {4, {0, 0, 51, 66}}})});
  out.assign(in.size(), 0xCD);
  ASSERT_EQ(Ask(kEscRotatePageTags, in, out), 1u);
  EXPECT_EQ(out, Input({Record({{1, {1}}, {4, {0, 0, 51, 66}}})}));
  // An output smaller than the input: 0, nothing written.
  out.assign(in.size() - 1, 0xCD);
  // Too little room gives 0 here, where the merge query gives kFailed.
  EXPECT_EQ(Ask(kEscRotatePageTags, in, out), 0u);
  EXPECT_EQ(out, Bytes(in.size() - 1, 0xCD));
}

TEST_F(PageQueryTest, MergeTakesLargestSmallestAndCommonValuesOfAllPages) {
  // Tag 8 has 2, 6 and 4, and the largest, 6, wins; tag 21 has 5, 2 and 9, and the smallest, 2,
  // wins. Tag 28 rises from 0 to 1. A page lacking a tag leaves its merged value alone, and tag 30
  // is dropped because page 1 lacks it.
  Bytes in = Input({Record({{8, {2}}, {21, {5}}, {22, {3}}, {28, {0}}, {6, {7}}}, 1),
                    Record({{8, {6}}, {21, {2}}, {22, {3}}}, 2), Record({{28, {1}}, {21, {9}}}, 3),
                    Record({{8, {4}}, {22, {3}}, {30, {1}}}, 4)});
  Bytes out(200, 0xCD);
  ASSERT_EQ(Ask(kEscMergePageTags, in, out), 1u);
  Bytes expected;
  Put(expected, 0);
  Bytes merged = Record({{8, {6}}, {21, {2}}, {22, {3}}, {28, {1}}, {6, {7}}}, 1);
  expected.insert(expected.end(), merged.begin(), merged.end());
  expected.resize(200, 0);
  EXPECT_EQ(out, expected);

  // Pages of different kinds give tag 22 the value 4; a tag the first page lacks is not added.
  in = Input({Record({{22, {3}}}), Record({{22, {1}}, {8, {9}}})});
  // Exactly 4 + 44 = 48 bytes, less than the input's 104: the output has to hold the first record,
  // not all of them.
  out.assign(4 + Record({{22, {3}}}).size(), 0xCD);
  ASSERT_EQ(Ask(kEscMergePageTags, in, out), 1u);
  Bytes four;
  Put(four, 0);
  Bytes r = Record({{22, {4}}});
  four.insert(four.end(), r.begin(), r.end());
  EXPECT_EQ(out, four);
  // An output that cannot hold the first record.
  out.assign(four.size() - 1, 0xCD);
  EXPECT_EQ(Ask(kEscMergePageTags, in, out), kFailed);
}

TEST_F(PageQueryTest, EachQueryAnswersOnlyInItsLanguage) {
  // `out` is shared by both loops and compared once at the end, so no call in either language may
  // touch it.
  Bytes in = Input({Page(), Page()}), out(4096, 0xCD);
  pdev_.outputLanguage = kLanguagePcl5;
  for (ULONG code : {kEscRotatePageTags, kEscPageTagsEqual, kEscMergePageTags, kEscReserved16378})
    EXPECT_EQ(Ask(code, in, out), 0u) << code;
  pdev_.outputLanguage = kLanguageJournal;
  for (ULONG code : {kEscPageRectFirst, kEscPageRectFourth, kEscCopyFirstDevmode, kEscCompareDevmodes,
                     kEscReserved16378})
    EXPECT_EQ(Ask(code, Bytes(2516, 0), out), 0u) << code;
  EXPECT_EQ(out, Bytes(4096, 0xCD));
}

// Settings-block records: u16 size, u16 id, then the current value at byte 6.
TEST(SetSettingValue, SetsEveryMatchAndStopsAtTheEndOfTheBlock) {
  // `size` covers the whole record and must be at least 8, or the copy to byte 6 would run past
  // the vector.
  auto record = [](WORD size, WORD id, WORD value) {
    Bytes r(size, 0);
    memcpy(r.data(), &size, 2);
    memcpy(r.data() + 2, &id, 2);
    memcpy(r.data() + 6, &value, 2);
    return r;
  };
  Bytes block;
  for (const Bytes& r : {record(10, 3, 1), record(14, 1, 2), record(10, 3, 5), record(12, 7, 9)})
    block.insert(block.end(), r.begin(), r.end());
  Bytes ended = block;
  // The added zeros read as a record of size 0, which ends the block.
  ended.resize(ended.size() + 14, 0);
  // Both records with id 3 are set, and the result is the old value of the last one: 5, not 1.
  EXPECT_EQ(SetSettingValue(ended.data(), ULONG(ended.size()), 3, 40), 5);
  WORD v;
  memcpy(&v, ended.data() + 6, 2);
  EXPECT_EQ(v, 40);
  // The second match starts at 10 + 14 = 24.
  memcpy(&v, ended.data() + 24 + 6, 2);
  EXPECT_EQ(v, 40);
  // A block without its ending record: the walk stops at the block's end, and a record
  // reaching past it is left alone.
  Bytes cut(block.begin(), block.end() - 4);
  // The last record starts at 34 and claims 12 bytes, up to 46, but the block now ends at 42. Its
  // value at bytes 40 and 41 is still present, so the test can see that it was not changed.
  EXPECT_EQ(SetSettingValue(cut.data(), ULONG(cut.size()), 7, 1), 0);
  memcpy(&v, cut.data() + 34 + 6, 2);
  EXPECT_EQ(v, 9);
  // A size with a low byte of 0 ends the block.
  Bytes stop = record(10, 3, 1);
  // 256 is 0x0100, so its low byte is 0 although the record is complete and has a matching id. The
  // result 1 is the old value of the record before it.
  Bytes big = record(256, 3, 1);
  stop.insert(stop.end(), big.begin(), big.end());
  EXPECT_EQ(SetSettingValue(stop.data(), ULONG(stop.size()), 3, 2), 1);
  memcpy(&v, stop.data() + 10 + 6, 2);
  EXPECT_EQ(v, 1);
}

}  // namespace
}  // namespace zbtest
