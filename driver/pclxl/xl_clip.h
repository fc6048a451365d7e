// The PCL XL clip the driver has set on the page, and its release.
#pragma once

#include "driver/pdev.h"

// Forgets the clip path in force on the PCL XL page: SetClipToPage when one is set, and
// the clip cache cleared. Nothing when no clip is in force.
void ResetXlClip(DriverPdev* pdev);
