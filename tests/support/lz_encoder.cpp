// LzCompress (see lz_encoder.h).
#include "support/lz_encoder.h"

#include <vector>

namespace zbtest {
namespace {

// Offsets must fit 12 bits and the length less 3 must fit 4 bits, so a window over 4096 or a match
// over 18 could not be written.
constexpr size_t kWindow = 4096;
constexpr size_t kStart = kWindow - 16;
constexpr size_t kMinMatch = 3;
constexpr size_t kMaxMatch = 18;

}  // namespace

std::string LzCompressWithSize(std::string_view data, uint32_t recordedSize, char lastLetter) {
  std::string out = "SZDD\x88\xF0\x27\x33";
  // The letter is added apart from the literal, where it would be read as one more hex digit of
  // the \x33 escape.
  out += 'A';
  out += lastLetter;
  for (int i = 0; i < 4; ++i) out += char((recordedSize >> (8 * i)) & 0xFF);

  std::vector<unsigned char> window(kWindow, ' ');
  size_t position = kStart;
  size_t at = 0;
  while (at < data.size()) {
    size_t controlAt = out.size();
    // Holds the place of the control byte, whose bits are known only once its items, eight at
    // most, are written.
    out += '\0';
    unsigned char control = 0;
    for (int bit = 0; bit < 8 && at < data.size(); ++bit) {
      size_t bestLength = 0, bestFrom = 0;
      size_t limit = std::min(kMaxMatch, data.size() - at);
      for (size_t from = 0; from < kWindow && limit >= kMinMatch; ++from) {
        size_t length = 0;
        while (length < limit) {
          // A byte this reference has already written reads as the new data.
          size_t index = (from + length) % kWindow;
          // Distance of the slot from the write position. After a literal 'a' at 4080, a reference
          // from 4080 comes to slot 4081 with ahead 0 and length 1, so it reads data[at] and a run
          // can feed itself.
          size_t ahead = (index + kWindow - position) % kWindow;
          unsigned char byte = ahead < length ? static_cast<unsigned char>(data[at + ahead]) : window[index];
          if (byte != static_cast<unsigned char>(data[at + length])) break;
          ++length;
        }
        if (length > bestLength) {
          bestLength = length;
          bestFrom = from;
          if (length == limit) break;
        }
      }
      size_t taken = bestLength >= kMinMatch ? bestLength : 1;
      if (taken == 1) {
        control |= 1u << bit;
        out += data[at];
      } else {
        // Offset 4080 (0xFF0) with length 5 gives the bytes F0 and F2.
        out += char(bestFrom & 0xFF);
        out += char(((bestFrom >> 4) & 0xF0) | (taken - kMinMatch));
      }
      for (size_t i = 0; i < taken; ++i) {
        window[position] = static_cast<unsigned char>(data[at + i]);
        position = (position + 1) % kWindow;
      }
      at += taken;
    }
    out[controlAt] = char(control);
  }
  return out;
}

std::string LzCompress(std::string_view data, char lastLetter) {
  return LzCompressWithSize(data, uint32_t(data.size()), lastLetter);
}

}  // namespace zbtest
