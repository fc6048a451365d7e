// What the shell folders stand-in shows tests: the blocks of the shell's allocator that
// this process has not freed (item lists among them).
#pragma once

#include <win/base.h>

namespace standin::shell {

ZB_API int LiveShellBlocks();

}  // namespace standin::shell
