// The print processor's reading of a journal: the whole stream is checked before anything
// is played, so a malformed journal is refused without a printer job. What it checks: the
// datatype tag, every record whole and its size agreeing with its type, counts, offsets
// and tags, known types and bit 31 only on images, image bits that decode to their raw
// size, handles used only while they exist, paths closed, and the page table against the
// pages.
#pragma once

#include <common/journal_format.h>

#include <cstdint>
#include <string>
#include <vector>

namespace processor {

struct Record {
  DWORD type = 0;  // without bit 31
  const BYTE* data = nullptr;  // the whole record
  DWORD size = 0;
  std::vector<BYTE> bits;  // image records: the bits, decompressed
  DWORD U32(size_t at) const;
  LONG I32(size_t at) const { return LONG(U32(at)); }
};

struct Page {
  std::vector<journal::TagValue> tags;  // the one-value tags of the page start
  std::vector<size_t> records;          // between page start and page end
  bool Tag(DWORD tag, DWORD* value) const;
};

struct Journal {
  bool playback = false;  // the job record's flag: play back through the driver
  std::vector<Record> records;
  std::vector<Page> pages;
};

// True when the stream begins with the datatype tag.
bool IsJournal(const std::vector<BYTE>& data);
// Reads and checks a journal; false with a description in `error` when it is malformed.
bool ReadJournal(const std::vector<BYTE>& data, Journal* out, std::string* error);

}  // namespace processor
