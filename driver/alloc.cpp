/*
 * Hands out engine pool memory as single blocks or as blocks chained to a list head, which are
 * freed one by one or all together. List users receive the address just after the link, so that
 * memory must go back through the list functions, not DriverFree.
 */
#include "alloc.h"

#include <cstring>

void* DriverAlloc(ULONG size) { return EngAllocMem(0, size, kTagBlock); }

void DriverFree(void* block) {
  if (block) EngFreeMem(block);
}

void** CreateAllocationList() {
  auto** head = static_cast<void**>(EngAllocMem(0, sizeof(void*), kTagList));
  if (head) *head = nullptr;
  return head;
}

void* AllocationListAlloc(void** head, ULONG size) {
  // Keeps the added link from wrapping the size round to a tiny block.
  if (!head || size > 0xFFFFFFFFu - sizeof(void*)) return nullptr;
  auto** block = static_cast<void**>(EngAllocMem(0, size + sizeof(void*), kTagList));
  if (!block) return nullptr;
  *block = *head;
  *head = block;
  return block + 1;
}

void AllocationListFree(void** head, void* userArea) {
  if (!head || !userArea) return;
  // Holds the slot that points at the current block, so the first block is unlinked like a later
  // one; an address not in the list changes nothing.
  void** link = head;
  while (*link) {
    auto** block = static_cast<void**>(*link);
    if (block + 1 == userArea) {
      *link = *block;
      EngFreeMem(block);
      return;
    }
    link = block;
  }
}

void FreeAllocationList(void** head) {
  if (!head) return;
  void* block = *head;
  while (block) {
    // Read before the free, because the link lies inside the block.
    void* next = *static_cast<void**>(block);
    EngFreeMem(block);
    block = next;
  }
  EngFreeMem(head);
}

WCHAR* AllocationListCopyText(void** head, const WCHAR* text) {
  if (!text) return nullptr;
  size_t len = 0;
  while (text[len]) ++len;
  auto* copy = static_cast<WCHAR*>(AllocationListAlloc(head, ULONG((len + 1) * sizeof(WCHAR))));
  if (copy) memcpy(copy, text, (len + 1) * sizeof(WCHAR));
  return copy;
}
