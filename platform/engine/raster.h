// The engine's raster core: a destination (an engine bitmap of 1, 24 or 32 bits per pixel,
// possibly a temporary that stands for part of a device surface), what a brush paints on
// it, and the raster operation over rows. On 1-bit rows every input is a row of device
// bits aligned to the destination's bytes, and the operation runs a machine word at a
// time; on 24- and 32-bit rows it runs over colours 0x00BBGGRR.
#pragma once

#include "drawing_objects.h"

#include <functional>
#include <vector>

namespace standin::engine::internal {

struct Target {
  SURFOBJ* so = nullptr;
  BYTE* scan0 = nullptr;
  LONG delta = 0;
  ULONG bpp = 0;
  bool rgbOrder = false;     // 24 and 32 bits: red in the first byte
  ULONG colors[2] = {0, 0};  // 1 bit: the colours of index 0 and 1
  HDEV device = nullptr;
  LONG ox = 0, oy = 0;  // device coordinates of the bitmap's pixel (0, 0)
  RECTL bounds{};       // device coordinates the bitmap covers
};
// False (with the engine's last error) for a destination of another format.
bool MakeTarget(SURFOBJ* so, LONG ox, LONG oy, Target& t);

// The device index (0 or 1) nearest to a colour on a 1-bit destination.
ULONG NearestIndex(const Target& t, ULONG color);
// Colours of the six formats as 24-bit values of a destination.
inline ULONG PackColor(const Target& t, ULONG color) { return color & 0xFFFFFF; }

// What a brush paints: a tile of device bits (1 bit) or colours (24, 32 bits) repeated from
// the brush origin, and for hatches and one-bit patterns which pixels are foreground.
struct Paint {
  LONG w = 1, h = 1;
  POINTL origin{0, 0};
  std::vector<ULONG> colors;  // w * h colours (24, 32 bits) or device indices (1 bit)
  std::vector<BYTE> foreground;  // w * h flags; empty: all foreground
  bool none = false;
};
// False with last error 87 for a brush the engine cannot paint with.
bool MakePaint(const Target& t, BRUSHOBJ* brush, const POINTL* origin, Paint& paint);

// Bit rows start at the destination byte holding x0: bit (x - xb) is pixel x, xb being
// the device x of that byte's first pixel. The row arrives zeroed.
using BitRowFn = std::function<void(LONG y, LONG xb, LONG x0, LONG x1, BYTE* bits)>;
LONG AlignedStart(const Target& t, LONG x0);
// Copies bits [from, from + count) of a packed row (`size` bytes; bits outside read as 0)
// to the start of `out`.
void CopyBits(const BYTE* row, LONG size, LONG from, LONG count, BYTE* out);
// 24-bit source rows: one colour per pixel from x0.
using ColorRowFn = std::function<void(LONG y, LONG x0, LONG x1, ULONG* colors)>;

struct DrawOp {
  BYTE fg = 0xCC;  // ROP3 where the mask is set
  BYTE bg = 0xCC;  // ROP3 where it is clear
  const Paint* paint = nullptr;
  bool paintSelectsMask = false;  // paths: the brush's foreground flags are the mask
  BitRowFn sourceBits;            // 1-bit destinations
  ColorRowFn sourceColors;        // 24-bit destinations
  BitRowFn mask;                  // null: all set
  BitRowFn affected;              // null: every pixel of the rectangle
};
// Draws over each rectangle (device coordinates, cut to the destination here).
void RunDraw(Target& t, const std::vector<RECTL>& rects, const DrawOp& op);

bool UsesPattern(BYTE rop3);
bool UsesSource(BYTE rop3);
BYTE Rop2ToRop3(ULONG rop2);

// The clip's rectangles cut to the destination and to `limit`; false (last error 87) for
// a complex clip the engine did not make.
bool ClipRects(CLIPOBJ* clip, const RECTL& limit, std::vector<RECTL>& out);
RECTL Intersect(const RECTL& a, const RECTL& b);
inline bool IsEmpty(const RECTL& r) { return r.right <= r.left || r.bottom <= r.top; }

// Reads a pixel value of any of the six formats.
ULONG PixelValue(const SURFOBJ* so, LONG x, LONG y, ULONG bpp);

// Runs `draw` on the surface: directly on an engine bitmap, or, for a device surface, on a
// temporary bitmap of `affected` read from and handed back to the driver with DrvCopyBits.
// An empty affected rectangle draws nothing and succeeds.
BOOL WithTarget(SURFOBJ* so, const RECTL& affected, const std::function<BOOL(Target&)>& draw);

}  // namespace standin::engine::internal
