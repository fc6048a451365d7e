// What the files of the engine area share and no one else sees: the engine-side records
// behind handles and object pointers (devices, surfaces, palettes), the table of live
// objects that every handle is checked against, and the device's bound driver table.
#pragma once

#include <standin/engine.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace standin::engine::internal {

constexpr uint32_t kModuleMagic = 0x4D4F444C;   // "MODL"
constexpr uint32_t kDeviceMagic = 0x48444556;   // "HDEV"
constexpr uint32_t kSurfaceMagic = 0x53555246;  // "SURF"
constexpr uint32_t kPaletteMagic = 0x50414C54;  // "PALT"

struct Device {
  uint32_t magic = kDeviceMagic;
  std::u16string driverPath;
  DHPDEV pdev = nullptr;
  std::vector<DRVFN> functions;
  bool haveInfo = false;
  GDIINFO gdi{};
  DEVINFO dev{};
};

struct Surface {
  uint32_t magic = kSurfaceMagic;
  SURFOBJ so{};
  bool isDevice = false;
  bool banding = false;
  HDEV device = nullptr;
  FLONG hooks = 0;
  std::vector<BYTE> ownBits;
  HPALETTE palette = nullptr;
};

struct Palette {
  uint32_t magic = kPaletteMagic;
  ULONG mode = 0;
  std::vector<ULONG> colors;
};

// Every object handed out is registered here; a pointer is taken as an object only while
// it is registered and carries the expected magic at its start.
void Track(void* object);
bool Untrack(void* object);
bool IsTracked(void* object);
std::mutex& ObjectMutex();

template <class T>
T* Lookup(const void* handle, uint32_t magic) {
  if (!handle || !IsTracked(const_cast<void*>(handle))) return nullptr;
  auto* object = static_cast<T*>(const_cast<void*>(handle));
  return object->magic == magic ? object : nullptr;
}
int64_t CountLive(uint32_t magic);

Surface* SurfaceOf(SURFOBJ* so);
Device* DeviceOf(HDEV device);
ULONG BitsPerPixel(ULONG format);
// The driver function with the engine's number from the device's bound table, or null.
PFN DriverFunction(HDEV device, ULONG index);

// The colours a surface's pixels stand for: indexed (colors, one 0x00BBGGRR per index) or
// direct, with red in the first byte (rgbOrder) or blue first.
struct SurfaceColors {
  bool indexed = false;
  std::vector<ULONG> colors;
  bool rgbOrder = false;
};
SurfaceColors ColorsOf(SURFOBJ* so);
HPALETTE PaletteOfDevice(HDEV device);

}  // namespace standin::engine::internal
