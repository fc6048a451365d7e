// Global, local and heap memory blocks, with per-kind accounting for the tests.
//
// A fixed block's handle is its address. A movable block's handle is a separate small
// record (registered here) whose memory is reached with Lock, which counts its locks.
// A re-allocation that may move a block always moves it, so that an address kept across
// it is caught (by the sanitizers) rather than working by luck; one that may not move it
// (a locked movable block or a fixed one, unless GMEM_MOVEABLE is given) shrinks in place
// and cannot grow. Heaps own their blocks: HeapDestroy frees what is left.
#include <standin/memory.h>
#include <standin/system.h>
#include <win/memory.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

using namespace standin;
using standin::memory::Kind;

namespace {

struct Block {
  Kind kind;
  bool movable;
  SIZE_T size;
  int locks = 0;
  BYTE* data;
  HANDLE heap = nullptr;
};

struct Heap {
  std::set<BYTE*> blocks;
};

std::mutex g_mutex;
std::map<BYTE*, Block*> g_byData;   // memory address -> block
std::set<Block*> g_movableHandles;  // handles of movable blocks
std::set<Heap*> g_heaps;
Heap g_processHeap;
memory::Usage g_usage[3];
int64_t g_failAfter = -1;
bool g_failSticky = false;

memory::Usage& UsageRef(Kind kind) { return g_usage[int(kind)]; }

// Decides under the lock whether this allocation is made to fail.
bool ShouldFail() {
  if (g_failAfter < 0) return false;
  if (g_failAfter == 0) {
    if (!g_failSticky) g_failAfter = -1;
    return true;
  }
  --g_failAfter;
  return false;
}

BYTE* RawAlloc(SIZE_T size, bool zero) {
  // Zero-sized blocks still get distinct addresses.
  return static_cast<BYTE*>(zero ? calloc(1, size ? size : 1) : malloc(size ? size : 1));
}

Block* NewBlock(Kind kind, bool movable, SIZE_T size, bool zero, HANDLE heap) {
  if (ShouldFail()) return nullptr;
  BYTE* data = RawAlloc(size, zero);
  if (!data) return nullptr;
  auto* block = new Block{kind, movable, size, 0, data, heap};
  g_byData[data] = block;
  if (movable) g_movableHandles.insert(block);
  auto& usage = UsageRef(kind);
  usage.liveBlocks++;
  usage.liveBytes += int64_t(size);
  usage.totalAllocations++;
  return block;
}

void DropBlock(Block* block) {
  auto& usage = UsageRef(block->kind);
  usage.liveBlocks--;
  usage.liveBytes -= int64_t(block->size);
  g_byData.erase(block->data);
  if (block->movable) g_movableHandles.erase(block);
  free(block->data);
  delete block;
}

// Resizes a block's memory; `move` lets it go to a new address (it then always does).
bool Resize(Block* block, SIZE_T size, bool zero, bool move) {
  if (ShouldFail()) return false;
  if (!move) {
    if (size > block->size) return false;
    UsageRef(block->kind).liveBytes += int64_t(size) - int64_t(block->size);
    block->size = size;
    return true;
  }
  BYTE* data = RawAlloc(size, false);
  if (!data) return false;
  memcpy(data, block->data, size < block->size ? size : block->size);
  if (zero && size > block->size) memset(data + block->size, 0, size - block->size);
  g_byData.erase(block->data);
  free(block->data);
  g_byData[data] = block;
  UsageRef(block->kind).liveBytes += int64_t(size) - int64_t(block->size);
  block->data = data;
  block->size = size;
  return true;
}

// The block of a global or local handle of the given kind.
Block* FromHandle(HANDLE handle, Kind kind) {
  auto* asBlock = static_cast<Block*>(handle);
  if (g_movableHandles.count(asBlock) && asBlock->kind == kind) return asBlock;
  auto it = g_byData.find(static_cast<BYTE*>(handle));
  if (it != g_byData.end() && !it->second->movable && it->second->kind == kind) return it->second;
  return nullptr;
}

HANDLE HandleOf(Block* block) { return block->movable ? static_cast<HANDLE>(block) : block->data; }

HANDLE Alloc(Kind kind, UINT flags, SIZE_T size) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Block* block = NewBlock(kind, (flags & GMEM_MOVEABLE) != 0, size, (flags & GMEM_ZEROINIT) != 0, nullptr);
  if (!block) {
    SetLastErrorValue(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return HandleOf(block);
}

HANDLE ReAlloc(Kind kind, HANDLE handle, SIZE_T size, UINT flags) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Block* block = FromHandle(handle, kind);
  if (!block) {
    SetLastErrorValue(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // A fixed block moves only when the caller allows it (and gets a new handle); a
  // movable one moves behind its handle unless it is locked and the caller does not
  // allow it.
  bool move = (flags & GMEM_MOVEABLE) || (block->movable && block->locks == 0);
  if (!Resize(block, size, (flags & GMEM_ZEROINIT) != 0, move)) {
    SetLastErrorValue(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return HandleOf(block);
}

LPVOID Lock(Kind kind, HANDLE handle) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Block* block = FromHandle(handle, kind);
  if (!block) {
    SetLastErrorValue(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (block->movable) block->locks++;
  return block->data;
}

BOOL Unlock(Kind kind, HANDLE handle) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Block* block = FromHandle(handle, kind);
  if (!block) {
    SetLastErrorValue(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!block->movable) return TRUE;
  if (block->locks == 0) {
    SetLastErrorValue(ERROR_NOT_LOCKED);
    return FALSE;
  }
  if (--block->locks == 0) {
    SetLastErrorValue(ERROR_SUCCESS);
    return FALSE;
  }
  return TRUE;
}

SIZE_T Size(Kind kind, HANDLE handle) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Block* block = FromHandle(handle, kind);
  if (!block) {
    SetLastErrorValue(ERROR_INVALID_HANDLE);
    return 0;
  }
  return block->size;
}

HANDLE HandleFromPointer(Kind kind, LPCVOID memory) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_byData.find(static_cast<BYTE*>(const_cast<void*>(memory)));
  if (it == g_byData.end() || it->second->kind != kind) {
    SetLastErrorValue(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return HandleOf(it->second);
}

HANDLE Free(Kind kind, HANDLE handle) {
  if (!handle) return nullptr;
  std::lock_guard<std::mutex> lock(g_mutex);
  Block* block = FromHandle(handle, kind);
  if (!block) {
    SetLastErrorValue(ERROR_INVALID_HANDLE);
    return handle;
  }
  DropBlock(block);
  return nullptr;
}

Heap* HeapOf(HANDLE handle) {
  auto* heap = static_cast<Heap*>(handle);
  if (heap == &g_processHeap || g_heaps.count(heap)) return heap;
  return nullptr;
}

Block* HeapBlock(Heap* heap, LPCVOID memory) {
  auto* data = static_cast<BYTE*>(const_cast<void*>(memory));
  if (!heap->blocks.count(data)) return nullptr;
  return g_byData[data];
}

}  // namespace

namespace standin::memory {

Usage UsageOf(Kind kind) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return UsageRef(kind);
}

int64_t LiveHeaps() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return int64_t(g_heaps.size());
}

int64_t LiveBlocksIn(HANDLE heap) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Heap* h = HeapOf(heap);
  return h ? int64_t(h->blocks.size()) : 0;
}

void FailAllocationAfter(int64_t successes, bool sticky) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_failAfter = successes;
  g_failSticky = sticky;
}

int64_t BytesAvailableAt(const void* address) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto* at = static_cast<BYTE*>(const_cast<void*>(address));
  auto it = g_byData.upper_bound(at);
  if (it == g_byData.begin()) return -1;
  --it;
  const Block* block = it->second;
  if (at >= block->data + block->size && !(block->size == 0 && at == block->data)) return -1;
  return int64_t(block->data + block->size - at);
}

}  // namespace standin::memory

extern "C" {

HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T size) { return Alloc(Kind::Global, flags, size); }
HGLOBAL WINAPI GlobalReAlloc(HGLOBAL memory, SIZE_T size, UINT flags) {
  return ReAlloc(Kind::Global, memory, size, flags);
}
LPVOID WINAPI GlobalLock(HGLOBAL memory) { return Lock(Kind::Global, memory); }
BOOL WINAPI GlobalUnlock(HGLOBAL memory) { return Unlock(Kind::Global, memory); }
SIZE_T WINAPI GlobalSize(HGLOBAL memory) { return Size(Kind::Global, memory); }
HGLOBAL WINAPI GlobalHandle(LPCVOID memory) { return HandleFromPointer(Kind::Global, memory); }
HGLOBAL WINAPI GlobalFree(HGLOBAL memory) { return Free(Kind::Global, memory); }

HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T size) { return Alloc(Kind::Local, flags, size); }
HLOCAL WINAPI LocalReAlloc(HLOCAL memory, SIZE_T size, UINT flags) {
  return ReAlloc(Kind::Local, memory, size, flags);
}
LPVOID WINAPI LocalLock(HLOCAL memory) { return Lock(Kind::Local, memory); }
BOOL WINAPI LocalUnlock(HLOCAL memory) { return Unlock(Kind::Local, memory); }
SIZE_T WINAPI LocalSize(HLOCAL memory) { return Size(Kind::Local, memory); }
HLOCAL WINAPI LocalHandle(LPCVOID memory) { return HandleFromPointer(Kind::Local, memory); }
HLOCAL WINAPI LocalFree(HLOCAL memory) { return Free(Kind::Local, memory); }

HANDLE WINAPI HeapCreate(DWORD, SIZE_T, SIZE_T) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (ShouldFail()) {
    SetLastErrorValue(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto* heap = new Heap;
  g_heaps.insert(heap);
  return heap;
}

BOOL WINAPI HeapDestroy(HANDLE handle) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto* heap = static_cast<Heap*>(handle);
  if (!g_heaps.count(heap)) {
    SetLastErrorValue(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  for (BYTE* data : heap->blocks) {
    UsageRef(Kind::Heap).freedByDestroy++;
    DropBlock(g_byData[data]);
  }
  g_heaps.erase(heap);
  delete heap;
  return TRUE;
}

HANDLE WINAPI GetProcessHeap() { return &g_processHeap; }

LPVOID WINAPI HeapAlloc(HANDLE handle, DWORD flags, SIZE_T size) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Heap* heap = HeapOf(handle);
  if (!heap) {
    SetLastErrorValue(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  Block* block = NewBlock(Kind::Heap, false, size, (flags & HEAP_ZERO_MEMORY) != 0, handle);
  if (!block) {
    SetLastErrorValue(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  heap->blocks.insert(block->data);
  return block->data;
}

LPVOID WINAPI HeapReAlloc(HANDLE handle, DWORD flags, LPVOID memory, SIZE_T size) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Heap* heap = HeapOf(handle);
  Block* block = heap ? HeapBlock(heap, memory) : nullptr;
  if (!block) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  BYTE* old = block->data;
  if (!Resize(block, size, (flags & HEAP_ZERO_MEMORY) != 0, !(flags & HEAP_REALLOC_IN_PLACE_ONLY))) {
    SetLastErrorValue(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  heap->blocks.erase(old);
  heap->blocks.insert(block->data);
  return block->data;
}

BOOL WINAPI HeapFree(HANDLE handle, DWORD, LPVOID memory) {
  if (!memory) return TRUE;
  std::lock_guard<std::mutex> lock(g_mutex);
  Heap* heap = HeapOf(handle);
  Block* block = heap ? HeapBlock(heap, memory) : nullptr;
  if (!block) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  heap->blocks.erase(block->data);
  DropBlock(block);
  return TRUE;
}

SIZE_T WINAPI HeapSize(HANDLE handle, DWORD, LPCVOID memory) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Heap* heap = HeapOf(handle);
  Block* block = heap ? HeapBlock(heap, memory) : nullptr;
  if (!block) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return SIZE_T(-1);
  }
  return block->size;
}

}  // extern "C"

// The simulated machine is a busy one: of its 512 MB of physical memory 1 MB is free, so
// that a raster page at printer resolution is drawn in several bands, as on a loaded
// system. The figures do not follow the blocks allocated here.
extern "C" void WINAPI GlobalMemoryStatus(MEMORYSTATUS* status) {
  if (!status) return;
  constexpr SIZE_T kMegabyte = 1024 * 1024;
  status->dwLength = sizeof *status;
  status->dwMemoryLoad = 99;
  status->dwTotalPhys = 512 * kMegabyte;
  status->dwAvailPhys = kMegabyte;
  status->dwTotalPageFile = 1024 * kMegabyte;
  status->dwAvailPageFile = 768 * kMegabyte;
  status->dwTotalVirtual = 2048 * kMegabyte - 128 * 1024;
  status->dwAvailVirtual = 1536 * kMegabyte;
}
