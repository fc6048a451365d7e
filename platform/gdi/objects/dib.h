// Device-independent bitmaps handed in by applications: the header and colour table are
// checked against what they declare (sizes, bit counts, compression, colour counts) and
// against the memory block that holds them when the stand-in knows it, and the bits are
// seen as an engine bitmap with the colours its pixels stand for.
#pragma once

#include "platform/gdi/objects/objects.h"

#include <optional>

namespace standin::gdi {

struct DibLayout {
  LONG width = 0;
  LONG height = 0;  // rows, positive
  bool topDown = false;
  WORD bitsPerPixel = 0;
  ULONG stride = 0;      // bytes a row, padded to 32 bits
  ULONG headerSize = 0;  // header and colour table (or masks)
  PixelColors colors;
  ULONG format = 0;  // BMF_*
  DWORD masks[3] = {0, 0, 0};
  uint64_t ImageBytes(ULONG rows) const { return uint64_t(stride) * rows; }
};

// The layout of a DIB's header; nullopt (last error 87) for a header the graphics
// interface does not take: another size, a width or height of 0, more than 32767 x
// 32767 pixels... (see the checks), DIB_PAL_COLORS, compression other than BI_RGB and
// BI_BITFIELDS (16 and 32 bits), or a colour table longer than the bit count allows.
std::optional<DibLayout> ReadDibHeader(const BITMAPINFO* info, UINT usage);
// False (last error 87) when `bits` cannot hold `rows` rows of the layout: the header's
// image size says less, or the memory block the bits lie in ends before.
bool DibBitsFit(const DibLayout& layout, const void* bits, ULONG rows);

// An engine bitmap over (or, with `copy`, with a copy of) `rows` rows of the caller's bits,
// the first row at the bottom unless the DIB is top-down.
std::unique_ptr<EngineBitmap> WrapDibBits(const DibLayout& layout, const void* bits, ULONG rows, bool copy);

// Bytes readable from `address` when it lies in a memory block the stand-in knows, else
// -1 (the caller's own memory, which is taken at its word).
int64_t KnownBytesAt(const void* address);
// False (last error 87) when a known block holds fewer than `bytes` bytes at `address`.
bool Readable(const void* address, uint64_t bytes);

}  // namespace standin::gdi
