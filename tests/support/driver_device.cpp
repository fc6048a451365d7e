/*
 * Builds a settings record and lets an optional callback edit its bytes in place.
 */
#include "driver_device.h"

namespace zbtest {

std::vector<BYTE> Settings(const standin::SettingsRecordOptions& options, const DevmodeTweak& tweak) {
  std::vector<BYTE> bytes = standin::MakeSettingsRecord(options);
  if (tweak) tweak(*AsDevmode(bytes));
  return bytes;
}

}  // namespace zbtest
