// Picture blocks of the resource text: small bitmaps and icons drawn as rows of
// characters, each character a colour of the block's palette, so the pictures stay
// readable text.
//
//   picture bitmap <id>             a bitmap (type 2): a packed 24-bit DIB
//   picture icon <id>               an icon group (type 14) with one 24-bit image (type 3)
//     colour <char> <RRGGBB>        a palette entry; "none" is transparent (icons only)
//     "<row>"                       one row of the picture, top row first
//   end
//
// Every row has the same width; a character outside the palette stops the build.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "image_files.h"

namespace rescomp {

class PictureCompiler {
 public:
  // Starts a block on a "picture bitmap|icon <id>" line; false for any other line.
  bool Opens(const std::vector<std::string>& words);
  bool IsOpen() const { return open_; }
  void Line(const std::string& line);
  // Ends the block with its resources; icon images take ids from `nextImage`.
  std::vector<ImageResource> Close(uint32_t* nextImage);

 private:
  bool open_ = false;
  bool icon_ = false;
  uint32_t id_ = 0;
  std::map<char, int64_t> palette_;  // -1: transparent
  std::vector<std::string> rows_;
};

}  // namespace rescomp
