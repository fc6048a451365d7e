// The choices of the resolution record (setting 50): the model's resolution table as it
// is offered for an output language and n-up layout, and which choice is current.
#pragma once

#include <common/devmode.h>
#include <common/settings_block.h>

// Fills `record` for the model of `devmode`: clears its indexes, its word at offset 10
// and its options; offers the model's five resolutions (with output language 5 only the
// 600-dpi ones that have an image-enhance level); the current index is the first choice
// equal to (`dpi`, `level`), the default index the first equal to the defaults record's
// (a zero-filled record when none is given, or `devmode` when that cannot be had). The
// flag byte is set for one page per sheet in PCL XL at 600 dpi with level 1, and then a
// first choice that is neither 1200 dpi nor of level 1 or 4 makes the current index 0.
void BuildResolutionOptions(HMODULE module, const DriverDevmode* devmode, const DriverDevmode* defaults,
                            ResolutionSetting* record, WORD dpi, WORD level, BYTE language, BYTE nupCode);

// The resolution a settings record asks for: dmPrintQuality, or for the symbolic
// qualities a slot of pdResolutions (-1 slot 3, -2 slot 2, -3 slot 1, -4 slot 0; any other
// negative value 0).
WORD RequestedResolution(const DriverDevmode& devmode);

// The builder's choices: the options as BuildResolutionOptions offers them, the current
// index from `devmode` and the default index from `defaults`, each the first choice of
// the record's resolution and image enhancement (an enhancement that no table entry
// has at that resolution counts as 0), 0 when none matches. The flag byte is kept.
void FillResolutionChoices(HMODULE module, const DriverDevmode& devmode, const DriverDevmode& defaults,
                           ResolutionSetting* record);
