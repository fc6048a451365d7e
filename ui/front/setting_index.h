// The sheet's tables of setting records by id, one into the working and one into the
// saved settings block, through which the dialog library's pages find their settings.
#pragma once

#include <common/sheet_state.h>

// Fills settingIndex (savedSettingIndex) with the records of `block` after its header,
// walked as far as the sheet's block size: each record at its setting id, a later
// record replacing an earlier one; ids above 125 are not indexed, and an id without a
// record has a null entry.
void IndexWorkingSettings(SheetState* sheet, SettingsBlockHeader* block);
void IndexSavedSettings(SheetState* sheet, SettingsBlockHeader* block);
