// Device contexts of the installed driver for tests: a settings record adjusted by the
// test, and typed access to the device record the driver built (its layout is the one
// the interface library reads back through an escape).
#pragma once

#include <driver/pdev.h>

#include <functional>
#include <memory>

#include <standin/system.h>
#include <win/spooler_types.h>

#include "machine.h"

namespace zbtest {

using DevmodeTweak = std::function<void(DriverDevmode&)>;

// A settings record from the stand-in's defaults, adjusted by `tweak`.
std::vector<BYTE> Settings(const standin::SettingsRecordOptions& options = {}, const DevmodeTweak& tweak = {});

inline DriverPdev* PdevOf(const standin::DeviceContext& dc) { return reinterpret_cast<DriverPdev*>(dc.Pdev()); }

// A fake surface whose device handle is `pdev`, for calling the dispatch directly.
struct FakeSurface {
  SURFOBJ so{};
  explicit FakeSurface(void* pdev, USHORT type = STYPE_DEVICE) {
    so.dhpdev = reinterpret_cast<DHPDEV>(pdev);
    so.iType = type;
  }
};

}  // namespace zbtest
