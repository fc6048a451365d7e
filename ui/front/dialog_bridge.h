// The bridge to the dialog library ZBQRN4DU, loaded from the interface library's folder
// and reached by export name.
#pragma once

#include <win/base.h>

// The path of the dialog library: the interface library's folder and "ZBQRN4DU.DLL"; the
// selector (low byte of model word w38) chooses between two file names that are equal.
// False when the path does not fit `size` bytes.
bool GetDialogDllPath(char* path, DWORD size, BYTE selector);

// Loads the dialog library from that path. Null when the path cannot be formed or the
// load fails. The caller frees the handle.
HMODULE LoadDialogLibrary(BYTE selector);

// The dialog library's LoadXlatedString for `id` (a string id of the language library
// when `flag` is non-zero, else a driver string id). Result the number of characters
// copied, 0 when the handle is null or the export is missing.
int CallLoadXlatedString(HMODULE dialogs, DWORD flag, WORD id, char* buffer, WORD size);

// The dialog library's GetTrayID for a paper source's code: the language library's
// string id of the tray's name. 0 when the handle is null or the export is missing.
WORD CallGetTrayID(HMODULE dialogs, WORD sourceCode);

// The dialog library's LoadXlatedResource: the loaded resource of `type` for `id` (a
// resource id of the language library when `flag` is non-zero, else a driver id such as
// the instruction pictures 10000 to 10002), which the caller locks. Null when the handle
// is null, the export is missing or there is no such resource.
HGLOBAL CallLoadXlatedResource(HMODULE dialogs, DWORD flag, WORD id, DWORD type);

// The dialog library's GetSizeofXlatedResource for the same request: the resource's size
// in bytes, 0 as above.
DWORD CallGetSizeofXlatedResource(HMODULE dialogs, DWORD flag, WORD id, DWORD type);
