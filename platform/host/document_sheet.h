// The main job's way into a printer's document sheet without a window (document_sheet.cpp).
#pragma once

#include <common/callback_access.h>
#include <common/sheet_state.h>
#include <win/base.h>

#include <functional>
#include <string>

// Opens a document sheet of the printer through the interface library as the spooler
// does, hands its state (with the sheets' callback) to `use` and closes it again; false
// when the sheet cannot be had or `use` answers false.
bool WithDocumentSheet(HANDLE printer, const std::string& printerName,
                       const std::function<bool(SheetState*, PFN_CallBackAccess)>& use);
