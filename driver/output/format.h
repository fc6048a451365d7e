// The driver's own text formatting: a small printf-style formatter with the conversions
// the printer languages need (and nothing locale-dependent), decimal conversions, the
// hundredths notation of PCL font sizes, and the width of an average character.
#pragma once

#include <win/base.h>

#include <cstdarg>
#include <cstddef>

// Formats into `buffer` (of `size` bytes, always terminated when size > 0) and returns the
// length written. Conversions: %d and %l signed decimal, %u unsigned decimal, %x and %X
// upper-case hexadecimal of at least two digits, %s a string, %c a character, %b "true" or
// "false", %f a signed 24.8 fixed-point number; any other character after '%' stands for
// itself (%% gives %). No widths, precisions or flags. Output that does not fit is cut.
int FormatString(char* buffer, size_t size, const char* format, ...);
int FormatStringV(char* buffer, size_t size, const char* format, va_list args);

// Decimal text of a value, terminated; the count of characters written ('-' included).
// Buffers of 12 bytes hold every value.
int ShortToDecimal(SHORT value, char* buffer);
int UShortToDecimal(WORD value, char* buffer);
int ULongToDecimal(ULONG value, char* buffer);
// Reverses the first `length` characters of a string in place.
void ReverseString(char* text, int length);

// value / 100, '.', value mod 100 (1205 -> "12.05", 1250 -> "12.50", 1200 -> "12.0"), for
// non-negative values; returns the length. A 16-byte buffer holds every value.
int FormatHundredths(ULONG value, char* buffer);

// Width in dots of an average character of a font drawn at `height` (hundredths of a
// point) at `resolution`; `emUnits` is the font's design units per em.
LONG CharWidthInDots(LONG averageWidth, LONG emUnits, LONG height, LONG resolution);

// Index of the first occurrence of a character in a string, -1 when it does not occur.
int FindCharInString(const char* text, char character);
