// The interface library's exports over settings blocks: the refresh that the dialog
// library's pages call after a change, and the conversion of a block that a companion
// component of the driver family carries (the block of a journal) back into a settings
// record.
#pragma once

#include <common/devmode.h>
#include <common/settings_block.h>

// Propagates the changes marked in the working block of a sheet (the block's header
// names the sheet) and clears the marks. The second argument carries nothing.
extern "C" ZB_API void WINAPI RefreshProc(SettingsBlockHeader* block, LPARAM unused);

// The settings record of printer `printerName` with the settings of `block`: the model
// defaults with the block applied and the four paper formats filled. Result 1256 when
// `out` is null, 1 when the record was built, 0 for a block that is not whole and sound
// or a printer that cannot be opened or read. The first argument carries nothing.
extern "C" ZB_API LONG WINAPI ConvertTagListToDevmode(LPVOID unused, LPCWSTR printerName,
                                                      const SettingsBlockHeader* block, DriverDevmode* out);
