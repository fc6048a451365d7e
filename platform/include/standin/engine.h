// The stand-in's own view of the graphics engine area: pool accounting by tag, fault
// injection, and the engine-side objects (device handles, surfaces, palettes) that the
// engine host and the tests inspect.
#pragma once

#include <win/engine.h>

#include <cstdint>
#include <string>

namespace standin::engine {

// Four-character pool tags as the driver writes them ('Dzpm' is the tag value whose
// bytes in memory read "mpzD"): the first character is the lowest byte.
constexpr ULONG MakeTag(const char (&text)[5]) {
  return ULONG(uint8_t(text[0])) | ULONG(uint8_t(text[1])) << 8 | ULONG(uint8_t(text[2])) << 16 |
         ULONG(uint8_t(text[3])) << 24;
}

struct PoolStats {
  int64_t liveBlocks = 0;
  int64_t liveBytes = 0;
  int64_t totalAllocations = 0;
};
// Live pool blocks of one tag, in this process.
ZB_API PoolStats PoolUsage(ULONG tag);
// Makes the allocation that comes after `successes` more successful ones fail (and
// every later one while `sticky`); a negative count switches failures off.
ZB_API void FailPoolAllocationAfter(int64_t successes, bool sticky = false);
ZB_API int64_t PoolAllocationCount();

// Printer writes: after `bytes` more bytes have been accepted, EngWritePrinter writes
// nothing and fails. A negative value accepts everything.
ZB_API void LimitPrinterWrites(int64_t bytes);

// A device handle as the engine gives it to a driver: it names the driver file.
ZB_API HDEV CreateDeviceHandle(const std::u16string& driverWindowsPath);
ZB_API void DeleteDeviceHandle(HDEV device);
// The device record a driver made for the device; surfaces associated with the device
// carry it as their dhpdev, as the engine's surfaces do.
ZB_API void BindDeviceRecord(HDEV device, DHPDEV pdev);

// What a surface is, for the host and the tests.
struct SurfaceInfo {
  bool valid = false;
  bool isDevice = false;
  bool banding = false;
  HDEV associatedDevice = nullptr;
  FLONG hooks = 0;
  SIZEL size{};
  ULONG format = 0;
  DHSURF deviceSurface = nullptr;
};
ZB_API SurfaceInfo DescribeSurface(HSURF surface);
ZB_API int64_t LiveSurfaces();
ZB_API int64_t LivePalettes();

struct PaletteInfo {
  bool valid = false;
  ULONG mode = 0;
  ULONG colorCount = 0;
  ULONG colors[2] = {0, 0};
};
ZB_API PaletteInfo DescribePalette(HPALETTE palette);

}  // namespace standin::engine
