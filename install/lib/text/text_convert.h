// Conversions between CStdStr, ANSI texts in the active code page and UTF-16 texts, for
// the places where the install support library hands texts to the system. Each
// allocated result holds a terminator and is released by the caller with delete[].
#pragma once

#include <win/base.h>

#include "install/lib/text/std_str.h"

// Null when the text is null or the system conversion fails. An empty text gives an
// allocated empty text.
char* WideToAnsi(const WCHAR* text);
WCHAR* AnsiToWide(const char* text);
// A writable copy of the string's text.
char* AllocCString(const CStdStr& text);
WCHAR* AllocWideString(const CStdStr& text);
// Empty when the text is null or does not convert.
CStdStr WideToStr(const WCHAR* text);
CStdStr AnsiToStr(const char* text);
