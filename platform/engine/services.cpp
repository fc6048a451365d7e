// Engine services other than the pool: driver modules and their resources, device
// handles, printer data and printer writes through the spooler, surfaces, palettes and
// glyph sets. Objects handed to a driver are tracked so that the host and the tests can
// inspect them and see that a driver deleted what it made.
#include "internal.h"

#include <standin/engine.h>
#include <standin/resources.h>
#include <standin/spooler_store.h>
#include <standin/system.h>
#include <win/spooler_types.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace standin::engine {
namespace internal {
namespace {

// Guards g_objects and, through ObjectMutex, the printer limit and null printer state below. It is
// not recursive, so code holding it must not call Track, Untrack, IsTracked or CountLive.
std::mutex g_mutex;
std::set<void*> g_objects;

}  // namespace

std::mutex& ObjectMutex() { return g_mutex; }

// The pointer itself serves as the handle, so an object has to be tracked before its handle is
// given out.
void Track(void* object) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_objects.insert(object);
}

bool Untrack(void* object) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_objects.erase(object) != 0;
}

bool IsTracked(void* object) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_objects.count(object) != 0;
}

// Reads the first four bytes of each tracked object as its magic, so a tracked type must begin
// with a uint32_t magic and must leave the set before its memory is freed.
int64_t CountLive(uint32_t magic) {
  std::lock_guard<std::mutex> lock(g_mutex);
  int64_t n = 0;
  for (void* o : g_objects)
    if (*static_cast<uint32_t*>(o) == magic) ++n;
  return n;
}

// Goes back through hsurf instead of computing from the address of so, so a copy of a SURFOBJ
// still leads to the engine's own Surface.
Surface* SurfaceOf(SURFOBJ* so) {
  if (!so) return nullptr;
  return Lookup<Surface>(so->hsurf, kSurfaceMagic);
}

Device* DeviceOf(HDEV device) { return Lookup<Device>(device, kDeviceMagic); }

// Zero means a format without a fixed depth here. The two surface creators rely on that to refuse
// such formats.
ULONG BitsPerPixel(ULONG format) {
  switch (format) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    default: return 0;
  }
}

// Searches in table order, so the first entry wins if an index occurs twice. Null means an unknown
// device or a function the driver did not supply.
PFN DriverFunction(HDEV handle, ULONG index) {
  Device* device = DeviceOf(handle);
  if (!device) return nullptr;
  for (const DRVFN& f : device->functions)
    if (f.iFunc == index) return f.pfn;
  return nullptr;
}

// The default palette exists only once BindDeviceInfo has run; haveInfo keeps an unfilled DEVINFO
// from being read.
HPALETTE PaletteOfDevice(HDEV handle) {
  Device* device = DeviceOf(handle);
  return device && device->haveInfo ? device->dev.hpalDefault : nullptr;
}

// Picks the palette in order: the surface's own, then the default of its associated device. An
// indexed palette counts only up to 8 bits per pixel; deeper surfaces take just the byte order
// from the palette.
SurfaceColors ColorsOf(SURFOBJ* so) {
  SurfaceColors c;
  Surface* s = SurfaceOf(so);
  ULONG bpp = so ? BitsPerPixel(so->iBitmapFormat) : 0;
  HPALETTE handle = s ? s->palette : nullptr;
  if (!handle && s && s->device) handle = PaletteOfDevice(s->device);
  Palette* p = Lookup<Palette>(handle, kPaletteMagic);
  if (p && p->mode == PAL_INDEXED && bpp <= 8) {
    c.indexed = true;
    c.colors = p->colors;
    return c;
  }
  // Without an indexed palette, 1 bit per pixel falls back to black for 0 and white for 1. At 4 or
  // 8 bits the result is indexed with an empty colour table, which callers must allow for.
  if (bpp == 1) {
    c.indexed = true;
    c.colors = {0x000000, 0xFFFFFF};
  } else if (bpp <= 8 && bpp) {
    c.indexed = true;
  }
  c.rgbOrder = p && p->mode == PAL_RGB;
  return c;
}

}  // namespace internal

using namespace internal;

namespace {

// Holds the raw file bytes, in file order and not laid out by section, next to the resources
// parsed from the same file. Pointers given out by EngMapModule and EngFindResource lead into
// these members.
struct Module {
  uint32_t magic = kModuleMagic;
  std::vector<BYTE> bytes;
  std::shared_ptr<const ResourceImage> resources;
};

// Bytes that may still be written; a negative value means no limit.
int64_t g_writeLimit = -1;
bool g_nullPrinter = false;
// Running total over all null printer writes. Switching the null printer off or on does not reset
// it.
uint64_t g_nullPrinterBytes = 0;
ULONG g_surfaceUniq = 1;

}  // namespace

void LimitPrinterWrites(int64_t bytes) {
  std::lock_guard<std::mutex> lock(ObjectMutex());
  g_writeLimit = bytes;
}

void UseNullPrinter(bool on) {
  std::lock_guard<std::mutex> lock(ObjectMutex());
  g_nullPrinter = on;
}

uint64_t NullPrinterBytes() {
  std::lock_guard<std::mutex> lock(ObjectMutex());
  return g_nullPrinterBytes;
}

// The handle is the Device pointer in disguise. Path, record, functions and info arrive in
// separate steps, so the Bind functions below must be called before anything that depends on them.
HDEV CreateDeviceHandle(const std::u16string& driverWindowsPath) {
  auto* device = new Device;
  device->driverPath = driverWindowsPath;
  Track(device);
  return reinterpret_cast<HDEV>(device);
}

// Surfaces associated with the device are not deleted and keep the old handle value, so they
// should go first.
void DeleteDeviceHandle(HDEV handle) {
  if (auto* device = Lookup<Device>(handle, kDeviceMagic)) {
    Untrack(device);
    delete device;
  }
}

void BindDeviceRecord(HDEV handle, DHPDEV pdev) {
  if (auto* device = Lookup<Device>(handle, kDeviceMagic)) device->pdev = pdev;
}

// Copies the table, so the driver's array need not outlive the call. A null table counts as zero
// entries and clears what was bound before.
void BindDriverFunctions(HDEV handle, const DRVFN* functions, ULONG count) {
  if (Device* device = DeviceOf(handle)) device->functions.assign(functions, functions + (functions ? count : 0));
}

// Sets haveInfo, which is what lets PaletteOfDevice use the default palette from devInfo.
void BindDeviceInfo(HDEV handle, const GDIINFO& gdiInfo, const DEVINFO& devInfo) {
  if (Device* device = DeviceOf(handle)) {
    device->gdi = gdiInfo;
    device->dev = devInfo;
    device->haveInfo = true;
  }
}

// The palette set here takes precedence over the device default in ColorsOf; setting null brings
// the device default back into use.
void SetSurfacePalette(HSURF handle, HPALETTE palette) {
  if (Surface* s = Lookup<Surface>(handle, kSurfaceMagic)) s->palette = palette;
}

// Returns a copy of the state at this moment. For an unknown handle the info keeps its defaults
// and valid is not set.
SurfaceInfo DescribeSurface(HSURF handle) {
  SurfaceInfo info;
  Surface* s = Lookup<Surface>(handle, kSurfaceMagic);
  if (!s) return info;
  info.valid = true;
  info.isDevice = s->isDevice;
  info.banding = s->banding;
  info.associatedDevice = s->device;
  info.hooks = s->hooks;
  info.size = s->so.sizlBitmap;
  info.format = s->so.iBitmapFormat;
  info.deviceSurface = s->so.dhsurf;
  return info;
}

int64_t LiveSurfaces() { return CountLive(kSurfaceMagic); }
int64_t LivePalettes() { return CountLive(kPaletteMagic); }

PaletteInfo DescribePalette(HPALETTE handle) {
  PaletteInfo info;
  Palette* p = Lookup<Palette>(handle, kPaletteMagic);
  if (!p) return info;
  info.valid = true;
  info.mode = p->mode;
  info.colorCount = ULONG(p->colors.size());
  // Only the first two colours are copied, while colorCount gives the full size. A palette of 256
  // entries reports 256 with entries 0 and 1.
  for (size_t i = 0; i < 2 && i < p->colors.size(); ++i) info.colors[i] = p->colors[i];
  return info;
}

}  // namespace standin::engine

using namespace standin;
using namespace standin::engine;
using namespace standin::engine::internal;

// Maps the Windows path to a host path and reads the whole file in 64 KB pieces. A null name, a
// path that does not map or a file that does not open gives null. The handle stays valid until
// EngFreeModule.
extern "C" ZB_API HANDLE WINAPI EngLoadModule(LPWSTR fileName) {
  if (!fileName) return nullptr;
  std::string host = MapPath(std::u16string_view(fileName, WideLength(fileName)));
  FILE* f = host.empty() ? nullptr : fopen(host.c_str(), "rb");
  if (!f) return nullptr;
  auto* module = new Module;
  BYTE buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) module->bytes.insert(module->bytes.end(), buffer, buffer + n);
  fclose(f);
  module->resources = ResourceImage::ForFile(host);
  Track(module);
  return module;
}

// Returns the module's own buffer, not a copy, so the pointer dies with EngFreeModule and there is
// no separate unmapping.
extern "C" ZB_API PVOID WINAPI EngMapModule(HANDLE handle, PULONG size) {
  Module* module = Lookup<Module>(handle, kModuleMagic);
  if (!module) return nullptr;
  if (size) *size = ULONG(module->bytes.size());
  return module->bytes.data();
}

// Leaves the tracked set before the delete, because CountLive reads through every pointer in that
// set. This also ends the life of resource pointers kept alive only by this module.
extern "C" ZB_API void WINAPI EngFreeModule(HANDLE handle) {
  if (Module* module = Lookup<Module>(handle, kModuleMagic)) {
    Untrack(module);
    delete module;
  }
}

// Resources are looked up by integer type and name. On failure size is left as it was, so callers
// must test the pointer first.
extern "C" ZB_API PVOID WINAPI EngFindResource(HANDLE handle, int name, int type, PULONG size) {
  Module* module = Lookup<Module>(handle, kModuleMagic);
  if (!module || !module->resources) return nullptr;
  uint32_t found = 0;
  const BYTE* data = module->resources->Find(uint32_t(type), uint32_t(name), &found);
  if (!data) return nullptr;
  if (size) *size = found;
  return const_cast<BYTE*>(data);
}

// The string belongs to the Device, so it is valid only until DeleteDeviceHandle.
extern "C" ZB_API LPWSTR WINAPI EngGetDriverName(HDEV handle) {
  Device* device = Lookup<Device>(handle, kDeviceMagic);
  return device ? device->driverPath.data() : nullptr;
}

extern "C" ZB_API LPWSTR WINAPI EngGetPrinterDataFileName(HDEV handle) { return EngGetDriverName(handle); }

// Returns its error code directly instead of setting the last error, unlike EngGetPrinter and
// EngWritePrinter.
extern "C" ZB_API DWORD WINAPI EngGetPrinterData(HANDLE printer, LPWSTR valueName, LPDWORD type, LPBYTE data,
                                                 DWORD size, LPDWORD needed) {
  spooler::OpenPrinter* open = spooler::FromHandle(printer);
  if (!open || !valueName) return ERROR_INVALID_HANDLE;
  auto value = spooler::GetData(open->printer, WideToUtf8(std::u16string_view(valueName, WideLength(valueName))));
  if (!value) return ERROR_FILE_NOT_FOUND;
  // Size and type are reported before the buffer is checked, so a caller can probe with a null
  // buffer. For a value of 12 bytes, a first call with size 0 sets needed to 12 and returns
  // ERROR_MORE_DATA; a second call with 12 bytes copies it.
  if (needed) *needed = DWORD(value->data.size());
  if (type) *type = value->type;
  if (!data || size < value->data.size()) return ERROR_MORE_DATA;
  // The test avoids a memcpy from the possibly null data pointer of an empty vector.
  if (!value->data.empty()) memcpy(data, value->data.data(), value->data.size());
  return ERROR_SUCCESS;
}

extern "C" ZB_API BOOL WINAPI EngGetPrinter(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  spooler::OpenPrinter* open = spooler::FromHandle(printer);
  if (!open) {
    EngSetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Only level 2 is served, since the packing below builds a PRINTER_INFO_2W record.
  if (level != 2) {
    EngSetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  auto info = spooler::FindPrinter(open->printer);
  if (!info) {
    EngSetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  if (!spooler::PackPrinterInfo2W(*info, buffer, size, needed)) {
    EngSetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  return TRUE;
}

// Writes are taken whole or not at all: written is either 0 or size.
extern "C" ZB_API BOOL WINAPI EngWritePrinter(HANDLE printer, LPVOID data, DWORD size, LPDWORD written) {
  if (written) *written = 0;
  {
    std::lock_guard<std::mutex> lock(ObjectMutex());
    // The null printer is tested before the handle, so these writes succeed and are counted
    // whatever the handle or data pointer is.
    if (g_nullPrinter) {
      g_nullPrinterBytes += size;
      if (written) *written = size;
      return TRUE;
    }
  }
  spooler::OpenPrinter* open = spooler::FromHandle(printer);
  // The handle must belong to a printer with a job already started. A null data pointer is
  // accepted only with size 0.
  if (!open || !open->jobId || (size && !data)) {
    EngSetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  {
    std::lock_guard<std::mutex> lock(ObjectMutex());
    if (g_writeLimit >= 0) {
      // A write that exceeds the remainder uses up the whole limit, so later non-empty writes fail
      // too. With a limit of 100, a write of 60 leaves 40, a write of 50 fails and sets 0, and
      // then even 10 bytes fail.
      if (int64_t(size) > g_writeLimit) {
        g_writeLimit = 0;
        EngSetLastError(ERROR_PRINT_CANCELLED);
        return FALSE;
      }
      g_writeLimit -= size;
    }
  }
  if (!spooler::AppendJob(open->jobId, data, size)) {
    EngSetLastError(ERROR_CAN_NOT_COMPLETE);
    return FALSE;
  }
  if (written) *written = size;
  return TRUE;
}

// Makes a surface without pixel storage, described by the driver's own dhsurf. The engine hands
// that value back but does not own what it stands for.
extern "C" ZB_API HSURF WINAPI EngCreateDeviceSurface(DHSURF deviceSurface, SIZEL size, ULONG format) {
  if (size.cx <= 0 || size.cy <= 0 || !BitsPerPixel(format)) return nullptr;
  auto* s = new Surface;
  s->isDevice = true;
  s->so.dhsurf = deviceSurface;
  s->so.hsurf = reinterpret_cast<HSURF>(s);
  s->so.sizlBitmap = size;
  s->so.iBitmapFormat = format;
  s->so.iType = STYPE_DEVICE;
  s->so.iUniq = g_surfaceUniq++;
  Track(s);
  return reinterpret_cast<HSURF>(s);
}

extern "C" ZB_API HBITMAP WINAPI EngCreateBitmap(SIZEL size, LONG stride, ULONG format, FLONG flags, PVOID bits) {
  ULONG bpp = BitsPerPixel(format);
  if (size.cx <= 0 || size.cy <= 0 || !bpp) return nullptr;
  // Default rows are rounded up to 32 bits, while an explicit stride need only hold the pixels.
  // For 5 pixels at 24 bits the default is 16 bytes, (120 + 31) / 32 * 4, and a stride of 15 is
  // the least accepted.
  uint64_t minStride = ((uint64_t(size.cx) * bpp + 31) / 32) * 4;
  // Only the size of the stride counts; row direction comes from BMF_TOPDOWN, so a stride of -16
  // means the same as 16.
  uint64_t rowBytes = stride ? uint64_t(stride < 0 ? -int64_t(stride) : stride) : minStride;
  if (rowBytes < (uint64_t(size.cx) * bpp + 7) / 8) return nullptr;
  uint64_t total = rowBytes * uint64_t(size.cy);
  // Limits a bitmap to 1 GB, which also keeps the total within cjBits and the row size within
  // lDelta.
  if (total > 0x40000000u) return nullptr;
  auto* s = new Surface;
  // The surface owns the buffer only when it allocates it here. Bits passed by the caller are
  // neither cleared nor freed and must outlive the surface. With BMF_NOZEROINIT the new buffer is
  // filled with 0xCD, so it does not read as zero.
  if (!bits) {
    s->ownBits.assign(size_t(total), (flags & BMF_NOZEROINIT) ? 0xCD : 0);
    bits = s->ownBits.data();
  }
  s->so.hsurf = reinterpret_cast<HSURF>(s);
  s->so.sizlBitmap = size;
  s->so.cjBits = ULONG(total);
  s->so.pvBits = bits;
  s->so.iBitmapFormat = format;
  s->so.iType = STYPE_BITMAP;
  s->so.iUniq = g_surfaceUniq++;
  if (flags & BMF_TOPDOWN) {
    s->so.pvScan0 = bits;
    s->so.lDelta = LONG(rowBytes);
  } else {
    // A bottom-up bitmap has its top row last in memory. With 3 rows of 16 bytes, pvScan0 is bits
    // + 32 and lDelta is -16, so row 2 lands on bits + 0 and pvScan0 + y * lDelta works for both
    // directions.
    s->so.pvScan0 = static_cast<BYTE*>(bits) + rowBytes * (size.cy - 1);
    s->so.lDelta = -LONG(rowBytes);
  }
  s->so.fjBitmap = USHORT(flags & BMF_TOPDOWN);
  Track(s);
  return reinterpret_cast<HBITMAP>(s);
}

extern "C" ZB_API BOOL WINAPI EngAssociateSurface(HSURF handle, HDEV device, FLONG hooks) {
  Surface* s = Lookup<Surface>(handle, kSurfaceMagic);
  Device* d = Lookup<Device>(device, kDeviceMagic);
  if (!s || !d) return FALSE;
  s->device = device;
  s->so.hdev = device;
  // The driver's device record is copied at this moment, so BindDeviceRecord has to come first; a
  // later bind does not reach surfaces already associated.
  s->so.dhpdev = d->pdev;
  s->hooks = hooks;
  return TRUE;
}

extern "C" ZB_API BOOL WINAPI EngMarkBandingSurface(HSURF handle) {
  Surface* s = Lookup<Surface>(handle, kSurfaceMagic);
  if (!s) return FALSE;
  s->banding = true;
  return TRUE;
}

// Hands out the SURFOBJ embedded in the Surface without counting locks. It is valid until
// EngDeleteSurface, whether or not it was unlocked.
extern "C" ZB_API SURFOBJ* WINAPI EngLockSurface(HSURF handle) {
  Surface* s = Lookup<Surface>(handle, kSurfaceMagic);
  return s ? &s->so : nullptr;
}

extern "C" ZB_API void WINAPI EngUnlockSurface(SURFOBJ*) {}

extern "C" ZB_API BOOL WINAPI EngDeleteSurface(HSURF handle) {
  Surface* s = Lookup<Surface>(handle, kSurfaceMagic);
  if (!s) return FALSE;
  Untrack(s);
  delete s;
  return TRUE;
}

extern "C" ZB_API BOOL WINAPI EngEraseSurface(SURFOBJ* so, RECTL* rect, ULONG color) {
  Surface* s = SurfaceOf(so);
  if (!s || !rect) return FALSE;
  if (s->isDevice || !so->pvScan0) return TRUE;  // nothing is stored for a device surface
  // Clipping to the bitmap keeps the writes below inside its rows; a rectangle wholly outside
  // leaves the loops with nothing to do.
  LONG left = std::max<LONG>(rect->left, 0), top = std::max<LONG>(rect->top, 0);
  LONG right = std::min<LONG>(rect->right, so->sizlBitmap.cx), bottom = std::min<LONG>(rect->bottom, so->sizlBitmap.cy);
  ULONG bpp = BitsPerPixel(so->iBitmapFormat);
  // 24 and 32 bits follow the surface's palette: red first for an RGB palette.
  if ((bpp == 24 || bpp == 32) && !ColorsOf(so).rgbOrder)
    color = (color & 0xFF000000) | (color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF);
  for (LONG y = top; y < bottom; ++y) {
    BYTE* row = static_cast<BYTE*>(so->pvScan0) + int64_t(y) * so->lDelta;
    for (LONG x = left; x < right; ++x) {
      switch (bpp) {
        case 1: {
          // The leftmost pixel is the high bit of its byte. For x = 10 this is byte 1 with mask
          // 0x20.
          BYTE mask = BYTE(0x80 >> (x & 7));
          row[x / 8] = (color & 1) ? (row[x / 8] | mask) : (row[x / 8] & ~mask);
          break;
        }
        case 8: row[x] = BYTE(color); break;
        case 24:
          row[3 * x] = BYTE(color);
          row[3 * x + 1] = BYTE(color >> 8);
          row[3 * x + 2] = BYTE(color >> 16);
          break;
        case 32: memcpy(row + 4 * x, &color, 4); break;
        // Depths of 4 and 16 bits are not painted and fail at the first pixel inside the clipped
        // rectangle.
        default: return FALSE;
      }
    }
  }
  return TRUE;
}

// Colours are copied for PAL_INDEXED only. Other modes are recorded with an empty table, which
// ColorsOf uses for byte order alone.
extern "C" ZB_API HPALETTE WINAPI EngCreatePalette(ULONG mode, ULONG colorCount, ULONG* colors, FLONG, FLONG, FLONG) {
  if (mode == PAL_INDEXED && (colorCount == 0 || !colors)) return nullptr;
  auto* p = new Palette;
  p->mode = mode;
  if (mode == PAL_INDEXED) p->colors.assign(colors, colors + colorCount);
  Track(p);
  return reinterpret_cast<HPALETTE>(p);
}

extern "C" ZB_API BOOL WINAPI EngDeletePalette(HPALETTE handle) {
  Palette* p = Lookup<Palette>(handle, kPaletteMagic);
  if (!p) return FALSE;
  Untrack(p);
  delete p;
  return TRUE;
}

extern "C" ZB_API FD_GLYPHSET* WINAPI EngComputeGlyphSet(INT codePage, INT first, INT count) {
  // Character codes are single bytes, so the range must stay within 0 to 255: first 32 with count
  // 224 just fits.
  if (count <= 0 || first < 0 || first + count > 256) return nullptr;
  UINT cp = codePage == 0 ? ActiveCodePage() : UINT(codePage);
  // Unicode of each character code; codes that do not convert are left out.
  std::vector<std::pair<char16_t, ULONG>> map;
  for (INT c = first; c < first + count; ++c) {
    std::u16string wide;
    char byte = char(c);
    // Keeps a code only if it converts to exactly one UTF-16 unit, since a run is described by
    // 16-bit characters.
    if (DecodeCodePage(cp, std::string_view(&byte, 1), wide) && wide.size() == 1) map.push_back({wide[0], ULONG(c)});
  }
  // Sorting by character brings neighbours together, which the run search below depends on.
  std::sort(map.begin(), map.end());
  std::vector<std::pair<size_t, size_t>> runs;  // start index, length
  for (size_t i = 0; i < map.size(); ++i) {
    // Grows the current run while characters are consecutive: A to Z gives one run of 26. The
    // length stops at 0xFFFF because cGlyphs is a USHORT.
    if (!runs.empty() && map[i].first == map[i - 1].first + 1 && runs.back().second < 0xFFFF)
      ++runs.back().second;
    else if (i == 0 || map[i].first != map[i - 1].first)
      runs.push_back({i, 1});
  }
  // The set is one block: fixed header, runs, then the glyph handles. The phg pointers lead into
  // the same block, so it cannot be moved by a plain copy, and freeing the block frees everything.
  size_t header = offsetof(FD_GLYPHSET, awcrun) + runs.size() * sizeof(WCRUN);
  size_t total = header + map.size() * sizeof(ULONG);
  auto* set = static_cast<FD_GLYPHSET*>(EngAllocMem(FL_ZERO_MEMORY, ULONG(total), MakeTag("Engg")));
  if (!set) return nullptr;
  set->cjThis = ULONG(total);
  set->flAccel = 0;
  set->cGlyphsSupported = ULONG(map.size());
  set->cRuns = ULONG(runs.size());
  auto* glyphs = reinterpret_cast<ULONG*>(reinterpret_cast<BYTE*>(set) + header);
  for (size_t r = 0; r < runs.size(); ++r) {
    set->awcrun[r].wcLow = map[runs[r].first].first;
    set->awcrun[r].cGlyphs = USHORT(runs[r].second);
    set->awcrun[r].phg = glyphs + runs[r].first;
  }
  // The glyph handle of a character is its code in the code page, not its Unicode value.
  for (size_t i = 0; i < map.size(); ++i) glyphs[i] = map[i].second;
  return set;
}
