// TextRunInfo: what the printer-language text output decides once per DrvTextOut call
// and hands to every routine of the run (font selection, clipping, the glyph writers, the
// queued text of halftoned-tile pages, which keeps a copy per queued item).
#pragma once

#include <win/engine.h>

struct TextRunInfo {
  FLONG accel;          // the STROBJ's flAccel
  ULONG fontIndex;      // 1-based entry of the device-font table (device and substituted fonts)
  BOOL substituted;     // an engine TrueType font printed with a device font
  BOOL deviceFont;      // substituted, or the engine font is a device font
  ULONG reserved;       // 0
  ULONG simulatedBold;  // flFontType & FO_SIM_BOLD
};
static_assert(sizeof(TextRunInfo) == 24);
