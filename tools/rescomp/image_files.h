// Bitmap and icon files of the resource text, stored as the platform stores them: a
// bitmap as its packed DIB (the file without its file header, type 2), an icon as one
// image resource per size (type 3) and a group directory naming them (type 14).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rescomp {

struct ImageResource {
  uint32_t type;
  uint32_t id;
  std::vector<uint8_t> data;
};

class ImageFiles {
 public:
  std::vector<ImageResource> Bitmap(uint32_t id, const std::string& path);
  std::vector<ImageResource> Icon(uint32_t id, const std::string& path);
  // The id counter of icon images, shared with the picture blocks.
  uint32_t* NextImage() { return &nextImage_; }

 private:
  uint32_t nextImage_ = 1;  // ids of the icon images, in the order they are read
};

}  // namespace rescomp
