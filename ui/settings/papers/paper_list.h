// Paper lists: the parallel lists (u16 ids ended by 0, packed ANSI names ended by an
// empty name, PaperSizeEntry sizes ended by {0, 0}) that the listing routines hand out,
// each a movable, shareable global block, locked. The receiver finds the block's handle
// with GlobalHandle, unlocks it and frees it.
#pragma once

#include <common/table_records.h>
#include <win/base.h>

// One list being built. Its end mark is written from the start, and an element goes in
// only once there is room for it and the end mark; the block grows by a fixed step.
class PaperListBlock {
 public:
  enum class Kind { Ids, Names, Sizes };
  // A list that is not wanted (`wanted` false) takes every call and holds nothing.
  PaperListBlock(Kind kind, bool wanted);
  ~PaperListBlock();  // frees the block unless it was handed out
  PaperListBlock(const PaperListBlock&) = delete;
  PaperListBlock& operator=(const PaperListBlock&) = delete;

  // Makes the first block; false when there is no memory.
  bool Start();
  // Makes room for an element of `size` bytes and the end mark; false when the block
  // cannot grow.
  bool Reserve(DWORD size);
  // Appends an element for which room was reserved.
  void Put(const void* element, DWORD size);
  void PutId(WORD id) { Put(&id, sizeof id); }
  void PutName(const char* name, DWORD length);  // `length` bytes and a NUL
  void PutSize(PaperSizeEntry size) { Put(&size, sizeof size); }

  // The locked list for the receiver (null when not wanted); the block is then theirs.
  void* Release();

 private:
  bool Grow(DWORD needed);
  void WriteEndMark();

  Kind kind_;
  bool wanted_;
  HGLOBAL block_ = nullptr;
  BYTE* data_ = nullptr;
  DWORD capacity_ = 0;
  DWORD used_ = 0;
};

// The receiver's side: unlocks and frees a list handed out by Release (nothing for null).
void FreePaperList(void* list);
