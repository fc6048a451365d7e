// The interface library's own module: its handle (for its resources and its folder) and
// the folder of its file.
#pragma once

#include <win/base.h>

// The handle recorded by the library's entry, else the module that holds this code.
HMODULE LibraryModule();
void SetLibraryModule(HMODULE module);

// Copies the folder of `module`'s file, cut after its last ':' or '\', into `folder`
// (ANSI, at most `size` bytes with the terminator, and the module name read with at most
// `nameLimit` characters). Result the folder's length, 0 when the name cannot be had or
// does not fit.
DWORD ModuleFolderA(HMODULE module, char* folder, DWORD size, DWORD nameLimit);
