// The tag stream: a growable byte buffer of nested, tagged elements with a cursor for
// writing and one for reading. The driver-configuration code writes its items into one,
// stores it as printer data, hands it to other components as a global memory block and
// reads it back item by item; what the tags mean is that code's business.
//
// Stored and exchanged format (little-endian, nothing between elements): an element is
// a TagElement header {u32 tag, u32 length of the whole element, header included}
// followed by length - 8 payload bytes, which hold either data or further elements. A
// stream's bytes are a sequence of top-level elements.
//
// The caller holds the stream through a TagStream* variable and passes its address to
// every operation: the control block is a movable global block, kept locked, that moves
// when it grows, and the operations update the variable. Every operation answers 0 (or
// null) at once when the variable or the block is null or the stream's error is set;
// the error, once set by a failed growth, stays, and only Destroy still works.
//
// Reading trusts nothing it did not check: an element is entered only when it lies
// within the innermost element open for reading (at the top level, within the data), so
// a damaged stream ends the walk of its parent instead of reading past it.
#pragma once

#include <win/base.h>

#pragma pack(push, 1)

struct TagElement {
  DWORD tag;
  DWORD length;
};

// One open element, or a free slot; linked to the next by the slot's offset from the
// start of the control block (0 ends a list).
struct TagSlot {
  WORD next;
  WORD mode;    // kTagSlotWriting or kTagSlotReading
  DWORD offset; // of the element's header in the data
};

// The control block; its slots follow it in the same block.
struct TagStream {
  BYTE* data;          // the locked data block (movable, shareable), or null
  DWORD readPosition;  // offset of the next element or byte to read
  DWORD dataLength;    // bytes written: the write position
  WORD freeList;       // the first free slot
  WORD openList;       // the slot of the innermost open element
  WORD slotCount;
  WORD error;          // kTagStreamUsable, kTagStreamSlotsFailed, kTagStreamDataFailed
};

#pragma pack(pop)

static_assert(sizeof(TagElement) == 8);
static_assert(sizeof(TagSlot) == 8 && offsetof(TagSlot, mode) == 2 && offsetof(TagSlot, offset) == 4);
static_assert(sizeof(void*) == 4 && offsetof(TagStream, data) == 0);
static_assert(offsetof(TagStream, readPosition) == 4);
static_assert(offsetof(TagStream, dataLength) == 8);
static_assert(offsetof(TagStream, freeList) == 12);
static_assert(offsetof(TagStream, openList) == 14);
static_assert(offsetof(TagStream, slotCount) == 16);
static_assert(offsetof(TagStream, error) == 18);
static_assert(sizeof(TagStream) == 20);

inline constexpr WORD kTagSlotReading = 0;
inline constexpr WORD kTagSlotWriting = 1;

inline constexpr WORD kTagStreamUsable = 0;
inline constexpr WORD kTagStreamSlotsFailed = 1;
inline constexpr WORD kTagStreamDataFailed = 2;

inline constexpr DWORD kTagElementHeader = sizeof(TagElement);
// Slot offsets are 16-bit: the control block stays below this size.
inline constexpr DWORD kTagControlLimit = 65535;
// Slots of a new stream, and slots added when none is free.
inline constexpr WORD kTagSlotStep = 6;
// The first data block, and the least the data grows by.
inline constexpr DWORD kTagFirstDataBlock = 16384;
inline constexpr DWORD kTagDataStep = 4096;

// A new, empty stream (no data block) with six slots, or more when the block came out
// larger: 1, or 0 with the variable null when there is no memory.
WORD TagStreamCreate(TagStream** stream);
// Frees the data block and the control block and nulls the variable, also after a
// failure; 1, or 0 for a null stream.
WORD TagStreamDestroy(TagStream** stream);

// Starts an element with `tag` at the end of the data; 1, or 0 when there is no slot
// (the control block would pass its limit: the stream stays usable) or no memory.
WORD TagStreamBegin(TagStream** stream, DWORD tag);
// Closes the innermost open element: one being written gets its length; past one being
// read, the read position moves to its end. 1, or 0 when nothing is open.
WORD TagStreamEnd(TagStream** stream);
// Drops the innermost element, which must be being written, with all it holds: the
// data length goes back to its start. 1, else 0 and nothing cut.
WORD TagStreamCancel(TagStream** stream);
// Appends `count` bytes inside the innermost element, which must be being written; 1
// (also for a count of 0), else 0. `bytes` may not lie in the stream's own data, which
// may move as it grows.
WORD TagStreamWrite(TagStream** stream, const void* bytes, DWORD count);

// Enters the element at the read position when it lies within the innermost element
// being read (or, at the top level, within the data) and is at least a header long:
// stores its tag, opens it and moves the read position to its payload. 1, or 0 with the
// tag 0 when no element fits there or no slot is left.
WORD TagStreamOpenNext(TagStream** stream, DWORD* tag);
// Copies up to `count` bytes of what is left of the innermost element being read and
// advances past them; the number copied (0 when nothing is open, the innermost element
// is being written, or count is 0).
DWORD TagStreamRead(TagStream** stream, void* buffer, DWORD count);
// The payload of the innermost element being read: its address in `payload` and its
// length as the result; 0 with `payload` null when there is none.
DWORD TagStreamPayload(TagStream** stream, const BYTE** payload);
// Moves the read position back to the start of the innermost open element's payload,
// or to 0 when none is open; 0 (and nothing moved) when it is being written.
WORD TagStreamRewind(TagStream** stream);

// Makes `data`, a locked global block holding `count` bytes of elements, the stream's
// data; the stream then owns the block. 0, and the block still the caller's, for a null
// block, a count of 0 or beyond the block's size, or a stream that has a data block.
WORD TagStreamAttach(TagStream** stream, BYTE* data, DWORD count);
// Hands the data block (still locked) and its length to the caller and empties the
// stream; open elements are dropped as they stand. Null when there is no data. The
// caller unlocks and frees the block.
BYTE* TagStreamDetach(TagStream** stream, DWORD* length);

// Writes the data as the REG_BINARY printer data value `valueName` through the
// serialized write; 1, or 0 when the stream is in error, empty, or the write fails.
WORD TagStreamStore(TagStream** stream, const char* valueName, HANDLE printer);
// Appends the bytes of the printer data value `valueName`, read through the serialized
// read (again at its new size when it grew meanwhile); 1 when something was read. 0
// when the value is missing or empty, when no memory holds it (the value left as it
// is), or when it cannot be read, in which case it is reset to an empty value.
WORD TagStreamLoad(TagStream** stream, const char* valueName, HANDLE printer);
