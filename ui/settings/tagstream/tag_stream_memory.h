// The two blocks of a tag stream, for the stream's own operations: the slot lists of
// the control block and its growth, and the growth of the data block. Sizes are
// computed without wrap; a failed growth sets the stream's error.
#pragma once

#include <ui/settings/tagstream/tag_stream.h>

// The stream behind the variable, or null when the variable or the block is null or the
// stream's error is set.
TagStream* TagStreamUsable(TagStream** stream);

// The slot at `offset` of the control block.
TagSlot* TagSlotAt(TagStream* stream, WORD offset);

// Pushes the slot at `offset` on the list whose head is `*list` (the free or open list).
void TagSlotPush(TagStream* stream, WORD* list, WORD offset);
// Pops the head of `*list`: its offset, 0 when the list is empty.
WORD TagSlotPop(TagStream* stream, WORD* list);

// Adds `count` slots to the free list, growing the control block (which may move; the
// variable follows). 0 when the block would reach kTagControlLimit (nothing changes) or
// cannot grow (error kTagStreamSlotsFailed); 1 when at least `count` slots were added.
WORD TagStreamAddSlots(TagStream** stream, WORD count);
// A free slot, taken off the free list, six more added first when none is free; 0 when
// none can be had.
WORD TagStreamTakeSlot(TagStream** stream);
// Makes room for `count` more bytes of data: the first block holds at least 16,384
// bytes, and a full one grows by at least 4,096. 0 when it cannot (error
// kTagStreamDataFailed).
WORD TagStreamReserve(TagStream** stream, DWORD count);

// Frees a locked global block (fixed or movable), as the stream's blocks are held.
void FreeLockedBlock(void* memory);
