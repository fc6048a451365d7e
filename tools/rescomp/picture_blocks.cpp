// Compiling picture blocks into packed DIBs: rows bottom-up, each padded to four bytes;
// an icon's image carries its AND mask after the colour rows and twice its height in
// the header, as the platform stores icon images.
#include "picture_blocks.h"

#include "text.h"

namespace rescomp {

namespace {

// Turns a picture drawn in characters into a 24-bit DIB, with an AND mask and a group directory
// when it is an icon. Opens clears the state of the previous block, Line gathers palette entries
// and rows, and Close builds the resources from them. A row is checked against the palette as it
// arrives, so the colours it uses must be given before it.
void PutHeader(std::vector<uint8_t>& d, size_t width, size_t height) {
  Put(d, 40, 4);
  Put(d, int64_t(width), 4);
  Put(d, int64_t(height), 4);
  Put(d, 1, 2);
  Put(d, 24, 2);
  for (int i = 0; i < 6; ++i) Put(d, 0, 4);
}

}  // namespace

bool PictureCompiler::Opens(const std::vector<std::string>& words) {
  if (words.empty() || words[0] != "picture") return false;
  if (words.size() != 3 || (words[1] != "bitmap" && words[1] != "icon"))
    Fail("expected 'picture bitmap|icon <id>'");
  open_ = true;
  icon_ = words[1] == "icon";
  id_ = uint32_t(Number(words[2]));
  palette_.clear();
  rows_.clear();
  return true;
}

void PictureCompiler::Line(const std::string& line) {
  if (line[0] == '"') {
    std::string row = Quoted(line);
    if (row.empty() || (!rows_.empty() && row.size() != rows_[0].size())) Fail("rows of a picture have one width");
    for (char c : row)
      if (!palette_.count(c)) Fail(std::string("'") + c + "' is not in the picture's palette");
    rows_.push_back(row);
    return;
  }
  std::vector<std::string> w = Words(line);
  if (w.size() != 3 || w[0] != "colour" || w[1].size() != 1) Fail("expected 'colour <char> <RRGGBB>' or a row");
  if (w[2] == "none") {
    if (!icon_) Fail("only icons have transparent colours");
    // Real colours are never negative here in valid text, so -1 can mark transparency; Close tests
    // for values below 0.
    palette_[w[1][0]] = -1;
    return;
  }
  if (w[2].size() != 6) Fail("colours are six hex digits");
  palette_[w[1][0]] = strtol(w[2].c_str(), nullptr, 16);
}

std::vector<ImageResource> PictureCompiler::Close(uint32_t* nextImage) {
  open_ = false;
  if (rows_.empty()) Fail("a picture needs rows");
  size_t width = rows_[0].size(), height = rows_.size();
  std::vector<uint8_t> dib;
  PutHeader(dib, width, icon_ ? height * 2 : height);
  // The unsigned counter is tested before it is decremented, so y runs from height - 1 down to 0
  // and the last row is stored first.
  for (size_t y = height; y-- > 0;) {
    size_t start = dib.size();
    for (char c : rows_[y]) {
      // Transparent pixels are stored as black, which leaves the background unchanged where the
      // mask bit is set.
      int64_t rgb = palette_[c] < 0 ? 0 : palette_[c];
      dib.push_back(uint8_t(rgb));        // blue
      dib.push_back(uint8_t(rgb >> 8));   // green
      dib.push_back(uint8_t(rgb >> 16));  // red
    }
    while ((dib.size() - start) % 4) dib.push_back(0);
  }
  if (!icon_) return {ImageResource{2, id_, std::move(dib)}};
  for (size_t y = height; y-- > 0;) {
    // One bit per pixel, rounded up to whole 32-bit units: a width of 16 takes 4 bytes, a width of
    // 33 takes 8. The leftover bits stay 0.
    std::vector<uint8_t> mask((width + 31) / 32 * 4, 0);
    // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
    for (size_t x = 0; x < width; ++x)
      if (palette_[rows_[y][x]] < 0) mask[x / 8] |= uint8_t(0x80 >> (x % 8));
    dib.insert(dib.end(), mask.begin(), mask.end());
  }
  // Only icons get this far, so bitmaps use up no image id.
  uint32_t image = (*nextImage)++;
  std::vector<uint8_t> group;
  Put(group, 0, 2);
  Put(group, 1, 2);
  Put(group, 1, 2);
  // Sizes take one byte each; 256 becomes 0, which the icon format reads as 256. The height here
  // is the visible one, not the doubled one of the DIB header.
  group.push_back(uint8_t(width));
  group.push_back(uint8_t(height));
  group.push_back(0);  // colours: not a palette image
  group.push_back(0);
  Put(group, 1, 2);   // planes
  Put(group, 24, 2);  // bits per pixel
  Put(group, int64_t(dib.size()), 4);
  Put(group, image, 2);
  return {ImageResource{3, image, std::move(dib)}, ImageResource{14, id_, std::move(group)}};
}

}  // namespace rescomp
