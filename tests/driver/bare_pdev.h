// A device record without the engine around it, for the unit tests of the driver's
// output code: an open document, the output buffers, and a printer handle with a spooler
// job behind it, so that what the code flushes can be read back.
#pragma once

#include <support/machine.h>
#include <standin/spooler_store.h>

#include <driver/pcl5/print_model.h>
#include <driver/pdev.h>

#include <algorithm>
#include <memory>

namespace zbtest {

class BarePdevTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    std::string name = AddPrinter();
    printer_ = standin::spooler::Open(name, 0);
    auto job = standin::spooler::StartJob(name, "unit", "RAW");
    ASSERT_TRUE(job);
    jobId_ = job->id;
    standin::spooler::FromHandle(printer_)->jobId = jobId_;
    pdev_ = std::make_unique<DriverPdev>();
    spool_.assign(kSpoolBufferSize, 0xEE);
    deferred_.assign(kSpoolBufferSize, 0xEE);
    DriverPdev* p = pdev_.get();
    p->pdevMark = kPdevMarkPortrait;
    p->printerHandle = printer_;
    p->spoolBuffer = spool_.data();
    p->docState = 1;
    p->resolution = 600;
    p->pagesPerSheet = 1;
    p->pageFormat.printableWidth = p->frameWidth = 4800;
    p->pageFormat.printableHeight = p->frameHeight = 6300;
    p->brightness = 2;
    p->cursorX = p->cursorY = 0xFFFF;
  }
  void TearDown() override {
    standin::engine::LimitPrinterWrites(-1);
    standin::engine::FailPoolAllocationAfter(-1);
    standin::spooler::Close(printer_);
    MachineTest::TearDown();
  }

  // What reached the spooler.
  std::vector<BYTE> Written() const { return standin::spooler::JobData(jobId_); }
  // What is in the primary buffer.
  std::vector<BYTE> Buffered() const { return std::vector<BYTE>(spool_.begin(), spool_.begin() + long(pdev_->spoolCount)); }

  HANDLE printer_ = nullptr;
  DWORD jobId_ = 0;
  std::unique_ptr<DriverPdev> pdev_;
  std::vector<BYTE> spool_, deferred_;
};

// Gives the record the palette slot store of a colour job, laid out as the enable lays it
// out, in `store` (kept by the caller), with `guard` bytes of 0xA5 after it.
inline void GivePaletteSlots(DriverPdev* p, std::vector<BYTE>& store, size_t guard = 0) {
  constexpr struct {
    WORD count, entrySize;
  } kGroups[kPaletteSlotGroups] = {{6, 8}, {6, 256}, {1, 8}, {1, 8}, {1, 64}, {1, 1024},
                                   {1, 0}, {1, 8},   {1, 8}, {1, 8}, {1, 0}};
  store.assign(kPaletteSlotStoreBlockSize + guard, 0);
  std::fill(store.end() - long(guard), store.end(), BYTE(0xA5));
  p->paletteSlotStore = store.data();
  BYTE* data = store.data();
  WORD slot = 0;
  for (int i = 0; i < kPaletteSlotGroups; ++i) {
    p->paletteSlotGroups[i] = PaletteSlotGroup{data, kGroups[i].count, kGroups[i].entrySize, slot, 0};
    data += kGroups[i].count * kGroups[i].entrySize;
    slot = WORD(slot + kGroups[i].count);
  }
}

inline std::vector<BYTE> Bytes(std::initializer_list<int> values) {
  std::vector<BYTE> out;
  for (int v : values) out.push_back(BYTE(v));
  return out;
}

}  // namespace zbtest
