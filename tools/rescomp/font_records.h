// Font metric records from readable text: the aligned records of the font resources
// (type 258) and of the double-byte metrics file. The text names a font's design values
// in thousandths of an em and its character coverage; the compiler lays the record out
// (widths, extension, extended text metrics, driver information, PANOSE, signature,
// glyph map, strings) with the declarations of common/fonts/font_metrics.h.
//
// Blocks (each ends with "end"):
//   glyphs <name>          character codes covered, by ranges ("0x20-0x7E 0xA0"), and
//                          optionally "count = N" to check their number
//   widths <name>          advance widths in 1/1000 em: "0x0020: 278 278 355 ..." gives
//                          the widths of consecutive codes; "default = N" for the others
//   kerning <name>         pairs "A V -74" (characters or 0x codes), amounts in 1/1000 em
//   font <id> "<face>"     one record: "key = values" lines (font_records.cpp lists them)
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace rescomp {

class FontCompiler {
 public:
  // Whether the statement opens a font block (and opens it).
  bool Opens(const std::vector<std::string>& words, const std::string& line);
  bool IsOpen() const { return !kind_.empty(); }
  void Line(const std::string& line);
  // Closes the open block; true with the record when it was a font.
  bool Close(uint32_t* id, std::vector<uint8_t>* record);

 private:
  struct WidthSet {
    std::map<uint32_t, int> widths;
    int defaultWidth = 500;
  };
  struct KernPair {
    uint32_t first, second;
    int amount;
  };
  using Keys = std::map<std::string, std::string>;

  std::vector<uint8_t> BuildFont(const std::string& face, const Keys& keys) const;

  std::string kind_, name_, face_;
  uint32_t id_ = 0;
  std::vector<std::string> lines_;
  std::map<std::string, std::vector<uint32_t>> glyphs_;
  std::map<std::string, WidthSet> widths_;
  std::map<std::string, std::vector<KernPair>> kerning_;
  std::map<uint32_t, Keys> fonts_;
};

// The double-byte metrics file: a u32 record count, the u32 offsets of the records from
// the file's start, then the records, each on a 4-byte boundary.
std::vector<uint8_t> BuildDbcsMetricsFile(const std::map<uint32_t, std::vector<uint8_t>>& records);

}  // namespace rescomp
