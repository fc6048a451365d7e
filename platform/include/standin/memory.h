// Accounting of the user-mode memory blocks, for tests: how many global, local and heap
// blocks of this process are alive, and fault injection for the paths that handle a
// failed allocation.
#pragma once

#include <win/base.h>

#include <cstdint>

namespace standin::memory {

enum class Kind { Global, Local, Heap };

struct Usage {
  int64_t liveBlocks = 0;
  int64_t liveBytes = 0;
  int64_t totalAllocations = 0;
  // Heap blocks that were never freed one by one but went with HeapDestroy.
  int64_t freedByDestroy = 0;
};
ZB_API Usage UsageOf(Kind kind);
// Private heaps created and not destroyed (the process heap not counted).
ZB_API int64_t LiveHeaps();
// Live blocks of one heap.
ZB_API int64_t LiveBlocksIn(HANDLE heap);
// Makes the allocation (of any kind) that comes after `successes` more successful ones
// fail, and every later one while `sticky`; a negative count switches failures off.
ZB_API void FailAllocationAfter(int64_t successes, bool sticky = false);
// Bytes from `address` to the end of the live global, local or heap block that holds it,
// or -1 when it lies in none (memory the stand-in did not hand out). Lets a service check
// a caller's buffer against the size a record declares.
ZB_API int64_t BytesAvailableAt(const void* address);

}  // namespace standin::memory
