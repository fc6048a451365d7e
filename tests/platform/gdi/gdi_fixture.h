// Fixture of the graphics tests: a fresh machine with a printer whose driver is the
// recording test driver and whose configuration module is the recording one, both loaded
// by the test first so that it sets the device up before a context is made and reads
// what the driver and the module were handed.
#pragma once

#include "support/machine.h"
#include "support/recording/recorder.h"

#include <standin/gdi.h>
#include <win/gdi_text.h>

#include <common/devmode.h>

#include <functional>
#include <string>
#include <vector>

namespace zbtest {

class GdiTest : public MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  recording::DeviceSetup& Device() { return recorder_->setup; }
  recording::Recorder& Recorded() { return *recorder_; }
  recording::Events& Events() { return *events_; }
  std::vector<const recording::Call*> CallsOf(ULONG index) const { return recorder_->Of(index); }
  // The drawing calls recorded (strokes, fills, blits, copies, stretches, text).
  std::vector<const recording::Call*> DrawingCalls() const;
  void ClearCalls() { recorder_->calls.clear(); }
  std::vector<int> EventsSeen() const;

  // A printer context (or an information context) of the recording printer; the fixture
  // deletes what is left at the end.
  HDC CreateDc(const DEVMODEW* devmode = nullptr);
  HDC CreateIc(const DEVMODEW* devmode = nullptr);
  // A settings record of the recording printer (the public part only).
  static DEVMODEW Devmode(short orientation = DMORIENT_PORTRAIT);
  // A context with a document and a page open.
  HDC StartPrinting();
  void FinishPrinting(HDC dc);

  std::string printer_ = "Recording Printer";
  recording::Recorder* recorder_ = nullptr;
  recording::Events* events_ = nullptr;

 private:
  void* driverLibrary_ = nullptr;
  void* configLibrary_ = nullptr;
  int64_t baselineObjects_ = 0;
  int64_t baselineEngineObjects_ = 0;
  std::vector<HDC> contexts_;
};

inline POINTFIX Fix(LONG x, LONG y) { return POINTFIX{x * 16, y * 16}; }

// A document of one page drawn by `draw` through a printer device context of `printer`
// made from the settings record (its checksum stamped first); the spooler's job, whose
// bytes the test reads. Each step is expected to succeed.
DWORD PrintOnePage(const std::string& printer, DriverDevmode* devmode, const std::function<bool(HDC)>& draw);

}  // namespace zbtest
