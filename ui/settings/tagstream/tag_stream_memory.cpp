// The blocks of a tag stream. Both are movable, shareable global blocks held locked; a
// block that grows is unlocked, re-allocated (it may move) and locked again, and a
// failed growth leaves it where it was, locked as before.
#include <ui/settings/tagstream/tag_stream_memory.h>

#include <win/memory.h>

#include <cstdint>

namespace {

constexpr DWORD kFirstSlotOffset = sizeof(TagStream);
constexpr DWORD kSlotSize = sizeof(TagSlot);
// The largest control block: its size stays below kTagControlLimit.
constexpr DWORD kLargestControlBlock = kTagControlLimit - 1;

// Grows the locked block at `*memory` to `size` bytes; false, and the block as it was,
// when it cannot. `*memory` follows the block when it moves.
bool GrowLocked(BYTE** memory, DWORD size, UINT flags) {
  HGLOBAL handle = GlobalHandle(*memory);
  if (!handle) return false;
  GlobalUnlock(handle);
  HGLOBAL grown = GlobalReAlloc(handle, size, GMEM_MOVEABLE | flags);
  *memory = static_cast<BYTE*>(GlobalLock(grown ? grown : handle));
  return grown != nullptr;
}

DWORD Larger(DWORD a, DWORD b) { return a > b ? a : b; }

}  // namespace

TagStream* TagStreamUsable(TagStream** stream) {
  if (!stream || !*stream || (*stream)->error != kTagStreamUsable) return nullptr;
  return *stream;
}

TagSlot* TagSlotAt(TagStream* stream, WORD offset) {
  return reinterpret_cast<TagSlot*>(reinterpret_cast<BYTE*>(stream) + offset);
}

void TagSlotPush(TagStream* stream, WORD* list, WORD offset) {
  TagSlotAt(stream, offset)->next = *list;
  *list = offset;
}

WORD TagSlotPop(TagStream* stream, WORD* list) {
  WORD offset = *list;
  if (offset) *list = TagSlotAt(stream, offset)->next;
  return offset;
}

namespace {

// Puts every slot that fits into a block of `blockSize` bytes after the last one on
// the free list, from the last, so that they are taken in the order they lie in.
WORD AddFittingSlots(TagStream* stream, DWORD blockSize) {
  DWORD usable = blockSize < kLargestControlBlock ? blockSize : kLargestControlBlock;
  DWORD first = kFirstSlotOffset + kSlotSize * stream->slotCount;
  if (usable < first + kSlotSize) return 0;
  DWORD added = (usable - first) / kSlotSize;
  for (DWORD i = added; i-- > 0;) TagSlotPush(stream, &stream->freeList, WORD(first + kSlotSize * i));
  stream->slotCount = WORD(stream->slotCount + added);
  return WORD(added);
}

}  // namespace

WORD TagStreamAddSlots(TagStream** stream, WORD count) {
  TagStream* s = *stream;
  DWORD needed = kFirstSlotOffset + kSlotSize * (DWORD(s->slotCount) + count);
  if (needed > kLargestControlBlock) return 0;
  DWORD have = GlobalSize(GlobalHandle(s));
  if (have < needed) {
    BYTE* block = reinterpret_cast<BYTE*>(s);
    bool grown = GrowLocked(&block, needed, GMEM_ZEROINIT | GMEM_SHARE);
    *stream = s = reinterpret_cast<TagStream*>(block);
    if (!grown) {
      s->error = kTagStreamSlotsFailed;
      return 0;
    }
    have = GlobalSize(GlobalHandle(s));
  }
  return AddFittingSlots(s, have) >= count ? 1 : 0;
}

WORD TagStreamTakeSlot(TagStream** stream) {
  if (!(*stream)->freeList && !TagStreamAddSlots(stream, kTagSlotStep)) return 0;
  return TagSlotPop(*stream, &(*stream)->freeList);
}

WORD TagStreamReserve(TagStream** stream, DWORD count) {
  TagStream* s = *stream;
  if (!s->data) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, Larger(count, kTagFirstDataBlock));
    s->data = block ? static_cast<BYTE*>(GlobalLock(block)) : nullptr;
    if (!s->data) {
      if (block) GlobalFree(block);
      s->error = kTagStreamDataFailed;
      return 0;
    }
    return 1;
  }
  DWORD size = GlobalSize(GlobalHandle(s->data));
  DWORD room = size > s->dataLength ? size - s->dataLength : 0;
  if (room >= count) return 1;
  DWORD step = Larger(count, kTagDataStep);
  if (step > UINT32_MAX - size || !GrowLocked(&s->data, size + step, GMEM_SHARE)) {
    s->error = kTagStreamDataFailed;
    return 0;
  }
  return 1;
}

void FreeLockedBlock(void* memory) {
  HGLOBAL handle = GlobalHandle(memory);
  if (!handle) return;
  GlobalUnlock(handle);
  GlobalFree(handle);
}

WORD TagStreamCreate(TagStream** stream) {
  if (!stream) return 0;
  *stream = nullptr;
  HGLOBAL block = GlobalAlloc(GHND | GMEM_SHARE, kFirstSlotOffset + kSlotSize * kTagSlotStep);
  auto* s = block ? static_cast<TagStream*>(GlobalLock(block)) : nullptr;
  if (!s) {
    if (block) GlobalFree(block);
    return 0;
  }
  AddFittingSlots(s, GlobalSize(block));
  *stream = s;
  return 1;
}

WORD TagStreamDestroy(TagStream** stream) {
  if (!stream || !*stream) return 0;
  if ((*stream)->data) FreeLockedBlock((*stream)->data);
  FreeLockedBlock(*stream);
  *stream = nullptr;
  return 1;
}
