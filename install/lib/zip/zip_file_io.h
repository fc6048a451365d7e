// The file functions minizip reads an archive through: the platform's own file calls, so
// that an archive is named by a path of the machine.
#pragma once

#include <minizip/ioapi.h>

// Read-only functions: an archive is opened for reading with read sharing.
void FillPlatformFileFunctions(zlib_filefunc64_def& functions);
