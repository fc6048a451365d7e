// The IFIMETRICS block DrvQueryFont answers for a device face.
#pragma once

#include "driver/fonts/device_faces.h"

// A pool block (tag 'Dzpm') that the engine hands back through DrvFree; null when it
// cannot be allocated.
IFIMETRICS* BuildDeviceFontIfi(const DriverPdev* pdev, const DeviceFace& face);
