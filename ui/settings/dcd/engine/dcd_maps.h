// Value maps of the driver-configuration data that several converters share: paper
// codes, paper-source codes, media codes, toner modes and installed states. Each is a
// DriverConfigValueMap of {device value, DCD value} pairs; the first pair that matches
// wins in both directions, so a map may give one DCD value to several device values.
#pragma once

#include <ui/settings/dcd/engine/dcd_items.h>

// Paper ids of the settings record and their DCD paper codes (37 pairs).
extern const DriverConfigValueMap kDcdPaperCodeMap;
// The paper id of a DCD paper code: the first pair's id when it is not 0, else 0.
WORD DcdPaperIdForCode(DWORD code);

// Source codes of the model's paper sources.
extern const DriverConfigValueMap kDcdSourceCodeMap;
// Media codes of the paper-type lists.
extern const DriverConfigValueMap kDcdMediaCodeMap;
// Toner saving (pdEconoMode) and the colour toner mode (pdColorEconoMode).
extern const DriverConfigValueMap kDcdTonerModeMap;
extern const DriverConfigValueMap kDcdColorTonerModeMap;
// Output bins and output-option ids: 0, 1, then k >= 2 as 0x80000000 + k - 1, up to 16.
extern const DriverConfigValueMap kDcdOutputIdMap;

// Installed states of trays and output options.
inline constexpr DWORD kDcdInstalledState = 15;
inline constexpr DWORD kDcdNotInstalledState = 16;
