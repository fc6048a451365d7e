// Files and libraries beside a module: tried in the module's folder, or by the name as
// given.
#pragma once

#include <win/base.h>
#include <win/openfile.h>

// Loads `name` from `module`'s folder when folder and name fit in 260 bytes and that load
// succeeds, else loads the name as given (the system's search). Null on failure.
HMODULE LoadModuleFolderLibrary(HMODULE module, const char* name);

// Opens `path` with OpenFile in `style` (OF_READ, OF_READWRITE, OF_CREATE|OF_READWRITE);
// when that fails, opens the path's last component in the interface library's folder,
// provided folder and name fit in 128 characters. Result the file handle (positive), or
// a value of 0 or less.
HFILE OpenModuleFolderFile(const char* path, UINT style);
