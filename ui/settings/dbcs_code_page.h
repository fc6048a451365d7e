// The double-byte code-page test. The dialog library builds it too (for its Font page).
#pragma once

#include <win/base.h>

// The ANSI code page when it is a double-byte one (932, 936, 949, 950), else 0.
UINT GetDbcsCodePage();
