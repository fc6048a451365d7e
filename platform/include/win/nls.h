// National-language services: the user's language and locale values.
#pragma once

#include <win/base.h>

typedef DWORD LCID;
typedef WORD LANGID;
typedef DWORD LCTYPE;

#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_ICOUNTRY 0x00000005
#define LOCALE_SISO639LANGNAME 0x00000059
#define LOCALE_SISO3166CTRYNAME 0x0000005A

// String comparison in the system's order: punctuation, then digits, then letters, each
// accented letter right after its base letter (the accent decides only between strings
// that are otherwise equal), lower case before upper case unless the case is ignored.
#define NORM_IGNORECASE 0x00000001
#define CSTR_LESS_THAN 1
#define CSTR_EQUAL 2
#define CSTR_GREATER_THAN 3

extern "C" {
ZB_API LANGID WINAPI GetUserDefaultLangID();
ZB_API LANGID WINAPI GetSystemDefaultLangID();
ZB_API LCID WINAPI GetUserDefaultLCID();
// Result: characters written including the terminator, or the size needed when `size`
// is 0; 0 on failure (last error 122 when the buffer is too small).
ZB_API int WINAPI GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR buffer, int size);
ZB_API int WINAPI GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR buffer, int size);

// ANSI strings in the system's code page; a length of -1 reads up to the NUL. Result one of
// the CSTR values, 0 (last error 87) for a null string or unknown flags.
ZB_API int WINAPI CompareStringA(LCID locale, DWORD flags, LPCSTR a, int lengthA, LPCSTR b, int lengthB);
ZB_API int WINAPI CompareStringW(LCID locale, DWORD flags, LPCWSTR a, int lengthA, LPCWSTR b, int lengthB);
// -1, 0 or 1: the two strings compared in the system's order.
ZB_API int WINAPI lstrcmpA(LPCSTR a, LPCSTR b);
ZB_API int WINAPI lstrcmpiA(LPCSTR a, LPCSTR b);
}
