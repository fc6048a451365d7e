// Version information of files: the version resource (type RT_VERSION, id 1) that a
// module file carries, read without loading the module, and the queries into it. The
// block is the platform's: a tree of {length, value length, type, key, value, children}
// nodes with a fixed-information record at the top, string tables per language and code
// page, and the translation list.
#pragma once

#include <win/base.h>

#define RT_VERSION 16
#define VS_VERSION_INFO 1
#define VS_FFI_SIGNATURE 0xFEEF04BDu
#define VS_FFI_STRUCVERSION 0x00010000u

#pragma pack(push, 4)
struct VS_FIXEDFILEINFO {
  DWORD dwSignature;
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);
#pragma pack(pop)

extern "C" {
// The size of buffer GetFileVersionInfo needs, 0 when the file is missing (2 or 3) or
// carries no version resource (ERROR_RESOURCE_TYPE_NOT_FOUND). `handle` is set to 0.
ZB_API DWORD WINAPI GetFileVersionInfoSizeA(LPCSTR fileName, LPDWORD handle);
// Copies the version information into `data`; `size` must be what
// GetFileVersionInfoSize answered (ERROR_INSUFFICIENT_BUFFER when it is smaller).
ZB_API BOOL WINAPI GetFileVersionInfoA(LPCSTR fileName, DWORD handle, DWORD size, LPVOID data);
// "\" gives the VS_FIXEDFILEINFO, "\VarFileInfo\Translation" the list of {language,
// code page} word pairs (`length` in bytes), "\StringFileInfo\<llllcccc>\<name>" a
// string converted to the active code page inside the block (`length` in characters,
// with the terminator). Keys are compared without regard to case.
ZB_API BOOL WINAPI VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* value, UINT* length);
}
