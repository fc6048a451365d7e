// Fixtures of the engine tests: a fresh machine, engine bitmaps, a test device whose
// driver table records what the engine calls back, and pixel helpers.
#pragma once

#include "support/machine.h"

#include <standin/engine.h>
#include <win/engine.h>

#include <string>
#include <vector>

namespace zbtest {

// What the test device's driver functions were called with.
struct DriverCalls {
  struct Realize {
    ULONG hatch = 0;
    bool pattern = false;
    SIZEL patternSize{};
    ULONG patternFormat = 0;
    std::vector<ULONG> xlate;  // entries of the translation, by iXlate
    std::vector<BYTE> patternBits;  // rows of the 1-bit pattern
  };
  std::vector<Realize> realize;
  BOOL realizeResult = TRUE;
  std::vector<std::pair<RECTL, POINTL>> copies;  // target rectangle, source point
  ULONG ditherAnswer = DCR_DRIVER;
  std::vector<ULONG> dithered;
  // The device's pixels behind its device surface (24 bits, red first).
  SURFOBJ* backing = nullptr;
};

class EngineTest : public MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // An engine bitmap (top-down) owned by the fixture.
  SURFOBJ* Bitmap(ULONG format, LONG width, LONG height, bool topDown = true);
  // The same, associated with the test device (its palette: two entries or RGB).
  SURFOBJ* DeviceBitmap(ULONG format, LONG width, LONG height);
  // A device surface of the test device, hooked for copies unless told otherwise.
  SURFOBJ* DeviceSurface(LONG width, LONG height, bool copyHook = true);
  void UseMonoDevice(bool mono);

  static void Fill(SURFOBJ* so, ULONG value);
  static ULONG Pixel(SURFOBJ* so, LONG x, LONG y) { return standin::engine::ReadPixel(so, x, y); }
  static int64_t CountSet(SURFOBJ* so, ULONG value);
  // Saves a picture when ZB_PNG_DIR names a folder.
  static void Picture(SURFOBJ* so, const std::string& name);

  HDEV device_ = nullptr;
  HPALETTE monoPalette_ = nullptr;
  HPALETTE rgbPalette_ = nullptr;
  std::vector<HSURF> surfaces_;
  int64_t baselineObjects_ = 0;
};

DriverCalls& Calls();

inline POINTFIX Fx(double x, double y) { return POINTFIX{FIX(x * 16), FIX(y * 16)}; }

}  // namespace zbtest
