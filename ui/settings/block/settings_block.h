// The settings block of a property sheet: built from the sheet's settings record and the
// model's DcdSupportList, which says which settings the model has and in which order;
// brought up to date after the sheet's record changed; applied back to a settings
// record. The layouts are in common/settings_block.h, the rules per setting in
// setting_table.h. The model's resources are those of the interface library's module.
#pragma once

#include <common/devmode.h>
#include <common/settings_block.h>
#include <common/sheet_state.h>

inline constexpr WORD kSettingsBlockBuilt = 0;
inline constexpr WORD kSettingsBlockFailed = 0xFFFF;

// Sheet kinds.
inline constexpr WORD kDocumentSheet = 10;
inline constexpr WORD kPrinterSheet = 3;

// Builds the working and the saved block of `sheet` from its settings record (the model
// and the current values) and `defaults` (the default values), stores both with their
// size in the sheet and indexes them by setting id. The printer, the property-sheet
// callback's parameter, the sheet information, the sheet kind and the user-name flag
// are the sheet's and not used here. kSettingsBlockFailed, with no block kept, when the
// model's list cannot be read or memory is short.
WORD BuildSettingsBlock(SheetState* sheet, const DriverDevmode& defaults, HANDLE printer, LPARAM callbackParam,
                        void* sheetInfo, WORD sheetKind, DWORD userNameFlag);

// Writes the current value of every record that its setting applies into `devmode`, then
// stamps pdPublicCrc. The walk stops at the size the block's sheet keeps.
void ApplySettingsBlock(const SettingsBlockHeader* block, DriverDevmode* devmode);

// The same for `size` bytes of a block that has been checked (CheckOutsideBlock).
void ApplySettingRecords(const SettingsBlockHeader* block, DWORD size, DriverDevmode* devmode);

// Brings the current values and the choice lists of the records up to date from
// `devmode` (after a profile or the defaults were loaded into the sheet's record); the
// defaults stay, and so do the installed configuration and the model's read-only words.
void UpdateSettingsBlock(SettingsBlockHeader* block, const DriverDevmode* devmode, SheetState* sheet);

// Frees the sheet's two blocks and clears its block fields and index tables.
void FreeSettingsBlocks(SheetState* sheet);
