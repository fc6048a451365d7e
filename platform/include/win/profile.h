// Profile (INI) files. A file name without a full path names a file of the Windows
// folder. Section and key names match without regard to case.
#pragma once

#include <win/base.h>

extern "C" {
// With a null section: the section names; with a null key: the section's keys; each
// name ended by a zero and the list by another. A value or default that does not fit is
// cut to size - 1 characters (a list to size - 2) and the result is that count.
ZB_API DWORD WINAPI GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                                             DWORD size, LPCSTR fileName);
ZB_API UINT WINAPI GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);
// A null key deletes the section, a null value deletes the key. The file is created when
// it does not exist.
ZB_API BOOL WINAPI WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
}
