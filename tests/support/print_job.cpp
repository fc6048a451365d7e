/*
 * Turns the settings record into a device context, prints documents with it and decodes the
 * resulting job.
 */
#include "print_job.h"

#include <standin/system.h>

namespace zbtest {

void JobTest::SetUp() {
  DriverTest::SetUp();
  settings_ = standin::MakeSettingsRecord();
}

void JobTest::TearDown() {
  // Destroyed before the count, because the baseline was taken when no device context existed.
  dc_.reset();
  // Every document and device leaves the driver's pool as it found it.
  EXPECT_EQ(LiveDriverBlocks(), baselineBlocks_);
  standin::SetActiveCodePage(1252);
  DriverTest::TearDown();
}

bool JobTest::Create() {
  // Assigning alone would build the new context while the old one still lived.
  dc_.reset();
  dc_ = std::make_unique<standin::DeviceContext>(host_, printer_);
  return dc_->Create(settings_);
}

bool JobTest::PrintDocument(int pages, const std::u16string& name) {
  if (!dc_ && !Create()) return false;
  bool ok = dc_->StartDoc(name);
  for (int i = 0; ok && i < pages; ++i) ok = dc_->StartPage() && dc_->SendPage();
  bool ended = dc_->EndDoc();
  return ok && ended;
}

DecodedJob JobTest::Job() const { return DecodeJob(JobBytes()); }

}  // namespace zbtest
