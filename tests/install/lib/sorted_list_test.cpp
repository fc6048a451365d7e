// SortedList through CStdStringList: case-insensitive order, refused duplicates and the
// walk that stops early.
#include "install/lib/text/sorted_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<CStdStr> Elements(const CStdStringList& list) { return {list.begin(), list.end()}; }

TEST(SortedListTest, NamesStandInCaseInsensitiveOrderWithoutDuplicates) {
  CStdStringList list(1);
  EXPECT_TRUE(list.Insert("b"));
  EXPECT_TRUE(list.Insert("A"));
  EXPECT_TRUE(list.Insert("c"));
  EXPECT_EQ(Elements(list), (std::vector<CStdStr>{"A", "b", "c"}));
  EXPECT_FALSE(list.Insert("B"));
  EXPECT_EQ(list.size(), 3u);

  CStdStringList names(1);
  names.Insert("alpha");
  EXPECT_FALSE(names.Insert("Alpha"));
  EXPECT_EQ(Elements(names), std::vector<CStdStr>{"alpha"});  // the first form stays

  // Characters from 0x80 up are negative bytes, so such names come first.
  EXPECT_TRUE(list.Insert("\xC4pfel"));
  EXPECT_EQ(list.front(), "\xC4pfel");
}

TEST(SortedListTest, FindStopsAtTheFirstGreaterElement) {
  CStdStringList list(1);
  EXPECT_FALSE(list.Find("a"));  // empty
  for (const char* name : {"a", "b", "c"}) list.Insert(name);
  EXPECT_TRUE(list.Find("B"));
  EXPECT_FALSE(list.Find("bb"));
  EXPECT_FALSE(list.Find("d"));
  EXPECT_FALSE(list.Find(""));
}

TEST(SortedListTest, WithoutTheUniqueFlagEqualElementsGoBeforeTheirEquals) {
  CStdStringList list(0);
  list.Insert("x");
  EXPECT_TRUE(list.Insert("X"));
  EXPECT_EQ(Elements(list), (std::vector<CStdStr>{"X", "x"}));
  list.push_back("a");  // callers may keep an unsorted tail on purpose
  EXPECT_EQ(list.back(), "a");
}

}  // namespace
