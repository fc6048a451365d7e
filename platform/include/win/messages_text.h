// The system's texts for its error codes (FormatMessage from the system table).
#pragma once

#include <win/base.h>

#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_STRING 0x00000400
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FF
#define ERROR_MR_MID_NOT_FOUND 317
#define LANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define MAKELANGID(p, s) ((WORD(s) << 10) | WORD(p))

extern "C" {
// FORMAT_MESSAGE_FROM_SYSTEM only: the text of error `messageId` (ended by CR LF, as the
// system's table keeps it) into `buffer` of `size` characters, or, with
// FORMAT_MESSAGE_ALLOCATE_BUFFER, into a LocalAlloc block whose address is written where
// `buffer` points (at least `size` characters). Inserts are never expanded. The length
// without the terminator; 0 with ERROR_MR_MID_NOT_FOUND for an unknown code,
// ERROR_INSUFFICIENT_BUFFER for a buffer too small, ERROR_INVALID_PARAMETER for any other
// source.
ZB_API DWORD WINAPI FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer,
                                   DWORD size, void* arguments);
ZB_API DWORD WINAPI FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPWSTR buffer,
                                   DWORD size, void* arguments);
}
