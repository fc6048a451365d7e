// Packed DIBs: BITMAPINFOHEADER (or a later, longer header) with 1, 4, 8, 16, 24 or
// 32 bits a pixel, uncompressed or with bit fields, rows bottom-up (or top-down for a
// negative height). Every size is checked against what the resource holds before a byte
// is read.
#include "dib_decode.h"

#include <cstring>

namespace standin::wnd {

namespace {

constexpr uint32_t kRgb = 0;
constexpr uint32_t kBitFields = 3;
constexpr int kMaxSide = 16384;

uint32_t Le32(const BYTE* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const BYTE* p) { return uint16_t(p[0] | p[1] << 8); }

// Counts the zero bits below the mask's lowest set bit. The test for zero comes first because a
// zero mask would never end the loop.
int Shift(uint32_t mask) {
  int s = 0;
  while (mask && !(mask & 1)) mask >>= 1, ++s;
  return s;
}

// Scales a colour field of any width to 0 to 255. With mask 0x7C00 the value 0x4000 gives 16 out
// of 31, and 16 * 255 / 31 is 131.
uint32_t Channel(uint32_t value, uint32_t mask) {
  if (!mask) return 0;
  uint32_t v = (value & mask) >> Shift(mask);
  uint32_t max = mask >> Shift(mask);
  return max ? v * 255 / max : 0;
}

}  // namespace

bool DecodePackedDib(const BYTE* data, size_t size, bool iconMask, DecodedDib* out) {
  if (!data || size < 40) return false;
  uint32_t headerSize = Le32(data);
  if (headerSize < 40 || headerSize > size) return false;
  int32_t width = int32_t(Le32(data + 4));
  int32_t height = int32_t(Le32(data + 8));
  uint16_t planes = Le16(data + 12);
  uint16_t bits = Le16(data + 14);
  uint32_t compression = Le32(data + 16);
  uint32_t used = Le32(data + 32);
  if (planes != 1 || width <= 0 || width > kMaxSide || height == 0 || height == INT32_MIN) return false;
  bool topDown = height < 0;
  int64_t rows = topDown ? -int64_t(height) : height;
  if (iconMask) {
    // An icon's height counts colour and mask rows together, so 64 means 32 of each, and an odd
    // height cannot be split.
    if (topDown || rows % 2) return false;
    rows /= 2;
  }
  // With both sides limited to 16384, the largest 32-bit image needs 2^30 bytes, so the size
  // products below cannot overflow.
  if (rows > kMaxSide) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  if (compression != kRgb && !(compression == kBitFields && (bits == 16 || bits == 32))) return false;
  size_t offset = headerSize;
  uint32_t masks[3] = {0, 0, 0};
  if (compression == kBitFields) {
    // Headers of 52 bytes or more contain the masks. After a shorter one they follow as 12 extra
    // bytes, which push the colour table back.
    if (headerSize >= 52) {
      masks[0] = Le32(data + 40), masks[1] = Le32(data + 44), masks[2] = Le32(data + 48);
    } else {
      if (size - offset < 12) return false;
      masks[0] = Le32(data + offset), masks[1] = Le32(data + offset + 4), masks[2] = Le32(data + offset + 8);
      offset += 12;
    }
  } else if (bits == 16) {
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  } else if (bits == 32) {
    masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  }
  // Zero means a full table at up to 8 bits a pixel, so 4 bits give 16 entries. At higher depths a
  // table is optional but must still be stepped over to reach the bits.
  uint32_t colors = bits <= 8 ? (used ? used : 1u << bits) : used;
  if (bits <= 8 && colors > (1u << bits)) return false;
  // Divides what is left instead of multiplying colors by 4, which could wrap in 32 bits.
  if (colors > (size - offset) / 4) return false;
  // The palette is written before the last size check, so a refused bitmap may still have changed
  // it; the other fields are set only once that check has passed.
  out->palette.clear();
  for (uint32_t i = 0; i < colors; ++i) {
    const BYTE* q = data + offset + 4 * i;
    out->palette.push_back(uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0]);
  }
  offset += size_t(colors) * 4;
  // Rows are padded to whole 32-bit units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 is 3
  // units, so 12 bytes instead of 9.
  size_t stride = ((size_t(width) * bits + 31) / 32) * 4;
  size_t maskStride = ((size_t(width) + 31) / 32) * 4;
  size_t need = stride * size_t(rows) + (iconMask ? maskStride * size_t(rows) : 0);
  if (need > size - offset) return false;
  out->width = width;
  out->height = int(rows);
  out->bitsOffset = offset;
  out->bitsSize = stride * size_t(rows);
  out->bitCount = bits;
  out->pixels.assign(size_t(width) * size_t(rows), 0);
  for (int64_t y = 0; y < rows; ++y) {
    // Stored rows run bottom-up unless the height was negative, while pixels puts the top row
    // first.
    const BYTE* row = data + offset + stride * size_t(topDown ? y : rows - 1 - y);
    uint32_t* dst = out->pixels.data() + size_t(y) * size_t(width);
    for (int32_t x = 0; x < width; ++x) {
      uint32_t v = 0;
      switch (bits) {
        case 1: v = (row[x / 8] >> (7 - x % 8)) & 1; break;
        case 4: v = (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF; break;
        case 8: v = row[x]; break;
        case 16: v = Le16(row + 2 * x); break;
        case 24: v = uint32_t(row[3 * x + 2]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x]; break;
        case 32: v = Le32(row + 4 * x); break;
      }
      if (bits <= 8) {
        // The table may be shorter than the depth allows, so an index past its end becomes black.
        dst[x] = v < out->palette.size() ? out->palette[v] : 0;
      } else if (bits == 24) {
        dst[x] = v;
      } else {
        dst[x] = Channel(v, masks[0]) << 16 | Channel(v, masks[1]) << 8 | Channel(v, masks[2]);
      }
    }
  }
  out->mask.clear();
  if (iconMask) {
    out->mask.assign(size_t(width) * size_t(rows), 0);
    size_t maskOffset = offset + stride * size_t(rows);
    for (int64_t y = 0; y < rows; ++y) {
      // Always read bottom-up, because a top-down icon was refused above.
      const BYTE* row = data + maskOffset + maskStride * size_t(rows - 1 - y);
      for (int32_t x = 0; x < width; ++x) out->mask[size_t(y) * size_t(width) + size_t(x)] = (row[x / 8] >> (7 - x % 8)) & 1;
    }
  }
  return true;
}

}  // namespace standin::wnd
