// The tagged-list writer of the toolkit bridge: the block's first size and its growth, and
// the reader's view of what it wrote.
#include "ui_test.h"

#include <standin/memory.h>
#include <ui/front/toolkit_bridge.h>

#include <string>

namespace zbtest {
namespace {

TEST(TaggedListWriterTest, GrowsToLeaveExactlyTheNextElementAndOneByte) {
  TaggedListWriter list;
  ASSERT_TRUE(list.AddWord(kTagFormat, 3));
  EXPECT_EQ(GlobalSize(list.handle()), TaggedListWriter::kInitialSize);
  // 7 + 153 = 160 bytes used, 12 free.
  ASSERT_TRUE(list.Add(kTagExtra, std::string(148, 'a').data(), 148));
  EXPECT_EQ(list.used(), 160u);
  ASSERT_TRUE(list.AddWord(kTagOne, 1));  // needs 2 + 6 of the 12: no growth
  EXPECT_EQ(GlobalSize(list.handle()), TaggedListWriter::kInitialSize);
  // 5 free, 11 needed for 5 bytes of data: the block becomes used + 11.
  ASSERT_TRUE(list.Add(kTagPort, "LPT1", 5));
  EXPECT_EQ(GlobalSize(list.handle()), 167u + 11u);
  EXPECT_EQ(list.used(), 177u);  // one byte left
  ASSERT_TRUE(list.End());        // needs 6, has 1: grows by exactly what it needs
  EXPECT_EQ(GlobalSize(list.handle()), 177u + 6u);
  EXPECT_EQ(list.used(), 182u);

  BYTE* taken = list.Take();
  std::vector<TaggedElement> elements;
  ASSERT_TRUE(ReadTaggedList(taken, &elements));
  ASSERT_EQ(elements.size(), 4u);
  EXPECT_EQ(elements[1].length, 148);
  EXPECT_STREQ(reinterpret_cast<const char*>(elements[3].data), "LPT1");
  int64_t live = standin::memory::UsageOf(standin::memory::Kind::Global).liveBlocks;
  FreeTaggedList(taken);
  EXPECT_EQ(standin::memory::UsageOf(standin::memory::Kind::Global).liveBlocks, live - 1);
}

TEST(TaggedListWriterTest, AnElementPastAStepOrAFailedGrowthEndsTheList) {
  TaggedListWriter tooLong;
  std::string big(0xFFFF, 'x');
  EXPECT_FALSE(tooLong.Add(kTagExtra, big.data(), DWORD(big.size())));
  EXPECT_FALSE(tooLong.End());
  EXPECT_EQ(tooLong.Take(), nullptr);

  TaggedListWriter starved;
  ASSERT_TRUE(starved.AddWord(kTagFormat, 3));
  standin::memory::FailAllocationAfter(0);
  EXPECT_FALSE(starved.Add(kTagExtra, big.data(), 400));
  standin::memory::FailAllocationAfter(-1);
  EXPECT_FALSE(starved.End());  // the writer stays failed; its block still goes
}

}  // namespace
}  // namespace zbtest
