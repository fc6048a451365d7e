// Reading .bmp and .ico files for the resource compiler; a file that is not what its
// headers say (a bad signature, sizes or offsets past its end) stops the build.
#include "image_files.h"

#include <fstream>
#include <sstream>

#include "text.h"

namespace rescomp {

namespace {

// Reads .bmp and .ico files whole into memory, checks their headers and cuts them into resources
// ready to store. A bitmap gives one resource. An icon gives one resource per image and then a
// group directory naming them by ids from nextImage_, the counter that picture blocks also draw
// on, so image ids stay distinct across both. A failed check ends the program through Fail.
std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot read " + path);
  std::stringstream all;
  all << in.rdbuf();
  std::string s = all.str();
  return std::vector<uint8_t>(s.begin(), s.end());
}

// Joins `width` bytes, lowest first: 28 00 00 00 gives 40. It does not check bounds, so callers
// compare the file's size first.
uint32_t Le(const std::vector<uint8_t>& d, size_t at, int width) {
  uint32_t v = 0;
  for (int i = 0; i < width; ++i) v |= uint32_t(d[at + size_t(i)]) << (8 * i);
  return v;
}

}  // namespace

std::vector<ImageResource> ImageFiles::Bitmap(uint32_t id, const std::string& path) {
  std::vector<uint8_t> file = ReadAll(path);
  if (file.size() < 14 + 40 || file[0] != 'B' || file[1] != 'M') Fail(path + " is no bitmap file");
  uint32_t bits = Le(file, 10, 4);
  uint32_t header = Le(file, 14, 4);
  // Needs the pixel offset to lie inside the file and behind the info header: a 40-byte header
  // allows 54 or more.
  if (header < 12 || 14 + size_t(header) > file.size() || bits > file.size() || bits < 14 + header)
    Fail(path + " has a bad header");
  return {ImageResource{2, id, std::vector<uint8_t>(file.begin() + 14, file.end())}};
}

std::vector<ImageResource> ImageFiles::Icon(uint32_t id, const std::string& path) {
  std::vector<uint8_t> file = ReadAll(path);
  if (file.size() < 6 || Le(file, 0, 2) != 0 || Le(file, 2, 2) != 1) Fail(path + " is no icon file");
  uint32_t count = Le(file, 4, 2);
  if (count == 0 || 6 + size_t(count) * 16 > file.size()) Fail(path + " has a bad directory");
  std::vector<ImageResource> out;
  std::vector<uint8_t> group;
  Put(group, 0, 2);
  Put(group, 1, 2);
  Put(group, count, 2);
  for (uint32_t i = 0; i < count; ++i) {
    size_t entry = 6 + size_t(i) * 16;
    uint32_t size = Le(file, entry + 8, 4), offset = Le(file, entry + 12, 4);
    // Subtracting after the first test keeps the comparison from wrapping, which offset + size
    // could do in 32 bits.
    if (offset > file.size() || size > file.size() - offset) Fail(path + " has an image past its end");
    uint32_t imageId = nextImage_++;
    // A file entry has 16 bytes, the last four being the image's offset. The group entry keeps the
    // first 12 and ends with the 2-byte id instead, making 14.
    group.insert(group.end(), file.begin() + long(entry), file.begin() + long(entry) + 12);
    Put(group, imageId, 2);
    out.push_back(ImageResource{3, imageId, std::vector<uint8_t>(file.begin() + offset, file.begin() + offset + size)});
  }
  out.push_back(ImageResource{14, id, std::move(group)});
  return out;
}

}  // namespace rescomp
