// The interface library's fixture for white-box tests: the routines of the static build
// use the loaded library's module (its resources and its folder).
#pragma once

#include "support/ui_library.h"

#include <ui/front/library_module.h>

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

}  // namespace zbtest
