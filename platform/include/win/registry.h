// Registry functions of the user-mode platform over the machine's registry store. Key
// handles are kernel objects of kind "key"; the predefined roots are fixed values that
// need no opening and ignore closing; HKEY_CLASSES_ROOT is the machine's classes key,
// HKEY_LOCAL_MACHINE\SOFTWARE\Classes. Each key has a security descriptor of which the
// stand-in keeps the access list (DACL): a new key gets the default one.
#pragma once

#include <win/base.h>
#include <win/security.h>
#include <win/spooler_types.h>  // REG_* value types

typedef DWORD REGSAM;

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)0x80000002u)
#define HKEY_USERS ((HKEY)(ULONG_PTR)0x80000003u)
#define HKEY_CURRENT_CONFIG ((HKEY)(ULONG_PTR)0x80000005u)

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F

#define REG_OPTION_NON_VOLATILE 0
#define REG_CREATED_NEW_KEY 1
#define REG_OPENED_EXISTING_KEY 2

extern "C" {
ZB_API LONG WINAPI RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
ZB_API LONG WINAPI RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);
ZB_API LONG WINAPI RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                                   REGSAM access, SECURITY_ATTRIBUTES* attributes, PHKEY result,
                                   LPDWORD disposition);
ZB_API LONG WINAPI RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
                                   REGSAM access, SECURITY_ATTRIBUTES* attributes, PHKEY result,
                                   LPDWORD disposition);
ZB_API LONG WINAPI RegCloseKey(HKEY key);
// A null or empty name is the key's default value. With `data` null the size is reported;
// a buffer too small gives ERROR_MORE_DATA with the size needed. The ANSI forms convert
// text values (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) to and from the active code page.
ZB_API LONG WINAPI RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                    LPDWORD size);
ZB_API LONG WINAPI RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                    LPDWORD size);
ZB_API LONG WINAPI RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
ZB_API LONG WINAPI RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data,
                                  DWORD size);
ZB_API LONG WINAPI RegDeleteValueA(HKEY key, LPCSTR name);
ZB_API LONG WINAPI RegDeleteValueW(HKEY key, LPCWSTR name);
// Deletes a key that has no sub-keys (ERROR_ACCESS_DENIED otherwise).
ZB_API LONG WINAPI RegDeleteKeyA(HKEY key, LPCSTR subKey);
// `nameSize` is in characters: in, the buffer's size; out, the name's length.
ZB_API LONG WINAPI RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved,
                                 LPSTR keyClass, LPDWORD classSize, void* lastWriteTime);
ZB_API LONG WINAPI RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved,
                                 LPDWORD type, LPBYTE data, LPDWORD dataSize);
// The registry of a machine by name: a null or empty name is this machine, whose
// HKEY_LOCAL_MACHINE and HKEY_USERS this opens as new handles (to be closed); another
// root is ERROR_INVALID_HANDLE, another machine ERROR_BAD_NETPATH.
ZB_API LONG WINAPI RegConnectRegistryA(LPCSTR machineName, HKEY key, PHKEY result);
// Only DACL_SECURITY_INFORMATION is served (other parts: ERROR_INVALID_PARAMETER). The
// descriptor comes back self-relative; with a buffer smaller than `*size` (0 included)
// the answer is ERROR_INSUFFICIENT_BUFFER and `*size` the size needed.
ZB_API LONG WINAPI RegGetKeySecurity(HKEY key, SECURITY_INFORMATION information, PSECURITY_DESCRIPTOR descriptor,
                                     LPDWORD size);
// Takes the access list of a self-relative or absolute descriptor; a descriptor without
// SE_DACL_PRESENT, or with a null access list, leaves the key with no access list.
ZB_API LONG WINAPI RegSetKeySecurity(HKEY key, SECURITY_INFORMATION information, PSECURITY_DESCRIPTOR descriptor);
}
