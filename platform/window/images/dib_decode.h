// Decoding a packed device-independent bitmap (header, colour table, bits) as the
// platform stores it in RT_BITMAP and RT_ICON resources, read strictly within its size.
#pragma once

#include <win/base.h>

#include <cstdint>
#include <vector>

namespace standin::wnd {

struct DecodedDib {
  int width = 0;
  int height = 0;    // rows of the image (for an icon, the colour part without its mask)
  int bitCount = 0;
  std::vector<uint32_t> pixels;   // 0x00RRGGBB, top row first
  std::vector<uint32_t> palette;  // the colour table, 0x00RRGGBB
  std::vector<uint8_t> mask;      // icons: 1 where the pixel is transparent, top row first
  size_t bitsOffset = 0;          // where the colour bits start in the resource, and their size
  size_t bitsSize = 0;
};

// `iconMask`: the header's height counts the colour rows and the mask rows (an icon or
// cursor image), and the mask follows the colour bits. False for a header, colour table or
// bits that do not fit, or an unknown format.
bool DecodePackedDib(const BYTE* data, size_t size, bool iconMask, DecodedDib* out);

}  // namespace standin::wnd
