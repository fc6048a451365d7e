// Copy of an ANSI string into a fixed-width field, shared by the interface library and
// the graphics driver.
#pragma once

#include <win/base.h>

// Copies characters of `source` until its terminating zero or until `fieldSize`
// characters are copied; when the source ends first, the rest of the field is filled
// with zeros. A source of `fieldSize` or more characters fills the field without a
// terminator. Result: the number of characters copied.
WORD CopyPaddedString(char* destination, const char* source, SHORT fieldSize);
