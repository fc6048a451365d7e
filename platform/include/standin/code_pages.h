// The code pages installed on the simulated machine, which IsValidCodePage answers for.
// By default every code page the stand-in can convert is installed; tests narrow the set.
#pragma once

#include <win/base.h>

#include <vector>

namespace standin {

ZB_API void SetValidCodePages(const std::vector<UINT>& codePages);
// Back to every convertible code page.
ZB_API void ResetValidCodePages();
ZB_API bool IsValidCodePageOnMachine(UINT codePage);

}  // namespace standin
