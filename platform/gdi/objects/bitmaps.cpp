// Bitmaps: device-dependent bitmaps (their rows handed in and out word-aligned, as the
// platform lays them out), bitmaps compatible with a context, and DIB sections whose bits
// the caller writes to. Each is an engine bitmap that memory contexts draw into and blits
// read from.
#include "platform/gdi/context/dc.h"

#include "platform/gdi/objects/dib.h"

#include <standin/system.h>

#include <cstring>

using namespace standin;
using namespace standin::gdi;

namespace {

// Creates bitmaps backed by engine images and reads pixels and colour tables back. CreateBitmap
// and CreateDIBSection both build theirs through NewBitmap and register it for a handle, while
// CreateCompatibleBitmap only chooses a depth and passes on to CreateBitmap. NewBitmap gives null
// when the engine cannot make the image, and its callers turn that into a refusal.
// GetDIBColorTable and GetPixel work on the bitmap selected into a context.
std::shared_ptr<Bitmap> NewBitmap(LONG width, LONG height, WORD bits, bool bottomUp) {
  auto bitmap = std::make_shared<Bitmap>();
  bitmap->image = EngineBitmap::Create(width, height, FormatOfBits(bits), bottomUp);
  if (!bitmap->image) return nullptr;
  bitmap->width = width;
  bitmap->height = height;
  bitmap->bitsPerPixel = bits;
  bitmap->topDown = !bottomUp;
  return bitmap;
}

}  // namespace

extern "C" {

ZB_API HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (width < 0 || height < 0 || width > 0x7FFF || height > 0x7FFF) return Refuse<HBITMAP>();
  if (planes != 1 || !FormatOfBits(bitsPerPixel)) return Refuse<HBITMAP>();
  // An empty size still yields a bitmap, one monochrome pixel, but only after the planes and depth
  // have passed their checks.
  if (width == 0 || height == 0) width = height = 1, bitsPerPixel = 1;
  // The caller's rows are padded to 16 bits.
  size_t rowBytes = ((size_t(width) * bitsPerPixel + 15) / 16) * 2;
  // Covers every row before any is copied, with the product in 64 bits. A 10 by 4 bitmap of 24
  // bits has rows of 240 bits, or 30 bytes, and needs 120 bytes.
  if (bits && !Readable(bits, uint64_t(rowBytes) * height)) return nullptr;
  auto bitmap = NewBitmap(width, height, WORD(bitsPerPixel), false);
  if (!bitmap) return Refuse<HBITMAP>();
  if (bits) {
    SURFOBJ* so = bitmap->image->so;
    // Rows go one at a time because the engine's row step lDelta may differ from the caller's
    // rowBytes.
    for (int y = 0; y < height; ++y)
      memcpy(static_cast<BYTE*>(so->pvScan0) + int64_t(y) * so->lDelta,
             static_cast<const BYTE*>(bits) + rowBytes * size_t(y), rowBytes);
  }
  return reinterpret_cast<HBITMAP>(Register(bitmap));
}

ZB_API HBITMAP WINAPI CreateCompatibleBitmap(HDC handle, int width, int height) {
  auto dc = FindDc(handle);
  if (!dc) return nullptr;
  UINT bits;
  // A memory context passes on the depth of its selected bitmap, so a monochrome one gives a
  // monochrome result. Other contexts are rounded to 1, 24 or 32 bits: an 8-bit device gets 24.
  if (dc->dcKind == DcKind::Memory)
    bits = dc->state.bitmap ? dc->state.bitmap->bitsPerPixel : 1;
  else
    bits = dc->Caps().cBitsPixel <= 1 ? 1 : dc->Caps().cBitsPixel >= 32 ? 32 : 24;
  return CreateBitmap(width, height, 1, bits, nullptr);
}

ZB_API HBITMAP WINAPI CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
  // Cleared first, so that the caller finds null after any failure below.
  if (bits) *bits = nullptr;
  if (section) return Refuse<HBITMAP>();  // sections over file mappings are not kept
  auto layout = ReadDibHeader(info, usage);
  if (!layout) return nullptr;
  auto bitmap = NewBitmap(layout->width, layout->height, layout->bitsPerPixel, !layout->topDown);
  if (!bitmap) return Refuse<HBITMAP>();
  bitmap->dibSection = true;
  // Only indexed formats keep a table; for the others colors stays empty and GetDIBColorTable
  // fails.
  if (layout->colors.kind == PixelColors::Kind::Indexed) bitmap->colors = layout->colors.colors;
  memcpy(bitmap->masks, layout->masks, sizeof bitmap->masks);
  // The caller gets the image's own pixel store, so writes show without a copy. The store must not
  // be resized while the bitmap lives.
  if (bits) *bits = bitmap->image->pixels.data();
  return reinterpret_cast<HBITMAP>(Register(bitmap));
}

ZB_API UINT WINAPI GetDIBColorTable(HDC handle, UINT start, UINT count, RGBQUAD* colors) {
  auto dc = FindDc(handle);
  if (!dc) return 0;
  auto bitmap = dc->state.bitmap;
  if (!bitmap || !bitmap->dibSection || bitmap->colors.empty() || !colors ||
      !Readable(colors, uint64_t(count) * sizeof(RGBQUAD))) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return 0;
  }
  UINT copied = 0;
  // Stops at the end of the table or of the caller's array. A start beyond the table copies
  // nothing and returns 0 without setting an error.
  for (UINT i = start; i < bitmap->colors.size() && copied < count; ++i, ++copied) {
    ULONG c = bitmap->colors[i];
    // Table entries hold red in the low byte, while RGBQUAD begins with blue: 0x0000FF becomes {0,
    // 0, 255, 0}.
    colors[copied] = RGBQUAD{BYTE(c >> 16), BYTE(c >> 8), BYTE(c), 0};
  }
  return copied;
}

// The colour of a memory context's pixel: a monochrome bitmap's 0 is black and its 1
// white; CLR_INVALID outside the bitmap or for other contexts.
ZB_API COLORREF WINAPI GetPixel(HDC handle, int x, int y) {
  auto dc = FindDc(handle);
  if (!dc || dc->dcKind != DcKind::Memory || !dc->state.bitmap) return CLR_INVALID;
  const Bitmap& bitmap = *dc->state.bitmap;
  SURFOBJ* so = bitmap.image->so;
  // The point is in logical units and has to be mapped before it is compared with the bitmap's
  // size.
  POINTL p = dc->state.mapping.DevicePoint(x, y);
  if (p.x < 0 || p.y < 0 || p.x >= so->sizlBitmap.cx || p.y >= so->sizlBitmap.cy) return CLR_INVALID;
  const BYTE* row = static_cast<const BYTE*>(so->pvScan0) + int64_t(p.y) * so->lDelta;
  switch (so->iBitmapFormat) {
    case BMF_1BPP: {
      // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1, shifted right by
      // 5.
      int bit = (row[p.x / 8] >> (7 - p.x % 8)) & 1;
      if (!bitmap.colors.empty() && size_t(bit) < bitmap.colors.size()) {
        ULONG c = bitmap.colors[size_t(bit)];
        return RGB(BYTE(c), BYTE(c >> 8), BYTE(c >> 16));
      }
      return bit ? RGB(255, 255, 255) : RGB(0, 0, 0);
    }
    // Pixels are stored blue, green, red: x = 2 takes bytes 6 to 8 and reads red from byte 8.
    case BMF_24BPP: return RGB(row[3 * p.x + 2], row[3 * p.x + 1], row[3 * p.x]);
    case BMF_32BPP: return RGB(row[4 * p.x + 2], row[4 * p.x + 1], row[4 * p.x]);
    default: return CLR_INVALID;
  }
}

}  // extern "C"
