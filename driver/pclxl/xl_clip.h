// The clip path the driver sets on a PCL XL page, cached in the device record: a
// rectangle clip by its bounds, a complex clip by its unique id, so that drawing calls
// under the same clip write it once.
#pragma once

#include "driver/pdev.h"

// Makes the clip the page's clip path: a rectangle as a rectangle path, a complex clip by
// its outline (its bounds in dots into `bounds` when given). 1 when a clip was set, 0 for
// no clip, a trivial one, or one whose outline cannot be had.
int SetXlClip(DriverPdev* pdev, CLIPOBJ* clip, RECTL* bounds);
// Forgets the clip path in force (SetClipToPage) unless `clip` is the same clip: a
// rectangle clip equal to the kept rectangle, or a clip of the kept kind whose unique id
// is the kept, non-zero one. A converted job always forgets it; null counts as no clip.
void ResetXlClip(DriverPdev* pdev, CLIPOBJ* clip);
