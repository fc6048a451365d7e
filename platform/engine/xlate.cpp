// Colour translations: a source surface's pixels to colours 0x00BBGGRR. Indexed sources
// look their index up; direct sources are read by their byte order or bit masks. Without
// a translation a format's own colours hold: 1 bit black and white, 4 bits the sixteen
// standard colours, 8 bits gray levels, 16 bits 5-5-5, 24 and 32 bits blue, green, red.
#include "drawing_objects.h"

namespace standin::engine::internal {
namespace {

// Source of the iUniq each new translation takes. It starts at 1 and is atomic, so translations
// created on different threads get different numbers.
std::atomic<ULONG> g_xlateUniq{1};

const ULONG kSixteenColors[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                  0x808000, 0xC0C0C0, 0x808080, 0x0000FF, 0x00FF00, 0x00FFFF,
                                  0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

// Scales the bits under the mask to 0..255, with the width measured from the mask's lowest set bit
// to its highest. With mask 0x7C00 the shift is 10 and the maximum 31, so a field of 16 gives 16 *
// 255 / 31 = 131. An absent mask gives 0.
ULONG FromMask(ULONG pixel, ULONG mask) {
  if (!mask) return 0;
  int shift = __builtin_ctz(mask);
  ULONG width = 32 - __builtin_clz(mask >> shift);
  ULONG value = (pixel & mask) >> shift;
  // Shifting a 32-bit value by 32 is undefined in C++, so a full-width mask gets its maximum
  // written out.
  ULONG max = (width >= 32) ? 0xFFFFFFFFu : ((1u << width) - 1);
  return max ? value * 255 / max : 0;
}

// Exchanges the first and third bytes and drops the top one: 0x123456 becomes 0x563412.
ULONG Swap(ULONG bgr) { return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF); }

ULONG FormatColor(ULONG format, ULONG pixel) {
  switch (format) {
    case BMF_1BPP: return (pixel & 1) ? 0xFFFFFF : 0;
    case BMF_4BPP: return kSixteenColors[pixel & 15];
    // Repeats the gray level in all three bytes: 0x80 gives 0x808080.
    case BMF_8BPP: return (pixel & 0xFF) * 0x010101u;
    case BMF_16BPP:
      return FromMask(pixel, 0x7C00) | FromMask(pixel, 0x03E0) << 8 | FromMask(pixel, 0x001F) << 16;
    default: return Swap(pixel & 0xFFFFFF);
  }
}

}  // namespace

// The format counts only when there is no translation; otherwise the translation's own source type
// decides how the pixel is read.
ULONG TranslatePixel(XLATEOBJ* xlate, ULONG format, ULONG pixel) {
  if (!xlate) return FormatColor(format, pixel);
  return XLATEOBJ_iXlate(xlate, pixel);
}

}  // namespace standin::engine::internal

using namespace standin::engine::internal;

namespace standin::engine {

XLATEOBJ* CreateXlate(const std::vector<ULONG>& colors) {
  auto* x = new EngineXlate;
  x->table = colors;
  for (ULONG& c : x->table) c &= 0xFFFFFF;
  x->xo.iUniq = g_xlateUniq++;
  x->xo.flXlate = XO_TABLE;
  x->xo.iSrcType = PAL_INDEXED;
  x->xo.iDstType = PAL_RGB;
  x->xo.cEntries = ULONG(x->table.size());
  // Points into the vector's own storage, so the table must not be resized while the translation
  // lives. An empty table leaves null here, and every lookup then gives 0.
  x->xo.pulXlate = x->table.empty() ? nullptr : x->table.data();
  RegisterObject(x);
  return &x->xo;
}

XLATEOBJ* CreateDirectXlate(ULONG sourceType, ULONG redMask, ULONG greenMask, ULONG blueMask) {
  auto* x = new EngineXlate;
  x->xo.iUniq = g_xlateUniq++;
  x->xo.iSrcType = USHORT(sourceType);
  x->xo.iDstType = PAL_RGB;
  // The masks are read back only for PAL_BITFIELDS; the other source types go by byte order.
  x->masks[0] = redMask;
  x->masks[1] = greenMask;
  x->masks[2] = blueMask;
  RegisterObject(x);
  return &x->xo;
}

void DeleteXlate(XLATEOBJ* xlate) {
  if (EngineXlate* x = FindObject<EngineXlate>(xlate, kXlateMagic)) {
    // Unregistered before it is freed, so that no lookup can return a dead object. A pointer that
    // is not registered is ignored.
    UnregisterObject(x);
    delete x;
  }
}

}  // namespace standin::engine

extern "C" ZB_API ULONG WINAPI XLATEOBJ_iXlate(XLATEOBJ* xlate, ULONG pixel) {
  if (!xlate) return pixel;
  // A filled table wins over the source type, and an index past its end gives black.
  if (xlate->iSrcType == PAL_INDEXED || (xlate->pulXlate && xlate->cEntries)) {
    if (!xlate->pulXlate || pixel >= xlate->cEntries) return 0;
    return xlate->pulXlate[pixel] & 0xFFFFFF;
  }
  switch (xlate->iSrcType) {
    case PAL_RGB: return pixel & 0xFFFFFF;
    case PAL_BITFIELDS: {
      EngineXlate* x = FindObject<EngineXlate>(xlate, kXlateMagic);
      // A translation that is not one of the engine's own objects has no masks to read, so 5-5-5
      // is assumed.
      ULONG r = x ? x->masks[0] : 0x7C00, g = x ? x->masks[1] : 0x03E0, b = x ? x->masks[2] : 0x001F;
      return FromMask(pixel, r) | FromMask(pixel, g) << 8 | FromMask(pixel, b) << 16;
    }
    default: return Swap(pixel & 0xFFFFFF);
  }
}

extern "C" ZB_API ULONG WINAPI XLATEOBJ_cGetPalette(XLATEOBJ* xlate, ULONG palette, ULONG count, ULONG* colors) {
  if (!xlate || palette != XO_SRCPALETTE || !xlate->pulXlate) return 0;
  // With 16 entries and room for 4, four are copied and 4 is returned; with a null buffer the
  // answer is the full 16.
  ULONG n = xlate->cEntries < count ? xlate->cEntries : count;
  if (colors)
    for (ULONG i = 0; i < n; ++i) colors[i] = xlate->pulXlate[i];
  return colors ? n : xlate->cEntries;
}
