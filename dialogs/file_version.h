// The versions of the driver family's files, as the About page shows them.
#pragma once

#include <win/base.h>

#include <cstddef>

// The version string `key` ("FileVersion") of the family's file `fileName`, looked for in
// the dialog library's folder, then the system folder, then the Windows folder: the first
// place where the file has version information answers, in the first language and code
// page its translation table names. 1 with the text copied (cut to `size` - 1 and ended),
// 0 when no place has it or the string is missing or empty.
int GetFamilyFileVersion(const char* fileName, const char* key, char* text, size_t size);
