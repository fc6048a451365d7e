// The driver's image entry: refusals and the table of driver functions.
#include <gtest/gtest.h>

#include <set>

#include "support/driver_device.h"

namespace zbtest {
namespace {

// Loads the driver image through an engine host and checks what its entry gives back. Refused
// loads are judged by the result and the last error, a good load by the version and function table
// the host holds afterwards. Unloading happens when the host goes out of scope, so the pool
// figures are read inside and after that scope. The resource test needs no host and opens the
// image as a plain module.
class EnableDriverTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    AddPrinter();
  }
};

// The first two cases each miss one limit by one: version 0x1FFFF is just below 0x20000, and 11
// bytes is one short of 12.
TEST_F(EnableDriverTest, RefusesOldEnginesAndShortRecords) {
  struct Case {
    ULONG version;
    ULONG size;
  } cases[] = {{0x1FFFF, 12}, {0x20000, 11}, {0, 0}};
  for (const Case& c : cases) {
    standin::EngineHost host;
    standin::SetLastErrorValue(0);
    EXPECT_FALSE(host.Load(driverPath_, c.version, c.size)) << std::hex << c.version << " " << c.size;
    EXPECT_EQ(standin::LastError(), 119u);
  }
}

TEST_F(EnableDriverTest, ReturnsTheTwentyNineDriverFunctions) {
  standin::EngineHost host;
  ASSERT_TRUE(host.Load(driverPath_, 0x30000, 64));  // newer engines and larger records are fine
  EXPECT_EQ(host.EnableData().iDriverVersion, 0x20000u);
  ASSERT_EQ(host.EnableData().c, 29u);
  // A vector rather than a set, so the order of the table is fixed along with its members.
  const std::vector<ULONG> expected = {0, 7, 1, 2, 3, 4, 18, 20, 19, 23, 26, 27, 28, 32, 14,
                                       15, 16, 12, 33, 35, 24, 34, 37, 53, 42, 13, 57, 58, 62};
  std::vector<ULONG> indices;
  for (ULONG i = 0; i < host.EnableData().c; ++i) {
    indices.push_back(host.EnableData().pdrvfn[i].iFunc);
    EXPECT_NE(host.EnableData().pdrvfn[i].pfn, nullptr);
  }
  EXPECT_EQ(indices, expected);
  auto spoolType = host.Fn<standin::PFN_DrvQuerySpoolType>(INDEX_DrvQuerySpoolType);
  EXPECT_FALSE(spoolType(nullptr, nullptr));
}

TEST_F(EnableDriverTest, UnloadingTheDriverFreesItsDefaultGlyphSet) {
  const ULONG glyphSetTag = standin::engine::MakeTag("Engg");
  const standin::engine::PoolStats before = standin::engine::PoolUsage(glyphSetTag);
  for (int i = 0; i < 10; ++i) {
    standin::EngineHost host;
    ASSERT_TRUE(host.Load(driverPath_));
    // The figure is before + 1 on every pass, not before + i, because the previous host has
    // already given its block back.
    EXPECT_EQ(standin::engine::PoolUsage(glyphSetTag).liveBlocks, before.liveBlocks + 1) << "load " << i;
  }
  const standin::engine::PoolStats after = standin::engine::PoolUsage(glyphSetTag);
  EXPECT_EQ(after.liveBlocks, before.liveBlocks);
  EXPECT_EQ(after.liveBytes, before.liveBytes);
  EXPECT_EQ(after.totalAllocations, before.totalAllocations + 10);
}

TEST_F(EnableDriverTest, CarriesItsResourcesInItsFile) {
  // The wide string is a temporary that lives only until this statement ends, so the pointer must
  // not be kept.
  HANDLE module = EngLoadModule(const_cast<LPWSTR>(standin::Utf8ToWide(driverPath_).c_str()));
  ASSERT_NE(module, nullptr);
  ULONG size = 0;
  auto* text = static_cast<const char16_t*>(EngFindResource(module, 1, 6, &size));
  ASSERT_NE(text, nullptr);
  // The size is in bytes and the text is UTF-16, hence the halving.
  EXPECT_EQ(std::u16string(text, size / 2), u"ZBQRN4DD printer graphics driver");
  EXPECT_EQ(EngFindResource(module, 2, 6, &size), nullptr);
  EngFreeModule(module);
}

}  // namespace
}  // namespace zbtest
