// CallBackAccess: the numbered service entry that the dialog library's pages call with
// their SheetState (records in common/callback_access.h). It reaches the printer-data
// record tables, the spooler's forms, the model's papers, the commit of a sheet and a
// copy of the sheet's settings record, and the profiles. A state that fails its self test, an unknown
// operation or a request the operation cannot read does nothing.
#pragma once

#include <common/callback_access.h>
#include <common/sheet_state.h>
#include <win/base.h>

// 0, or for the profile operations 26 to 33 their result code (ui/front/profiles/).
extern "C" ZB_API DWORD WINAPI CallBackAccess(SheetState* sheet, WORD operation, void* in, void* out);

// Closes the watermark tables that operation 13 opened for `sheet` and that were not
// closed (their changes written back), when the sheet goes.
void CloseSheetTables(const SheetState* sheet);
