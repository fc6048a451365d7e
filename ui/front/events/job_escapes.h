// The private escapes the document events send to the graphics driver through ExtEscape
// on the job's device context, and the offsets of the driver's device state they read.
#pragma once

#include <common/devmode.h>
#include <common/escapes.h>
#include <win/base.h>
#include <win/gdi.h>

// What the events read from the 2080-byte copy of the driver's device record (5012).
inline constexpr size_t kDeviceStateSize = 2080;
inline constexpr size_t kStateOutputBin = 280;    // BYTE
inline constexpr size_t kStatePageCounter = 686;  // WORD: 0 before the first page is done
inline constexpr size_t kStatePageSkip = 709;     // BYTE: the job's pages are skipped
inline constexpr size_t kStateFlags = 2060;       // DWORD

// QUERYESCSUPPORT for `code`: true when the driver answers it.
bool EscapeSupported(HDC dc, ULONG code);

// ExtEscape with the driver's answer as it comes.
int SendPrivateEscape(HDC dc, ULONG code, int inSize, const void* in, int outSize, void* out);

// The driver's device state (5012, not asked first); false when the escape fails.
bool ReadDeviceState(HDC dc, BYTE (&state)[kDeviceStateSize]);
WORD StatePageCounter(const BYTE (&state)[kDeviceStateSize]);
DWORD StateFlags(const BYTE (&state)[kDeviceStateSize]);

// The job's settings record as the driver keeps it (5013 read, not asked first), and its
// replacement (5013 write).
bool ReadJobDevmode(HDC dc, DriverDevmode* out);
bool WriteJobDevmode(HDC dc, const DriverDevmode& devmode);

// True when 5010 is supported and answers a non-zero DWORD: the driver records a journal
// and wants the context's font families.
bool DriverWantsFontList(HDC dc);
