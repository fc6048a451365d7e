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

extern "C" {
ZB_API LANGID WINAPI GetUserDefaultLangID();
ZB_API LANGID WINAPI GetSystemDefaultLangID();
ZB_API LCID WINAPI GetUserDefaultLCID();
// Result: characters written including the terminator, or the size needed when `size`
// is 0; 0 on failure (last error 122 when the buffer is too small).
ZB_API int WINAPI GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR buffer, int size);
ZB_API int WINAPI GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR buffer, int size);
}
