// A fixture for tests that print through the real driver: a settings record to adjust
// by hand, a device context made from it through the engine host, a document printed
// with it, and the job the spooler holds, decoded.
#pragma once

#include "job_decoder.h"
#include "machine.h"

#include <driver/pdev.h>

#include <memory>
#include <string>

namespace zbtest {

class JobTest : public DriverTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  DriverDevmode& Settings() { return *AsDevmode(settings_); }
  // Model word wN of the settings record's model.
  WORD& ModelWord(int n) { return Settings().priv.pdModel.w[n]; }
  // A new device context from the settings (the previous one is destroyed).
  bool Create();
  // Create unless a device context exists, then StartDoc, `pages` times StartPage and
  // SendPage, and EndDoc; false as soon as a call fails (EndDoc is still called).
  bool PrintDocument(int pages = 1, const std::u16string& name = u"Test document");
  // The device context's job, decoded.
  DecodedJob Job() const;
  std::vector<BYTE> JobBytes() const { return dc_ ? dc_->JobBytes() : std::vector<BYTE>(); }
  // The driver's device record (the driver runs in this process).
  DriverPdev* Pdev() const { return dc_ ? reinterpret_cast<DriverPdev*>(dc_->Pdev()) : nullptr; }

  std::vector<BYTE> settings_;
  std::unique_ptr<standin::DeviceContext> dc_;
};

}  // namespace zbtest
