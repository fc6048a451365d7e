// Building the paper lists in growing movable global blocks.
#include <ui/settings/papers/paper_list.h>

#include <win/memory.h>

#include <cstring>

namespace {

// Builds a zero-terminated list inside one global block that stays locked while it is filled.
// Start makes the first block, a caller then pairs each Reserve with one Put, and Release hands
// over the locked pointer; until then the destructor frees the block. Put checks no bounds and
// relies on the Reserve before it.
struct ListShape {
  DWORD step;
  DWORD endMark;
};

ListShape ShapeOf(PaperListBlock::Kind kind) {
  switch (kind) {
    case PaperListBlock::Kind::Ids: return {1024, sizeof(WORD)};
    case PaperListBlock::Kind::Names: return {4096, 1};
    case PaperListBlock::Kind::Sizes: return {4096, sizeof(PaperSizeEntry)};
  }
  return {4096, 1};
}

constexpr UINT kListFlags = GMEM_MOVEABLE | GMEM_SHARE;

}  // namespace

PaperListBlock::PaperListBlock(Kind kind, bool wanted) : kind_(kind), wanted_(wanted) {}

PaperListBlock::~PaperListBlock() {
  if (block_) {
    GlobalUnlock(block_);
    GlobalFree(block_);
  }
}

bool PaperListBlock::Start() {
  if (!wanted_) return true;
  DWORD step = ShapeOf(kind_).step;
  block_ = GlobalAlloc(kListFlags, step);
  data_ = block_ ? static_cast<BYTE*>(GlobalLock(block_)) : nullptr;
  if (!data_) return false;
  capacity_ = step;
  used_ = 0;
  WriteEndMark();
  return true;
}

bool PaperListBlock::Reserve(DWORD size) {
  if (!wanted_) return true;
  if (!data_) return false;
  DWORD endMark = ShapeOf(kind_).endMark;
  if (size > 0xFFFF0000u - used_) return false;
  // Ids start with 1024 bytes: after 511 ids 1022 are used, so the next one asks for 2 + 2 with
  // only 2 left, and Grow(1026) raises the block to 2048.
  if (capacity_ - used_ >= size + endMark) return true;
  return Grow(used_ + size + endMark);
}

bool PaperListBlock::Grow(DWORD needed) {
  DWORD step = ShapeOf(kind_).step;
  DWORD capacity = capacity_;
  while (capacity < needed) capacity += step;
  GlobalUnlock(block_);
  HGLOBAL grown = GlobalReAlloc(block_, capacity, GMEM_MOVEABLE);
  // A failed reallocation leaves the old block valid, so it is locked again below and the elements
  // already in it stay usable.
  if (grown) block_ = grown;
  data_ = static_cast<BYTE*>(GlobalLock(block_));
  if (!grown) return false;
  capacity_ = capacity;
  return true;
}

void PaperListBlock::Put(const void* element, DWORD size) {
  if (!wanted_ || !data_) return;
  memcpy(data_ + used_, element, size);
  used_ += size;
  WriteEndMark();
}

void PaperListBlock::PutName(const char* name, DWORD length) {
  if (!wanted_ || !data_) return;
  if (length) memcpy(data_ + used_, name, length);
  data_[used_ + length] = 0;
  used_ += length + 1;
  WriteEndMark();
}

void PaperListBlock::WriteEndMark() { memset(data_ + used_, 0, ShapeOf(kind_).endMark); }

void* PaperListBlock::Release() {
  if (!wanted_) return nullptr;
  void* list = data_;
  // Clearing the handle keeps the destructor from freeing a block that now belongs to the
  // receiver.
  block_ = nullptr;
  data_ = nullptr;
  return list;
}

void FreePaperList(void* list) {
  if (!list) return;
  HGLOBAL block = GlobalHandle(list);
  GlobalUnlock(block);
  GlobalFree(block);
}
