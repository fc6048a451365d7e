// Reading an engine bitmap back, for the host and the tests: one pixel, or the whole
// surface as a PNG picture.
#include "raster.h"

#include <cairo.h>

using namespace standin::engine::internal;

namespace standin::engine {

// Up to 8 bits per pixel the result is the raw palette index; above that it is a colour
// 0x00BBGGRR. A null surface or a point outside it gives 0, which a caller cannot tell from index
// 0 or black.
ULONG ReadPixel(SURFOBJ* so, LONG x, LONG y) {
  if (!so || !so->pvScan0 || x < 0 || y < 0 || x >= so->sizlBitmap.cx || y >= so->sizlBitmap.cy) return 0;
  ULONG bpp = BitsPerPixel(so->iBitmapFormat);
  ULONG v = PixelValue(so, x, y, bpp);
  if (bpp <= 8) return v;
  SurfaceColors colors = ColorsOf(so);
  if (bpp == 16) return TranslatePixel(nullptr, so->iBitmapFormat, v);
  v &= 0xFFFFFF;
  // With blue stored first, the bytes 10 20 30 (hex) load as 0x302010 and the swap returns
  // 0x102030, red in the low byte.
  return colors.rgbOrder ? v : ((v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF));
}

bool SaveSurfaceAsPng(SURFOBJ* so, const std::string& hostPath) {
  if (!so || !so->pvScan0) return false;
  ULONG bpp = BitsPerPixel(so->iBitmapFormat);
  SurfaceColors colors = ColorsOf(so);
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, so->sizlBitmap.cx, so->sizlBitmap.cy);
  cairo_surface_flush(image);
  BYTE* data = cairo_image_surface_get_data(image);
  int stride = cairo_image_surface_get_stride(image);
  for (LONG y = 0; y < so->sizlBitmap.cy; ++y) {
    auto* out = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
    for (LONG x = 0; x < so->sizlBitmap.cx; ++x) {
      // ReadPixel leaves indexed formats untranslated, so the palette lookup happens here; an
      // index past the palette's end goes through TranslatePixel instead.
      ULONG v = ReadPixel(so, x, y), c;
      if (bpp <= 8)
        c = colors.indexed && v < colors.colors.size() ? colors.colors[v] : TranslatePixel(nullptr, so->iBitmapFormat, v);
      else
        c = v;
      // Cairo's RGB24 pixel keeps red in bits 16 to 23, so red and blue change places.
      out[x] = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
    }
  }
  // Cairo must be told that its pixels were written directly, before it reads them again.
  cairo_surface_mark_dirty(image);
  bool ok = cairo_surface_write_to_png(image, hostPath.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(image);
  return ok;
}

}  // namespace standin::engine
