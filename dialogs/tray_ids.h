// GetTrayID: the language library's string id of a tray's name by its tray-name index.
#pragma once

#include <win/base.h>

inline constexpr WORD kTrayNameIndexes = 15;
ZB_EXPORT WORD WINAPI GetTrayID(WORD sourceCode);

// The string id of the first tray name, among tray indexes 0 to 13, whose text in the
// language library equals `text`; 0 when none does.
WORD FindTrayNameId(const char* text);
