// The test for the maker's name at the start of a driver name, shared by the interface
// and dialog libraries (the uninstall log's product, the option pages' rules).
#pragma once

// 1 when the first seven characters of `text` are "Zembrik" in any letter case, else 0.
// The buffer, which must hold at least 8 bytes, is cut after those seven characters in
// place; callers pass a scratch copy.
int HasMakerNamePrefix(char* text);
