// Scratch
#include <gtest/gtest.h>
#include <standin/system.h>
#include "support/driver_device.h"

namespace zbtest {
namespace {
// Prints each device face with the counts of its runs and kerning pairs and its record size; the
// only check is that the device context can be created.
class DeviceFacesTest : public DriverTest {};
TEST_F(DeviceFacesTest, Scratch) {
  standin::DeviceContext dc(host_, printer_);
  ASSERT_TRUE(dc.Create(Settings()));
  auto faces = dc.EnumerateDeviceFaces();
  printf("count %u\n", unsigned(dc.DeviceFaceCount()));
  for (auto& f : faces) printf("%u %s runs=%zu kern=%zu size=%u\n", unsigned(f.face), standin::WideToUtf8(f.faceName).c_str(), f.runs.size(), f.kerningPairs.size(), unsigned(f.ifi.size()));
}
}
}
