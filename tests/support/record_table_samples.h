// Stored record tables shared by the tests of both builds of the record walk: the record
// {1: u16 5, 2: "A"} byte for byte, and damaged tables that each hold that record and
// then bytes that no walk may follow.
#pragma once

#include <win/base.h>

#include <map>
#include <string>
#include <vector>

namespace zbtest {

inline const std::vector<BYTE> kExampleRecord = {
    21, 0,                  // record length
    1, 0, 7, 0, 5, 0, 0,    // key 1, step 7, u16 5, pad
    2, 0, 7, 0, 'A', 0, 0,  // key 2, step 7, "A" and its NUL, pad
    0, 0, 5, 0, 0,          // terminator
};

struct DamagedTable {
  std::string what;
  std::vector<BYTE> tail;  // stored after kExampleRecord
};

inline const std::vector<DamagedTable> kDamagedTables = {
    {"zero length", {0, 0, 1, 0, 7, 0, 5, 0, 0, 0, 0, 5, 0, 0}},
    {"length below the minimum", {5, 0, 0, 0, 5}},
    {"length past the end", {64, 0, 1, 0, 7, 0, 5, 0, 0, 0, 0, 5, 0, 0}},
    {"zero step", {14, 0, 1, 0, 0, 0, 5, 0, 0, 0, 0, 5, 0, 0}},
    {"step below the field header", {14, 0, 1, 0, 3, 0, 5, 0, 0, 0, 0, 5, 0, 0}},
    {"step past the record", {14, 0, 1, 0, 40, 0, 5, 0, 0, 0, 0, 5, 0, 0}},
    {"truncated terminator", {10, 0, 1, 0, 5, 0, 0, 0, 0, 5}},
    {"no terminator", {9, 0, 1, 0, 7, 0, 5, 0, 0}},
    {"half a length word", {7}},
};

inline std::vector<BYTE> WithTail(const std::vector<BYTE>& tail) {
  std::vector<BYTE> bytes = kExampleRecord;
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  return bytes;
}

// The records of a stored table, each as its fields {key: data}; the walk stops at the
// first record that does not fit.
using StoredFields = std::map<WORD, std::string>;
inline std::vector<StoredFields> StoredRecords(const std::string& bytes) {
  std::vector<StoredFields> records;
  auto word = [&](size_t at) { return WORD(BYTE(bytes[at]) | BYTE(bytes[at + 1]) << 8); };
  for (size_t at = 0; at + 2 <= bytes.size();) {
    WORD length = word(at);
    if (length < 7 || at + length > bytes.size()) break;
    StoredFields fields;
    for (size_t p = at + 2; p + 4 <= at + length;) {
      WORD key = word(p), step = word(p + 2);
      if (key == 0 || step < 5) break;
      fields[key] = bytes.substr(p + 4, step - 5);
      p += step;
    }
    records.push_back(fields);
    at += length;
  }
  return records;
}
// A field as a u16 (0 when absent or short) and as a text ("-" when absent).
inline WORD StoredWord(const StoredFields& f, WORD key) {
  auto it = f.find(key);
  return it == f.end() || it->second.size() < 2 ? 0 : WORD(BYTE(it->second[0]) | BYTE(it->second[1]) << 8);
}
inline std::string StoredText(const StoredFields& f, WORD key) {
  auto it = f.find(key);
  return it == f.end() ? "-" : std::string(it->second.c_str());
}

}  // namespace zbtest
