// Stored record tables shared by the tests of both builds of the record walk: the record
// {1: u16 5, 2: "A"} byte for byte, and damaged tables that each hold that record and
// then bytes that no walk may follow.
#pragma once

#include <win/base.h>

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

}  // namespace zbtest
