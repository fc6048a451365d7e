// Fixture of the settings-block tests: a SheetState on a private heap of its own for a
// printer of one of the family's models, its blocks built by the static build of the
// library, and a check at the end that every block and heap block was returned.
#pragma once

#include "ui_test.h"

#include <common/sheet_state.h>
#include <standin/memory.h>
#include <ui/settings/block/settings_block.h>
#include <ui/settings/devmode/devmode_merge.h>
#include <win/spooler.h>

#include <cstring>
#include <map>
#include <string>

namespace zbtest {

class SheetTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    globalBlocks_ = standin::memory::UsageOf(standin::memory::Kind::Global).liveBlocks;
    heap_ = HeapCreate(0, 8192, 0);
    memset(&sheet_, 0, sizeof sheet_);
  }
  void TearDown() override {
    standin::memory::FailAllocationAfter(-1);
    FreeSettingsBlocks(&sheet_);
    EXPECT_EQ(standin::memory::LiveBlocksIn(heap_), 0);
    HeapDestroy(heap_);
    EXPECT_EQ(standin::memory::UsageOf(standin::memory::Kind::Global).liveBlocks, globalBlocks_);
    UiTest::TearDown();
  }

  // Prepares the sheet of a printer of `model`: the printer's current settings as the
  // sheet's record, the model defaults as its defaults; any earlier blocks are freed.
  void PrepareSheet(const char* model) {
    FreeSettingsBlocks(&sheet_);
    std::string printer = std::string("Office ") + model;
    if (!sheetPrinters_.count(printer)) {
      AddUiPrinter(printer, model);
      sheetPrinters_[printer] = OpenTestPrinter(printer);
    }
    ASSERT_EQ(GetPrinterDevmode(sheetPrinters_[printer], &devmode_, nullptr, DM_OUT_BUFFER) & 0xFFFF, 1u);
    defaults_ = ModelDefaults(library_, model, printer.c_str());
    memset(&sheet_, 0, sizeof sheet_);
    sheet_.heap = heap_;
    sheet_.devmode = &devmode_;
    sheet_.defaultDevmode = &defaults_;
  }
  // Builds the sheet's blocks afresh from its record as it now is.
  WORD Build() {
    FreeSettingsBlocks(&sheet_);
    return BuildSettingsBlock(&sheet_, defaults_, nullptr, 0, nullptr, kDocumentSheet, 1);
  }
  void BuildFor(const char* model) {
    PrepareSheet(model);
    ASSERT_EQ(Build(), kSettingsBlockBuilt) << model;
  }

  template <class Record = SettingRecordHeader>
  Record* Setting(WORD id) {
    return reinterpret_cast<Record*>(sheet_.settingIndex[id]);
  }
  // The sheet's record with its working block applied.
  DriverDevmode Applied() {
    DriverDevmode out = devmode_;
    ApplySettingsBlock(sheet_.settings, &out);
    return out;
  }

  HANDLE heap_ = nullptr;
  SheetState sheet_;
  DriverDevmode devmode_;
  DriverDevmode defaults_;
  std::map<std::string, HANDLE> sheetPrinters_;
  int64_t globalBlocks_ = 0;
};

}  // namespace zbtest
