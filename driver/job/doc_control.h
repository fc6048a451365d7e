// Document control of the printer-language path: what the document start, the job
// header and the document end share.
#pragma once

#include "driver/pdev.h"

// Printer memory a document may spend on downloaded fonts must exceed this, or the
// document is refused.
inline constexpr DWORD kMinimumFreeMemory = 50000;

// "\eE"; the printer then has forgotten its pattern and symbol set.
void ResetPrinter(DriverPdev* pdev);
// At document start: no device font is in use and the font memory is not exhausted.
void ResetDeviceFontUse(DriverPdev* pdev);
// Printer memory held by resident device fonts (plus a fixed reserve), 0 when the
// record does not track printer memory.
DWORD ResidentFontMemory(DriverPdev* pdev);
// True for a held-job PIN the printer can take: one to four digits.
bool IsValidHoldPin(const char* pin, size_t size);
