// Engine pool memory. Every block carries a header with its tag and size so that live
// blocks can be counted per tag; a test can then see that a driver freed all it took.
// Blocks are not zero-filled unless asked for, and fresh blocks are filled with a
// pattern so that code relying on zeroed pool memory shows up.
#include <standin/engine.h>
#include <standin/system.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace standin::engine {
namespace {

constexpr uint32_t kLiveMagic = 0x504F4F4C;  // "POOL"
constexpr uint32_t kFreedMagic = 0x46524545;  // "FREE"

struct alignas(8) BlockHeader {
  uint32_t magic;
  ULONG tag;
  ULONG size;
  uint32_t pad;
};

std::mutex g_poolMutex;
std::map<ULONG, PoolStats> g_stats;
int64_t g_allocations = 0;
int64_t g_failAfter = -1;
bool g_failSticky = false;

}  // namespace

PoolStats PoolUsage(ULONG tag) {
  std::lock_guard<std::mutex> lock(g_poolMutex);
  auto it = g_stats.find(tag);
  return it == g_stats.end() ? PoolStats{} : it->second;
}

void FailPoolAllocationAfter(int64_t successes, bool sticky) {
  std::lock_guard<std::mutex> lock(g_poolMutex);
  g_failAfter = successes;
  g_failSticky = sticky;
}

int64_t PoolAllocationCount() {
  std::lock_guard<std::mutex> lock(g_poolMutex);
  return g_allocations;
}

}  // namespace standin::engine

using namespace standin::engine;

extern "C" ZB_API PVOID WINAPI EngAllocMem(ULONG flags, ULONG size, ULONG tag) {
  {
    std::lock_guard<std::mutex> lock(g_poolMutex);
    if (g_failAfter == 0) {
      if (!g_failSticky) g_failAfter = -1;
      return nullptr;
    }
    if (g_failAfter > 0) --g_failAfter;
  }
  if (size > 0x7FFFFFF0u - sizeof(BlockHeader)) return nullptr;
  auto* header = static_cast<BlockHeader*>(malloc(sizeof(BlockHeader) + size));
  if (!header) return nullptr;
  *header = BlockHeader{kLiveMagic, tag, size, 0};
  void* user = header + 1;
  memset(user, (flags & FL_ZERO_MEMORY) ? 0 : 0xCD, size);
  std::lock_guard<std::mutex> lock(g_poolMutex);
  PoolStats& s = g_stats[tag];
  ++s.liveBlocks;
  s.liveBytes += size;
  ++s.totalAllocations;
  ++g_allocations;
  return user;
}

extern "C" ZB_API void WINAPI EngFreeMem(PVOID block) {
  if (!block) return;
  auto* header = static_cast<BlockHeader*>(block) - 1;
  if (header->magic != kLiveMagic) abort();  // a double free or a foreign block: stop loudly
  header->magic = kFreedMagic;
  {
    std::lock_guard<std::mutex> lock(g_poolMutex);
    PoolStats& s = g_stats[header->tag];
    --s.liveBlocks;
    s.liveBytes -= header->size;
  }
  free(header);
}

extern "C" ZB_API void WINAPI EngSetLastError(ULONG code) { standin::SetLastErrorValue(code); }
extern "C" ZB_API ULONG WINAPI EngGetLastError() { return standin::LastError(); }

extern "C" ZB_API INT WINAPI EngMulDiv(INT a, INT b, INT c) {
  // Rounds half away from zero, as the platform's multiply-divide does; -1 on division by 0.
  if (c == 0) return -1;
  int64_t product = int64_t(a) * b;
  bool negative = (product < 0) != (c < 0);
  int64_t num = product < 0 ? -product : product;
  int64_t den = c < 0 ? -int64_t(c) : c;
  int64_t q = (num + den / 2) / den;
  int64_t r = negative ? -q : q;
  if (r > INT32_MAX || r < INT32_MIN) return -1;
  return INT(r);
}
