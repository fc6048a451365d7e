// Queued text of halftoned-tile pages: the runs kept to be written as PCL5 text over each
// band (the lists are freed and replayed through device_fonts.h).
#pragma once

#include "driver/pdev.h"
#include "driver/text/text_run.h"

// TRUE when the run was queued; FALSE: the caller has the engine draw it into the band.
BOOL QueueDeviceText(DriverPdev* pdev, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                     BRUSHOBJ* fore, BRUSHOBJ* back, const TextRunInfo* run);
