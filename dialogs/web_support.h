// Whether the web-access page may be offered for a printer's manufacturer: the
// manufacturer's key under HKLM "SOFTWARE\Zembrik\Web_Access\" says "1" in IsSupported,
// and the web-address library's configuration file it names does not switch it off.
#pragma once

#include <win/base.h>

inline constexpr char16_t kOtherManufacturer[] = u"Other OEMs";  // when the printer names none that can be read
inline constexpr char16_t kOwnManufacturer[] = u"Zembrik";       // for an empty name

inline constexpr DWORD kManufacturerChars = 12;  // the value's 24 bytes

// The printer's "Manufacturer": "Other OEMs" when it cannot be read (missing, or longer
// than its 24 bytes), "Zembrik" when it is empty. A value of exactly 24 bytes has no
// terminator of its own, so the name ends at the bytes read.
void ReadPrinterManufacturer(HANDLE printer, WCHAR (&name)[kManufacturerChars + 1]);

bool IsWebSupported(const WCHAR* manufacturer);
