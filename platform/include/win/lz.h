// The platform's LZ expansion library: files compressed in its own format (an 8-byte
// signature, the algorithm letter 'A', the lost last letter of the file name, the
// expanded size, then LZSS data over a 4096-byte window) are opened and expanded;
// any other file is copied as it is. Handles of compressed files are LZ_TABLE_BIAS and
// up; other handles are those of OpenFile.
#pragma once

#include <win/base.h>
#include <win/openfile.h>

#define LZ_TABLE_BIAS 0x400
#define MAX_LZ_FILES 16

#define LZERROR_BADINHANDLE (-1)
#define LZERROR_BADOUTHANDLE (-2)
#define LZERROR_READ (-3)  // also a source whose compressed data is not well formed
#define LZERROR_WRITE (-4)
#define LZERROR_GLOBALLOC (-5)
#define LZERROR_GLOBLOCK (-6)
#define LZERROR_BADVALUE (-7)
#define LZERROR_UNKNOWNALG (-8)

extern "C" {
// Opens through OpenFile with `style`; a file opened for reading that begins with the
// compressed signature gets an LZ handle. A file that cannot be opened answers the
// negative result of OpenFile.
ZB_API INT WINAPI LZOpenFileA(LPSTR fileName, OFSTRUCT* info, WORD style);
// Expands (or copies) the whole source into the destination, which must be a plain
// handle, and answers the number of bytes written, or an LZERROR code. A compressed
// source that ends early or whose data is not well formed gives LZERROR_READ; output
// stops at the expanded size its header records.
ZB_API LONG WINAPI LZCopy(INT source, INT destination);
ZB_API void WINAPI LZClose(INT file);
}
