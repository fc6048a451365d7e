// Small services of the output code: rectangle intersection, text conversion in the
// system's ANSI code page, and the engine's printer information and printer data.
#pragma once

#include <win/engine.h>

// a := the rectangle of the larger top and left and the smaller right and bottom of a and
// b; no emptiness test.
void IntersectRectInPlace(RECTL* a, const RECTL* b);
// out := the intersection of a and b; all zero when they do not overlap (touching edges
// count as overlap).
void IntersectRects(RECTL* out, const RECTL* a, const RECTL* b);

// ANSI text to at most n wide characters (n <= 0: the source length plus 1), always
// terminated.
void AnsiToUnicode(WCHAR* destination, const char* source, int n);
// Wide text to at most n bytes of ANSI text, always terminated; a double-byte character
// that does not fit is left out whole.
void UnicodeToAnsi(char* destination, const WCHAR* source, int n);
// Copies at most n - 1 wide characters up to the source's NUL and zeroes the rest of the n.
void CopyWideString(WCHAR* destination, const WCHAR* source, int n);

// The engine's printer information call as it is.
BOOL GetPrinterInfo(HANDLE printer, DWORD level, BYTE* buffer, DWORD size, DWORD* needed);
// The printer information of a level in a pool block the caller frees; null on failure.
BYTE* GetPrinterInfoAlloc(HANDLE printer, DWORD level);
// The engine's printer data call as it is (0 on success). Every printer data value the
// driver reads goes through it.
DWORD ReadPrinterData(HANDLE printer, LPWSTR name, DWORD* type, BYTE* buffer, DWORD size, DWORD* needed);
