// Pool memory of the graphics driver. Ordinary blocks carry the tag 'Dzpm' and are freed
// by their owner; the blocks of an AllocationList carry 'Dzph' and are freed in one sweep
// with the list. Nothing is zero-filled by the pool: each user zeroes what it needs.
#pragma once

#include <win/engine.h>

inline constexpr ULONG MakePoolTag(const char (&text)[5]) {
  return ULONG(BYTE(text[0])) | ULONG(BYTE(text[1])) << 8 | ULONG(BYTE(text[2])) << 16 | ULONG(BYTE(text[3])) << 24;
}
inline constexpr ULONG kTagBlock = MakePoolTag("Dzpm");
inline constexpr ULONG kTagList = MakePoolTag("Dzph");

// An ordinary block ('Dzpm'), or null.
void* DriverAlloc(ULONG size);
void DriverFree(void* block);

// AllocationList: a 4-byte head holding the address of the first block; each block is a
// 4-byte link to the next followed by the user's area; new blocks go to the front.
void** CreateAllocationList();
void* AllocationListAlloc(void** head, ULONG size);
void AllocationListFree(void** head, void* userArea);
void FreeAllocationList(void** head);
// A copy of a wide string in a new block of the list, or null.
WCHAR* AllocationListCopyText(void** head, const WCHAR* text);
