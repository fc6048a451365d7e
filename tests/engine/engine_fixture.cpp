/*
 * Gives engine tests a device whose driver functions note what they were called with. SetUp binds
 * the table of those functions to a new device, the engine calls them while a test draws, and they
 * append to one shared record that the test reads or adjusts through Calls(). Surfaces made by the
 * helpers are collected and deleted in TearDown. TearDown then compares the count of live engine
 * objects with the one taken at the start, so a test must delete its own brushes, fonts, paths and
 * clips.
 */
#include "engine_fixture.h"

#include <cstdlib>
#include <cstring>

using namespace standin::engine;

namespace zbtest {
namespace {

DriverCalls g_calls;
const DHPDEV kPdev = reinterpret_cast<DHPDEV>(uintptr_t(0x5EED));

BOOL WINAPI TestRealizeBrush(BRUSHOBJ* brush, SURFOBJ*, SURFOBJ* pattern, SURFOBJ*, XLATEOBJ* xlate, ULONG hatch) {
  DriverCalls::Realize r;
  r.hatch = hatch;
  if (pattern) {
    r.pattern = true;
    r.patternSize = pattern->sizlBitmap;
    r.patternFormat = pattern->iBitmapFormat;
    // Only the first byte of each row is kept, which holds a whole row when the pattern is 8
    // pixels wide.
    if (pattern->iBitmapFormat == BMF_1BPP)
      for (LONG y = 0; y < pattern->sizlBitmap.cy; ++y)
        r.patternBits.push_back(static_cast<BYTE*>(pattern->pvScan0)[y * pattern->lDelta]);
  }
  if (xlate)
    for (ULONG i = 0; i < 2; ++i) r.xlate.push_back(XLATEOBJ_iXlate(xlate, i));
  g_calls.realize.push_back(r);
  // The first 4 of the 16 bytes carry the hatch index, so a test can recognise this realization in
  // the brush.
  void* block = BRUSHOBJ_pvAllocRbrush(brush, 16);
  if (block) memcpy(block, &hatch, 4);
  return g_calls.realizeResult;
}

ULONG WINAPI TestDitherColor(DHPDEV, ULONG, ULONG color, ULONG* cell) {
  g_calls.dithered.push_back(color);
  // A checkerboard: bit set (white) where x + y is even.
  auto* bytes = reinterpret_cast<BYTE*>(cell);
  // 0xAA sets x = 0, 2, 4 and so on in even rows, 0x55 sets the odd ones in odd rows; 32 rows of 4
  // bytes make a 128-byte cell.
  for (int y = 0; y < 32; ++y)
    for (int i = 0; i < 4; ++i) bytes[y * 4 + i] = (y & 1) ? 0x55 : 0xAA;
  return g_calls.ditherAnswer;
}

// A device surface has no bits to read here, so either side that is one is replaced by the backing
// bitmap, and the engine's own copy does the work between bitmaps.
BOOL WINAPI TestCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ*, XLATEOBJ*, RECTL* rect, POINTL* point) {
  g_calls.copies.push_back({*rect, *point});
  SURFOBJ* from = source->iType == STYPE_DEVICE ? g_calls.backing : source;
  SURFOBJ* to = target->iType == STYPE_DEVICE ? g_calls.backing : target;
  return EngCopyBits(to, from, nullptr, nullptr, rect, point);
}

const DRVFN kTable[] = {
    {INDEX_DrvRealizeBrush, reinterpret_cast<PFN>(reinterpret_cast<void*>(&TestRealizeBrush))},
    {INDEX_DrvDitherColor, reinterpret_cast<PFN>(reinterpret_cast<void*>(&TestDitherColor))},
    {INDEX_DrvCopyBits, reinterpret_cast<PFN>(reinterpret_cast<void*>(&TestCopyBits))},
};

}  // namespace

DriverCalls& Calls() { return g_calls; }

void EngineTest::SetUp() {
  MachineTest::SetUp();
  g_calls = DriverCalls{};
  // Taken before the device and palettes exist, because TearDown counts again after deleting them.
  baselineObjects_ = LiveDrawingObjects();
  device_ = CreateDeviceHandle(u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\TEST.DLL");
  BindDeviceRecord(device_, kPdev);
  BindDriverFunctions(device_, kTable, 3);
  ULONG mono[2] = {0x000000, 0xFFFFFF};
  monoPalette_ = EngCreatePalette(PAL_INDEXED, 2, mono, 0, 0, 0);
  rgbPalette_ = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
  UseMonoDevice(true);
}

void EngineTest::UseMonoDevice(bool mono) {
  GDIINFO gdi{};
  // One style unit of a styled cosmetic line is 3 / 1 = 3 pixels long in both directions.
  gdi.xStyleStep = gdi.yStyleStep = 1;
  gdi.denStyleStep = 3;
  DEVINFO dev{};
  dev.hpalDefault = mono ? monoPalette_ : rgbPalette_;
  dev.iDitherFormat = mono ? BMF_1BPP : BMF_24BPP;
  BindDeviceInfo(device_, gdi, dev);
}

void EngineTest::TearDown() {
  for (HSURF s : surfaces_) EngDeleteSurface(s);
  EngDeletePalette(monoPalette_);
  EngDeletePalette(rgbPalette_);
  DeleteDeviceHandle(device_);
  EXPECT_EQ(LiveDrawingObjects(), baselineObjects_) << "engine objects left alive";
  MachineTest::TearDown();
}

SURFOBJ* EngineTest::Bitmap(ULONG format, LONG width, LONG height, bool topDown) {
  HSURF s = EngCreateBitmap(SIZEL{width, height}, 0, format, topDown ? BMF_TOPDOWN : 0, nullptr);
  surfaces_.push_back(s);
  return EngLockSurface(s);
}

SURFOBJ* EngineTest::DeviceBitmap(ULONG format, LONG width, LONG height) {
  SURFOBJ* so = Bitmap(format, width, height);
  EngAssociateSurface(so->hsurf, device_, 0);
  return so;
}

SURFOBJ* EngineTest::DeviceSurface(LONG width, LONG height, bool copyHook) {
  HSURF s = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(uintptr_t(0xD5)), SIZEL{width, height}, BMF_24BPP);
  surfaces_.push_back(s);
  EngAssociateSurface(s, device_, copyHook ? HOOK_COPYBITS | HOOK_BITBLT : HOOK_BITBLT);
  return EngLockSurface(s);
}

void EngineTest::Fill(SURFOBJ* so, ULONG value) {
  RECTL all{0, 0, so->sizlBitmap.cx, so->sizlBitmap.cy};
  EngEraseSurface(so, &all, value);
}

int64_t EngineTest::CountSet(SURFOBJ* so, ULONG value) {
  int64_t n = 0;
  for (LONG y = 0; y < so->sizlBitmap.cy; ++y)
    for (LONG x = 0; x < so->sizlBitmap.cx; ++x) n += Pixel(so, x, y) == value;
  return n;
}

void EngineTest::Picture(SURFOBJ* so, const std::string& name) {
  const char* dir = std::getenv("ZB_PNG_DIR");
  if (dir && *dir) {
    EXPECT_TRUE(SaveSurfaceAsPng(so, std::string(dir) + "/" + name + ".png"));
  }
}

}  // namespace zbtest
