// The user's country and the system's ANSI code page, as the defaults need them.
#pragma once

#include <win/base.h>
#include <win/kernel.h>

// Exported for the dialog library: 1 when the user's country uses Letter paper (country
// codes 1, 2, 50 to 59 except 52 and 55, 500 to 599), else 0.
extern "C" ZB_API int WINAPI isUSA();

// The ANSI code page when it is a double-byte one (932, 936, 949, 950), else 0. Inline:
// the dialog library builds it too.
inline UINT GetDbcsCodePage() {
  UINT cp = LOWORD(GetACP());
  return (cp == 932 || cp == 936 || cp == 949 || cp == 950) ? cp : 0;
}

// The character set of the user's country: 128 for 81, 129 for 82, else 0.
BYTE GetCountryCharset();
