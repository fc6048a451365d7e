// Whether the web-access page may be offered for a printer's manufacturer: the
// manufacturer's key under HKLM "SOFTWARE\Zembrik\Web_Access\" says "1" in IsSupported,
// and the web-address library's configuration file it names does not switch it off.
#pragma once

#include <win/base.h>

inline constexpr char16_t kOtherManufacturer[] = u"Other OEMs";  // when the printer names none that can be read
inline constexpr char16_t kOwnManufacturer[] = u"Zembrik";       // for an empty name

bool IsWebSupported(const WCHAR* manufacturer);
