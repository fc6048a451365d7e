// Overlays stored in the printer and run on the page (PCL macros, or PCL XL streams run
// inside a saved graphics state with the origin at the paper's corner), and the known
// graphics state that the page returns to around them.
#pragma once

#include "driver/pdev.h"

inline constexpr int kAtPageStart = 1;
inline constexpr int kAtPageEnd = 0;

// The page overlay due at this timing (1 page start, 0 page end), by the page's parity.
void PlayPageOverlay(DriverPdev* pdev, int timing);
// The custom form's front or back overlay due at this timing.
void PlayFormOverlay(DriverPdev* pdev, int timing);
// PCL XL. on: the default graphics state, and the origin moved to the paper's corner;
// off: the origin moved back to the printable area's corner.
void SetOverlayOrigin(DriverPdev* pdev, bool on);
// PCL XL: the default graphics state, written where the caches say it differs.
void SetXlDefaultState(DriverPdev* pdev);
// After an overlay: PCL XL writes the whole default graphics state; PCL forgets what the
// print model knew of the printer.
void ResetStateAfterOverlay(DriverPdev* pdev);
// The text-state caches after an overlay or a default state: nothing is selected.
void ForgetTextState(DriverPdev* pdev);
