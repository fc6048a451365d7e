// The user's country and the system's ANSI code page, as the defaults need them.
#pragma once

#include <ui/settings/dbcs_code_page.h>
#include <win/base.h>
#include <win/kernel.h>

// Exported for the dialog library: 1 when the user's country uses Letter paper (country
// codes 1, 2, 50 to 59 except 52 and 55, 500 to 599), else 0.
extern "C" ZB_API int WINAPI isUSA();


// The character set of the user's country: 128 for 81, 129 for 82, else 0.
BYTE GetCountryCharset();
