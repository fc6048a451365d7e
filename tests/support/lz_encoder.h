// An encoder of the platform's LZ-compressed file format, for fixtures: the header (the
// signature, algorithm 'A', the file name's lost last letter, the expanded size), then
// LZSS data over a 4096-byte window that starts filled with blanks at offset 4080, each
// control byte's bits (lowest first) saying literal (1) or a back reference (0, two
// bytes: 12-bit window offset, 4-bit length less 3). Greedy matching over the whole
// window: meant for files of some kilobytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zbtest {

std::string LzCompress(std::string_view data, char lastLetter = '\0');
// The same with the header's size field set to another value.
std::string LzCompressWithSize(std::string_view data, uint32_t recordedSize, char lastLetter = '\0');

}  // namespace zbtest
