// zlib with its memory from the engine's pool; one fresh deflate state a tile.
#include "driver/raster/tile_deflate.h"

#include <zlib.h>

#include <cstring>

#include "driver/alloc.h"

namespace {

constexpr int kLevel = 1;
constexpr int kWindowBits = 14;
constexpr int kMemoryLevel = 6;
constexpr BYTE kZlibHeader[2] = {0x68, 0x05};
// 0x6805 is 26,629, which is 31 times 859.
static_assert(((kZlibHeader[0] << 8) | kZlibHeader[1]) % 31 == 0, "a valid zlib header");
static_assert((kZlibHeader[0] >> 4) + 8 == kWindowBits, "the header names the window");

voidpf PoolAlloc(voidpf, uInt items, uInt size) {
  // The product must fit 32 bits; a wrapped one would give zlib a smaller block than it asked for.
  if (size && items > 0xFFFFFFFFu / size) return Z_NULL;
  return DriverAlloc(items * size);
}

void PoolFree(voidpf, voidpf block) { DriverFree(block); }

}  // namespace

ULONG CompressTile(const BYTE* tile, ULONG size, BYTE* out, ULONG capacity) {
  if (capacity <= kTileFrameBytes) return 0;
  z_stream z{};
  z.zalloc = PoolAlloc;
  z.zfree = PoolFree;
  // Negative window bits make zlib emit raw deflate, so the header and the four closing bytes are
  // added below.
  if (deflateInit2(&z, kLevel, Z_DEFLATED, -kWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK) return 0;
  z.next_in = const_cast<Bytef*>(tile);
  z.avail_in = size;
  z.next_out = out + sizeof kZlibHeader;
  z.avail_out = capacity - kTileFrameBytes;
  int result = deflate(&z, Z_FINISH);
  ULONG produced = ULONG(z.total_out);
  deflateEnd(&z);
  // With Z_FINISH, only Z_STREAM_END means that the whole tile went out. The deflate state is
  // already freed here, on success and failure alike.
  if (result != Z_STREAM_END) return 0;
  memcpy(out, kZlibHeader, sizeof kZlibHeader);
  memset(out + sizeof kZlibHeader + produced, 0, 4);
  return produced + kTileFrameBytes;
}
