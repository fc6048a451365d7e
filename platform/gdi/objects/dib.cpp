// Reading device-independent bitmaps from applications.
#include "platform/gdi/objects/dib.h"

#include <standin/memory.h>
#include <standin/system.h>

#include <cstring>

namespace standin::gdi {
namespace {

// Turns a caller's BITMAPINFO and bits into a DibLayout and an engine bitmap. ReadDibHeader comes
// first and yields the stride and colours; DibBitsFit then measures the bits against that stride,
// and WrapDibBits builds the surface. WrapDibBits takes its rows as given, so the other two must
// have succeeded before it. Readable guards each growing stretch of the header before it is read.
constexpr LONG kMaxSide = 0x7FFF;
constexpr uint64_t kMaxImageBytes = 0x40000000u;  // the engine's largest bitmap

// Packs to 0x00BBGGRR: red 0x12, green 0x34, blue 0x56 give 0x563412.
ULONG ColorOf(BYTE red, BYTE green, BYTE blue) { return ULONG(red) | ULONG(green) << 8 | ULONG(blue) << 16; }

}  // namespace

// Null answers -1 just like an unknown block, so Readable accepts it; callers test for null
// themselves.
int64_t KnownBytesAt(const void* address) { return address ? memory::BytesAvailableAt(address) : -1; }

bool Readable(const void* address, uint64_t bytes) {
  int64_t known = KnownBytesAt(address);
  if (known >= 0 && uint64_t(known) < bytes) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

std::optional<DibLayout> ReadDibHeader(const BITMAPINFO* info, UINT usage) {
  // Just the first DWORD is checked here, because biSize must be read before the full header
  // length is known.
  if (!info || !Readable(info, sizeof(DWORD))) return Refuse<std::optional<DibLayout>>();
  if (usage != DIB_RGB_COLORS) return Refuse<std::optional<DibLayout>>();
  DWORD headerSize = info->bmiHeader.biSize;
  DibLayout out;
  bool core = headerSize == sizeof(BITMAPCOREHEADER);
  // The longer headers begin with the fields of BITMAPINFOHEADER, so one branch below reads them
  // all.
  if (!core && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124)
    return Refuse<std::optional<DibLayout>>();
  if (!Readable(info, headerSize)) return Refuse<std::optional<DibLayout>>();
  LONG width, height;
  WORD planes, bits;
  DWORD compression = BI_RGB, colorsUsed = 0, imageSize = 0;
  if (core) {
    const auto* h = reinterpret_cast<const BITMAPCOREHEADER*>(info);
    width = h->bcWidth;
    height = h->bcHeight;
    planes = h->bcPlanes;
    bits = h->bcBitCount;
  } else {
    const BITMAPINFOHEADER& h = info->bmiHeader;
    width = h.biWidth;
    height = h.biHeight;
    planes = h.biPlanes;
    bits = h.biBitCount;
    compression = h.biCompression;
    colorsUsed = h.biClrUsed;
    imageSize = h.biSizeImage;
  }
  // The lowest LONG has no positive counterpart, so it is refused before the height is negated.
  if (width <= 0 || height == 0 || height == LONG(0x80000000) || planes != 1) return Refuse<std::optional<DibLayout>>();
  out.topDown = height < 0;
  out.height = height < 0 ? -height : height;
  out.width = width;
  if (out.width > kMaxSide || out.height > kMaxSide) return Refuse<std::optional<DibLayout>>();
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return Refuse<std::optional<DibLayout>>();
  out.bitsPerPixel = bits;
  out.format = FormatOfBits(bits);
  if (compression == BI_BITFIELDS) {
    if (bits != 16 && bits != 32) return Refuse<std::optional<DibLayout>>();
  } else if (compression != BI_RGB) {
    return Refuse<std::optional<DibLayout>>();
  }
  // Rows round up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, which take 4 units or
  // 16 bytes.
  uint64_t stride = ((uint64_t(width) * bits + 31) / 32) * 4;
  // Sides within kMaxSide can still be too much: 32767 x 32767 at 32 bits needs nearly 4 GiB.
  if (stride * uint64_t(out.height) > kMaxImageBytes) return Refuse<std::optional<DibLayout>>();
  out.stride = ULONG(stride);
  // An image size of 0 declares nothing and passes; any other must cover every row.
  if (imageSize && imageSize < stride * uint64_t(out.height)) return Refuse<std::optional<DibLayout>>();

  // The colour table (or the masks) follows the header.
  ULONG tableEntries = 0;
  if (bits <= 8) {
    ULONG most = 1u << bits;
    if (colorsUsed > most) return Refuse<std::optional<DibLayout>>();
    // A count of 0 means the full table, 256 entries at 8 bits. A core header has no count and so
    // takes this path.
    tableEntries = colorsUsed ? colorsUsed : most;
  } else if (colorsUsed > 0x10000) {
    return Refuse<std::optional<DibLayout>>();
  } else {
    tableEntries = colorsUsed;  // a table that 16 to 32 bits do not use
  }
  // A 40-byte header is followed by three DWORD masks; longer ones hold them inside, at the same
  // offset 40.
  ULONG maskBytes = (compression == BI_BITFIELDS && headerSize == 40) ? 12 : 0;
  ULONG entryBytes = core ? 3 : 4;
  // With a 40-byte header, 8 bits and 16 colours used, this is 40 + 0 + 16 * 4 = 104 bytes.
  out.headerSize = headerSize + maskBytes + tableEntries * entryBytes;
  if (!Readable(info, out.headerSize)) return Refuse<std::optional<DibLayout>>();

  const BYTE* table = reinterpret_cast<const BYTE*>(info) + headerSize + maskBytes;
  if (bits <= 8) {
    out.colors.kind = PixelColors::Kind::Indexed;
    for (ULONG i = 0; i < tableEntries; ++i) {
      const BYTE* e = table + i * entryBytes;
      // Entries are stored blue, green, red; the fourth byte, which core tables lack, is ignored.
      out.colors.colors.push_back(ColorOf(e[2], e[1], e[0]));
    }
    // Indexes past a short table read as black.
    out.colors.colors.resize(size_t(1) << bits, 0);
  } else if (compression == BI_BITFIELDS) {
    const BYTE* masks = reinterpret_cast<const BYTE*>(info) + 40;
    memcpy(out.masks, masks, sizeof out.masks);
    // Each mask must be non-zero and share no bit with another: 0xF800, 0x07E0, 0x001F pass.
    if (!out.masks[0] || !out.masks[1] || !out.masks[2] || (out.masks[0] & out.masks[1]) ||
        (out.masks[1] & out.masks[2]) || (out.masks[0] & out.masks[2]))
      return Refuse<std::optional<DibLayout>>();
    if (bits == 16 && ((out.masks[0] | out.masks[1] | out.masks[2]) >> 16)) return Refuse<std::optional<DibLayout>>();
    out.colors.kind = PixelColors::Kind::Direct;
    out.colors.directType = PAL_BITFIELDS;
    memcpy(out.colors.masks, out.masks, sizeof out.masks);
  } else if (bits == 16) {
    out.colors.kind = PixelColors::Kind::Direct;
    out.colors.directType = PAL_BITFIELDS;
    // Plain 16-bit pixels are 5-5-5. The layout records these masks too, while plain 24 and 32
    // bits leave them at 0.
    out.masks[0] = out.colors.masks[0] = 0x7C00;
    out.masks[1] = out.colors.masks[1] = 0x03E0;
    out.masks[2] = out.colors.masks[2] = 0x001F;
  } else {
    out.colors.kind = PixelColors::Kind::Direct;
    out.colors.directType = PAL_BGR;
  }
  return out;
}

// `rows` may differ from the layout's height; the stride alone sets the bytes needed.
bool DibBitsFit(const DibLayout& layout, const void* bits, ULONG rows) {
  if (!bits) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return false;
  }
  return Readable(bits, layout.ImageBytes(rows));
}

// Without `copy` the surface draws on the caller's memory, which must then outlive the result.
std::unique_ptr<EngineBitmap> WrapDibBits(const DibLayout& layout, const void* bits, ULONG rows, bool copy) {
  auto out = std::make_unique<EngineBitmap>();
  BYTE* data = static_cast<BYTE*>(const_cast<void*>(bits));
  if (copy) {
    out->pixels.assign(data, data + layout.ImageBytes(rows));
    data = out->pixels.data();
  }
  out->surface = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{layout.width, LONG(rows)}, LONG(layout.stride),
                                                         layout.format, layout.topDown ? BMF_TOPDOWN : 0, data));
  out->so = out->surface ? EngLockSurface(out->surface) : nullptr;
  // Dropping `out` here also deletes a surface that was created but could not be locked.
  if (!out->so) return nullptr;
  return out;
}

}  // namespace standin::gdi
