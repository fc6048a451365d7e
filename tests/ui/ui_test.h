// The interface library's fixture for white-box tests: the routines of the static build
// use the loaded library's module (its resources and its folder).
#pragma once

#include "support/ui_library.h"

#include <standin/system.h>
#include <ui/front/library_module.h>
#include <ui/settings/devmode/devmode_defaults.h>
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

// The family's models, by driver name (each model's name is a driver name of its own).
inline constexpr const char* kModelNames[] = {"Zembrik ML 1200", "Zembrik XL 4500", "Zembrik GT 300",
                                               "Zembrik CL 5500", "Zembrik CL 3300", "Zembrik JP 2400"};

// The model defaults of a driver, with the names of a record made for printer `printer`.
inline DriverDevmode ModelDefaults(HMODULE library, const char* driver, const char* printer) {
  DriverDevmode dm;
  memset(&dm, 0, sizeof dm);
  std::u16string wide = standin::Utf8ToWide(driver);
  memcpy(dm.pub.dmDeviceName, wide.data(), wide.size() * 2);
  strcpy(dm.priv.pdDriverName, driver);
  strcpy(dm.priv.pdPrinterName, printer);
  FillDefaultDevmode(library, &dm, nullptr, wide.c_str());
  return dm;
}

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
