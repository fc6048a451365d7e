// The interface library's fixture for white-box tests: the routines of the static build
// use the loaded library's module (its resources and its folder).
#pragma once

#include "support/ui_library.h"

#include <ui/front/library_module.h>
#include <win/memory.h>

#include <cstring>
#include <string>
#include <vector>

namespace zbtest {

class UiTest : public InterfaceLibraryTest {
 protected:
  void SetUp() override {
    InterfaceLibraryTest::SetUp();
    SetLibraryModule(library_);
  }
  void TearDown() override {
    SetLibraryModule(nullptr);
    InterfaceLibraryTest::TearDown();
  }
};

// The lists the interface library hands out are locked movable global blocks that the
// receiver unlocks and frees; these take a list's items (with its end mark) and free it.
template <class T>
std::vector<T> TakeList(T* list, size_t count) {
  EXPECT_NE(list, nullptr);
  if (!list) return {};
  std::vector<T> items(list, list + count + 1);
  HGLOBAL block = GlobalHandle(list);
  EXPECT_NE(block, nullptr);
  EXPECT_FALSE(GlobalUnlock(block));  // it was locked once
  EXPECT_EQ(GlobalFree(block), nullptr);
  return items;
}
inline std::vector<std::string> TakeNames(char* list) {
  std::vector<std::string> names;
  for (const char* at = list; at && *at; at += strlen(at) + 1) names.push_back(at);
  if (list) {
    HGLOBAL block = GlobalHandle(list);
    GlobalUnlock(block);
    EXPECT_EQ(GlobalFree(block), nullptr);
  }
  return names;
}

}  // namespace zbtest
