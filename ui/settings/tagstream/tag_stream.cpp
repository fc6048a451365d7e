// Writing and reading the elements of a tag stream. Writing appends at the data length
// and patches an element's length when it ends. Reading enters an element only when its
// stored length is at least a header and at most what is left of the innermost open
// element (or of the data), so every element entered lies within its parent and End,
// Read, Payload and Rewind stay inside it. Header words are copied, not cast: elements
// lie at any byte offset.
#include <ui/settings/tagstream/tag_stream.h>

#include <ui/settings/tagstream/tag_stream_memory.h>
#include <win/memory.h>

#include <cstring>

namespace {

TagSlot* Innermost(TagStream* s) { return s->openList ? TagSlotAt(s, s->openList) : nullptr; }

TagElement HeaderAt(const TagStream* s, DWORD offset) {
  TagElement header;
  memcpy(&header, s->data + offset, sizeof header);
  return header;
}

// Where the element of `slot` ends by its stored length, never past the data.
DWORD ElementEnd(const TagStream* s, const TagSlot* slot) {
  DWORD left = s->dataLength > slot->offset ? s->dataLength - slot->offset : 0;
  if (left < kTagElementHeader) return slot->offset + left;
  DWORD length = HeaderAt(s, slot->offset).length;
  return slot->offset + (length < left ? length : left);
}

// The end of what may be read: the innermost open element's, else the data's.
DWORD ReadLimit(TagStream* s) {
  const TagSlot* open = Innermost(s);
  return open ? ElementEnd(s, open) : s->dataLength;
}

// The innermost open element when it is in `mode`, else null.
TagSlot* InnermostIn(TagStream* s, WORD mode) {
  TagSlot* open = Innermost(s);
  return open && open->mode == mode ? open : nullptr;
}

// Bytes of the innermost element being read from the read position on.
DWORD ReadableLeft(TagStream* s, const TagSlot* slot) {
  DWORD end = ElementEnd(s, slot);
  return end > s->readPosition ? end - s->readPosition : 0;
}

}  // namespace

WORD TagStreamBegin(TagStream** stream, DWORD tag) {
  if (!TagStreamUsable(stream)) return 0;
  WORD slot = TagStreamTakeSlot(stream);
  if (!slot) return 0;
  TagStream* s = *stream;
  if (!TagStreamReserve(stream, kTagElementHeader)) {
    TagSlotPush(s, &s->freeList, slot);
    return 0;
  }
  TagElement header{tag, kTagElementHeader};
  memcpy(s->data + s->dataLength, &header, sizeof header);
  TagSlot* t = TagSlotAt(s, slot);
  t->mode = kTagSlotWriting;
  t->offset = s->dataLength;
  s->dataLength += kTagElementHeader;
  TagSlotPush(s, &s->openList, slot);
  return 1;
}

WORD TagStreamEnd(TagStream** stream) {
  TagStream* s = TagStreamUsable(stream);
  if (!s) return 0;
  WORD slot = TagSlotPop(s, &s->openList);
  if (!slot) return 0;
  TagSlot* t = TagSlotAt(s, slot);
  if (t->mode == kTagSlotWriting) {
    DWORD length = s->dataLength - t->offset;
    memcpy(s->data + t->offset + offsetof(TagElement, length), &length, sizeof length);
  } else {
    s->readPosition = ElementEnd(s, t);
  }
  TagSlotPush(s, &s->freeList, slot);
  return 1;
}

WORD TagStreamCancel(TagStream** stream) {
  TagStream* s = TagStreamUsable(stream);
  if (!s) return 0;
  TagSlot* t = InnermostIn(s, kTagSlotWriting);
  if (!t) return 0;
  s->dataLength = t->offset;
  TagSlotPush(s, &s->freeList, TagSlotPop(s, &s->openList));
  return 1;
}

WORD TagStreamWrite(TagStream** stream, const void* bytes, DWORD count) {
  TagStream* s = TagStreamUsable(stream);
  if (!s || !InnermostIn(s, kTagSlotWriting)) return 0;
  if (count == 0) return 1;
  if (!bytes || !TagStreamReserve(stream, count)) return 0;
  memcpy(s->data + s->dataLength, bytes, count);
  s->dataLength += count;
  return 1;
}

WORD TagStreamOpenNext(TagStream** stream, DWORD* tag) {
  if (tag) *tag = 0;
  if (!TagStreamUsable(stream)) return 0;
  WORD slot = TagStreamTakeSlot(stream);
  if (!slot) return 0;
  TagStream* s = *stream;
  DWORD limit = ReadLimit(s);
  DWORD at = s->readPosition;
  DWORD left = limit > at ? limit - at : 0;
  TagElement header{};
  if (left >= kTagElementHeader) header = HeaderAt(s, at);
  if (left < kTagElementHeader || header.length < kTagElementHeader || header.length > left) {
    TagSlotPush(s, &s->freeList, slot);
    return 0;
  }
  if (tag) *tag = header.tag;
  TagSlot* t = TagSlotAt(s, slot);
  t->mode = kTagSlotReading;
  t->offset = at;
  s->readPosition = at + kTagElementHeader;
  TagSlotPush(s, &s->openList, slot);
  return 1;
}

DWORD TagStreamRead(TagStream** stream, void* buffer, DWORD count) {
  TagStream* s = TagStreamUsable(stream);
  if (!s || !buffer || count == 0) return 0;
  TagSlot* t = InnermostIn(s, kTagSlotReading);
  if (!t) return 0;
  DWORD left = ReadableLeft(s, t);
  DWORD n = count < left ? count : left;
  if (n) memcpy(buffer, s->data + s->readPosition, n);
  s->readPosition += n;
  return n;
}

DWORD TagStreamPayload(TagStream** stream, const BYTE** payload) {
  if (payload) *payload = nullptr;
  TagStream* s = TagStreamUsable(stream);
  if (!s || !payload) return 0;
  TagSlot* t = InnermostIn(s, kTagSlotReading);
  if (!t) return 0;
  DWORD end = ElementEnd(s, t);
  DWORD start = t->offset + kTagElementHeader;
  *payload = s->data + start;
  return end > start ? end - start : 0;
}

WORD TagStreamRewind(TagStream** stream) {
  TagStream* s = TagStreamUsable(stream);
  if (!s) return 0;
  TagSlot* t = Innermost(s);
  if (t && t->mode == kTagSlotWriting) return 0;
  s->readPosition = t ? t->offset + kTagElementHeader : 0;
  return 1;
}

WORD TagStreamAttach(TagStream** stream, BYTE* data, DWORD count) {
  TagStream* s = TagStreamUsable(stream);
  if (!s || !data || count == 0 || s->data) return 0;
  HGLOBAL block = GlobalHandle(data);
  if (!block || GlobalSize(block) < count) return 0;
  s->data = data;
  s->dataLength = count;
  return 1;
}

BYTE* TagStreamDetach(TagStream** stream, DWORD* length) {
  if (length) *length = 0;
  TagStream* s = TagStreamUsable(stream);
  if (!s || !s->data) return nullptr;
  while (WORD slot = TagSlotPop(s, &s->openList)) TagSlotPush(s, &s->freeList, slot);
  BYTE* data = s->data;
  if (length) *length = s->dataLength;
  s->data = nullptr;
  s->dataLength = 0;
  s->readPosition = 0;
  return data;
}
