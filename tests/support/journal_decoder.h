// A reader of the driver's EMF journal for the tests, written from the stream's format
// tables: the datatype tag, every record with its size checked against its type, counts,
// offsets and tags, the job, option and page tag lists, image bits decompressed, object
// handles followed from creation to deletion, paths checked closed, and the page table
// checked against the pages. Whatever does not fit the format lands in `errors`.
#pragma once

#include <win/base.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zbtest {

struct JournalTag {
  uint32_t tag = 0;
  std::vector<BYTE> value;
  uint32_t U32(size_t index = 0) const;
};

struct JournalRecord {
  uint32_t type = 0;  // without bit 31
  bool compressed = false;
  size_t offset = 0;  // in the stream
  std::vector<BYTE> bytes;  // the whole record
  uint32_t U32(size_t at) const;
  int32_t I32(size_t at) const { return int32_t(U32(at)); }
  size_t size() const { return bytes.size(); }
  // Image records (76, 81): the bitmap info header's fields and the raw bits.
  std::vector<BYTE> bits;
  int32_t bitmapWidth = 0, bitmapHeight = 0;
  uint32_t bitCount = 0;
  std::vector<uint32_t> colorTable;  // 0x00BBGGRR
};

struct JournalPage {
  uint32_t number = 0;
  size_t firstOffset = 0;  // where the page's records begin (a settings record before it included)
  std::vector<JournalTag> tags;
  std::vector<size_t> records;  // indexes of the page's records, page start and end excluded
  bool ended = false;
  uint32_t properties[8] = {};  // from the page-end record
  uint32_t recordBytes = 0, recordCount = 0;  // counted by the reader
  const JournalTag* Tag(uint32_t tag) const;
};

struct DecodedJournal {
  std::vector<std::string> errors;
  std::vector<JournalRecord> records;
  std::vector<JournalTag> jobTags, optionTags;
  std::string model;
  uint32_t playback = 0;
  std::vector<std::vector<BYTE>> settings;  // the blocks of the settings records
  std::vector<JournalPage> pages;
  struct Row {
    uint32_t offset = 0;
    uint32_t properties[8] = {};
  };
  std::vector<Row> table;
  bool ok() const { return errors.empty(); }
  std::string Describe() const;
  const JournalTag* JobTag(uint32_t tag) const;
  // The types of a page's records, in order.
  std::vector<uint32_t> Types(size_t page) const;
  const JournalRecord& Record(size_t page, size_t i) const { return records[pages[page].records[i]]; }
};

DecodedJournal DecodeJournal(const std::vector<BYTE>& stream);

// Decoders of compressed image bits; false when the bits do not decode to `raw` bytes.
bool DecodeByteRuns(const BYTE* data, size_t size, size_t raw, std::vector<BYTE>* out);
bool DecodeRgbRuns(const BYTE* data, size_t size, size_t rowBytes, size_t width, size_t rows, std::vector<BYTE>* out);

// Builders of hand-written streams for tests.
class JournalBuilder {
 public:
  JournalBuilder& Tag() { return Bytes({'Z', 'E', 'M', 'F'}); }
  JournalBuilder& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(BYTE(v >> (8 * i)));
    return *this;
  }
  JournalBuilder& U16(uint16_t v) {
    bytes_.push_back(BYTE(v));
    bytes_.push_back(BYTE(v >> 8));
    return *this;
  }
  JournalBuilder& Bytes(std::initializer_list<BYTE> b) {
    bytes_.insert(bytes_.end(), b);
    return *this;
  }
  JournalBuilder& Record(uint32_t type, std::initializer_list<uint32_t> values) {
    U32(type).U32(uint32_t(8 + 4 * values.size()));
    for (uint32_t v : values) U32(v);
    return *this;
  }
  size_t size() const { return bytes_.size(); }
  std::vector<BYTE>& bytes() { return bytes_; }

 private:
  std::vector<BYTE> bytes_;
};

}  // namespace zbtest
