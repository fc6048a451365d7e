// Global, local and heap blocks with the accounting the tests rely on.
#include "support/machine.h"

#include <standin/memory.h>
#include <win/kernel.h>
#include <win/memory.h>

#include <cstring>

namespace {

using standin::memory::Kind;
using standin::memory::UsageOf;

TEST(MemoryTest, MovableGlobalBlocksAreReachedThroughTheirHandle) {
  int64_t before = UsageOf(Kind::Global).liveBlocks;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 16);
  ASSERT_NE(block, nullptr);
  auto* data = static_cast<BYTE*>(GlobalLock(block));
  ASSERT_NE(data, nullptr);
  EXPECT_NE(static_cast<void*>(data), block);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(data[i], 0);
  EXPECT_EQ(GlobalHandle(data), block);
  EXPECT_EQ(GlobalSize(block), 16u);
  memset(data, 0xAB, 16);
  EXPECT_EQ(GlobalLock(block), data);  // a second lock
  EXPECT_TRUE(GlobalUnlock(block));
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));

  // Unlocked, it may move behind its handle; the new bytes are zero.
  ASSERT_EQ(GlobalReAlloc(block, 64, GMEM_ZEROINIT), block);
  auto* grown = static_cast<BYTE*>(GlobalLock(block));
  EXPECT_EQ(grown[15], 0xAB);
  EXPECT_EQ(grown[63], 0);
  GlobalUnlock(block);
  EXPECT_EQ(UsageOf(Kind::Global).liveBlocks, before + 1);
  EXPECT_EQ(GlobalFree(block), nullptr);
  EXPECT_EQ(GlobalFree(block), block);  // no longer a block
  EXPECT_EQ(UsageOf(Kind::Global).liveBlocks, before);
}

TEST(MemoryTest, ALockedMovableBlockMovesOnlyWhenTheCallerAllowsIt) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 32);
  ASSERT_NE(block, nullptr);
  auto* data = static_cast<BYTE*>(GlobalLock(block));
  memset(data, 0x5A, 32);

  // Locked, without GMEM_MOVEABLE: it shrinks where it is and cannot grow.
  EXPECT_EQ(GlobalReAlloc(block, 64, 0), nullptr);
  ASSERT_EQ(GlobalReAlloc(block, 16, 0), block);
  EXPECT_EQ(GlobalLock(block), data);
  EXPECT_EQ(GlobalSize(block), 16u);
  GlobalUnlock(block);

  // With GMEM_MOVEABLE it moves behind its handle, keeps its bytes and its lock count.
  ASSERT_EQ(GlobalReAlloc(block, 4096, GMEM_MOVEABLE), block);
  auto* moved = static_cast<BYTE*>(GlobalLock(block));
  EXPECT_NE(moved, data);
  EXPECT_EQ(moved[15], 0x5A);
  EXPECT_EQ(GlobalHandle(moved), block);
  EXPECT_EQ(GlobalHandle(data), nullptr);  // the old address is no block any more
  EXPECT_TRUE(GlobalUnlock(block));        // two locks: the first and this one
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(MemoryTest, AFixedBlockMovesToANewHandleOnlyWithGmemMoveable) {
  HGLOBAL fixed = GlobalAlloc(GPTR, 8);
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(GlobalReAlloc(fixed, 4096, 0), nullptr);
  HGLOBAL moved = GlobalReAlloc(fixed, 4096, GMEM_MOVEABLE | GMEM_ZEROINIT);
  ASSERT_NE(moved, nullptr);
  EXPECT_NE(moved, fixed);
  EXPECT_EQ(GlobalLock(moved), moved);
  EXPECT_EQ(static_cast<BYTE*>(moved)[4095], 0);
  EXPECT_EQ(GlobalFree(moved), nullptr);
  EXPECT_EQ(UsageOf(Kind::Global).liveBlocks, 0);
}

TEST(MemoryTest, FixedBlocksAreTheirOwnHandles) {
  HLOCAL local = LocalAlloc(LPTR, 8);
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(LocalLock(local), local);
  EXPECT_EQ(LocalSize(local), 8u);
  EXPECT_EQ(GlobalSize(local), 0u);  // not a global block
  EXPECT_EQ(LocalFree(local), nullptr);
  EXPECT_EQ(UsageOf(Kind::Local).liveBlocks, 0);
}

TEST(MemoryTest, HeapsFreeTheirBlocksWhenDestroyed) {
  HANDLE heap = HeapCreate(0, 0x10000, 0);
  ASSERT_NE(heap, nullptr);
  EXPECT_EQ(standin::memory::LiveHeaps(), 1);
  void* a = HeapAlloc(heap, HEAP_ZERO_MEMORY, 1252);
  void* b = HeapAlloc(heap, 0, 10);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(HeapSize(heap, 0, a), 1252u);
  EXPECT_TRUE(HeapFree(heap, 0, a));
  EXPECT_FALSE(HeapFree(heap, 0, a));
  EXPECT_FALSE(HeapFree(GetProcessHeap(), 0, b));  // another heap's block
  EXPECT_EQ(standin::memory::LiveBlocksIn(heap), 1);
  EXPECT_TRUE(HeapDestroy(heap));
  EXPECT_EQ(UsageOf(Kind::Heap).liveBlocks, 0);
  EXPECT_EQ(UsageOf(Kind::Heap).freedByDestroy, 1);
  EXPECT_EQ(standin::memory::LiveHeaps(), 0);
}

TEST(MemoryTest, AllocationFailuresCanBeInjected) {
  standin::memory::FailAllocationAfter(1);
  HGLOBAL first = GlobalAlloc(GHND, 4);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(LocalAlloc(LPTR, 4), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
  HLOCAL after = LocalAlloc(LPTR, 4);  // not sticky
  EXPECT_NE(after, nullptr);
  GlobalFree(first);
  LocalFree(after);
}

}  // namespace
